// Restore-and-end against restore then end: two documents built alike, one lift each, then one
// takes the copy and the end, the other the form that moves the backups' tiles back. Every layer
// must come out the same in everything a caller or the undo can read: the cells of each depth
// (pixels beyond the edge, flat colours, tiles, change counts), every pyramid level, bounds,
// thumbnails, the mask with its levels, and the floating state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/pixel/mipmap_tile.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/view/view_floating_record.h"

namespace kelm {
namespace floating_end_test {

constexpr int kEndW = 520, kEndH = 400;

struct EndDoc : engine_test::Doc {
  EndDoc() : engine_test::Doc(kEndW, kEndH) {}
  CDizovView view{&engine};
};

TBpp64 Any(std::mt19937& g, TBpp64*) {
  const uint32_t k = g() % 4;
  return TBpp64{uint16_t(g()), uint16_t(g()), uint16_t(g()), uint16_t(k == 0 ? 0 : k == 1 ? 65535 : g())};
}
TBpp32 Any(std::mt19937& g, TBpp32*) {
  const uint32_t k = g() % 4, v = uint32_t(g());
  return TBpp32::FromValue(k == 0 ? v & 0xFFFFFFu : k == 1 ? v | 0xFF000000u : v);
}
TBpp16 Any(std::mt19937& g, TBpp16*) { return TBpp16{uint16_t(g())}; }
TBpp8 Any(std::mt19937& g, TBpp8*) { return TBpp8{uint8_t(g())}; }
TBpp1 Any(std::mt19937& g, TBpp1*) { return TBpp1{uint8_t(g() & 1)}; }

// Random pixels over most of the image, and the cells a move must treat apart: a tile over a
// flat colour other than 0 (its colour differs from the backup's), a flat colour cell, a tile of
// zeros, and a tile whose upper rows are empty.
template <class Img>
void Dress(Img& img, std::mt19937& g) {
  using P = typename Img::PixelType;
  P* none = nullptr;
  for (int y = 20; y < 380; ++y)
    for (int x = 30; x < 500; ++x) img.PixelSet(x, y, Any(g, none));
  P colour = Any(g, none);
  if (tile_detail::Value(colour) == 0) colour = Any(g, none);
  img.SetTileColor(3, 2, colour);
  for (int y = 256; y < 300; ++y)
    for (int x = 384; x < 420; ++x) img.PixelSet(x, y, Any(g, none));
  img.SetTileColor(1, 2, colour);
  img.ClearTile(2, 1);
  img.TileAlloc(2, 1);
  img.ClearTile(1, 1);
  for (int y = 128 + 90; y < 256; ++y)
    for (int x = 128; x < 256; ++x) img.PixelSet(x, y, Any(g, none));
}

// The selection kinds: a tile-aligned rectangle (the lift's rectangle, one pixel wider on each
// side, starts on a cell of a layer without offset), a ragged one, a soft ellipse, everything,
// and none at all.
enum TEndSel { END_ALIGNED, END_RAGGED, END_SOFT, END_ALL, END_NONE };
const char* const kEndSelNames[] = {"aligned", "ragged", "soft", "everything", "none"};

uint8_t EndCoverage(TEndSel s, int x, int y) {
  switch (s) {
    case END_ALIGNED: return x >= 129 && x < 511 && y >= 129 && y < 383 ? 255 : 0;
    case END_RAGGED: return x >= 40 && x < 330 && y >= 35 && y < 300 ? 255 : 0;
    case END_SOFT: {
      const double dx = (x - 260) / 240.0, dy = (y - 200) / 180.0, r = std::sqrt(dx * dx + dy * dy);
      return r >= 1 ? 0 : r < 0.7 ? 255 : uint8_t(255 * (1 - r) / 0.3);
    }
    case END_ALL: return 255;
    case END_NONE: return 0;
  }
  return 0;
}

void EndSelect(CDizovEngine& e, TEndSel s) {
  if (s == END_NONE) return;
  CDizovSelect* sel = e.CurrentSelect();
  for (int y = 0; y < kEndH; ++y)
    for (int x = 0; x < kEndW; ++x) sel->mask.PixelSet(x, y, TBpp8{EndCoverage(s, x, y)});
  sel->OnUpdate();
}

template <class Mip>
void EndRecordLevels(Mip& mip, std::vector<uint8_t>& out) {
  for (int k = 1; k <= 10; ++k) floating_test::RecordCells(*mip.Level(k), out);
}

template <class Plain>
void RecordPlain(const Plain& p, std::vector<uint8_t>& out) {
  const auto* b = reinterpret_cast<const uint8_t*>(p.Pixels());
  if (b != nullptr) out.insert(out.end(), b, b + size_t(p.BytesPerRow()) * size_t(p.Height()));
}

void RecordLayer(CDizovLayer& l, std::vector<uint8_t>& out) {
  floating_test::RecordCells(l.img64, out);
  floating_test::RecordCells(l.img32, out);
  floating_test::RecordCells(l.img8, out);
  floating_test::RecordCells(l.img1, out);
  EndRecordLevels(l.mip64, out);
  EndRecordLevels(l.mip32, out);
  EndRecordLevels(l.mip8, out);
  EndRecordLevels(l.mip1, out);
  const NRECT b = l.BoundRect();
  const int r[4] = {b.x, b.y, b.width, b.height};
  out.insert(out.end(), reinterpret_cast<const uint8_t*>(r), reinterpret_cast<const uint8_t*>(r + 4));
  RecordPlain(l.thumb64, out);
  RecordPlain(l.thumb32, out);
  RecordPlain(l.thumb8, out);
  if (CDizovLayerMask* m = l.Mask()) {
    floating_test::RecordCells(m->image, out);
    EndRecordLevels(m->mip, out);
    RecordPlain(m->thumb, out);
  }
}

struct EndCase {
  const char* name;
  std::vector<engine_test::LayerPlan> plan;
  int maskMode;  // -1 none, 0 linked, 1 the mask alone
  int ofsX, ofsY;
};

// One lift of the case through the selection, ended one way or the other; the record of every
// layer and of the floating state afterwards.
std::vector<uint8_t> LiftAndEnd(const EndCase& c, TEndSel s, bool moveBack, int* lifted) {
  EndDoc d;
  d.Build(c.plan);
  std::mt19937 g(uint32_t(c.plan.size() * 31 + size_t(s)));
  for (int i = 0; i < d.engine.LayerNum(); ++i) {
    CDizovLayer* l = d.L(i);
    l->SetOffset(c.ofsX, c.ofsY);
    switch (l->Type()) {
      case LAYER_64BPP: Dress(l->img64, g); break;
      case LAYER_32BPP:
      case LAYER_PEN: Dress(l->img32, g); break;
      case LAYER_8BPP: Dress(l->img8, g); break;
      case LAYER_1BPP: Dress(l->img1, g); break;
      default: break;
    }
    if (c.maskMode >= 0 && l->TypeBrush()) {
      CDizovLayerMask* m = l->CreateMask(kEndW, kEndH, c.maskMode == 0 ? CDizovLayerProp::OP_LAYER : CDizovLayerProp::OP_MASK);
      if (m != nullptr) {
        l->Prop().maskLinked = c.maskMode == 0;
        Dress(m->image, g);
        m->OnUpdate();
      }
    }
    l->OnUpdate();
  }
  EndSelect(d.engine, s);
  CDizovViewFloating& f = *d.view.Floating();
  f.BeginMovePart(true);
  *lifted = f.Num();
  if (moveBack) {
    f.CancelMovePart();
  } else {
    f.RestoreFloating();
    f.EndTransform();
  }
  std::vector<uint8_t> out;
  for (int i = 0; i < d.engine.LayerNum(); ++i) RecordLayer(*d.L(i), out);
  const int state[4] = {f.Num(), f.TransformMode(), f.MovePart(), f.rect.x};
  out.insert(out.end(), reinterpret_cast<const uint8_t*>(state), reinterpret_cast<const uint8_t*>(state + 4));
  return out;
}

TEST(ViewFloatingEnd, MovingTheBackupsBackLeavesWhatTheCopyLeaves) {
  const EndCase cases[] = {
      {"64", {{LAYER_64BPP}}, -1, 0, 0},
      {"32", {{LAYER_32BPP}}, -1, 0, 0},
      {"8", {{LAYER_8BPP}}, -1, 0, 0},
      {"1", {{LAYER_1BPP}}, -1, 0, 0},
      {"pen", {{LAYER_PEN}}, -1, 0, 0},
      {"32, offset by whole cells", {{LAYER_32BPP}}, -1, -128, 128},
      {"64, ragged offset", {{LAYER_64BPP}}, -1, 5, -3},
      {"32 with a linked mask", {{LAYER_32BPP}}, 0, 0, 0},
      {"32, its mask alone", {{LAYER_32BPP}}, 1, 0, 0},
      {"folder", {{LAYER_64BPP, 5}, {LAYER_32BPP, 5}, {LAYER_8BPP, 5}, {LAYER_1BPP, 5}, {LAYER_PEN, 5}, {LAYER_FOLDER}},
       -1, 0, 0},
  };
  for (const EndCase& c : cases)
    for (const TEndSel s : {END_ALIGNED, END_RAGGED, END_SOFT, END_ALL, END_NONE}) {
      SCOPED_TRACE(std::string(c.name) + ", selection " + kEndSelNames[s]);
      int copied = 0, moved = 0;
      const std::vector<uint8_t> a = LiftAndEnd(c, s, false, &copied);
      const std::vector<uint8_t> b = LiftAndEnd(c, s, true, &moved);
      EXPECT_EQ(copied, 1);
      EXPECT_EQ(moved, 1);
      EXPECT_TRUE(a == b);
    }
}

}  // namespace floating_end_test
}  // namespace kelm
