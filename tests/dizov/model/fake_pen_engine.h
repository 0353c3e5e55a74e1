// A brush engine for pen-layer tests: one dab per stroke point, drawn as a filled square of the
// brush size in the stroke colour, with a red channel drawn from the seeded random generator so
// that repeatable dab seeds show. The tile operations keep a unified image of their own and touch
// only the tile they are given. At most dabsPerSlice dabs are drawn per slice.
#pragma once

#include <algorithm>
#include <atomic>
#include <vector>

#include "dizov/model/brush_engine_link.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/random.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/brush_info.h"

namespace pen_test {

using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;

// The state behind the opaque brush handle. The layer and copy pointers are borrowed from the
// caller of BindPen32 and must stay valid while the brush draws; the unified image belongs to the
// brush.
struct FakePenBrush {
  kelm::TBrushType type = kelm::TBrushType(0);
  kelm::CDizovBrushSymmetry symmetry;
  bool tmpEraser = false;
  Tile32* layer = nullptr;
  Tile32* copy = nullptr;
  Tile32 unified;
  int dpi = 0;
};

class FakePenEngine : public kelm::IDizovBrushEngine {
 public:
  // The default of 1073741824 is in effect no limit. A small value makes a stroke take several
  // slices.
  int dabsPerSlice = 1 << 30;
  // Being atomic, this count stays exact even if tiles are merged on several threads; slices is a
  // plain int and has no such protection.
  std::atomic<int> tilesDrawn{0};
  int slices = 0;

  // The handle is never a real CDizovBrush, only a FakePenBrush under another pointer type.
  // Handles must therefore come from Create of this class, and no other code may look inside them.
  static FakePenBrush* B(kelm::CDizovBrush* b) { return reinterpret_cast<FakePenBrush*>(b); }
  static const FakePenBrush* B(const kelm::CDizovBrush* b) {
    return reinterpret_cast<const FakePenBrush*>(b);
  }

  kelm::CDizovBrush* Create() override { return reinterpret_cast<kelm::CDizovBrush*>(new FakePenBrush); }
  // Deleting through the cast pointer runs the FakePenBrush destructor, which frees the unified
  // image but not the bound layers.
  void Destroy(kelm::CDizovBrush* b) override { delete B(b); }
  kelm::TBrushType Type(const kelm::CDizovBrush* b) const override { return B(b)->type; }
  void SetType(kelm::CDizovBrush* b, kelm::TBrushType t) override { B(b)->type = t; }
  kelm::CDizovBrushSymmetry Symmetry(const kelm::CDizovBrush* b) const override {
    return B(b)->symmetry;
  }
  void SetSymmetry(kelm::CDizovBrush* b, const kelm::CDizovBrushSymmetry& s) override {
    B(b)->symmetry = s;
  }
  void SetTmpEraser(kelm::CDizovBrush* b, bool on) override { B(b)->tmpEraser = on; }

  void GetFragList(kelm::CDizovBrush*, kelm::CBrushStroke* s, kelm::CDizovBrushUpdateInfo* info,
                   std::vector<kelm::CDizovBrushFragment>* out, kelm::CDirtyRect* dirty) override {
    // Half the brush size, so size 10 gives radius 5; a stroke without info gets radius 1.
    const double r = s->Info() != nullptr ? s->Info()->Size() * 0.5 : 1;
    for (const kelm::CStrokePoint& p : s->points) {
      kelm::CDizovBrushFragment f(s, info);
      f.x = p.x, f.y = p.y, f.radius = r;
      // One random number is drawn per point, in point order, so the same seed and the same points
      // give the same red values. The result is scaled to 0..1.
      f.dabRand[0] = kelm::NRand() / double(kelm::NRandMax());
      f.Update(f.x, f.y, f.radius);
      f.AddUpdate(dirty);
      out->push_back(f);
    }
  }
  void BindPen32(kelm::CDizovBrush* b, Tile32* layer, Tile32* copy, kelm::CDizovBrushDensity*,
                 int dpi) override {
    B(b)->layer = layer;
    B(b)->copy = copy;
    B(b)->dpi = dpi;
    // The unified image takes the layer's size so that both share coordinates. Binding has to come
    // before any drawing, and layer must not be null.
    B(b)->unified.Resize(layer->Width(), layer->Height());
  }
  static kelm::TBpp32 Color(const kelm::CDizovBrushFragment& f) {
    kelm::TBpp32 c = f.info->colorFore;
    // The fraction is cut off: 0.5 gives 127. The full alpha set next matters to MergeUnifiedTile,
    // which takes alpha 0 to mean "no dab here".
    c.r = uint8_t(f.dabRand[0] * 255);
    c.a = 255;
    return c;
  }
  // The pixels a dab covers: its square, inclusive ends.
  kelm::NRECT FragmentRect(kelm::CDizovBrush*, const kelm::CDizovBrushFragment& f) override {
    // With x 10 and radius 5 the square starts at 5 and is 15 - 5 + 1 = 11 wide, covering pixels 5
    // to 15.
    const int x0 = int(f.x - f.radius), y0 = int(f.y - f.radius);
    return kelm::NRECT(x0, y0, int(f.x + f.radius) - x0 + 1, int(f.y + f.radius) - y0 + 1);
  }
  static void Fill(Tile32* t, const kelm::NRECT& r, kelm::TBpp32 c) {
    for (int y = r.y; y < r.Bottom(); ++y)
      for (int x = r.x; x < r.Right(); ++x) t->PixelSet(x, y, c);
  }
  // The caller keeps the index between calls, so each slice goes on where the last one stopped.
  // With 5 dabs and a limit of 2 the index goes 2, 4, 0. The result says whether this slice drew
  // anything, so an empty list gives false.
  bool DrawFragList(kelm::CDizovBrush* b, std::vector<kelm::CDizovBrushFragment>* list, int* index,
                    int) override {
    ++slices;
    int drawn = 0;
    while (*index < int(list->size()) && drawn < dabsPerSlice) {
      const auto& f = (*list)[size_t(*index)];
      Fill(B(b)->layer, FragmentRect(b, f), Color(f));
      ++*index, ++drawn;
    }
    // Index 0 after a call that drew marks the end of the list; one more call would draw it again
    // from the start.
    if (*index >= int(list->size())) *index = 0;
    return drawn > 0;
  }
  void ClearUnifiedTile(kelm::CDizovBrush* b, const kelm::NRECT& tile) override {
    Fill(B(b)->layer, tile, kelm::TBpp32{});
    Fill(&B(b)->unified, tile, kelm::TBpp32{});
  }
  void DrawUnifiedTile(kelm::CDizovBrush* b, const kelm::CDizovBrushFragment& f,
                       const kelm::NRECT& tile) override {
    const kelm::NRECT r = FragmentRect(b, f);
    // Clipping to the tile keeps neighbouring tiles untouched. The layer itself changes only in
    // MergeUnifiedTile.
    Fill(&B(b)->unified, kelm::NRECT::And(&r, &tile), Color(f));
  }
  void MergeUnifiedTile(kelm::CDizovBrush* b, const kelm::NRECT& tile,
                        const kelm::CDizovBrushFragment&) override {
    for (int y = tile.y; y < tile.Bottom(); ++y) {
      for (int x = tile.x; x < tile.Right(); ++x) {
        const kelm::TBpp32 c = B(b)->unified.PixelGet(x, y);
        // Pixels that no dab covered are skipped, so the layer keeps what it had there.
        if (c.a != 0) B(b)->layer->PixelSet(x, y, c);
      }
    }
    // Emptying the tile keeps these dabs from being merged again into a later result.
    Fill(&B(b)->unified, tile, kelm::TBpp32{});
    ++tilesDrawn;
  }
};

// Registers the engine for one scope.
class EngineScope {
 public:
  explicit EngineScope(kelm::IDizovBrushEngine* e) { kelm::RegisterDizovBrushEngine(e); }
  // The destructor registers null, not whatever was registered before, so scopes must not be
  // nested. The engine is held by plain pointer and has to outlive the scope.
  ~EngineScope() { kelm::RegisterDizovBrushEngine(nullptr); }
};

}  // namespace pen_test
