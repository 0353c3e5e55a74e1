// RasterizeSlice: the one place where the rules of layer compositing live. Each layer's
// decisions (visibility, destination, routing, masks) are made once and then carried out for
// each target depth given, so the 32- and 64-bit paths can never disagree.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dizov/diag/debug_image.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_overlay.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

// The trace of per-layer decisions; only slot 0 hands it over, and only while dumping is on is
// it built at all.
class CTrace {
 public:
  explicit CTrace(bool on) : on_(on) {}
  bool On() const { return on_; }
  void Line(const std::string& s) {
    if (on_) lines_.push_back(s);
  }
  std::vector<std::string>& Lines() { return lines_; }

 private:
  bool on_;
  std::vector<std::string> lines_;
};

// A mask acting at document positions: mask pixel = document pixel - (ofsX, ofsY).
struct DocMask {
  const CImageTile16* image;
  int ofsX, ofsY;
};

// The list for a source whose pixel (0, 0) lies at document (originX, originY).
CBltRectMask MaskList(const std::vector<DocMask>& masks, int originX, int originY) {
  CBltRectMask list;
  list.masks.reserve(masks.size());
  for (const DocMask& m : masks) list.masks.push_back({m.image, originX - m.ofsX, originY - m.ofsY});
  return list;
}

enum TDrawKind { DRAW_NONE, DRAW_32, DRAW_64, DRAW_8, DRAW_1, DRAW_VECTOR };

// One target depth: its images and records. Img is CImage32 or CImage64.
template <class Img>
struct Depth {
  using P = TImagePixel<Img>;
  Img* target = nullptr;
  Img* dest = nullptr;  // the destination of the current layer (target or a folder buffer)
  Img* clip = nullptr;  // the clipping buffer of the current layer's group
  CBltInfo<P> merge, clipRec, mask, base;

  static constexpr bool k64 = std::is_same_v<Img, CImage64>;
  static P Wide(TBpp32 c) {
    if constexpr (k64) {
      return Bpp64(c);
    } else {
      return c;
    }
  }
  static typename CBltInfo<P>::TChannel Opacity(int a) {
    if constexpr (k64) {
      return uint16_t(a * 257);
    } else {
      return uint8_t(a);
    }
  }
  static typename CBltInfo<P>::TChannel Full() { return Opacity(255); }

  void Records(const CDizovEngine& e, const CDizovLayer& l, const CRasterizeOption& o, int alpha,
               int slot) {
    P color = Wide(l.Color());
    if (o.forceBlackWhite) color = e.IgnoredColor(color);
    if (o.forceBlack) color = k64 ? P::FromValue(0xFFFF000000000000ull) : P::FromValue(0xFF000000u);
    const bool gamma = CDizov::LayerGamma();
    for (CBltInfo<P>* r : {&merge, &clipRec, &mask, &base}) {
      *r = CBltInfo<P>();
      r->cacheSlot = slot;
      r->opacity = Opacity(alpha);
      r->color = color;
    }
    merge.type = l.MergeOp();
    merge.linear = gamma;
    clipRec.type = l.ClipOp();
    clipRec.linear = gamma;
    mask.type = l.MaskingType() == 1 ? BLT_SUB_ALPHA_I : BLT_SUB_ALPHA;
    base.type = BLT_NORMAL_DA;
  }

  // The destination and record of a merge type; null image when the group has no buffer.
  Img* Route(int mergeType, CBltInfo<P>** record) {
    switch (mergeType) {
      case 1:
        *record = &clipRec;
        return clip;
      case 2:
        *record = &mask;
        return clip;
      case 3:
        *record = &base;
        return clip;
      default:
        *record = &merge;
        return dest;
    }
  }

  // The target's uniform colour while nothing but flat cells covering all of it has been drawn
  // there: the target is filled once with it, at the first draw that needs its pixels, instead
  // of being cleared and then drawn over whole (a flat paper layer) at two writes a pixel.
  bool held = false;
  P heldColor{};
  void Hold(P c) {
    held = target != nullptr;
    heldColor = c;
  }
  void Settle() {
    if (!held) return;
    target->Fill(heldColor);
    held = false;
  }

  template <class S>
  void Draw(int mergeType, int x, int y, S& src, const CBltRectMask* list) {
    CBltInfo<P>* rec = nullptr;
    Img* d = Route(mergeType, &rec);
    if (d == nullptr) return;
    if constexpr (kIsTiledImage<S>) {
      // A layer with nothing in the slice's tile rows costs one look per tile row, not one per
      // pixel row: documents hold many mostly empty layers.
      if (SkipsEmptySource<TImagePixel<S>, P>(rec) && !SliceColored(src, y, d->Height())) return;
    }
    if (d == target && held) {
      if constexpr (kIsTiledImage<S> && std::is_same_v<TImagePixel<S>, P>) {
        // Without masks the record blends each pixel alone, so one pixel of the cell colour
        // over the held colour gives every pixel of the target.
        if (list == nullptr && FlatOver(src, -x, -y, d->Width(), d->Height())) {
          Img one;
          if (one.Resize(1, 1)) {
            one.Fill(heldColor);
            BltRect(rec, one, 0, 0, src, -x, -y, 1, 1, nullptr);
            heldColor = one.PixelGet(0, 0);
            return;
          }
        }
      }
      Settle();
    }
    BltRect(rec, *d, x, y, src, 0, 0, src.Width(), src.Height(), list);
  }

  // Whether the source rectangle at (sx, sy), w by h, lies inside src and all in flat cells of
  // one colour.
  template <class S>
  static bool FlatOver(const S& src, int sx, int sy, int w, int h) {
    if (sx < 0 || sy < 0 || w <= 0 || h <= 0 || sx + w > src.Width() || sy + h > src.Height()) {
      return false;
    }
    constexpr int N = S::kTileSize;
    const P c = src.Color(sx / N, sy / N);
    for (int r = sy / N; r <= (sy + h - 1) / N; ++r) {
      for (int k = sx / N; k <= (sx + w - 1) / N; ++k) {
        if (src.Tile(k, r) != nullptr || !(src.Color(k, r) == c)) return false;
      }
    }
    return true;
  }

  // Whether a cell of the source rows that land on target rows 0 .. height - 1 holds anything.
  template <class S>
  static bool SliceColored(const S& src, int y, int height) {
    const int r0 = std::max(0, -y), r1 = std::min(src.Height(), height - y);
    constexpr int N = S::kTileSize;
    for (int t = r0 / N; r0 < r1 && t <= (r1 - 1) / N; ++t) {
      if (src.IsLineColored(0, t * N, src.Width())) return true;
    }
    return false;
  }
};

// A plain buffer of the target's size, cleared to transparent black.
template <class Img>
void ResizeClear(Img* buffer, const Img* target) {
  if (buffer == nullptr || target == nullptr) return;
  buffer->Resize(target->Width(), target->Height());
  buffer->Fill(TImagePixel<Img>{});
}

// A folder's buffer merged into its routed destination; through its own mask when it has one.
template <class Img, class Tile>
void MergeFolder(Depth<Img>& d, int mergeType, Img* buffer, const std::vector<DocMask>& own,
                 int offsetX, int top) {
  if (buffer == nullptr) return;
  if (own.empty()) {
    d.Draw(mergeType, 0, 0, *buffer, nullptr);
    return;
  }
  // Masks thin tiled sources only: the buffer travels through a tiled copy.
  Tile copy;
  copy.Resize(buffer->Width(), buffer->Height());
  CBltInfo<TImagePixel<Img>> rec;
  rec.cacheSlot = d.merge.cacheSlot;
  rec.type = BLT_COPY;
  BltRect(&rec, copy, 0, 0, *buffer, 0, 0, buffer->Width(), buffer->Height());
  const CBltRectMask list = MaskList(own, -offsetX, -top);
  d.Draw(mergeType, 0, 0, copy, &list);
}

// The clipping buffer onto the destination with the base's mode at full opacity.
template <class Img>
void MergeClip(Depth<Img>& d, const CDizovLayer& base, int slot) {
  if (d.clip == nullptr || d.dest == nullptr) return;
  if (d.dest == d.target) d.Settle();
  CBltInfo<TImagePixel<Img>> rec;
  rec.cacheSlot = slot;
  rec.type = base.MergeOp();
  rec.opacity = Depth<Img>::Full();
  BltRect(&rec, *d.dest, 0, 0, *d.clip, 0, 0, d.clip->Width(), d.clip->Height());
}

const char* MergeTypeSuffix(int t) {
  switch (t) {
    case 1:
      return " (Clip)";
    case 2:
      return " (Mask)";
    case 3:
      return " (Base)";
    default:
      return "";
  }
}

}  // namespace

void CDizovEngineRaster::RasterizeSlice(CImage32* target32, CImage64* target64,
                                        const CRasterizeOption* option, int slice, int offsetX,
                                        int slot) const {
  if (option == nullptr || engine == nullptr) return;
  CDizovEngine& e = *engine;
  const CRasterizeOption& o = *option;
  const int bufSlot = slot < 0 ? 0 : slot;
  if (bufSlot >= CDizovLayer::kWorkers) return;

  // ---- Preparation ----
  int top = 0;
  Depth<CImage32> d32;
  Depth<CImage64> d64;
  if (target32 != nullptr) top = -slice * target32->Height();
  if (target64 != nullptr) top = -slice * target64->Height();
  d32.target = target32;
  d64.target = target64;
  d32.Hold(o.bgColor);
  d64.Hold(Bpp64(o.bgColor));
  const int sliceW = target64 != nullptr ? target64->Width() : target32 != nullptr ? target32->Width() : 0;
  const int sliceH = target64 != nullptr ? target64->Height() : target32 != nullptr ? target32->Height() : 0;
  CImageTile32 scratch;
  CTrace trace(slot == 0 && CDizovDebugImage::Enabled());
  e.InitFirstFolder(bufSlot);

  const int activeIndex = e.ActiveIndex();
  const CDizovLayer* active = e.LayerAt(activeIndex);
  const bool targeted = o.targetLayerID != -1;
  const CDizovLayer* target = nullptr;
  if (targeted) {
    target = e.FindLayerByID(o.targetLayerID);
    if (target == nullptr) {
      d32.Settle();
      d64.Settle();
      return;
    }
  }
  d32.dest = target32;
  d64.dest = target64;
  int through = -1;

  for (int i = 0; i < e.LayerNum(); ++i) {
    CDizovLayer& l = *e.LayerAt(i);
    // 1. Trace heading.
    if (trace.On()) {
      if (i > 0) trace.Line("");
      trace.Line("*** Layer Index: " + std::to_string(i) + " ***");
      trace.Line(std::string("Type: ") + (l.TypeBitmap() ? "Bitmap" : l.IsFolder() ? "Folder" : l.IsVector() ? "Vector" : ""));
    }
    // 2. The layer and its folders visible, or it closes a clipping group.
    bool broken = false;
    bool lvf = e.LayerVisibleFast(i, broken);
    e.ClippingLVF(i, lvf);
    if (!lvf) {
      trace.Line("LVF Ignored");
      continue;
    }
    // 3.
    bool visible = l.Visible();
    int alpha = l.Alpha();
    // 4. Target filter.
    if (i == through) {
      trace.Line("* Through Dest Folder");
    } else if (targeted && &l != target && !e.BelongFolder(i, o.targetLayerID)) {
      trace.Line("Unbelonged Layer");
      continue;
    }
    // 5. Clipping buffers of the group.
    int baseIndex = -1;
    d32.clip = nullptr;
    d64.clip = nullptr;
    if (target32 != nullptr) {
      d32.clip = e.ClipBuffer32(i, nullptr, &baseIndex, bufSlot);
      if (d32.clip == nullptr && !l.Base()) {
        trace.Line("Clip Buffer Not Found");
        continue;
      }
    }
    if (target64 != nullptr) {
      d64.clip = e.ClipBuffer64(i, nullptr, &baseIndex, bufSlot);
      if (d64.clip == nullptr && !l.Base()) {
        trace.Line("Clip Buffer Not Found");
        continue;
      }
    }
    if (const CDizovLayer* b = e.LayerAt(baseIndex); b != nullptr && !b->Visible()) {
      trace.Line("Clipping Base Invisible");
      continue;
    }
    // 6. Destination: the nearest normal folder's buffers, or the targets.
    int nextThrough = through;
    const int folder = e.FolderIndexThrough(i, &visible, &alpha, -1);
    if (folder < 0) {
      d32.dest = target32;
      d64.dest = target64;
    } else {
      CDizovLayer& f = *e.LayerAt(folder);
      trace.Line("Target Folder Index: " + std::to_string(folder));
      d32.dest = target32 != nullptr ? f.FolderBuffer32(bufSlot) : nullptr;
      d64.dest = target64 != nullptr ? f.FolderBuffer64(bufSlot) : nullptr;
      if (f.FirstFolder(bufSlot)) {
        ResizeClear(d32.dest, target32);
        ResizeClear(d64.dest, target64);
        f.SetFirstFolder(false, bufSlot);
        trace.Line("First Folder Init");
      }
      if (&l == target && l.ModeThrough()) {
        trace.Line("* FolderThroughIndex: " + std::to_string(folder));
        nextThrough = folder;
      }
    }
    // 7. Records.
    if (target32 != nullptr) d32.Records(e, l, o, alpha, slot);
    if (target64 != nullptr) d64.Records(e, l, o, alpha, slot);
    // 8. A base whose next sibling clips or masks starts a group.
    const bool groupStart = l.Base() && e.ClipBase(i);
    if (groupStart) {
      ResizeClear(d32.clip, target32);
      ResizeClear(d64.clip, target64);
      trace.Line("Clipping Buffer Created");
    }
    // 9. Shown.
    const bool draftOk = o.showDraft || !e.LayerDraft(i);
    bool shown;
    if (!targeted) {
      shown = visible && draftOk;
      if (shown && e.Animation()->Enabled() && !e.Animation()->LayerVisible(i)) shown = false;
    } else if (!o.forTransform) {
      shown = visible && draftOk;
    } else {
      shown = l.TypeBitmapOrFolder() && visible;
    }
    // 10. Routing.
    int mergeType = CDizov::MergeType(l.Clipping(), l.Masking(), groupStart);
    if (o.solo) mergeType = 0;
    if (trace.On()) trace.Line("Merge Type: " + std::to_string(mergeType) + MergeTypeSuffix(mergeType));
    // 11. Position.
    int x = l.OfsX() + offsetX, y = l.OfsY() + top;
    if (l.IsText()) {
      x += l.Text().OfsX();
      y += l.Text().OfsY();
    }
    // 12. Masks at document positions.
    std::vector<DocMask> masks;
    bool throughMasks = true;
    if (o.forTransform && active != nullptr && active->IsFolder() && active->ModeThrough()) {
      bool moveLayer = false, moveMask = false;
      active->OpLinked(moveLayer, moveMask);
      if (moveLayer && !moveMask) throughMasks = false;
    }
    if (throughMasks) {
      const std::vector<int32_t> folders = e.GetThroughFolderFast(i, targeted);
      if (!folders.empty()) trace.Line("ApplyThroughMask");
      for (const int32_t p : folders) {
        const CDizovLayer* pl = e.LayerAt(p);
        if (pl == nullptr || !pl->MergeMask()) continue;
        masks.push_back({&pl->Mask()->image, pl->Mask()->OfsX(), pl->Mask()->OfsY()});
        trace.Line("BltRectMask Added (ID): " + std::to_string(pl->ID()));
      }
    }
    bool ownLeftOut = false;
    if (o.forTransform) {
      ownLeftOut = i == nextThrough ||
                   (active != nullptr && active->IsFolder() && !active->ModeThrough() && &l == active);
    }
    std::vector<DocMask> own;
    if (l.MergeMask() && !ownLeftOut) {
      own.push_back({&l.Mask()->image, l.Mask()->OfsX(), l.Mask()->OfsY()});
      masks.push_back(own.back());
      trace.Line("ApplyDatMask");
    }
    const bool useMasks = !masks.empty();
    // 13. The layer's own pixels.
    const bool selectedOk = (!o.solo || i == activeIndex) && (!o.selectedOnly || e.LayerSelected(i));
    TDrawKind kind = DRAW_NONE;
    if (l.Type32()) kind = DRAW_32;
    if (l.Type64()) kind = DRAW_64;
    if (l.Is8Bpp()) kind = l.HalftoneType() != 0 && !o.ignoreHalftone ? DRAW_1 : DRAW_8;
    if (l.Is1Bpp()) kind = DRAW_1;
    if (l.IsVector()) kind = DRAW_VECTOR;
    if (l.UseEffect()) kind = DRAW_32;
    if (!shown) kind = DRAW_NONE;
    if (selectedOk && kind != DRAW_NONE) {
      const CBltRectMask list = MaskList(masks, x - offsetX, y - top);
      const CBltRectMask* lp = useMasks ? &list : nullptr;
      auto draw = [&](auto& src) {
        if (target32 != nullptr) d32.Draw(mergeType, x, y, src, lp);
        if (target64 != nullptr) d64.Draw(mergeType, x, y, src, lp);
      };
      switch (kind) {
        case DRAW_32:
          if (l.IsText() && o.ignoreText) {
            trace.Line("Skip 32 bpp");
          } else if (CImageTile32* src = l.Img32View(0)) {
            draw(*src);
            trace.Line("Draw 32 bpp");
          }
          break;
        case DRAW_64:
          if (CImageTile64* src = l.Img64View(0)) draw(*src);
          trace.Line("Draw 64 bpp");
          break;
        case DRAW_8:
          draw(l.img8);
          trace.Line("Draw 8 bpp");
          break;
        case DRAW_1:
          draw(l.img1);
          trace.Line("Draw 1 bpp");
          break;
        case DRAW_VECTOR: {
          scratch.Resize(sliceW, sliceH);
          scratch.Clear();
          for (int k = 0; k < l.Vector().Num(); ++k) {
            CDizovVector* v = l.Vector().Object(k);
            if (v == nullptr || !v->prop.visible) continue;
            CRenderVectorInfo info;
            info.originX = offsetX;
            info.originY = top;
            info.aa = l.AA();
            info.hideGuides = !o.forScreen;
            info.hideText = o.ignoreText;
            // Each call builds its own outlines: slices on other slots never share them.
            CDizovVectorCache cache;
            v->GetVectorCache(cache, &info);
            v->RenderObject(&scratch, &info, cache, 0, bufSlot);
          }
          // The scratch's origin is the slice origin.
          const CBltRectMask vlist = MaskList(masks, -offsetX, -top);
          const CBltRectMask* vp = useMasks ? &vlist : nullptr;
          if (target32 != nullptr) d32.Draw(mergeType, 0, 0, scratch, vp);
          if (target64 != nullptr) d64.Draw(mergeType, 0, 0, scratch, vp);
          trace.Line("Draw Vector");
          break;
        }
        case DRAW_NONE:
          break;
      }
    }
    // 14. Materials, at the document origin and without masks.
    if (selectedOk && shown && l.Overlay().Exists()) {
      if (target32 != nullptr) d32.Draw(mergeType, offsetX, top, l.Overlay().image, nullptr);
      if (target64 != nullptr) d64.Draw(mergeType, offsetX, top, l.Overlay().image, nullptr);
      trace.Line("Draw Layer Overlay");
    }
    // 15. The target layer goes straight to the targets.
    if (targeted && l.ID() == o.targetLayerID && !l.ModeThrough()) {
      trace.Line("Force Merge Folder");
      shown = true;
      d32.dest = target32;
      d64.dest = target64;
    }
    // 16. A folder that received members merges like one layer.
    if (l.IsFolder() && shown && !l.FirstFolder(bufSlot)) {
      if (target32 != nullptr) {
        MergeFolder<CImage32, CImageTile32>(d32, mergeType, l.FolderBuffer32(bufSlot), own, offsetX, top);
      }
      if (target64 != nullptr) {
        MergeFolder<CImage64, CImageTile64>(d64, mergeType, l.FolderBuffer64(bufSlot), own, offsetX, top);
      }
      trace.Line("Folder Merged");
    }
    // 17. The last member of a group merges the group's buffer.
    if (const int b = e.MergeClippingIndex(i); b >= 0) {
      const CDizovLayer& base = *e.LayerAt(b);
      if (target32 != nullptr) MergeClip(d32, base, slot);
      if (target64 != nullptr) MergeClip(d64, base, slot);
      trace.Line("Merge Clipping Buffer: " + std::to_string(b));
    }
    // 18.
    through = nextThrough;
  }

  d32.Settle();
  d64.Settle();
  // ---- Document overlays ----
  const CDizovEngineOverlay& overlays = *e.Overlay();
  for (int k = 0; k < overlays.OverlayNum(); ++k) {
    const COverlayImage* ov = overlays.Overlay(k);
    if (ov == nullptr) continue;
    auto& img = const_cast<CImageTile32&>(ov->image);
    if (target32 != nullptr) {
      CBltInfo<TBpp32> rec;
      rec.cacheSlot = slot;
      rec.type = BLT_NORMAL_DA;
      BltRect(&rec, *target32, ov->ofsX + offsetX, ov->ofsY + top, img, 0, 0, img.Width(), img.Height());
    }
    if (target64 != nullptr) {
      CBltInfo<TBpp64> rec;
      rec.cacheSlot = slot;
      rec.type = BLT_NORMAL_DA;
      BltRect(&rec, *target64, ov->ofsX + offsetX, ov->ofsY + top, img, 0, 0, img.Width(), img.Height());
    }
  }
  // ---- Colour management: the 32-bit target only ----
  if (o.colorManage && target32 != nullptr) ColorPass(target32);
  if (slot == 0 && trace.On()) CDizovDebugImage::Dump(trace.Lines(), L"rasterize");
}

}  // namespace kelm
