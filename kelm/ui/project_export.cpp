/*
 * Turns project pages into PSD, PNG or JPEG files, or hands them to a print callback. Run and
 * Print walk page numbers, subtract the project's begin to get an index, and load each page into a
 * fresh engine. WritePage then lays the page numbers over the engine and picks the pixel depth,
 * and ExportPsd or ExportWeb rasterizes the engine into a tiled picture before saving it. The
 * overlay must be set before that rasterizing. The project and the font list are borrowed by the
 * class, so both have to outlive it.
 */
#include "kelm/ui/project_export.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/psd_save.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/rect.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/format/save_png.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_tile.h"
#include "kelm/ui/project_nombre.h"
#include "kelm/ui/project_output.h"
#include "kelm/ui/project_view.h"

namespace kelm {
namespace {

using Tile8 = CImageTile<CImage8, 128>;
using Tile32 = CImageTile<CImage32, 128>;

// An engine with the parameters it refers to, freed together.
struct ExportEngine {
  // The engine is constructed from param, and members are built in declaration order and destroyed
  // in reverse, so param must stay declared first.
  CDizovEngineParam param;
  CDizovEngine engine{param};
};

CRasterizeOption ExportRasterOption(const CDizovEngine& e, const TProjectExportOptions& o, bool psd) {
  CRasterizeOption option;
  // A transparent (checkered) page is written on white.
  option.SetBGColor(&e, TBpp32::FromValue(0xFFFFFFFFu));
  option.forceBlackWhite = o.forceColor;
  option.ignoreHalftone = o.ignoreHalftone;
  option.ignoreText = psd && o.ignoreText;
  return option;
}

// The page placed centred on a frame of w x h (cut where it is larger), the rest left empty.
template <class Plain>
bool ExportCentre(const Plain& page, int w, int h, Plain* frame) {
  if (!frame->Resize(w, h)) return false;
  using Pixel = std::remove_cv_t<std::remove_pointer_t<decltype(frame->PixelAddress(0, 0))>>;
  // Clearing every row first gives the margins around a smaller page a defined value.
  for (int y = 0; y < h; ++y) std::fill_n(frame->PixelAddress(0, y), w, Pixel{});
  // Negative offsets mean the page is larger than the frame. A 200-wide page on a 101-wide frame
  // gives dx = 50 - 100 = -50, so x0 is 0, x1 is 101 and copying starts at page column 50.
  const int dx = w / 2 - page.Width() / 2, dy = h / 2 - page.Height() / 2;
  const int x0 = std::max(0, dx), x1 = std::min(w, dx + page.Width());
  if (x1 <= x0) return true;
  for (int y = std::max(0, dy); y < std::min(h, dy + page.Height()); ++y)
    std::copy_n(page.PixelAddress(x0 - dx, y - dy), x1 - x0, frame->PixelAddress(x0, y));
  return true;
}

// Flatten, trim, fit and write one web image of depth Plain.
template <class Plain, class Tile>
bool ExportWeb(CDizovEngine* e, const CDizovPage& page, const std::wstring& path, const TProjectExportOptions& o) {
  Tile flat;
  if (!flat.Resize(e->Width(), e->Height())) return false;
  const CRasterizeOption option = ExportRasterOption(*e, o, false);
  e->Raster()->Rasterize(&flat, &option, 0, e->Height(), TProgressCallback());
  Plain whole, frame;
  flat.Export(&whole);
  const Plain* source = &whole;
  int factor = 1;
  if (o.trim && page.comic) {
    int fw = 1, fh = 1;
    ProjectTrimFrame(page.comicTemplate, e->Dpi(), &fw, &fh, &factor);
    if (!ExportCentre(whole, fw, fh, &frame)) return false;
    // The full-size picture is no longer needed once the frame exists; freeing it here keeps both
    // from being held through the scaling.
    whole.Free();
    source = &frame;
  }
  // An open template covers two pages, so factor 2 doubles the width limit alone: limits of 512 x
  // 512 become a box of 1024 x 512.
  const NRECT fit = ProjectWebFit(source->Width(), source->Height(), o.limitWidth, o.limitHeight, factor);
  Plain scaled;
  if (!scaled.Resize(fit.width, fit.height)) return false;
  if (!Stretch(&scaled, source, 0, 0, fit.width, fit.height, STRETCH_AREA_COVER, TProgressCallback())) return false;
  // SavePng8 takes a tiled picture, hence the copy back into tiles. JPEG does not arrive at this
  // depth, because WritePage picks CImage8 for PNG alone.
  if constexpr (std::is_same_v<Plain, CImage8>) {
    Tile8 out;
    out.Copy(&scaled);
    return SavePng8(path, &out, TProgressCallback());
  } else {
    if (o.format == TProjectExportOptions::kJpeg) return SaveJpeg(&scaled, path.c_str(), 95);
    return SavePng32(path, &scaled, nullptr, TProgressCallback());
  }
}

template <class Tile>
bool ExportPsd(CDizovEngine* e, const std::wstring& path, const TProjectExportOptions& o, CImage32* thumb,
               TPSDThumbEncoder encoder, TProgressCallback callback) {
  Tile flat;
  if (!flat.Resize(e->Width(), e->Height())) return false;
  const CRasterizeOption option = ExportRasterOption(*e, o, true);
  e->Raster()->Rasterize(&flat, &option, 0, e->Height(), callback);
  // The flattened picture becomes a document of its own, so the PSD holds the merged result rather
  // than the page's layers. The resolution is copied separately from the page's engine.
  ExportEngine merged;
  merged.engine.Initialize(&flat);
  merged.engine.SetDpi(e->Dpi());
  CSavePSD writer;
  writer.compress = o.compress;
  // Flattened over an opaque background, the page needs no alpha channel.
  writer.opaque = option.bgColor.a == 255;
  return writer.Save(path, &merged.engine, thumb, encoder, callback);
}

}  // namespace

// The folder is joined as it stands, so it must already end with a separator. The name consists of
// ASCII digits and perhaps a minus sign, so widening it character by character loses nothing.
// Folder "out/", number 7 and PNG with four digits give "out/0007.png".
std::wstring CProjectExport::OutputPath(const std::wstring& folder, int number, TProjectExportOptions::TFormat format,
                                        bool fourDigits) const {
  const std::string name = ProjectExportName(number, fourDigits);
  const wchar_t* ext = format == TProjectExportOptions::kPsd ? L".psd"
                       : format == TProjectExportOptions::kPng ? L".png"
                                                               : L".jpg";
  return folder + std::wstring(name.begin(), name.end()) + ext;
}

bool CProjectExport::AnyOutputExists(const std::wstring& folder, const TProjectExportOptions& o) const {
  for (int i = 0; i < project_.PageNum(); ++i) {
    const int n = project_.begin + i;
    if (o.format == TProjectExportOptions::kPsd) {
      if (IsFileExists(OutputPath(folder, n, o.format, o.fourDigits))) return true;
    } else if (IsFileExists(OutputPath(folder, n, TProjectExportOptions::kPng, o.fourDigits)) ||
               IsFileExists(OutputPath(folder, n, TProjectExportOptions::kJpeg, o.fourDigits))) {
      return true;
    }
  }
  return false;
}

bool CProjectExport::LoadPage(const CDizovPage& page, CDizovEngine* engine) const {
  if (!page.Exists()) {
    engine->Initialize(project_.PixelWidth(), project_.PixelHeight(), LAYER_1BPP);
    return true;
  }
  // Only packed documents are pages; anything else counts as a page that could not be read
  // rather than an empty document written under its number.
  if (GetFileExtLower(page.filename) != L".vlp") return false;
  CVLIOpenInfo info;
  return CDizovFileVLP::Open(engine, project_.Folder() + page.filename, const_cast<CFontList*>(fonts_), &info,
                             TProgressCallback());
}

bool CProjectExport::WritePage(CDizovEngine* e, int index, const std::wstring& path, const TProjectExportOptions& o,
                               TPSDThumbEncoder psdThumb, TProgressCallback callback) const {
  const CDizovPage* page = project_.Page(index);
  if (page == nullptr) return false;
  if (o.format == TProjectExportOptions::kPsd) {
    // The thumbnail is drawn before the numbers: it shows the page as its document has it.
    const NRECT fit = FitRect(112, 112, e->Width(), e->Height());
    // A very narrow page could fit to a zero side, so each side is kept at one pixel or more.
    CImage32 thumb(std::max(fit.width, 1), std::max(fit.height, 1));
    CDizovViewMisc::DrawThumbnail(e, &thumb);
    if (project_.nombre) SetNombre(project_, fonts_, *page, e, index);
    return o.grey ? ExportPsd<Tile8>(e, path, o, &thumb, psdThumb, callback)
                  : ExportPsd<Tile32>(e, path, o, &thumb, psdThumb, callback);
  }
  // The web formats need both the project's flag and drawNombre; the PSD branch above looks at the
  // project's flag alone.
  if (project_.nombre && o.drawNombre) SetNombre(project_, fonts_, *page, e, index);
  if (o.grey && o.format == TProjectExportOptions::kPng) return ExportWeb<CImage8, Tile8>(e, *page, path, o);
  return ExportWeb<CImage32, Tile32>(e, *page, path, o);
}

std::vector<int> CProjectExport::Run(const std::wstring& folder, const TProjectExportOptions& o,
                                     TPSDThumbEncoder psdThumb, TProgressCallback callback) const {
  std::vector<int> failed;
  for (int n = o.first; n <= o.last; ++n) {
    const int index = n - project_.begin;
    // A number outside the project has no page and is skipped here without being reported as
    // failed, which also guarantees that Page(index) is not null below. With begin 3, number 5 is
    // index 2.
    if (!ProjectExportTakesPart(project_, index, o.exportEmpty)) continue;
    ExportEngine page;
    const bool ok = LoadPage(*project_.Page(index), &page.engine) &&
                    WritePage(&page.engine, index, OutputPath(folder, n, o.format, o.fourDigits), o, psdThumb, callback);
    if (!ok) failed.push_back(n);
  }
  return failed;
}

std::vector<int> CProjectExport::Print(const TProjectExportOptions& o, const TPrintPage& print,
                                       TProgressCallback callback) const {
  std::vector<int> failed;
  for (int n = o.first; n <= o.last; ++n) {
    const int index = n - project_.begin;
    if (!ProjectExportTakesPart(project_, index, o.exportEmpty)) continue;
    ExportEngine page;
    bool ok = LoadPage(*project_.Page(index), &page.engine);
    if (ok) {
      if (project_.nombre) SetNombre(project_, fonts_, *project_.Page(index), &page.engine, index);
      // Printing flattens to 8 bits whatever o.grey says.
      Tile8 flat;
      ok = flat.Resize(page.engine.Width(), page.engine.Height());
      if (ok) {
        const CRasterizeOption option = ExportRasterOption(page.engine, o, false);
        page.engine.Raster()->Rasterize(&flat, &option, 0, page.engine.Height(), callback);
        // This engine lives just until the end of the block, so the print callback must finish
        // with it, or copy what it needs, before returning.
        ExportEngine grey;
        grey.engine.Initialize(&flat);
        grey.engine.SetDpi(page.engine.Dpi());
        ok = print(&grey.engine);
      }
    }
    if (!ok) failed.push_back(n);
  }
  return failed;
}

}  // namespace kelm
