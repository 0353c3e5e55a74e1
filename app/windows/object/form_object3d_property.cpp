/*
 * Runs a fixed-size dialog for one object's name, position and colour. GetProperty fills the
 * controls from an object; mouse events then go to Palette, and SetActiveColor copies its colour
 * into Color and into the active object of FormObject3D, before OK is pressed. UpdateView renders
 * Swatch and the palette's surface and asks for a repaint, and FormPaint copies those two images
 * to the screen. FormCreate has to run before that, since it gives both images their size. Name
 * and position stay in the edits for the caller to read.
 */
#include "app/windows/object/form_object3d_property.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "app/windows/control_names.h"
#include "app/windows/form_bg_color.h"
#include "app/windows/object/form_object3d.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/message_text.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/str.h"
#include "kelm/threed/object3d.h"
#include "platform/surface_widget.h"

TFormObject3DProperty* FormObject3DProperty = nullptr;

namespace {

int PropMag(int n) { return kelm::CDizov::MagInt(n); }

// The label lets the mouse through to the form below it. Its size fits the first text, so whoever
// changes the text later must call adjustSize again.
QLabel* PropLabel(QWidget* parent, int x, int y, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->move(PropMag(x), PropMag(y));
  label->adjustSize();
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// The disabled swatch and picker: white and light grey cells of 6 pixels.
void PropChecker(kelm::CImage32* image) {
  // x / 6 + y / 6 is odd for grey cells: pixel (5, 0) gives 0 and is white, (6, 0) gives 1 and is
  // grey, (6, 6) gives 2 and is white again.
  const kelm::TBpp32 white = kelm::TBpp32::FromValue(0xFFFFFFFFu), grey = kelm::TBpp32::FromValue(0xFFE0E0E0u);
  for (int y = 0; y < image->Height(); ++y) {
    for (int x = 0; x < image->Width(); ++x) image->PixelSet(x, y, ((x / 6 + y / 6) & 1) != 0 ? grey : white);
  }
}

}  // namespace

TFormObject3DProperty::TFormObject3DProperty(QWidget* owner) : FormBase(owner) {
  SetBorderStyle(shim::bsDialog, 0);
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(PropMag(245), PropMag(242));
  const int lang = kelm::SLocale();
  const bool en = lang == kelm::SLOCALE_ENGLISH, zh = lang == kelm::SLOCALE_CHINESE;
  // A language that is neither English nor Chinese gets the third text, the Japanese one.
  const auto pick = [en, zh](const char* e, const char* z, const char* j) {
    return QString::fromUtf8(en ? e : zh ? z : j);
  };
  setWindowTitle(pick("Object Property", "\xE5\xAF\xB9\xE8\xB1\xA1\xE5\xB1\x9E\xE6\x80\xA7",
                      "\xE3\x82\xAA\xE3\x83\x96\xE3\x82\xB8\xE3\x82\xA7\xE3\x82\xAF\xE3\x83\x88\xE3\x81\xAE"
                      "\xE3\x83\x97\xE3\x83\xAD\xE3\x83\x91\xE3\x83\x86\xE3\x82\xA3"));
  LabelName = PropLabel(this, 12, 12, pick("Name", "\xE5\x90\x8D\xE7\xA7\xB0", "\xE5\x90\x8D\xE5\x89\x8D"));
  EditName = new QLineEdit(this);
  EditName->setGeometry(PropMag(64), PropMag(8), PropMag(153), PropMag(21));
  EditName->installEventFilter(this);
  LabelPos = PropLabel(this, 12, 44, pick("Pos/XYZ", "\xE4\xBD\x8D\xE7\xBD\xAE/XYZ", "\xE4\xBD\x8D\xE7\xBD\xAE/XYZ"));
  // Addresses of the member pointers, so one loop can create the three edits. Before scaling they
  // start at 64, 116 and 168, each 49 wide with a gap of 3.
  QLineEdit** edits[3] = {&EditBoxX, &EditBoxY, &EditBoxZ};
  for (int i = 0; i < 3; ++i) {
    *edits[i] = new QLineEdit(QStringLiteral("100"), this);
    (*edits[i])->setGeometry(PropMag(64 + 52 * i), PropMag(40), PropMag(49), PropMag(21));
  }
  PropLabel(this, 224, 44, QStringLiteral("cm"));
  LabelColor = PropLabel(this, 12, 76, pick("Color", "\xE9\xA2\x9C\xE8\x89\xB2", "\xE3\x82\xAB\xE3\x83\xA9\xE3\x83\xBC"));
  LabelR = PropLabel(this, 14, 136, QStringLiteral("R : 255"));
  LabelG = PropLabel(this, 14, 152, QStringLiteral("G : 255"));
  LabelB = PropLabel(this, 14, 168, QStringLiteral("B : 255"));
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnOk->setGeometry(PropMag(28), PropMag(211), PropMag(93), PropMag(25));
  BitBtnCancel = new QPushButton(pick("Cancel", "\xE5\x8F\x96\xE6\xB6\x88",
                                      "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB"),
                                 this);
  BitBtnCancel->setGeometry(PropMag(123), PropMag(211), PropMag(93), PropMag(25));
  // The buttons store a result and nothing else; neither handler reads the edits or touches the
  // object.
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  NameControls({{LabelName, "LabelName"},
                {EditName, "EditName"},
                {LabelPos, "LabelPos"},
                {LabelColor, "LabelColor"},
                {BitBtnOk, "BitBtnOk"},
                {BitBtnCancel, "BitBtnCancel"}});
  PaintHandler = true;
  // With tracking on, Qt reports moves without a pressed button too, which is why FormMouseMove
  // checks for a drag.
  setMouseTracking(true);
}

QRect TFormObject3DProperty::PaintBoxRect() const { return QRect(PropMag(12), PropMag(96), PropMag(32), PropMag(32)); }
// Sizing, painting and the mouse offsets all take this rectangle, so the picker moves as a whole
// when it is changed here.
QRect TFormObject3DProperty::PaintBoxGradRect() const {
  return QRect(PropMag(64), PropMag(76), PropMag(152), PropMag(128));
}

void TFormObject3DProperty::FormCreate(shim::TObject*) {
  Color = kelm::TBpp32::FromValue(0xFF000000u);
  Swatch.Resize(PaintBoxRect().width(), PaintBoxRect().height());
  Palette.Initialize();
  Palette.OnResize(PaintBoxGradRect().width(), PaintBoxGradRect().height(), kelm::CDizov::UIMag());
}

// The enabled state of LabelColor is itself the flag, set by GetProperty; enabling that label for
// looks would also turn colour editing on.
bool TFormObject3DProperty::ColorApplies() const { return LabelColor->isEnabled(); }

void TFormObject3DProperty::GetProperty(const kelm::CObject3D* object) {
  if (object == nullptr) return;
  EditName->setText(QString::fromStdWString(object->name));
  const bool camera = object->type == kelm::PRIMITIVE3D_CAMERA;
  // Must come before UpdateView, which asks ColorApplies whether to draw colours or the checker.
  LabelColor->setEnabled(!camera);
  Color = object->color;
  Palette.OnSpoit(Color);
  const double pos[3] = {object->position.x, object->position.y, object->position.z};
  QLineEdit* edits[3] = {EditBoxX, EditBoxY, EditBoxZ};
  for (int i = 0; i < 3; ++i) {
    edits[i]->setText(QString::fromStdString(kelm::DoubleToString(pos[i], 1)));
    edits[i]->setEnabled(!object->IsStage() && !camera);
  }
  UpdateView();
}

void TFormObject3DProperty::SetActiveColor() {
  if (!ColorApplies()) return;
  Color = Palette.GetColor();
  // The active object is looked up on every call, and without a window or an active object the
  // colour changes in this dialog alone.
  if (FormObject3D != nullptr) {
    kelm::CObject3D* active = FormObject3D->Objects.Get(FormObject3D->Objects.Active());
    if (active != nullptr) {
      active->color = Color;
      active->color.a = 255;
    }
  }
  UpdateView();
}

void TFormObject3DProperty::UpdateView() {
  const bool on = ColorApplies();
  if (on) {
    TFormBgColor::DrawSwatch(&Swatch, Color);
    LabelR->setText(QStringLiteral("R : %1").arg(Color.r));
    LabelG->setText(QStringLiteral("G : %1").arg(Color.g));
    LabelB->setText(QStringLiteral("B : %1").arg(Color.b));
  } else {
    PropChecker(&Swatch);
    LabelR->setText(QStringLiteral("R : ---"));
    LabelG->setText(QStringLiteral("G : ---"));
    LabelB->setText(QStringLiteral("B : ---"));
  }
  for (QLabel* label : {LabelR, LabelG, LabelB}) {
    label->setEnabled(on);
    // The width follows the digits, as in "R : 5" and "R : 255".
    label->adjustSize();
  }
  Palette.UpdateView(kelm::AM()->system->FormColor());
  // Has to follow Palette.UpdateView, which would otherwise draw over the checker.
  if (!on) PropChecker(&Palette.Surface());
  update();
}

void TFormObject3DProperty::FormPaint(shim::TObject*) {
  QPainter painter(this);
  const auto draw = [&painter](const QRect& at, kelm::CImageViewWin32& image) {
    const QImage picture = velmio::SurfaceImage(image);
    // RGB32 ignores alpha, so the pixels are painted opaque.
    if (!picture.isNull()) painter.drawImage(at.topLeft(), picture.convertToFormat(QImage::Format_RGB32));
  };
  draw(PaintBoxRect(), Swatch);
  draw(PaintBoxGradRect(), Palette.Surface());
}

void TFormObject3DProperty::FormActivate(shim::TObject*) {
  EditName->setFocus();
  EditName->selectAll();
}

// The text is not trimmed, so a name of spaces counts as a name.
void TFormObject3DProperty::EditNameKeyUp() { BitBtnOk->setEnabled(!EditName->text().isEmpty()); }

bool TFormObject3DProperty::eventFilter(QObject* watched, QEvent* event) {
  // On release the edit has already handled the key press, so its text is current.
  if (watched == EditName && event->type() == QEvent::KeyRelease) EditNameKeyUp();
  return FormBase::eventFilter(watched, event);
}

// The picker is always told the left button, whatever was pressed.
void TFormObject3DProperty::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  const QRect grad = PaintBoxGradRect();
  Palette.OnMouseDown(X - grad.left(), Y - grad.top(), kelm::BUTTON_LEFT);
  SetActiveColor();
  // Still needed after SetActiveColor, which returns without drawing when colour does not apply.
  UpdateView();
}

void TFormObject3DProperty::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  const QRect grad = PaintBoxGradRect();
  Palette.OnMouseMove(X - grad.left(), Y - grad.top(), kelm::BUTTON_LEFT);
  // Without this test, merely hovering would write the palette's colour into the object.
  if (Palette.SquareDragging() || Palette.HueDragging()) SetActiveColor();
  UpdateView();
}

void TFormObject3DProperty::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  const QRect grad = PaintBoxGradRect();
  Palette.OnMouseUp(X - grad.left(), Y - grad.top(), kelm::BUTTON_LEFT);
  SetActiveColor();
  UpdateView();
  if (FormObject3D != nullptr) FormObject3D->UpdateView();
}
