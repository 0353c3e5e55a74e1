// The status-bar texts and the dispatcher's setters that store them.
#include <cmath>
#include <cstdint>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_caption.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_snap.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/numeric.h"
#include "kelm/base/str.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/pixel_color.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_type.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

// Message ids are positions in the program's text table. Default() also builds ids by adding to
// 47, so the entries 47 to 51 have to stay together and in order.
std::wstring Msg(int id) { return S(TDizovString(id)); }
std::wstring Num(int v) { return IntToStringN(v); }
std::wstring Pair(int a, int b) { return Num(a) + L", " + Num(b); }

// Half away from zero.
int RoundAway(double v) { return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// A floating view can exist without being in transform mode, so both are tested. Offset() then
// takes the transform's offset, and Default() blanks its hint.
bool CaptionFloatingShown(const CDizovEvent* ev) {
  const CDizovViewFloating* f = ev->view->Floating();
  return f != nullptr && f->TransformMode();
}

}  // namespace

// The rounding depends on the tool. Brushes floor the raw pointer, which gives the pixel under it
// even left of the canvas: -0.5 reads -1, not 0. Fills and selections work on pixel borders, so
// the snapped point goes to the nearest one: 10.5 reads 11 and -10.5 reads -11. Other tools floor
// the snapped point.
std::wstring CDizovCaption::Coord(CDizovEvent* ev) {
  const CDizovEngine* e = ev->Engine();
  const CDizovEventMouse* m = ev->mouse;
  int x = 0, y = 0;
  if (e->tool->TypeBrush() || e->tool->IsBrushDot()) {
    x = int(std::floor(m->imagePos.x)), y = int(std::floor(m->imagePos.y));
  } else if (e->tool->IsFill() || e->tool->IsSelect()) {
    x = RoundAway(m->snapImagePos.x), y = RoundAway(m->snapImagePos.y);
  } else {
    x = int(std::floor(m->snapImagePos.x)), y = int(std::floor(m->snapImagePos.y));
  }
  return Msg(29) + L" ( " + Pair(x, y) + L" )";
}

// Three sources are asked in turn and a later one replaces an earlier one: the dragged selection,
// the floating transform, the moved layer. The flag any keeps a real offset of 0, 0 apart from
// "nothing moves"; only the latter returns an empty text.
std::wstring CDizovCaption::Offset(CDizovEvent* ev) {
  CDizovEngine* e = ev->Engine();
  const CDizovEventMouse* m = ev->mouse;
  bool any = false;
  int dx = 0, dy = 0;
  if (m->selectMoving) {
    // Rounds the distance to the nearest pixel, halves upward: from 10 to 12.4 gives 2, to 12.6
    // gives 3, and a distance of -2.5 gives -2.
    dx = int(std::floor(m->imagePos.x + 0.5 - m->pressImagePos.x));
    dy = int(std::floor(m->imagePos.y + 0.5 - m->pressImagePos.y));
    any = true;
  }
  if (CaptionFloatingShown(ev)) {
    const CDizovViewFloating* f = ev->view->Floating();
    dx = int(f->TransformOfsX_Align()), dy = int(f->TransformOfsY_Align());
    any = true;
  }
  const CDizovLayer* layer = e->ActiveLayer();
  if (m->layerMoving && layer != nullptr) {
    dx = layer->MovingX_Int(), dy = layer->MovingY_Int();
    any = true;
  }
  if (!any) return {};
  return Msg(56) + L" ( " + Pair(dx, dy) + L" )";
}

// With an aspect lock or a box drawn from its centre, the pressed point and the pointer are not
// the corners of the result, so only the size is shown. Otherwise the text has both points and the
// size in pixels and centimetres.
std::wstring CDizovCaption::Rect(CDizovEvent* ev) {
  const CDizovEngine* e = ev->Engine();
  const CDizovControl* c = ev->control;
  const CDizovEventMouse* m = ev->mouse;
  const bool fill = e->tool->IsFill(), select = e->tool->IsSelect();
  const bool aspect = (fill && c->fillAspect) || (select && c->selectAspect);
  const bool centre = (fill && c->fillCenter) || (select && c->selectCenter);
  if (aspect || centre) {
    // The signed size stays in double until it is printed. The aspect is fixed first, then a
    // centred box is doubled, because it reaches equally far on both sides of the pressed point. A
    // width of 10.4 becomes 20.8 and shows as 20.
    double w = m->snapImagePos.x - m->pressSnapImagePos.x, h = m->snapImagePos.y - m->pressSnapImagePos.y;
    if (aspect) CDizov::FixAspect(w, h);
    if (centre) w *= 2, h *= 2;
    return Msg(31) + L" ( " + Pair(std::abs(int(w)), std::abs(int(h))) + L" )";
  }
  const int x0 = int(m->pressSnapImagePos.x), y0 = int(m->pressSnapImagePos.y);
  const int x1 = int(m->snapImagePos.x), y1 = int(m->snapImagePos.y);
  const int w = std::abs(int(m->snapImagePos.x - m->pressSnapImagePos.x));
  const int h = std::abs(int(m->snapImagePos.y - m->pressSnapImagePos.y));
  const int dpi = e->Dpi();
  return Msg(30) + L" ( " + Pair(x0, y0) + L" ) - ( " + Pair(x1, y1) + L" )  " + Msg(31) + L" ( " + Pair(w, h) +
         L" ) px = ( " + DoubleToStringN(Pixel2Cm(w, dpi), 2) + L", " + DoubleToStringN(Pixel2Cm(h, dpi), 2) +
         L" ) cm ";
}

// Builds the text from left to right: the canvas colour, the active layer's own value in its pixel
// format, its mask, the pick mode and the liquify shift. Without an active layer it ends after the
// canvas colour.
std::wstring CDizovCaption::Color(CDizovEvent* ev) {
  CDizovEngine* e = ev->Engine();
  const CDizovControl* c = ev->control;
  const int average = c->spoitAverage;
  // The star tells the user that the layer and mask values are averages and not single pixels.
  std::wstring s = average > 0 ? L"* " : L"";
  const int px = int(std::floor(ev->mouse->imagePos.x)), py = int(std::floor(ev->mouse->imagePos.y));
  const TBpp32 canvas = ev->SpoitColorCanvas(px, py);
  s += L"RGB [ " + Num(canvas.r) + L", " + Num(canvas.g) + L", " + Num(canvas.b) + L" ]";
  const CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr) return s;
  // Layer pixels are addressed relative to the layer's move offset: with a layer moved by 30,
  // canvas pixel 100 is layer pixel 70.
  const int lx = px - layer->MovingX_Int(), ly = py - layer->MovingY_Int();
  if (layer->Is64Bpp()) {
    // 16-bit channels are printed twice, first cut to their high byte and then in full: 32768
    // shows as 128 and as 32768.
    const TBpp64 p = layer->img64.PixelGetAverage(lx, ly, average);
    s += L" RGB/A [ " + Num(p.r >> 8) + L", " + Num(p.g >> 8) + L", " + Num(p.b >> 8) + L" / " + Num(p.a >> 8) +
         L" ] = [ " + Num(p.r) + L", " + Num(p.g) + L", " + Num(p.b) + L" / " + Num(p.a) + L" ]";
  } else if (layer->Is32Bpp()) {
    const TBpp32 p = layer->img32.PixelGetAverage(lx, ly, average);
    s += L"   " + layer->Name() + L" RGB/A [ " + Num(p.r) + L", " + Num(p.g) + L", " + Num(p.b) + L" / " +
         Num(p.a) + L" ]";
  } else if (layer->Is8Bpp()) {
    const int v = layer->img8.PixelGetAverage(lx, ly, average).v;
    // Whole percent, cut down: 128 * 100 / 255 gives 50, and only 255 gives 100.
    s += L"   " + layer->Name() + L" [ " + Num(v) + L" , " + Num(v * 100 / 255) + L"% ]";
  } else if (layer->Is1Bpp()) {
    s += L"   " + layer->Name() + (layer->img1.PixelGetAverage(lx, ly, average).v != 0 ? L" [1]" : L" [0]");
  }
  // The mask has an offset of its own, so lx and ly do not apply here. Its values run to 65535:
  // 32768 shows as 128 and 50%.
  if (layer->HasMask()) {
    const int mv = layer->mask->image.PixelGetAverage(px - layer->mask->OfsX(), py - layer->mask->OfsY(), average).v;
    s += L"    Mask: [ " + Num(mv >> 8) + L" , " + Num(int(int64_t(mv) * 100 / 65535)) + L"% ]";
  }
  if (c->spoitType == 0) s += L"  " + Msg(67);
  else if (c->spoitType == 1) s += L"  " + Msg(66);
  // Each liquify pixel packs two signed 16.16 fixed-point numbers, x in the low 32 bits and y in
  // the high ones. The cast through int32_t restores the sign: 0x00018000 is 1.5 and 0xFFFF8000 is
  // -0.5. A pixel that is zero in both halves adds no text.
  const CImageTile<CImage64, 128>& liquify = e->density.liquify[0];
  if (lx >= 0 && ly >= 0 && lx < liquify.Width() && ly < liquify.Height()) {
    const uint64_t v = liquify.PixelGet(lx, ly).Value();
    if (v != 0) {
      const double fx = int32_t(uint32_t(v)) / 65536.0, fy = int32_t(uint32_t(v >> 32)) / 65536.0;
      s += L" Liq( " + DoubleToStringN(fx, 4) + L", " + DoubleToStringN(fy, 4) + L" )";
    }
  }
  return s;
}

std::wstring CDizovCaption::Ruler(CDizovEvent* ev) {
  CDizovEngine* e = ev->Engine();
  const CDizovEventMouse* m = ev->mouse;
  const int x0 = int(m->pressSnapImagePos.x), y0 = int(m->pressSnapImagePos.y);
  int x1 = int(m->snapImagePos.x), y1 = int(m->snapImagePos.y);
  // Runs before anything is measured, so the length, the angle and the printed end point all come
  // from the same x1, y1.
  ShiftSnap(e->ShiftKeyDown(), ev->view, x0, y0, x1, y1);
  // 64-bit differences keep the squares from overflowing: 50000 squared is already beyond a 32-bit
  // int.
  const int64_t ddx = int64_t(x0) - x1, ddy = int64_t(y0) - y1;
  const int d = ddx == 0 && ddy == 0 ? 0 : int(std::sqrt(double(ddx * ddx + ddy * ddy)));
  // Cuts to two decimals instead of rounding: 2.549 cm becomes 2.54.
  const double cm = std::trunc(Pixel2Cm(d, e->Dpi()) * 100) / 100;
  constexpr double kPi = 3.14159265358979323846;
  double o = 0;
  // A vertical line, and a line of no length, is settled here, so Atan3 is not called with a width
  // of zero. Image y grows downward: a line straight up has o = -pi/2 and reads 90 degrees, one
  // straight down has pi/2 and reads 270.
  if (x1 == x0) o = y1 > y0 ? kPi / 2 : y1 < y0 ? -kPi / 2 : 0;
  else o = Atan3(y1 - y0, x1 - x0);
  // Counter-clockwise on screen, from 0 up to below 360.
  const double angle = o > 0 ? 360.0 - o * 180.0 / kPi : -o * 180.0 / kPi;
  return Msg(58) + L" ( " + Num(d) + L" pixel / " + DoubleToStringN(cm, 2) + L" cm )  " + Msg(59) + L" ( " +
         DoubleToStringN(angle, 2) + L" " + Msg(60) + L" ) " + Msg(57) + L" ( " + Pair(x0, y0) + L" ) - ( " +
         Pair(x1, y1) + L" )";
}

// The numbered stages assign to s, so the last one that applies decides the hint and their order
// is the priority. A new hint has to be placed by what may override it. Returns an empty text
// without an engine or an active layer.
std::wstring CDizovCaption::Default(CDizovEvent* ev) {
  CDizovEngine* e = ev->Engine();
  const CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr) return {};
  const CDizovTool* tool = e->tool;
  const CDizovControl* c = ev->control;
  const CDizovKeyState* ks = ev->keyState;
  const CBrushInfo* info = c->BrushInfo();
  const CDizovEventMouse* m = ev->mouse;
  std::wstring s;
  // 1
  if (tool->IsBrushPen()) {
    // Types 0 to 4 select the messages 47 to 51, so 3 gives 50; other values set no hint here. A
    // brush of the edge type replaces the result with its own hint.
    const int drawable = ev->brush->DrawableType();
    if (drawable >= 0 && drawable <= 4) s = Msg(47 + drawable);
    if (info != nullptr && info->TypeEdge()) s = Msg(info->CanKeepEdge() ? 52 : 53);
  }
  // 2, 3
  if (tool->IsSelect() && !tool->IsSelectPen()) s = Msg(CDizov::SelectSubAlt() ? 55 : 54);
  if (tool->IsPathLayerSelect()) s = Msg(68);
  // 4
  if (ks->OnZoomIn()) s = Msg(93);
  // Tested after zooming in, so it wins when both are held.
  if (ks->OnZoomOut()) s = Msg(94);
  // The one place that appends: the drag direction is added to the zoom hint just chosen.
  if (ks->OnZoomIn() || ks->OnZoomOut()) s += Msg(e->system->dragZoomDir == 1 ? 96 : 95);
  // 5, 6
  if (!layer->IsVector()) {
    if (tool->IsText()) s = Msg(76);
    if (tool->IsDiv() && layer->Overlay().ExistsFrame()) s = Msg(92);
    // A running brush size drag hides the move and stamp hints, even while one of those tools is
    // active.
    if (m->brushSizeDrag) s = Msg(71);
    else if (tool->IsMoveMove()) s = Msg(m->layerMoving ? 73 : 72);
    else if (tool->IsBrushStamp() && c->brushStampMode == 0) s = Msg(74);
  } else {
    const CDizovLayerVector& vl = layer->Vector();
    // The path hints need a current object in the list, and those for vertices also an object that
    // has them. The division and move hints below need no object.
    if (const CDizovVector* o = vl.Object(vl.List().index)) {
      const bool vertices = o->prop.TypeVertex();
      if (tool->IsPathVertex() && vertices) s = Msg(86);
      if (tool->IsPathAdd() && vertices) s = Msg(87);
      if (tool->IsPathDelete() && vertices) s = Msg(88);
      if (tool->IsPathPick() && (o->prop.type == VECTOR_STROKE || o->prop.type == VECTOR_LINE)) s = Msg(89);
    }
    if (tool->IsDiv()) s = Msg(92);
    if (tool->IsMove()) s = Msg(83);
  }
  // 7 - 9
  const CDizovViewInfo* vi = ev->view->Info();
  if (tool->IsPath() && vi->UseRM()) s = Msg(91);
  // The protect image is read only for the bucket with protection on, because && stops before the
  // lookup otherwise.
  if (tool->IsFillBucket() && c->fillBucketProtect &&
      IsBlack(e->PixelGetBucketProtect(int(m->imagePos.x), int(m->imagePos.y)))) {
    s = Msg(84);
  }
  if (vi->Rot() != 0) s = Msg(70);
  // 10
  const CDizovAlign* a = e->align;
  // While a ruler is being edited, a curve that already has points sets an empty text, which also
  // removes the hints of the earlier stages. Outside editing, a curve that is not closed keeps its
  // own hint.
  if (a->curveEditFlagA) {
    if (a->BrushFour()) s = Msg(78);
    if (a->BrushCurve()) s = a->curve.empty() ? Msg(79) : std::wstring();
    if (a->BrushPara()) s = Msg(80);
  } else if (a->BrushCurve() && !a->curveClosed) {
    s = Msg(81);
  }
  // 11 - 14
  if (tool->IsGrad() || tool->IsMove()) s = Msg(85);
  if (tool->IsBrushPen() && info != nullptr && info->Type() == BRUSH_PROGRAM && info->property.scriptBase) {
    s = Msg(82);
  }
  // A locked layer overrides the hints above for editing tools, since no other advice helps until
  // it is unlocked.
  if (layer->Locked() && tool->TypeEdit()) s = Msg(75);
  if (CaptionFloatingShown(ev)) s.clear();
  return s;
}

// ---- The dispatcher's setters ----

void CDizovEvent::SetCaptionDefault() {
  // During a stroke both texts stay as they were.
  if (brush->Drawing()) return;
  captionMain = CDizovCaption::Coord(this);
  captionTool = CDizovCaption::Default(this);
}

void CDizovEvent::SetCaptionColor() {
  captionMain = CDizovCaption::Coord(this);
  captionTool = CDizovCaption::Color(this);
}

void CDizovEvent::SetCaptionRect() { captionMain = CDizovCaption::Rect(this); }
void CDizovEvent::SetCaptionRuler() { captionMain = CDizovCaption::Ruler(this); }

// An empty offset keeps the previous main text instead of blanking the bar.
void CDizovEvent::SetCaptionOffset() {
  std::wstring s = CDizovCaption::Offset(this);
  if (!s.empty()) captionMain = std::move(s);
}

}  // namespace kelm
