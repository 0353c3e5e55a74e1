// The canvas's context menus: an unmoved right click, or a middle click released within 300 ms
// and 10 pixels, opens the menu of the current tool (brush snapping for brushes, shape snapping
// for selections and fills, frame division for the other drawing tools). The menus are made once
// and their captions, checks and enabled states set at each opening. Also the snap and frame
// division commands they carry.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>

#include "app/dialogs/koma_div_win.h"
#include "app/windows/form_align.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/form_navi.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/dizov_align.h"
#include "platform/dialogs.h"
#include "platform/up_down.h"
#include "platform/view_widget.h"

namespace {

// The limit itself is excluded: a release after 299 ms opens the menu, one after 300 ms does not.
constexpr uint64_t kMiddleClickMs = 300;
// Counted in device pixels and on each axis separately, so a move of 9 by 9 still passes while 10
// by 0 does not.
constexpr int kMiddleClickReach = 10;

// Notes the press the menus are measured from; the canvas's other filters still see it.
class PressRecorder : public QObject {
 public:
  explicit PressRecorder(TMDIChild* w) : QObject(w), w_(w) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* e = static_cast<QMouseEvent*>(event);
      // Qt reports logical pixels, while DoPopup compares device pixels. At a ratio of 1.5, a
      // press at 100 is kept as 150.
      const QPointF p = e->position() * w_->Canvas->devicePixelRatioF();
      w_->pressX = int(p.x());
      w_->pressY = int(p.y());
      // Only the middle click is timed; a right click is judged by position alone.
      if (e->button() == Qt::MiddleButton) w_->middlePressTick = w_->MiddleClickTick();
    }
    return false;
  }

 private:
  TMDIChild* w_;
};

// The snap settings come from the application manager, not from the window, so a change made in
// one window is not tied to that window.
kelm::CDizovAlign* MenuAlign() { return kelm::AM()->align; }

// What a snap change shows: the canvas redrawn unless the document is busy.
void SnapViewRefresh(TMDIChild* w) {
  if (w->ac == nullptr || w->ac->Core() == nullptr || w->ac->Core()->Working()) return;
  w->ac->OnUpdateView();
  w->CheckRepaint();
  w->UpdateCaption();
}

}  // namespace

void TMDIChild::BuildPopupMenus() {
  // Qt runs the filter installed last first, so the recorder sees a press before filters already
  // on the canvas can consume it.
  Canvas->installEventFilter(new PressRecorder(this));
  // The three menus are built together, so this one pointer stands for all of them.
  if (PopupMenuBrush != nullptr) return;
  // Actions start without text because DoPopup sets the captions at each opening. With the window
  // as the connection's context, the handlers are disconnected when it is destroyed.
  const auto item = [this](QMenu* menu, std::function<void()> run) {
    QAction* a = menu->addAction(QString());
    QObject::connect(a, &QAction::triggered, this, std::move(run));
    return a;
  };
  // The kind is cast straight to TBrush in SetBrushSnap and is also the index in DoPopup's snaps
  // array, so the numbers, the array order and the enum must stay in step. It is captured by value
  // because the handler outlives this call.
  const auto snap = [this, &item](int kind) {
    QAction* a = item(PopupMenuBrush, [this, kind] { SetBrushSnap(kind); });
    a->setCheckable(true);
    return a;
  };
  PopupMenuBrush = new QMenu(this);
  ItemSnapNone = snap(0);
  ItemSnapPara = snap(1);
  ItemSnapXY = snap(2);
  ItemSnapFour = snap(3);
  ItemSnapRad = snap(4);
  ItemSnapCircle = snap(5);
  ItemSnapCurve = snap(6);
  ItemSnap3D = snap(7);
  PopupMenuBrush->addSeparator();
  ItemSnapCenter = item(PopupMenuBrush, [this] { ItemSnapCenterClick(); });
  ItemSnapWay = item(PopupMenuBrush, [this] { StartRulerDirection(); });
  PopupMenuBrush->addSeparator();
  ItemCurveSnapCenter = item(PopupMenuBrush, [this] { ItemCurveSnapCenterClick(); });
  ItemCurveSnapCenterEnd = item(PopupMenuBrush, [this] { ItemCurveSnapCenterEndClick(); });
  ItemCurveSnapFixed = item(PopupMenuBrush, [this] { ItemCurveSnapFixedClick(); });
  ItemCurveSnapFixed->setCheckable(true);
  PopupMenuBrush->addSeparator();
  RowDivItem2 = item(PopupMenuBrush, [this] { DivFrameRect(true); });
  ColumnDivItem2 = item(PopupMenuBrush, [this] { DivFrameRect(false); });
  KomaDivItem2 = item(PopupMenuBrush, [this] { DivFrameRectN(); });

  PopupMenuShape = new QMenu(this);
  // The same agreement holds here between the kind, TShape and DoPopup's shapes array.
  const auto shape = [this, &item](int kind) {
    QAction* a = item(PopupMenuShape, [this, kind] { SetShapeSnap(kind); });
    a->setCheckable(true);
    return a;
  };
  ItemShapeNone = shape(0);
  ItemShapeGrid = shape(1);
  ItemShapeRuler = shape(2);
  ItemShapeRuler2 = shape(3);
  PopupMenuShape->addSeparator();
  RowDivItem = item(PopupMenuShape, [this] { DivFrameRect(true); });
  ColumnDivItem = item(PopupMenuShape, [this] { DivFrameRect(false); });
  KomaDivItem = item(PopupMenuShape, [this] { DivFrameRectN(); });

  PopupMenuDiv = new QMenu(this);
  RowDivItem3 = item(PopupMenuDiv, [this] { DivFrameRect(true); });
  ColumnDivItem3 = item(PopupMenuDiv, [this] { DivFrameRect(false); });
  KomaDivItem3 = item(PopupMenuDiv, [this] { DivFrameRectN(); });
}

// Takes a release in device pixels, with button 2 for right and 4 for middle. It first decides
// whether the release was a click, then brings the menu of the current tool up to date and shows
// it. Some tools leave after the update without a menu, since they need the button for themselves.
void TMDIChild::DoPopup(int button, int x, int y) {
  if (ac == nullptr || ac->Event() == nullptr || ac->Core() == nullptr) return;
  kelm::CDizovEvent* ev = ac->Event();
  const kelm::CDizovEventMouse* mouse = ev->Mouse();
  const double dpr = Canvas->devicePixelRatioF();
  // Back to logical pixels for Qt before mapping to the screen: 150 at a ratio of 1.5 becomes 100.
  const QPoint at = Canvas->mapToGlobal(QPoint(int(x / dpr), int(y / dpr)));
  bool open = false;
  if (button == 2) {
    // The right button has no tolerance: a release one whole pixel from the press opens nothing.
    open = x == int(mouse->pressClientPos.x) && y == int(mouse->pressClientPos.y);
  } else if (button == 4) {
    open = MiddleClickTick() - middlePressTick < kMiddleClickMs && std::abs(x - pressX) < kMiddleClickReach &&
           std::abs(y - pressY) < kMiddleClickReach;
  }
  // A key held down also keeps the menu closed.
  if (!open || !ev->NoKeydown()) return;

  const int px = int(mouse->imagePos.x), py = int(mouse->imagePos.y);
  const bool dividable = kelm::CanEventDivFrameRect(ev, px, py, nullptr);
  // Each menu has its own three division actions. All nine are set before the tool is looked at,
  // so whichever menu opens is current.
  for (QAction* a : {RowDivItem, ColumnDivItem, KomaDivItem, RowDivItem2, ColumnDivItem2, KomaDivItem2, RowDivItem3,
                     ColumnDivItem3, KomaDivItem3}) {
    a->setEnabled(dividable);
  }
  const auto caption = [this](QAction* a, int n) { a->setText(NStr(n)); };
  const kelm::CDizovTool* tool = ac->Core()->tool;
  const kelm::CDizovAlign* align = MenuAlign();
  if (tool->IsBrush()) {
    QAction* snaps[] = {ItemSnapNone, ItemSnapPara, ItemSnapXY, ItemSnapFour,
                        ItemSnapRad, ItemSnapCircle, ItemSnapCurve, ItemSnap3D};
    for (int i = 0; i < 8; ++i) {
      // Captions run from 10 to 17 in array order: ItemSnapFour, at index 3, gets text 13 and is
      // checked when the brush snap is 3.
      caption(snaps[i], 10 + i);
      // Qt toggles a checkable action on each click, so picking the active snap again would
      // uncheck it. Setting the check from the model corrects that, and setChecked does not emit
      // triggered, so no snap command runs.
      snaps[i]->setChecked(int(align->Brush()) == i);
    }
    caption(ItemSnapCenter, 19);
    caption(ItemSnapWay, 18);
    caption(ItemCurveSnapCenter, 24);
    caption(ItemCurveSnapCenterEnd, 25);
    caption(ItemCurveSnapFixed, 26);
    caption(RowDivItem2, 27);
    caption(ColumnDivItem2, 28);
    caption(KomaDivItem2, 29);
    // Each command is enabled only under the snap that uses its value: the centre for radial and
    // circle, the direction for parallel, the pivot for curve.
    ItemSnapCenter->setEnabled(align->BrushRadial() || align->BrushCircle());
    ItemSnapWay->setEnabled(align->BrushPara());
    ItemCurveSnapCenter->setEnabled(align->BrushCurve());
    ItemCurveSnapFixed->setEnabled(align->BrushCurve());
    ItemCurveSnapCenterEnd->setEnabled(align->BrushCurve() && align->curvePivotSet);
    ItemCurveSnapFixed->setChecked(align->curveFixed);
    // A curve being placed takes the clicks itself, and so do the brush shapes that end with the
    // right button: polyline, closed polyline and curve.
    if (align->BrushCurve() && align->curveEditFlagA) return;
    // Without a control the shape counts as 0, which does not hold the menu back.
    const int shape = ac->Event()->control != nullptr ? int(ac->Event()->control->brushShape) : 0;
    if (shape == 2 || shape == 3 || shape == 7) return;
    shim::Dialogs::Menu(PopupMenuBrush, at);
    return;
  }
  if (tool->IsSelect() || tool->IsFill()) {
    QAction* shapes[] = {ItemShapeNone, ItemShapeGrid, ItemShapeRuler, ItemShapeRuler2};
    for (int i = 0; i < 4; ++i) {
      caption(shapes[i], 20 + i);
      shapes[i]->setChecked(int(align->Shape()) == i);
    }
    caption(RowDivItem, 27);
    caption(ColumnDivItem, 28);
    caption(KomaDivItem, 29);
    // Polygon tools use the right button to close their shape.
    if (tool->IsSelectPolygon() || tool->IsFillPolygon() || tool->IsFillLine() || tool->IsFillFrame()) return;
    shim::Dialogs::Menu(PopupMenuShape, at);
    return;
  }
  // View tools get no menu; the tools that come this far get the division entries alone.
  if (tool->IsView()) return;
  caption(RowDivItem3, 27);
  caption(ColumnDivItem3, 28);
  caption(KomaDivItem3, 29);
  shim::Dialogs::Menu(PopupMenuDiv, at);
}

// The snap is set before the refresh so that the canvas is redrawn with it. The kind is not
// range-checked; the menu passes 0 to 7.
void TMDIChild::SetBrushSnap(int kind) {
  MenuAlign()->SetBrush(kelm::CDizovAlign::TBrush(kind));
  SnapViewRefresh(this);
  if (FormAlign == nullptr) return;
  if (kind == 1) FormAlign->UpdateView();
  else FormAlign->UpdateControl();
}

// Unlike a brush snap, this does not redraw the canvas.
void TMDIChild::SetShapeSnap(int kind) {
  MenuAlign()->SetShape(kelm::CDizovAlign::TShape(kind));
  if (FormAlign != nullptr) FormAlign->UpdateControl();
}

void TMDIChild::ItemSnapCenterClick() {
  if (ac == nullptr || ac->Event() == nullptr) return;
  const kelm::CDizovEventMouse* mouse = ac->Event()->Mouse();
  // Takes the point of the press, not the pointer's current place, and drops the fraction: 120.7
  // becomes 120.
  MenuAlign()->centerX = int(mouse->pressImagePos.x);
  MenuAlign()->centerY = int(mouse->pressImagePos.y);
  SnapViewRefresh(this);
}

void TMDIChild::StartRulerDirection() {
  if (ac == nullptr || ac->Event() == nullptr) return;
  const kelm::CDizovEventMouse* mouse = ac->Event()->Mouse();
  StartRulerDirection(int(mouse->pressImagePos.x), int(mouse->pressImagePos.y));
}

// The point is in image pixels. The snap, the edit flag and the point are all set before the
// refresh, so the redraw shows them together.
void TMDIChild::StartRulerDirection(int x, int y) {
  kelm::CDizovAlign* a = MenuAlign();
  a->SetBrush(kelm::CDizovAlign::BRUSH_PARA);
  if (FormAlign != nullptr) FormAlign->UpdateView();
  // This flag is shared with curve placing. DoPopup holds the brush menu back for it only while
  // the curve snap is on, so the parallel ruler does not block the menu.
  a->curveEditFlagA = true;
  a->paraPointX = x;
  a->paraPointY = y;
  SnapViewRefresh(this);
}

// The counterpart of StartRulerDirection: besides turning the snap off it clears the edit flag, so
// a direction still being set is dropped.
void TMDIChild::StartRulerNone() {
  kelm::CDizovAlign* a = MenuAlign();
  a->SetBrush(kelm::CDizovAlign::BRUSH_NONE);
  if (FormAlign != nullptr) FormAlign->UpdateView();
  a->curveEditFlagA = false;
  SnapViewRefresh(this);
}

void TMDIChild::ItemCurveSnapCenterClick() {
  if (ac == nullptr || ac->Event() == nullptr) return;
  kelm::CDizovAlign* a = MenuAlign();
  a->curvePivotSet = true;
  // Uses the current position rather than the press, and without the cast to int used for the
  // centre and ruler points.
  a->curvePivotX = ac->Event()->Mouse()->imagePos.x;
  a->curvePivotY = ac->Event()->Mouse()->imagePos.y;
  SnapViewRefresh(this);
}

void TMDIChild::ItemCurveSnapCenterEndClick() {
  // Only the flag is dropped; the coordinates stay but no longer count as set, and the next
  // opening disables this entry.
  MenuAlign()->curvePivotSet = false;
  SnapViewRefresh(this);
}

// Flips the model's own value instead of reading the action's check, which DoPopup copies from the
// model at the next opening.
void TMDIChild::ItemCurveSnapFixedClick() { MenuAlign()->curveFixed = !MenuAlign()->curveFixed; }

namespace {

// The view and the windows that show the frames, resized at once after a division.
void AfterDivision(TMDIChild* w) {
  w->DoResize(true);
  if (FormObject != nullptr) FormObject->FormResize(FormObject);
  if (FormLayer != nullptr) FormLayer->FormResize(FormLayer);
  if (FormNavi != nullptr) FormNavi->FormResize(FormNavi);
}

}  // namespace

void TMDIChild::DivFrameRect(bool rows) {
  if (ac == nullptr || ac->Event() == nullptr) return;
  const kelm::CDizovEventMouse* mouse = ac->Event()->Mouse();
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // The frame to divide is found from the snapped image position held by the mouse event when the
  // command runs.
  kelm::EventDivFrameRect(ac->Event(), int(mouse->snapImagePos.x), int(mouse->snapImagePos.y), rows);
  kelm::EndWaitCursor(cursor);
  AfterDivision(this);
}

void TMDIChild::DivFrameRectN() {
  if (ac == nullptr || ac->Event() == nullptr || FormKomaDiv == nullptr) return;
  // The dialog runs before the wait cursor is set, so the user does not work in it under that
  // cursor. Anything but OK leaves the document untouched.
  if (FormKomaDiv->Run() != shim::mrOk) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const kelm::CDizovEventMouse* mouse = ac->Event()->Mouse();
  bool okX = false, okY = false;
  // toInt also fails on empty text. Gaps of "x" and "20" give 0 and 0, while "20" and "x" give 20
  // and 0.
  int gapX = FormKomaDiv->EditFrameMarginX->text().toInt(&okX);
  int gapY = FormKomaDiv->EditFrameMarginY->text().toInt(&okY);
  // A left-right gap that is no number sets both to 0; a bad top-bottom gap only itself.
  if (!okX) gapX = gapY = 0;
  else if (!okY) gapY = 0;
  kelm::EventDivFrameRectN(ac->Event(), int(mouse->snapImagePos.x), int(mouse->snapImagePos.y),
                                    FormKomaDiv->UpDownRow->Position(), FormKomaDiv->UpDownColumn->Position(), gapX, gapY,
                                    FormKomaDiv->ComboBoxFrameMarginUnit->currentIndex());
  kelm::EndWaitCursor(cursor);
  AfterDivision(this);
}
