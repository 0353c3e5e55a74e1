// Saving the layer under the stroke into the save buffers, cell by cell, once per stroke.
#include <gtest/gtest.h>

#include "dizov/brush/brush_engine.h"
#include "kelm/base/random.h"
#include "kelm/filter/gauss_blur.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/img_tile_blend.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {
namespace {

constexpr int kBrushSaveW = 400, kBrushSaveH = 300;  // canvas
constexpr int kBrushSaveOfsX = 37, kBrushSaveOfsY = -11;

TBpp32 Colour32(int x, int y) {
  return TBpp32::FromValue(0xFF000000u | (uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFFu));
}

// The whole layer copied to its canvas position with the plain copy blit: the widening is the
// copy kernel's, the saves must place it cell by cell.
template <class D, class S>
void Reference(CImageTile<D, 128>& out, CImageTile<S, 128>& layer) {
  ASSERT_TRUE(out.Resize(kBrushSaveW, kBrushSaveH));
  CBltInfo<typename D::Pixel> copy;
  copy.type = BLT_COPY;
  BltRect(&copy, out, kBrushSaveOfsX, kBrushSaveOfsY, layer, 0, 0, kBrushSaveW, kBrushSaveH);
}

struct SaveRig {
  CDizovBrushDensity density{kBrushSaveW, kBrushSaveH};
  CDizovBrush brush;
  SaveRig() {
    brush.SetLayerOfs(kBrushSaveOfsX, kBrushSaveOfsY);
    brush.ResizeStrokeDirty(kBrushSaveW, kBrushSaveH, 128);
  }
};

// The 32-bit layer is saved widened to 64 bits at canvas = layer + offset; a later dab in the
// same cell does not save again, even after the layer changed; ClearDirtyDensity re-arms.
TEST(DizovBrushSave, CellsAreSavedOncePerStroke) {
  SaveRig rig;
  CImageTile<CImage32, 128> layer;
  ASSERT_TRUE(layer.Resize(kBrushSaveW, kBrushSaveH));
  for (int y = 0; y < kBrushSaveH; y += 3) {
    for (int x = 0; x < kBrushSaveW; x += 5) layer.PixelSet(x, y, Colour32(x, y));
  }
  rig.brush.Set32(nullptr, &layer, nullptr, nullptr, &rig.density, nullptr);
  CImageTile<CImage64, 128>& save = rig.density.densU64[0];
  CImageTile<CImage64, 128> ref;
  Reference(ref, layer);

  const NRECT dab(140, 150, 20, 20);  // canvas; inside cell (1, 1)
  rig.brush.AddDirtyDensity32(&dab);
  auto expectSaved = [&](int cx, int cy) {
    EXPECT_EQ(save.PixelGet(cx, cy).Value(), ref.PixelGet(cx, cy).Value()) << cx << "," << cy;
  };
  // The whole cell is saved, not just the dab.
  for (int y = 128; y < 256; y += 3) {
    for (int x = 128 + 2; x < 256; x += 5) expectSaved(x, y + 1);
  }
  EXPECT_EQ(save.Tile(0, 0), nullptr);
  EXPECT_EQ(save.Tile(2, 1), nullptr);

  // The layer changes under the stroke; the same cell is not saved again.
  const int lx = 150 - kBrushSaveOfsX, ly = 160 - kBrushSaveOfsY;
  const uint64_t before = ref.PixelGet(150, 160).Value();
  layer.PixelSet(lx, ly, TBpp32::FromValue(0xFF102030u));
  rig.brush.AddDirtyDensity32(&dab);
  EXPECT_EQ(save.PixelGet(150, 160).Value(), before);

  rig.brush.ClearDirtyDensity();
  rig.brush.AddDirtyDensity32(&dab);
  CImageTile<CImage64, 128> after;
  Reference(after, layer);
  ASSERT_NE(after.PixelGet(150, 160).Value(), before);
  EXPECT_EQ(save.PixelGet(150, 160).Value(), after.PixelGet(150, 160).Value());
}

// Each depth's save goes to its buffer with its conversion.
TEST(DizovBrushSave, DepthsAndBuffers) {
  const NRECT dab(10, 20, 5, 5);
  {
    SaveRig rig;
    CImageTile<CImage64, 128> layer;
    ASSERT_TRUE(layer.Resize(kBrushSaveW, kBrushSaveH));
    layer.PixelSet(50 - kBrushSaveOfsX, 60 - kBrushSaveOfsY,
                   TBpp64::FromValue(0x1234567890ABCDEFull));
    rig.brush.Set64(nullptr, &layer, nullptr, nullptr, &rig.density, nullptr);
    rig.brush.AddDirtyDensity64(&dab);
    EXPECT_EQ(rig.density.densU64[0].PixelGet(50, 60).Value(), 0x1234567890ABCDEFull);
  }
  {
    SaveRig rig;
    CImageTile<CImage16, 128> layer;
    ASSERT_TRUE(layer.Resize(kBrushSaveW, kBrushSaveH));
    layer.PixelSet(50 - kBrushSaveOfsX, 60 - kBrushSaveOfsY, TBpp16{54321});
    rig.brush.Set16(nullptr, &layer, nullptr, nullptr, &rig.density, nullptr);
    rig.brush.AddDirtyDensity16(&dab);
    EXPECT_EQ(rig.density.densU16[0].PixelGet(50, 60).v, 54321);
  }
  {
    SaveRig rig;
    CImageTile<CImage8, 128> layer;
    ASSERT_TRUE(layer.Resize(kBrushSaveW, kBrushSaveH));
    layer.PixelSet(50 - kBrushSaveOfsX, 60 - kBrushSaveOfsY, TBpp8{200});
    rig.brush.Set8(nullptr, &layer, nullptr, nullptr, &rig.density, nullptr);
    rig.brush.AddDirtyDensity8(&dab);
    CImageTile<CImage16, 128> ref;
    Reference(ref, layer);
    ASSERT_NE(ref.PixelGet(50, 60).v, 0);
    EXPECT_EQ(rig.density.densU16[0].PixelGet(50, 60).v, ref.PixelGet(50, 60).v);
  }
}

// Unified saves use grid 1 + index and entry index of the 64-bit buffers; 16-bit layers copy
// nothing but still take the cells.
TEST(DizovBrushSave, UnifiedSaves) {
  const NRECT dab(10, 20, 5, 5);
  SaveRig rig;
  CImageTile<CImage8, 128> layer8;
  ASSERT_TRUE(layer8.Resize(kBrushSaveW, kBrushSaveH));
  layer8.PixelSet(50 - kBrushSaveOfsX, 60 - kBrushSaveOfsY, TBpp8{77});
  rig.brush.Set8(nullptr, &layer8, nullptr, nullptr, &rig.density, nullptr);
  rig.brush.AddDirtyDensityU(&dab, 2, 2);
  CImageTile<CImage64, 128> ref;
  Reference(ref, layer8);
  ASSERT_NE(ref.PixelGet(50, 60).Value(), 0u);
  EXPECT_EQ(rig.density.densU64[2].PixelGet(50, 60).Value(), ref.PixelGet(50, 60).Value());
  EXPECT_EQ(rig.density.densU64[0].Tile(0, 0), nullptr);
  EXPECT_EQ(rig.density.densU64[1].Tile(0, 0), nullptr);
  // Grid 0 is separate: the single-buffer save still runs for the same cell.
  rig.brush.AddDirtyDensity8(&dab);
  CImageTile<CImage16, 128> ref16;
  Reference(ref16, layer8);
  EXPECT_EQ(rig.density.densU16[0].PixelGet(50, 60).v, ref16.PixelGet(50, 60).v);
  EXPECT_NE(ref16.PixelGet(50, 60).v, 0);

  CImageTile<CImage16, 128> layer16;
  ASSERT_TRUE(layer16.Resize(kBrushSaveW, kBrushSaveH));
  layer16.PixelSet(50 - kBrushSaveOfsX, 60 - kBrushSaveOfsY, TBpp16{999});
  rig.brush.Set16(nullptr, &layer16, nullptr, nullptr, &rig.density, nullptr);
  rig.brush.AddDirtyDensityU(&dab, 0, 3);
  EXPECT_EQ(rig.density.densU64[0].Tile(0, 0), nullptr);
  EXPECT_TRUE(rig.brush.DirtyDensity(1).Tile(0, 0)->taken);
}

// The unified save with blur: the cell's layer region, blurred as if its surroundings were data,
// lands in densUG at the cell's canvas place; 16-bit layers neither save nor blur.
TEST(DizovBrushSave, UnifiedSaveWithBlur) {
  SaveRig rig;
  CImageTile<CImage32, 128> layer;
  ASSERT_TRUE(layer.Resize(kBrushSaveW, kBrushSaveH));
  for (int y = 0; y < kBrushSaveH; y += 2) {
    for (int x = 0; x < kBrushSaveW; x += 3) layer.PixelSet(x, y, Colour32(x, y));
  }
  rig.brush.Set32(nullptr, &layer, nullptr, nullptr, &rig.density, nullptr);
  const NRECT dab(140, 150, 20, 20);  // cell (1, 1)
  rig.brush.AddDirtyDensityUG(&dab, 1, 2.0, 4);
  CImageTile<CImage64, 128> want;
  ASSERT_TRUE(want.Resize(kBrushSaveW, kBrushSaveH));
  const NRECT cellInLayer(128 - kBrushSaveOfsX, 128 - kBrushSaveOfsY, 128, 128);
  GaussBlurBox(want, 128, 128, layer, &cellInLayer, 2.0);
  for (int y = 128; y < 256; y += 7) {
    for (int x = 128; x < 256; x += 5) {
      ASSERT_EQ(rig.density.densUG.PixelGet(x, y).Value(), want.PixelGet(x, y).Value())
          << x << "," << y;
    }
  }
  EXPECT_NE(rig.density.densUG.PixelGet(200, 200).Value(), 0u);
  EXPECT_EQ(rig.density.densUG.Tile(0, 0), nullptr);
  EXPECT_NE(rig.density.densU64[1].Tile(1, 1), nullptr);  // the plain save too

  CImageTile<CImage16, 128> l16;
  ASSERT_TRUE(l16.Resize(kBrushSaveW, kBrushSaveH));
  l16.PixelSet(10, 10, TBpp16{500});
  rig.brush.Set16(nullptr, &l16, nullptr, nullptr, &rig.density, nullptr);
  rig.brush.AddDirtyDensityUG(&dab, 0, 2.0, 3);
  EXPECT_EQ(rig.density.densU64[0].Tile(1, 1), nullptr);
}

// The blur brush's save: new cells merged into chunks, blurred from the layer's copy into dens32,
// then a random colour at 64 of 255 over each chunk; radius 0 blurs as 1.
TEST(DizovBrushSave, BlurBrushSave) {
  SaveRig rig;
  CImageTile<CImage32, 128> layer, copy;
  ASSERT_TRUE(layer.Resize(kBrushSaveW, kBrushSaveH) && copy.Resize(kBrushSaveW, kBrushSaveH));
  for (int y = 0; y < kBrushSaveH; y += 2) {
    for (int x = 0; x < kBrushSaveW; x += 3) copy.PixelSet(x, y, Colour32(x, y));
  }
  rig.brush.Set32(nullptr, &layer, &copy, nullptr, &rig.density, nullptr);
  const NRECT dab(140, 150, 130, 20);  // cells (1, 1) and (2, 1): one chunk
  NRandSeed(77);
  rig.brush.AddDirtyDensity32Blur(&dab, 0.0);

  CImageTile<CImage32, 128> want;
  ASSERT_TRUE(want.Resize(kBrushSaveW, kBrushSaveH));
  const NRECT chunkInLayer(128 - kBrushSaveOfsX, 128 - kBrushSaveOfsY, 256, 128);
  GaussBlurBox(want, 128, 128, copy, &chunkInLayer, 1.0);
  NRandSeed(77);
  CBltInfo<TBpp32> tint;
  tint.type = BLT_NORMAL;
  tint.color = Bpp32Random();
  tint.opacity = 64;
  want.Fill(&tint, 128, 128, 256, 128);
  for (int y = 120; y < 264; y += 3) {
    for (int x = 120; x < 392; x += 7) {
      ASSERT_EQ(rig.density.dens32.PixelGet(x, y).Value(), want.PixelGet(x, y).Value())
          << x << "," << y;
    }
  }
  // Once per cell: a second call changes nothing.
  const uint32_t before = rig.density.dens32.PixelGet(200, 200).Value();
  rig.brush.AddDirtyDensity32Blur(&dab, 0.0);
  EXPECT_EQ(rig.density.dens32.PixelGet(200, 200).Value(), before);
}

TEST(DizovBrushSave, BlurParam) {
  struct Case {
    double size;
    int strength;
    double radius;
    int taps;
  };
  const Case cases[] = {{30, 0, 0.5, 3}, {30, 100, 10, 32}, {300, 40, 1 + 40 * (100 - 1) / 100.0, 0},
                        {3, 100, 1, 5}};
  for (const Case& c : cases) {
    CBrushInfo info;
    info.property.value[0] = c.strength;
    double r = 0;
    int taps = 0;
    CDizovBrush::BlurParam(&info, c.size, &r, &taps);
    EXPECT_DOUBLE_EQ(r, c.radius) << c.size << " " << c.strength;
    EXPECT_EQ(taps, c.taps != 0 ? c.taps : int(c.radius * 3 + 2));
  }
}

}  // namespace
}  // namespace kelm
