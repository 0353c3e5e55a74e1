/*
 * Draws a scene's objects as rows and turns presses into visibility, selection and order changes.
 * OnMouseMove stores the pointer, and both hit testing and drawing read that stored position, so a
 * move to the press point has to come before OnMouseDown. A press right of the eye column arms a
 * drag through dragSource_, UpdateView previews it with a gap and a ghost, and OnMouseUp carries
 * it out. Row geometry is rebuilt from the scroll bar, object count and panel size at each query,
 * so nothing has to be invalidated after scrolling.
 */
#include "kelm/ui/object_list3d_view.h"

#include "dizov/undo/wait_cursor.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/list_rows.h"
#include "kelm/ui/panel_frame.h"
#include "kelm/ui/scroll_helpers.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {

namespace {

// Sizes and angles with at most two decimals.
std::wstring List3DNumber(double v) { return DoubleToStringN(v, 2); }

}  // namespace

CDizovViewList3D::CDizovViewList3D() : panel_(1, 1) { panel_.Fill(CDizovUI::ListOutside()); }

CDizovViewList3D::~CDizovViewList3D() = default;

int CDizovViewList3D::RH() { return CDizov::MagInt(40); }
int CDizovViewList3D::EW() { return CDizov::MagInt(20); }

int CDizovViewList3D::BarPos() const { return ScrollBarPos(bar_); }

std::wstring CDizovViewList3D::KindText(const CObject3D& o) {
  std::wstring s;
  switch (o.type) {
    case PRIMITIVE3D_CAMERA: s = L"Camera [" + List3DNumber(o.camera.angle) + L" deg]"; break;
    case PRIMITIVE3D_BOX:
      s = L"Box [" + List3DNumber(o.boxSize.x) + L" x " + List3DNumber(o.boxSize.y) + L" x " +
          List3DNumber(o.boxSize.z) + L" cm]";
      break;
    case PRIMITIVE3D_PLANE:
      s = L"Plane [" + List3DNumber(o.planeSize.x) + L" x " + List3DNumber(o.planeSize.z) +
          L" cm]";
      break;
    case PRIMITIVE3D_ROOF:
      s = L"Roof [" + List3DNumber(o.roofSize.x) + L" x " + List3DNumber(o.roofSize.y) + L" x " +
          List3DNumber(o.roofSize.z) + L" cm]";
      break;
    case PRIMITIVE3D_STAIRWAY:
      s = L"Stairway [" + List3DNumber(o.stairwaySize.x) + L" x " +
          List3DNumber(o.stairwaySize.y) + L" x " + List3DNumber(o.stairwaySize.z) + L" cm]";
      break;
    case PRIMITIVE3D_OBJ: s = L"Obj [" + IntToStringN(o.vertices.Num()) + L" vertices]"; break;
    // Other kinds leave the text empty; the row is still drawn with its name.
    default: break;
  }
  return o.type == PRIMITIVE3D_CAMERA && o.defaultCamera ? L"*" + s : s;
}

std::wstring CDizovViewList3D::NameText(const CObject3D& o) {
  return o.type == PRIMITIVE3D_CAMERA && o.defaultCamera ? L"*" + o.name : o.name;
}

int CDizovViewList3D::CurrentPos() const {
  if (objects_ == nullptr) return -1;
  return CListRows{RH(), objects_->Num(), BarPos(), Height()}.At(pointerY_);
}

int CDizovViewList3D::DragPos() const {
  if (objects_ == nullptr) return -1;
  return CListRows{RH(), objects_->Num(), BarPos(), Height()}.Drop(pointerY_, pressY_,
                                                                   dragSource_);
}

bool CDizovViewList3D::DropShown(int drop) const {
  // A press makes its row the active object before it arms the drag, so the comparison with
  // Active() hides the preview while the drop would leave the row in place.
  return dragSource_ != -1 && drop != -1 && objects_ != nullptr && drop != objects_->Active();
}

void CDizovViewList3D::OnResize(int width, int height) {
  // The surface is resized even without objects, because Width() and Height() read their values
  // from it.
  panel_.Resize(width, height);
  if (objects_ == nullptr) return;
  FitScrollBar(bar_, objects_->Num(), RH(), height);
  ForceScrollBar(bar_);
}

void CDizovViewList3D::UpdateView(INaviHost* host) {
  // The full refill matters: shifted rows uncover background, and a faded source row blends with
  // whatever lies beneath it.
  panel_.Fill(CDizovUI::ListOutside());
  if (objects_ != nullptr) {
    const int ew = EW(), rh = RH();
    const int hover = CurrentPos();
    // 0 is a pointer off the eye column, 1 is an eye press on one row, 2 is the Ctrl press that
    // flips the others.
    int eyeState = 0;
    if (pointerX_ >= 0 && pointerX_ < ew) eyeState = ModifierKeydown(MODIFIER_CONTROL) ? 2 : 1;
    const int drop = DragPos();
    const bool shown = DropShown(drop);
    const int n = objects_->Num();
    const int pos = BarPos();
    row_.Resize(Width(), rh);
    for (int r = 0; r < n; ++r) {
      const int k = n - 1 - r;
      const int top = r * rh - pos;
      // Rows partly in view are kept: with rh 40 and pos 50, row 1 has top -10 and still shows 30
      // pixels.
      if (top + rh <= 0 || top >= Height()) continue;
      DrawRow(k, eyeState, hover);
      const int shift = shown ? CListRows::Shift(k, dragSource_, drop) : 0;
      const bool source = shown && k == dragSource_;
      ListPutRow(panel_, row_, top + shift, source ? 64 : 255, source ? &ghost_ : nullptr);
    }
    // Drawn after the loop so that the ghost lies over the rows.
    if (shown) ListPutGhost(panel_, ghost_, pointerX_ - pressX_, pointerY_, rh);
  }
  if (host != nullptr) host->Display(panel_, left_, top_);
}

void CDizovViewList3D::DrawRow(int k, int eyeState, int hover) {
  const CObject3D& o = *objects_->Get(k);
  const int w = Width(), ew = EW(), rh = RH();
  const bool dark = CDizov::DarkMode();
  const bool camera = o.type == PRIMITIVE3D_CAMERA;
  CImage32& row = row_;
  row.Fill(CDizovUI::ListBG());
  if (k == objects_->Active()) row.Fill(ew, 0, w - ew, rh, UIColorHighlight(), dark ? 196 : 128);
  // The faint hover tint gives way to the red eye tint and is dropped during a drag.
  if (k == hover && eyeState == 0 && dragSource_ == -1) {
    row.Fill(ew, 0, w - ew, rh, UIColorHighlight(), 24);
  }
  DrawPanelFrame(row, 0, 0, ew, rh, kListBlack, 128);
  if (o.visible) {
    const double mag = CDizov::UIMag();
    const double c = ew / 2, cy = rh / 2;
    const TBpp32 outer = dark ? kListWhite : kListBlack;
    // In light mode a camera's eye is fainter than other eyes, matching that presses cannot hide a
    // camera.
    const int outerO = dark ? 160 : camera ? 16 : 64;
    const int innerO = dark ? 160 : camera ? 24 : 96;
    row.FillCircle(c, cy, 5 * mag, outer, static_cast<unsigned char>(outerO), true);
    row.FillCircle(c, cy, 2.5 * mag, kListWhite, static_cast<unsigned char>(innerO), true);
  }
  // Previews an eye press: the hovered row alone, or with Ctrl the rows around it.
  if ((eyeState == 1 && k == hover) || (eyeState == 2 && k != hover)) {
    row.Fill(0, 0, ew, rh, kListRed, 12);
  }
  ListText(row, KindText(o), ew + CDizov::MagInt(8), 5, 12, false, CDizovUI::ListText());
  ListText(row, NameText(o), ew + CDizov::MagInt(8), 16 + 5, 14, k == objects_->Active(),
           CDizovUI::ListText());
  DrawPanelFrame(row, 0, 0, w, rh, kListBlack, 255);
  if (!camera) {
    // The colour square sits one pixel inside a grey one, which forms its border. With w 200, rh
    // 40, c 10 and m 5, grey covers 12 pixels from (184, 24) and colour 10 pixels from (185, 25).
    const int c = CDizov::MagInt(10), m = CDizov::MagInt(5);
    row.Fill(w - c - 6, rh - c - m - 1, c + 2, c + 2, kListGrey);
    row.Fill(w - c - 5, rh - c - m, c, c, o.color);
  }
}

int CDizovViewList3D::OnMouseDown(int x, int y, TButtonType button) {
  pressX_ = x - left_;
  pressY_ = y - top_;
  pressed_ = true;
  if (pressX_ < 0) return 0;
  // OnDoubleClick sets this flag so that the press following it is swallowed, neither selecting
  // nor starting a drag.
  if (doubleClick_) {
    doubleClick_ = false;
    pressed_ = false;
    return 0;
  }
  // A host that has not handed over its scene yet gets an empty list.
  if (objects_ == nullptr) return 0;
  // The row comes from the last move's pointerY_, while the column test below uses this press's
  // own x.
  const int k = CurrentPos();
  if (k < 0 || button != BUTTON_LEFT) return 0;
  CObject3D* o = objects_->Get(k);
  if (pressX_ < EW()) {
    if (ModifierKeydown(MODIFIER_CONTROL)) {
      for (int i = 0; i < objects_->Num(); ++i) {
        CObject3D* other = objects_->Get(i);
        if (i != k && other->type != PRIMITIVE3D_CAMERA) other->visible = !other->visible;
      }
    } else if (o->type != PRIMITIVE3D_CAMERA) {
      o->visible = !o->visible;
    }
    return 0;
  }
  // Pressing the object that is already active skips this block, so the scene view's camera is not
  // set again from the list.
  if (k != objects_->Active()) {
    CWaitCursor wait;
    objects_->SelectOnly(k);
    if (o->type == PRIMITIVE3D_CAMERA && camera_ != nullptr) camera_->Set(o->camera);
  }
  // Armed on the press itself; a plain click does not reorder because Drop answers -1 until the
  // pointer has travelled half a row.
  dragSource_ = k;
  dragging_ = true;
  return 0;
}

int CDizovViewList3D::OnMouseMove(int x, int y) {
  pointerX_ = x - left_;
  pointerY_ = y - top_;
  hover_ = CurrentPos();
  return 0;
}

int CDizovViewList3D::OnMouseUp(int, int, TButtonType) {
  // Taken from the last move, not from the release coordinates, and before dragSource_ is cleared,
  // since DragPos depends on it.
  const int drop = DragPos();
  if (drop != -1 && dragSource_ != -1 && drop != dragSource_ && objects_ != nullptr) {
    CWaitCursor wait;
    // The destination comes first, then the source.
    objects_->Insert(drop, dragSource_);
  }
  dragSource_ = -1;
  dragging_ = false;
  pressed_ = false;
  return 0;
}

int CDizovViewList3D::OnDoubleClick() {
  doubleClick_ = true;
  if (pointerX_ < EW()) {
    // This call uses up the flag just set and changes no object, so the next OnMouseDown works as
    // an ordinary press. Right of the eye column the flag stays set and swallows that press
    // instead.
    OnMouseDown(pointerX_ + left_, pointerY_ + top_, BUTTON_LEFT);
    return -1;
  }
  return CurrentPos();
}

}  // namespace kelm
