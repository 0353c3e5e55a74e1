// The display compositor: level-0 tiles of a busy document against the document engine's own
// compositor, a stack of normal layers against pixman's OVER, the display-only steps (onion
// skin, levels and positions, merged-image shortcut, canvas edge, selection colour, solo mode,
// filter work images, transformed layers) and worker slots against the single caller.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/engine/engine_param.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/run.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_tile.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

TBpp32 ViewDrawPx(uint32_t v) { return TBpp32::FromValue(v); }

// A document over its own settings with a view on it; layers bottom to top, IDs 10, 11, ...
struct ViewDrawDoc : engine_test::Doc {
  ViewDrawDoc(int w, int h) : engine_test::Doc(w, h) {
    engine.checkerBG = false;  // paper white: tiles are opaque and comparable
  }
  using Plan = engine_test::LayerPlan;
  // Refreshes levels and bounds after pixels were written directly.
  void Update() {
    for (int i = 0; i < engine.LayerNum(); ++i) {
      L(i)->OnUpdate(false);
      if (L(i)->HasMask()) L(i)->Mask()->mip.Update(0, 0, L(i)->Mask()->Width(), L(i)->Mask()->Height(), 10);
    }
    engine.SetActive(engine.ActiveIndex());
  }
  CImage32 Tile(const NRECT& r, int level, int slot = -1) {
    CImage32 t(128, 128);
    view.draw->DrawCanvasMipmap(&t, r, level, 1.0 / (1 << level), slot);
    return t;
  }

  CDizovView view{&engine};
};

void FillRandom32(CDizovLayer* l, std::mt19937& rng, int step = 1) {
  for (int y = 0; y < l->img32.Height(); y += step)
    for (int x = 0; x < l->img32.Width(); ++x) {
      const uint32_t k = rng() % 3;
      const uint32_t a = k == 0 ? 0 : k == 1 ? 255 : rng() % 256;
      l->img32.PixelSet(x, y, ViewDrawPx((a << 24) | (rng() & 0xFFFFFFu)));
    }
}

std::string ViewDrawFirstDiff(const CImage32& a, const CImage32& b, int tolerance = 0) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TBpp32 p = a.PixelGet(x, y), q = b.PixelGet(x, y);
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
      if (d > tolerance) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%d, %d): %08X vs %08X", x, y, p.Value(), q.Value());
        return buf;
      }
    }
  return "equal";
}

// Normal, multiply, screen and overlay layers, a clipping group closed by a stencil, a masked
// layer, a pass-through folder with a mask and opacity, a normal folder with a mask, a hidden
// folder, 8-bit coloured, 1-bit and 64-bit layers, and a masking layer over the 64-bit one.
void BuildBusy(ViewDrawDoc& d, std::mt19937& rng) {
  d.Build({{LAYER_32BPP},      {LAYER_32BPP},    {LAYER_8BPP},     {LAYER_32BPP},
           {LAYER_32BPP},      {LAYER_8BPP},     {LAYER_32BPP, 8}, {LAYER_1BPP, 8},
           {LAYER_FOLDER},     {LAYER_32BPP, 10}, {LAYER_FOLDER},  {LAYER_32BPP, 12},
           {LAYER_FOLDER},     {LAYER_64BPP},    {LAYER_8BPP}});
  const int w = d.engine.Width(), h = d.engine.Height();
  for (int i : {0, 1, 3, 4, 6, 9, 11}) FillRandom32(d.L(i), rng, i == 0 ? 1 : 2);
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; ++x) {
      d.L(2)->img8.PixelSet(x, y, TBpp8{uint8_t(rng())});
      d.L(5)->img8.PixelSet(x, (y + 1) % h, TBpp8{uint8_t(rng())});
      d.L(7)->img1.PixelSet(x, y, TBpp1{uint8_t(rng() & 1)});
      d.L(13)->img64.PixelSet(x, y, TBpp64::FromValue((uint64_t(rng() & 0xFFFF) << 48) | rng()));
      d.L(14)->img8.PixelSet(x, (y + 2) % h, TBpp8{uint8_t(rng())});
    }
  d.L(1)->SetMode(BLEND_MUL);
  d.L(2)->SetMode(BLEND_SCREEN);
  d.L(2)->SetColor(ViewDrawPx(0xFF3050A0u));
  d.L(3)->SetMode(BLEND_OVERLAY);
  d.L(4)->SetClipping(true);
  d.L(4)->SetMode(BLEND_SCREEN);
  d.L(4)->SetAlpha(200);
  d.L(5)->SetMasking(true);
  d.L(5)->SetMaskingType(1);
  d.L(7)->SetColor(ViewDrawPx(0xFFA03010u));
  d.L(8)->SetAlpha(150);
  d.L(10)->SetVisible(false);
  d.L(10)->SetMode(BLEND_NORMAL);
  d.L(12)->SetMode(BLEND_NORMAL);
  d.L(12)->SetAlpha(180);
  d.L(13)->SetAlpha(90);
  d.L(14)->SetMasking(true);
  auto mask = [&](int i, int ox, int oy) {
    CDizovLayerMask* m = d.L(i)->CreateMask(w, h, CDizovLayerProp::OP_LAYER);
    m->SetOffset(ox, oy);
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; ++x) m->image.PixelSet(x, y, TBpp16{uint16_t(rng())});
  };
  mask(1, 7, -3);
  mask(8, -9, 4);
  mask(12, 5, 11);
  d.Update();
}

TEST(ViewDraw, LevelZeroTilesEqualTheEngineCompositor) {
  std::mt19937 rng(34);
  ViewDrawDoc d(384, 256);
  BuildBusy(d, rng);
  CRasterizeOption o;
  o.SetBGColor(&d.engine);
  CImage32 ref(128, 128);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      d.engine.Raster()->RasterizeTile(&ref, &o, c, r);
      const CImage32 ours = d.Tile(NRECT(c * 128, r * 128, 128, 128), 0);
      EXPECT_EQ(ViewDrawFirstDiff(ours, ref), "equal") << "tile " << c << ", " << r;
    }
  // The whole-canvas form is the same tiles, and the single-tile form the same picture.
  CImageTile32 whole;
  whole.Resize(384, 256);
  d.view.draw->Rasterize(&whole);
  CImage32 one(128, 128);
  d.view.draw->RasterizeTile(&one, 2, 1);
  d.engine.Raster()->RasterizeTile(&ref, &o, 2, 1);
  EXPECT_EQ(ViewDrawFirstDiff(one, ref), "equal");
  for (int y = 0; y < 128; y += 7)
    for (int x = 0; x < 128; x += 5) ASSERT_EQ(whole.PixelGet(256 + x, 128 + y), ref.PixelGet(x, y));
}

TEST(ViewDraw, NormalStackMatchesPixmanOver) {
  std::mt19937 rng(7);
  ViewDrawDoc d(128, 128);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  const uint8_t alpha[4] = {255, 255, 77, 140};
  for (int i = 0; i < 4; ++i) {
    FillRandom32(d.L(i), rng);
    d.L(i)->SetAlpha(alpha[i]);
  }
  d.Update();
  // Each step on its own: our picture of the layers below, with the next layer put over it by
  // pixman, against our picture with that layer.
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 4; ++i) d.L(i)->SetVisible(i < k);
    const CImage32 below = d.Tile(NRECT(0, 0, 128, 128), 0);
    d.L(k)->SetVisible(true);
    const CImage32 ours = d.Tile(NRECT(0, 0, 128, 128), 0);
    std::vector<uint32_t> out(128 * 128), pre(128 * 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        out[size_t(y * 128 + x)] = below.PixelGet(x, y).Value();  // opaque: premultiplied already
        // The layer's opacity folded into the premultiplied source with one rounding.
        const TBpp32 p = d.L(k)->img32.PixelGet(x, y);
        const int a = p.a * alpha[k];
        auto mul = [&](int c) { return uint32_t((c * a + 32512) / 65025); };
        pre[size_t(y * 128 + x)] = (mul(255) << 24) | (mul(p.r) << 16) | (mul(p.g) << 8) | mul(p.b);
      }
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, 128, 128, out.data(), 128 * 4);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 128, 128, pre.data(), 128 * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 128, 128);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    CImage32 theirs(128, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) theirs.PixelSet(x, y, ViewDrawPx(out[size_t(y * 128 + x)]));
    // The blend kernel truncates pixel alpha times layer opacity before blending: one more
    // step of rounding than pixman's single one wherever the opacity is below 255.
    EXPECT_EQ(ViewDrawFirstDiff(ours, theirs, alpha[k] == 255 ? 1 : 2), "equal") << "layer " << k;
  }
}

// Layer images are taken from the level and placed at floor((p - rect.x) * scale).
TEST(ViewDraw, LevelsTakeTheLevelImageAtTheFlooredPosition) {
  struct Case {
    int level, ofsX, ofsY, rectX, rectY;
  };
  const Case cases[] = {{0, 37, -5, 0, 0}, {1, 37, -5, 0, 0}, {2, -3, 9, 0, 0}, {1, 41, 13, 256, 0}, {3, 0, 0, 0, 1024}};
  for (const Case& k : cases) {
    ViewDrawDoc d(1200, 1200);
    d.Build({{LAYER_32BPP}});
    CDizovLayer* l = d.L(0);
    for (int y = 0; y < 1200; y += 1)
      for (int x = 0; x < 1200; x += 1)
        l->img32.PixelSet(x, y, ViewDrawPx(0xFF000000u | uint32_t((x * 7 + y * 13) & 0xFFFFFF)));
    l->SetOffset(k.ofsX, k.ofsY);
    d.Update();
    const double s = 1.0 / (1 << k.level);
    const int side = 128 << k.level;
    const CImage32 t = d.Tile(NRECT(k.rectX, k.rectY, side, side), k.level);
    CImageTile32* img = l->Img32View(k.level);
    ASSERT_NE(img, nullptr);
    const int px = int(std::floor((k.ofsX - k.rectX) * s)), py = int(std::floor((k.ofsY - k.rectY) * s));
    for (int y = 0; y < 128; y += 9)
      for (int x = 0; x < 128; x += 11) {
        const int sx = x - px, sy = y - py;
        const TBpp32 want = sx >= 0 && sy >= 0 && sx < img->Width() && sy < img->Height()
                                ? img->PixelGet(sx, sy)
                                : ViewDrawPx(0xFFFFFFFFu);
        ASSERT_EQ(t.PixelGet(x, y), want) << "level " << k.level << " at " << x << ", " << y;
      }
  }
}

// Previous frames red before next frames green, each further frame at 0.55 of the one before.
TEST(ViewDraw, OnionFramesFadeAndNextFramesGoOnTop) {
  ViewDrawDoc d(128, 128);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  CDizovEngineAnimation* a = d.engine.Animation();
  a->SetEnabled(true);
  a->SetOnionNum(3);
  a->showNextPrev = true;
  for (int i = 0; i < 3; ++i) {
    for (auto* img : {a->Prev(i), a->Next(i)}) {
      img->Resize(128, 128);
      img->Clear();
    }
    // Frame i of each side covers its own band of rows; both sides cover rows 100..109.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 128; ++x) {
        a->Prev(i)->PixelSet(x, 10 + 20 * i + y, TBpp8{255});
        a->Next(i)->PixelSet(x, 10 + 20 * i + y, TBpp8{255});
      }
    for (int y = 100; y < 110; ++y)
      for (int x = 0; x < 64; ++x) a->Prev(0)->PixelSet(x, y, TBpp8{255}), a->Next(0)->PixelSet(x, y, TBpp8{255});
  }
  for (int i = 0; i < 3; ++i) {
    a->PrevMM(i)->source = a->Prev(i);
    a->NextMM(i)->source = a->Next(i);
  }
  // Only the onion skin shows: the layers are empty.
  CImage32 t(128, 128);
  d.view.draw->DrawCanvasMipmap(&t, NRECT(0, 0, 128, 128), 0, 1.0, -1);
  const int expected[3] = {64, 35, 19};
  for (int i = 0; i < 3; ++i) {
    // Red then green at the same opacity o over white: blue keeps (255 - o)^2 / 255, and the
    // channel of the colour drawn last ends higher: g = 255 - o + o^2 / 255, r = 255 - o.
    const TBpp32 p = t.PixelGet(5, 10 + 20 * i);
    const int o = expected[i];
    EXPECT_NEAR(255 - p.b, o + (255 - o) * o / 255, 2) << "frame " << i;
    EXPECT_NEAR(p.g, 255 - o + o * o / 255, 2) << "frame " << i << ": green last";
    EXPECT_NEAR(p.r, 255 - o, 2) << "frame " << i;
  }
  EXPECT_EQ(t.PixelGet(100, 105), ViewDrawPx(0xFFFFFFFFu)) << "no frame there";
  a->showNextPrev = false;
  d.view.draw->DrawCanvasMipmap(&t, NRECT(0, 0, 128, 128), 0, 1.0, -1);
  EXPECT_EQ(t.PixelGet(5, 10), ViewDrawPx(0xFFFFFFFFu)) << "onion off";
}

TEST(ViewDraw, CanvasOuterFillsOnlyBeyondTheCanvas) {
  struct Case {
    NRECT rect;
    double scale;
    int firstOuterX, firstOuterY;  // -1: no outer columns / rows
  };
  const Case cases[] = {
      {NRECT(0, 0, 128, 128), 1.0, -1, -1},        {NRECT(256, 0, 128, 128), 1.0, 44, -1},
      {NRECT(0, 128, 128, 128), 1.0, -1, 72},      {NRECT(256, 128, 128, 128), 1.0, 44, 72},
      {NRECT(256, 0, 256, 256), 0.5, 22, 100},     {NRECT(0, 0, 512, 512), 0.25, 75, 50},
  };
  for (const Case& k : cases) {
    ViewDrawDoc d(300, 200);
    d.Build({{LAYER_32BPP}});
    CImage32 t(128, 128);
    t.Fill(ViewDrawPx(0xFF123456u));
    d.view.draw->FillCanvasOuter(&t, k.rect, k.scale);
    for (int y = 0; y < 128; y += 3)
      for (int x = 0; x < 128; x += 3) {
        const bool outer = (k.firstOuterX >= 0 && x >= k.firstOuterX) || (k.firstOuterY >= 0 && y >= k.firstOuterY);
        ASSERT_EQ(t.PixelGet(x, y).Value(), outer ? 0xFF707070u : 0xFF123456u)
            << k.rect.x << "," << k.rect.y << " at " << x << ", " << y;
      }
  }
}

TEST(ViewDraw, FoldersSoloKindsAndHalftone) {
  // A layer in a hidden folder is not drawn; in a pass-through folder of opacity 128 it is drawn
  // at its opacity times 128 / 255.
  ViewDrawDoc d(128, 128);
  d.Build({{LAYER_32BPP, 1}, {LAYER_FOLDER}, {LAYER_32BPP}});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) d.L(0)->img32.PixelSet(x, y, ViewDrawPx(0xFF0000FFu));
  d.L(0)->SetAlpha(200);
  d.L(1)->SetAlpha(128);
  d.Update();
  const TBpp32 folded = d.Tile(NRECT(0, 0, 128, 128), 0).PixelGet(3, 3);
  d.L(1)->SetAlpha(255);
  d.L(0)->SetAlpha(uint8_t(200 * 128 / 255));
  EXPECT_EQ(d.Tile(NRECT(0, 0, 128, 128), 0).PixelGet(3, 3), folded);
  d.L(1)->SetVisible(false);
  EXPECT_EQ(d.Tile(NRECT(0, 0, 128, 128), 0).PixelGet(3, 3), ViewDrawPx(0xFFFFFFFFu));

  // Solo: only the active layer puts pixels down, clipping ignored.
  ViewDrawDoc s(128, 128);
  s.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x) {
      s.L(0)->img32.PixelSet(x, y, ViewDrawPx(0xFFFF0000u));
      s.L(1)->img32.PixelSet(x + 32, y, ViewDrawPx(0xFF00FF00u));
      s.L(2)->img32.PixelSet(x + 64, y, ViewDrawPx(0xFF0000FFu));
    }
  s.L(1)->SetClipping(true);
  s.Update();
  s.engine.SetActive(1);
  s.engine.SetSoloMode(true);
  const CImage32 solo = s.Tile(NRECT(0, 0, 128, 128), 0);
  EXPECT_EQ(solo.PixelGet(10, 5).Value(), 0xFFFFFFFFu);
  EXPECT_EQ(solo.PixelGet(80, 5).Value(), 0xFF00FF00u) << "drawn past its base: no clipping";
  EXPECT_EQ(solo.PixelGet(120, 5).Value(), 0xFFFFFFFFu);

  // 16-bit and adjustment layers draw nothing; a halftoned 8-bit layer shows its 1-bit image
  // except while a filter preview runs.
  ViewDrawDoc k(128, 128);
  k.Build({{LAYER_16BPP}, {LAYER_ADJUST}, {LAYER_8BPP}});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) k.L(0)->img16.PixelSet(x, y, TBpp16{65535});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) k.L(2)->img8.PixelSet(x, y, TBpp8{100});
  k.L(2)->SetHalftone(HALFTONE_CIRCLE, 60, true);
  k.Update();
  const CImage32 ht = k.Tile(NRECT(0, 0, 128, 128), 0);
  int black = 0, white = 0, other = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const uint32_t v = ht.PixelGet(x, y).Value();
      (v == 0xFF000000u ? black : v == 0xFFFFFFFFu ? white : other)++;
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  EXPECT_EQ(other, 0) << "1-bit dots only";
  k.view.filter->active = true;
  const TBpp32 plain = k.Tile(NRECT(0, 0, 128, 128), 0).PixelGet(40, 40);
  EXPECT_NEAR(plain.r, 255 - 100, 1) << "density 100 in black over white";
}

TEST(ViewDraw, MergedImageShortcutAndSelectionColour) {
  ViewDrawDoc d(256, 128);
  d.Build({{LAYER_32BPP}});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) d.L(0)->img32.PixelSet(x, y, ViewDrawPx(0xFF808080u));
  d.Update();
  CDizovEngineMerged* m = d.engine.Merged();
  m->cacheEnabled = true;
  m->OnResize(256, 128);
  m->BuildMergedAll();
  ASSERT_TRUE(m->MergedReady());
  const CImage32 before = d.Tile(NRECT(0, 0, 128, 128), 0);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) d.L(0)->img32.PixelSet(x, y, ViewDrawPx(0xFF0000FFu));
  d.L(0)->OnUpdate(false);
  EXPECT_EQ(ViewDrawFirstDiff(d.Tile(NRECT(0, 0, 128, 128), 0), before), "equal")
      << "the merged image stands";
  m->AddDirty();
  m->UpdateMerged();
  EXPECT_EQ(d.Tile(NRECT(0, 0, 128, 128), 0).PixelGet(5, 5).Value(), 0xFF0000FFu);

  // The selection in colour, drawn only while no transform runs.
  m->cacheEnabled = false;
  CDizovSelect* sel = d.engine.CurrentSelect();
  ASSERT_NE(sel, nullptr);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) sel->mask.PixelSet(x, y, TBpp8{255});
  sel->OnUpdate();
  d.engine.system->selectShow = 3;
  // The colour marks what lies outside the selection.
  const CImage32 shown = d.Tile(NRECT(0, 0, 128, 128), 0);
  EXPECT_EQ(shown.PixelGet(5, 5).Value(), 0xFF0000FFu);
  EXPECT_NE(shown.PixelGet(50, 50).Value(), 0xFF0000FFu);
  d.engine.system->selectShow = 1;
  EXPECT_EQ(d.Tile(NRECT(0, 0, 128, 128), 0).PixelGet(50, 50).Value(), 0xFF0000FFu) << "ants only";
  d.engine.system->selectShow = 3;
  d.view.floating->transformMode = true;
  EXPECT_EQ(d.Tile(NRECT(0, 0, 128, 128), 0).PixelGet(50, 50).Value(), 0xFF0000FFu) << "hidden by a transform";
}

// A canvas whose picture is fully transparent (transparent paper, no checkerboard) leaves its
// tiles flat; a tile with anything in it is kept.
TEST(ViewDraw, TransparentCanvasRasterizesToFlatTiles) {
  ViewDrawDoc d(300, 200);
  d.Build({{LAYER_32BPP}, {LAYER_8BPP}});
  d.engine.bgColor = TBpp32{};
  d.L(1)->img8.PixelSet(140, 150, TBpp8{9});
  d.Update();
  CImageTile32 out;
  out.Resize(300, 200);
  d.view.draw->Rasterize(&out);
  for (int r = 0; r < out.Rows(); ++r)
    for (int c = 0; c < out.Columns(); ++c) EXPECT_EQ(out.Tile(c, r) != nullptr, c == 1 && r == 1) << c << ", " << r;
  EXPECT_EQ(out.PixelGet(140, 150).a, 9);
}

// Culling by content bounds: a layer whose bounds miss the tile is passed over (shown here with
// bounds made stale on purpose), unless its pixels matter beyond them, and what follows it in the
// stack still happens.
TEST(ViewDraw, CullingSparesTheLayersThatMatterBeyondTheirBounds) {
  struct Case {
    const char* name;
    int index;  // the layer with stale bounds
    bool active, stencil, base;
    bool drawn;
  };
  const Case cases[] = {
      {"plain layer", 1, false, false, false, false},
      {"active layer", 1, true, false, false, true},
      {"group base", 1, false, false, true, true},
      {"stencil density layer", 2, false, true, false, true},
      // Passed over itself, the group's last member still merges the group onto the canvas.
      {"last member of a group", 2, false, false, true, true},
  };
  for (const Case& k : cases) {
    ViewDrawDoc d(128, 128);
    d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_8BPP}, {LAYER_32BPP}});
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        d.L(1)->img32.PixelSet(x, y, ViewDrawPx(0xFF0000FFu));
        d.L(2)->img8.PixelSet(x, y, TBpp8{x < 64 ? uint8_t(255) : uint8_t(0)});
      }
    if (k.base || k.stencil) d.L(2)->SetClipping(true);  // 1 starts a group closed by 2
    if (k.stencil) {
      d.L(2)->SetClipping(false);
      d.L(2)->SetMasking(true);
      d.L(2)->SetMaskingType(1);
    }
    d.Update();
    d.engine.SetActive(k.active ? k.index : 3);
    d.L(k.index)->SetBoundRect(NRECT(500, 500, 10, 10));
    const CImage32 t = d.Tile(NRECT(0, 0, 128, 128), 0);
    if (k.stencil) {
      // The stencil keeps the base where its density is 255 and takes it away elsewhere.
      EXPECT_EQ(t.PixelGet(10, 10).Value(), 0xFF0000FFu) << k.name;
      EXPECT_EQ(t.PixelGet(100, 10).Value(), 0xFFFFFFFFu) << k.name;
    } else {
      EXPECT_EQ(t.PixelGet(100, 10).Value() == 0xFF0000FFu, k.drawn) << k.name;
    }
  }
}

// While a transform runs, the active stencil layer shows with normal blending.
TEST(ViewDraw, ActiveStencilShowsPlainlyDuringATransform) {
  ViewDrawDoc d(128, 128);
  d.Build({{LAYER_32BPP}, {LAYER_8BPP}});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      d.L(0)->img32.PixelSet(x, y, ViewDrawPx(0xFF0000FFu));
      d.L(1)->img8.PixelSet(x, y, TBpp8{x < 64 ? uint8_t(255) : uint8_t(0)});
    }
  d.L(1)->SetMasking(true);
  d.L(1)->SetMaskingType(1);
  d.Update();
  d.engine.SetActive(1);
  EXPECT_EQ(d.Tile(NRECT(0, 0, 128, 128), 0).PixelGet(100, 5).Value(), 0xFFFFFFFFu) << "stencil cuts";
  d.view.floating->transformMode = true;
  const CImage32 t = d.Tile(NRECT(0, 0, 128, 128), 0);
  EXPECT_EQ(t.PixelGet(100, 5).Value(), 0xFF0000FFu) << "nothing cut";
  EXPECT_EQ(t.PixelGet(5, 5).Value(), 0xFF000000u) << "its density drawn in its colour";
}

// Work images of the filter preview stand in for the layer's image (and mask) at their level.
TEST(ViewDraw, FilterWorkImagesStandInForTheLayer) {
  ViewDrawDoc d(256, 256);
  d.Build({{LAYER_32BPP}});
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) d.L(0)->img32.PixelSet(x, y, ViewDrawPx(0xFFFF0000u));
  d.Update();
  CDizovViewFilter& f = *d.view.filter;
  CDizovViewFilter::Data e;
  e.layerIndex = 0;
  e.work32 = std::make_unique<CImageTile32>();
  e.work32->Resize(128, 128);  // level 1
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) e.work32->PixelSet(x, y, ViewDrawPx(0xFF00FF00u));
  f.data.push_back(std::move(e));
  f.active = true;
  EXPECT_EQ(d.Tile(NRECT(0, 0, 256, 256), 1).PixelGet(3, 3).Value(), 0xFF00FF00u);
  f.full = true;  // full-size work images count at level 0 only
  EXPECT_EQ(d.Tile(NRECT(0, 0, 256, 256), 1).PixelGet(3, 3).Value(), 0xFFFF0000u);
  f.active = false;
  f.full = false;
  EXPECT_EQ(d.Tile(NRECT(0, 0, 256, 256), 1).PixelGet(3, 3).Value(), 0xFFFF0000u);
}

// A layer lifted by hand into the floating selection (its pixels cut out of the layer) and moved
// by a whole-pixel offset shows as the layer moved by that offset, through each transform type.
TEST(ViewDraw, TransformedLayerShowsItsLiftedPixelsMoved) {
  std::mt19937 rng(3);
  const int dx = 10, dy = 5;
  ViewDrawDoc moved(128, 128);
  moved.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  for (int y = 20; y < 80; ++y)
    for (int x = 30; x < 90; ++x) {
      moved.L(0)->img32.PixelSet(x, y, ViewDrawPx(0xFF000000u | (rng() & 0xFFFFFFu)));
    }
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) moved.L(1)->img32.PixelSet(x, y, ViewDrawPx(0x40FFFFFFu));
  moved.Update();
  CImageTile32 content;
  content.Resize(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) content.PixelSet(x, y, moved.L(0)->img32.PixelGet(30 + x, 20 + y));
  // The reference: the same content simply placed at its new position.
  ViewDrawDoc ref(128, 128);
  ref.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ref.L(0)->img32.PixelSet(30 + dx + x, 20 + dy + y, content.PixelGet(x, y));
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) ref.L(1)->img32.PixelSet(x, y, ViewDrawPx(0x40FFFFFFu));
  ref.Update();
  const CImage32 want = ref.Tile(NRECT(0, 0, 128, 128), 0);

  // Lift: the layer keeps nothing there, the floating entry holds it.
  moved.L(0)->img32.Clear();
  moved.Update();
  moved.engine.SetActive(0);
  CDizovViewFloating& fl = *moved.view.floating;
  CDizovViewFloating::Data e;
  e.layerIndex = 0;
  e.floating32 = std::make_unique<CImageTile32>();
  e.floating32->Resize(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) e.floating32->PixelSet(x, y, content.PixelGet(x, y));
  fl.data.push_back(std::move(e));
  fl.rect = NRECT(30, 20, 60, 60);
  fl.transformMode = true;
  fl.state.ofsX = dx;
  fl.state.ofsY = dy;
  fl.state.center = true;
  fl.state.perspective = false;
  const CVector2<double> corners[4] = {{30.0 + dx, 20.0 + dy}, {90.0 + dx, 20.0 + dy}, {90.0 + dx, 80.0 + dy}, {30.0 + dx, 80.0 + dy}};
  for (int i = 0; i < 4; ++i) fl.state.freeV[i] = corners[i];
  fl.state.meshW = fl.state.meshH = 3;
  fl.state.mesh.resize(9);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) fl.state.mesh[size_t(j * 3 + i)] = {30.0 + dx + 30 * i, 20.0 + dy + 30 * j};
  for (const int type : {0, 1, 2}) {
    fl.state.type = type;
    moved.view.draw->PrepareTransformCache(0);
    CImage32 got(128, 128);
    moved.view.draw->DrawCanvasMipmap(&got, NRECT(0, 0, 128, 128), 0, 1.0, -1);
    EXPECT_EQ(ViewDrawFirstDiff(got, want), "equal") << "transform type " << type;
  }
  fl.transformMode = false;
  const CImage32 idle = moved.Tile(NRECT(0, 0, 128, 128), 0);
  EXPECT_EQ(idle.PixelGet(31 + dx, 21 + dy).Value(), 0xFFFFFFFFu) << "not transforming: nothing lifted shows";
}

// A layer lifted with its linked mask shows masked where the mask moved to; a mask transformed
// without its layer shows as a grey picture of the mask.
TEST(ViewDraw, TransformedMasksFollowTheirLinks) {
  const int dx = 12, dy = -4;
  auto lift = [](ViewDrawDoc& d, const NRECT& r) {
    CDizovViewFloating& fl = *d.view.floating;
    fl.rect = r;
    fl.transformMode = true;
    fl.state.center = true;
    CDizovViewFloating::Data e;
    e.layerIndex = 0;
    e.floating32 = std::make_unique<CImageTile32>();
    e.floatingMask = std::make_unique<CImageTile16>();
    e.floating32->Resize(r.width, r.height);
    e.floatingMask->Resize(r.width, r.height);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        e.floating32->PixelSet(x, y, d.L(0)->img32.PixelGet(r.x + x, r.y + y));
        e.floatingMask->PixelSet(x, y, d.L(0)->Mask()->image.PixelGet(r.x + x, r.y + y));
      }
    fl.data.push_back(std::move(e));
    d.L(0)->img32.Clear();
    d.Update();
    d.engine.SetActive(0);
  };
  const NRECT r(20, 30, 64, 48);
  auto paint = [&](ViewDrawDoc& d, int ox, int oy) {
    d.Build({{LAYER_32BPP}});
    CDizovLayerMask* m = d.L(0)->CreateMask(128, 128, CDizovLayerProp::OP_LAYER);
    std::mt19937 g(8);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        d.L(0)->img32.PixelSet(r.x + ox + x, r.y + oy + y,
                               ViewDrawPx(0xFF000000u | (g() & 0xFFFFFFu)));
        m->image.PixelSet(r.x + ox + x, r.y + oy + y, TBpp16{uint16_t(x * 1000)});
      }
    d.Update();
  };
  ViewDrawDoc ref(128, 128);
  paint(ref, dx, dy);
  const CImage32 want = ref.Tile(NRECT(0, 0, 128, 128), 0);
  ViewDrawDoc moved(128, 128);
  paint(moved, 0, 0);
  lift(moved, r);
  moved.view.floating->state.ofsX = dx;
  moved.view.floating->state.ofsY = dy;
  EXPECT_EQ(ViewDrawFirstDiff(moved.Tile(NRECT(0, 0, 128, 128), 0), want), "equal");

  // The mask alone: the mask's grey picture moves, the layer's pixels do not.
  ViewDrawDoc alone(128, 128);
  paint(alone, 0, 0);
  alone.L(0)->Prop().maskLinked = false;
  alone.L(0)->SetOp(CDizovLayerProp::OP_MASK);
  lift(alone, r);
  alone.L(0)->img32.Clear();
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      alone.L(0)->img32.PixelSet(r.x + x, r.y + y, ViewDrawPx(0xFF0000FFu));
  alone.Update();
  alone.view.floating->state.ofsX = dx;
  alone.view.floating->state.ofsY = dy;
  const CImage32 t = alone.Tile(NRECT(0, 0, 128, 128), 0);
  const TBpp32 grey = t.PixelGet(r.x + dx + r.width - 2, r.y + dy + 10);
  EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b && grey.r < 255) << std::hex << grey.Value();
  EXPECT_EQ(t.PixelGet(r.x + dx + r.width - 2, r.y + r.height + 2).Value(), 0xFFFFFFFFu) << "below both";
}

// Worker slots 0..15 drawing at once give the single caller's tiles bit for bit.
TEST(ViewDrawThreads, WorkerSlotsEqualTheSingleCaller) {
  std::mt19937 rng(16);
  ViewDrawDoc d(512, 384);
  BuildBusy(d, rng);
  std::vector<NRECT> rects;
  for (int level : {0, 1})
    for (int y = 0; y < 384; y += 128 << level)
      for (int x = 0; x < 512; x += 128 << level) rects.push_back(NRECT(x, y, 128 << level, 128 << level));
  auto level = [](const NRECT& r) { return r.width == 128 ? 0 : 1; };
  std::vector<CImage32> serial;
  for (const NRECT& r : rects) serial.push_back(d.Tile(r, level(r)));
  for (const int threads : {1, 2, 16}) {
    testing_threads::ThreadLimit limit(threads);
    std::vector<CImage32> got(rects.size(), CImage32(128, 128));
    struct Job {
      ViewDrawDoc* d;
      const std::vector<NRECT>* rects;
      std::vector<CImage32>* got;
      int slot, step;
    };
    std::vector<Job> jobs;
    const int workers = std::min(threads, 16);
    for (int s = 0; s < workers; ++s) jobs.push_back({&d, &rects, &got, s, workers});
    std::vector<std::thread> pool;
    for (Job& j : jobs)
      pool.emplace_back([&j, &level] {
        for (size_t k = size_t(j.slot); k < j.rects->size(); k += size_t(j.step)) {
          const NRECT& r = (*j.rects)[k];
          j.d->view.draw->GetMipmapTile(&(*j.got)[k], r, level(r), 1.0 / (1 << level(r)), j.slot);
        }
      });
    for (std::thread& t : pool) t.join();
    for (size_t k = 0; k < rects.size(); ++k) {
      CImage32 ref = serial[k];
      d.view.draw->FillCanvasOuter(&ref, rects[k], 1.0 / (1 << level(rects[k])));
      ASSERT_EQ(ViewDrawFirstDiff(got[k], ref), "equal") << threads << " threads, tile " << k;
    }
  }
}

}  // namespace
}  // namespace kelm
