// Picture files added to a document as image layers: decoded by extension into a 1-, 8- or
// 32-bit image, then added through the layer command with its own undo step.
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/layer_commands.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/filepath.h"
#include "kelm/base/progress.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/format/open_bitmap.h"
#include "kelm/format/open_png.h"
#include "kelm/format/open_tiff.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"

// The decoder for the extension is tried first, and the general opener only if that gave nothing.
// depth tells which image was filled: 1 for i1, 8 for i8, 24 or 32 for i32. It can be set even
// when the result is false, so read it only after true.
bool TMDIChild::OpenImage(const std::wstring& path, kelm::CImage32* i32, kelm::CImage8* i8, kelm::CImage1* i1,
                          int* depth) {
  const std::wstring ext = kelm::GetFileExtLower(path);
  // The decoders' resolution is not used further.
  int dpi = 600;
  bool ok = false;
  if (ext == L".tif" || ext == L".tiff") {
    kelm::BeforeProgress(false);
    ok = kelm::OpenTiff(i32, i8, i1, depth, &dpi, path, kelm::DizovCallback());
    kelm::AfterProgress();
  } else if (ext == L".png") {
    kelm::CPngDecoder decoder;
    if (decoder.OpenFile(path)) {
      kelm::BeforeProgress(false);
      if (decoder.Decode8()) {
        ok = kelm::DecodePng8(&decoder, i8, kelm::DizovCallback());
        *depth = 8;
      } else {
        ok = kelm::DecodePng32(&decoder, i32, kelm::DizovCallback());
        *depth = 32;
      }
      kelm::AfterProgress();
    }
  } else if (ext == L".bmp") {
    int bits = 0;
    bool compressed = false, colour = false;
    if (kelm::CheckBitmapHeader(path, &bits, &compressed, &colour)) {
      kelm::BeforeProgress(false);
      // A bit depth without a branch here, such as 16, leaves ok false and goes on to the general
      // opener below.
      if (bits == 24) {
        ok = kelm::OpenBitmap24(*i32, path, &dpi, kelm::DizovCallback());
        *depth = 24;
      } else if (bits == 8 && colour) {
        // Colour palette pixels land in i32, so the depth reported is 32 although the file holds 8
        // bits per pixel.
        ok = kelm::OpenBitmap8Color(*i32, path, &dpi, kelm::DizovCallback());
        *depth = 32;
      } else if (bits == 8) {
        ok = kelm::OpenBitmap8(*i8, path, &dpi, kelm::DizovCallback());
        *depth = 8;
      } else if (bits == 1) {
        ok = kelm::OpenBitmap1(*i1, path, &dpi, kelm::DizovCallback());
        *depth = 1;
      }
      kelm::AfterProgress();
    }
  }
  // Reached by the remaining extensions and also when a decoder above failed. A .psd is held back
  // and ends as false.
  if (!ok && ext != L".psd") {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    ok = kelm::CDizov::OpenImageExt(i32, path, ext, &dpi, nullptr);
    kelm::EndWaitCursor(cursor);
    // Replaces what a failed decoder may have left: a .png that set 8 and then failed ends at 32,
    // matching the i32 filled here.
    if (ok) *depth = 32;
  }
  return ok;
}

void TMDIChild::AddImage(const std::wstring& path) {
  if (ac == nullptr) return;
  kelm::CImage32 i32;
  kelm::CImage8 i8;
  kelm::CImage1 i1;
  int depth = 0;
  if (!OpenImage(path, &i32, &i8, &i1, &depth)) return;
  kelm::CDizovEvent* ev = ac->Event();
  switch (depth) {
    case 1: kelm::command::EventLayerAdd(ev, nullptr, nullptr, &i1, 0, 0, "Add 1bpp Image"); break;
    case 8: kelm::command::EventLayerAdd(ev, nullptr, &i8, nullptr, 0, 0, "Add 8bpp Image"); break;
    // Both depths have their pixels in i32, so they share one command.
    case 24:
    case 32: kelm::command::EventLayerAdd(ev, &i32, nullptr, nullptr, 0, 0, "Add 32bpp Image"); break;
    default: return;
  }
  MainForm->FormUpdate(0x9A0);
}
