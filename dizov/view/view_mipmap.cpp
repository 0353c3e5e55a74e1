// The mipmap drawings: the whole canvas, one layer or one folder at a power-of-two reduction,
// read straight from the layers' pyramids.
#include "dizov/view/view_mipmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_draw_layer.h"
#include "dizov/view/view_draw_pos.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_rows.h"
#include "dizov/view/view_snap.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_mirror.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

using view_draw::CLayerRoute;
using view_draw::TDrawKind;

// Canvas coordinate p at zoom, as the drawings place things: floor(p * zoom).
int At(double p, double zoom) { return view_draw::DisplayPos(p, 0.0, zoom); }

// The level a zoom is drawn from, or -1 when layer images are not drawn at it: only an exact
// power of two down to 2^-9 leaves no residual scale.
int ExactLevel(double zoom) {
  // Zoom 0.25 gives level 2. Zoom 0.3 leaves residual 0.6 and zoom 2 leaves residual 2, so both
  // give -1.
  const CDizovViewInfo::TMipInfo m = CDizovViewInfo::MipInfoOf(zoom);
  return m.level >= 0 && m.residual == 1.0 ? m.level : -1;
}

TDrawKind DrawKindOf(const CDizovLayer& l, bool shown) {
  if (!shown) return view_draw::KIND_NONE;
  // An effect is shown from its 32-bit images whatever the layer's depth.
  if (l.UseEffect()) return view_draw::KIND_32;
  if (l.Type32() || l.IsVector()) return view_draw::KIND_32;
  if (l.Type64()) return view_draw::KIND_64;
  if (l.Is8Bpp()) return view_draw::KIND_8;
  if (l.Is1Bpp()) return view_draw::KIND_1;
  return view_draw::KIND_NONE;
}

// The target of layer i: dst, or the buffer of its nearest folder that is not pass-through,
// cleared on the slot's first use. Updates shown and alpha by the enclosing folders.
CImage32* TargetOf(CDizovEngine* e, int i, CImage32* dst, int bufSlot, bool* shown, int* alpha) {
  const int folder = e->FolderIndexThrough(i, shown, alpha, -1);
  // No buffering folder around the layer: it is composited straight onto dst.
  if (folder < 0) return dst;
  CDizovLayer& f = *e->LayerAt(folder);
  CImage32* buffer = f.FolderBuffer32(bufSlot);
  // The flag is raised by InitFirstFolder at the start of a drawing and lowered here by the first
  // member that arrives. A folder whose flag is still up therefore holds pixels of an earlier
  // drawing, which is why the callers test it before they composite the buffer.
  if (f.FirstFolder(bufSlot) && buffer != nullptr) {
    buffer->Resize(dst->Width(), dst->Height());
    buffer->Fill(TBpp32{});
    f.SetFirstFolder(false, bufSlot);
  }
  return buffer;
}

// The last member of a clipping group merges the whole group buffer onto the target.
void EndClipGroup(CDizovEngine* e, int i, const CLayerRoute& route, int slot) {
  const int b = e->MergeClippingIndex(i);
  // A negative index means that no group ends at layer i. The target can be null too, because
  // TargetOf returns a folder's buffer unchecked.
  if (b < 0 || route.clip == nullptr || route.target == nullptr) return;
  CBltInfo<TBpp32> rec;
  rec.cacheSlot = slot;
  // The group as a whole is blended with the mode of layer b, not with that of its last member.
  rec.type = e->LayerAt(b)->MergeOp();
  BltRect(&rec, *route.target, 0, 0, *route.clip, 0, 0, route.clip->Width(), route.clip->Height());
}

TBpp32 CheckerMean(TBpp32 a, TBpp32 b) {
  TBpp32 m = a;
  // The sum is formed as int, so it cannot wrap: 248 and 232 give 240. Alpha is left as in a.
  m.r = uint8_t((a.r + b.r) / 2);
  m.g = uint8_t((a.g + b.g) / 2);
  m.b = uint8_t((a.b + b.b) / 2);
  return m;
}

// The canvas size at zoom, whole pixels.
int Scaled(int n, double z) { return int(n * z); }

}  // namespace

void CDizovViewMisc::MipmapParam::SetHandCache(const CDizovView* view) {
  const CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  // Without a document the caller's values stay, so they must be set beforehand. The same holds
  // for bgColor when the background is transparent but there are no system settings.
  if (e == nullptr) return;
  if (!e->checkerBG) {
    bgColor = e->bgColor;
  } else if (const CDizovSystem* s = e->system; s != nullptr) {
    bgColor = e->checkerDark ? CheckerMean(s->checkerDark1, s->checkerDark2)
                             : CheckerMean(s->checkerLight1, s->checkerLight2);
  }
  showSelection = ShowSelectRegion(view->Floating());
  showDraft = true;
}

double CDizovViewMisc::GetSuitableMipmapZoom(const CDizovView* view, int w, int h) {
  const CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (e == nullptr) return 1.0;
  const double W = e->Width(), H = e->Height();
  if (W <= w && H <= h) return 1.0;
  double z = 1.0;
  // Bounded: a box of no pixels fits nothing.
  for (int k = 0; k < 64 && (W * z > w || H * z > h); ++k) z *= 0.5;
  // The loop ends at the first zoom that fits; one step back up gives a picture to be averaged
  // down instead of enlarged. A 1000 x 800 canvas in a 300 x 300 box fits at 0.25, so 0.5 is
  // returned.
  return std::min(1.0, 2.0 * z);
}

// Goes through the layers by rising index and sends each drawn one to dst, a folder buffer or a
// clipping group buffer; folders and groups are merged onward when their last part has been
// reached. Those buffers belong to the layers and are picked by slot, so drawings that run at the
// same time need different slots.
void CDizovViewMisc::DrawMipmap(CDizovView* view, CImage32* dst, double zoom,
                                const MipmapParam& param, int slot, int yOffset) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (dst == nullptr || e == nullptr) return;
  // A negative slot borrows the buffers of slot 0, while the calls that blend still receive the
  // negative value. Such a drawing must not overlap with one that uses slot 0.
  const int bufSlot = slot < 0 ? 0 : slot;
  if (bufSlot >= CDizovLayer::kWorkers) return;
  const int level = ExactLevel(zoom);
  const bool transparent = e->checkerBG;
  // With a transparent background the layers are composited onto empty pixels, and the colour is
  // merged in only after the last of them. Filling with the colour here would let the layers'
  // blend modes react to it.
  dst->Fill(transparent ? TBpp32{} : param.bgColor);
  e->InitFirstFolder(bufSlot);

  const CDizovEngineAnimation* anim = e->Animation();
  const bool animOn = anim != nullptr && anim->Enabled();
  for (int i = 0; i < e->LayerNum(); ++i) {
    CDizovLayer& l = *e->LayerAt(i);
    bool broken = false;
    bool lvf = e->LayerVisibleFast(i, broken);
    // May change the plain visibility answer for the sake of a clipping group. A layer that is
    // still off here is skipped whole, including the group merge at the end of the loop.
    e->ClippingLVF(i, lvf);
    if (!lvf) continue;
    CLayerRoute route;
    int baseIndex = -1;
    route.clip = e->ClipBuffer32(i, &route.clipDirty, &baseIndex, bufSlot);
    // A layer that is not a base depends on a group buffer; without one there is nothing to clip
    // it to.
    if (route.clip == nullptr && !l.Base()) continue;
    // baseIndex is still -1 when no base was reported, so this relies on LayerAt giving null for
    // it. Members of a group with a hidden base are left out.
    if (const CDizovLayer* b = e->LayerAt(baseIndex); b != nullptr && !b->Visible()) continue;
    // From here on, shown = false only suppresses the layer's own picture. The pass itself goes
    // on, so that a group buffer is still cleared and a finished group still merged.
    bool shown = l.Visible();
    int alpha = l.Alpha();
    route.target = TargetOf(e, i, dst, bufSlot, &shown, &alpha);
    route.Reset(l, alpha, slot, CDizov::LayerGamma());
    const bool groupStart = l.Base() && e->ClipBase(i);
    if (groupStart && route.clip != nullptr) {
      // The buffer may hold another drawing's pixels at another size, so the base empties it
      // before its members arrive.
      route.clip->Resize(dst->Width(), dst->Height());
      route.clip->Fill(TBpp32{});
      if (route.clipDirty != nullptr) route.clipDirty->SetNull();
    }
    route.mergeType = CDizov::MergeType(l.Clipping(), l.Masking(), groupStart);
    if (l.Draft() && !param.showDraft) shown = false;
    if (animOn && !anim->LayerVisible(i)) shown = false;

    int px = l.OfsX(), py = l.OfsY();
    if (l.IsText()) {
      px += l.Text().OfsX();
      py += l.Text().OfsY();
    }
    // Rounding down, not toward zero, keeps layers left of or above the canvas in step: -3 at zoom
    // 0.5 lands on -2. yOffset is added after the rounding, so a layer falls on the same row of
    // the whole picture in whichever band it is drawn.
    const int lx = At(px, zoom), ly = At(py, zoom) + yOffset;
    // Pass-through folders' masks, then the layer's own.
    CBltRectMask masks;
    for (const int32_t p : e->GetThroughFolderFast(i, false)) {
      CDizovLayer* f = e->LayerAt(p);
      if (f == nullptr || !f->MergeMask()) continue;
      const int fx = At(f->Mask()->OfsX(), zoom), fy = At(f->Mask()->OfsY(), zoom) + yOffset;
      // The offsets are the layer's position inside the mask: a layer at 40 with a mask at 30
      // starts reading at mask pixel 10.
      masks.masks.push_back({view_draw::MaskLevel(f->Mask(), level), lx - fx, ly - fy});
    }
    const bool maskOn = l.MergeMask();
    CImageTile16* ownMask = maskOn ? view_draw::MaskLevel(l.Mask(), level) : nullptr;
    const int mx = maskOn ? At(l.Mask()->OfsX(), zoom) : 0;
    const int my = maskOn ? At(l.Mask()->OfsY(), zoom) + yOffset : 0;
    if (maskOn) masks.masks.push_back({ownMask, lx - mx, ly - my});
    // Passes null instead of an empty list; the folder step below also uses this to tell whether
    // masks apply.
    const CBltRectMask* maskList = masks.masks.empty() ? nullptr : &masks;

    if (level >= 0) {
      view_draw::WithKindImage(l, DrawKindOf(l, shown), level, nullptr,
                               [&](auto& img) { route.Draw(lx, ly, img, maskList); });
      if (shown && l.Overlay().Exists()) {
        if (CImageTile32* img = l.Overlay().mipmap.Level(level)) route.Draw(0, yOffset, *img, maskList);
      }
    }
    // Relies on members having lower indexes than their folder, so that their pixels are in the
    // buffer by now. If the first-use flag is still up, no member was routed here in this drawing
    // and the old contents must not be shown.
    if (l.IsFolder() && shown && !l.FirstFolder(bufSlot)) {
      if (CImage32* buffer = l.FolderBuffer32(bufSlot)) {
        route.DrawFolderBuffer(*buffer, maskList != nullptr ? ownMask : nullptr, mx, my, nullptr, slot);
      }
    }
    // Comes after the folder buffer, because a folder can itself be the layer that completes the
    // group.
    EndClipGroup(e, i, route, slot);
  }
  if (transparent) dst->MergeColor(param.bgColor);

  // The selection in colour, as the display shows it.
  if (param.showSelection && level >= 0) view_draw::DrawSelectionColor(e, dst, level, 0, yOffset, slot);
}

// Job form of a band drawing: the thread index serves as the slot, which keeps the layers' buffers
// of concurrent jobs apart.
void CDrawMipmapTread::Func(void* job) {
  const auto* p = static_cast<const Param*>(GetTaskFuncParam(job));
  CDizovViewMisc::DrawMipmap(p->view, p->band, p->zoom, p->param, GetTaskFuncThreadIndex(job),
                             p->yOffset);
}

namespace {

// Bands of the fitted view cache per thread: on a busy machine a worker that loses its
// processor holds up at most a short band (500 x 500 at 8 threads: 3 a thread 0.61 ms, 5 0.53,
// 8 0.50), and each band costs only its layers' set-up. Bands keep at least kMinBandRows.
constexpr int kBandsPerThread = 8;
constexpr int kMinBandRows = 8;

}  // namespace

void CDizovViewMisc::DrawMipmapViewCacheMT(CDizovView* view, CImage32* dst, double zoom,
                                           const MipmapParam& param) {
  if (dst == nullptr || view == nullptr || view->Core() == nullptr) return;
  const int h = dst->Height();
  // More bands than threads, claimed one at a time: the layers seldom cover the page evenly,
  // and a worker that wakes late then takes fewer bands instead of holding up the others.
  const int t = std::clamp(NMaxThread(), 1, int(kRunMaxThread));
  // For 500 rows and 8 threads, 500 / 8 = 62 lies within 8 .. 64, so n is 62. The lower bound t
  // wins for a low image, whose bands then get fewer than kMinBandRows rows.
  const int n = t == 1 ? 1 : std::clamp(h / kMinBandRows, t, kBandsPerThread * t);
  // Rounded up so that the bands cover all rows: 500 rows in 62 bands give 9 rows each.
  const int c = (h + n - 1) / n;
  // An image without rows ends here, before c is used as a divisor.
  if (c <= 0) return;
  // Drawn in place: every band sets every pixel it is given, as a separate image would have
  // it, and the copies of separate bands into dst went on the calling thread alone.
  if (dst->ConsecutiveMemory() && dst->Pixels() != nullptr &&
      dst->BytesPerRow() == dst->Width() * 4) {
    // Rounding c up can leave fewer bands than n: 500 rows at 9 each make 56, the last of them
    // starting at row 495 with 5 rows.
    const int count = (h + c - 1) / c;
    NRunClaimed(count, 0, nullptr, [&](int64_t k, int slot) {
      const int y0 = int(k) * c;
      CImageRows band(*dst, y0, std::min(c, h - y0));
      // The offset -y0 moves the band's first row to row 0 of its image, while the zoom and
      // positions remain those of the whole picture.
      CDizovViewMisc::DrawMipmap(view, &band, zoom, param, slot, -y0);
    });
    return;
  }
  std::vector<CImage32> bands;
  bands.reserve(size_t(n));
  std::vector<CDrawMipmapTread::Param> jobs;
  for (int k = 0; k < n && k * c < h; ++k) bands.emplace_back(dst->Width(), c);
  // The addresses are taken only once bands is complete, since a vector that grows may move its
  // elements.
  for (size_t k = 0; k < bands.size(); ++k) {
    jobs.push_back({view, &bands[k], zoom, param, -int(k) * c});
  }
  // The lambda refers to locals and the copy below reads the bands, so this relies on the call
  // returning only after the last job is done.
  NRunClaimed(int64_t(jobs.size()), 0, nullptr, [&](int64_t k, int slot) {
    const CDrawMipmapTread::Param& p = jobs[size_t(k)];
    CDizovViewMisc::DrawMipmap(p.view, p.band, p.zoom, p.param, slot, p.yOffset);
  });
  for (size_t k = 0; k < bands.size(); ++k) dst->Blt(0, int(k) * c, &bands[k]);
}

void CDizovViewMisc::DrawThumbnail(CDizovEngine* engine, CImage32* out) {
  if (engine == nullptr || out == nullptr || out->Width() < 1 || out->Height() < 1) return;
  CDizovView tmp(engine);
  MipmapParam param;
  // The thumbnail of a transparent document is laid on white, not on a checker.
  param.bgColor = engine->checkerBG ? TBpp32::FromValue(0xFFFFFFFFu) : engine->bgColor;
  param.showSelection = false;
  param.showDraft = true;
  param.followMirror = true;
  // Drawn at the level and size the small preview would take for the thumbnail, into an image
  // of its own: the navigator's preview caches are neither saved, resized nor restored (their
  // copies cost more than the drawing), and DrawMipmap sets every pixel it is given.
  int pw = 1, ph = 1;
  const double scale = engine->PreviewSmallSize(out->Width(), out->Height(), &pw, &ph);
  // Takes the size that PreviewSmallSize reported along with the scale; the two belong together.
  // The stretch afterwards brings the picture to the size of out.
  CImage32 preview(pw, ph);
  DrawMipmap(&tmp, &preview, scale, param, -1, 0);
  Stretch(out, static_cast<const CImage32*>(&preview), 0, 0, out->Width(), out->Height(),
          STRETCH_AREA_COVER, nullptr);
}

void CDizovViewMisc::DrawMipmapLayer(CDizovView* view, CImage32* dst, int index, double zoom,
                                     TBpp32 bg) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (dst == nullptr || e == nullptr) return;
  const bool transparent = e->checkerBG;
  // An unknown index or a zoom without an exact level leaves just this background, with bg merged
  // in at the end.
  dst->Fill(transparent ? TBpp32{} : bg);
  e->InitFirstFolder(0);
  CDizovLayer* requested = e->LayerAt(index);
  const int level = ExactLevel(zoom);
  if (requested != nullptr && level >= 0) {
    const bool folder = requested->IsFolder();
    std::vector<CDizovLayerProp> saved;
    // The saved properties must go back through AfterRasterizeFolder below, so no return may be
    // added between the two calls.
    if (folder) saved = CDizovEngineRaster::BeforeRasterizeFolder(e, index);
    const int folderId = requested->ID();
    for (int i = 0; i < e->LayerNum(); ++i) {
      CDizovLayer& l = *e->LayerAt(i);
      // A single layer is drawn alone; a folder with its members.
      if (!folder && i != index) continue;
      // Folders pass even when they do not belong to the requested one: nested folders must hand
      // their buffers on, and so must those around it. An unrelated folder got no members, so its
      // first-use flag is still up and its buffer is not drawn.
      if (folder && !l.IsFolder() && !e->BelongFolder(i, folderId)) continue;
      const bool groupStart = l.Base() && e->ClipBase(i);
      bool broken = false;
      bool lvf = e->LayerVisibleFast(i, broken);
      e->ClippingLVF(i, lvf);
      // A group base goes on even when it is hidden, because its group buffer has to be cleared
      // for the members.
      if (!lvf && !groupStart) continue;
      CLayerRoute route;
      int baseIndex = -1;
      // A group base requested on its own is drawn although it is hidden; other hidden layers are
      // not.
      bool shown = l.Visible() || (!folder && groupStart);
      int alpha = l.Alpha();
      if (folder) {
        route.clip = e->ClipBuffer32(i, &route.clipDirty, &baseIndex, 0);
        if (route.clip == nullptr && !l.Base()) continue;
        route.target = TargetOf(e, i, dst, 0, &shown, &alpha);
        if (groupStart && route.clip != nullptr) {
          route.clip->Resize(dst->Width(), dst->Height());
          route.clip->Fill(TBpp32{});
          if (route.clipDirty != nullptr) route.clipDirty->SetNull();
        }
      } else {
        // A single layer bypasses folder and group buffers, since the folders that would pass them
        // on are not visited. It is therefore drawn without clipping and without the folders'
        // opacity.
        route.target = dst;
      }
      route.Reset(l, alpha, -1, CDizov::LayerGamma());
      route.mergeType = folder ? CDizov::MergeType(l.Clipping(), l.Masking(), groupStart) : 0;
      // Adds the offset of a move in progress, rounded to the nearest pixel with halves going up:
      // 2.5 becomes 3 and -2.5 becomes -2.
      int px = l.OfsX() + int(std::floor(l.MovingX() + 0.5));
      int py = l.OfsY() + int(std::floor(l.MovingY() + 0.5));
      if (l.IsText()) {
        px += l.Text().OfsX();
        py += l.Text().OfsY();
      }
      const int lx = At(px, zoom), ly = At(py, zoom);
      view_draw::WithKindImage(l, DrawKindOf(l, shown), level, nullptr,
                               [&](auto& img) { route.Draw(lx, ly, img, nullptr); });
      if (folder && l.IsFolder() && shown && !l.FirstFolder(0)) {
        if (CImage32* buffer = l.FolderBuffer32(0)) {
          route.DrawFolderBuffer(*buffer, nullptr, 0, 0, nullptr, -1);
        }
      }
      if (folder) EndClipGroup(e, i, route, -1);
    }
    if (folder) CDizovEngineRaster::AfterRasterizeFolder(saved, e);
  }
  if (transparent) dst->MergeColor(bg);
}

void CDizovViewMisc::DrawMipmapLayer(CDizovView* view, CImage32* dst, int index) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (dst == nullptr || e == nullptr) return;
  const double z = GetSuitableMipmapZoom(view, dst->Width(), dst->Height());
  // A long narrow canvas can shrink to less than a pixel, hence the minimum of 1. The stretch then
  // fills dst completely, so the caller has to choose its proportions to match the canvas.
  CImage32 tmp(std::max(1, Scaled(e->Width(), z)), std::max(1, Scaled(e->Height(), z)));
  DrawMipmapLayer(view, &tmp, index, z, TBpp32::FromValue(0xFFFFFFFFu));
  Stretch(dst, static_cast<const CImage32*>(&tmp), 0, 0, dst->Width(), dst->Height(),
          STRETCH_AREA_COVER, nullptr);
}

void CDizovViewMisc::GetLayerPropertyThumb(CDizovView* view, CDizovLayer* layer, CImage32& out) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (e == nullptr || layer == nullptr) return;
  if (layer->IsFolder()) {
    int index = -1;
    // DrawMipmapLayer wants an index, so the layer is looked up by its address. If it is not in
    // the document the index stays -1 and the result is plain background.
    for (int i = 0; i < e->LayerNum(); ++i) {
      if (e->LayerAt(i) == layer) index = i;
    }
    DrawMipmapLayer(view, &out, index);
    return;
  }
  CImage64 t64(out.Width(), out.Height());
  CImage16 t16(out.Width(), out.Height());
  CImage8 t8(out.Width(), out.Height());
  // The thumbnail is read below from the image that suits the layer's depth: out for 32 bits, t64
  // for 64 bits, and t8 for both 8 and 1 bit.
  layer->UpdateThumb(&t64, &out, &t16, &t8, true);
  const CDizovSystem* s = e->system;
  const int cell = CDizov::MagShift(s != nullptr ? int(s->checkerSize) : 16) / 2;
  const TBpp32 c1 = s != nullptr ? TBpp32(s->checkerLight1) : TBpp32::FromValue(0xFFF8F8F8u);
  const TBpp32 c2 = s != nullptr ? TBpp32(s->checkerLight2) : TBpp32::FromValue(0xFFE8E8E8u);
  if (layer->Type32() || layer->IsVector() || layer->IsPen()) {
    // out already holds the picture here, so the checker is merged into it; the other branches
    // paint a checker first and blend the thumbnail over it.
    out.MergeChecker(c1, c2, cell);
  } else if (layer->Type64()) {
    // The plain 64-bit image blends onto the screen-surface type.
    CImageViewWin32 board(t64.Width(), t64.Height());
    board.FillChecker(c1, c2, cell);
    CBltInfo<TBpp32> rec;
    rec.type = BLT_NORMAL_DA;
    BltRect(&rec, board, 0, 0, t64, 0, 0, t64.Width(), t64.Height());
    out.Copy(board);
  } else if (layer->Is8Bpp() || layer->Is1Bpp()) {
    out.Resize(t8.Width(), t8.Height());
    out.FillChecker(c1, c2, cell);
    CBltInfo<TBpp32> rec;
    rec.type = BLT_NORMAL;
    // The 8-bit thumbnail carries no colour of its own, so the layer's colour is supplied for the
    // blend.
    rec.color = layer->Color();
    BltRect(&rec, out, 0, 0, t8, 0, 0, t8.Width(), t8.Height());
  }
  // The document's area, when the layer does not cover exactly the canvas.
  const int lw = std::max(1, layer->Width()), lh = std::max(1, layer->Height());
  if (layer->OfsX() == 0 && layer->OfsY() == 0 && lw == e->Width() && lh == e->Height()) return;
  const double fx = double(out.Width()) / lw, fy = double(out.Height()) / lh;
  // The thumbnail spans the layer, so the canvas corner lies at minus the scaled layer offset. A
  // layer 200 wide at offset 50 in a 100 wide thumbnail has fx = 0.5 and x0 = -25; a 300 wide
  // canvas then measures 150, and the frame reaches past both sides.
  const int x0 = int(-(fx * layer->OfsX())), y0 = int(-(fy * layer->OfsY()));
  const int wd = int(e->Width() * fx), hd = int(e->Height() * fy);
  auto frame = [&](int x, int y, int w, int h, uint32_t argb) {
    const TBpp32 c = TBpp32::FromValue(argb);
    DrawLine(&out, x, y, x + w, y, c, 192);
    DrawLine(&out, x, y + h, x + w, y + h, c, 192);
    // The horizontal lines cover the corners and the vertical ones stop a pixel short, so corners
    // are not drawn twice.
    DrawLine(&out, x, y + 1, x, y + h - 1, c, 192);
    DrawLine(&out, x + w, y + 1, x + w, y + h - 1, c, 192);
  };
  frame(x0, y0, std::max(1, wd - 1), std::max(1, hd - 1), 0xFFFF0000u);
  // A white frame one pixel inside the red one: 3 less in size, because the outer frame already
  // takes 1 off and the inset costs one pixel on either side.
  frame(x0 + 1, y0 + 1, std::max(1, wd - 3), std::max(1, hd - 3), 0xFFFFFFFFu);
}

void CDizovViewMisc::GetViewCache(CDizovView* view, CImage32& out, int w, int h,
                                  const MipmapParam& param, double* zoomOut) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (e == nullptr) return;
  const double W = e->Width(), H = e->Height();
  double z = 1.0;
  for (int k = 0; k < 64 && (W * z > w || H * z > h); ++k) z *= 0.5;
  // Stored before the size check, so the caller gets the zoom even when out is left alone. Unlike
  // GetSuitableMipmapZoom this is the zoom that fits: 0.25 for 1000 x 800 in 300 x 300, giving 250
  // x 200.
  if (zoomOut != nullptr) *zoomOut = z;
  const int cw = Scaled(e->Width(), z), ch = Scaled(e->Height(), z);
  if (cw < 2 || ch < 2) return;
  out.Resize(cw, ch);
  CDizovView tmp(e);
  DrawMipmapViewCacheMT(&tmp, &out, z, param);
  // The bands are drawn unmirrored through a temporary view, so the mirror state is asked of the
  // caller's view and applied to the finished picture.
  if (view->Info()->UseMirror() && param.followMirror) Mirror(&out, nullptr, nullptr);
}

void CDizovViewMisc::GetViewCache(CDizovView* view, CImage32& out, int w, int h,
                                  double* zoomOut) {
  MipmapParam param;
  param.bgColor = TBpp32::FromValue(0xFFFFFFFFu);
  param.showSelection = false;
  param.showDraft = true;
  param.followMirror = true;
  // Comes last because it overrides the colour, selection and draft settings above; they remain in
  // force only where it finds no document or settings. followMirror is not touched by it.
  param.SetHandCache(view);
  GetViewCache(view, out, w, h, param, zoomOut);
}

void CDizovViewMisc::DisplayLayerPreview(CDizovView* view, int index, int position, int percent) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (e == nullptr) return;
  CImageViewWin32* cache = view->ViewCache();
  // The preview is painted on a copy, so the view image stays clean for the next call. With an
  // unknown index the bare copy is still pushed to the display.
  cache->Copy(*view->View());
  CDizovLayer* layer = e->LayerAt(index);
  if (layer != nullptr) {
    const int vw = view->View()->Width(), vh = view->View()->Height();
    const int pc = std::clamp(percent, 10, 100);
    const NRECT fit = FitRect(vw * pc / 100, vh * pc / 100, e->Width(), e->Height());
    const int bw = std::max(1, fit.width), bh = std::max(1, fit.height);
    int x = 10, y = 10;
    if (position >= 0 && position <= 8) {
      // Position 5 gives column 2 and row 1, the middle of the right edge. Values outside 0 .. 8
      // keep the top left corner, the same place as 0.
      const int col = position % 3, row = position / 3;
      x = col == 0 ? 10 : col == 1 ? vw / 2 - bw / 2 : vw - bw - 10;
      y = row == 0 ? 10 : row == 1 ? vh / 2 - bh / 2 : vh - bh - 10;
    }
    if (layer->IsFolder() || layer->IsText() || layer->TypeBitmap() || layer->IsVector()) {
      CDizovEngineAnimation* anim = e->Animation();
      const bool animOn = anim != nullptr && anim->Enabled();
      // Animation is off only while the box is drawn, then returns to its former state; a return
      // added in between would leave it off.
      if (anim != nullptr) anim->SetEnabled(false);
      CImage32 box(bw, bh);
      DrawMipmapLayer(view, &box, index);
      CBltInfo<TBpp32> rec;
      rec.type = BLT_NORMAL;
      rec.opacity = 240;
      cache->Blt(&rec, x, y, &box);
      if (anim != nullptr) anim->SetEnabled(animOn);
    }
    auto frame = [&](int inset, uint32_t argb) {
      const TBpp32 c = TBpp32::FromValue(argb);
      const int l = x + inset, t = y + inset, r = x + bw - 1 - inset, b = y + bh - 1 - inset;
      DrawLine(cache, l, t, r, t, c, 192);
      DrawLine(cache, l, b, r, b, c, 192);
      DrawLine(cache, l, t + 1, l, b - 1, c, 192);
      DrawLine(cache, r, t + 1, r, b - 1, c, 192);
    };
    frame(0, 0xFF000000u);
    // The active layer is marked by two red rings directly inside the black one.
    if (index == e->ActiveIndex()) {
      frame(1, 0xFFFF0000u);
      frame(2, 0xFFFF0000u);
    }
  }
  view->PushDisplay(cache);
}

}  // namespace kelm
