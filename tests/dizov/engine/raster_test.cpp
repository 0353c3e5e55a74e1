// The layer compositor: laws on random small documents (each side built differently, compared
// bit for bit), the edge cases of folders, clipping groups, masks and options, the entry points'
// strip loops, and an outside oracle (Pillow's alpha_composite) for plain normal layers.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "dizov/diag/debug_image.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_overlay.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_option.h"
#include "engine_fixture.h"
#include "kelm/base/dizov_globals.h"
#include "dizov/model/vector_object.h"
#include "kelm/pixel/blt_rect.h"
#include "tests/support/python_oracle.h"
#include "tests/support/thread_limit.h"

namespace kelm::engine_test {
namespace {

// Equals the background that default options give, so a test that passes a plain
// CRasterizeOption() expects this value wherever nothing was drawn.
constexpr uint32_t kRasterWhite = 0xFFFFFFFFu;

// Takes the packed form 0xAARRGGBB: 0xFF0000FF is opaque blue and 0x80000000 is black at alpha
// 128. The literals in the tests below are written in this order.
TBpp32 RasterPx(uint32_t v) { return TBpp32::FromValue(v); }

// Random pixels, a third fully transparent, a third opaque.
void RasterFillRandom(CDizovLayer* l, std::mt19937& rng) {
  // Drawn from the caller's generator, so a second fill gives different pixels. Tests that need
  // equal layers in two documents fill one of them and copy it to the other with CopyAligned.
  for (int y = 0; y < l->img32.Height(); ++y) {
    for (int x = 0; x < l->img32.Width(); ++x) {
      const uint32_t k = rng() % 3;
      // Case k == 2 still covers the whole range, so it may also yield 0 or 255. The generator
      // advances here in that case alone, which makes a pixel cost two or three draws.
      const uint32_t a = k == 0 ? 0 : k == 1 ? 255 : rng() % 256;
      // A transparent pixel keeps its random colour bits. That is deliberate input: a blend that
      // let the colour of an alpha 0 pixel leak into the result would break the laws below.
      l->img32.PixelSet(x, y, RasterPx((a << 24) | (rng() & 0xFFFFFFu)));
    }
  }
}

// A document's whole composite on slot -1, as one plain image.
CImage32 RasterComposite(CDizovEngine& e, const CRasterizeOption& o) {
  // The target has exactly the document's size, so pixel (x, y) of the result is document pixel
  // (x, y) and can be compared with the output of the other entry points.
  CImage32 out(e.Width(), e.Height());
  e.Raster()->Rasterize(&out, &o, nullptr);
  return out;
}

// Flattens row by row, so pixel (x, y) lands at index y * width + x. FirstDiff and the reference
// lookups in the thread tests depend on this order.
std::vector<uint32_t> Pixels(const CImage32& img) {
  std::vector<uint32_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}

// Same order as the plain image form, which lets a tiled result be compared directly with a plain
// one, whether its tiles are allocated or flat.
std::vector<uint32_t> Pixels(const CImageTile32& img) {
  std::vector<uint32_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}

// The first differing pixel, for a readable failure.
std::string FirstDiff(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w) {
  // Checked first because the loop indexes b by the length of a.
  if (a.size() != b.size()) return "sizes differ";
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      char buf[96];
      // Turns the flat index back into a position, so w must be the width of the image the list
      // came from and not 0. With w = 70, index 145 prints as (5, 2).
      std::snprintf(buf, sizeof buf, "(%d, %d): %08X vs %08X", int(i % size_t(w)), int(i / size_t(w)), a[i], b[i]);
      return buf;
    }
  }
  // Callers compare the result with this word, so a failing expectation prints the position and
  // both values in place of two whole pixel lists.
  return "equal";
}

// A fully transparent pixel's colour bits carry nothing: folders and direct draws may leave
// different ones there.
std::vector<uint32_t> Canonical(std::vector<uint32_t> v) {
  for (uint32_t& p : v) {
    // Clears the colour only where the top byte, the alpha, is 0; a pixel with alpha 1 or more
    // still has to match in its colour bits.
    if ((p >> 24) == 0) p = 0;
  }
  return v;
}

CRasterizeOption Transparent() {
  CRasterizeOption o;
  // Replaces the opaque white default. The composite then starts from alpha 0, and the alpha that
  // the layers build up stays visible in the result.
  o.bgColor = TBpp32{};
  return o;
}

// ---- Laws ----

TEST(RasterLaws, NormalFolderAtFullOpacityEqualsItsMembersAlone) {
  // The seed is fixed and std::mt19937 yields the same sequence on every platform, so a failing
  // round can be reproduced.
  std::mt19937 rng(11);
  const TBlendMode modes[] = {BLEND_NORMAL, BLEND_MUL, BLEND_SCREEN, BLEND_OVERLAY, BLEND_DIFF};
  for (int round = 0; round < 4; ++round) {
    // At 150 rows the composite takes two strips, rows 0 to 127 and 128 to 149, so the law also
    // covers the seam between them.
    Doc inFolder(70, 150), alone(70, 150);
    // An entry is a layer kind, optionally followed by the index of the folder that holds it.
    // Index 0 is the bottom layer, and a folder comes after its members, so both bitmaps here
    // belong to folder 2.
    inFolder.Build({{LAYER_32BPP, 2}, {LAYER_32BPP, 2}, {LAYER_FOLDER}});
    // Without this call a built folder acts as pass-through, which the next test relies on. A
    // normal folder composites its members into a buffer of its own first.
    inFolder.L(2)->SetMode(BLEND_NORMAL);
    alone.Build({{LAYER_32BPP}, {LAYER_32BPP}});
    for (int i = 0; i < 2; ++i) {
      RasterFillRandom(inFolder.L(i), rng);
      alone.L(i)->img32.CopyAligned(0, 0, inFolder.L(i)->img32);
      // Mode and opacity are drawn once, outside the inner loop, so both documents receive the
      // same pair.
      const TBlendMode m = modes[rng() % 5];
      const uint8_t a = uint8_t(rng() % 256);
      for (Doc* d : {&inFolder, &alone}) {
        d->L(i)->SetMode(m);
        d->L(i)->SetAlpha(a);
      }
    }
    // The background must be transparent for this law to hold. Members of a normal folder blend
    // onto an empty buffer, so over white a multiply layer would meet the background in one
    // document and not in the other. Results can then have alpha 0, hence Canonical.
    const auto a = Canonical(Pixels(RasterComposite(inFolder.engine, Transparent())));
    const auto b = Canonical(Pixels(RasterComposite(alone.engine, Transparent())));
    EXPECT_EQ(FirstDiff(a, b, 70), "equal") << "round " << round;
  }
}

TEST(RasterLaws, PassThroughFolderFoldsItsOpacityIntoItsLayers) {
  std::mt19937 rng(12);
  for (int round = 0; round < 6; ++round) {
    const int o = int(rng() % 256), a = int(rng() % 256);
    Doc through(60, 140), plain(60, 140);
    through.Build({{LAYER_32BPP}, {LAYER_32BPP, 2}, {LAYER_FOLDER}});
    plain.Build({{LAYER_32BPP}, {LAYER_32BPP}});
    RasterFillRandom(through.L(0), rng);
    RasterFillRandom(through.L(1), rng);
    plain.L(0)->img32.CopyAligned(0, 0, through.L(0)->img32);
    plain.L(1)->img32.CopyAligned(0, 0, through.L(1)->img32);
    through.L(2)->SetAlpha(uint8_t(o));
    through.L(1)->SetAlpha(uint8_t(a));
    through.L(1)->SetMode(BLEND_MUL);
    // The product is truncated, not rounded, and the law pins that: a = 200 and o = 200 give 40000
    // / 255 = 156.86, so the plain layer gets 156. Rounding to 157 in the compositor could change
    // blended pixels and fail the comparison.
    plain.L(1)->SetAlpha(uint8_t(a * o / 255));
    plain.L(1)->SetMode(BLEND_MUL);
    // Over the opaque white default the result has no transparent pixels, so the comparison needs
    // no Canonical. The white also gives the multiply layer something to act on, since members of
    // a pass-through folder blend with what lies below the folder.
    EXPECT_EQ(Pixels(RasterComposite(through.engine, CRasterizeOption())),
              Pixels(RasterComposite(plain.engine, CRasterizeOption())))
        << o << " " << a;
  }
}

TEST(RasterLaws, HiddenClosingClipMemberStillClosesItsGroup) {
  std::mt19937 rng(13);
  for (int round = 0; round < 4; ++round) {
    Doc withHidden(50, 130), without(50, 130);
    withHidden.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
    without.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
    for (int i = 0; i < 3; ++i) {
      RasterFillRandom(withHidden.L(i), rng);
      without.L(i)->img32.CopyAligned(0, 0, withHidden.L(i)->img32);
    }
    // The hidden layer gets pixels of its own, so drawing it by mistake would show up as a
    // difference.
    RasterFillRandom(withHidden.L(3), rng);
    for (Doc* d : {&withHidden, &without}) {
      d->L(1)->SetMode(BLEND_MUL);  // the base merges with its own mode
      d->L(2)->SetClipping(true);
      d->L(2)->SetMode(BLEND_SCREEN);
    }
    // Layer 3 is the last member of the group that starts at layer 1, and the group's buffer is
    // merged when its last member is reached. If a hidden layer were skipped outright, that merge
    // would not happen and layers 1 and 2 would vanish with it.
    withHidden.L(3)->SetClipping(true);
    withHidden.L(3)->SetVisible(false);
    EXPECT_EQ(Pixels(RasterComposite(withHidden.engine, CRasterizeOption())),
              Pixels(RasterComposite(without.engine, CRasterizeOption())));
  }
}

TEST(RasterLaws, HiddenBaseHidesItsWholeGroup) {
  std::mt19937 rng(14);
  Doc grouped(64, 140), bare(64, 140);
  grouped.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}, {LAYER_8BPP}});
  bare.Build({{LAYER_32BPP}});
  for (int i = 0; i < 3; ++i) RasterFillRandom(grouped.L(i), rng);
  bare.L(0)->img32.CopyAligned(0, 0, grouped.L(0)->img32);
  // Layer 1 is the base for both the clipped layer 2 and the masking layer 3. With the base
  // hidden, neither may attach itself to layer 0, so the result has to equal layer 0 alone.
  grouped.L(1)->SetVisible(false);
  grouped.L(2)->SetClipping(true);
  grouped.L(3)->SetMasking(true);
  EXPECT_EQ(Pixels(RasterComposite(grouped.engine, CRasterizeOption())),
            Pixels(RasterComposite(bare.engine, CRasterizeOption())));
}

TEST(RasterLaws, MaskedLayerEqualsItsAlphaLoweredByTheRule) {
  std::mt19937 rng(15);
  for (const bool offset : {false, true}) {
    Doc masked(90, 150), lowered(90, 150);
    masked.Build({{LAYER_32BPP}, {LAYER_32BPP}});
    lowered.Build({{LAYER_32BPP}, {LAYER_32BPP}});
    RasterFillRandom(masked.L(0), rng);
    RasterFillRandom(masked.L(1), rng);
    lowered.L(0)->img32.CopyAligned(0, 0, masked.L(0)->img32);
    CDizovLayerMask* m = masked.L(1)->CreateMask(90, 150);
    // The second pass shifts the mask right by 7 and up by 5. Columns 0 to 6 and rows 145 to 149
    // of the document then have no mask pixel.
    const int mx = offset ? 7 : 0, my = offset ? -5 : 0;
    m->SetOffset(mx, my);
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 90; ++x) m->image.PixelSet(x, y, TBpp16{uint16_t(rng())});
    // The copy is taken before the lowering loop, which changes only alpha in this copy; the
    // masked document keeps its original pixels.
    lowered.L(1)->img32.CopyAligned(0, 0, masked.L(1)->img32);
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 90; ++x) {
        // The mask acts at document positions: mask pixel = document pixel - its offset.
        const int qx = x - mx, qy = y - my;
        // Where the mask does not reach, the layer keeps its full alpha. Treating the outside as
        // hidden would fail the pass with the offset.
        if (qx < 0 || qy < 0 || qx >= 90 || qy >= 150) continue;
        const uint16_t v = m->image.PixelGet(qx, qy).v;
        TBpp32 p = lowered.L(1)->img32.PixelGet(x, y);
        if (v != 0) {
          // Only the high byte of the 16-bit mask value counts, and a larger value hides more. For
          // v = 0x4000, f is 64: alpha 255 becomes 191, and alpha 200 becomes 200 - 50 = 150. At
          // 0xFFFF an opaque pixel drops to 0.
          const uint32_t f = v >> 8;
          p.a = uint8_t(p.a == 255 ? 255 - f : p.a - Div255(p.a * f));
        }
        lowered.L(1)->img32.PixelSet(x, y, p);
      }
    }
    EXPECT_EQ(Pixels(RasterComposite(masked.engine, CRasterizeOption())),
              Pixels(RasterComposite(lowered.engine, CRasterizeOption())))
        << "offset " << offset;
  }
}

// ---- Edge cases ----

TEST(RasterEdges, NoLayersGivesTheBackgroundPlusOverlays) {
  Doc d(200, 150);
  d.Build({});
  CImage32 ov(20, 10);
  ov.Fill(RasterPx(0xFF0000FFu));
  // The 20 by 10 overlay covers columns 130 to 149 and rows 125 to 134, so three of its rows lie
  // in the first strip and seven in the second. A strip that placed it relative to its own top
  // would miss the expected corners.
  d.engine.Overlay()->AddOverlay(&ov)->SetOfs(130, 125);
  CRasterizeOption o;
  o.bgColor = RasterPx(0xFF102030u);
  const CImage32 out = RasterComposite(d.engine, o);
  EXPECT_EQ(out.PixelGet(0, 0), RasterPx(0xFF102030u));
  EXPECT_EQ(out.PixelGet(130, 125), RasterPx(0xFF0000FFu));  // across the slice seam at row 128
  EXPECT_EQ(out.PixelGet(149, 134), RasterPx(0xFF0000FFu));
  EXPECT_EQ(out.PixelGet(150, 134), RasterPx(0xFF102030u));
}

TEST(RasterEdges, TargetLayerThatDoesNotExistLeavesTheBackground) {
  Doc d(40, 40);
  d.Build({{LAYER_32BPP}});
  d.L(0)->img32.PixelSet(5, 5, RasterPx(0xFF00FF00u));
  CRasterizeOption o;
  // An ID that matches no layer must filter out the whole document. Falling back to drawing
  // everything would put the green pixel of layer 0 here.
  o.targetLayerID = 999;
  o.bgColor = RasterPx(0xFF123456u);
  EXPECT_EQ(RasterComposite(d.engine, o).PixelGet(5, 5), RasterPx(0xFF123456u));
}

TEST(RasterEdges, FoldersWithoutShownMembersDrawNothing) {
  Doc d(40, 40);
  d.Build({{LAYER_32BPP, 1}, {LAYER_FOLDER}, {LAYER_FOLDER}});
  d.L(1)->SetMode(BLEND_NORMAL);
  d.L(2)->SetMode(BLEND_DIFF);  // an empty normal folder in a mode that would show
  d.L(0)->img32.PixelSet(3, 3, RasterPx(0xFF00FF00u));
  // Hides the one member of folder 1, so that folder has content but nothing to show, while folder
  // 2 has no members at all. Both must leave the white background as it is.
  d.L(0)->SetVisible(false);
  EXPECT_EQ(RasterComposite(d.engine, CRasterizeOption()).PixelGet(3, 3), RasterPx(kRasterWhite));
}

TEST(RasterEdges, PassThroughFolderAt128WithLayerAt128GivesOpacity64) {
  Doc nested(30, 30), direct(30, 30);
  nested.Build({{LAYER_32BPP, 1}, {LAYER_FOLDER}});
  direct.Build({{LAYER_32BPP}});
  for (Doc* d : {&nested, &direct}) d->L(0)->img32.PixelSet(4, 4, RasterPx(0xFF0000FFu));
  nested.L(1)->SetAlpha(128);
  nested.L(0)->SetAlpha(128);
  // 128 * 128 / 255 is 64.25, truncated to 64, so the nested pair must match a single layer set to
  // 64.
  direct.L(0)->SetAlpha(64);
  EXPECT_EQ(RasterComposite(nested.engine, CRasterizeOption()).PixelGet(4, 4),
            RasterComposite(direct.engine, CRasterizeOption()).PixelGet(4, 4));
  // Hiding the folder is enough: the member's own visible flag is still set, yet it must not be
  // drawn.
  nested.L(1)->SetVisible(false);
  EXPECT_EQ(RasterComposite(nested.engine, CRasterizeOption()).PixelGet(4, 4),
            RasterPx(kRasterWhite));
}

TEST(RasterEdges, SoloDrawsOnlyTheActiveLayerAsANormalLayer) {
  Doc d(30, 30);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  d.L(0)->img32.PixelSet(1, 1, RasterPx(0xFFFF0000u));
  d.L(1)->img32.PixelSet(2, 2, RasterPx(0xFF00FF00u));
  d.L(2)->img32.PixelSet(2, 2, RasterPx(0xFF0000FFu));
  d.L(2)->SetClipping(true);
  // Solo refers to the active layer, so this choice decides what is drawn. Layer 2 is clipped to
  // layer 1, and in solo mode it has to appear without its base and without the clipping.
  d.engine.SetActive(2);
  CRasterizeOption o;
  o.solo = true;
  const CImage32 out = RasterComposite(d.engine, o);
  EXPECT_EQ(out.PixelGet(1, 1), RasterPx(kRasterWhite));
  EXPECT_EQ(out.PixelGet(2, 2), RasterPx(0xFF0000FFu));
  // Without solo the clipped layer shows only over its base.
  d.L(1)->img32.PixelSet(2, 2, TBpp32{});
  EXPECT_EQ(RasterComposite(d.engine, CRasterizeOption()).PixelGet(2, 2), RasterPx(kRasterWhite));
}

TEST(RasterEdges, LayerColourRulesFor1And8BitLayers) {
  struct Row {
    bool blackWhite, black;
    uint32_t colour, expected;
  };
  // The two grey rows pin the threshold of forceBlackWhite: 0x80 turns white and 0x7F turns black,
  // and pure red falls on the black side. The last row sets both switches on a white layer and
  // expects black, so forceBlack wins.
  const Row rows[] = {
      {false, false, 0xFFFF0000u, 0xFFFF0000u}, {true, false, 0xFFFF0000u, 0xFF000000u},
      {true, false, 0xFF808080u, 0xFFFFFFFFu}, {true, false, 0xFF7F7F7Fu, 0xFF000000u},
      {false, true, 0xFFFFFF00u, 0xFF000000u}, {true, true, 0xFFFFFFFFu, 0xFF000000u},
  };
  for (const TLayerType kind : {LAYER_1BPP, LAYER_8BPP}) {
    for (const Row& r : rows) {
      Doc d(20, 20);
      d.Build({{kind}});
      d.L(0)->SetColor(RasterPx(r.colour));
      if (kind == LAYER_1BPP) {
        // Full coverage in either kind, 1 here and 255 in the 8-bit branch, makes the output pixel
        // exactly the colour that the rules chose, with no blending to account for.
        d.L(0)->img1.PixelSet(3, 3, TBpp1{1});
      } else {
        d.L(0)->img8.PixelSet(3, 3, TBpp8{255});
      }
      CRasterizeOption o;
      o.bgColor = TBpp32{};
      o.forceBlackWhite = r.blackWhite;
      o.forceBlack = r.black;
      EXPECT_EQ(RasterComposite(d.engine, o).PixelGet(3, 3), RasterPx(r.expected))
          << kind << " " << std::hex << r.colour << " " << r.blackWhite << r.black;
    }
  }
}

TEST(RasterEdges, LayersWithoutADrawingKindDrawNothing) {
  for (const TLayerType kind : {LAYER_16BPP, LAYER_ADJUST}) {
    Doc d(20, 20);
    d.Build({{kind}});
    // Opaque values go into both the 16-bit and the 32-bit image, so drawing from either buffer
    // would change the white pixel and be noticed.
    d.L(0)->img16.PixelSet(1, 1, TBpp16{0xFFFF});
    d.L(0)->img32.PixelSet(1, 1, RasterPx(0xFF00FF00u));
    EXPECT_EQ(RasterComposite(d.engine, CRasterizeOption()).PixelGet(1, 1), RasterPx(kRasterWhite))
        << kind;
  }
}

TEST(RasterEdges, DraftLayersShowOnlyWhenAsked) {
  Doc d(20, 20);
  d.Build({{LAYER_32BPP}});
  d.L(0)->img32.PixelSet(1, 1, RasterPx(0xFF00FF00u));
  d.L(0)->SetDraft(true);
  CRasterizeOption o;
  EXPECT_EQ(RasterComposite(d.engine, o).PixelGet(1, 1), RasterPx(kRasterWhite));
  o.showDraft = true;
  EXPECT_EQ(RasterComposite(d.engine, o).PixelGet(1, 1), RasterPx(0xFF00FF00u));
}

TEST(RasterEdges, SelectedOnlyDrawsLayersThatCountAsSelected) {
  Doc d(20, 20);
  // Layers 0 and 3 stand below and above the folder group without belonging to it, so a selection
  // that spilled over to a neighbour on either side would show.
  d.Build({{LAYER_32BPP}, {LAYER_32BPP, 2}, {LAYER_FOLDER}, {LAYER_32BPP}});
  d.L(0)->img32.PixelSet(1, 1, RasterPx(0xFFFF0000u));
  d.L(1)->img32.PixelSet(2, 2, RasterPx(0xFF00FF00u));
  d.L(3)->img32.PixelSet(3, 3, RasterPx(0xFF0000FFu));
  d.engine.SetActive(2);  // the folder alone selected: its member counts as selected
  CRasterizeOption o;
  o.selectedOnly = true;
  const CImage32 out = RasterComposite(d.engine, o);
  EXPECT_EQ(out.PixelGet(1, 1), RasterPx(kRasterWhite));
  EXPECT_EQ(out.PixelGet(2, 2), RasterPx(0xFF00FF00u));
  EXPECT_EQ(out.PixelGet(3, 3), RasterPx(kRasterWhite));
}

TEST(RasterEdges, TargetPassThroughFolderInsideNormalFolderGoesThroughThatFolder) {
  Doc d(20, 20);
  // 0 member of 1 (pass-through) inside 2 (normal, multiply, half opacity).
  d.Build({{LAYER_32BPP, 1}, {LAYER_FOLDER, 2}, {LAYER_FOLDER}});
  d.L(2)->SetMode(BLEND_NORMAL);
  d.L(2)->SetAlpha(128);
  d.L(0)->img32.PixelSet(1, 1, RasterPx(0xFF0000FFu));
  CRasterizeOption o = Transparent();
  // The target is the inner folder, so only its branch is drawn, but the result must still pass
  // through folder 2. An opaque blue member over the transparent background then keeps its colour
  // and ends with alpha 128.
  o.targetLayerID = d.L(1)->ID();
  const TBpp32 p = RasterComposite(d.engine, o).PixelGet(1, 1);
  EXPECT_EQ(p.b, 255);
  EXPECT_EQ(p.a, 128) << "merged with the outer folder's opacity";
}

TEST(RasterEdges, TargetPassThroughFolderAtTopLevelCompositesItsMembersAlone) {
  Doc d(20, 20);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP, 2}, {LAYER_FOLDER}});
  d.L(0)->img32.PixelSet(1, 1, RasterPx(0xFFFF0000u));
  d.L(1)->img32.PixelSet(2, 2, RasterPx(0xFF00FF00u));
  d.L(2)->SetAlpha(50);  // a target's own opacity folds in like any pass-through folder
  CRasterizeOption o = Transparent();
  // At top level there is no outer buffer to go through. Layer 0 stays out because it is not in
  // the target, and the opaque green member comes out with the folder's opacity of 50 as its
  // alpha.
  o.targetLayerID = d.L(2)->ID();
  const CImage32 out = RasterComposite(d.engine, o);
  EXPECT_EQ(out.PixelGet(1, 1), TBpp32{});
  EXPECT_EQ(out.PixelGet(2, 2).g, 255);
  EXPECT_EQ(out.PixelGet(2, 2).a, 50);
}

TEST(RasterEdges, IgnoredTextStillDrawsItsMaterials) {
  Doc d(40, 40);
  d.Build({{LAYER_TEXT}});
  d.L(0)->img32.PixelSet(5, 5, RasterPx(0xFF00FF00u));
  CImage32 material(4, 4);
  material.Fill(RasterPx(0xFF0000FFu));
  CDizovLayerOverlayProp place;
  place.SetImg(20, 20, 1, 1, 0);
  d.L(0)->Overlay().AddImg(-1, material, place, true);
  // A fatal check: if the image had not been attached, the expectations below would say nothing
  // about materials. The material is a separate overlay image, while (5, 5) is in the text layer's
  // own pixels, which ignoreText drops.
  ASSERT_TRUE(d.L(0)->Overlay().Exists());
  CRasterizeOption o;
  o.ignoreText = true;
  const CImage32 out = RasterComposite(d.engine, o);
  EXPECT_EQ(out.PixelGet(5, 5), RasterPx(kRasterWhite));
  EXPECT_EQ(out.PixelGet(20, 20), RasterPx(0xFF0000FFu));
}

TEST(RasterEdges, MaskedVectorLayerLandsAtTheSameDocumentPixelsInSlicesAndTiles) {
  Doc d(300, 300);
  d.Build({{LAYER_VECTOR}});
  CDizovVector* v = d.engine.AddVector(d.L(0), -1);
  ASSERT_NE(v, nullptr);
  v->prop.type = VECTOR_RECT;
  v->prop.color = RasterPx(0xFF0000FFu);
  v->prop.visible = true;
  v->SetRect(20, 100, 230, 60);
  CDizovLayerMask* m = d.L(0)->CreateMask(300, 300);
  // Without this offset the pattern below would still look plausible, so the numbers matter: 3 + 5
  // = 8 is not a multiple of 3, and a compositor that ignored the offset would hide different
  // pixels.
  m->SetOffset(3, 5);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) m->image.PixelSet(x, y, TBpp16{uint16_t((x * 7 + y * 13) % 3 == 0 ? 0xFFFF : 0)});
  CRasterizeOption o;
  const CImage32 whole = RasterComposite(d.engine, o);
  CImage32 tile(128, 128);
  // Counts the rectangle's blue pixels while comparing. Without the check after the loops, two
  // all-white results would agree and the test would prove nothing.
  int drawn = 0;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // The same buffer is reused for the nine tiles. The last column and row cover just 44
      // document pixels (256 to 299), so the loops stop at the document's edge and do not look at
      // the rest of the tile.
      d.engine.Raster()->RasterizeTile(&tile, &o, c, r);
      for (int y = 0; y < 128 && r * 128 + y < 300; ++y)
        for (int x = 0; x < 128 && c * 128 + x < 300; ++x) {
          ASSERT_EQ(tile.PixelGet(x, y), whole.PixelGet(c * 128 + x, r * 128 + y)) << c << " " << r;
          drawn += whole.PixelGet(c * 128 + x, r * 128 + y) == RasterPx(0xFF0000FFu);
        }
    }
  }
  EXPECT_GT(drawn, 1000);
  // One piece as the reference: a single 300-row slice.
  CImage32 one(300, 300);
  d.engine.Raster()->RasterizeSlice(&one, nullptr, &o, 0, 0);
  EXPECT_EQ(Pixels(one), Pixels(whole));
  // Into a 64-bit-only target the same pixels show.
  CImage64 one64(300, 300);
  // Either target pointer of RasterizeSlice may be null. Here the 32-bit one is, so the 64-bit
  // path has to produce the picture on its own.
  d.engine.Raster()->RasterizeSlice(nullptr, &one64, &o, 0, 0);
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 300; x += 5) ASSERT_EQ(Bpp32(one64.PixelGet(x, y)), whole.PixelGet(x, y)) << x << " " << y;
}

TEST(RasterEdges, BothDepthsFollowTheSameDecisions) {
  std::mt19937 rng(21);
  Doc d(80, 140);
  // One small document that needs several decisions: layer 2 clips to layer 1, and layer 3 goes
  // through the buffer of folder 4, which gets normal mode and opacity 200 below.
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP, 4}, {LAYER_FOLDER}});
  for (int i : {0, 1, 2, 3}) RasterFillRandom(d.L(i), rng);
  d.L(2)->SetClipping(true);
  d.L(4)->SetMode(BLEND_NORMAL);
  d.L(4)->SetAlpha(200);
  CRasterizeOption o;
  CImage32 s32(80, 140);
  CImage64 s64(80, 140);
  // Both targets are filled by one call, so the two depths see the same layers, options and slice.
  d.engine.Raster()->RasterizeSlice(&s32, &s64, &o, 0, 0);
  int off = 0;
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 80; ++x) {
      const TBpp32 a = s32.PixelGet(x, y), b = Bpp32(s64.PixelGet(x, y));
      // The 64-bit path rounds less along a chain of four blends; a different decision would
      // differ by far more.
      const bool bad = std::abs(a.r - b.r) > 4 || std::abs(a.g - b.g) > 4 || std::abs(a.b - b.b) > 4 ||
                       std::abs(a.a - b.a) > 4;
      // Reports the first bad pixel only; off counts the others, so a broad mismatch does not
      // flood the log.
      if (bad && off == 0) ADD_FAILURE() << x << " " << y << " " << std::hex << a.Value() << " " << b.Value();
      off += bad;
    }
  EXPECT_EQ(off, 0);
}

// A slice whose first layers are flat cells over all of it is filled once with their blend
// instead of cleared and drawn over: the same document with those cells as tiles of the same
// pixels takes the plain path and must give the same pixels at both depths.
TEST(RasterLaws, FlatCellsOverTheWholeSliceEqualTheSamePixelsInTiles) {
  // One configuration of the bottom two layers. Layer 2 is random in every case, so there is also
  // something ordinary drawn above the cells.
  struct Case {
    uint32_t flat, second;  // the bottom layer's cell colour; the next layer's, 0 = random
    TBlendMode mode;
    uint8_t alpha;
    int ofsX, ofsY;
    bool clipAbove, mask;
    uint32_t bg;
  };
  // The first row is the plain case and most of the others change little from it: an opaque
  // background, half-transparent cells, other modes and opacities, offsets that move the cell
  // edges away from the slice edges, a clipped layer above, a mask, and at the end a fully
  // transparent cell.
  const Case cases[] = {
      {kRasterWhite, 0, BLEND_NORMAL, 255, 0, 0, false, false, 0},
      {kRasterWhite, 0, BLEND_NORMAL, 255, 0, 0, false, false, kRasterWhite},
      {0x80336699u, 0xFF204060u, BLEND_NORMAL, 255, 0, 0, false, false, 0},
      {kRasterWhite, 0x7F10A0F0u, BLEND_MUL, 255, 0, 0, false, false, 0xFF808080u},
      {0xFF123456u, 0, BLEND_SCREEN, 128, 0, 0, false, false, 0xC0FFEE00u},
      {kRasterWhite, 0, BLEND_NORMAL, 255, -5, 3, false, false, 0},
      {kRasterWhite, 0, BLEND_NORMAL, 255, -130, -70, false, false, 0},
      {kRasterWhite, 0, BLEND_NORMAL, 255, 0, 0, true, false, 0},
      {kRasterWhite, 0xFF00FF00u, BLEND_NORMAL, 255, 0, 0, false, true, 0},
      {0u, 0, BLEND_NORMAL, 255, 0, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    // Reseeded per case, so a case keeps its pixels when rows are added or removed before it.
    std::mt19937 rng(7);
    Doc flat(300, 200), tiled(300, 200);
    for (Doc* d : {&flat, &tiled}) {
      d->Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
      d->L(0)->SetMode(c.mode);
      d->L(0)->SetAlpha(c.alpha);
      d->L(0)->SetOffset(c.ofsX, c.ofsY);
      d->L(1)->SetClipping(c.clipAbove);
    }
    for (int k : {0, 1}) {
      const uint32_t colour = k == 0 ? c.flat : c.second;
      // Colour 0 means random pixels for layer 1 only. For layer 0 it is a real value, the
      // transparent cell of the last case, which is why k is tested too.
      if (k == 1 && colour == 0) {
        RasterFillRandom(flat.L(1), rng);
        tiled.L(1)->img32.CopyAligned(0, 0, flat.L(1)->img32);
        continue;
      }
      for (Doc* d : {&flat, &tiled}) {
        CImageTile32& img = d->L(k)->img32;
        for (int r = 0; r < img.Rows(); ++r)
          for (int col = 0; col < img.Columns(); ++col) {
            // The colour is set first in both documents. TileAlloc then gives the tiled one real
            // tiles, so the pixels are equal and only the storage differs. Allocating before
            // setting the colour could leave a flat cell again.
            img.SetTileColor(col, r, RasterPx(colour));
            if (d == &tiled) {
              ASSERT_NE(img.TileAlloc(col, r), nullptr);
            }
          }
      }
    }
    RasterFillRandom(flat.L(2), rng);
    tiled.L(2)->img32.CopyAligned(0, 0, flat.L(2)->img32);
    if (c.mask) {
      for (Doc* d : {&flat, &tiled}) {
        CDizovLayerMask* m = d->L(0)->CreateMask(300, 200);
        // From column 218 the value passes 65535 and wraps (218 * 300 + 136 = 65536 becomes 0).
        // The unsigned conversion is well defined, and both documents get the same mask.
        for (int y = 0; y < 200; ++y)
          for (int x = 0; x < 300; ++x) m->image.PixelSet(x, y, TBpp16{uint16_t(x * 300 + y)});
      }
    }
    CRasterizeOption o;
    o.bgColor = RasterPx(c.bg);
    for (const int offsetX : {0, -128}) {
      for (int slice = 0; slice < 4; ++slice) {
        // The width 172 is 300 - 128, so at offset -128 the buffer ends at the document's right
        // edge, while at offset 0 it ends in the middle of a tile.
        CImage32 a32(172, 64), b32(172, 64);
        CImage64 a64(172, 64), b64(172, 64);
        flat.engine.Raster()->RasterizeSlice(&a32, &a64, &o, slice, offsetX);
        tiled.engine.Raster()->RasterizeSlice(&b32, &b64, &o, slice, offsetX);
        // c is a reference into the array, so the pointer difference is the index of the case. A
        // loop that copied the cases would break this.
        const std::string at = "case " + std::to_string(&c - cases) + ", slice " +
                               std::to_string(slice) + ", x " + std::to_string(offsetX);
        EXPECT_EQ(FirstDiff(Pixels(a32), Pixels(b32), 172), "equal") << at;
        int off = 0;
        // The 64-bit values are compared exactly, without the tolerance used between depths,
        // because both sides run at the same depth and should blend the same values.
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 172; ++x) off += a64.PixelGet(x, y).Value() != b64.PixelGet(x, y).Value();
        EXPECT_EQ(off, 0) << at << " (64-bit)";
      }
    }
  }
}

// ---- Strip loops of the entry points ----

TEST(RasterEntries, RowRangeAdmitsTheStripsThatMeetIt) {
  struct Row {
    int top, height;
    std::vector<int> strips;  // composited strips
  };
  // Strips are 128 rows high and one that merely touches the range's top is admitted too: rows 128
  // to 137 lie in strip 1, yet strip 0, which ends at 128, is composited as well. For the same
  // reason a top of 256 brings in strip 1.
  const Row rows[] = {{130, 10, {1}}, {128, 10, {0, 1}}, {0, 1, {0}}, {256, 44, {1, 2}}};
  for (const Row& r : rows) {
    Doc d(40, 300);
    d.Build({{LAYER_32BPP}});
    CImageTile32 out;
    out.Resize(40, 300);
    CRasterizeOption o;  // opaque white wherever a strip was composited
    d.engine.Raster()->Rasterize(&out, &o, r.top, r.height, nullptr);
    for (int k = 0; k < 3; ++k) {
      // The probe is the first row of a strip. For top 130 that is row 128, outside the requested
      // rows, so the test also shows that an admitted strip is written as a whole and a rejected
      // one stays untouched.
      const bool expected = std::find(r.strips.begin(), r.strips.end(), k) != r.strips.end();
      EXPECT_EQ(out.PixelGet(0, 128 * k), expected ? RasterPx(kRasterWhite) : TBpp32{})
          << r.top << " strip " << k;
    }
  }
}

TEST(RasterEntries, TiledWholeDocumentIsOptimisedAndEqualsThePlainForm) {
  std::mt19937 rng(3);
  // 300 leaves a partial last strip of 44 rows, and 256 is an exact multiple of the strip height,
  // where an off-by-one would add or lose a strip.
  for (const int h : {300, 256}) {
    Doc d(200, h);
    d.Build({{LAYER_32BPP}});
    // Only the top left 100 by 100 pixels are painted, so tile (0, 0) has to stay allocated, while
    // tile (1, 1) is uniformly transparent and should come out flat, with a null pointer.
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) d.L(0)->img32.PixelSet(x, y, RasterPx(0xFF000000u | rng()));
    const CRasterizeOption o = Transparent();
    CImageTile32 tiled;
    tiled.Resize(200, h);
    d.engine.Raster()->Rasterize(&tiled, &o);
    EXPECT_EQ(Pixels(tiled), Pixels(RasterComposite(d.engine, o))) << h;
    EXPECT_EQ(tiled.Tile(1, 1), nullptr) << "uniform tiles stay flat";
    EXPECT_NE(tiled.Tile(0, 0), nullptr);
  }
}

TEST(RasterEntries, PrintBandsAndDensity) {
  Doc d(150, 200);
  d.Build({{LAYER_32BPP}});
  d.L(0)->img32.PixelSet(10, 130, RasterPx(0xFF000000u));
  d.L(0)->img32.PixelSet(11, 130, RasterPx(0x80000000u));
  CRasterizeOption o = Transparent();
  CImageTile32 band;
  // Band 1 starts at document row 128, so document row 130 is band row 2. The band keeps its full
  // 128 rows although only 72 are left in the document. Band 2 would start at 256, past the end,
  // and returns false.
  EXPECT_TRUE(d.engine.Raster()->RasterizePrint(&band, 1, &o));
  EXPECT_EQ(band.Width(), 150);
  EXPECT_EQ(band.Height(), 128);
  EXPECT_EQ(band.PixelGet(10, 2), RasterPx(0xFF000000u));
  EXPECT_FALSE(d.engine.Raster()->RasterizePrint(&band, 2, &o));
  CImageTile8 density;
  density.Resize(150, 200);
  // The 8-bit target receives ink density: for black pixels it equals their alpha, so opaque gives
  // 255, alpha 0x80 gives 128 and an empty pixel gives 0.
  d.engine.Raster()->Rasterize(&density, &o, 0, 200, nullptr);
  EXPECT_EQ(density.PixelGet(10, 130).v, 255);
  EXPECT_EQ(density.PixelGet(11, 130).v, 128);
  EXPECT_EQ(density.PixelGet(12, 130).v, 0);
}

TEST(RasterEntries, RasterizeLayerCopiesOwnPixelsOrAFolderAlone) {
  Doc d(60, 60);
  d.Build({{LAYER_1BPP}, {LAYER_TEXT}, {LAYER_32BPP, 3}, {LAYER_FOLDER}, {LAYER_32BPP}});
  d.L(0)->SetColor(RasterPx(0xFFFF0000u));
  d.L(0)->img1.PixelSet(2, 2, TBpp1{1});
  d.L(1)->img32.PixelSet(2, 2, RasterPx(0xFF00FF00u));
  d.L(2)->img32.PixelSet(4, 4, RasterPx(0xFF0000FFu));
  d.L(3)->SetMode(BLEND_NORMAL);
  d.L(3)->SetAlpha(10);
  d.L(3)->SetClipping(true);  // the folder clips into layer 1: ignored while alone
  CImageTile32 out;
  d.engine.Raster()->RasterizeLayer(&out, d.L(0));
  EXPECT_EQ(out.PixelGet(2, 2), RasterPx(0xFF000000u)) << "a red 1-bit layer copies as black";
  // out still holds the black pixel from the previous call at this position, so an empty result
  // also proves that old content is cleared.
  d.engine.Raster()->RasterizeLayer(&out, d.L(1));
  EXPECT_EQ(out.PixelGet(2, 2), TBpp32{}) << "text layers give an empty image";
  // Drawing a folder alone means ignoring its clipping for the length of the call. The snapshot
  // lets the loop below check that clipping and masking flags are back as they were on all five
  // layers.
  const std::vector<CDizovLayerProp> before = d.engine.GetLayerProperties();
  d.engine.Raster()->RasterizeLayer(&out, d.L(3));
  EXPECT_EQ(out.PixelGet(4, 4).b, 255);
  // The folder's own opacity is kept here, unlike in RasterizeLayerFast, which the next test
  // expects to give full opacity.
  EXPECT_EQ(out.PixelGet(4, 4).a, 10);
  for (int i = 0; i < d.engine.LayerNum(); ++i) {
    EXPECT_EQ(d.L(i)->Clipping(), before[size_t(i)].clipping) << i;
    EXPECT_EQ(d.L(i)->Masking(), before[size_t(i)].masking) << i;
  }
}

TEST(RasterEntries, RasterizeLayerFastGivesAFolderAtFullOpacity) {
  Doc d(60, 200);
  d.Build({{LAYER_32BPP, 1}, {LAYER_FOLDER}});
  d.L(1)->SetMode(BLEND_NORMAL);
  d.L(1)->SetAlpha(100);
  d.L(0)->img32.PixelSet(5, 150, RasterPx(0xFF0000FFu));
  CImageTile32 out;
  RasterizeLayerFast(d.L(1), &out, &d.engine, nullptr);
  EXPECT_EQ(out.PixelGet(5, 150), RasterPx(0xFF0000FFu));
  // The folder is drawn at full opacity although its setting is 100, so the setting itself must be
  // intact afterwards; a lost value would alter the user's document.
  EXPECT_EQ(d.L(1)->Alpha(), 100);
  d.L(1)->SetClipping(true);
  // The folder's one member now masks, but there is no layer below it to act on. It must be left
  // out, and its flag must survive the call along with the folder's clipping and opacity.
  d.L(0)->SetMasking(true);
  RasterizeFolderForTransformFast(1, &out, &d.engine, nullptr);
  EXPECT_EQ(out.PixelGet(5, 150).a, 0) << "a masking member with no base is left out";
  EXPECT_EQ(d.L(1)->Alpha(), 100);
  EXPECT_TRUE(d.L(1)->Clipping());
  EXPECT_TRUE(d.L(0)->Masking());
  RasterizeFolderForTransformFast(0, &out, &d.engine, nullptr);  // not a folder: nothing
}

TEST(RasterEntries, SelectedLayersAndRestoredVisibility) {
  Doc d(20, 20);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  d.L(0)->img32.PixelSet(1, 1, RasterPx(0xFFFF0000u));
  d.L(1)->img32.PixelSet(2, 2, RasterPx(0xFF00FF00u));
  d.L(1)->SetVisible(false);
  d.L(2)->img32.PixelSet(3, 3, RasterPx(0xFF0000FFu));
  CImageTile32 out;
  out.Resize(20, 20);
  const CRasterizeOption o = Transparent();
  // The list holds layer indexes and overrules visibility both ways: hidden layer 1 is drawn and
  // visible layer 0 is not. The flags must be back to their old values afterwards.
  d.engine.Raster()->RasterizeSelected(&out, {1, 2}, &o);
  EXPECT_EQ(out.PixelGet(1, 1), TBpp32{});
  EXPECT_EQ(out.PixelGet(2, 2), RasterPx(0xFF00FF00u));
  EXPECT_EQ(out.PixelGet(3, 3), RasterPx(0xFF0000FFu));
  EXPECT_TRUE(d.L(0)->Visible());
  EXPECT_FALSE(d.L(1)->Visible());
}

TEST(RasterEntries, Rasterize2LeavesNoAllocatedZeroTile) {
  Doc d(300, 300);
  d.Build({{LAYER_32BPP}, {LAYER_8BPP}});
  // Turned on so that a checker pattern written into the result would be noticed: tile (2, 0) has
  // no layer content and must still come out unallocated.
  d.engine.checkerBG = true;
  d.L(0)->img32.PixelSet(10, 10, RasterPx(0xFF00FF00u));
  d.L(1)->img8.PixelSet(200, 200, TBpp8{255});
  CImageTile32 out;
  out.Resize(300, 300);
  CRasterizeOption o;
  d.engine.Raster()->Rasterize2(&out, &o);
  EXPECT_EQ(out.PixelGet(10, 10), RasterPx(0xFF00FF00u));
  EXPECT_EQ(out.PixelGet(200, 200), RasterPx(0xFF000000u));
  for (int r = 0; r < out.Rows(); ++r)
    for (int c = 0; c < out.Columns(); ++c) {
      const CImage32* t = out.Tile(c, r);
      // A null tile is the wanted form of an empty one. An allocated tile must contain at least
      // one pixel that is not zero.
      EXPECT_TRUE(t == nullptr || !t->IsFlat(TBpp32{})) << c << " " << r;
    }
  EXPECT_EQ(out.Tile(2, 0), nullptr);
}

TEST(RasterEntries, TraceGoesToTheDumperFromSlotZeroOnly) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmio_raster_trace";
  // The directory name is fixed, so files left by an earlier run have to go first; the test counts
  // the files it finds.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Doc d(20, 20);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  d.L(1)->SetClipping(true);
  d.L(1)->SetVisible(false);
  CDizovDebugImage::SetFolder(dir.wstring() + L"/");
  CDizovDebugImage::SetEnabled(true);
  CImage32 s(20, 20);
  const CRasterizeOption o;
  // The last argument is the slot. Slots 1 and -1 run before slot 0, and since only one file may
  // exist at the end, neither of them can have written one.
  d.engine.Raster()->RasterizeSlice(&s, nullptr, &o, 0, 0, 1);
  d.engine.Raster()->RasterizeSlice(&s, nullptr, &o, 0, 0, -1);
  d.engine.Raster()->RasterizeSlice(&s, nullptr, &o, 0, 0, 0);
  // Tracing is a global switch. It goes off before the first fatal assertion, so a failure cannot
  // leave it on for later tests.
  CDizovDebugImage::SetEnabled(false);
  std::vector<std::filesystem::path> files;
  for (const auto& f : std::filesystem::directory_iterator(dir)) files.push_back(f.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].filename().string().find("_rasterize.txt"), std::string::npos);
  std::ifstream in(files[0]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Layer 1 is hidden, so its part has no draw line, yet it still merges the clipping buffer. This
  // is the trace of the rule that a hidden last member closes its group.
  const std::vector<std::string> expected = {
      "*** Layer Index: 0 ***", "Type: Bitmap", "Clipping Buffer Created", "Merge Type: 3 (Base)",
      "Draw 32 bpp", "", "*** Layer Index: 1 ***", "Type: Bitmap", "Merge Type: 1 (Clip)",
      "Merge Clipping Buffer: 0"};
  EXPECT_EQ(lines, expected);
  std::filesystem::remove_all(dir);
}

TEST(RasterEdges, HalftoneTextAndGammaSwitches) {
  Doc d(20, 20);
  d.Build({{LAYER_8BPP}, {LAYER_TEXT}});
  d.L(0)->prop.halftoneType = THalftoneType(1);
  d.L(0)->img8.PixelSet(1, 1, TBpp8{255});  // density where the halftone pattern is empty
  d.L(0)->img1.PixelSet(2, 2, TBpp1{1});    // a halftone dot where the density is empty
  d.L(1)->img32.PixelSet(5, 5, RasterPx(0xFF00FF00u));
  CRasterizeOption o;
  const CImage32 out = RasterComposite(d.engine, o);
  EXPECT_EQ(out.PixelGet(1, 1), RasterPx(kRasterWhite));
  EXPECT_EQ(out.PixelGet(2, 2), RasterPx(0xFF000000u));
  EXPECT_EQ(out.PixelGet(5, 5), RasterPx(0xFF00FF00u));
  // With the halftone ignored, the layer falls back to its 8-bit density, so the two probes swap:
  // the dense pixel turns black and the halftone dot disappears.
  o.ignoreHalftone = true;
  o.ignoreText = true;
  const CImage32 ignoring = RasterComposite(d.engine, o);
  EXPECT_EQ(ignoring.PixelGet(1, 1), RasterPx(0xFF000000u));
  EXPECT_EQ(ignoring.PixelGet(2, 2), RasterPx(kRasterWhite));
  EXPECT_EQ(ignoring.PixelGet(5, 5), RasterPx(kRasterWhite));

  // Linear-light blending changes a half-covered pixel; the switch is read per call.
  Doc g(20, 20);
  g.Build({{LAYER_32BPP}});
  g.L(0)->img32.PixelSet(1, 1, RasterPx(0x80000000u));
  const TBpp32 plain = RasterComposite(g.engine, CRasterizeOption()).PixelGet(1, 1);
  // A process-wide setting, switched back right after the one composite that needs it. The last
  // expectation of the test confirms that the earlier result returns.
  CDizov::SetLayerGamma(true);
  const TBpp32 linear = RasterComposite(g.engine, CRasterizeOption()).PixelGet(1, 1);
  CDizov::SetLayerGamma(false);
  EXPECT_NE(plain, linear);
  EXPECT_EQ(RasterComposite(g.engine, CRasterizeOption()).PixelGet(1, 1), plain);
}

TEST(RasterEdges, ForTransformDrawsOnlyBitmapLayersAndFoldersOfTheTarget) {
  Doc d(20, 20);
  d.Build({{LAYER_32BPP, 3}, {LAYER_TEXT, 3}, {LAYER_32BPP, 3}, {LAYER_FOLDER}});
  d.L(3)->SetMode(BLEND_NORMAL);
  d.L(0)->img32.PixelSet(1, 1, RasterPx(0xFFFF0000u));
  d.L(1)->img32.PixelSet(2, 2, RasterPx(0xFF00FF00u));
  d.L(2)->img32.PixelSet(3, 3, RasterPx(0xFF0000FFu));
  d.L(2)->SetDraft(true);  // drafts count as shown for a transform
  CRasterizeOption o = Transparent();
  o.targetLayerID = d.L(3)->ID();
  // Restricts drawing inside the target folder: the text member is skipped, while the draft bitmap
  // is drawn although showDraft is not set.
  o.forTransform = true;
  const CImage32 out = RasterComposite(d.engine, o);
  EXPECT_EQ(out.PixelGet(1, 1), RasterPx(0xFFFF0000u));
  EXPECT_EQ(out.PixelGet(2, 2), TBpp32{});
  EXPECT_EQ(out.PixelGet(3, 3), RasterPx(0xFF0000FFu));
}

TEST(RasterEntries, AnimationFramesAndTheirBackground) {
  Doc d(40, 40);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  d.L(0)->img32.PixelSet(1, 1, RasterPx(0xFFFF0000u));  // background
  d.L(1)->img32.PixelSet(2, 2, RasterPx(0xFF00FF00u));
  d.L(2)->img32.PixelSet(3, 3, RasterPx(0xFF0000FFu));
  // Makes layer 0 the shared background, which is drawn under the requested frame. The other
  // frames stay out, so asking for frame 1 must not show layer 2.
  d.engine.Animation()->baseLayer = true;
  CImageTile32 out;
  RasterAnimation(&out, &d.engine, {0, 1, 2}, 1, 0);
  EXPECT_EQ(out.PixelGet(1, 1), RasterPx(0xFFFF0000u));
  EXPECT_EQ(out.PixelGet(2, 2), RasterPx(0xFF00FF00u));
  EXPECT_EQ(out.PixelGet(3, 3), TBpp32{});
  d.L(0)->SetVisible(false);
  RasterAnimation(&out, &d.engine, {0, 1, 2}, 1, 0);
  EXPECT_EQ(out.PixelGet(1, 1), TBpp32{}) << "a hidden background leaves the frame alone";
  EXPECT_EQ(out.PixelGet(2, 2), RasterPx(0xFF00FF00u));
  d.L(2)->SetVisible(false);
  RasterAnimation(&out, &d.engine, {0, 1, 2}, 2, 0);
  EXPECT_EQ(out.PixelGet(3, 3), TBpp32{}) << "a hidden frame empties the destination";
  RasterAnimation(&out, &d.engine, {0, 1, 2}, 7, 0);  // no such frame: nothing happens
  d.engine.checkerBG = true;
  // Black at alpha 128 over a white checker cell leaves 255 - 128 = 127 in the colour channels and
  // full alpha. The check allows 1 for rounding.
  out.PixelSet(4, 4, RasterPx(0x80000000u));
  RasterAnimationBG(&out, &d.engine);
  EXPECT_EQ(out.PixelGet(0, 0), RasterPx(kRasterWhite));
  EXPECT_EQ(out.PixelGet(4, 4).a, 255);
  EXPECT_NEAR(out.PixelGet(4, 4).r, 127, 1);
}

// ---- Parallel slices: identical to serial at every thread limit ----

void BuildBusyDocument(Doc& d, std::mt19937& rng) {
  // Combines the features that keep state between layers: a masking layer, a clipping pair inside
  // a normal folder, a folder mask with an offset, and four pixel depths. State shared by mistake
  // between parallel slices would be likely to show up in such a document.
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_8BPP}, {LAYER_32BPP, 5}, {LAYER_32BPP, 5},
           {LAYER_FOLDER}, {LAYER_1BPP}, {LAYER_64BPP}});
  for (int i : {0, 1, 3, 4}) RasterFillRandom(d.L(i), rng);
  // The steps leave gaps, so these layers have both covered and empty pixels next to each other.
  for (int y = 0; y < d.engine.Height(); y += 3)
    for (int x = 0; x < d.engine.Width(); x += 2) {
      d.L(2)->img8.PixelSet(x, y, TBpp8{uint8_t(rng())});
      d.L(6)->img1.PixelSet(x, y, TBpp1{uint8_t(rng() & 1)});
      d.L(7)->img64.PixelSet(x, y, TBpp64::FromValue((uint64_t(rng() & 0xFFFF) << 48) | rng()));
    }
  d.L(1)->SetMode(BLEND_OVERLAY);
  d.L(2)->SetMasking(true);
  d.L(2)->SetColor(RasterPx(0xFF3050A0u));
  d.L(4)->SetClipping(true);
  d.L(4)->SetMode(BLEND_SCREEN);
  d.L(5)->SetMode(BLEND_MUL);
  d.L(5)->SetAlpha(180);
  d.L(6)->SetColor(RasterPx(0xFFA03010u));
  d.L(7)->SetAlpha(90);
  CDizovLayerMask* m = d.L(5)->CreateMask(d.engine.Width(), d.engine.Height());
  m->SetOffset(-9, 4);
  for (int y = 0; y < m->Height(); y += 2)
    for (int x = 0; x < m->Width(); ++x) m->image.PixelSet(x, y, TBpp16{uint16_t(rng())});
}

// RasterizeFast at each thread limit, every batch handed to workers, against the serial strips.
void ExpectParallelEqualsSerial(CDizovEngine& e, CRasterizeOption o, std::initializer_list<int> limits) {
  // The serial reference is computed before the threshold changes.
  const std::vector<uint32_t> serial = Pixels(RasterComposite(e, o));
  // Sets the process-wide limit below which work runs serially and returns the previous one, which
  // is put back at the end. At 0 even tiny batches go to the workers. The checks in the loop are
  // non-fatal, so the restoring call is reached when pixels differ.
  const int64_t old = NSetRunSerialBelowNs(0);
  for (const int threads : limits) {
    testing_threads::ThreadLimit limit(threads);
    CImageTile32 out;
    out.Resize(e.Width(), e.Height());
    RasterizeFast(&out, nullptr, &e, &o, nullptr);
    EXPECT_EQ(FirstDiff(Pixels(out), serial, e.Width()), "equal") << threads << " threads";
  }
  NSetRunSerialBelowNs(old);
}

TEST(RasterThreads, SlicesTilesAndParallelRunsGiveIdenticalPixels) {
  std::mt19937 rng(99);
  // Neither side is a multiple of 128, so the right column is 44 pixels wide and the bottom row 77
  // high.
  Doc d(300, 333);
  BuildBusyDocument(d, rng);
  CRasterizeOption o;
  CImage32 oneStrip(300, 333);
  // A target as tall as the document makes slice 0 the whole picture, composited in one piece with
  // no seams. Everything else in this test is compared with it.
  d.engine.Raster()->RasterizeSlice(&oneStrip, nullptr, &o, 0, 0);
  const std::vector<uint32_t> reference = Pixels(oneStrip);
  EXPECT_EQ(Pixels(RasterComposite(d.engine, o)), reference) << "as 128-row slices";
  CImage32 tile(128, 128);
  for (int r = 0; r * 128 < 333; ++r)
    for (int c = 0; c * 128 < 300; ++c) {
      d.engine.Raster()->RasterizeTile(&tile, &o, c, r);
      for (int y = 0; y < 128 && r * 128 + y < 333; ++y)
        for (int x = 0; x < 128 && c * 128 + x < 300; ++x)
          ASSERT_EQ(tile.PixelGet(x, y).Value(), reference[size_t((r * 128 + y) * 300 + c * 128 + x)]);
    }
  // Every batch handed to the workers, however small it looks.
  struct Handed {
    // Restored by the destructor because the loops below use fatal assertions, which return from
    // the test at once and would skip a plain call at the end.
    int64_t old = NSetRunSerialBelowNs(0);
    ~Handed() { NSetRunSerialBelowNs(old); }
  } handed;
  for (const int threads : {1, 2, 16}) {
    testing_threads::ThreadLimit limit(threads);
    for (const bool withCallback : {false, true}) {
      CImageTile32 out;
      out.Resize(300, 333);
      CImageTile8 density;
      density.Resize(300, 333);
      // The unary plus turns the lambda into a function pointer, so both branches of the
      // conditional have a common type. The callback returns true to let the run continue;
      // returning false would cancel it.
      RasterizeFast(&out, &density, &d.engine, &o,
                    withCallback ? +[](CCallbackInfo) { return true; } : nullptr);
      EXPECT_EQ(FirstDiff(Pixels(out), reference, 300), "equal") << threads << " threads, callback " << withCallback;
      CImageTile8 serialDensity;
      serialDensity.Resize(300, 333);
      d.engine.Raster()->Rasterize(&serialDensity, &o, 0, 333, nullptr);
      for (int y = 0; y < 333; y += 5)
        for (int x = 0; x < 300; x += 3) ASSERT_EQ(density.PixelGet(x, y), serialDensity.PixelGet(x, y));
    }
  }
}

TEST(RasterThreads, ColourPassRunsLastOnThe32BitTargetOnly) {
  // Gives an empty vector when the file cannot be opened, which is what the requirement check
  // below tests for.
  auto read = [](const char* path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
  };
  const std::vector<uint8_t> adobe = read("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
  const std::vector<uint8_t> srgb = read("/usr/share/color/icc/sRGB.icc");
  VELMIO_REQUIRE_PACKAGE("icc-profiles-free", !adobe.empty() && !srgb.empty());
  std::mt19937 rng(31);
  Doc d(90, 300);
  BuildBusyDocument(d, rng);
  CDizovEngineCMS& cms = *d.engine.CMS();
  ASSERT_TRUE(cms.OpenProfileRGB(adobe.data(), adobe.size()));
  ASSERT_TRUE(cms.OpenProfileDisp(srgb.data(), srgb.size()));
  cms.SetEnabled(true);
  CRasterizeOption plain, managed;
  managed.colorManage = true;
  CImage32 p32(90, 128), m32(90, 128);
  CImage64 p64(90, 128), m64(90, 128);
  d.engine.Raster()->RasterizeSlice(&p32, &p64, &plain, 1, 0);
  d.engine.Raster()->RasterizeSlice(&m32, &m64, &managed, 1, 0);
  // Transforms the unmanaged slice in place. Equality with the managed slice shows that colours
  // are converted once, after the blending, and not layer by layer. The 64-bit target must be the
  // same with and without the option.
  cms.TransformAuto(&p32);
  EXPECT_EQ(Pixels(m32), Pixels(p32)) << "the transform of the finished slice";
  for (int y = 0; y < 128; y += 3)
    for (int x = 0; x < 90; x += 2) ASSERT_EQ(m64.PixelGet(x, y), p64.PixelGet(x, y));
  // Parallel slices build nothing themselves and agree with the serial form.
  ExpectParallelEqualsSerial(d.engine, managed, {2, 16});
}

TEST(RasterThreads, TenSlicesDealtToFourThreadsEqualSerial) {
  std::mt19937 rng(7);
  // 1250 rows make nine full slices and a last one of 98 rows. The limits cover fewer threads than
  // slices, a number that does not divide ten evenly, and more threads than slices.
  Doc d(64, 1250);
  BuildBusyDocument(d, rng);
  ExpectParallelEqualsSerial(d.engine, CRasterizeOption(), {1, 2, 4, 16});
}

TEST(RasterThreads, CancelledRunStillUndoesTheTargetFlags) {
  Doc d(40, 600);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  d.L(1)->SetClipping(true);
  d.L(1)->SetDraft(true);
  testing_threads::ThreadLimit limit(2);
  CImageTile32 out;
  out.Resize(40, 600);
  CRasterizeOption o;
  // Drawing a target on its own means lifting its clipping and draft flags during the run. The
  // callback then cancels, and the flags must still be set again on that early way out.
  o.targetLayerID = d.L(1)->ID();
  RasterizeFast(&out, nullptr, &d.engine, &o, +[](CCallbackInfo) { return false; });
  EXPECT_TRUE(d.L(1)->Clipping());
  EXPECT_TRUE(d.L(1)->Draft());
}

// ---- Outside oracle: Pillow's alpha_composite of normal layers on white ----

TEST(RasterOracle, PillowAlphaCompositeOfNormalLayersOnWhite) {
  // Without Pillow the test ends here and compares nothing.
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  std::mt19937 rng(5);
  // The size and the layer count are repeated as literals in the Python script below, so both
  // places must change together.
  const int w = 64, h = 40, n = 4;
  Doc d(w, h);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmio_raster_pillow";
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, auto pixel) {
    std::ofstream f(dir / name, std::ios::binary);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TBpp32 p = pixel(x, y);
        // Writes the channels one by one in the order Pillow's RGBA mode reads them, so the files
        // do not depend on how TBpp32 is laid out in memory.
        const char px[4] = {char(p.r), char(p.g), char(p.b), char(p.a)};
        f.write(px, 4);
      }
  };
  // Each step is checked on its own: our composite of the layers below, with one more layer put
  // over it by Pillow, against our composite with that layer.
  std::vector<CImage32> ours;
  for (int i = 0; i < n; ++i) {
    RasterFillRandom(d.L(i), rng);
    write("l" + std::to_string(i) + ".rgba", [&](int x, int y) { return d.L(i)->img32.PixelGet(x, y); });
  }
  // Runs to n inclusive and yields n + 1 composites: o0 is the bare white background and ok holds
  // the lowest k layers. Pillow's result for step k is therefore compared with ours[k + 1].
  for (int k = 0; k <= n; ++k) {
    for (int i = 0; i < n; ++i) d.L(i)->SetVisible(i < k);
    ours.push_back(RasterComposite(d.engine, CRasterizeOption()));
    write("o" + std::to_string(k) + ".rgba", [&](int x, int y) { return ours.back().PixelGet(x, y); });
  }
  const std::string script =
      "import sys\nfrom PIL import Image\nd=sys.argv[1]\n"
      "rd=lambda n: Image.frombytes('RGBA',(64,40),open(d+'/'+n,'rb').read())\n"
      "for k in range(4):\n"
      "  out=Image.alpha_composite(rd('o%d.rgba'%k),rd('l%d.rgba'%k))\n"
      "  open(d+'/p%d.rgba'%k,'wb').write(out.tobytes())\n";
  {
    // The inner block closes the stream, which flushes the script to disk before Python opens it.
    std::ofstream s(dir / "c.py");
    s << script;
  }
  ASSERT_EQ(std::system(("/usr/bin/python3 " + (dir / "c.py").string() + " " + dir.string()).c_str()), 0);
  for (int k = 0; k < n; ++k) {
    std::ifstream in(dir / ("p" + std::to_string(k) + ".rgba"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), size_t(w * h * 4));
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TBpp32 p = ours[size_t(k + 1)].PixelGet(x, y);
        // Read as unsigned bytes because plain char may be signed, in which case 200 would come
        // back as -56 and spoil the difference.
        const uint8_t* q = reinterpret_cast<const uint8_t*>(&bytes[size_t((y * w + x) * 4)]);
        worst = std::max({worst, std::abs(p.r - q[0]), std::abs(p.g - q[1]), std::abs(p.b - q[2]),
                          std::abs(p.a - q[3])});
      }
    // One level covers the different rounding of the two blends. Since each step starts from our
    // own composite, such differences do not add up over the layers.
    EXPECT_LE(worst, 1) << "layer " << k;
  }
  std::filesystem::remove_all(dir);
}

// ---- Whole-document queries ----

TEST(RasterQueries, UsedColourFollowsVisibleContent) {
  Doc d(20, 20);
  d.Build({{LAYER_8BPP}, {LAYER_1BPP}});
  d.L(0)->SetColor(RasterPx(0xFF000000u));
  d.L(1)->SetColor(RasterPx(0xFFFFFFFFu));
  // Black and white layer colours both fit in 8 bits. One visible red layer raises the answer to
  // 32, and hiding it brings 8 back.
  EXPECT_EQ(d.engine.UsedColor(), 8);
  d.L(0)->SetColor(RasterPx(0xFFFF0000u));
  EXPECT_EQ(d.engine.UsedColor(), 32);
  EXPECT_TRUE(d.engine.IncludeColoredLayer());
  d.L(0)->SetVisible(false);
  EXPECT_EQ(d.engine.UsedColor(), 8);
  Doc v(20, 20);
  v.Build({{LAYER_VECTOR}});
  CDizovVector* o = v.engine.AddVector(v.L(0), -1);
  o->prop.type = VECTOR_IMAGE;
  o->prop.visible = true;
  o->prop.color = RasterPx(0xFF000000u);
  // An image object counts as full colour even though its colour property is black.
  EXPECT_EQ(v.engine.UsedColor(), 32);
  EXPECT_EQ(v.engine.VisibleVectorObjectNum(), 1);
  Doc red32(20, 20);
  red32.Build({{LAYER_32BPP}});
  red32.L(0)->SetColor(RasterPx(0xFFFF0000u));
  // A 32-bit layer's colour setting does not make it a coloured layer, unlike that of the 8-bit
  // layer above.
  EXPECT_FALSE(red32.engine.IncludeColoredLayer());
}

TEST(RasterQueries, FlagsFontsAndPropertySnapshots) {
  Doc d(20, 20);
  d.Build({{LAYER_32BPP}, {LAYER_VECTOR, 3}, {LAYER_64BPP}, {LAYER_FOLDER}});
  EXPECT_FALSE(d.engine.IncludeClip());
  d.L(2)->SetClipping(true);
  EXPECT_TRUE(d.engine.IncludeClip());
  EXPECT_TRUE(d.engine.Include64bpp());
  EXPECT_TRUE(d.engine.IncludeVectorLayer());
  EXPECT_FALSE(d.engine.IncludeTextLayer());
  EXPECT_EQ(d.engine.LayerNumWithoutFolder(), 3);
  d.L(1)->SetVisible(false);
  // The hidden member of folder 3 is a vector layer, so the folder reports nothing hidden, while
  // asking about layer 1 itself does.
  EXPECT_FALSE(d.engine.IncludeHiddenLayer(3)) << "only bitmap members count";
  EXPECT_TRUE(d.engine.IncludeHiddenLayer(1));
  EXPECT_FALSE(d.engine.HasOutsideCanvasPixel());
  d.L(0)->SetOffset(0, 1);
  EXPECT_TRUE(d.engine.HasOutsideCanvasPixel());

  CDizovVector* t = d.engine.AddVector(d.L(1), -1);
  t->prop.type = VECTOR_TEXT;
  t->Text().font = L"Serif";
  std::vector<std::wstring> fonts = {L"Serif"};
  // The list goes in with the font already present and must come back without a duplicate.
  d.engine.UsedFonts(fonts);
  EXPECT_EQ(fonts, std::vector<std::wstring>{L"Serif"});

  std::vector<CDizovLayerProp> props = d.engine.GetLayerProperties();
  props.pop_back();
  // A snapshot with fewer entries than the document has layers is refused. The complete one, taken
  // before the offset and the name change, is accepted and brings both back.
  EXPECT_FALSE(d.engine.SetLayerProperties(props));
  EXPECT_EQ(d.L(0)->OfsY(), 1);
  props = d.engine.GetLayerProperties();
  d.L(0)->SetOffset(0, 0);
  d.L(0)->SetName(L"changed");
  EXPECT_TRUE(d.engine.SetLayerProperties(props));
  EXPECT_EQ(d.L(0)->OfsY(), 1);
  EXPECT_EQ(d.L(0)->Name(), L"L0");
}

TEST(RasterQueries, ReferenceMarksAndVisibilitySnapshots) {
  Doc d(20, 20);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP, 3}, {LAYER_32BPP, 3}, {LAYER_FOLDER}, {LAYER_32BPP}});
  d.engine.SetLayerReferenced(3);
  // The mark was set on folder 3, and its member counts as referenced through it. An index past
  // the last layer gives false.
  EXPECT_TRUE(d.engine.LayerReferenced(1));
  EXPECT_FALSE(d.engine.LayerReferenced(0));
  EXPECT_FALSE(d.engine.LayerReferenced(99));
  std::vector<int> saved;
  d.engine.SaveLayerVisibles(saved);
  // Overwrites the visible flags so that just the marked folder and its members show. The caller
  // has to save the flags before this call and restore them afterwards, as done here.
  d.engine.BeforeReferenceRasterize();
  std::vector<int> now;
  d.engine.SaveLayerVisibles(now);
  EXPECT_EQ(now, (std::vector<int>{0, 1, 1, 1, 0}));
  d.engine.RestoreLayerVisibles(saved);
  now.clear();
  d.engine.SaveLayerVisibles(now);
  EXPECT_EQ(now, (std::vector<int>{1, 1, 1, 1, 1}));
  d.engine.ClearLayerReferenced();
  EXPECT_FALSE(d.engine.LayerReferenced(1));
}

TEST(RasterQueries, PsdLayerMaskIsTheMaskingLayerAbove) {
  Doc d(20, 20);
  d.Build({{LAYER_32BPP}, {LAYER_8BPP}, {LAYER_32BPP}});
  // Starts at a value the call is not expected to return, which proves that the output is written
  // even when no mask is found.
  int stencil = -1;
  EXPECT_EQ(d.engine.GetPsdLayerMask(d.L(0), &stencil), nullptr);
  EXPECT_EQ(stencil, 0);
  d.L(1)->SetMasking(true);
  d.L(1)->SetMaskingType(1);
  EXPECT_EQ(d.engine.GetPsdLayerMask(d.L(0), &stencil), d.L(1));
  EXPECT_EQ(stencil, 1);
  // Layer 2 is the top layer, so nothing above it can serve as its mask; the masking layer below
  // does not count.
  EXPECT_EQ(d.engine.GetPsdLayerMask(d.L(2), &stencil), nullptr);
}

}  // namespace
}  // namespace kelm::engine_test
