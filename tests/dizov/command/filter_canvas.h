// A document behind a real controller and view for the filter-command tests: a stack of layers
// filled with seeded noise, all selected, shown whole in a 400 x 300 window; per-layer MD5s of
// the pixels and the mask, the undo history, and a capture of the warnings shown.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_info.h"
#include "kelm/base/hash_md5.h"
#include "kelm/base/sys.h"
#include "tests/dizov/command/noise_images.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace kelm::filter_test {

using T1 = CImageTile<CImage1, 128>;
using T8 = CImageTile<CImage8, 128>;
using T16 = CImageTile<CImage16, 128>;
using T32 = CImageTile<CImage32, 128>;
using T64 = CImageTile<CImage64, 128>;

// MD5 of every pixel of a tiled image, row by row, with its size.
template <class Img>
std::string ImageMd5(const Img& img) {
  std::vector<uint8_t> bytes;
  auto put = [&](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  };
  put(uint32_t(img.Width()), 4);
  put(uint32_t(img.Height()), 4);
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const auto p = img.PixelGet(x, y);
      if constexpr (sizeof(p) >= 4) {
        put(p.Value(), int(sizeof(p)));
      } else {
        put(p.v, int(sizeof(p)));
      }
    }
  }
  CMD5Hash md5;
  md5.Set(bytes.data(), int64_t(bytes.size()));
  return md5.GetMD5String();
}

// The layer's pixels of its depth and its mask.
inline std::string LayerMd5(const CDizovLayer& l) {
  std::string s;
  if (l.Is64Bpp()) s = ImageMd5(l.img64);
  if (l.Is32Bpp()) s = ImageMd5(l.img32);
  if (l.Is16Bpp()) s = ImageMd5(l.img16);
  if (l.Is8Bpp()) s = ImageMd5(l.img8);
  if (l.Is1Bpp()) s = ImageMd5(l.img1);
  if (const CDizovLayerMask* m = l.Mask()) s += "+" + ImageMd5(m->image);
  return s;
}

// Per cell of the layer's own image (the one whose counters stand for its edits): the change
// counter, and an MD5 of the cell's pixels (whole cells, as counters cover whole cells).
struct CellState {
  uint64_t count;
  std::string md5;
};
template <class Img>
std::vector<CellState> ImageCells(const Img& img) {
  std::vector<CellState> out;
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) {
      std::vector<uint8_t> bytes;
      for (int y = r * Img::kTileSize; y < std::min(img.Height(), (r + 1) * Img::kTileSize); ++y) {
        for (int x = c * Img::kTileSize; x < std::min(img.Width(), (c + 1) * Img::kTileSize); ++x) {
          const auto p = img.PixelGet(x, y);
          const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
          bytes.insert(bytes.end(), b, b + sizeof(p));
        }
      }
      CMD5Hash md5;
      md5.Set(bytes.data(), int64_t(bytes.size()));
      out.push_back({img.Counter(img.CellIndex(c, r)).count, md5.GetMD5String()});
    }
  }
  return out;
}
// fn on the layer's image of its depth; false when it has none.
template <class Layer, class Fn>
bool WithOwnImage(Layer& l, Fn fn) {
  if (l.Is64Bpp()) return fn(l.img64), true;
  if (l.Is32Bpp()) return fn(l.img32), true;
  if (l.Is16Bpp()) return fn(l.img16), true;
  if (l.Is8Bpp()) return fn(l.img8), true;
  if (l.Is1Bpp()) return fn(l.img1), true;
  return false;
}
inline std::vector<CellState> LayerCells(const CDizovLayer& l) {
  std::vector<CellState> cells;
  WithOwnImage(l, [&](const auto& img) { cells = ImageCells(img); });
  return cells;
}

// Captures what the message boxes would show (the headless default prints instead), and whether
// the input mutex was free meanwhile: a modal box runs events that take it.
struct ShownMessages {
  ShownMessages() : old(GetSysHooks()) {
    Texts().clear();
    InputFree().clear();
    TSysHooks h = old;
    h.messageBox = [](void*, const std::wstring&, const std::wstring& text, NDialog::Type, NDialog::Button) {
      Texts().push_back(text);
      bool isFree = false;
      std::thread probe([&] {
        isFree = CorvanCanvas::InputMutex().try_lock();
        if (isFree) CorvanCanvas::InputMutex().unlock();
      });
      probe.join();
      InputFree().push_back(isFree);
      return NDialog::RESULT_OK;
    };
    SetSysHooks(h);
  }
  ~ShownMessages() { SetSysHooks(old); }
  ShownMessages(const ShownMessages&) = delete;
  ShownMessages& operator=(const ShownMessages&) = delete;
  static std::vector<std::wstring>& Texts() {
    static std::vector<std::wstring> texts;
    return texts;
  }
  static std::vector<bool>& InputFree() {
    static std::vector<bool> flags;
    return flags;
  }
  TSysHooks old;
};

// While alive, every undo store that can fail does.
struct UndoStoreFails {
  UndoStoreFails() : old(NSetUndoStoreHook([] { return false; })) {}
  ~UndoStoreFails() { NSetUndoStoreHook(old); }
  UndoStoreFails(const UndoStoreFails&) = delete;
  UndoStoreFails& operator=(const UndoStoreFails&) = delete;
  TUndoStoreHook old;
};

// A layer stack description, bottom to top; spelled out at the call, so that a braced list does
// not read as a FilterCanvas to copy.
using Stack = std::vector<engine_test::LayerPlan>;

struct FilterCanvas {
  // 160 x 120, or the given size.
  explicit FilterCanvas(const Stack& plan) { Setup(160, 120, plan); }
  FilterCanvas(int w, int h, std::initializer_list<engine_test::LayerPlan> plan) { Setup(w, h, plan); }
  FilterCanvas(const FilterCanvas&) = delete;
  FilterCanvas& operator=(const FilterCanvas&) = delete;

  void Setup(int w, int h, const std::vector<engine_test::LayerPlan>& plan) {
    SetSLocale(SLOCALE_ENGLISH);
    canvas.Initialize(w, h, LAYER_32BPP, 72);
    e = canvas.Core();
    engine_test::BuildStack(*e, plan);
    for (int i = 0; i < e->LayerNum(); ++i) FillNoise(i, 7u + uint32_t(i));
    std::vector<int> all;
    for (int i = e->LayerNum() - 1; i >= 0; --i) all.push_back(i);
    if (!all.empty()) e->SetActiveSelected(all);
    // Sized as the window sizes it: the view is then drawn whole once, so that an edit's
    // partial redraw blends only what was drawn.
    SetZoom(1.0);
    canvas.OnResize(400, 300);
  }
  void FillNoise(int index, uint32_t seed) {
    CDizovLayer* l = e->LayerAt(index);
    const int w = e->Width(), h = e->Height();
    if (l->Is64Bpp()) command_test::Noise(l->img64, w, h, seed);
    if (l->Is32Bpp()) command_test::Noise(l->img32, w, h, seed);
    if (l->Is16Bpp()) command_test::Noise(l->img16, w, h, seed);
    if (l->Is8Bpp()) command_test::Noise(l->img8, w, h, seed);
    if (l->Is1Bpp()) command_test::Noise(l->img1, w, h, seed);
    l->OnUpdate();
  }
  // A mask of noise that becomes the layer's edit target.
  void MaskTarget(int index, uint32_t seed = 99u) {
    CDizovLayer* l = e->LayerAt(index);
    CDizovLayerMask* m = l->CreateMask();
    command_test::Noise(m->image, e->Width(), e->Height(), seed);
    m->ResizeMipmap();
    m->OnUpdate();
  }
  void SetZoom(double zoom) { canvas.View()->Info()->SetZoom(zoom); }

  CDizovLayer* L(int i) { return e->LayerAt(i); }
  CDizovUndo* Undo() { return canvas.Data()->undo; }
  CDizovViewFilter& Work() { return *canvas.View()->Filter(); }
  // The work record of a layer, or null.
  CDizovViewFilter::Data* WorkOf(int layer) { return Work().Entry(Work().WorkIndex(layer)); }
  std::vector<std::string> Md5s() {
    std::vector<std::string> out;
    for (int i = 0; i < e->LayerNum(); ++i) out.push_back(LayerMd5(*L(i)));
    return out;
  }
  // The caption of the step an undo would take back, or "(none)".
  std::string NextCaption() {
    const CUndoData* u = Undo()->NextUndo();
    return u != nullptr ? u->name : "(none)";
  }

  CorvanManager manager;
  CorvanCanvas canvas{&manager};
  CDizovEngine* e = nullptr;
};

}  // namespace kelm::filter_test
