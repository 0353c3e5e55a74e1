// A document window (manager, canvas, command context) for the selection command tests, the
// selection mask as bytes, and the numpy oracle: masks go to the script as raw files and come
// back as hex text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dizov/command/select_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "tests/support/python_oracle.h"

namespace kelm::select_test {

using TSelMask = CImageTile<CImage8, 128>;
using TSelBytes = std::vector<uint8_t>;

struct SelectDoc {
  SelectDoc(int w, int h, TLayerType kind = LAYER_32BPP) {
    SetSLocale(SLOCALE_ENGLISH);
    canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(w, h, kind, 72);
    ev = canvas->Event();
    e = canvas->Core();
    Control().selectAA = true;
    Control().selectOddEven = false;
    Control().selectRound = false;
    Control().selectWandLeak = 0;
    Control().selectWandAA = false;
    Control().selectWandType = 0;
    Control().selectWandTole = 1;
    Control().selectWandRef = false;
  }
  CDizovControl& Control() { return *manager.control; }
  CDizovSelect* Sel() { return e->CurrentSelect(); }
  TSelMask& Mask() { return Sel()->mask; }
  CDizovUndo* Undo() { return ev->undo; }
  int Steps() const { return ev->undo->count; }
  // The caption and kind-before of the newest step.
  std::string LastCaption() {
    CUndoData* u = Undo()->NextUndo();
    return u != nullptr ? u->name : std::string();
  }
  int W() const { return e->Width(); }
  int H() const { return e->Height(); }

  CorvanManager manager;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovEngine* e = nullptr;
};

inline TSelBytes SelBytes(const TSelMask& m) {
  TSelBytes v(size_t(m.Width()) * size_t(m.Height()));
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) v[size_t(y) * m.Width() + x] = m.PixelGet(x, y).v;
  return v;
}

inline void SelPut(TSelMask& m, const TSelBytes& v) {
  m.Clear();
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) {
      const uint8_t b = v[size_t(y) * m.Width() + x];
      if (b != 0) m.PixelSet(x, y, TBpp8{b});
    }
}

// The newest step: its caption and the kind it recorded; the kind after it; undo giving back the
// mask and kind before, redo the mask after.
inline void SelExpectStep(SelectDoc& d, const TSelBytes& before, const std::string& caption, int kindBefore,
                          int kindAfter) {
  EXPECT_EQ(d.LastCaption(), caption);
  ASSERT_NE(d.Undo()->NextUndo(), nullptr);
  EXPECT_EQ(d.Undo()->NextUndo()->selectType, kindBefore) << "the kind before";
  EXPECT_EQ(d.Sel()->type, kindAfter);
  const TSelBytes after = SelBytes(d.Mask());
  d.canvas->OnUndo();
  EXPECT_EQ(SelBytes(d.Mask()), before);
  EXPECT_EQ(d.Sel()->type, kindBefore);
  d.canvas->OnRedo();
  EXPECT_EQ(SelBytes(d.Mask()), after);
}

// Blobs of random soft values on a zero background, so that tiles, flat cells and edges occur.
inline TSelBytes SelRandom(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  TSelBytes v(size_t(w) * size_t(h), 0);
  for (int blob = 0; blob < 6; ++blob) {
    const int x0 = int(rng() % unsigned(w)), y0 = int(rng() % unsigned(h));
    const int bw = 5 + int(rng() % 90u), bh = 5 + int(rng() % 90u);
    for (int y = y0; y < std::min(h, y0 + bh); ++y)
      for (int x = x0; x < std::min(w, x0 + bw); ++x) v[size_t(y) * w + x] = uint8_t(rng() % 3 == 0 ? 255 : rng());
  }
  return v;
}

// Runs the script with the inputs as raw files named in0, in1, ... (in the working folder of the
// script) and reads back hex bytes printed by it. False when the oracle cannot run (skipped or
// failed; the test must return).
inline bool SelOracle(const std::string& script, const std::vector<TSelBytes>& inputs, TSelBytes* out) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmio_select_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(out)));
  std::filesystem::create_directories(dir);
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::ofstream f(dir / ("in" + std::to_string(i)), std::ios::binary);
    f.write(reinterpret_cast<const char*>(inputs[i].data()), std::streamsize(inputs[i].size()));
  }
  const std::string full = "import os\nos.chdir('" + dir.string() + "')\n" + script;
  std::string text;
  const bool ok = velmio::testing_python::RunPython(full, &text);
  std::filesystem::remove_all(dir);
  if (!ok) return false;
  out->clear();
  auto nib = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    if (text[i] == '\n') {
      --i;
      continue;
    }
    out->push_back(uint8_t(nib(text[i]) * 16 + nib(text[i + 1])));
  }
  return true;
}

}  // namespace kelm::select_test
