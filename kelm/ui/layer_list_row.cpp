// One row of the layer list: eye, thumbnail or folder icon, mask and link, the two text lines,
// the icons at the right and the folder preview.
#include <algorithm>
#include <cstdint>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/numeric.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/fill/draw_line.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/layer_list_view.h"
#include "kelm/ui/panel_frame.h"

namespace kelm {

namespace {

// Paints one row of the layer list into that row's own surface, back to front, so later steps
// cover earlier ones. DrawList leads and hands the thumbnail rectangle from DrawThumb on to
// DrawMask, which places the link square by it. NameText and DetailText compose the strings, which
// become 8-bit labels and get their colour only when blitted. For the hovered row the drawing also
// stores the thumbnail, mask and link rectangles in list coordinates, which the mouse handlers use
// for hit testing; moving an item here moves its click area too.
constexpr uint16_t kRowShiftKey = 0x10;
constexpr uint32_t kRowKeyColour = 0xFF0000FFu;  // icon pixels of this colour are holes

int RowM(int n) { return CDizov::MagInt(n); }
TBpp32 RowColour(uint32_t v) { return TBpp32::FromValue(v); }
std::wstring RowS(int id) { return S(TDizovString(id)); }

// Draws the whole source at x, y. The opacity is narrowed to 8 bits, so it must stay within 0 to
// 255; 256 would become 0. The key colour is filled in for every type, so BLT_KEY callers need not
// pass it.
template <class Src>
void RowBlit(CImage32& dst, int x, int y, const Src& src, TBltType type, TBpp32 colour, int opacity) {
  CBltInfo<TBpp32> rec;
  rec.type = type;
  rec.color = colour;
  rec.opacity = static_cast<uint8_t>(opacity);
  rec.keyColor = RowColour(kRowKeyColour);
  BltRect(&rec, dst, x, y, src, 0, 0, src.Width(), src.Height());
}

void RowDisc(CImage32& row, double cx, double cy, double r, uint32_t colour) {
  CCircleInfo<TBpp32> info;
  info.color = RowColour(colour);
  info.alpha = 255;
  FillCircle(&info, &row, CCirclePos{cx, cy, r});
}

bool RowHalftone(const CDizovLayer* l) {
  return l->Type() == LAYER_8BPP && l->HalftoneType() != HALFTONE_NONE;
}

}  // namespace

// Sizes up to 9999 stay in kB; above that, one MB counts as 1000 kB and the value is rounded to
// tenths in integers. 9999 gives "9999 kB", 10000 gives "10.0 MB", and 12350 becomes 124 tenths,
// hence "12.4 MB".
std::wstring CDizovViewLayer::SizeText(uint64_t kb) {
  if (kb > 9999) {
    const uint64_t tenths = (kb + 50) / 100;
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L" MB";
  }
  return std::to_wstring(kb) + L" kB";
}

std::wstring CDizovViewLayer::ModeLabel(TBlendMode mode) {
  // The folders' pass-through has a word of its own; every other mode is named as the layers
  // window's mode list names it.
  if (mode == BLEND_THROUGH) return RowS(112);
  return S(mode);
}

// Builds the first text line by appending tags and then putting markers in front. The compact list
// has no second line, so kind, masking and drawing time are added here only in that view; the
// detail view shows them through icons and DetailText. The layer must not be null; without a view
// the debug data and the frame count are left out.
std::wstring CDizovViewLayer::NameText(CDizovView* view, const CDizovLayer* l, int abs) const {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  const bool compact = !detailView_;
  const bool masking = l->Masking();
  const TLayerType kind = l->Type();
  std::wstring s = l->Name();
  if (CDizov::DebugLayerID() && e != nullptr) {
    // The debug text replaces the layer's name instead of extending it.
    s = L" [" + std::to_wstring(abs) + L"] id:" + std::to_wstring(l->ID()) + L" pid:" +
        std::to_wstring(l->ParentID()) + L" pidx:" + std::to_wstring(l->ParentIndex()) + L" eid:" +
        std::to_wstring(l->EditID());
    const int cbi = e->ClipBaseIndex(abs);
    if (cbi >= 0) s += L" cbi:" + std::to_wstring(cbi);
    if (l->OfsX() != 0 || l->OfsY() != 0) {
      s += L" L(" + std::to_wstring(l->OfsX()) + L"," + std::to_wstring(l->OfsY()) + L")";
    }
    if (const CDizovLayerMask* m = l->Mask(); m != nullptr && (m->ofsx != 0 || m->ofsy != 0)) {
      s += L" M(" + std::to_wstring(m->ofsx) + L"," + std::to_wstring(m->ofsy) + L")";
    }
    if (l->MovingX_Int() != 0 || l->MovingY_Int() != 0) {
      s += L" <" + std::to_wstring(l->MovingX_Int()) + L"," + std::to_wstring(l->MovingY_Int()) + L">";
    }
    const NRECT r = l->BoundRect();
    if (!r.IsNull()) {
      s += L" xywh [" + std::to_wstring(r.x) + L"," + std::to_wstring(r.y) + L", " +
           std::to_wstring(r.width) + L"," + std::to_wstring(r.height) + L"]";
    }
    int first = -1, last = -1;
    if (l->IsFolder() && e->FolderRange2(abs, &first, &last)) {
      s += L" range2 [" + std::to_wstring(first) + L"..." + std::to_wstring(last) + L"]";
    }
    // Each marker goes in front of the previous ones, so the last test comes first in the text: a
    // new, edited layer awaiting its histogram update begins with "* HN [".
    if (l->IsNew()) s = L"N" + s;
    if (l->ID() == e->copyLayerID) s = L"C" + s;
    if (l->NeedHistUpdate()) s = L"H" + s;
    if (l->IsEdited()) s = L"* " + s;
    if (!e->CheckLayerRelation(abs)) s = L"XXX " + s;
  }
  if (compact && masking) s += L" [" + RowS(l->MaskingTypeStencil() ? 5 : 4) + L"]";
  if (l->Overlay().Count() > 0) s += L" @" + std::to_wstring(l->Overlay().Count());
  // Frame counts appear only while animation is enabled, on layers without a parent, and not for
  // the usual single frame.
  if (e != nullptr && e->Animation() != nullptr && e->Animation()->Enabled() && l->NoParent() &&
      l->FrameNum() != 1) {
    s += L" (" + std::to_wstring(l->FrameNum()) + L"f)";
  }
  if (compact && !masking) {
    if (kind == LAYER_8BPP) {
      s += RowHalftone(l) ? L" [8bpp/" + std::to_wstring(l->HalftoneLine()) + L"L]" : L" [8bpp]";
    } else if (kind == LAYER_1BPP) {
      s += L" [1bpp]";
    } else if (kind == LAYER_VECTOR) {
      s += L" [Vector]";
    }
  }
  // Opacity and halftone lines share one bracket, and full opacity is not mentioned. An 8bpp layer
  // "Sky" at 50% with a 60-line halftone reads "Sky [8bpp/60L] [50% 60L]" in the compact list and
  // "Sky [50% 60L]" in the detail view.
  const int opacity = ToAlpha100(l->Alpha());
  std::wstring tag;
  if (opacity != 100) tag = std::to_wstring(opacity) + L"%";
  if (RowHalftone(l)) tag += (tag.empty() ? L"" : L" ") + std::to_wstring(l->HalftoneLine()) + L"L";
  if (!tag.empty()) s += L" [" + tag + L"]";
  // The reference marker is added last so that it leads: a referenced masking layer that is not
  // 8bpp starts with ">> !!! ".
  if (compact) {
    if (kind == LAYER_PEN && !l->Pen().Drawing()) s += L" [" + std::to_wstring(l->Pen().DrawMs()) + L" ms]";
    if (masking && kind != LAYER_8BPP) s = L"!!! " + s;
    if (kind == LAYER_16BPP) s += L" (16)";
    if (kind == LAYER_64BPP) s += L" (64)";
    if (l->Referenced()) s = L">> " + s;
  }
  return s;
}

// Masking layers show their masking type and a depth in place of the blend mode; text and pen
// layers count as 32.
std::wstring CDizovViewLayer::DetailText(const CDizovLayer* l) const {
  const TLayerType kind = l->Type();
  std::wstring s;
  if (l->Masking()) {
    s = RowS(l->MaskingTypeStencil() ? 136 : 135);
    if (kind == LAYER_64BPP) s += L"64:";
    if (kind == LAYER_32BPP || kind == LAYER_TEXT || kind == LAYER_PEN) s += L"32:";
    if (kind == LAYER_8BPP) s += L"8:";
    if (kind == LAYER_1BPP) s += L"1:";
    if (kind == LAYER_VECTOR) s += L"V:";
  } else {
    s = ModeLabel(l->Mode());
  }
  // The range test relies on the order of the TLayerType values: moving a kind into or out of the
  // span from LAYER_1BPP to LAYER_64BPP changes whether its size is shown.
  if (kind >= LAYER_1BPP && kind <= LAYER_64BPP) s += L" " + SizeText(l->SizeView());
  if (kind == LAYER_PEN && !l->Pen().Drawing()) s += L" " + std::to_wstring(l->Pen().DrawMs()) + L" ms";
  return s;
}

// The callers here draw the returned reference at once, and none keeps it across another Label
// call.
const CImage8& CDizovViewLayer::Label(const std::wstring& text, int size, bool bold) {
  return labels_.Label(text_.Prop(), text, size, bold);
}

// The label carries only the glyph shapes and the colour comes in at the blit, so one label can
// serve any text colour.
void CDizovViewLayer::DrawLabel(CImage32& image, const CImage8& label, int x, int y, TBpp32 colour) {
  RowBlit(image, x, y, label, BLT_NORMAL, colour, 255);
}

// Coordinates are local to the row; info's x and y give the row's place in the list. Nothing is
// drawn when layer or info is null.
void CDizovViewLayer::DrawList(CImageViewWin32& row, CDizovLayer* layer, CDizovView* view,
                               TDrawListInfo* info, int hoverKind) {
  if (layer == nullptr || info == nullptr) return;
  CImage32& img = row;
  const int w = row.Width(), h = row.Height();
  const bool hovered = info->pos == hover_;
  const double scale = CDizov::UIMag();

  // 1. Selection and hover tints.
  if (info->selected) {
    // The tint starts right of the eye column, which keeps its own background for the colour label
    // and the eye. The last argument tells the active layer from the other selected ones.
    CDizovUI::ListFillActive(&img, RowM(20), 0, w - RowM(20), h, info->abs == info->active);
  } else if (hovered && hoverKind == HOVER_NONE && dragSource_ == -1) {
    // The plain hover tint gives way to the special hover kinds and is left out while a layer is
    // the drag source.
    CDizovUI::ListFillHover(&img, RowM(20), 0, w - RowM(20), h);
  }
  // 2. Colour label, 3. eye, 4. its frame, 5. eye hover.
  if (layer->UIColor().Value() != 0) img.Fill(0, 0, RowM(20), h, layer->UIColor());
  if (layer->Visible()) {
    RowDisc(img, RowM(20) / 2, h / 2, 5.0 * scale, 0xFFBFBFBFu);
    RowDisc(img, RowM(20) / 2, h / 2, 2.5 * scale, 0xFFD7D7D7u);
  }
  // With notLast at 1 the frame is one pixel taller than the row: at h = 40 its bottom edge lands
  // on y = 40, outside the surface, and the next row's top edge serves as the divider. Only the
  // last row draws its own bottom edge.
  CDizovUI::DrawBox(&img, 0, 0, RowM(20), h + info->notLast, 0, info->lineColor, 255);
  // For HOVER_EYE_SHIFT every row except the hovered one lights up, matching a Shift press on the
  // eye, which flips every layer but the pressed one.
  if ((hoverKind == HOVER_EYE && hovered) || (hoverKind == HOVER_EYE_SHIFT && !hovered)) {
    img.Fill(0, 0, RowM(20), h, UIColorHighlight(), 24);
  }
  // 6-9. Thumbnail, pick marker, mask and link.
  NRECT thumb;
  DrawThumb(row, layer, *info, hovered, hoverKind, thumb);
  if (thumbPick_ != -1 && hovered) {
    // The folder icon only lends the marker its size. The frame colour changes while Shift is
    // down, when a press reports kPickSelectAdd instead of kPickSelect.
    const CImage32& icon = folders_[0];
    const int x0 = TX() + h / 2 - icon.Width() / 2, y0 = h / 2 - icon.Height() / 2;
    img.Fill(x0, y0, icon.Width(), icon.Height(), RowColour(0xFFFFFFFFu), 128);
    const TBpp32 c = IsKeydown(kRowShiftKey) ? RowColour(0xFFF05050u) : UIColorHighlight3();
    DrawPanelFrame(img, x0, y0, icon.Width(), icon.Height(), c);
    DrawPanelFrame(img, x0 + 1, y0 + 1, icon.Width() - 2, icon.Height() - 2, c);
  }
  if (layer->HasMask()) DrawMask(row, layer, *info, hovered, thumb);
  // 10-11. Texts.
  DrawTexts(row, layer, view, *info);
  // 12. Row frame.
  CDizovUI::DrawBox(&img, 0, 0, w - info->x, h + info->notLast, 0, info->lineColor, 255);
  // 13. Right-hand items, 14. folder preview.
  DrawRightItems(row, layer, *info, hovered);
  // The preview comes last because it lies over the row's text.
  if (previewLayer_ == info->abs) DrawFolderPreview(row, view, *info);
}

// Centres the thumbnail in a square of the row's height that starts at TX(): with TX() 20, h 40
// and a 32 x 24 thumbnail, its corner is at 24, 8. Folders get their icon instead and return
// early, leaving both thumb and thumbRect_ untouched.
void CDizovViewLayer::DrawThumb(CImageViewWin32& row, CDizovLayer* layer, const TDrawListInfo& info,
                                bool hovered, int hoverKind, NRECT& thumb) {
  CImage32& img = row;
  const int h = row.Height();
  const int cx = TX() + h / 2, cy = h / 2;
  const TLayerType kind = layer->Type();
  if (kind == LAYER_FOLDER) {
    const CImage32& icon = folders_[layer->OpenFolder() ? 0 : 1];
    const int opacity = hoverKind == HOVER_FOLDER && hovered ? 196 : 255;
    RowBlit(img, cx - icon.Width() / 2, cy - icon.Height() / 2, icon, BLT_KEY, TBpp32{}, opacity);
    return;
  }
  // The size comes from thumb32 for every kind, also where thumb8, thumb16 or thumb64 supplies the
  // pixels, so a layer's thumbnails have to share one size for background and frame to fit.
  const int tw = layer->thumb32.Width(), th = layer->thumb32.Height();
  thumb = NRECT(cx - tw / 2, cy - th / 2, tw, th);
  const TBpp32 black = RowColour(0xFF000000u), white = RowColour(0xFFFFFFFFu);
  if (layer->Masking()) {
    const bool stencil = layer->MaskingTypeStencil();
    img.Fill(&thumb, stencil ? black : white);
    // Masking layers show their shape in a single ink on the opposite ground: white on black for a
    // stencil, black on white otherwise.
    const TBpp32 ink = stencil ? white : black;
    if (kind == LAYER_1BPP || kind == LAYER_8BPP) {
      RowBlit(img, thumb.x, thumb.y, layer->thumb8, BLT_NORMAL, ink, 255);
    } else if (kind == LAYER_32BPP || kind == LAYER_VECTOR || kind == LAYER_TEXT || kind == LAYER_PEN) {
      RowBlit(img, thumb.x, thumb.y, layer->thumb32, BLT_A_COLOR, ink, 255);
    }
  } else {
    // The checker starts at the thumbnail's own corner, so its pattern looks the same in every
    // row.
    img.FillChecker(thumb.x, thumb.y, tw, th, white, RowColour(0xFFE0E0E0u), 2 * CDizov::MagShift(8),
                    thumb.x, thumb.y);
    const TBpp32 tint = layer->Color();
    if (kind == LAYER_1BPP || kind == LAYER_8BPP) {
      RowBlit(img, thumb.x, thumb.y, layer->thumb8, BLT_NORMAL, tint, 255);
    } else if (kind == LAYER_16BPP) {
      RowBlit(img, thumb.x, thumb.y, layer->thumb16, BLT_NORMAL, tint, 255);
    } else if (kind == LAYER_32BPP || kind == LAYER_VECTOR || kind == LAYER_TEXT || kind == LAYER_PEN) {
      RowBlit(img, thumb.x, thumb.y, layer->thumb32, BLT_NORMAL, tint, 255);
    } else if (kind == LAYER_64BPP) {
      RowBlit(img, thumb.x, thumb.y, layer->thumb64, BLT_NORMAL, tint, 255);
    }
  }
  CDizovUI::DrawBox(&img, thumb.x, thumb.y, tw, th, 0, black, 128);
  // The double frame marks the layer, rather than its mask, as the edit target; without a mask
  // there is no choice to show.
  if (layer->HasMask() && layer->OpLayer()) {
    CDizovUI::DrawBox(&img, thumb.x, thumb.y, tw, th, 1, white, 255);
    CDizovUI::DrawBox(&img, thumb.x, thumb.y, tw, th, 2, RowColour(0xFF808080u), 255);
  }
  if (hovered) thumbRect_ = NRECT(thumb.x + info.x, thumb.y + info.y, tw, th);
}

// Requires a layer with a mask, which DrawList checks first; the mask is used without a null test.
void CDizovViewLayer::DrawMask(CImageViewWin32& row, CDizovLayer* layer, const TDrawListInfo& info,
                               bool hovered, const NRECT& thumb) {
  CImage32& img = row;
  const int h = row.Height();
  const CDizovLayerMask* mask = layer->Mask();
  // DrawTexts computes the same offset to start its text beyond the mask. Both have to change
  // together, or the name runs into the mask thumbnail.
  const int mo = RowM(12) + int(1.5 * TX());
  const int mw = mask->thumb.Width(), mh = mask->thumb.Height();
  const NRECT r(TX() + h / 2 + mo - mw / 2, h / 2 - mh / 2, mw, mh);
  const TBpp32 black = RowColour(0xFF000000u), white = RowColour(0xFFFFFFFFu);
  img.Fill(&r, white);
  RowBlit(img, r.x, r.y, mask->thumb, BLT_NORMAL_DA, black, 255);
  if (!mask->Enabled()) {
    const TBpp32 red = RowColour(0xFFFF0000u);
    // The cross of a disabled mask is drawn twice, one pixel apart, to thicken it: downwards for a
    // wide mask, to the right for a tall or square one. The end points stop at size minus 2 so the
    // shifted copy stays inside; for a 32 x 24 mask it ends on row 23, the last one.
    const int dx = mw > mh ? 0 : 1, dy = mw > mh ? 1 : 0;
    for (int k = 0; k < 2; ++k) {
      const int ox = k * dx, oy = k * dy;
      DrawLineAA(&img, r.x + ox, r.y + oy, 255, r.x + mw - 2 + ox, r.y + mh - 2 + oy, 255, red);
      DrawLineAA(&img, r.x + ox, r.y + mh - 2 + oy, 255, r.x + mw - 2 + ox, r.y + oy, 255, red);
    }
  }
  CDizovUI::DrawBox(&img, r.x, r.y, mw, mh, 0, black, 128);
  if (layer->OpMask()) {
    CDizovUI::DrawBox(&img, r.x, r.y, mw, mh, 2, RowColour(0xFF808080u), 255);
    CDizovUI::DrawBox(&img, r.x, r.y, mw, mh, 1, white, 255);
  }
  // The link square sits halfway between the two thumbnails.
  const int side = RowM(10);
  const NRECT link((thumb.Right() + r.x) / 2 - RowM(5), thumb.y + thumb.height / 2 - RowM(5), side, side);
  img.Fill(&link, white);
  // The dark core leaves a one-pixel white rim; an unlinked mask shows the plain white square.
  if (layer->Prop().maskLinked) img.Fill(link.x + 1, link.y + 1, side - 2, side - 2, RowColour(0xFF404040u));
  if (hovered) {
    maskRect_ = NRECT(r.x + info.x, r.y + info.y, mw, mh);
    linkRect_ = NRECT(link.x + info.x, link.y + info.y, side, side);
  }
}

void CDizovViewLayer::DrawTexts(CImageViewWin32& row, CDizovLayer* layer, CDizovView* view,
                                const TDrawListInfo& info) {
  CImage32& img = row;
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  // The text offset uses the list's common thumbnail size, not this layer's own, so names line up
  // whatever shape the thumbnails have.
  const int ts = LayerThumbSize(e);
  const int mo = layer->HasMask() ? RowM(12) + int(1.5 * TX()) : 0;
  const TBpp32 colour = CDizovUI::ListText();
  const int size = RowM(40) / 3;
  const std::wstring name = NameText(view, layer, info.abs);
  if (!detailView_) {
    DrawLabel(img, Label(name, size, info.selected), mo + ts + RowM(20) + RowM(20) / 2 + RowM(8), RowM(13),
              colour);
    return;
  }
  const int g = ts + mo + RowM(20) + RowM(20) / 4 + RowM(14);
  DrawLabel(img, Label(name, size, info.selected), g, RowM(6), colour);
  const int f = RowM(18) + RowM(6);
  const TLayerType kind = layer->Type();
  // The slot indexes layerIcons_; entries 4 and 5 are kept for the masking icons, which go over
  // the kind's icon further down. Kinds without an entry stay at -1, and null icons are skipped.
  int slot = -1;
  if (kind == LAYER_32BPP) slot = 0;
  if (kind == LAYER_8BPP) slot = 1;
  if (kind == LAYER_1BPP) slot = 2;
  if (kind == LAYER_VECTOR) slot = 3;
  if (kind == LAYER_TEXT) slot = 6;
  if (slot >= 0 && layerIcons_[size_t(slot)] != nullptr) {
    RowBlit(img, g, f, *layerIcons_[size_t(slot)], BLT_NORMAL, TBpp32{}, 255);
  }
  if (kind == LAYER_PEN) {
    img.Fill(g, f, 11, 11, RowColour(0xFF000000u));
    img.Fill(g + 2, f + 2, 7, 7, RowColour(0xFFFFFFFFu));
  }
  if (layer->Masking()) {
    const CImage32* over = layerIcons_[layer->MaskingTypeStencil() ? 5 : 4];
    if (over != nullptr) RowBlit(img, g, f, *over, BLT_NORMAL, TBpp32{}, 255);
  }
  // The second line is nine tenths of the first, cut to an integer: a RowM(40) of 40 gives 13 for
  // the name and int(11.7) = 11 here.
  const int small = int((RowM(40) / 3) * 0.9);
  // A folder has no kind icon in this line, so its text starts at the left edge of the text
  // column.
  DrawLabel(img, Label(DetailText(layer), small, false), kind == LAYER_FOLDER ? g : g + RowM(18), f + 1,
            colour);
}

void CDizovViewLayer::DrawRightItems(CImageViewWin32& row, CDizovLayer* layer,
                                     const TDrawListInfo& info, bool hovered) {
  CImage32& img = row;
  const int w = row.Width();
  const TLayerType kind = layer->Type();
  // Space for the gear is kept only on selected rows; hovering a row does not shift its other
  // items.
  const int gs = gear_ != nullptr && info.selected ? gear_->Width() + 4 : 0;
  // The row sits in the list shifted right by its indent, so items placed from the right edge move
  // back by as much. Before scaling, a clipped layer at depth 2 gives 2 * 20 + 10 = 50.
  const int ind = info.depth * RowM(20) + (info.clipped ? RowM(10) : 0);
  // Only the single-colour kinds get a swatch, and black is left out, so a swatch always signals
  // another colour.
  if ((kind == LAYER_1BPP || kind == LAYER_8BPP) && !layer->Masking() &&
      layer->Color().Value() != 0xFF000000u) {
    const int x = w - gs - RowM(10) - RowM(4) - ind, y = RowM(40) - RowM(10) - RowM(5);
    img.Fill(x - 1, y - 1, RowM(10) + 2, RowM(10) + 2, RowColour(0xFF808080u));
    img.Fill(x, y, RowM(10), RowM(10), layer->Color());
  }
  if (kind == LAYER_PEN) {
    DrawLabel(img, Label(L"V", RowM(40) / 4, false), w - gs - RowM(4) - ind - RowM(8),
              RowM(40) - RowM(10) - RowM(5), CDizovUI::ListText());
  }
  if (layer->Locked()) RowBlit(img, RowM(20) - RowM(3), RowM(14), lock_, BLT_KEY, TBpp32{}, 255);
  if (layer->Draft()) RowBlit(img, w - gs - RowM(15) - ind, RowM(6), draft_, BLT_NORMAL, TBpp32{}, 255);
  if (gear_ != nullptr && (hovered || info.selected)) {
    const int gx = image_.Width() - gear_->Width() - 4 - ind;
    const int gy = H() / 2 - gear_->Height() / 2 + 1;
    // onGear looks at the pointer's x alone, so a selected row's gear brightens from 210 to 255
    // even when the pointer is beside another row. An unselected row shows a faint gear only when
    // the pointer is on it.
    const bool onGear = pointerX_ >= GearLeft();
    if (hovered && onGear) RowBlit(img, gx, gy, *gear_, BLT_NORMAL, TBpp32{}, 96);
    if (info.selected) RowBlit(img, gx, gy, *gear_, BLT_NORMAL, TBpp32{}, onGear ? 255 : 210);
  }
}

// Fits the layer into the folder icon less 4 pixels, shrinking the side that is shorter in the
// layer. In a 36 x 36 box a 1000 x 500 layer becomes 36 x 18.
void CDizovViewLayer::DrawFolderPreview(CImageViewWin32& row, CDizovView* view,
                                        const TDrawListInfo& info) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  const CDizovLayer* l = e != nullptr ? e->LayerAt(info.abs) : nullptr;
  if (l == nullptr) return;
  const CImage32& icon = folders_[l->OpenFolder() ? 0 : 1];
  const int iw = icon.Width() - 4, ih = icon.Height() - 4;
  const int lw = l->Width(), lh = l->Height();
  if (iw <= 0 || ih <= 0 || lw <= 0 || lh <= 0) return;
  int pw = iw, ph = ih;
  if (lw <= lh) {
    pw = int(double(iw) * lw / lh);
  } else {
    ph = int(double(ih) * lh / lw);
  }
  // Very long shapes can round down to nothing: 4000 x 100 in a 36-pixel box gives int(0.9) = 0,
  // and no preview is drawn.
  if (pw <= 0 || ph <= 0) return;
  CImage32 preview(pw, ph);
  preview.Fill(TBpp32{});
  CDizovViewMisc::DrawMipmapLayer(view, &preview, info.abs);
  DrawPanelFrame(preview, 0, 0, pw, ph, RowColour(0xFF000000u), 192);
  RowBlit(static_cast<CImage32&>(row), TX() + RowM(41), row.Height() / 2 - ph / 2, preview, BLT_NORMAL,
          TBpp32{}, 255);
}

}  // namespace kelm
