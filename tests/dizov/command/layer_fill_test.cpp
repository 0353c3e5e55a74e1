// Fill, border fill and clear of whole layers: pixels and masks against the integer formulas of
// the kernels, through a graded selection and without, one undo step each with its caption, and
// undo and redo giving back the document before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dizov/command/layer_commands.h"
#include "dizov/command/layer_fill.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "kelm/image/pixel_convert.h"
#include "tests/dizov/command/filter_raw.h"
#include "tests/dizov/command/grow_reference.h"
#include "tests/dizov/command/layer_stack_doc.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace kelm::command_test {
namespace {

namespace cmd = kelm::command;
using engine_test::LayerPlan;

// Canvas size shared by the tests. The selection box covers x 20 to 169 and y 10 to 99, well
// inside it, so the small layer offsets used here push only unselected edge strips of a layer off
// the canvas.
constexpr int kFillW = 300, kFillH = 200;
// The graded selection: inside the box every value 0..255 appears, outside it is 0.
const NRECT kSelBox(20, 10, 150, 90);
// The result wraps at 256: (20, 10) gives 170, and (33, 10) gives 261 & 255 = 5. Neighbouring
// pixels therefore differ, and a selection read at a wrong offset shows up as wrong pixels.
uint8_t GradedSel(int x, int y) { return uint8_t((x * 7 + y * 3) & 255); }
// A selection of only 0 and 255, for the colour kernels whose partial blend is tested elsewhere.
uint8_t HardSel(int x, int y) { return ((x + y) / 9) % 2 ? 255 : 0; }

// Plain truncating division: the expectations built on it hold the kernels to the exact floor,
// with no tolerance of one.
uint32_t FloorDiv255(uint32_t t) { return t / 255; }
uint64_t FloorDiv65535(uint64_t t) { return t / 65535; }

// Two layers of the same kind, with only the active one moved by the offset. Tests compute in
// canvas coordinates, which are layer coordinates plus this offset.
struct FillDoc : StackDoc {
  FillDoc(TLayerType kind, int ofsx = 0, int ofsy = 0) : StackDoc(kFillW, kFillH, {{kind}, {kind}}) {
    Active()->SetOffset(ofsx, ofsy);
  }
  using StackDoc::Select;
  // Writes the function's values straight into the selection mask, inside kSelBox only; pixels
  // outside the box keep what they had. The using-declaration above keeps the base overloads
  // visible, which ClearManyAndClearThrough needs to select layers by index.
  void Select(uint8_t (*value)(int, int)) {
    T8& m = engine.CurrentSelect()->mask;
    for (int y = kSelBox.y; y < kSelBox.y + kSelBox.height; ++y) {
      for (int x = kSelBox.x; x < kSelBox.x + kSelBox.width; ++x) m.PixelSet(x, y, TBpp8{value(x, y)});
    }
  }
  // Takes canvas coordinates. Where an offset can carry a layer pixel off the canvas, the caller
  // tests the bounds first and counts the pixel as unselected.
  uint8_t Sel(int x, int y) { return engine.CurrentSelect()->mask.PixelGet(x, y).v; }
  // The edited flag decides whether the mask or the layer's pixels are the target of the next
  // command. The mask holds two levels, 30000 and a 1000 rectangle, so a result that ignores the
  // old value cannot match the formulas at both.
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
  // Counts mismatches instead of asserting per pixel, so a broken kernel reports one number and
  // not thousands of failures. The expectation gets the old pixel and its canvas position: with
  // offset (5, 3), layer pixel (0, 0) is judged at canvas (5, 3). Both images must have the same
  // size.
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
  // A null tile means the cell is held as one uniform colour, read through ColorAt. The whole-fill
  // checks need both facts: no tile allocated, and the right colour in each cell.
  int n = 0;
  for (int i = 0; i < img.Count(); ++i) n += img.TileAt(i) != nullptr;
  return n;
}

// Runs a command that records one step and checks the step and the undo round trip.
void RoundTrip(FillDoc& d, const std::function<int()>& run, int result, const std::string& caption) {
  // The step count is taken relative to the start, so earlier steps in the document do no harm.
  // The ASSERT below leaves only this helper, not the calling test.
  const StackState before = TakeStack(d.engine);
  const int steps = d.Steps();
  EXPECT_EQ(run(), result);
  ASSERT_EQ(d.Steps(), steps + 1);
  EXPECT_EQ(d.LastStep()->name, caption);
  const StackState after = TakeStack(d.engine);
  // A command that records a step but alters nothing fails here, so callers must set up a document
  // that the command really changes.
  EXPECT_FALSE(after == before) << "nothing changed";
  d.UndoStep();
  EXPECT_TRUE(TakeStack(d.engine) == before) << "undo";
  // The redo comes last on purpose: the document is left in its filled or cleared state, and the
  // callers check their pixels on it after this function returns.
  d.RedoStep();
  EXPECT_TRUE(TakeStack(d.engine) == after) << "redo";
}

// By the formula in the numpy script below, luminance is (19595·32 + 38469·64 + 7471·128) / 65535
// = 61 rounded down, so the density is 255 - 61 = 194. The 8-bit and mask expectations use that
// number.
const TBpp32 kInk = C32(0xFF204080u);  // density 255 - ARGB2Y
uint8_t InkDensity() { return uint8_t(255 - ARGB2Y(kInk)); }

// Copies of a layer's raster images.
struct Images {
  // Copies all four images whatever the layer kind, so a check can pick the one it needs. Must be
  // built before the command runs, as it serves as the "before" side of the comparison.
  explicit Images(const CDizovLayer& l) : i64(&l.img64), i32(&l.img32), i8(&l.img8), i1(&l.img1) {}
  T64 i64;
  T32 i32;
  T8 i8;
  T1 i1;
};

// One row of the fill table. The check runs after the undo round trip, on the redone document,
// with the images copied before the fill.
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
         // With C = 194, an empty pixel under s = 128 becomes 194·128 / 255 = 97. The offset (5,
         // 3) is positive, so only the right and bottom edges can leave the canvas, and two bounds
         // tests are enough.
         const uint32_t C = InkDensity();
         EXPECT_EQ(CountWrong(d.Active()->img8, b.i8, 5, 3, [&](TBpp8 D, int x, int y) {
           const uint32_t s = x < kFillW && y < kFillH ? d.Sel(x, y) : 0;
           return s == 0 ? D : TBpp8{uint8_t(FloorDiv255(C * s + D.v * (255 - s)))};
         }), 0);
       }},
      {"1-bit only where the selection is 128 or more", LAYER_1BPP, -7, 2, GradedSel, false,
       [](FillDoc& d, const Images& b) {
         EXPECT_EQ(CountWrong(d.Active()->img1, b.i1, -7, 2, [&](TBpp1 D, int x, int y) {
           // The offset of -7 puts the first seven columns left of the canvas, hence the test for
           // negative x. A bit has no partial state, so the selection acts as a threshold at 128.
           const bool in = x >= 0 && y >= 0 && x < kFillW && y < kFillH && d.Sel(x, y) >= 128;
           return in ? TBpp1{1} : D;
         }), 0);
       }},
      {"32-bit through a hard selection composites the alpha", LAYER_32BPP, 3, 0, HardSel, false,
       [](FillDoc& d, const Images& b) {
         EXPECT_EQ(CountWrong(d.Active()->img32, b.i32, 3, 0, [&](TBpp32 D, int x, int y) {
           // At s = 255 the ink replaces the pixel outright whatever its alpha was, and at 0 the
           // pixel stays; no blend is involved, so exact equality can be asked for.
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
         // A whole fill has to drop the tiles it finds, not paint into them, so the layer ends
         // with one colour per cell.
         EXPECT_EQ(AllocatedTiles(img), 0);
         for (int i = 0; i < img.Count(); ++i) EXPECT_EQ(img.ColorAt(i), kInk);
       }},
      {"32-bit whole with protected alpha keeps every alpha", LAYER_32BPP, 0, 0, nullptr, true,
       [](FillDoc& d, const Images& b) {
         EXPECT_EQ(CountWrong(d.Active()->img32, b.i32, 0, 0, [](TBpp32 D, int, int) {
           // A fully transparent pixel keeps its colour bytes too. Others take the ink's colour
           // channels and keep their own alpha.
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
    // Offset, alpha protection and selection are all set before the images are copied and
    // RoundTrip takes its snapshot, so neither counts the setup as part of the fill.
    if (c.sel != nullptr) d.Select(c.sel);
    const Images before(*d.Active());
    // The caption says "Selected" in the rows without a selection too; both paths record the same
    // step name.
    RoundTrip(d, [&] { return cmd::EventLayerFill(&d.ev, kInk); }, cmd::kLayerFillFlags, "Fill (Selected)");
    c.check(d, before);
  }
}



// A fill through a random selection (a third of it 0, the rest any value) over the whole canvas,
// against numpy's integer formulas of the three kernels, the selection read through the target's
// offset: the 32-bit colour composited over transparent, opaque and half-covered pixels
// (D.A = 0: C at alpha s; s = 255: C; D.A = 255: div255(D(255 - s) + Cs); else X = 255s,
// a = div255(X), T = X + 255 D.A - a D.A, D = (D(255 - a) D.A + CX) / T, D.A = div255(T)), the
// density (Cs + D(255 - s)) / 255 and the mask (C·257s + D(65535 - 257s)) / 65535.
TEST(LayerFill, RandomSelectionsAgainstNumpy) {
  // The offset belongs to the layer in the first two cases and to the mask in the third, where the
  // layer itself stays at (0, 0).
  struct Case {
    const char* name;
    TLayerType kind;
    bool mask;
    int ofsx, ofsy;
  };
  // Each case mixes or varies the offset signs, so strips of the target fall off different canvas
  // edges. With (5, -3), for example, the last five columns and the first three rows have no
  // selection and must stay unchanged.
  const Case cases[] = {{"colour", LAYER_32BPP, false, 5, -3}, {"density", LAYER_8BPP, false, -4, 2},
                        {"mask", LAYER_32BPP, true, 4, -6}};
  velmio_test::TempFolder folder("fillnumpy");
  // The fixed seed makes selection and pixels the same on each run, so a mismatch can be
  // reproduced.
  std::mt19937 rng(88);
  std::vector<uint8_t> sel(size_t(kFillW * kFillH));
  for (uint8_t& v : sel) v = rng() % 3 == 0 ? 0 : uint8_t(rng() & 255);
  kelm::filter_test::WriteRaw(folder.Path("sel.raw"), sel);
  std::string runs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    FillDoc d(c.kind, c.mask ? 0 : c.ofsx, c.mask ? 0 : c.ofsy);
    CDizovLayer& l = *d.Active();
    CDizovLayerMask* m = c.mask ? d.GiveMask(true) : nullptr;
    if (m != nullptr) m->SetOffset(c.ofsx, c.ofsy);
    T8& s = d.engine.CurrentSelect()->mask;
    for (int y = 0; y < kFillH; ++y)
      for (int x = 0; x < kFillW; ++x) s.PixelSet(x, y, TBpp8{sel[size_t(y * kFillW + x)]});
    // Widens a mask value, colour or density to 64 bits, so the three cases share one raw file
    // layout and the script can read each file as uint64.
    auto value = [&](int x, int y) -> uint64_t {
      if (m != nullptr) return m->image.PixelGet(x, y).v;
      if (l.Is32Bpp()) return l.img32.PixelGet(x, y).Value();
      return l.img8.PixelGet(x, y).v;
    };
    for (int y = 0; y < kFillH; ++y) {
      for (int x = 0; x < kFillW; ++x) {
        // One random draw feeds the whole pixel: the low 24 bits give the colour, bits 24 and 25
        // pick the alpha. The list holds 255 twice, so about half the pixels are opaque; k % 254 +
        // 1 stays within 1 to 254 and gives the partly covered ones.
        const uint32_t k = rng();
        const uint8_t alphas[] = {0, 255, uint8_t(k % 254 + 1), 255};
        if (m != nullptr) {
          m->image.PixelSet(x, y, TBpp16{uint16_t(k >> 8)});
        } else if (l.Is32Bpp()) {
          // Transparent pixels as the layer stores them after an optimisation: all zero.
          const uint8_t a = alphas[(k >> 24) % 4];
          l.img32.PixelSet(x, y, a == 0 ? TBpp32{} : TBpp32{uint8_t(k), uint8_t(k >> 8), uint8_t(k >> 16), a});
        } else {
          l.img8.PixelSet(x, y, TBpp8{uint8_t(k)});
        }
      }
    }
    d.engine.UpdateCopy();
    // The old values are read before the command and the new ones after it, in the same row order,
    // since the script reshapes both files to H rows of W.
    std::vector<uint64_t> before, after;
    for (int y = 0; y < kFillH; ++y)
      for (int x = 0; x < kFillW; ++x) before.push_back(value(x, y));
    EXPECT_EQ(cmd::EventLayerFill(&d.ev, kInk), cmd::kLayerFillFlags);
    ASSERT_EQ(d.Steps(), 1);
    for (int y = 0; y < kFillH; ++y)
      for (int x = 0; x < kFillW; ++x) after.push_back(value(x, y));
    kelm::filter_test::WriteRaw(folder.Path("before" + std::to_string(i) + ".raw"), before);
    kelm::filter_test::WriteRaw(folder.Path("after" + std::to_string(i) + ".raw"), after);
    // Appends one Python tuple per case; the finished text is (0, 32, 5, -3),(1, 8, -4, 2),(2, 16,
    // 4, -6). The 16 selects the mask formula, although the layer under that mask is 32-bit.
    runs += "(" + std::to_string(i) + ", " + std::to_string(c.mask ? 16 : c.kind == LAYER_32BPP ? 32 : 8) + ", " +
            std::to_string(c.ofsx) + ", " + std::to_string(c.ofsy) + "),";
  }
  // Worked pixel of the colour formula: s = 128 over alpha 128 gives X = 32640, a = 128, T =
  // 48896, new alpha 191; a blue of 0 under ink blue 128 becomes 128·32640 / 48896 = 85. numpy
  // evaluates both branches of where, so the clip keeps off-canvas indices valid and maximum(T, 1)
  // avoids dividing by zero; the final where restores the old pixel at s = 0. The int64 casts keep
  // the sums from wrapping.
  const std::string script =
      "import numpy as np\n"
      "def div255(t):\n"
      "    return (t + ((t + 1) >> 8) + 1) >> 8\n"
      "W, H, D = " + std::to_string(kFillW) + ", " + std::to_string(kFillH) + ", '" + folder.Path("").string() + "'\n"
      "C = [" + std::to_string(kInk.b) + ", " + std::to_string(kInk.g) + ", " + std::to_string(kInk.r) + "]\n"
      "density = 255 - (19595 * C[2] + 38469 * C[1] + 7471 * C[0]) // 65535\n"
      "sel = np.fromfile(D + '/sel.raw', np.uint8).astype(np.int64).reshape(H, W)\n"
      "for i, bits, ox, oy in [" + runs + "]:\n"
      "    b = np.fromfile(D + '/before%d.raw' % i, np.uint64).astype(np.int64).reshape(H, W)\n"
      "    got = np.fromfile(D + '/after%d.raw' % i, np.uint64).astype(np.int64).reshape(H, W)\n"
      "    y, x = np.mgrid[0:H, 0:W]\n"
      "    cx, cy = x + ox, y + oy\n"
      "    inside = (cx >= 0) & (cy >= 0) & (cx < W) & (cy < H)\n"
      "    s = np.where(inside, sel[np.clip(cy, 0, H - 1), np.clip(cx, 0, W - 1)], 0)\n"
      "    if bits == 8:\n"
      "        want = (density * s + b * (255 - s)) // 255\n"
      "    elif bits == 16:\n"
      "        v = s * 257\n"
      "        want = (density * 257 * v + (65535 - v) * b) // 65535\n"
      "    else:\n"
      "        ch = [(b >> (8 * k)) & 255 for k in range(4)]\n"
      "        dA = ch[3]\n"
      "        X = 255 * s\n"
      "        a = div255(X)\n"
      "        T = X + 255 * dA - a * dA\n"
      "        u = (255 - a) * dA\n"
      "        out = []\n"
      "        for k in range(3):\n"
      "            over = np.where(dA == 255, div255(ch[k] * (255 - s) + C[k] * s), (ch[k] * u + C[k] * X) // np.maximum(T, 1))\n"
      "            out.append(np.where((dA == 0) | (s == 255), C[k], over))\n"
      "        alpha = np.where(dA == 0, s, np.where((s == 255) | (dA == 255), 255, div255(T)))\n"
      "        want = out[0] | (out[1] << 8) | (out[2] << 16) | (alpha << 24)\n"
      "    want = np.where(s == 0, b, want)\n"
      "    print(i, int((want != got).sum()))\n";
  std::string text;
  // When the script cannot be run the test ends here, with only the return value and step count of
  // the fills checked.
  if (!velmio::testing_python::RunPython(script, &text)) return;
  const std::vector<double> out = velmio::testing_python::ParseNumbers(text);
  // The script prints two numbers per case, the index and the count of wrong pixels, so three
  // cases give six. The assertion guards the indexing below.
  ASSERT_EQ(out.size(), std::size(cases) * 2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(out[i * 2], double(i));
    EXPECT_EQ(out[i * 2 + 1], 0) << cases[i].name;
  }
}

// The edit target decides: a mask being edited takes the command, the layer pixels never change;
// a layer being edited leaves its mask alone.
struct MaskCase {
  // One row of the mask table: which target is edited, the selection, the command, and the mask
  // value expected from the old value and the selection at that pixel.
  const char* name;
  bool maskEdited;
  uint8_t (*sel)(int, int);
  int (*run)(FillDoc&);
  const char* caption;
  std::function<TBpp16(TBpp16 before, uint8_t sel)> expect;  // the mask value
};

int RunFill(FillDoc& d) { return cmd::EventLayerFill(&d.ev, kInk); }
int RunClearOne(FillDoc& d) { return cmd::EventLayerClear_One(&d.ev); }

TEST(LayerFill, MaskTargetAgainstFormulas) {
  // Multiplying by 257 maps 0..255 exactly onto 0..65535, so density 194 becomes 49858. The
  // selection is widened in the same way.
  const uint64_t C = uint64_t(InkDensity()) * 257;
  const std::vector<MaskCase> cases{
      {"fill through the selection", true, GradedSel, RunFill, "Fill (Selected)",
       [C](TBpp16 D, uint8_t s) {
         // For example D = 30000 under s = 128: v = 32896, and (49858·32896 + 32639·30000) / 65535
         // = 39967. Clearing the same pixel takes away 32896·30000 / 65535 = 15058 and leaves
         // 14942.
         const uint64_t v = s * 257u;
         return s == 0 ? D : TBpp16{uint16_t(FloorDiv65535(C * v + (65535 - v) * D.v))};
       }},
      {"fill whole", true, nullptr, RunFill, "Fill (Selected)", [C](TBpp16, uint8_t) { return TBpp16{uint16_t(C)}; }},
      {"clear through the selection shrinks in proportion", true, GradedSel, RunClearOne, "Clear (Selected)",
       [](TBpp16 D, uint8_t s) { return TBpp16{uint16_t(D.v - FloorDiv65535(uint64_t(s) * 257 * D.v))}; }},
      {"clear whole", true, nullptr, RunClearOne, "Clear (Selected)", [](TBpp16, uint8_t) { return TBpp16{0}; }},
      {"fill of the layer pixels", false, GradedSel, RunFill, "Fill (Selected)", [](TBpp16 D, uint8_t) { return D; }},
      {"clear of the layer pixels", false, nullptr, RunClearOne, "Clear (Selected)", [](TBpp16 D, uint8_t) { return D; }},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillDoc d(LAYER_32BPP);
    CDizovLayerMask* m = d.GiveMask(c.maskEdited);
    // The mask is moved while the layer stays at (0, 0), so reading the selection through the
    // layer's offset instead of the mask's gives wrong values.
    m->SetOffset(4, -6);
    if (c.sel != nullptr) d.Select(c.sel);
    const T16 maskBefore(&m->image);
    const T32 pixelsBefore(&d.Active()->img32);
    RoundTrip(d, [&] { return c.run(d); }, cmd::kLayerFillFlags, c.caption);
    int wrong = 0;
    for (int y = 0; y < kFillH; ++y) {
      for (int x = 0; x < kFillW; ++x) {
        const int cx = x + 4, cy = y - 6;
        // With this offset the last four columns lie right of the canvas and the first six rows
        // above it; they count as unselected. Rows without a selection ignore the value in their
        // expectation.
        const uint8_t sel = cx < kFillW && cy >= 0 ? d.Sel(cx, cy) : 0;
        wrong += !(m->image.PixelGet(x, y) == c.expect(maskBefore.PixelGet(x, y), sel));
      }
    }
    EXPECT_EQ(wrong, 0);
    // In the rows that edit the layer, the pixels are meant to change, and RoundTrip has already
    // seen some change; the loop above then proves that the mask did not.
    if (c.maskEdited) {
      EXPECT_TRUE(Same(d.Active()->img32, pixelsBefore));
    }
  }
}

// Clearing through a selection: 32-bit alpha loses the selection value and the pixel empties at
// 0, 8-bit density subtracts, a bit clears at 128 or more.
TEST(LayerFill, ClearOneThroughSelection) {
  {
    FillDoc d(LAYER_32BPP);
    Paint(d.Active()->img32, NRECT(30, 20, 1, 1), C32(0x64102030u));  // alpha 100
    Paint(d.Active()->img32, NRECT(31, 20, 1, 1), C32(0xC8102030u));  // alpha 200
    // Both pixels lose 128 of alpha. 100 falls below zero, so the pixel becomes all zero, colour
    // included; 200 leaves 72, which is 0x48, and the colour bytes stay.
    Paint(d.engine.CurrentSelect()->mask, NRECT(30, 20, 2, 1), TBpp8{128});
    RoundTrip(d, [&] { return cmd::EventLayerClear_One(&d.ev); }, cmd::kLayerFillFlags, "Clear (Selected)");
    EXPECT_EQ(d.Active()->img32.PixelGet(30, 20).Value(), 0u);
    EXPECT_EQ(d.Active()->img32.PixelGet(31, 20).Value(), 0x48102030u);
  }
  {
    FillDoc d(LAYER_8BPP, 2, 1);
    Paint(d.Active()->img8, NRECT(0, 0, kFillW, kFillH), TBpp8{180});
    d.Select(GradedSel);
    const T8 before(&d.Active()->img8);
    RoundTrip(d, [&] { return cmd::EventLayerClear_One(&d.ev); }, cmd::kLayerFillFlags, "Clear (Selected)");
    EXPECT_EQ(CountWrong(d.Active()->img8, before, 2, 1, [&](TBpp8 D, int x, int y) {
      const int s = x < kFillW && y < kFillH ? d.Sel(x, y) : 0;
      // The subtraction is done in int and clamped: 180 under s = 200 must give 0, where unsigned
      // arithmetic would wrap to a high density.
      return TBpp8{uint8_t(std::max(0, D.v - s))};
    }), 0);
  }
  {
    FillDoc d(LAYER_1BPP);
    Paint(d.Active()->img1, NRECT(0, 0, kFillW, kFillH), TBpp1{1});
    d.Select(GradedSel);
    RoundTrip(d, [&] { return cmd::EventLayerClear_One(&d.ev); }, cmd::kLayerFillFlags, "Clear (Selected)");
    // Only supplies an image of the right size for CountWrong; the expectation ignores the old
    // pixel, because the layer was painted all ones before the clear.
    T1 full;
    full.Resize(kFillW, kFillH);
    EXPECT_EQ(CountWrong(d.Active()->img1, full, 0, 0, [&](TBpp1, int x, int y) {
      return TBpp1{uint8_t(d.Sel(x, y) >= 128 ? 0 : 1)};
    }), 0);
  }
}

TEST(LayerFill, ClearOneWholeEmptiesTheImage) {
  // The 16-bit kind is absent because a clear leaves it unchanged, which RoundTrip would reject;
  // RefusalsAndUntouchedKinds covers it.
  for (TLayerType kind : {LAYER_1BPP, LAYER_8BPP, LAYER_32BPP, LAYER_64BPP}) {
    SCOPED_TRACE(int(kind));
    FillDoc d(kind);
    RoundTrip(d, [&] { return cmd::EventLayerClear_One(&d.ev); }, cmd::kLayerFillFlags, "Clear (Selected)");
    EXPECT_TRUE(d.Active()->ColoredRectCanvas().IsNull());
  }
}

// Refusals record nothing and change nothing; the 16-bit layer is accepted but left as it is.
TEST(LayerFill, RefusalsAndUntouchedKinds) {
  // The expected result separates two outcomes that both leave the document alone: 0 for a
  // refusal, and the usual flags for a 16-bit layer, which is accepted without a step.
  struct Case {
    const char* name;
    TLayerType kind;
    std::function<void(FillDoc&)> setup;
    std::function<int(FillDoc&)> run;
    int result;
  };
  const auto hide = [](FillDoc& d) { d.Active()->SetVisible(false); };
  const auto lock = [](FillDoc& d) { d.Active()->SetLocked(true); };
  const auto select = [](FillDoc& d) { d.Select(HardSel); };
  const auto border = [](FillDoc& d) { return cmd::EventLayerFillBorder(&d.ev, kInk, 2, 3, false, nullptr); };
  const std::vector<Case> cases{
      {"fill of a hidden layer", LAYER_32BPP, hide, RunFill, 0},
      {"fill of a locked layer", LAYER_8BPP, lock, RunFill, 0},
      {"clear of a hidden layer", LAYER_32BPP, hide, RunClearOne, 0},
      {"clear of a locked layer", LAYER_1BPP, lock, RunClearOne, 0},
      {"border of a locked layer", LAYER_32BPP, [&](FillDoc& d) { select(d), lock(d); }, border, 0},
      {"border without a selection", LAYER_32BPP, [](FillDoc&) {}, border, 0},
      {"border on a vector layer", LAYER_VECTOR, select, border, 0},
      {"fill of a 16-bit layer", LAYER_16BPP, [](FillDoc&) {}, RunFill, cmd::kLayerFillFlags},
      {"clear of a 16-bit layer", LAYER_16BPP, select, RunClearOne, cmd::kLayerFillFlags},
      {"clear-through without a selection", LAYER_32BPP, [](FillDoc&) {},
       [](FillDoc& d) { return cmd::EventLayerClearThrough(&d.ev); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillDoc d(c.kind);
    // The setup runs before the snapshot, so hiding, locking or selecting is not taken for a
    // change made by the command.
    c.setup(d);
    const StackState before = TakeStack(d.engine);
    EXPECT_EQ(c.run(d), c.result);
    EXPECT_EQ(d.Steps(), 0);
    EXPECT_TRUE(TakeStack(d.engine) == before);
  }
}

// A whole-layer fill touches only cells that change: a repeat bumps no counter.
TEST(LayerFill, WholeFillSkipsCellsHoldingTheValue) {
  FillDoc d(LAYER_8BPP);
  T8& img = d.Active()->img8;
  // The test compares per-cell change counters, so it means nothing on an image that keeps none.
  ASSERT_FALSE(img.NoCount());
  // The first fill brings each cell to density 194, and only then are the counters noted. The
  // repeat writes the same value and must leave them as they are.
  cmd::EventLayerFill(&d.ev, kInk);
  std::vector<int> counts;
  for (const auto& k : img.Counters()) counts.push_back(int(k.count));
  cmd::EventLayerFill(&d.ev, kInk);
  for (int i = 0; i < img.Count(); ++i) EXPECT_EQ(int(img.Counters()[size_t(i)].count), counts[size_t(i)]) << i;
  // White has luminance 255 and so density 0. Each cell changes from 194 to 0 and must count
  // exactly one change, not one per pixel.
  cmd::EventLayerFill(&d.ev, C32(0xFFFFFFFFu));
  for (int i = 0; i < img.Count(); ++i) EXPECT_EQ(int(img.Counters()[size_t(i)].count), counts[size_t(i)] + 1) << i;
}

// Several layers: one step for all, hidden and locked ones skipped, masks subtracting.
TEST(LayerFill, ClearManyAndClearThrough) {
  struct Case {
    const char* name;
    bool selection;
    bool through;  // clear-through instead of the selected layers
    const char* caption;
  };
  const std::vector<Case> cases{
      {"selected layers through the selection", true, false, "ClearMany (Selected)"},
      {"selected layers whole", false, false, "ClearMany (Whole)"},
      {"through all layers", true, true, "ClearMany (Selected)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillDoc d(LAYER_8BPP);
    // Layers 0, 1 as built; 2 hidden, 3 locked, 4 with an edited mask, 5 with content away from
    // the selection (only clear-through leaves it).
    for (int i = 0; i < 4; ++i) cmd::EventLayerAdd(&d.ev, LAYER_ADD_8BPP, false);
    // Adding the layers recorded steps of its own; clearing them lets the test expect a total of
    // exactly one step afterwards.
    d.undo.Clear();
    ASSERT_EQ(d.engine.LayerNum(), 6);
    for (int i = 0; i < 6; ++i) Paint(d.engine.LayerAt(i)->img8, NRECT(0, 0, kFillW, kFillH), TBpp8{200});
    // Emptied first, so the layer's only content is the square at (260, 150), outside the
    // selection box, which ends at x = 169 and y = 99.
    d.engine.LayerAt(5)->img8.Clear();
    Paint(d.engine.LayerAt(5)->img8, NRECT(260, 150, 10, 10), TBpp8{99});
    d.engine.LayerAt(2)->SetVisible(false);
    d.engine.LayerAt(3)->SetLocked(true);
    CDizovLayerMask* m = d.engine.LayerAt(4)->CreateMask(CDizovLayerProp::OP_MASK);
    Paint(m->image, NRECT(0, 0, kFillW, kFillH), TBpp16{30000});
    if (c.selection) d.Select(GradedSel);
    // Calls the base overload: all six layers take part, with layer 5 the active one. The row
    // without a selection relies on this, since it expects layer 5 to be emptied too.
    d.Select(5, {0, 1, 2, 3, 4});
    const StackState before = TakeStack(d.engine);
    // Layers 0 to 4 were all painted with 200, so one copy serves as the old image for each of
    // them.
    const T8 grey(&d.engine.LayerAt(0)->img8);
    // These commands return 0 even though they record a step, unlike the single-layer clear, so
    // the result cannot tell whether anything was done.
    EXPECT_EQ(c.through ? cmd::EventLayerClearThrough(&d.ev) : cmd::EventLayerClear(&d.ev), 0);
    ASSERT_EQ(d.Steps(), 1);
    EXPECT_EQ(d.LastStep()->name, c.caption);
    for (int i : {0, 1, 5}) {
      SCOPED_TRACE(i);
      const CDizovLayer* l = d.engine.LayerAt(i);
      if (i == 5 && c.selection) {
        EXPECT_EQ(l->img8.PixelGet(265, 155).v, 99);  // away from the selection either way
        continue;
      }
      EXPECT_EQ(CountWrong(l->img8, grey, 0, 0, [&](TBpp8 D, int x, int y) {
        return c.selection ? TBpp8{uint8_t(std::max(0, D.v - d.Sel(x, y)))} : TBpp8{0};
      }), 0);
    }
    for (int i : {2, 3}) EXPECT_TRUE(Same(d.engine.LayerAt(i)->img8, grey)) << i;
    EXPECT_TRUE(Same(d.engine.LayerAt(4)->img8, grey));  // the mask was the edit target
    int wrong = 0;
    for (int y = 0; y < kFillH; ++y) {
      for (int x = 0; x < kFillW; ++x) {
        // No selection counts as fully selected: 257·255 = 65535 exceeds any mask value, so the
        // mask goes to 0.
        const int s = c.selection ? d.Sel(x, y) : 255;
        // Here the mask loses a fixed amount, unlike the proportional clear of one layer: 30000
        // under s = 100 becomes 30000 - 25700 = 4300, where EventLayerClear_One would leave 18236.
        wrong += m->image.PixelGet(x, y).v != uint16_t(std::max(0, 30000 - 257 * s));
      }
    }
    EXPECT_EQ(wrong, 0);
    const StackState after = TakeStack(d.engine);
    d.UndoStep();
    EXPECT_TRUE(TakeStack(d.engine) == before) << "undo";
    d.RedoStep();
    EXPECT_TRUE(TakeStack(d.engine) == after) << "redo";
  }
}

TEST(LayerFill, BorderBandsAgainstGrowAndShrink) {
  // Mode 0 is the band inside the selection's edge, mode 1 the band outside it, and mode 2
  // straddles it.
  struct Case {
    int mode, width;
    bool round;
  };
  const std::vector<Case> cases{{0, 3, false}, {1, 3, false}, {2, 3, false}, {2, 1, false},
                                {2, 4, false}, {0, 4, true},  {1, 2, true},  {2, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " width " << c.width << " round " << c.round);
    FillDoc d(LAYER_8BPP, -3, 4);
    d.Select(GradedSel);
    // A blob with a hole, so both edges matter.
    Paint(d.engine.CurrentSelect()->mask, NRECT(60, 40, 20, 20), TBpp8{0});
    std::vector<int> sel(size_t(kFillW * kFillH));
    for (int y = 0; y < kFillH; ++y) {
      for (int x = 0; x < kFillW; ++x) sel[size_t(y * kFillW + x)] = d.Sel(x, y);
    }
    // The band is grown minus shrunk, and both start as the selection itself, so modes 0 and 1
    // need to replace just one side.
    std::vector<int> grown = sel, shrunk = sel;
    if (c.mode == 0) shrunk = GrowReference(sel, kFillW, kFillH, c.width, false, c.round);
    if (c.mode == 1) grown = GrowReference(sel, kFillW, kFillH, c.width, true, c.round);
    if (c.mode == 2) {
      // An odd width gives its extra pixel to the outside: width 5 grows by 3 and shrinks by 2,
      // and width 1 grows by 1 and does not shrink.
      grown = GrowReference(sel, kFillW, kFillH, c.width / 2 + c.width % 2, true, c.round);
      shrunk = GrowReference(sel, kFillW, kFillH, c.width / 2, false, c.round);
    }
    const T8 before(&d.Active()->img8);
    RoundTrip(d, [&] { return cmd::EventLayerFillBorder(&d.ev, kInk, c.mode, c.width, c.round, nullptr); },
              cmd::kLayerFillFlags, "Fill (Border)");
    const uint32_t C = InkDensity();
    EXPECT_EQ(CountWrong(d.Active()->img8, before, -3, 4, [&](TBpp8 D, int x, int y) {
      // The offset (-3, 4) puts the first three columns left of the canvas and the last four rows
      // below it. These must return before the index is formed, as it would point at another pixel
      // or past the vectors.
      if (x < 0 || y >= kFillH) return D;
      const size_t i = size_t(y * kFillW + x);
      // The band value takes the place of the selection value in the density formula, so a band
      // over a graded selection fills only partly: 255 sets density 194, and 0 leaves the pixel.
      const uint32_t b = uint32_t(std::max(0, grown[i] - shrunk[i]));
      return b == 0 ? D : TBpp8{uint8_t(FloorDiv255(C * b + D.v * (255 - b)))};
    }), 0);
  }
}

TEST(LayerFill, BorderCancelledRecordsNothing) {
  FillDoc d(LAYER_32BPP);
  d.Select(HardSel);
  const StackState before = TakeStack(d.engine);
  // The callback answers false, which cancels the work. The command must then return 0 as a
  // refusal does, with no step recorded and no half-painted band left behind.
  EXPECT_EQ(cmd::EventLayerFillBorder(&d.ev, kInk, 1, 6, true, [](CCallbackInfo) { return false; }), 0);
  EXPECT_EQ(d.Steps(), 0);
  EXPECT_TRUE(TakeStack(d.engine) == before);
}

}  // namespace
}  // namespace kelm::command_test
