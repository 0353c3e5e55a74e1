// The parameter tabs of the 3D object window: one tab per kind of object, loaded from the active
// object by UpdateControl and written back at once by the Effect steps on every key release,
// arrow press, slider move or template choice.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

#include "app/windows/control_names.h"
#include "app/windows/object/form_object3d.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/numeric.h"
#include "kelm/base/str.h"
#include "platform/key_table.h"
#include "platform/up_down.h"

namespace {

constexpr double kTabSizeLimit = 1e7;  // cm: larger typed sizes are no scene a guide needs
// The arrows' range, the clamp on typed counts and the clamp in UpDownEdit share these limits, so
// change them here and nowhere else.
constexpr int kTabCountMin = 1, kTabCountMax = 1024;
// Windows virtual-key codes for the point on the number pad and on the main keys, compared with
// the result of QtKeyToVK.
constexpr uint16_t kObj3DVkDecimal = 110, kObj3DVkPeriod = 190;

int TabMag(int n) { return kelm::CDizov::MagInt(n); }

// Any language other than Japanese gets the English text, whereas the property dialog falls back
// to Japanese.
QString TabCaption(const char* english, const char* japanese) {
  return QString::fromUtf8(kelm::SLocale() == kelm::SLOCALE_JAPANESE ? japanese : english);
}

QLabel* TabLabel(QWidget* page, int x, int y, const QString& text) {
  auto* label = new QLabel(text, page);
  label->setTextFormat(Qt::PlainText);
  label->move(TabMag(x), TabMag(y));
  label->adjustSize();
  return label;
}

QLineEdit* TabEdit(QWidget* page, int x, int y, int w, const char* text) {
  auto* edit = new QLineEdit(QString::fromLatin1(text), page);
  edit->setGeometry(TabMag(x), TabMag(y), TabMag(w), TabMag(21));
  return edit;
}

// The arrows are not tied to an edit here. BuildTabs gives them an OnClick that steps the text of
// their edit, and UpdateControl later sets their position from the object.
shim::TUpDown* TabUpDown(QWidget* page, int x, int y) {
  auto* updown = new shim::TUpDown(page);
  updown->setGeometry(TabMag(x), TabMag(y), TabMag(17), TabMag(21));
  updown->SetRange(kTabCountMin, kTabCountMax);
  updown->SetPosition(1);
  return updown;
}

QSlider* TabTrackBar(QWidget* page, int x, int y, int w, int min, int max, int tick, int pos) {
  auto* bar = new QSlider(Qt::Horizontal, page);
  bar->setGeometry(TabMag(x), TabMag(y), TabMag(w), TabMag(25));
  bar->setRange(min, max);
  bar->setTickInterval(tick);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setValue(pos);
  return bar;
}

// Controls are written only when their value differs: a write while the user types would move
// the caret, and an unchanged control must not run its handler again.
void TabSetText(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}
void TabSetText(QLabel* label, const QString& text) {
  if (label->text() != text) {
    label->setText(text);
    label->adjustSize();
  }
}
void TabSetSlider(QSlider* bar, int v) {
  if (bar->value() == v) return;
  // valueChanged leads to EffectCamera or EffectRoof. Without the block, loading an object into
  // the tab would at once write slider values back into the scene or the object.
  const QSignalBlocker block(bar);
  bar->setValue(v);
}

QString TabNumber(double v, int decimals) { return QString::fromStdString(kelm::DoubleToString(v, decimals)); }

// The long-side controls of a tab, enabled unless all sides are equal (which forces divlong 1).
void TabEqualSides(kelm::CObject3D* obj, bool equal, QLabel* label, QLineEdit* edit, shim::TUpDown* updown) {
  // Loading a tab can therefore change the object. The test that callers pass in is an exact
  // comparison of doubles, so sides of 100 and 100.001 count as different even where the edits
  // show the same digits.
  if (equal) obj->divlong = 1;
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(updown)}) {
    w->setEnabled(!equal);
  }
}

void TabDivisions(const kelm::CObject3D* obj, QLineEdit* longEdit, shim::TUpDown* longUpDown, QLineEdit* shortEdit,
                  shim::TUpDown* shortUpDown) {
  // The values come from the object, not from the edit, so a corrected entry becomes visible: a
  // short count typed as 2000 is stored as 1024 and the edit then reads 1024.
  longUpDown->SetPosition(obj->divlong);
  shortUpDown->SetPosition(obj->divshort);
  TabSetText(longEdit, QString::number(obj->divlong));
  TabSetText(shortEdit, QString::number(obj->divshort));
}

// A box, roof or stairway tab from its sizes: the three edits, the equal-sides rule and the
// divisions.
void TabLoadSized(kelm::CObject3D* obj, const kelm::CVector3& size, QLineEdit* x, QLineEdit* y, QLineEdit* z,
                  QLabel* longLabel, QLineEdit* longEdit, shim::TUpDown* longUpDown, QLineEdit* shortEdit,
                  shim::TUpDown* shortUpDown) {
  // Sizes are shown with two decimals, and the next Effect step reads these texts back. Finer
  // digits in the object last only until then.
  TabSetText(x, TabNumber(size.x, 2));
  TabSetText(y, TabNumber(size.y, 2));
  TabSetText(z, TabNumber(size.z, 2));
  // Must precede TabDivisions: a cube of 100 with divlong 4 is set to 1 first, and the edit then
  // shows that 1.
  TabEqualSides(obj, size.x == size.y && size.y == size.z, longLabel, longEdit, longUpDown);
  TabDivisions(obj, longEdit, longUpDown, shortEdit, shortUpDown);
}

struct TPlaneTemplate {
  double x, z;
  int divLong, divShort;
};
// The row number is the item number in ComboBoxPlaneTemplate, so both lists must keep the same
// order. Sizes are in cm and the counts give square cells: 364 / 4 and 273 / 3 are both 91, 400 /
// 4 and 1600 / 16 both 100.
constexpr TPlaneTemplate kPlaneTemplates[] = {
    {273, 273, 3, 3}, {364, 273, 4, 3}, {364, 364, 4, 4}, {400, 400, 4, 4}, {1600, 1600, 16, 16}};

}  // namespace

// On failure *v is left alone, so callers can pass a field of the object and keep its old value.
// Zero and negative numbers pass. The isfinite test is needed besides the limit, because a NaN
// compares false with it and would get through.
bool Object3DNumber(const QString& text, double* v) {
  double x = 0;
  // An emptied edit is one the user is about to type into, not a size of 0.
  if (text.isEmpty() || !kelm::TryToDouble(text.toStdString(), &x) || !std::isfinite(x) || std::fabs(x) > kTabSizeLimit) return false;
  *v = x;
  return true;
}

// A number out of range is clamped and accepted: "0" gives 1 and "5000" gives 1024. Empty text or
// text that is no integer fails and leaves *v as it was.
bool Object3DCount(const QString& text, int32_t* v) {
  int32_t n = 0;
  if (text.isEmpty() || !kelm::TryToInt(text.toStdString(), &n)) return false;
  *v = std::clamp(n, kTabCountMin, kTabCountMax);
  return true;
}

// Creates the controls with their starting values first and connects the signals last, so that
// setting up the sliders does not run an Effect step on whatever object is active.
void TFormObject3D::BuildTabs() {
  const QString divLong = TabCaption("Div (Long)", "長辺の分割"), divShort = TabCaption("Div (Short)", "短辺の分割");
  // Box, roof and stairway share the layout of the sizes and divisions.
  const auto sized = [&](QWidget* page, QLineEdit** x, QLineEdit** y, QLineEdit** z, QLabel** longLabel,
                         QLineEdit** longEdit, shim::TUpDown** longUpDown, QLabel** shortLabel, QLineEdit** shortEdit,
                         shim::TUpDown** shortUpDown) {
    // The parameters are addresses of member pointers, which lets one layout fill the separate
    // members of three tabs.
    TabLabel(page, 8, 8, QStringLiteral("XYZ"));
    *x = TabEdit(page, 36, 4, 41, "100");
    *y = TabEdit(page, 80, 4, 41, "100");
    *z = TabEdit(page, 124, 4, 41, "100");
    TabLabel(page, 168, 8, QStringLiteral("cm"));
    *longLabel = TabLabel(page, 8, 36, divLong);
    *longEdit = TabEdit(page, 80, 32, 33, "1");
    *longUpDown = TabUpDown(page, 113, 32);
    *shortLabel = TabLabel(page, 8, 60, divShort);
    *shortEdit = TabEdit(page, 80, 56, 33, "1");
    *shortUpDown = TabUpDown(page, 113, 56);
  };
  TabSheetBox = new QWidget;
  sized(TabSheetBox, &EditBoxX, &EditBoxY, &EditBoxZ, &LabelBoxLong, &EditBoxDivLong, &UpDownBoxDivLong,
        &LabelBoxShort, &EditBoxDivShort, &UpDownBoxDivShort);

  TabSheetPlane = new QWidget;
  TabLabel(TabSheetPlane, 8, 8, QStringLiteral("XZ"));
  EditPlaneX = TabEdit(TabSheetPlane, 36, 4, 41, "100");
  EditPlaneZ = TabEdit(TabSheetPlane, 80, 4, 41, "100");
  TabLabel(TabSheetPlane, 124, 8, QStringLiteral("cm"));
  LabelPlaneLong = TabLabel(TabSheetPlane, 8, 36, divLong);
  EditPlaneDivLong = TabEdit(TabSheetPlane, 80, 32, 33, "1");
  UpDownPlaneDivLong = TabUpDown(TabSheetPlane, 113, 32);
  LabelPlaneLongValue = TabLabel(TabSheetPlane, 136, 36, QStringLiteral("100 cm"));
  LabelPlaneShort = TabLabel(TabSheetPlane, 8, 60, divShort);
  EditPlaneDivShort = TabEdit(TabSheetPlane, 80, 56, 33, "1");
  UpDownPlaneDivShort = TabUpDown(TabSheetPlane, 113, 56);
  LabelPlaneShortValue = TabLabel(TabSheetPlane, 136, 60, QStringLiteral("100 cm"));
  LabelPlaneTemplate = TabLabel(TabSheetPlane, 8, 84, TabCaption("Template", "定型"));
  ComboBoxPlaneTemplate = new QComboBox(TabSheetPlane);
  ComboBoxPlaneTemplate->setGeometry(TabMag(64), TabMag(80), TabMag(121), TabMag(21));
  for (const char* item : {"四畳半", "六畳", "八畳", "4x4m", "16x16m"}) ComboBoxPlaneTemplate->addItem(QString::fromUtf8(item));
  // Has to come after the items are added, because Qt selects the first item when it goes into an
  // empty box. -1 means that no template is chosen.
  ComboBoxPlaneTemplate->setCurrentIndex(-1);

  TabSheetCamera = new QWidget;
  LabelCameraAngle = TabLabel(TabSheetCamera, 8, 12, TabCaption("AOV", "画角"));
  TrackBarCameraAngle = TabTrackBar(TabSheetCamera, 40, 8, 101, 30, 130, 10, 90);
  LabelCameraAngleValue = TabLabel(TabSheetCamera, 144, 12, QStringLiteral("90deg"));
  LabelCameraRot = TabLabel(TabSheetCamera, 8, 40, TabCaption("Rot", "回転"));
  // Whole degrees, while the scene keeps radians: EffectCamera converts one way and UpdateControl
  // the other.
  TrackBarCameraRot = TabTrackBar(TabSheetCamera, 40, 36, 101, -180, 180, 30, 0);
  LabelCameraRotValue = TabLabel(TabSheetCamera, 144, 40, QStringLiteral("0deg"));
  CheckBoxDefaultCamera = new QCheckBox(TabCaption("Default Camera", "標準カメラ"), TabSheetCamera);
  // The row gives the box room for its English caption; the update button moves right for it.
  CheckBoxDefaultCamera->setGeometry(TabMag(8), TabMag(80), TabMag(110), TabMag(17));
  // Clicking the box leaves the keyboard focus where it was.
  CheckBoxDefaultCamera->setFocusPolicy(Qt::NoFocus);
  ButtonCameraUpdate = new QPushButton(TabCaption("Update", "更新"), TabSheetCamera);
  ButtonCameraUpdate->setGeometry(TabMag(120), TabMag(78), TabMag(67), TabMag(25));

  TabSheetRoof = new QWidget;
  sized(TabSheetRoof, &EditRoofX, &EditRoofY, &EditRoofZ, &LabelRoofLong, &EditRoofDivLong, &UpDownRoofDivLong,
        &LabelRoofShort, &EditRoofDivShort, &UpDownRoofDivShort);
  LabelRoofCenter = TabLabel(TabSheetRoof, 8, 84, TabCaption("Center", "中央"));
  // The slider holds hundredths of roofCenter: 0 to 100 stands for 0 to 1, and the start value 50
  // for 0.5.
  TrackBarRoofCenter = TabTrackBar(TabSheetRoof, 48, 80, 89, 0, 100, 50, 50);
  LabelRoofCenterValue = TabLabel(TabSheetRoof, 140, 84, QStringLiteral("0.5"));

  TabSheetStairway = new QWidget;
  sized(TabSheetStairway, &EditStairwayX, &EditStairwayY, &EditStairwayZ, &LabelStairwayLong, &EditStairwayDivLong,
        &UpDownStairwayDivLong, &LabelStairwayShort, &EditStairwayDivShort, &UpDownStairwayDivShort);
  LabelStairwayStep = TabLabel(TabSheetStairway, 8, 84, TabCaption("Steps", "段数"));
  EditStairwayStep = TabEdit(TabSheetStairway, 48, 80, 33, "1");
  UpDownStairwayStep = TabUpDown(TabSheetStairway, 81, 80);

  TabSheetObj = new QWidget;
  TabLabel(TabSheetObj, 8, 8, QStringLiteral("XYZ"));
  EditObjX = TabEdit(TabSheetObj, 36, 4, 41, "1");
  EditObjY = TabEdit(TabSheetObj, 80, 4, 41, "1");
  EditObjZ = TabEdit(TabSheetObj, 124, 4, 41, "1");
  TabLabel(TabSheetObj, 168, 8, QStringLiteral("cm"));
  CheckBoxObjAspect = new QCheckBox(TabCaption("Constrain Proportions", "比率を固定する"), TabSheetObj);
  // Alone on its row: wide enough for its English caption.
  CheckBoxObjAspect->setGeometry(TabMag(36), TabMag(28), TabMag(150), TabMag(17));
  CheckBoxObjAspect->setChecked(true);
  NameControls({{LabelBoxLong, "LabelBoxLong"},
                {LabelBoxShort, "LabelBoxShort"},
                {LabelPlaneLong, "LabelPlaneLong"},
                {LabelPlaneShort, "LabelPlaneShort"},
                {LabelPlaneTemplate, "LabelPlaneTemplate"},
                {LabelCameraAngle, "LabelCameraAngle"},
                {LabelCameraRot, "LabelCameraRot"},
                {CheckBoxDefaultCamera, "CheckBoxDefaultCamera"},
                {ButtonCameraUpdate, "ButtonCameraUpdate"},
                {LabelRoofLong, "LabelRoofLong"},
                {LabelRoofShort, "LabelRoofShort"},
                {LabelRoofCenter, "LabelRoofCenter"},
                {LabelStairwayLong, "LabelStairwayLong"},
                {LabelStairwayShort, "LabelStairwayShort"},
                {LabelStairwayStep, "LabelStairwayStep"},
                {CheckBoxObjAspect, "CheckBoxObjAspect"}});

  const std::pair<QWidget*, const char*> pages[] = {{TabSheetBox, "Box"},   {TabSheetPlane, "Plane"},
                                                    {TabSheetCamera, "Camera"}, {TabSheetRoof, "Roof"},
                                                    {TabSheetStairway, "Stairway"}, {TabSheetObj, "Obj"}};
  // The pages were created without a parent; addTab puts them under PageControl, which then owns
  // them.
  for (const auto& [page, caption] : pages) PageControl->addTab(page, QString::fromLatin1(caption));
  PageControl->setCurrentWidget(TabSheetBox);

  // Typing reaches the object through this filter alone. A new edit has to be added here and also
  // to one of the lists in EditKeyUp, or its text is shown but not applied.
  for (QLineEdit* edit : {EditBoxX, EditBoxY, EditBoxZ, EditBoxDivLong, EditBoxDivShort, EditPlaneX, EditPlaneZ,
                          EditPlaneDivLong, EditPlaneDivShort, EditRoofX, EditRoofY, EditRoofZ, EditRoofDivLong,
                          EditRoofDivShort, EditStairwayX, EditStairwayY, EditStairwayZ, EditStairwayDivLong,
                          EditStairwayDivShort, EditStairwayStep, EditObjX, EditObjY, EditObjZ}) {
    edit->installEventFilter(this);
  }
  // The number tells the handler below which Effect to run: 0 box, 1 plane, 2 roof, 3 stairway.
  const std::pair<shim::TUpDown*, std::pair<QLineEdit*, int>> updowns[] = {
      {UpDownBoxDivLong, {EditBoxDivLong, 0}},         {UpDownBoxDivShort, {EditBoxDivShort, 0}},
      {UpDownPlaneDivLong, {EditPlaneDivLong, 1}},     {UpDownPlaneDivShort, {EditPlaneDivShort, 1}},
      {UpDownRoofDivLong, {EditRoofDivLong, 2}},       {UpDownRoofDivShort, {EditRoofDivShort, 2}},
      {UpDownStairwayDivLong, {EditStairwayDivLong, 3}}, {UpDownStairwayDivShort, {EditStairwayDivShort, 3}},
      {UpDownStairwayStep, {EditStairwayStep, 3}}};
  for (const auto& [updown, target] : updowns) {
    const auto [edit, tab] = target;
    // The names come from a structured binding, which C++17 does not let a lambda capture
    // directly, hence edit = edit and tab = tab.
    updown->OnClick = [this, edit = edit, tab = tab](shim::TUDBtnType b) {
      // The text is stepped first, since the Effect called next takes its count from the edit.
      UpDownEdit(edit, b == shim::btNext ? 1 : -1);
      switch (tab) {
        case 0: EffectBox(); break;
        case 1: EffectPlane(); break;
        case 2: EffectRoof(true); break;
        default: EffectStairway(); break;
      }
    };
  }
  QObject::connect(TrackBarCameraAngle, &QSlider::valueChanged, this, [this] {
    EffectCamera();
    // Runs after EffectCamera because it compares the scene, which that call has just changed,
    // with the stored camera.
    UpdateCameraButton();
  });
  QObject::connect(TrackBarCameraRot, &QSlider::valueChanged, this, [this] {
    EffectCamera();
    UpdateCameraButton();
  });
  // clicked is sent for a user's click but not for setChecked, so UpdateControl can set the box
  // without coming back here. Reloading afterwards disables the box once its camera is the
  // default.
  QObject::connect(CheckBoxDefaultCamera, &QCheckBox::clicked, this, [this] {
    EffectCamera();
    UpdateControl();
  });
  QObject::connect(ButtonCameraUpdate, &QPushButton::clicked, this, [this] { ButtonCameraUpdateClick(); });
  // false leaves the tab unloaded while the slider is being dragged.
  QObject::connect(TrackBarRoofCenter, &QSlider::valueChanged, this, [this] { EffectRoof(false); });
  // activated reports a choice by the user, even of the same item again, and stays silent when
  // UpdateControl resets the index to -1.
  QObject::connect(ComboBoxPlaneTemplate, &QComboBox::activated, this,
                   [this](int item) { ComboBoxPlaneTemplateSelect(item); });
}

bool TFormObject3D::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    // The window test keeps out edits that belong to another top-level window. The event is then
    // passed on, not swallowed.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit != nullptr && edit->window() == this) {
      EditKeyUp(edit, velmio::QtKeyToVK(*static_cast<QKeyEvent*>(event)));
    }
  }
  return FormBase::eventFilter(watched, event);
}

void TFormObject3D::EditKeyUp(QLineEdit* edit, uint16_t vk) {
  // After "12." a reload would write the plain number back and could remove the point before its
  // decimals are typed, so size edits skip this key. Counts have no decimals and need no such
  // wait.
  const bool point = vk == kObj3DVkDecimal || vk == kObj3DVkPeriod;
  const auto in = [edit](std::initializer_list<QLineEdit*> list) {
    return std::find(list.begin(), list.end(), edit) != list.end();
  };
  // Sizes apply once the digit after the point is typed; counts on every key.
  if (in({EditBoxX, EditBoxY, EditBoxZ})) {
    if (!point) EffectBox();
  } else if (in({EditBoxDivLong, EditBoxDivShort})) {
    EffectBox();
  } else if (in({EditPlaneX, EditPlaneZ})) {
    if (!point) EffectPlane();
  } else if (in({EditPlaneDivLong, EditPlaneDivShort})) {
    EffectPlane();
  } else if (in({EditRoofX, EditRoofY, EditRoofZ})) {
    if (!point) EffectRoof(true);
  } else if (in({EditRoofDivLong, EditRoofDivShort})) {
    EffectRoof(true);
  } else if (in({EditStairwayX, EditStairwayY, EditStairwayZ})) {
    if (!point) EffectStairway();
  } else if (in({EditStairwayDivLong, EditStairwayDivShort, EditStairwayStep})) {
    EffectStairway();
  } else if (in({EditObjX, EditObjY, EditObjZ}) && !point) {
    // The order matters: ObjAspectStep fills in the two other edits, and EffectObj then reads all
    // three.
    if (CheckBoxObjAspect->isChecked()) ObjAspectStep(edit);
    EffectObj();
  }
}

void TFormObject3D::ShowOnlyTab(QWidget* page) {
  for (QWidget* tab : {TabSheetBox, TabSheetPlane, TabSheetCamera, TabSheetRoof, TabSheetStairway, TabSheetObj}) {
    const int i = PageControl->indexOf(tab);
    // Visibility is touched just where it differs, which avoids needless tab changes on every key.
    if (PageControl->isTabVisible(i) != (tab == page)) PageControl->setTabVisible(i, tab == page);
  }
  // Comes last, when the wanted page is already visible. Hiding the former page may have made Qt
  // select another one.
  if (PageControl->currentWidget() != page) PageControl->setCurrentWidget(page);
}

// Loads the tab that fits the type of the active object. The Effect steps call it too, after
// storing, so the edits show what was really kept. setText causes no key release, so this does not
// start another Effect.
void TFormObject3D::UpdateControl() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr) return;
  kelm::CWaitCursor wait;
  switch (obj->type) {
    case kelm::PRIMITIVE3D_CAMERA: {
      ShowOnlyTab(TabSheetCamera);
      CheckBoxDefaultCamera->setChecked(obj->defaultCamera);
      // The default camera cannot be unticked; the role moves when another camera is ticked. With
      // a single camera there is nothing to choose.
      CheckBoxDefaultCamera->setEnabled(!obj->defaultCamera && Objects.ObjectNum(kelm::PRIMITIVE3D_CAMERA) > 1);
      TabSetSlider(TrackBarCameraAngle, int(obj->camera.angle));
      // Degrees turned into radians and back may come out as 44.999..., which a bare int() would
      // cut to 44, so the value is rounded first.
      TabSetSlider(TrackBarCameraRot, int(std::round(kelm::Deg(obj->camera.rz))));
      UpdateCameraButton();
      break;
    }
    case kelm::PRIMITIVE3D_BOX: {
      ShowOnlyTab(TabSheetBox);
      TabLoadSized(obj, obj->boxSize, EditBoxX, EditBoxY, EditBoxZ, LabelBoxLong, EditBoxDivLong, UpDownBoxDivLong,
                   EditBoxDivShort, UpDownBoxDivShort);
      break;
    }
    case kelm::PRIMITIVE3D_PLANE: {
      ShowOnlyTab(TabSheetPlane);
      // A template is a one-time action and not a property of the plane, so the box goes back to
      // empty.
      if (ComboBoxPlaneTemplate->currentIndex() != -1) ComboBoxPlaneTemplate->setCurrentIndex(-1);
      const kelm::TSizeXZ& s = obj->planeSize;
      TabSetText(EditPlaneX, TabNumber(s.x, 2));
      TabSetText(EditPlaneZ, TabNumber(s.z, 2));
      TabEqualSides(obj, s.x == s.z, LabelPlaneLong, EditPlaneDivLong, UpDownPlaneDivLong);
      TabDivisions(obj, EditPlaneDivLong, UpDownPlaneDivLong, EditPlaneDivShort, UpDownPlaneDivShort);
      // Counts read from files may be 0 or less: no cell size is shown for those.
      const auto cell = [](double side, int div) {
        return div > 0 ? TabNumber(side / div, 2) + QStringLiteral(" cm") : QString();
      };
      // On a square plane the long count is forced to 1 and its controls are disabled, so no cell
      // size is given for it. For 364 by 273 with 4 and 3, both labels show a cell of 91.
      TabSetText(LabelPlaneLongValue, s.x == s.z ? QString() : cell(s.x, obj->divlong));
      TabSetText(LabelPlaneShortValue, cell(s.z, obj->divshort));
      break;
    }
    case kelm::PRIMITIVE3D_ROOF: {
      ShowOnlyTab(TabSheetRoof);
      TabSetSlider(TrackBarRoofCenter, int(obj->roofCenter * 100));
      TabLoadSized(obj, obj->roofSize, EditRoofX, EditRoofY, EditRoofZ, LabelRoofLong, EditRoofDivLong,
                   UpDownRoofDivLong, EditRoofDivShort, UpDownRoofDivShort);
      break;
    }
    case kelm::PRIMITIVE3D_STAIRWAY: {
      ShowOnlyTab(TabSheetStairway);
      TabLoadSized(obj, obj->stairwaySize, EditStairwayX, EditStairwayY, EditStairwayZ, LabelStairwayLong,
                   EditStairwayDivLong, UpDownStairwayDivLong, EditStairwayDivShort, UpDownStairwayDivShort);
      UpDownStairwayStep->SetPosition(obj->stairwaySteps);
      TabSetText(EditStairwayStep, QString::number(obj->stairwaySteps));
      break;
    }
    case kelm::PRIMITIVE3D_OBJ: {
      ShowOnlyTab(TabSheetObj);
      // One decimal, the same as in ObjAspectStep; with a different number here the two would keep
      // rewriting each other's text.
      TabSetText(EditObjX, TabNumber(obj->objSize.x, 1));
      TabSetText(EditObjY, TabNumber(obj->objSize.y, 1));
      TabSetText(EditObjZ, TabNumber(obj->objSize.z, 1));
      break;
    }
    default: break;
  }
}

void TFormObject3D::UpdateCameraButton() {
  const kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || obj->type != kelm::PRIMITIVE3D_CAMERA) return;
  // The button can be pressed only while the view differs from the stored camera.
  ButtonCameraUpdate->setEnabled(!Scene.IsSame(obj->camera));
}

// Each Effect reads its edits in order and stores each value at once; the first text that is no
// number ends it there.
namespace {

bool TabReadSizes(QLineEdit* x, QLineEdit* y, QLineEdit* z, kelm::CVector3* size) {
  // && stops at the first bad text: with "50", an empty edit and "30", size.x becomes 50 while y
  // and z keep their old values.
  return Object3DNumber(x->text(), &size->x) && Object3DNumber(y->text(), &size->y) &&
         Object3DNumber(z->text(), &size->z);
}

bool TabReadDivisions(QLineEdit* longEdit, QLineEdit* shortEdit, kelm::CObject3D* obj) {
  return Object3DCount(longEdit->text(), &obj->divlong) && Object3DCount(shortEdit->text(), &obj->divshort);
}

}  // namespace

void TFormObject3D::EffectBox() {
  kelm::CObject3D* obj = ActiveObject();
  // Edits keep their text while another type of object is active, so the type is checked before
  // anything is stored.
  if (obj == nullptr || obj->type != kelm::PRIMITIVE3D_BOX) return;
  if (!TabReadSizes(EditBoxX, EditBoxY, EditBoxZ, &obj->boxSize)) return;
  // Called once the sizes are in but before the counts are read, so an unreadable count does not
  // hold back the refresh for the new size.
  obj->Refresh();
  if (!TabReadDivisions(EditBoxDivLong, EditBoxDivShort, obj)) return;
  UpdateControl();
  UpdateView();
}

void TFormObject3D::EffectPlane() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || obj->type != kelm::PRIMITIVE3D_PLANE) return;
  if (!Object3DNumber(EditPlaneX->text(), &obj->planeSize.x) || !Object3DNumber(EditPlaneZ->text(), &obj->planeSize.z)) {
    return;
  }
  obj->Refresh();
  if (!TabReadDivisions(EditPlaneDivLong, EditPlaneDivShort, obj)) return;
  UpdateControl();
  UpdateView();
}

// update is true for edits and arrows and false for the slider. The size edits are read in both
// cases, so an unreadable size also stops a slider move from being applied.
void TFormObject3D::EffectRoof(bool update) {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || obj->type != kelm::PRIMITIVE3D_ROOF) return;
  if (!TabReadSizes(EditRoofX, EditRoofY, EditRoofZ, &obj->roofSize)) return;
  // Slider 35 gives 0.35.
  obj->roofCenter = TrackBarRoofCenter->value() / 100.0;
  obj->Refresh();
  if (!TabReadDivisions(EditRoofDivLong, EditRoofDivShort, obj)) return;
  TabSetText(LabelRoofCenterValue, TabNumber(obj->roofCenter, 2));
  if (update) UpdateControl();
  UpdateView();
}

void TFormObject3D::EffectStairway() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || obj->type != kelm::PRIMITIVE3D_STAIRWAY) return;
  if (!TabReadSizes(EditStairwayX, EditStairwayY, EditStairwayZ, &obj->stairwaySize) ||
      !Object3DCount(EditStairwayStep->text(), &obj->stairwaySteps)) {
    return;
  }
  obj->Refresh();
  if (!TabReadDivisions(EditStairwayDivLong, EditStairwayDivShort, obj)) return;
  UpdateControl();
  UpdateView();
}

void TFormObject3D::EffectObj() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || obj->type != kelm::PRIMITIVE3D_OBJ) return;
  // Unlike the other Effects this one reads into locals, so the object changes only when all three
  // texts are numbers.
  double x = 0, y = 0, z = 0;
  if (!Object3DNumber(EditObjX->text(), &x) || !Object3DNumber(EditObjY->text(), &y) ||
      !Object3DNumber(EditObjZ->text(), &z)) {
    return;
  }
  obj->SetObj(x, y, z);
  UpdateControl();
  UpdateView();
}

void TFormObject3D::EffectCamera() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || obj->type != kelm::PRIMITIVE3D_CAMERA) return;
  // The sliders change the view in Scene and leave obj->camera alone. The stored camera follows
  // when the update button is pressed.
  Scene.angle = TrackBarCameraAngle->value();
  Scene.rz = kelm::Rad(TrackBarCameraRot->value());
  TabSetText(LabelCameraAngleValue, QString::number(TrackBarCameraAngle->value()) + QStringLiteral(" deg"));
  TabSetText(LabelCameraRotValue, QString::number(TrackBarCameraRot->value()) + QStringLiteral(" deg"));
  obj->defaultCamera = CheckBoxDefaultCamera->isChecked();
  // Tells the list which camera is now the default. It is skipped when the box is not ticked, so
  // merely turning the view does not move the role.
  if (obj->defaultCamera) Objects.SetDefaultCamera(Objects.Active());
  UpdateView();
}

void TFormObject3D::ButtonCameraUpdateClick() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || obj->type != kelm::PRIMITIVE3D_CAMERA) return;
  // Takes the whole current view into the camera: the point aimed at, distance, the three
  // rotations and the angle. UpdateControl then compares the two again for the button.
  kelm::TPrimitive3DCamera& c = obj->camera;
  c.ax = Scene.aim.x;
  c.ay = Scene.aim.y;
  c.az = Scene.aim.z;
  c.distance = Scene.distance;
  c.rx = Scene.rx;
  c.ry = Scene.ry;
  c.rz = Scene.rz;
  c.angle = Scene.angle;
  UpdateControl();
  UpdateView();
}

void TFormObject3D::UpDownEdit(QLineEdit* edit, int delta) {
  int32_t n = 0;
  if (!kelm::TryToInt(edit->text().toStdString(), &n)) return;
  // The sum is made in 64 bits, so 2147483647 + 1 cannot overflow before it is clamped to 1024.
  // Stepping down from 1 stays at 1.
  const int64_t stepped = std::clamp<int64_t>(int64_t(n) + delta, kTabCountMin, kTabCountMax);
  edit->setText(QString::number(stepped));
}

// The ratio comes from the model's own bounds, not from the present size, so repeated edits do not
// add up rounding errors. With bounds of 2 by 1 by 4 and w = 100, h becomes 50 and d 200. A model
// without width leaves h and d as the caller set them.
void TFormObject3D::ObjSizeX(const kelm::CObject3D* obj, double w, double* h, double* d) {
  const kelm::TBound3D& b = obj->objBound;
  const double dx = b.maxX - b.minX;
  if (dx == 0) return;
  *h = (b.maxY - b.minY) / dx * w;
  *d = (b.maxZ - b.minZ) / dx * w;
}

void TFormObject3D::ObjSizeY(const kelm::CObject3D* obj, double h, double* w, double* d) {
  const kelm::TBound3D& b = obj->objBound;
  const double dy = b.maxY - b.minY;
  // A model that is flat in Y has no ratio to divide by, so w and d keep the caller's values.
  if (dy == 0) return;
  *w = (b.maxX - b.minX) / dy * h;
  *d = (b.maxZ - b.minZ) / dy * h;
}

void TFormObject3D::ObjSizeZ(const kelm::CObject3D* obj, double d, double* w, double* h) {
  const kelm::TBound3D& b = obj->objBound;
  const double dz = b.maxZ - b.minZ;
  if (dz == 0) return;
  *w = (b.maxX - b.minX) / dz * d;
  *h = (b.maxY - b.minY) / dz * d;
}

void TFormObject3D::ObjAspectStep(QLineEdit* edit) {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || obj->type != kelm::PRIMITIVE3D_OBJ) return;
  // The present sizes are the starting point and remain in use where the typed text is no number
  // or the bounds give no ratio.
  double x = obj->objSize.x, y = obj->objSize.y, z = obj->objSize.z;
  double typed = 0;
  const bool number = Object3DNumber(edit->text(), &typed);
  if (edit == EditObjX) {
    if (number) x = typed;
    ObjSizeX(obj, x, &y, &z);
  } else if (edit == EditObjY) {
    if (number) y = typed;
    ObjSizeY(obj, y, &x, &z);
  } else {
    if (number) z = typed;
    ObjSizeZ(obj, z, &x, &y);
  }
  obj->SetObj(x, y, z);
  // The edit being typed in is left alone. The others get one decimal, which EffectObj then reads
  // back: with bounds 3 wide and 1 high, typing 100 for X gives Y 33.333..., shown and finally
  // stored as 33.3.
  if (edit != EditObjX) TabSetText(EditObjX, TabNumber(x, 1));
  if (edit != EditObjY) TabSetText(EditObjY, TabNumber(y, 1));
  if (edit != EditObjZ) TabSetText(EditObjZ, TabNumber(z, 1));
}

void TFormObject3D::ComboBoxPlaneTemplateSelect(int item) {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || item < 0 || item >= int(std::size(kPlaneTemplates))) return;
  const TPlaneTemplate& t = kPlaneTemplates[item];
  obj->SetPlaneXZ(t.x, t.z, 1, 1);
  // The counts are set after SetPlaneXZ, which is passed 1 and 1, so that the template's own
  // counts are what the object holds when the tab is reloaded.
  obj->divlong = t.divLong;
  obj->divshort = t.divShort;
  UpdateControl();
  UpdateView();
}
