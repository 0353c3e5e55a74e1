// The material and vector-object commands over small documents: the step each records (caption,
// or none when it refuses), what it changes, and undo restoring the document with its materials
// and objects, redo repeating it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dizov/command/object_commands.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "kelm/image/img_32.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/text/text_balloon.h"
#include "tests/dizov/command/layer_stack_doc.h"

namespace kelm {
namespace {

using namespace command_test;
using engine_test::LayerPlan;
namespace cmd = command;

constexpr TLayerType kObj1 = LAYER_1BPP, kObj8 = LAYER_8BPP, kObj16 = LAYER_16BPP, kObj32 = LAYER_32BPP,
                     kObj64 = LAYER_64BPP, kObjV = LAYER_VECTOR;

// Everything a material or object command may change, beyond the layer stack itself.
struct ObjectState {
  StackState stack;
  std::vector<double> materials;  // per layer: count, current, then each material's fields
  std::vector<int64_t> objects;   // per layer: count, current, then kind, place, flags, name size
  // The comparison is member by member and exact, doubles included, so undo and redo must bring
  // back the very same numbers and not merely close ones.
  bool operator==(const ObjectState&) const = default;
};

// Flattens every layer into two number lists. Each layer's entries begin with its count, so
// materials or objects that moved from one layer to another cannot yield the same list by chance
// of position.
ObjectState TakeObjects(const CDizovEngine& e) {
  ObjectState s{TakeStack(e), {}, {}};
  for (int i = 0; i < e.LayerNum(); ++i) {
    const CDizovLayer& l = *e.LayerAt(i);
    const CDizovLayerOverlay& o = l.Overlay();
    s.materials.push_back(o.Count());
    // An empty list records -1 whatever its index holds, so a leftover index does not count as a
    // change.
    s.materials.push_back(o.Count() > 0 ? o.materials.index : -1);
    for (int k = 0; k < o.Count(); ++k) {
      const CDizovLayerOverlayData& m = *o.Material(k);
      const uint64_t img = undo_snapshot::Content(m.image, 0, 0);
      // Fourteen numbers per material. The 64-bit content value is reduced modulo 1000003 because
      // a double holds whole numbers exactly only up to 2^53.
      for (double v : {double(m.type), m.x, m.y, m.mulx, m.muly, m.rot, m.x0, m.y0, m.x1, m.y1, double(m.fw),
                       double(m.color.Value()), double(img % 1000003), double(m.image.Width())}) {
        s.materials.push_back(v);
      }
    }
    // The overlay's own image is part of the state, so an undo that restores the list but leaves
    // this image as it was fails the comparison.
    s.materials.push_back(double(undo_snapshot::Content(o.image, 0, 0) % 1000003));
    const CDizovLayerVector& v = l.Vector();
    s.objects.push_back(v.Num());
    for (int k = 0; k < v.Num(); ++k) {
      const CDizovVector& ob = *v.Object(k);
      // Six numbers per object, the last being its selection flag. The name enters by its length
      // only; cases that care about the text compare it in their check.
      for (int64_t x : {int64_t(ob.prop.type), int64_t(ob.OfsX()), int64_t(ob.OfsY()), int64_t(ob.prop.name.size()),
                        int64_t(ob.prop.visible), int64_t(v.Selected(k))}) {
        s.objects.push_back(x);
      }
    }
  }
  return s;
}

// One row of a test table. setup prepares the document and is not measured, run calls the command
// under test, and check looks at the result before any undo. Since rows are filled by position, a
// case that needs another canvas size must give a check, or nullptr, before w and h.
struct ObjectCase {
  std::string what;
  std::vector<LayerPlan> plan;
  std::function<void(StackDoc&)> setup;
  std::function<void(StackDoc&)> run;
  std::string caption;  // empty: no step and no change
  std::function<void(StackDoc&)> check = nullptr;
  int w = 100, h = 100;
};

// Takes the state around run and then follows one of two paths. With an empty caption the step
// count and the state must be unchanged. Otherwise exactly one step must appear, undo must return
// to the first state and redo to the second.
void RunObjectCase(const ObjectCase& c) {
  SCOPED_TRACE(c.what);
  StackDoc d(c.w, c.h, c.plan);
  if (c.setup) c.setup(d);
  // Taken after setup, because setup often runs commands that record steps of their own.
  const ObjectState before = TakeObjects(d.engine);
  const int steps = d.Steps();
  c.run(d);
  const ObjectState after = TakeObjects(d.engine);
  if (c.caption.empty()) {
    EXPECT_EQ(d.Steps(), steps);
    EXPECT_TRUE(after == before) << after.stack.Describe();
    if (c.check) c.check(d);
    return;
  }
  // Fatal, because the lines below read the last step and undo it; without a new step they would
  // act on one from setup.
  ASSERT_EQ(d.Steps(), steps + 1);
  if (c.check) c.check(d);
  EXPECT_EQ(d.LastStep()->name, c.caption);
  // Without this a step that does nothing would pass, since undo and redo would then trivially
  // match.
  EXPECT_FALSE(after == before) << "the step changed nothing";
  d.UndoStep();
  EXPECT_TRUE(TakeObjects(d.engine) == before) << "undo\n" << before.stack.Describe();
  d.RedoStep();
  EXPECT_TRUE(TakeObjects(d.engine) == after) << "redo\n" << after.stack.Describe();
}

// A 6 x 4 picture with varied colour and alpha, none fully transparent.
CImage32 MaterialPicture(uint32_t seed) {
  CImage32 img(6, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const uint32_t v = seed * 2654435761u + uint32_t(x * 37 + y * 101) * 40503u;
      // Alpha is 60 plus a remainder of 0 to 195, so it lies between 60 and 255. The low 24 bits
      // give the colour. The same seed yields the same picture, which lets checks rebuild it
      // instead of keeping a copy.
      img.PixelSet(x, y, C32((uint32_t(60 + (v >> 24) % 196) << 24) | (v & 0xFFFFFF)));
    }
  }
  return img;
}

// Adds n pictures through the command, so each one records a step. They are centred at (20, 30),
// (35, 35), (50, 40) and so on; the x values 20, 35 and 50 serve as name tags in the checks on
// order. The last one added is current.
void AddPictures(StackDoc& d, int n) {
  for (int i = 0; i < n; ++i) {
    CImage32 p = MaterialPicture(uint32_t(i + 1));
    ASSERT_TRUE(cmd::EventAddMaterial(&d.ev, &p, 20 + 15 * i, 30 + 5 * i));
  }
}

CDizovLayerOverlay& Ov(StackDoc& d) { return d.Active()->Overlay(); }

// Expects an opaque grey: alpha 255 and the same value in all three colour channels.
void ExpectGrey(StackDoc& d, uint8_t g) {
  const TBpp32 c = Ov(d).Material(0)->color;
  EXPECT_EQ(std::vector<int>({c.a, c.r, c.g, c.b}), std::vector<int>({255, g, g, g}));
}

TEST(ObjectCommands, MaterialAdditions) {
  const uint8_t greyOfRed = ARGB2Y(C32(0xFFFF0000u));
  const ObjectCase cases[] = {
      {"a picture on a colour layer keeps its colours", {{kObj32}}, nullptr,
       [](StackDoc& d) {
         // The fractional x of 30.5 shows that the place is stored without rounding.
         CImage32 p = MaterialPicture(7);
         EXPECT_TRUE(cmd::EventAddMaterial(&d.ev, &p, 30.5, 40));
       },
       "Add Material",
       [](StackDoc& d) {
         ASSERT_EQ(Ov(d).Count(), 1);
         const CDizovLayerOverlayData& m = *Ov(d).Material(0);
         EXPECT_EQ(m.type, CDizovLayerOverlayData::TYPE_IMAGE);
         EXPECT_EQ(m.x, 30.5);
         EXPECT_EQ(m.y, 40);
         EXPECT_EQ(m.image.PixelGet(2, 1).Value(), MaterialPicture(7).PixelGet(2, 1).Value());
       }},
      {"a picture on a density layer turns grey, in the caller's image too", {{kObj8}}, nullptr,
       [](StackDoc& d) {
         CImage32 p = MaterialPicture(3);
         // A second picture from the same seed keeps the colours as they were, because the command
         // converts p itself. The grey is worked out from this copy and alpha must stay as it was.
         const CImage32 original = MaterialPicture(3);
         EXPECT_TRUE(cmd::EventAddMaterial(&d.ev, &p, 10, 10));
         for (int x = 0; x < 6; ++x) {
           const TBpp32 o = original.PixelGet(x, 2), g = p.PixelGet(x, 2);
           EXPECT_EQ(g.r, ARGB2Y(o));
           EXPECT_EQ(g.g, ARGB2Y(o));
           EXPECT_EQ(g.b, ARGB2Y(o));
           EXPECT_EQ(g.a, o.a);
         }
       },
       "Add Material"},
      {"a picture on a vector layer is refused", {{kObjV}}, nullptr,
       [](StackDoc& d) {
         CImage32 p = MaterialPicture(1);
         EXPECT_FALSE(cmd::EventAddMaterial(&d.ev, &p, 10, 10));
       },
       ""},
      {"a black frame on a colour layer", {{kObj32}}, [](StackDoc& d) { d.Control().SetColor(C32(0xFF10A030u)); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventAddMaterialKoma(&d.ev, 5, 6, 40, 30, 3, false)); },
       "Add Material (Koma)",
       [](StackDoc& d) {
         const CDizovLayerOverlayData& m = *Ov(d).Material(0);
         EXPECT_EQ(m.type, CDizovLayerOverlayData::TYPE_FRAME_RECT);
         // Place and size become two corners: (5, 6) with 40 x 30 ends at (45, 36). The foreground
         // is green here, so black shows that the last argument, false, leaves it unused on a
         // colour layer.
         EXPECT_EQ(std::vector<double>({m.x0, m.y0, m.x1, m.y1}), std::vector<double>({5, 6, 45, 36}));
         EXPECT_EQ(m.fw, 3);
         EXPECT_EQ(m.color.Value(), 0xFF000000u);
       }},
      {"a frame in the foreground colour, opaque", {{kObj32}}, [](StackDoc& d) { d.Control().SetColor(C32(0x8010A030u)); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventAddMaterialKoma(&d.ev, 5, 6, 40, 30, 3, true)); },
       "Add Material (Koma)", [](StackDoc& d) { EXPECT_EQ(Ov(d).Material(0)->color.Value(), 0xFF10A030u); }},
      {"a frame on a density layer is the grey of the foreground, not asked", {{kObj8}},
       [](StackDoc& d) { d.Control().SetColor(C32(0xFFFF0000u)); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventAddMaterialKoma(&d.ev, 1, 1, 20, 20, 2, false)); },
       "Add Material (Koma)", [greyOfRed](StackDoc& d) { ExpectGrey(d, greyOfRed); }},
      {"a frame on a density layer is the grey of the foreground, asked", {{kObj8}},
       [](StackDoc& d) { d.Control().SetColor(C32(0xFFFF0000u)); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventAddMaterialKoma(&d.ev, 1, 1, 20, 20, 2, true)); },
       "Add Material (Koma)", [greyOfRed](StackDoc& d) { ExpectGrey(d, greyOfRed); }},
      {"a frame on a 1-bit layer is white under a light foreground", {{kObj1}},
       [](StackDoc& d) { d.Control().SetColor(C32(0xFFE0E0E0u)); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventAddMaterialKoma(&d.ev, 1, 1, 20, 20, 2, true)); },
       "Add Material (Koma)", [](StackDoc& d) { EXPECT_EQ(Ov(d).Material(0)->color.Value(), 0xFFFFFFFFu); }},
      {"a frame on a 1-bit layer is black while the 1-bit colour is set", {{kObj1}},
       [](StackDoc& d) { d.Control().SetColor(C32(0xFF202020u)); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventAddMaterialKoma(&d.ev, 1, 1, 20, 20, 2, false)); },
       "Add Material (Koma)", [](StackDoc& d) { EXPECT_EQ(Ov(d).Material(0)->color.Value(), 0xFF000000u); }},
      {"a frame on a folder is refused", {{kObj32}, {LAYER_FOLDER}}, nullptr,
       [](StackDoc& d) { EXPECT_FALSE(cmd::EventAddMaterialKoma(&d.ev, 1, 1, 20, 20, 2, false)); }, ""},
  };
  // Each case builds its own document, so their order does not matter.
  for (const ObjectCase& c : cases) RunObjectCase(c);
}

TEST(ObjectCommands, MaterialListEdits) {
  const ObjectCase cases[] = {
      {"deleting the last of three makes the new last one current", {{kObj32}}, [](StackDoc& d) { AddPictures(d, 3); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventDeleteMaterial(&d.ev)); }, "Delete Material",
       [](StackDoc& d) {
         // The pictures stood at x = 20, 35 and 50 with index 2 current. Once 50 is gone, index 2
         // would point past the end, so it must drop to 1, the picture at 35.
         ASSERT_EQ(Ov(d).Count(), 2);
         EXPECT_EQ(Ov(d).materials.index, 1);
         EXPECT_EQ(Ov(d).Material(1)->x, 35);
       }},
      {"deleting the middle one closes the gap", {{kObj32}},
       [](StackDoc& d) {
         AddPictures(d, 3);
         // Sets the current material directly, which records no step. Deleting slot 1 removes x =
         // 35, and the picture at 50 moves down into its place.
         Ov(d).materials.index = 1;
       },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventDeleteMaterial(&d.ev)); }, "Delete Material",
       [](StackDoc& d) {
         ASSERT_EQ(Ov(d).Count(), 2);
         EXPECT_EQ(Ov(d).Material(1)->x, 50);
       }},
      {"deleting without a material", {{kObj32}}, nullptr,
       [](StackDoc& d) { EXPECT_FALSE(cmd::EventDeleteMaterial(&d.ev)); }, ""},
      {"reset scale and angle", {{kObj32}},
       [](StackDoc& d) {
         AddPictures(d, 2);
         CDizovLayerOverlayData& m = *Ov(d).Material(1);
         m.mulx = 2, m.muly = 0.5, m.rot = 0.3;
         // The fields were changed by hand, so the overlay is updated to match before the first
         // state is taken; that state includes the overlay image, and undo is compared with it.
         Ov(d).Update();
       },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventResetMaterial(&d.ev, true, true, "Reset")); }, "Reset",
       [](StackDoc& d) { EXPECT_TRUE(Ov(d).Material(1)->IsNormal()); }},
      {"reset of the angle only keeps the scale", {{kObj32}},
       [](StackDoc& d) {
         AddPictures(d, 1);
         CDizovLayerOverlayData& m = *Ov(d).Material(0);
         m.mulx = 2, m.rot = 0.3;
         Ov(d).Update();
       },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventResetMaterial(&d.ev, false, true, "Reset Rot")); }, "Reset Rot",
       [](StackDoc& d) {
         // The two flags work separately: with the first false the scale of 2 survives, while the
         // angle goes from 0.3 to 0.
         EXPECT_EQ(Ov(d).Material(0)->mulx, 2);
         EXPECT_EQ(Ov(d).Material(0)->rot, 0);
       }},
      {"reset without a material", {{kObj32}}, nullptr,
       [](StackDoc& d) { EXPECT_FALSE(cmd::EventResetMaterial(&d.ev, true, true, "Reset")); }, ""},
      {"up from the bottom", {{kObj32}},
       [](StackDoc& d) {
         AddPictures(d, 3);
         Ov(d).materials.index = 0;
       },
       [](StackDoc& d) { cmd::EventUpperMaterial(&d.ev, "Up"); }, "Up",
       [](StackDoc& d) {
         // The index follows the moved picture: x = 20 goes from slot 0 to slot 1, and its
         // neighbour at 35 drops to slot 0.
         EXPECT_EQ(Ov(d).materials.index, 1);
         EXPECT_EQ(Ov(d).Material(1)->x, 20);
         EXPECT_EQ(Ov(d).Material(0)->x, 35);
       }},
      {"up on the top material", {{kObj32}}, [](StackDoc& d) { AddPictures(d, 3); },
       [](StackDoc& d) { cmd::EventUpperMaterial(&d.ev, "Up"); }, ""},
      {"down from the top", {{kObj32}}, [](StackDoc& d) { AddPictures(d, 3); },
       [](StackDoc& d) { cmd::EventLowerMaterial(&d.ev, "Down"); }, "Down",
       [](StackDoc& d) {
         // The mirror case: x = 50 goes from slot 2 to slot 1 and stays current.
         EXPECT_EQ(Ov(d).materials.index, 1);
         EXPECT_EQ(Ov(d).Material(1)->x, 50);
       }},
      {"down on the bottom material", {{kObj32}},
       [](StackDoc& d) {
         AddPictures(d, 2);
         Ov(d).materials.index = 0;
       },
       [](StackDoc& d) { cmd::EventLowerMaterial(&d.ev, "Down"); }, ""},
      {"up and down without material", {{kObj32}}, nullptr,
       [](StackDoc& d) {
         // Both refusals share one case, so a step recorded by either call fails it.
         cmd::EventUpperMaterial(&d.ev, "Up");
         cmd::EventLowerMaterial(&d.ev, "Down");
       },
       ""},
  };
  for (const ObjectCase& c : cases) RunObjectCase(c);
}

// Straight-alpha over at full opacity, from its definition: nothing under a clear source, the
// source over a clear destination, else w = sA, t = 255·dA + 255·sA - dA·sA, u = dA·(255 - sA),
// c = (d·u + s·255·sA) / t truncated (a channel equal to the source's kept), alpha t / 255.
TBpp32 OverReference(TBpp32 d, TBpp32 s) {
  if (s.a == 0) return d;
  // With a clear destination its colour is never read, so callers may leave it unset. Past this
  // line both alphas are above zero, which keeps t from being zero.
  if (d.a == 0 || s.a == 255) return s;
  const uint32_t S = s.a * 255u, w = s.a;
  // Whole-number division by 255 with shifts, truncated: 65025 gives (65026 + 254) >> 8 = 255. It
  // holds over the range used here, up to 255 * 255.
  auto div255 = [](uint32_t v) { return ((v + 1) + ((v + 1) >> 8)) >> 8; };
  if (d.a == 255) {
    // Over an opaque pixel the weights add up to 255 and alpha stays 255. For example d = 100, s =
    // 200 and sA = 128 give 100 * 127 + 200 * 128 = 38300, which becomes 150.
    const uint32_t u = 255 - w;
    d.b = uint8_t(div255(d.b * u + s.b * w));
    d.g = uint8_t(div255(d.g * u + s.g * w));
    d.r = uint8_t(div255(d.r * u + s.r * w));
    return d;
  }
  // The weights u and S add up to t. With dA = 90 and sA = 128, u is 11430, S is 32640 and t is
  // 44070; channels 100 and 200 mix to 174, and alpha becomes 172.
  const uint32_t t = 255u * d.a + S - d.a * w, u = d.a * (255 - w);
  auto mix = [&](uint8_t dc, uint8_t sc) { return dc == sc ? sc : uint8_t((dc * u + sc * S) / t); };
  TBpp32 r;
  r.b = mix(d.b, s.b);
  r.g = mix(d.g, s.g);
  r.r = mix(d.r, s.r);
  r.a = uint8_t(div255(t));
  return r;
}

// The overlay lies in canvas pixels; a layer at offset (ox, oy) has its pixel (x, y) under the
// canvas pixel (x + ox, y + oy).
void CheckMergeOver(int ox, int oy) {
  SCOPED_TRACE(std::to_string(ox) + "," + std::to_string(oy));
  StackDoc d(64, 48, {{kObj32}});
  CDizovLayer* l = d.Active();
  l->SetOffset(ox, oy);
  // Opaque, half-transparent and clear pixels under the pictures.
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Three alphas in diagonal stripes, so the pictures cross each destination branch of the
      // reference: opaque, partly clear and clear.
      const uint32_t a = (x + y) % 3 == 0 ? 255u : (x + y) % 3 == 1 ? 90u : 0u;
      l->img32.PixelSet(x, y, C32(a << 24 | uint32_t(x * 3) << 16 | uint32_t(y * 5) << 8 | 0x40));
    }
  }
  AddPictures(d, 2);  // centred at (20, 30) and (35, 35): pictures at (17, 28) and (32, 33)
  // Worked out before the merge, because the merge overwrites the layer pixels that the formula
  // needs.
  std::vector<TBpp32> expect(64 * 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      TBpp32 over;
      // Alpha zero means no picture here yet. If neither picture covers the pixel it stays zero,
      // and the reference returns the layer's pixel unchanged.
      over.a = 0;
      const CImage32 p1 = MaterialPicture(1), p2 = MaterialPicture(2);
      const int cx = x + ox, cy = y + oy;
      // The pictures are combined with each other first and the result is laid over the layer
      // once. With the offset (5, 3), the corner (17, 28) of the first picture falls on layer
      // pixel (12, 25).
      if (cx >= 17 && cx < 23 && cy >= 28 && cy < 32) over = OverReference(over, p1.PixelGet(cx - 17, cy - 28));
      if (cx >= 32 && cx < 38 && cy >= 33 && cy < 37) over = OverReference(over, p2.PixelGet(cx - 32, cy - 33));
      expect[size_t(y * 64 + x)] = OverReference(l->img32.PixelGet(x, y), over);
    }
  }
  const ObjectState before = TakeObjects(d.engine);
  cmd::EventMergeMaterial(&d.ev, "Merge");
  // Two steps from adding the pictures and one from the merge.
  ASSERT_EQ(d.Steps(), 3);
  EXPECT_EQ(d.LastStep()->name, "Merge");
  EXPECT_FALSE(Ov(d).Exists());
  int wrong = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const TBpp32 got = l->img32.PixelGet(x, y), want = expect[size_t(y * 64 + x)];
      // Two clear pixels count as equal whatever colour they hide.
      if (got.a == 0 && want.a == 0) continue;
      // Every mismatch is counted, but only the first four are printed.
      if (!(got == want) && ++wrong < 5) ADD_FAILURE() << x << "," << y << " " << std::hex << got.Value() << " " << want.Value();
    }
  }
  EXPECT_EQ(wrong, 0);
  const ObjectState after = TakeObjects(d.engine);
  d.UndoStep();
  EXPECT_TRUE(TakeObjects(d.engine) == before);
  d.RedoStep();
  EXPECT_TRUE(TakeObjects(d.engine) == after);
}

TEST(ObjectCommands, MergeIntoColourLayerFollowsTheOverFormula) {
  CheckMergeOver(0, 0);
  // Unequal offsets on the two axes reveal a swapped axis or an ignored offset, which (0, 0)
  // cannot.
  CheckMergeOver(5, 3);
}

TEST(ObjectCommands, MergeByDepth) {
  struct DepthCase {
    TLayerType kind;
    bool draws;
  };
  for (const DepthCase& c : {DepthCase{kObj8, true}, DepthCase{kObj1, true}, DepthCase{kObj64, true},
                             DepthCase{kObj16, false}}) {
    SCOPED_TRACE(int(c.kind));
    const bool draws = c.draws;
    // The 16-bit layer passes an empty caption, so there the merge must record nothing and leave
    // the materials in place. The other depths must draw them and empty the list.
    RunObjectCase({"merge", {{c.kind}},
                   [](StackDoc& d) {
                     d.Control().SetColor(C32(0xFF000000u));
                     AddPictures(d, 1);
                     ASSERT_TRUE(cmd::EventAddMaterialKoma(&d.ev, 4, 4, 30, 20, 2, false));
                   },
                   [](StackDoc& d) { cmd::EventMergeMaterial(&d.ev, "Merge"); }, draws ? "Merge" : "",
                   [draws](StackDoc& d) {
                     EXPECT_EQ(Ov(d).Exists(), !draws);
                     if (!draws) return;
                     // The frame's top edge is drawn into the layer.
                     const CDizovLayer& l = *d.Active();
                     // Pixel (15, 4) lies on the top edge of the frame that starts at (4, 4). The
                     // picture covers x 17 to 22 and y 28 to 31, so only the frame can have marked
                     // it.
                     const uint64_t px = l.Is8Bpp() ? l.img8.PixelGet(15, 4).v
                                         : l.Is1Bpp() ? l.img1.PixelGet(15, 4).v
                                                      : l.img64.PixelGet(15, 4).a;
                     EXPECT_NE(px, 0u);
                   }});
  }
  RunObjectCase({"merge without material", {{kObj32}}, nullptr,
                 [](StackDoc& d) { cmd::EventMergeMaterial(&d.ev, "Merge"); }, ""});
}

struct RectPlan {
  int x, y, w, h;
  bool selected;
};

// Rectangle objects bottom to top; the last one stays current whether selected or not.
void AddRects(StackDoc& d, const std::vector<RectPlan>& plan) {
  CDizovLayer* l = d.Active();
  for (const RectPlan& r : plan) {
    CDizovVector* v = d.engine.AddVector(l, l->Vector().AddIndex());
    ASSERT_NE(v, nullptr);
    v->SetRect(r.x, r.y, r.w, r.h);
  }
  auto& list = l->Vector().List();
  // Selection flags are written after the last object is added, so nothing the additions do to the
  // selection can remain.
  for (size_t i = 0; i < plan.size(); ++i) *list.sel.items[i] = plan[i].selected;
}

TEST(ObjectCommands, VectorAdditions) {
  const ObjectCase cases[] = {
      {"an image object goes on top", {{kObjV}}, [](StackDoc& d) { AddRects(d, {{1, 1, 5, 5, true}}); },
       [](StackDoc& d) { cmd::EventVectorAddImage(&d.ev, MaterialPicture(4), L"pic"); }, "Vector (Add)",
       [](StackDoc& d) {
         const CDizovLayerVector& v = d.Active()->Vector();
         ASSERT_EQ(v.Num(), 2);
         EXPECT_EQ(v.Object(1)->prop.type, VECTOR_IMAGE);
         EXPECT_EQ(v.Object(1)->prop.name, L"pic");
         // The object takes its resolution from the document.
         EXPECT_EQ(v.Object(1)->prop.dpi, d.engine.Dpi());
       }},
      {"a text object takes the balloon's colour and place", {{kObjV}}, nullptr,
       [](StackDoc& d) {
         CTextBalloon b;
         // Colour, smoothing and size are set on the balloon so that the check can tell copied
         // values apart. The name includes a character beyond the 16-bit range, which must arrive
         // whole.
         b.color = C32(0xFF3366AAu);
         b.aa = false;
         b.cs = 12;
         cmd::EventVectorAddText(&d.ev, b, 7, 9, L"A\U0001F600");
       },
       "Vector (Add Text)",
       [](StackDoc& d) {
         const CDizovVector& o = *d.Active()->Vector().Object(0);
         EXPECT_EQ(o.prop.type, VECTOR_TEXT);
         EXPECT_EQ(o.prop.name, L"A\U0001F600");
         EXPECT_EQ(o.prop.color.Value(), 0xFF3366AAu);
         EXPECT_FALSE(o.prop.aa);
         EXPECT_EQ(o.Text().cs, 12);
         EXPECT_EQ(std::vector<int>({o.OfsX(), o.OfsY()}), std::vector<int>({7, 9}));
       }},
      {"a comic page takes the paper", {{kObjV}}, nullptr,
       [](StackDoc& d) {
         TComicTemplate t;
         t.SetA5();
         // Changed on top of the A5 preset, so the check proves that the object takes the template
         // passed in and not one looked up by its name.
         t.cutSize = 0.3;
         cmd::EventVectorAddComicGuide(&d.ev, t, L"A5");
       },
       "Vector (Add Template)",
       [](StackDoc& d) {
         const CDizovVector& o = *d.Active()->Vector().Object(0);
         EXPECT_EQ(o.prop.type, VECTOR_COMIC);
         EXPECT_EQ(o.prop.comic.outerWidth, 14.8);
         EXPECT_EQ(o.prop.comic.innerHeight, 18.0);
         EXPECT_EQ(o.prop.comic.cutSize, 0.3);
       }},
      {"no object on a raster layer", {{kObj32}}, nullptr,
       [](StackDoc& d) {
         // All three additions run on the raster layer, and together they must leave no step and
         // no change.
         cmd::EventVectorAddImage(&d.ev, MaterialPicture(4), L"pic");
         cmd::EventVectorAddText(&d.ev, CTextBalloon(), 1, 1, L"t");
         cmd::EventVectorAddComicGuide(&d.ev, TComicTemplate(), L"B4");
       },
       ""},
  };
  for (const ObjectCase& c : cases) RunObjectCase(c);
}

TEST(ObjectCommands, Centring) {
  const ObjectCase cases[] = {
      // Centres (100, 50) and (101, 50): the mean 100.5 leaves 399.5 to the centre (500, 350).
      {"a half-pixel mean is held in the step and truncated in the move", {{kObjV}},
       [](StackDoc& d) {
         AddRects(d, {{90, 40, 20, 20, true}, {91, 40, 20, 20, true}, {5, 5, 4, 4, false}});
       },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventVectorObjectCenter(&d.ev), 0x123); }, "Vector Centering",
       [](StackDoc& d) {
         // The step keeps the exact shift of 399.5, while the objects move by whole pixels: 90 +
         // 399 = 489 and 40 + 300 = 340. The unselected third object stays at (5, 5).
         EXPECT_EQ(d.LastStep()->value0, 399.5);
         EXPECT_EQ(d.LastStep()->value1, 300);
         const CDizovLayerVector& v = d.Active()->Vector();
         EXPECT_EQ(std::vector<int>({v.Object(0)->OfsX(), v.Object(0)->OfsY()}), std::vector<int>({489, 340}));
         EXPECT_EQ(std::vector<int>({v.Object(2)->OfsX(), v.Object(2)->OfsY()}), std::vector<int>({5, 5}));
       },
       1001, 701},
      {"two objects move together and keep their distance", {{kObjV}},
       [](StackDoc& d) {
         // The centres (0, 0) and (200, 100) have the mean (100, 50). The canvas centre is (200,
         // 150), so both objects move by (100, 100) and remain 200 and 100 apart.
         AddRects(d, {{-10, -10, 20, 20, true}, {190, 90, 20, 20, true}});
       },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventVectorObjectCenter(&d.ev), 0x123); }, "Vector Centering",
       [](StackDoc& d) {
         const CDizovLayerVector& v = d.Active()->Vector();
         EXPECT_EQ(std::vector<int>({v.Object(0)->OfsX(), v.Object(0)->OfsY(), v.Object(1)->OfsX(), v.Object(1)->OfsY()}),
                   std::vector<int>({90, 90, 290, 190}));
       },
       400, 300},
      {"a hidden layer is left alone", {{kObjV}},
       [](StackDoc& d) {
         AddRects(d, {{1, 1, 20, 20, true}});
         // A hidden or locked layer answers 0, whereas a raster layer, an empty vector layer or
         // one without a selection answers 0x123 although nothing moves.
         d.Active()->SetVisible(false);
       },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventVectorObjectCenter(&d.ev), 0); }, ""},
      {"a locked layer is left alone", {{kObjV}},
       [](StackDoc& d) {
         AddRects(d, {{1, 1, 20, 20, true}});
         d.Active()->SetLocked(true);
       },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventVectorObjectCenter(&d.ev), 0); }, ""},
      {"a raster layer answers the flags", {{kObj32}}, nullptr,
       [](StackDoc& d) { EXPECT_EQ(cmd::EventVectorObjectCenter(&d.ev), 0x123); }, ""},
      {"nothing selected still reports the edit", {{kObjV}},
       [](StackDoc& d) {
         AddRects(d, {{1, 1, 20, 20, false}});
         // Forgets the view calls made during setup, so those found by the check come from the
         // command.
         d.view.calls.clear();
       },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventVectorObjectCenter(&d.ev), 0x123); }, "",
       [](StackDoc& d) { EXPECT_FALSE(d.view.calls.empty()); }},
      {"selected objects that are all hidden", {{kObjV}},
       [](StackDoc& d) {
         AddRects(d, {{1, 1, 20, 20, true}});
         // The object is still selected but cannot be seen. This answers 0, unlike an empty
         // selection, which answers 0x123.
         d.Active()->Vector().Object(0)->prop.visible = false;
       },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventVectorObjectCenter(&d.ev), 0); }, ""},
      {"an empty vector layer", {{kObjV}}, nullptr,
       [](StackDoc& d) { EXPECT_EQ(cmd::EventVectorObjectCenter(&d.ev), 0x123); }, ""},
  };
  for (const ObjectCase& c : cases) RunObjectCase(c);
}

}  // namespace
}  // namespace kelm
