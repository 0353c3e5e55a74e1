// The drawing functions: each shape equals the direct call of the fill it stands for, on every
// layer depth and drawing mode; the selection and eraser paths; the reading functions and the
// small values.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "kelm/base/math_shape.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/pixel/pixel_blend.h"
#include "tests/dizov/brush/brush_lua_test_util.h"

namespace kelm::brush_test {
namespace {

// The width of 150 passes the 128-pixel tile size, so the images span two cell columns. The
// offsets differ in size and sign, so swapping x and y or flipping a sign changes the result:
// layer pixel (40, 30) is canvas pixel (47, 27).
constexpr int kW = 150, kH = 100, kOfsX = 7, kOfsY = -3;
const TBpp32 kColor = TBpp32::FromValue(0xFFC86432u);  // 200, 100, 50
// Stays below 255 so that the blend with what lies underneath shows in the result. The value must
// agree with the last number in kColorArgs.
constexpr int kOpacity = 180;

// Number of pixels that differ, or -1 when the sizes differ. The callers expect exactly 0, so a
// size mismatch fails as well instead of reading past the smaller image.
template <class T>
int64_t Diff(const CImageTile<T, 128>& a, const CImageTile<T, 128>& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int64_t n = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) n += !(a.PixelGet(x, y) == b.PixelGet(x, y));
  }
  return n;
}

// Cells of a tiled image that hold a tile or a colour other than the clear one.
template <class T>
int Painted(const CImageTile<T, 128>* img) {
  // A scratch image that was never created counts as empty, so callers can add up all of them
  // without checking which ones the layer depth uses.
  if (img == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < img->Count(); ++i) {
    // An allocated tile counts even if its pixels are all clear. A result of 0 therefore means
    // that the tiles were released and the cell colours reset, not merely that the picture looks
    // blank.
    n += img->TileAt(i) != nullptr || !(img->ColorAt(i) == img->ClearColor());
  }
  return n;
}

// Every image a script can reach, compared between two rigs.
void ExpectSame(ScriptRig& got, ScriptRig& want) {
  EXPECT_EQ(Diff(got.l64, want.l64), 0);
  EXPECT_EQ(Diff(got.l32, want.l32), 0);
  EXPECT_EQ(Diff(got.l8, want.l8), 0);
  EXPECT_EQ(Diff(got.l1, want.l1), 0);
  EXPECT_EQ(Diff(got.density.dens8, want.density.dens8), 0);
  EXPECT_EQ(Diff(got.density.dens32, want.density.dens32), 0);
  EXPECT_EQ(Diff(got.density.densU64[0], want.density.densU64[0]), 0);
}

// The direct call the rules name for a shape without selection or eraser: `fill` receives the
// target image, the offset from layer to target coordinates, the value and the opacity on the
// target's scale, and whether the target keeps the larger value.
template <class F>
void DirectCall(ScriptRig& rig, int kind, int mode, F fill) {
  // Mode 1 goes to the shared 8-bit density whatever the colour depth: the value is a full 255,
  // the colour plays no part, and overlaps keep the larger value. The 1-bit layer is excepted and
  // is drawn directly in all modes.
  if (mode == 1 && kind != 1) {
    fill(rig.density.dens8, kOfsX, kOfsY, TBpp8{255}, kOpacity, true);
  } else if (kind == 5) {
    // Mode 0 draws into the stroke's work image, which is in canvas coordinates and so needs the
    // offset; mode 2 draws on the layer itself with offset 0. Multiplying by 257 maps 0..255 onto
    // 0..65535 exactly: 180 becomes 46260 and 255 becomes 65535.
    if (mode == 0) fill(rig.density.densU64[0], kOfsX, kOfsY, Bpp64(kColor), kOpacity * 257, false);
    else fill(rig.l64, 0, 0, Bpp64(kColor), kOpacity * 257, false);
  } else if (kind == 4) {
    if (mode == 0) fill(rig.density.dens32, kOfsX, kOfsY, kColor, kOpacity, false);
    else fill(rig.l32, 0, 0, kColor, kOpacity, false);
  } else if (kind == 2) {
    // The 8-bit layer has no separate mode 0 target here: modes 0 and 2 both land on the layer, in
    // layer coordinates.
    fill(rig.l8, 0, 0, TBpp8{uint8_t(CBrushInfo::Color8(kColor))}, kOpacity, false);
  } else if (kind == 1) {
    // One bit cannot hold partial coverage, so kOpacity is dropped and the fill runs at 255. Kind
    // 3 matches no branch except mode 1, which is why the callers of this helper leave it out.
    fill(rig.l1, 0, 0, TBpp1{uint8_t(CBrushInfo::Color1(kColor) ? 1 : 0)}, 255, false);
  }
}

// The mode is set inside main, ahead of the body, so it is in force before the first shape call of
// the dab.
std::string Main(int mode, const std::string& body) {
  return "function main()\nbs_setmode(" + std::to_string(mode) + ")\n" + body + "\nend";
}

// The same colour and opacity as kColor and kOpacity, written as script arguments. Change them
// together, or the scripted and the direct drawing no longer match.
const char* kColorArgs = "200, 100, 50, 180";

// Builds two identical rigs, draws on one through the script and on the other through `direct`,
// then compares the images. `direct` must apply kOfsX and kOfsY itself when its target is in
// canvas coordinates, which DirectCall does by handing them to the fill.
void RunCase(int kind, int mode, const std::string& body,
             const std::function<void(ScriptRig&)>& direct) {
  SCOPED_TRACE("kind " + std::to_string(kind) + " mode " + std::to_string(mode) + ": " + body);
  ScriptRig got(kW, kH, kind, kOfsX, kOfsY), want(kW, kH, kind, kOfsX, kOfsY);
  // Something under the shapes so that blending shows.
  for (ScriptRig* r : {&got, &want}) {
    // Both rigs need the same starting pixel, otherwise the comparison fails before any shape
    // matters. (30, 20) lies inside the rectangle 3..42 by 4..28, and its alpha of 0x80 makes a
    // colour blend differ from a plain overwrite.
    r->l32.PixelSet(30, 20, TBpp32::FromValue(0x80102030u));
    r->l8.PixelSet(30, 20, TBpp8{90});
  }
  got.Script(Main(mode, body));
  got.Dab(50, 50, true);
  // Checked before comparing, because a script that stops with an error draws nothing and would
  // otherwise show up as a puzzling pixel difference.
  ASSERT_EQ(got.Error(), "");
  direct(want);
  ExpectSame(got, want);
}

// Each shape is drawn for four depths times three modes. DirectCall picks the target image, and
// the lambdas passed to it describe the fill alone, written generically because the pixel type
// changes with the target.
TEST(DizovBrushLuaFuncs, ShapesEqualTheirDirectFills) {
  for (const int kind : {1, 2, 4, 5}) {
    for (const int mode : {0, 1, 2}) {
      // Rectangle: the rectangle fill of the target.
      RunCase(kind, mode, std::string("bs_rect(3, 4, 40, 25, ") + kColorArgs + ")",
              [&](ScriptRig& r) {
                DirectCall(r, kind, mode, [](auto& img, int dx, int dy, auto v, int a, bool above) {
                  using P = TImagePixel<std::remove_reference_t<decltype(img)>>;
                  CBltInfo<P> info;
                  info.color = v;
                  info.opacity = static_cast<typename CBltInfo<P>::TChannel>(a);
                  // A 1-bit fill cannot blend: a set bit is combined with OR, while a clear bit
                  // has to be copied, since OR with 0 would leave old bits standing. The 8-bit
                  // type follows `above`, so the density of mode 1 keeps the larger value and the
                  // layer blends normally.
                  if constexpr (std::is_same_v<P, TBpp1>) info.type = (v.v & 1) ? BLT_OR : BLT_COPY;
                  else if constexpr (std::is_same_v<P, TBpp8>) info.type = above ? BLT_ABOVE : BLT_NORMAL;
                  else info.type = BLT_NORMAL_DA;
                  img.Fill(&info, 3 + dx, 4 + dy, 40, 25);
                });
              });
      // Circle: FillCircleTile (the 1-bit layer without selection: FillCircleSimple).
      RunCase(kind, mode, std::string("bs_ellipse(40.5, 30.25, 13, 13, 0.7, ") + kColorArgs + ")",
              [&](ScriptRig& r) {
                DirectCall(r, kind, mode, [&](auto& img, int dx, int dy, auto v, int a, bool above) {
                  using P = TImagePixel<std::remove_reference_t<decltype(img)>>;
                  CCircleInfo<P> info;
                  info.color = v;
                  info.alpha = static_cast<TCircleAlpha<P>>(a);
                  // Equal width and height select the circle fill, and the angle of 0.7 in the
                  // script then has no effect. The script passes diameters: 13 becomes the radius
                  // 6.5 below.
                  info.sample = 4;
                  info.above = above;
                  const CCirclePos pos{40.5 + dx, 30.25 + dy, 6.5};
                  CMaskTexture8 mask;
                  if constexpr (std::is_same_v<P, TBpp1>) {
                    FillCircleSimple(&info, &img, pos);
                  } else {
                    FillCircleTile(&info, &img, pos, mask);
                  }
                });
              });
      // A small circle takes the finer quality.
      RunCase(kind, mode, std::string("bs_ellipse(20, 20, 6, 6, 0, ") + kColorArgs + ")",
              [&](ScriptRig& r) {
                DirectCall(r, kind, mode, [&](auto& img, int dx, int dy, auto v, int a, bool above) {
                  using P = TImagePixel<std::remove_reference_t<decltype(img)>>;
                  CCircleInfo<P> info;
                  info.color = v;
                  info.alpha = static_cast<TCircleAlpha<P>>(a);
                  // Diameter 6 gives radius 3 and sample 5, against sample 4 for the radius of 6.5
                  // above. The script has to choose the same quality, or the edge pixels differ.
                  info.sample = 5;
                  info.above = above;
                  const CCirclePos pos{20.0 + dx, 20.0 + dy, 3};
                  CMaskTexture8 mask;
                  if constexpr (std::is_same_v<P, TBpp1>) {
                    FillCircleSimple(&info, &img, pos);
                  } else {
                    FillCircleTile(&info, &img, pos, mask);
                  }
                });
              });
      // Polygons: the ellipse outline, a polygon and a path, each FillPolygon with the non-zero
      // rule and anti-aliasing.
      auto polygonFill = [&](std::vector<std::vector<CVector2<double>>> polys) {
        // The returned function runs after polygonFill has ended, so it must hold the points by
        // value; capturing them by reference would leave it with a dangling parameter.
        return [=](ScriptRig& r) {
          DirectCall(r, kind, mode, [&](auto& img, int dx, int dy, auto v, int a, bool above) {
            CPolygonInfo info(true);
            info.SetNonZero();
            info.above = above;
            // The captured points are const inside this lambda and are given in layer coordinates,
            // so the offset is added to a copy. For a fill on the layer itself dx and dy are 0 and
            // the points stay as they are.
            auto moved = polys;
            for (auto& p : moved) {
              for (auto& q : p) {
                q.x += dx;
                q.y += dy;
              }
            }
            FillPolygon(&info, &img, moved, v, a);
          });
        };
      };
      CShape ellipse;
      ellipse.Ellipse(60, 40, 30, 17, 0.4);
      // Unequal diameters go through the polygon fill, so the outline must have the same vertices
      // as the script's. The count is pinned first: with another number of segments the edges
      // would differ slightly all around.
      ASSERT_EQ(ellipse.vertices.size(), 32u);
      RunCase(kind, mode, std::string("bs_ellipse(60, 40, 30, 17, 0.4, ") + kColorArgs + ")",
              polygonFill({ellipse.vertices}));
      RunCase(kind, mode,
              std::string("bs_polygon(5, 5) bs_polygon(60.5, 12) bs_polygon(30, 70.25) "
                          "bs_polygon(12, 40) bs_fill(") + kColorArgs + ")",
              polygonFill({{{5, 5}, {60.5, 12}, {30, 70.25}, {12, 40}}}));
      // Mirrors the script calls further down step by step. The SVG text starts with its own M, so
      // it adds a second, separate outline to the one begun at (10, 10).
      CBezierPath path;
      path.SetM(10, 10);
      path.AddC(80, 0, 90, 60, 20, 70);
      path.AddL(10, 10);
      path.SVG_Path("M 100 10 L 140 20 L 120 60");
      std::vector<std::vector<CVector2<double>>> flat;
      // The two export forms fill different containers: a list of outlines for a path with several
      // parts, a single list of points otherwise. Either way `flat` ends up as the list of
      // outlines that polygonFill takes.
      if (path.ManyPath()) {
        path.ExportVertex(flat);
      } else {
        flat.emplace_back();
        path.ExportVertex(flat.back());
      }
      RunCase(kind, mode,
              std::string("bs_bezier_begin(10, 10) bs_bezier_c(80, 0, 90, 60, 20, 70) "
                          "bs_bezier_l(10, 10) bs_bezier_svgpath('M 100 10 L 140 20 L 120 60') "
                          "bs_fill(") + kColorArgs + ")",
              polygonFill(flat));
    }
  }
}

// Shapes through the selection: where the selection is 0 nothing changes, where it is 255 the
// result is the direct one; the scratch images are left empty.
TEST(DizovBrushLuaFuncs, SelectionAndEraserGoThroughScratchImages) {
  // The shapes reach from layer x 10 to about 110, which is canvas 17 to 117, so each of them
  // crosses the selection edge at canvas x 60 and has a masked and an unmasked part.
  for (const int kind : {1, 2, 4, 5}) {
    for (const int mode : {0, 1, 2}) {
      for (const char* shape : {"bs_rect(10, 10, 100, 60, ", "bs_ellipse(60, 40, 80, 50, 0, ",
                                "bs_polygon(10, 10) bs_polygon(110, 10) bs_polygon(110, 70) "
                                "bs_polygon(10, 70) bs_fill("}) {
        SCOPED_TRACE(std::string(shape) + " kind " + std::to_string(kind) + " mode " +
                     std::to_string(mode));
        ScriptRig sel(kW, kH, kind, kOfsX, kOfsY), plain(kW, kH, kind, kOfsX, kOfsY);
        CImageTile<CImage8, 128> mask;
        mask.Resize(kW, kH);
        // Canvas columns from 60 on are selected.
        CBltInfo<TBpp8> f;
        f.color = TBpp8{255};
        // The mask has the size of the canvas and is addressed in canvas coordinates. With kOfsX =
        // 7, its first selected column, 60, is column 53 of the layer.
        mask.Fill(&f, 60, 0, kW - 60, kH);
        sel.Bind(kind, &mask);
        const std::string body = std::string(shape) + "0, 0, 0, 255)";
        sel.Script(Main(mode, body));
        plain.Script(Main(mode, body));
        sel.Dab(50, 50, true);
        // The scratch images were used where the rules say, and are empty again.
        const CDizovBrushProgramParam& p = sel.brush.ProgramParam();
        // The scratch image follows the layer depth and not the mode: it exists even in mode 1,
        // where the shape ends up in the 8-bit density. These checks come before FreeLua, while
        // the program's parameters are still in place.
        EXPECT_EQ(p.work64 != nullptr, kind == 5);
        EXPECT_EQ(p.work32 != nullptr, kind == 4);
        EXPECT_EQ(p.work8 != nullptr, kind == 2);
        EXPECT_EQ(p.work1 != nullptr, kind == 1);
        EXPECT_EQ(Painted(p.work64.get()) + Painted(p.work32.get()) + Painted(p.work8.get()) +
                      Painted(p.work1.get()) + Painted(p.workDensity.get()),
                  0);
        sel.brush.FreeLua();  // one script stroke at a time
        plain.Dab(50, 50, true);
        ASSERT_EQ(sel.Error(), "");
        // Compare the reached image left and right of the selection edge (canvas x 60).
        auto check = [&](const auto& a, const auto& b, int canvasDx) {
          // canvasDx turns the image's own x into canvas x: 0 for the work images, kOfsX for the
          // layers. Columns 60 and 61 are left unchecked, so the comparison does not depend on the
          // exact border.
          for (int y = 0; y < a.Height(); ++y) {
            for (int x = 0; x < a.Width(); ++x) {
              const int cx = x + canvasDx;
              if (cx < 60) {
                ASSERT_TRUE(a.PixelGet(x, y) == decltype(a.PixelGet(x, y)){}) << x << "," << y;
              } else if (cx > 61) {
                ASSERT_TRUE(a.PixelGet(x, y) == b.PixelGet(x, y)) << x << "," << y;
              }
            }
          }
        };
        // The branches follow the same choice of target as DirectCall. Looking at another image
        // would compare two untouched pictures and pass without testing anything.
        if (mode == 1 && kind != 1) {
          check(sel.density.dens8, plain.density.dens8, 0);
        } else if (kind == 5) {
          if (mode == 0) check(sel.density.densU64[0], plain.density.densU64[0], 0);
          else check(sel.l64, plain.l64, kOfsX);
        } else if (kind == 4) {
          if (mode == 0) check(sel.density.dens32, plain.density.dens32, 0);
          else check(sel.l32, plain.l32, kOfsX);
        } else if (kind == 2) {
          check(sel.l8, plain.l8, kOfsX);
        } else {
          check(sel.l1, plain.l1, kOfsX);
        }

      }
    }
  }
}

// Every shape reports the area it may touch, in every mode and on every depth, drawn or not.
TEST(DizovBrushLuaFuncs, EveryShapeReportsItsArea) {
  struct Case {
    const char* body;
    NRECT area;
  };
  // Rectangles report their exact area. The circle gets one pixel around it: 40.5 - 6.5 = 34
  // becomes 33, and 13 becomes 15. Polygons and paths start 2 before their bounds and add 5 to the
  // truncated size: x from 5 to 60.5 gives 3 and 55 + 5 = 60. A single pixel truncates its
  // position, so (7.9, 8.1) is (7, 8).
  const Case cases[] = {
      {"bs_rect(3, 4, 40, 25, 0, 0, 0, 255)", NRECT(3, 4, 40, 25)},
      {"bs_ellipse(40.5, 30.25, 13, 13, 0, 0, 0, 0, 255)", NRECT(33, 22, 15, 15)},
      {"bs_polygon(5, 5) bs_polygon(60.5, 12) bs_polygon(30, 70.25) bs_fill(0, 0, 0, 255)",
       NRECT(3, 3, 60, 70)},
      {"bs_bezier_begin(10, 20) bs_bezier_l(30, 20) bs_bezier_l(30, 50) bs_fill(0, 0, 0, 0)",
       NRECT(8, 18, 25, 35)},
      {"bs_pixel_set(7.9, 8.1, 0, 0, 0, 0)", NRECT(7, 8, 1, 1)},
  };
  for (const int kind : {1, 2, 3, 4, 5}) {
    // Mode 9 is not a drawing mode, and two of the cases have opacity 0. The area must be reported
    // regardless, so it cannot be derived from the pixels that changed.
    for (const int mode : {0, 1, 2, 9}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " kind " + std::to_string(kind) + " mode " +
                     std::to_string(mode));
        ScriptRig rig(kW, kH, kind, kOfsX, kOfsY);
        rig.Script(Main(mode, c.body));
        rig.Dab(50, 50, true);
        EXPECT_EQ(rig.lastUpdate, c.area);
        std::vector<NRECT> cells;
        rig.State().dirty.GetRects(cells);
        EXPECT_EQ(cells.size(), 1u);  // all inside the first 128-pixel cell
      }
    }
  }
}

// bs_reset gives the layer back its picture from before the stroke and empties the buffers and
// the script's areas.
TEST(DizovBrushLuaFuncs, ResetUndoesTheStroke) {
  ScriptRig rig(kW, kH, 4);
  CImageTile<CImage32, 128> copy;
  copy.Resize(kW, kH);
  // The copy stands for the layer before the stroke, so it must hold the same pixel as the layer.
  // Everything else in it is clear, which is what bs_reset has to bring back at (15, 15).
  copy.PixelSet(5, 5, TBpp32::FromValue(0xFF112233u));
  rig.l32.PixelSet(5, 5, TBpp32::FromValue(0xFF112233u));
  rig.brush.Set32(nullptr, &rig.l32, &copy, nullptr, &rig.density, &rig.info);
  rig.Script(R"(function main(x, y)
    bs_setmode(2) bs_rect(0, 0, 20, 20, 255, 0, 0, 255)
    bs_setmode(0) bs_rect(30, 30, 10, 10, 0, 255, 0, 255)
    bs_setmode(1) bs_rect(50, 50, 10, 10, 0, 0, 0, 255)
    if x > 60 then bs_reset() end
  end)");
  rig.Dab(50, 50, true);
  EXPECT_EQ(rig.l32.PixelGet(5, 5).Value(), 0xFFFF0000u);
  EXPECT_NE(rig.density.dens32.PixelGet(31, 31).a, 0);
  EXPECT_NE(rig.density.dens8.PixelGet(51, 51).v, 0);
  // With x = 70 the script draws its three rectangles again and then calls bs_reset, so the reset
  // must discard this dab's drawing as well as the first dab's, along with the areas both have
  // reported.
  rig.Dab(70, 50, false);
  EXPECT_EQ(rig.l32.PixelGet(5, 5).Value(), 0xFF112233u);
  EXPECT_EQ(rig.l32.PixelGet(15, 15).Value(), 0u);
  EXPECT_EQ(rig.density.dens32.PixelGet(31, 31).Value(), 0u);
  EXPECT_EQ(rig.density.dens8.PixelGet(51, 51).v, 0);
  EXPECT_TRUE(rig.State().rect.IsNull());
  EXPECT_TRUE(rig.State().dirty.IsNull());
}

TEST(DizovBrushLuaFuncs, ErasingSubtractsOnEightAndOneBitLayers) {
  struct Case {
    int kind;
    const char* body;
    int inside;  // value at (40, 30) afterwards
  };
  // The layer starts at 200. Opacity 255 would give -55 and stops at 0; opacity 100 leaves 200 -
  // 100 = 100. A single pixel does not subtract by opacity: even at 10 it goes straight to 0.
  const Case cases[] = {
      {2, "bs_rect(20, 20, 40, 20, 0, 0, 0, 255)", 0},
      {2, "bs_rect(20, 20, 40, 20, 0, 0, 0, 100)", 100},
      {2, "bs_ellipse(40, 30, 20, 20, 0, 0, 0, 0, 255)", 0},
      {2, "bs_polygon(20, 20) bs_polygon(60, 20) bs_polygon(60, 40) bs_polygon(20, 40) bs_fill(0, 0, 0, 255)", 0},
      {2, "bs_pixel_set(40, 30, 0, 0, 0, 10)", 0},
      {1, "bs_rect(20, 20, 40, 20, 0, 0, 0, 255)", 0},
      {1, "bs_ellipse(40, 30, 20, 20, 0, 0, 0, 0, 255)", 0},
      {1, "bs_pixel_set(40, 30, 0, 0, 0, 255)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ScriptRig rig(kW, kH, c.kind);
    rig.brush.SetTmpEraser(true);
    CBltInfo<TBpp8> f8;
    // Copying stores 200 and 1 as they are, so the expected values can be worked out from known
    // starting numbers.
    f8.type = BLT_COPY;
    f8.color = TBpp8{200};
    rig.l8.Fill(&f8, 0, 0, kW, kH);
    CBltInfo<TBpp1> f1;
    f1.type = BLT_COPY;
    f1.color = TBpp1{1};
    rig.l1.Fill(&f1, 0, 0, kW, kH);
    rig.Script(Main(2, c.body));
    rig.Dab(50, 50, true);
    if (c.kind == 2) {
      EXPECT_EQ(rig.l8.PixelGet(40, 30).v, c.inside);
      // (5, 5) lies outside all the shapes and must keep its starting value, which shows that
      // erasing stays within the shape.
      EXPECT_EQ(rig.l8.PixelGet(5, 5).v, 200);
    } else {
      EXPECT_EQ(rig.l1.PixelGet(40, 30).v & 1, c.inside);
      EXPECT_EQ(rig.l1.PixelGet(5, 5).v & 1, 1);
    }
  }
}

TEST(DizovBrushLuaFuncs, PixelSetThroughTheSelection) {
  struct Case {
    int kind;
    int select;
    int opacity;
    int expect;  // alpha (colour layers), value (8-bit) or bit
  };
  // The selection scales the opacity: 128 of 255 at full opacity gives 128, or 128 x 257 = 32896
  // on the 64-bit layer. One bit cannot store a part, so it is set from 128 upward and left alone
  // at 127.
  const Case cases[] = {
      {4, 128, 255, 128}, {4, 255, 255, 255}, {4, 0, 255, 0},   {4, 255, 0, 0},
      {2, 128, 255, 128}, {1, 128, 255, 1},   {1, 127, 255, 0}, {5, 128, 255, 128 * 257},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.select));
    ScriptRig rig(kW, kH, c.kind, kOfsX, kOfsY);
    CImageTile<CImage8, 128> mask;
    mask.Resize(kW, kH);
    // The mask is read at the canvas position (47, 27) of layer pixel (40, 30). All its other
    // pixels are 0, so a lookup without the offset would find nothing selected. The script's
    // (40.9, 30.2) truncates to (40, 30).
    mask.PixelSet(40 + kOfsX, 30 + kOfsY, TBpp8{uint8_t(c.select)});
    rig.Bind(c.kind, &mask);
    rig.Script(Main(2, "bs_pixel_set(40.9, 30.2, 0, 0, 0, " + std::to_string(c.opacity) + ")"));
    rig.Dab(50, 50, true);
    int got = 0;
    // The colour is black, so on the colour layers alpha is the channel that shows whether the
    // pixel was drawn.
    switch (c.kind) {
      case 5: got = rig.l64.PixelGet(40, 30).a; break;
      case 4: got = rig.l32.PixelGet(40, 30).a; break;
      case 2: got = rig.l8.PixelGet(40, 30).v; break;
      default: got = rig.l1.PixelGet(40, 30).v & 1; break;
    }
    EXPECT_EQ(got, c.expect);
    // Drawn or not, the pixel is dirty.
    EXPECT_EQ(rig.lastUpdate, NRECT(40, 30, 1, 1));
  }
}

TEST(DizovBrushLuaFuncs, ModeZeroWaitsForTheEngineModeTwoDrawsAtOnce) {
  ScriptRig rig(kW, kH, 4);
  rig.Script(R"(
    function main()
      bs_rect(10, 10, 5, 5, 255, 0, 0, 255)
      local r0, g0, b0, a0 = bs_pixel_get(12, 12)
      bs_setmode(2)
      bs_rect(10, 10, 5, 5, 255, 0, 0, 255)
      local r, g, b, a = bs_pixel_get(12, 12)
      bs_debug_log(table.concat({r0, g0, b0, a0, r, g, b, a, bs_pixel_get_alpha(12, 12),
        bs_pixel_get_alpha(-1, 0)}, " "))
      bs_setmode(7)
      bs_rect(30, 30, 5, 5, 255, 0, 0, 255)
    end
  )");
  rig.Dab(50, 50, true);
  ASSERT_EQ(rig.State().logLines.size(), 1u) << rig.Error();
  // The first four zeros show that a mode 0 rectangle, the mode in force when none is set, is not
  // yet on the layer that bs_pixel_get reads. After mode 2 the same pixel is opaque red. The last
  // two numbers are the alpha inside the layer and at (-1, 0), outside it.
  EXPECT_EQ(rig.State().logLines[0], "0 0 0 0 255 0 0 255 255 0");
  // Any other mode draws nothing but still reports its area.
  EXPECT_EQ(rig.l32.PixelGet(31, 31).a, 0);
  // The union of the squares at 10..14 and 30..34, so 10 to 35 on each axis, although the second
  // square was requested in mode 7 and drew nothing.
  EXPECT_EQ(rig.lastUpdate, NRECT(10, 10, 25, 25));
}

TEST(DizovBrushLuaFuncs, ReadingPixelsPerDepth) {
  struct Case {
    int kind;
    const char* expect;
  };
  const Case cases[] = {
      {5, "1 2 3 4 4"},          // 64-bit narrowed; alpha its high byte
      {4, "16 32 48 64 64"},     // as stored
      {2, "155 155 155 255 100"},  // grey 255 - v, alpha 255; alpha call gives v
      {1, "0 0 0 255 255"},      // set bit: opaque black
      {3, "0 0 0 0 0"},          // 16-bit: nothing
  };
  for (const Case& c : cases) {
    ScriptRig rig(kW, kH, c.kind);
    // All the layers are filled with different values, so an answer read from the wrong depth is
    // recognisable. 0x04010203 is alpha 4 and colour 1, 2, 3; widening it to 64 bits and narrowing
    // it again must give the same numbers.
    rig.l64.PixelSet(3, 4, Bpp64(TBpp32::FromValue(0x04010203u)));
    rig.l32.PixelSet(3, 4, TBpp32::FromValue(0x40102030u));
    rig.l8.PixelSet(3, 4, TBpp8{100});
    rig.l1.PixelSet(3, 4, TBpp1{1});
    rig.Script(R"(function main()
      local r, g, b, a = bs_pixel_get(3, 4)
      local r2, g2, b2, a2 = bs_pixel_get(-3, 4)
      bs_debug_log(table.concat({r, g, b, a, bs_pixel_get_alpha(3, 4)}, " "))
      bs_debug_log(table.concat({r2, g2, b2, a2}, " "))
    end)");
    rig.Dab(50, 50, true);
    ASSERT_EQ(rig.State().logLines.size(), 2u) << rig.Error();
    EXPECT_EQ(rig.State().logLines[0], c.expect) << c.kind;
    // Outside: nothing, or white on 1-bit layers.
    EXPECT_EQ(rig.State().logLines[1], c.kind == 1 ? "255 255 255 255" : "0 0 0 0") << c.kind;
  }
}

TEST(DizovBrushLuaFuncs, ReadingAnotherLayer) {
  CDizovEngineParam param;
  CDizovEngine engine(param);
  engine.Initialize(kW, kH, LAYER_32BPP);
  int at = 0;
  CDizovLayer* top = engine.layers.add(&at);
  top->Initialize(LAYER_32BPP, kW, kH, &engine);
  // The script's layer argument counts from the active layer: with layer 1 active, -1 reaches
  // layer 0, which holds the painted pixel. The other two lookups find no colour and give four
  // zeros.
  engine.SetActive(1);
  engine.LayerAt(0)->img32.PixelSet(5, 6, TBpp32::FromValue(0xFF0A0B0Cu));
  ScriptRig rig(kW, kH, 4);
  // The engine is passed in here because reading another layer goes through its layer list; the
  // bound image has to be that of the active layer.
  rig.brush.Set32(&engine, &top->img32, nullptr, nullptr, &rig.density, &rig.info);
  rig.Script(R"(function main()
    bs_debug_log(table.concat({bs_pixel_get_layer(5, 6, -1)}, " "))
    bs_debug_log(table.concat({bs_pixel_get_layer(5, 6, 1)}, " "))
    bs_debug_log(table.concat({bs_pixel_get_layer(5, 6, 0)}, " "))
  end)");
  rig.Dab(50, 50, true);
  ASSERT_EQ(rig.State().logLines.size(), 3u) << rig.Error();
  EXPECT_EQ(rig.State().logLines[0], "10 11 12 255");
  EXPECT_EQ(rig.State().logLines[1], "0 0 0 0");
  EXPECT_EQ(rig.State().logLines[2], "0 0 0 0");
}

TEST(DizovBrushLuaFuncs, SmallValues) {
  // The offsets 3 and 4 show up in bs_left(10) = 7 and bs_top(10) = 6.
  ScriptRig rig(kW, kH, 4, 3, 4);
  rig.update.colorFore = TBpp32::FromValue(0xFF000000u);
  rig.update.colorBG = TBpp32::FromValue(0xFFFFFFFFu);
  rig.brush.SetCanvas(640, 480, 350, 0.25, 2);
  CDizovBrushProgram::SetScriptLanguage("");
  rig.Script(R"(function main()
    local out = {}
    local function put(...) for _, v in ipairs({...}) do out[#out + 1] = tostring(v) end end
    bs_setinterval(0) put(bs_lang(), bs_app_name(), bs_app_version(), bs_preview())
    put(bs_canvas_width(), bs_canvas_height(), bs_canvas_dpi(), bs_canvas_angle(), bs_canvas_zoom())
    put(bs_distance(3, 4), bs_distance(0, 0), bs_atan(0, 1), bs_atan(0, 0), bs_atan(0, -2))
    put(bs_rotate(1, 0, math.pi / 2))
    put(bs_forebg(0.5)) put(bs_forebg(0)) put(bs_forebg(1))
    put(bs_polygon_region())
    bs_polygon(1, 2) bs_polygon(5, -1) bs_polygon(3, 9)
    put(bs_polygon_region())
    bs_polygon_move_center() put(bs_polygon_region())
    bs_polygon_clear() bs_bezier_clear() put(bs_bezier_region())
    bs_bezier_begin(0, 0) bs_bezier_c(10, 0, 10, 10, 0, 10) put(bs_bezier_region())
    put(bs_left(10), bs_top(10), bs_base())
    bs_debug_log(table.concat(out, " "))
  end)");
  rig.Dab(50, 50, true);
  ASSERT_EQ(rig.State().logLines.size(), 1u) << rig.Error();
  // bs_forebg(0) is the background, white, and 1 the foreground. Regions are x, y, width, height,
  // with -1 sizes when empty. Centring subtracts the mean of the points, not the middle of the
  // box: (1 + 5 + 3) / 3 = 3 and (2 - 1 + 9) / 3 = 3.33, so 1, -1 becomes -2, -4.33. The path
  // region covers the control points: x reaches 10, though the curve itself stops at 7.5.
  EXPECT_EQ(rig.State().logLines[0],
            "en velmio+ 1.24.6 false 640 480 350 0.25 2 5 0 1.5707963267949 0 -1.5707963267949 "
            "6.1232339957368e-17 1 128 128 128 255 255 255 0 0 0 0 0 -1 -1 1 -1 4 10 "
            "-2 -4.3333333333333 4 10 0 0 -1 -1 0 0 10 10 7 6 -1 -1");
  // The script asked for an interval of 0, which is raised to 0.01. The value is read from the
  // class and not from this rig, so it is not tied to one brush.
  EXPECT_EQ(CDizovBrushScriptState::Interval(), 0.01);
}

}  // namespace
}  // namespace kelm::brush_test
