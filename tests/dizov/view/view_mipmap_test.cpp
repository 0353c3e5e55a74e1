// The mipmap drawings: zoom choice, the whole canvas against the display compositor at the same
// level, what is left out, the thumbnail against Pillow's box filter, single layers and folders,
// the layer property thumbnail and the floating layer preview.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_view.h"
#include "tests/dizov/view/view_mipmap_fixture.h"
#include "tests/support/python_oracle.h"

namespace kelm::mipmap_test {
namespace {

using Misc = CDizovViewMisc;

// A copy fill of a layer's 32-bit image.
void Fill32(CDizovLayer* l, int x, int y, int w, int h, uint32_t argb) {
  CBltInfo<TBpp32> info;
  info.type = BLT_COPY;
  info.color = Px(argb);
  l->img32.Fill(&info, x, y, w, h);
}

Misc::MipmapParam Plain() {
  Misc::MipmapParam p;
  p.bgColor = Px(0xFFFFFFFFu);
  p.showSelection = false;
  p.showDraft = true;
  return p;
}

TEST(ViewMipmap, SuitableZoomAndViewCacheTable) {
  struct Case {
    int W, H, w, h;
    double suitable, cache;
    int cacheW, cacheH;
  };
  const Case cases[] = {
      {4000, 3000, 500, 500, 0.25, 0.125, 500, 375},
      {400, 300, 500, 500, 1.0, 1.0, 400, 300},
      {400, 300, 400, 300, 1.0, 1.0, 400, 300},
      {4000, 3000, 1000, 750, 0.5, 0.25, 1000, 750},
      {4000, 3000, 999, 750, 0.25, 0.125, 500, 375},
      {401, 300, 400, 300, 1.0, 0.5, 200, 150},
  };
  for (const Case& c : cases) {
    MipDoc d(c.W, c.H);
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " in " << c.w << "x" << c.h);
    EXPECT_EQ(Misc::GetSuitableMipmapZoom(&d.view, c.w, c.h), c.suitable);
    CImage32 out;
    double z = 0;
    Misc::GetViewCache(&d.view, out, c.w, c.h, Plain(), &z);
    EXPECT_EQ(z, c.cache);
    EXPECT_EQ(out.Width(), c.cacheW);
    EXPECT_EQ(out.Height(), c.cacheH);
  }
}

TEST(ViewMipmap, ViewCacheUnderTwoPixelsLeavesTheImage) {
  MipDoc d(300, 200);
  CImage32 out(3, 3);
  out.Fill(Px(0xFF123456u));
  double z = 0;
  Misc::GetViewCache(&d.view, out, 1, 1, Plain(), &z);
  EXPECT_EQ(z, 1.0 / 512);
  EXPECT_EQ(out.Width(), 3);
  EXPECT_EQ(out.PixelGet(1, 1).Value(), 0xFF123456u);
}

// The display compositor's tiles of the same level, laid side by side.
CImage32 CompositorPicture(MipDoc& d, int level) {
  const int step = 128 << level;
  const int W = d.engine.Width() >> level, H = d.engine.Height() >> level;
  CImage32 all(W, H);
  for (int ty = 0; ty * 128 < H; ++ty)
    for (int tx = 0; tx * 128 < W; ++tx) {
      CImage32 t(128, 128);
      d.view.Draw()->DrawCanvasMipmap(&t, NRECT(tx * step, ty * step, step, step), level,
                                      1.0 / (1 << level), -1);
      all.Blt(tx * 128, ty * 128, &t);
    }
  return all;
}

TEST(ViewMipmap, WholeCanvasEqualsTheDisplayCompositorAtEachLevel) {
  MipDoc d(384, 264);
  d.BuildBusy(8);
  ASSERT_FALSE(d.engine.Merged() != nullptr && d.engine.Merged()->MergedReady());
  for (const int level : {0, 1, 2, 3}) {
    const double z = 1.0 / (1 << level);
    CImage32 ours(int(384 * z), int(264 * z));
    Misc::DrawMipmap(&d.view, &ours, z, Plain());
    const CImage32 theirs = CompositorPicture(d, level);
    SCOPED_TRACE(level);
    EXPECT_EQ(FirstDiff(ours, theirs, ours.Width(), ours.Height()), "equal");
  }
}

TEST(ViewMipmap, OnlyExactPowersOfTwoDrawLayers) {
  MipDoc d(256, 128);
  d.BuildBusy(8);
  d.engine.bgColor = Px(0xFF102030u);
  for (const double z : {0.3, 0.75, 1.5, 1.0 / 1024, 1.0 / 4096}) {
    CImage32 out(40, 30);
    Misc::MipmapParam p = Plain();
    p.bgColor = Px(0xFFFFFFFFu);
    Misc::DrawMipmap(&d.view, &out, z, p);
    SCOPED_TRACE(z);
    // An opaque paper is filled with the parameter block's colour and nothing is drawn.
    EXPECT_TRUE(out.IsFlat(Px(0xFFFFFFFFu)));
  }
  CImage32 out(1, 1);
  Misc::DrawMipmap(&d.view, &out, 1.0 / 512, Plain());
  EXPECT_FALSE(out.IsFlat(Px(0xFFFFFFFFu)));
}

TEST(ViewMipmap, DraftsAnimationAndTransparentPaper) {
  MipDoc d(64, 64);
  d.Build({{LAYER_32BPP}});
  Fill32(d.L(0), 0, 0, 64, 64, 0x80FF0000u);
  d.Update();
  Misc::MipmapParam p = Plain();
  p.bgColor = Px(0xFF0000FFu);
  CImage32 out(64, 64);
  // Opaque paper: filled with bgColor, the layer blended over it.
  Misc::DrawMipmap(&d.view, &out, 1.0, p);
  const TBpp32 opaque = out.PixelGet(5, 5);
  EXPECT_GT(opaque.r, 100);
  EXPECT_GT(opaque.b, 100);
  // Transparent paper: drawn on 0 and flattened onto bgColor at the end, the same picture.
  d.engine.checkerBG = true;
  Misc::DrawMipmap(&d.view, &out, 1.0, p);
  EXPECT_EQ(out.PixelGet(5, 5).a, 255);
  EXPECT_NEAR(out.PixelGet(5, 5).r, opaque.r, 1);
  EXPECT_NEAR(out.PixelGet(5, 5).b, opaque.b, 1);
  // A draft layer only with showDraft.
  d.engine.checkerBG = false;
  d.L(0)->SetDraft(true);
  p.showDraft = false;
  Misc::DrawMipmap(&d.view, &out, 1.0, p);
  EXPECT_TRUE(out.IsFlat(Px(0xFF0000FFu)));
  p.showDraft = true;
  Misc::DrawMipmap(&d.view, &out, 1.0, p);
  EXPECT_EQ(out.PixelGet(5, 5), opaque);
}

TEST(ViewMipmap, BandOffsetShiftsThePicture) {
  MipDoc d(128, 96);
  d.BuildBusy(4);
  CImage32 whole(128, 96), band(128, 40);
  Misc::DrawMipmap(&d.view, &whole, 1.0, Plain());
  Misc::DrawMipmap(&d.view, &band, 1.0, Plain(), -1, -30);
  CImage32 expect(128, 40);
  expect.Blt(0, -30, &whole);
  EXPECT_EQ(FirstDiff(band, expect, 128, 40), "equal");
}

// ---- Thumbnail against Pillow ----

std::vector<uint8_t> Rgba(const CImage32& img) {
  std::vector<uint8_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const TBpp32 p = img.PixelGet(x, y);
      v.insert(v.end(), {p.r, p.g, p.b, p.a});
    }
  return v;
}

TEST(ViewMipmapOracle, ThumbnailMatchesPillowBoxOfTheFullComposite) {
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  MipDoc d(512, 384);
  d.BuildBusy(16);
  CImage32 full(512, 384);
  Misc::DrawMipmap(&d.view, &full, 1.0, Plain());
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmio_thumb_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    const std::vector<uint8_t> bytes = Rgba(full);
    std::ofstream(dir / "full.rgba", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Whole ratios agree with Pillow's box to rounding. At fractional ratios the area average
  // weighs a partly covered source pixel by 8-bit fractions of a 16.16 step and Pillow by exact
  // ones, which moves single pixels on sharp block edges by up to 21 levels (the mean stays
  // under 1).
  struct Size {
    int w, h, worst;
  };
  const Size sizes[] = {{128, 96, 2}, {64, 64, 2}, {100, 75, 24}, {37, 29, 24}};
  const double keptZoom = d.engine.previewScale;
  const int keptW = d.engine.previewCache->Width();
  for (const Size s : sizes) {
    CImage32 thumb(s.w, s.h);
    Misc::DrawThumbnail(&d.engine, &thumb);
    EXPECT_EQ(d.engine.previewScale, keptZoom);
    EXPECT_EQ(d.engine.previewCache->Width(), keptW);
    const std::string script =
        "import sys\nfrom PIL import Image\nd=sys.argv[1]\n"
        "im=Image.frombytes('RGBA',(512,384),open(d+'/full.rgba','rb').read())\n"
        "open(d+'/thumb.rgba','wb').write(im.resize((" + std::to_string(s.w) + "," +
        std::to_string(s.h) + "),Image.BOX).tobytes())\n";
    std::ofstream(dir / "t.py") << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + (dir / "t.py").string() + " " + dir.string()).c_str()), 0);
    std::ifstream in(dir / "thumb.rgba", std::ios::binary);
    const std::vector<char> theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(theirs.size(), size_t(s.w) * s.h * 4);
    const std::vector<uint8_t> ours = Rgba(thumb);
    int worst = 0;
    double sum = 0;
    for (size_t k = 0; k < ours.size(); ++k) {
      const int diff = std::abs(int(ours[k]) - int(uint8_t(theirs[k])));
      worst = std::max(worst, diff);
      sum += diff;
    }
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    EXPECT_LE(worst, s.worst);
    EXPECT_LE(sum / double(ours.size()), 1.0);
    // Drawn from the levels, it is the area average of the full-size composite itself.
    CImage32 direct(s.w, s.h);
    Stretch(&direct, static_cast<const CImage32*>(&full), 0, 0, s.w, s.h, STRETCH_AREA_COVER,
            nullptr);
    const std::vector<uint8_t> dd = Rgba(direct);
    int fromFull = 0;
    for (size_t k = 0; k < dd.size(); ++k) fromFull = std::max(fromFull, std::abs(int(dd[k]) - int(ours[k])));
    EXPECT_LE(fromFull, 1);
  }
  std::filesystem::remove_all(dir);
}

// The thumbnail as it was drawn through the navigator's own small preview: saved, resized to
// the thumbnail, drawn into, stretched from, then put back.
CImage32 ThumbnailThroughPreview(CDizovEngine& e, int w, int h) {
  CImage32 full, small;
  double scale = 1;
  e.StorePreviewCache(full, small, scale);
  CImage32 out(w, h);
  {
    CDizovView tmp(&e);
    Misc::MipmapParam p;
    p.bgColor = e.checkerBG ? Px(0xFFFFFFFFu) : e.bgColor;
    p.showSelection = false;
    p.showDraft = true;
    p.followMirror = true;
    e.ResizePreview(w, h);
    Misc::DrawMipmap(&tmp, e.previewCacheSmall.get(), e.previewScale, p, -1, 0);
    Stretch(&out, static_cast<const CImage32*>(e.previewCacheSmall.get()), 0, 0, w, h,
            STRETCH_AREA_COVER, nullptr);
  }
  e.RestorePreviewCache(full, small, scale);
  return out;
}

TEST(ViewMipmap, ThumbnailEqualsTheDrawingThroughThePreviewAndLeavesItAlone) {
  MipDoc d(520, 390);
  d.BuildBusy(16);
  d.engine.bgColor = Px(0xFF203040u);
  // The navigator's preview holds a picture of its own, which the thumbnail must not touch.
  d.engine.ResizePreview(130, 97);
  for (int y = 0; y < 97; ++y)
    for (int x = 0; x < 130; ++x) d.engine.previewCache->PixelSet(x, y, Px(0xFF000000u | uint32_t(x * 977 + y)));
  d.engine.previewCacheSmall->Fill(Px(0x80402010u));
  const CImage32 keptFull = *d.engine.previewCache, keptSmall = *d.engine.previewCacheSmall;
  const double keptScale = d.engine.previewScale;
  struct Size {
    int w, h;
  };
  // Whole and fractional ratios, wider than the canvas (level 0), one pixel, a thin strip.
  const Size sizes[] = {{256, 256}, {130, 97}, {37, 29}, {700, 500}, {1, 1}, {300, 7}};
  for (const bool checker : {false, true}) {
    d.engine.checkerBG = checker;
    for (const Size s : sizes) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << (checker ? " checker" : " paper"));
      const CImage32 want = ThumbnailThroughPreview(d.engine, s.w, s.h);
      CImage32 got(s.w, s.h);
      got.Fill(Px(0x5A5A5A5Au));
      Misc::DrawThumbnail(&d.engine, &got);
      EXPECT_EQ(FirstDiff(got, want, s.w, s.h), "equal");
      EXPECT_EQ(d.engine.previewScale, keptScale);
      EXPECT_EQ(FirstDiff(*d.engine.previewCache, keptFull, 130, 97), "equal");
      ASSERT_EQ(d.engine.previewCacheSmall->Width(), keptSmall.Width());
      EXPECT_EQ(FirstDiff(*d.engine.previewCacheSmall, keptSmall, keptSmall.Width(), keptSmall.Height()),
                "equal");
    }
  }
}

// ---- Layers and folders ----

TEST(ViewMipmap, SingleLayerAndFolderDrawOnlyTheirOwn) {
  MipDoc d(64, 64);
  // 0 red, 1 green in folder 2, 3 blue at the top.
  d.Build({{LAYER_32BPP}, {LAYER_32BPP, 2}, {LAYER_FOLDER}, {LAYER_32BPP}});
  Fill32(d.L(0), 0, 0, 64, 20, 0xFFFF0000u);
  Fill32(d.L(1), 0, 20, 64, 20, 0xFF00FF00u);
  Fill32(d.L(3), 0, 40, 64, 20, 0xFF0000FFu);
  d.L(0)->SetVisible(false);
  d.Update();
  const TBpp32 white = Px(0xFFFFFFFFu);
  struct Case {
    int index;
    uint32_t top, middle, bottom;
  };
  const Case cases[] = {
      {0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},  // hidden: not drawn
      {1, 0xFFFFFFFFu, 0xFF00FF00u, 0xFFFFFFFFu},
      {2, 0xFFFFFFFFu, 0xFF00FF00u, 0xFFFFFFFFu},
      {3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF0000FFu},
      {7, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},  // no such layer
  };
  for (const Case& c : cases) {
    CImage32 out(32, 32);
    Misc::DrawMipmapLayer(&d.view, &out, c.index, 0.5, white);
    SCOPED_TRACE(c.index);
    EXPECT_EQ(out.PixelGet(5, 5).Value(), c.top);
    EXPECT_EQ(out.PixelGet(5, 15).Value(), c.middle);
    EXPECT_EQ(out.PixelGet(5, 25).Value(), c.bottom);
  }
  // The folder's properties are as they were.
  EXPECT_EQ(d.L(2)->Mode(), BLEND_THROUGH);
  // The fitted form: drawn at the suitable zoom and averaged into the box.
  CImage32 box(20, 20);
  Misc::DrawMipmapLayer(&d.view, &box, 3);
  EXPECT_EQ(box.PixelGet(10, 2).Value(), 0xFFFFFFFFu);
  EXPECT_EQ(box.PixelGet(10, 16).Value(), 0xFF0000FFu);
}

TEST(ViewMipmap, PropertyThumbOutlinesTheCanvasOnlyForShiftedLayers) {
  for (const bool shifted : {false, true}) {
    MipDoc d(100, 100);
    d.Build({{LAYER_32BPP}});
    Fill32(d.L(0), 0, 0, 100, 100, 0xFF00FF00u);
    if (shifted) d.L(0)->SetOffset(-50, -50);
    d.Update();
    CImage32 out(50, 50);
    Misc::GetLayerPropertyThumb(&d.view, d.L(0), out);
    int red = 0;
    for (int y = 0; y < out.Height(); ++y)
      for (int x = 0; x < out.Width(); ++x) {
        const TBpp32 p = out.PixelGet(x, y);
        red += p.r > 150 && p.g < 160 && p.b < 100;
      }
    SCOPED_TRACE(shifted);
    if (shifted) {
      // fx = 0.5: the canvas starts at (25, 25) of the thumbnail.
      EXPECT_GT(red, 40);
      EXPECT_GT(out.PixelGet(25, 30).r, 150);
      EXPECT_LT(out.PixelGet(20, 30).r, 50);
    } else {
      EXPECT_EQ(red, 0);
    }
  }
}

TEST(ViewMipmap, LayerPreviewBoxPlacesAndClamps) {
  struct Case {
    int position, percent;
    NRECT box;  // where the black outline lies in a 200 x 100 view over a 100 x 100 canvas
  };
  const Case cases[] = {
      {0, 50, NRECT(10, 10, 50, 50)},  {4, 50, NRECT(75, 25, 50, 50)},
      {8, 50, NRECT(140, 40, 50, 50)}, {4, 5, NRECT(95, 45, 10, 10)},
      {4, 150, NRECT(50, 0, 100, 100)}, {9, 30, NRECT(10, 10, 30, 30)},
  };
  for (const Case& c : cases) {
    MipDoc d(100, 100);
    d.Build({{LAYER_32BPP}});
    Fill32(d.L(0), 0, 0, 100, 100, 0xFF00FF00u);
    d.Update();
    d.view.Resize(200, 100);
    d.view.View()->Fill(Px(0xFF808080u));
    Misc::DisplayLayerPreview(&d.view, 0, c.position, c.percent);
    const CImage32& cache = *d.view.ViewCache();
    SCOPED_TRACE(testing::Message() << c.position << " " << c.percent);
    const NRECT& b = c.box;
    // Outline corners at opacity 192 of black; the active layer's red rings inside.
    EXPECT_LT(cache.PixelGet(b.x, b.y).r, 80);
    EXPECT_LT(cache.PixelGet(b.Right() - 1, b.Bottom() - 1).g, 80);
    EXPECT_GT(cache.PixelGet(b.x + 1, b.y + 5).r, 150);
    EXPECT_LT(cache.PixelGet(b.x + 1, b.y + 5).g, 100);
    if (b.x > 0) {
      EXPECT_EQ(cache.PixelGet(b.x - 1, b.y + 5).Value(), 0xFF808080u);
    }
    // The layer shows inside at opacity 240.
    const TBpp32 in = cache.PixelGet(b.x + b.width / 2, b.y + b.height / 2);
    EXPECT_GT(in.g, 230);
    EXPECT_LT(in.r, 20);
    EXPECT_EQ(d.view.Dirty().Rect(d.view.ViewCache()), NRECT(0, 0, 200, 100));
  }
  // An invalid index: only the copy of the display image.
  MipDoc d(100, 100);
  d.view.Resize(20, 10);
  d.view.View()->Fill(Px(0xFF808080u));
  Misc::DisplayLayerPreview(&d.view, 5, 0, 50);
  EXPECT_TRUE(d.view.ViewCache()->IsFlat(Px(0xFF808080u)));
}

TEST(ViewMipmap, HandCacheParameters) {
  MipDoc d(10, 10);
  Misc::MipmapParam p;
  d.engine.bgColor = Px(0xFF112233u);
  p.SetHandCache(&d.view);
  EXPECT_EQ(p.bgColor.Value(), 0xFF112233u);
  EXPECT_TRUE(p.showDraft);
  d.engine.checkerBG = true;
  d.engine.system->checkerLight1 = Px(0xF0F8F8F8u);
  d.engine.system->checkerLight2 = Px(0xFFE8E8E9u);
  p.SetHandCache(&d.view);
  EXPECT_EQ(p.bgColor.Value(), 0xF0F0F0F0u);
  d.engine.checkerDark = true;
  d.engine.system->checkerDark1 = Px(0xFF404040u);
  d.engine.system->checkerDark2 = Px(0xFF202021u);
  p.SetHandCache(&d.view);
  EXPECT_EQ(p.bgColor.Value(), 0xFF303030u);
}

}  // namespace
}  // namespace kelm::mipmap_test
