// Fill, border fill and clear of whole layers: pixels and masks against the integer formulas of
// the kernels, through a graded selection and without, one undo step each with its caption, and
// undo and redo giving back the document before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dizov/command/layer_fill.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "kelm/image/pixel_convert.h"
#include "tests/dizov/command/layer_stack_doc.h"

namespace kelm::command_test {
namespace {

namespace cmd = kelm::command;
using engine_test::LayerPlan;

constexpr int kFillW = 300, kFillH = 200;
// The graded selection: inside the box every value 0..255 appears, outside it is 0.
const NRECT kSelBox(20, 10, 150, 90);
uint8_t GradedSel(int x, int y) { return uint8_t((x * 7 + y * 3) & 255); }
// A selection of only 0 and 255, for the colour kernels whose partial blend is tested elsewhere.
uint8_t HardSel(int x, int y) { return ((x + y) / 9) % 2 ? 255 : 0; }

uint32_t FloorDiv255(uint32_t t) { return t / 255; }
uint64_t FloorDiv65535(uint64_t t) { return t / 65535; }

struct FillDoc : StackDoc {
  FillDoc(TLayerType kind, int ofsx = 0, int ofsy = 0) : StackDoc(kFillW, kFillH, {{kind}, {kind}}) {
    Active()->SetOffset(ofsx, ofsy);
  }
  void Select(uint8_t (*value)(int, int)) {
    T8& m = engine.CurrentSelect()->mask;
    for (int y = kSelBox.y; y < kSelBox.y + kSelBox.height; ++y) {
      for (int x = kSelBox.x; x < kSelBox.x + kSelBox.width; ++x) m.PixelSet(x, y, TBpp8{value(x, y)});
    }
  }
  uint8_t Sel(int x, int y) { return engine.CurrentSelect()->mask.PixelGet(x, y).v; }
  CDizovLayerMask* GiveMask(bool edited) {
    CDizovLayerMask* m = Active()->CreateMask(edited ? CDizovLayerProp::OP_MASK : CDizovLayerProp::OP_LAYER);
    Paint(m->image, NRECT(0, 0, kFillW, kFillH), TBpp16{30000});
    Paint(m->image, NRECT(40, 30, 60, 40), TBpp16{1000});
    return m;
  }
};

// Every pixel of a layer image against a per-pixel expectation in canvas coordinates.
template <class Img, class Expect>
int CountWrong(const Img& now, const Img& before, int ox, int oy, Expect expect) {
  int wrong = 0;
  for (int y = 0; y < now.Height(); ++y) {
    for (int x = 0; x < now.Width(); ++x) {
      if (!(now.PixelGet(x, y) == expect(before.PixelGet(x, y), x + ox, y + oy))) ++wrong;
    }
  }
  return wrong;
}

template <class Img>
int AllocatedTiles(Img& img) {
  int n = 0;
  for (int i = 0; i < img.Count(); ++i) n += img.TileAt(i) != nullptr;
  return n;
}

// Runs a command that records one step and checks the step and the undo round trip.
void RoundTrip(FillDoc& d, const std::function<int()>& run, int result, const std::string& caption) {
  const StackState before = TakeStack(d.engine);
  const int steps = d.Steps();
  EXPECT_EQ(run(), result);
  ASSERT_EQ(d.Steps(), steps + 1);
  EXPECT_EQ(d.LastStep()->name, caption);
  const StackState after = TakeStack(d.engine);
  EXPECT_FALSE(after == before) << "nothing changed";
  d.UndoStep();
  EXPECT_TRUE(TakeStack(d.engine) == before) << "undo";
  d.RedoStep();
  EXPECT_TRUE(TakeStack(d.engine) == after) << "redo";
}

const TBpp32 kInk = C32(0xFF204080u);  // density 255 - ARGB2Y
uint8_t InkDensity() { return uint8_t(255 - ARGB2Y(kInk)); }

// Copies of a layer's raster images.
struct Images {
  explicit Images(const CDizovLayer& l) : i64(&l.img64), i32(&l.img32), i8(&l.img8), i1(&l.img1) {}
  T64 i64;
  T32 i32;
  T8 i8;
  T1 i1;
};

struct FillCase {
  const char* name;
  TLayerType kind;
  int ofsx, ofsy;
  uint8_t (*sel)(int, int);  // null: no selection
  bool protectAlpha;
  std::function<void(FillDoc&, const Images&)> check;  // (after, the active layer's images before)
};

TEST(LayerFill, PixelsThroughSelectionAndWhole) {
  const std::vector<FillCase> cases{
      {"8-bit through a graded selection", LAYER_8BPP, 5, 3, GradedSel, false,
       [](FillDoc& d, const Images& b) {
         const uint32_t C = InkDensity();
         EXPECT_EQ(CountWrong(d.Active()->img8, b.i8, 5, 3, [&](TBpp8 D, int x, int y) {
           const uint32_t s = x < kFillW && y < kFillH ? d.Sel(x, y) : 0;
           return s == 0 ? D : TBpp8{uint8_t(FloorDiv255(C * s + D.v * (255 - s)))};
         }), 0);
       }},
      {"1-bit only where the selection is 128 or more", LAYER_1BPP, -7, 2, GradedSel, false,
       [](FillDoc& d, const Images& b) {
         EXPECT_EQ(CountWrong(d.Active()->img1, b.i1, -7, 2, [&](TBpp1 D, int x, int y) {
           const bool in = x >= 0 && y >= 0 && x < kFillW && y < kFillH && d.Sel(x, y) >= 128;
           return in ? TBpp1{1} : D;
         }), 0);
       }},
      {"32-bit through a hard selection composites the alpha", LAYER_32BPP, 3, 0, HardSel, false,
       [](FillDoc& d, const Images& b) {
         EXPECT_EQ(CountWrong(d.Active()->img32, b.i32, 3, 0, [&](TBpp32 D, int x, int y) {
           return x < kFillW && d.Sel(x, y) == 255 ? kInk : D;
         }), 0);
       }},
      {"64-bit through a hard selection", LAYER_64BPP, 0, 0, HardSel, false,
       [](FillDoc& d, const Images& b) {
         EXPECT_EQ(CountWrong(d.Active()->img64, b.i64, 0, 0, [&](TBpp64 D, int x, int y) {
           return d.Sel(x, y) == 255 ? Bpp64(kInk) : D;
         }), 0);
       }},
      {"32-bit whole: uniform, no tile left", LAYER_32BPP, 0, 0, nullptr, false,
       [](FillDoc& d, const Images&) {
         T32& img = d.Active()->img32;
         EXPECT_EQ(AllocatedTiles(img), 0);
         for (int i = 0; i < img.Count(); ++i) EXPECT_EQ(img.ColorAt(i), kInk);
       }},
      {"32-bit whole with protected alpha keeps every alpha", LAYER_32BPP, 0, 0, nullptr, true,
       [](FillDoc& d, const Images& b) {
         EXPECT_EQ(CountWrong(d.Active()->img32, b.i32, 0, 0, [](TBpp32 D, int, int) {
           if (D.a == 0) return D;
           TBpp32 c = kInk;
           c.a = D.a;
           return c;
         }), 0);
       }},
      {"64-bit whole", LAYER_64BPP, 0, 0, nullptr, false,
       [](FillDoc& d, const Images&) {
         T64& img = d.Active()->img64;
         EXPECT_EQ(AllocatedTiles(img), 0);
         for (int i = 0; i < img.Count(); ++i) EXPECT_EQ(img.ColorAt(i), Bpp64(kInk));
       }},
      {"8-bit whole takes the density", LAYER_8BPP, 0, 0, nullptr, false,
       [](FillDoc& d, const Images&) {
         T8& img = d.Active()->img8;
         EXPECT_EQ(AllocatedTiles(img), 0);
         for (int i = 0; i < img.Count(); ++i) EXPECT_EQ(img.ColorAt(i).v, InkDensity());
       }},
      {"1-bit whole", LAYER_1BPP, 0, 0, nullptr, false,
       [](FillDoc& d, const Images&) {
         T1& img = d.Active()->img1;
         EXPECT_EQ(AllocatedTiles(img), 0);
         for (int i = 0; i < img.Count(); ++i) EXPECT_EQ(img.ColorAt(i).v, 1);
       }},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillDoc d(c.kind, c.ofsx, c.ofsy);
    d.Active()->SetProtectAlpha(c.protectAlpha);
    if (c.sel != nullptr) d.Select(c.sel);
    const Images before(*d.Active());
    RoundTrip(d, [&] { return cmd::EventLayerFill(&d.ev, kInk); }, cmd::kLayerFillFlags, "Fill (Selected)");
    c.check(d, before);
  }
}

}  // namespace
}  // namespace kelm::command_test
