/*
 * Loads the tip images and paper textures a brush names and hands the strokes the addresses of the
 * results. The images live in arrays of the resource object, one place per stroke, so a stroke
 * that keeps such an address depends on that object staying in place. Files are read through one
 * process-wide reader, which must be set before loading. Unified brushes load stroke by stroke;
 * the other kinds use stroke 0 only. Slots are emptied before each read, so a failed load does not
 * leave the previous brush's image behind.
 */
#include "kelm/stroke/brush_resource.h"

#include <atomic>

#include "dizov/diag/bench_counter.h"
#include "kelm/base/filepath.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

// Not owned and not deleted here. The atomic protects just the pointer: a load that has fetched it
// goes on using the reader, so the reader must outlive loads in progress even after it is
// replaced.
std::atomic<CDizovBrushReader*> g_reader{nullptr};

bool ValidStroke(int k) { return k >= 0 && k < CDizovBrushResource::kStrokes; }

// Brush files may come from another system with '\' separators.
std::wstring Join(const std::wstring& folder, std::wstring file) {
  for (wchar_t& c : file) {
    if (c == L'\\') c = L'/';
  }
  // Nothing is put between the two, so the folder must end with its own separator.
  return folder + file;
}

std::wstring BitmapFolder(CDizovBrushReader* r) { return r != nullptr ? r->BrushBitmapFolder() : std::wstring(); }

bool OpenImage(CDizovBrushReader* r, CImage32* image, const std::wstring& path) {
  return r != nullptr && r->OpenImageExt(image, path, GetFileExtLower(path));
}

}  // namespace

void SetBrushReader(CDizovBrushReader* reader) { g_reader.store(reader); }
CDizovBrushReader* BrushReader() { return g_reader.load(); }

void ColorToDensity(CImage8* dst, const CImage32& src) {
  if (dst == nullptr || !dst->Resize(src.Width(), src.Height())) return;
  // Pixels that BltRect does not write stay at density 0.
  dst->Fill(TBpp8{0});
  CBltInfo<TBpp8> info;
  info.type = BLT_COPY;
  BltRect(&info, *dst, 0, 0, src, 0, 0, src.Width(), src.Height());
}

// Leaves a small flat image in place of the texture and takes the texture pointers away from the
// stroke. Brush and index are not checked here, so callers must have done that.
void CDizovBrushResource::ResetTexture(CBrushInfo* brush, int k) {
  texture[size_t(k)].Resize(kResetSide, kResetSide);
  texture[size_t(k)].Fill(TBpp8{kResetValue});
  texture2[size_t(k)].Copy(&texture[size_t(k)]);
  brush->unified.stroke[size_t(k)].SetTexture(nullptr, nullptr, nullptr);
}

void CDizovBrushResource::ClearBrushTexture(CBrushInfo* brush, int k) {
  if (brush == nullptr || !ValidStroke(k)) return;
  ResetTexture(brush, k);
}

void CDizovBrushResource::LoadBrushFiles(CBrushInfo* brush) {
  if (brush == nullptr) return;
  if (!brush->IsUnified()) {
    LoadBrushFilesOld(brush);
    return;
  }
  for (int k = 0; k < kStrokes; ++k) {
    // Tips only: a unified brush gets its textures through LoadBrushFiles2, whereas the old path
    // above loads its texture as well.
    if (brush->unified.stroke[size_t(k)].Enabled()) LoadBrushTipUnified(brush, k);
  }
}

bool CDizovBrushResource::LoadBrushFiles2(CBrushInfo* brush) {
  if (brush == nullptr) return false;
  return brush->IsUnified() ? LoadBrushFilesNew(brush, true) : LoadBrushFilesOld(brush);
}

bool CDizovBrushResource::LoadBrushFilesNew(CBrushInfo* brush, bool textures) {
  if (brush == nullptr) return false;
  bool ok = true;
  for (int k = 0; k < kStrokes; ++k) {
    if (!brush->unified.stroke[size_t(k)].Enabled()) continue;
    // The call stands left of && so that it still runs after an earlier failure; swapped, the
    // first bad file would stop the remaining strokes from loading.
    ok = LoadBrushTipUnified(brush, k) && ok;
    if (textures) ok = LoadBrushTextureUnified(brush, k) && ok;
  }
  return ok;
}

bool CDizovBrushResource::LoadBrushFilesOld(CBrushInfo* brush) {
  if (brush == nullptr) return false;
  CDizovBrushReader* reader = BrushReader();
  CBrushUnifiedStroke& s0 = brush->unified.stroke[0];
  // Detached first, so a brush that uses no bitmap file ends up without a material.
  s0.SetMaterial(nullptr);
  bool ok = true;
  if (brush->UseBitmapFile()) {
    const std::wstring path = Join(BitmapFolder(reader), s0.tips[0].file);
    // The two entry functions above send no unified brush here, so the roller test matters only
    // for a direct call.
    const TBrushType type =
        brush->IsUnified() && s0.DrawRoller() ? BRUSH_ROLLER : brush->Type();
    ok = LoadBrushTipOld(path, type, 0);
    // Attached even when the load failed; the material has been cleared by then.
    s0.SetMaterial(&materials[0]);
  }
  // The result can be ignored: it is false only for a null brush or a bad index, and neither can
  // occur here.
  LoadBrushTextureVLP(brush, 0);
  if (reader != nullptr) reader->SetParam(brush);
  return ok;
}

bool CDizovBrushResource::LoadBrushTipOld(const std::wstring& path, TBrushType type, int set) {
  if (!ValidStroke(set)) return false;
  CStrokeMaterialMulti& m = materials[size_t(set)];
  m.Clear();
  CDizovBrushReader* reader = BrushReader();
  if (reader == nullptr) return false;
  // The kind matters only for .vlp documents; other images are stored the same way for all kinds.
  if (GetFileExtLower(path) == L".vlp") return reader->LoadBrushMaterialVLP(&m, path, type);
  CImage32 image;
  if (!OpenImage(reader, &image, path)) return false;
  m.Set(&image, path, 0, 0);
  return true;
}

bool CDizovBrushResource::LoadBrushTipUnified(CBrushInfo* brush, int k) {
  if (brush == nullptr || !ValidStroke(k)) return false;
  CStrokeMaterialMulti& m = materials[size_t(k)];
  CBrushUnifiedStroke& s = brush->unified.stroke[size_t(k)];
  m.Clear();
  s.SetMaterial(&m);
  CDizovBrushReader* reader = BrushReader();
  // Tips beyond kSlots are not loaded.
  const int n = std::min(s.TipNum(), CStrokeMaterialMulti::kSlots);
  // A tip file that cannot be read makes the result false, so the brush list marks the brush;
  // the other tips still load.
  bool all = true;
  for (int i = 0; i < n; ++i) {
    const CBrushUnifiedTip& tip = s.tips[size_t(i)];
    if (!tip.TypeBmp()) continue;
    // A bitmap tip without a file gets a null image and does not count as a failure. Slot i always
    // belongs to tip i, so tips of other types leave their slot cleared and the later ones do not
    // move up.
    if (tip.file.empty()) {
      m.Set(nullptr, i, 0);
      continue;
    }
    const std::wstring path = Join(BitmapFolder(reader), tip.file);
    CImage32 image;
    const bool document = GetFileExtLower(path) == L".vlp";
    const int read = document ? BENCH_LOADTIP_READ_VLP : BENCH_LOADTIP_READ;
    const int build = document ? BENCH_LOADTIP_MATERIAL_VLP : BENCH_LOADTIP_MATERIAL;
    DizovBench()->Begin(read);
    bool ok = false;
    if (document) {
      // The document's layer count is not kept: the tip's next member is its opacity.
      int layerCount = 0;
      ok = reader != nullptr && reader->OpenLayer(&image, path, tip.layerIndex, &layerCount);
    } else {
      ok = OpenImage(reader, &image, path);
    }
    // Ended before the result is tested, so a failed read closes its measurement too.
    DizovBench()->End(read);
    if (ok) {
      DizovBench()->Begin(build);
      m.Set(&image, path, i, 0);
      DizovBench()->End(build);
    } else {
      all = false;
    }
  }
  return all;
}

bool CDizovBrushResource::LoadBrushTipUnified(CBrushInfo* brush) {
  if (brush == nullptr) return false;
  bool ok = true;
  // Goes through all strokes, switched off or not, unlike LoadBrushFilesNew.
  for (int k = 0; k < kStrokes; ++k) ok = LoadBrushTipUnified(brush, k) && ok;
  return ok;
}

bool CDizovBrushResource::LoadBrushTextureUnified(CBrushInfo* brush, int k) {
  if (brush == nullptr || !ValidStroke(k)) return false;
  const std::wstring ext = GetFileExtLower(brush->unified.stroke[size_t(k)].textureFile);
  if (ext == L".vlp") return LoadBrushTextureVLP(brush, k);
  if (ext == L".png") return LoadBrushTexturePNG(brush, k);
  // No texture file, or an extension other than the two above, means no texture, and that is a
  // success.
  ResetTexture(brush, k);
  return true;
}

bool CDizovBrushResource::LoadBrushTextureUnified(CBrushInfo* brush) {
  if (brush == nullptr) return false;
  bool ok = true;
  for (int k = 0; k < kStrokes; ++k) {
    if (brush->unified.stroke[size_t(k)].Enabled()) {
      ok = LoadBrushTextureUnified(brush, k) && ok;
    } else {
      // Strokes that are off lose their texture here, while LoadBrushFilesNew leaves them
      // untouched.
      ResetTexture(brush, k);
    }
  }
  return ok;
}

bool CDizovBrushResource::LoadBrushTextureVLP(CBrushInfo* brush, int k) {
  if (brush == nullptr || !ValidStroke(k)) return false;
  ResetTexture(brush, k);
  CDizovBrushReader* reader = BrushReader();
  // Without a reader the stroke simply stays untextured. The result says only that brush and index
  // were usable, not that a texture was found.
  if (reader != nullptr) {
    reader->ApplyTexture(brush, k, &texture[size_t(k)], &texture2[size_t(k)],
                         &texture2Inv[size_t(k)], reader->BrushTextureFolder());
  }
  return true;
}

bool CDizovBrushResource::LoadBrushTexturePNG(CBrushInfo* brush, int k) {
  if (brush == nullptr || !ValidStroke(k)) return false;
  ResetTexture(brush, k);
  CDizovBrushReader* reader = BrushReader();
  if (reader == nullptr) return false;
  CBrushUnifiedStroke& s = brush->unified.stroke[size_t(k)];
  CImage32 image;
  if (!OpenImage(reader, &image, Join(reader->BrushTextureFolder(), s.textureFile))) return false;
  ColorToDensity(&texture[size_t(k)], image);
  texture2[size_t(k)].Copy(&texture[size_t(k)]);
  texture2Inv[size_t(k)].Copy(&texture[size_t(k)]);
  // Attached last, so every failure above leaves the stroke with the null pointers from
  // ResetTexture.
  s.SetTexture(&texture[size_t(k)], &texture2[size_t(k)], &texture2Inv[size_t(k)]);
  return true;
}

}  // namespace kelm
