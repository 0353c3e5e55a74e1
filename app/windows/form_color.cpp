/*
 * Runs the colour tool window between two holders of colour: the picker in Palette and the control
 * object reached through kelm::AM(). Mouse input goes to the picker, and UpdateColor carries its
 * colour to the control; OnSpoit2 goes the other way, from the control to the picker. UpdateView
 * then renders the picker, the swatch pair and the checker into off-screen images, and FormPaint
 * copies these to the window. During a drag this code redraws its own window; the palette, tool
 * options and gradient windows follow on release. FormCreate has to set the type, initialise and
 * size the picker before Init gives it a colour.
 */
#include "app/windows/form_color.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/translate_tools.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view_navigator.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/ui/color_text.h"
#include "kelm/win/util_clipboard.h"
#include "platform/surface_widget.h"

TFormColor* FormColor = nullptr;

namespace {

constexpr const char* kColorSection = "ColorWindow";
// The design client area the controls are placed in.
constexpr int kColorClientW = 196, kColorClientH = 159;

int ColorMag(int n) { return kelm::CDizov::MagInt(n); }

// Fetched anew at each use and not tested for null, so kelm::AM() must already be set up when
// FormCreate runs, because Init writes through it.
kelm::CDizovControl* ColorControl() { return kelm::AM()->control; }

// A label that runs a handler when a mouse button is released over it.
class ColorClickLabel : public QLabel {
 public:
  ColorClickLabel(QWidget* parent, std::function<void()> onRelease) : QLabel(parent), onRelease_(std::move(onRelease)) {}

 protected:
  // Accepting the press makes Qt send the matching release to this label. An ignored press would
  // pass to the window and be handled there as a click in the picker.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // A release outside the label cancels the click, as with a push button.
    if (rect().contains(event->position().toPoint())) onRelease_();
  }

 private:
  std::function<void()> onRelease_;
};

// The label starts empty and without a fitted size; UpdateCaption gives it both.
QLabel* ColorLabel(QWidget* parent, int x, int y) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->move(ColorMag(x), ColorMag(y));
  // Mouse events over the plain labels belong to the window, as on a canvas.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

TFormColor::TFormColor(QWidget* owner) : TToolForm(owner) {
  setWindowTitle(QString::fromUtf8("\xE3\x82\xAB\xE3\x83\xA9\xE3\x83\xBC"));
  SetBorderStyle(shim::bsSizeToolWin, shim::biSystemMenu);
  // The design font; smaller where the system's face is wider, so that the colour text stays
  // clear of the picker to its right.
  QFont f = font();
  f.setPixelSize(ColorMag(12));
  // The text starts at 4, the picker at 56, and 2 pixels stay free, which leaves 56 - 4 - 2 = 50
  // design pixels for a sample of the text's full length. The loop stops at 6 pixels even if the
  // sample is still too wide.
  while (f.pixelSize() > 6 && QFontMetrics(f).horizontalAdvance(QStringLiteral("#DDDDDD")) > ColorMag(56 - 4 - 2)) {
    f.setPixelSize(f.pixelSize() - 1);
  }
  setFont(f);
  resize(ColorMag(kColorClientW), ColorMag(kColorClientH));
  LabelR = ColorLabel(this, 8, 73);
  LabelG = ColorLabel(this, 8, 89);
  LabelB = ColorLabel(this, 8, 105);
  LabelDensity = ColorLabel(this, 6, 139);
  // Not made by ColorLabel, whose labels let mouse events through: this one has to receive the
  // release that opens the menu.
  LabelRGB = new ColorClickLabel(this, [this] { LabelRGBMouseUp(); });
  LabelRGB->setTextFormat(Qt::PlainText);
  LabelRGB->move(ColorMag(4), ColorMag(123));
  LabelRGB->setCursor(Qt::PointingHandCursor);
  PopupMenu = new QMenu(this);
  CopyItem = PopupMenu->addAction(QStringLiteral("Copy"));
  CopySharpItem = PopupMenu->addAction(QStringLiteral("Copy #"));
  PopupMenu->addSeparator();
  SetItem = PopupMenu->addAction(QStringLiteral("Set"));
  QObject::connect(CopyItem, &QAction::triggered, this, [this] { CopyItemClick(); });
  QObject::connect(CopySharpItem, &QAction::triggered, this, [this] { CopySharpItemClick(); });
  QObject::connect(SetItem, &QAction::triggered, this, [this] { SetItemClick(); });
  PaintHandler = true;
  // Moves arrive with no button held too; FormMouseMove then redraws without touching the
  // foreground colour.
  setMouseTracking(true);
}

// Also the origin for picker coordinates. At the design size of 196 x 159, unscaled, the box is
// 196 - 56 - 5 = 135 wide and 159 - 4 - 4 = 151 high. A window smaller than its margins gives 0,
// not a negative size.
QRect TFormColor::PaintBoxRect() const {
  // Anchored on all four sides: the margins stay as designed.
  return QRect(ColorMag(56), ColorMag(4), std::max(0, width() - ColorMag(56) - ColorMag(5)),
               std::max(0, height() - ColorMag(4) - ColorMag(4)));
}
QRect TFormColor::PaintBoxCRect() const { return QRect(ColorMag(8), ColorMag(4), ColorMag(35), ColorMag(35)); }
QRect TFormColor::PaintBoxTRect() const { return QRect(ColorMag(8), ColorMag(42), ColorMag(35), ColorMag(25)); }

void TFormColor::FormCreate(shim::TObject*) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  PaletteType = 0;
  const kelm::CConfigFile* config = ToolFormConfig();
  int32_t left = 0;
  // The presence of "Left" serves as the sign that this section was saved before; its value is not
  // used here. Without it, or without "Type", the picker keeps type 0.
  if (config != nullptr && kelm::ConfigGetNum(*config, kColorSection, "Left", left)) {
    int32_t type = PaletteType;
    if (kelm::ConfigGetNum(*config, kColorSection, "Type", type)) PaletteType = type;
    Palette.SetType(PaletteType);
  }
  LoadPlace(kColorSection, true);
  Palette.SetType(PaletteType);
  Palette.Initialize();
  // Measured after LoadPlace, so that the picker is laid out for whatever size the window has been
  // given by then.
  const QRect box = PaintBoxRect();
  Palette.OnResize(box.width(), box.height(), kelm::CDizov::UIMag());
  Init();
}

void TFormColor::Init() {
  // While the event thread is processing, the colours must not change under it, so the call does
  // nothing and is not repeated later.
  if (MainForm != nullptr && MainForm->EventThreadProcessing()) return;
  kelm::CDizovControl* control = ColorControl();
  // The transparent-fill switch stays as it is.
  control->color = kelm::TBpp32::FromValue(0xFF000000u);
  control->colorBG = kelm::TBpp32::FromValue(0xFFFFFFFFu);
  Palette.InitColor();
  UpdateCaption();
}

void TFormColor::Translate() { translation::TranslateColor(); }

void TFormColor::InitWindowPos() {
  ShowPlaced();
  if (FormNavi == nullptr) return;
  const int w = ColorMag(212), h = ColorMag(196);
  // The window's right edge meets the left edge of FormNavi: unscaled, with FormNavi at 1000, it
  // starts at 1000 - 212 = 788. Without FormNavi it stays where ShowPlaced put it.
  SetBounds(FormNavi->Left() - w, FormNavi->Top(), w, h);
}

void TFormColor::SaveConfig() {
  SavePlace(kColorSection, true);
  kelm::CConfigFile* config = ToolFormConfig();
  // FormCreate reads "Type" back only where the section also holds "Left".
  if (config != nullptr) kelm::ConfigSetNum(*config, kColorSection, "Type", PaletteType);
}

// The images are drawn afresh before ApplyCMS on every call, so the colour conversion does not
// pile up on pixels converted earlier. The checker image is not passed through ApplyCMS.
void TFormColor::UpdateView() {
  const kelm::TBpp32 formColor = kelm::AM()->system->FormColor();
  Palette.UpdateView(formColor);
  if (MainForm != nullptr) MainForm->ApplyCMS(&Palette.Surface());
  kelm::CDizovControl* control = ColorControl();
  const QRect c = PaintBoxCRect();
  ImageForeBG.Resize(c.width(), c.height());
  ImageForeBG.Fill(formColor);
  // The height argument is 25/35 of the box: 35 gives 25, and 70 gives 50. Multiplying before
  // dividing keeps the integer result from falling to 0. The pair gets the negated switch and the
  // checker the plain one, so the two receive opposite states.
  kelm::CColorPalette::DrawForeBG(&ImageForeBG, control->Color(), control->ColorBG(), c.width(), c.height() * 25 / 35,
                                  !control->colorTrans, kelm::CDizov::UIMag());
  if (MainForm != nullptr) MainForm->ApplyCMS(&ImageForeBG);
  const QRect t = PaintBoxTRect();
  ImageTrans.Resize(t.width(), t.height());
  ImageTrans.Fill(formColor);
  kelm::CColorPalette::DrawChecker(&ImageTrans, 2, control->colorTrans, kelm::CDizov::UIMag());
  // This only queues a repaint; the images reach the screen when FormPaint runs.
  update();
  UpdateCaption();
}

void TFormColor::FormPaint(shim::TObject*) {
  QPainter painter(this);
  const auto draw = [&painter](const QRect& at, kelm::CImageViewWin32& image) {
    const QImage picture = velmio::SurfaceImage(image);
    // RGB32 ignores alpha, so the picture covers the window opaquely whatever alpha the surface
    // holds. A null image is skipped.
    if (!picture.isNull()) painter.drawImage(at.topLeft(), picture.convertToFormat(QImage::Format_RGB32));
  };
  draw(PaintBoxRect(), Palette.Surface());
  draw(PaintBoxCRect(), ImageForeBG);
  draw(PaintBoxTRect(), ImageTrans);
}

void TFormColor::UpdateCaption() {
  const kelm::TBpp32 c = ColorControl()->Color();
  LabelR->setText(QStringLiteral("R : %1").arg(c.r));
  LabelG->setText(QStringLiteral("G : %1").arg(c.g));
  LabelB->setText(QStringLiteral("B : %1").arg(c.b));
  LabelDensity->setText(QString::fromStdString(kelm::DensityText(c)));
  LabelRGB->setText(QStringLiteral("#") + QString::fromStdString(kelm::RGBStr(c)));
  // The labels are in no layout, so they must be resized by hand; otherwise going from "R : 9" to
  // "R : 255" could cut the text off.
  for (QLabel* label : {LabelR, LabelG, LabelB, LabelDensity, LabelRGB}) label->adjustSize();
}

void TFormColor::OnSpoit() {
  OnSpoit2(true);
  if (FormControl != nullptr && FormControl->LabelSpoit != nullptr) {
    FormControl->LabelSpoit->setText(QString::fromStdString(kelm::SpoitText(ColorControl()->Color())));
  }
}

void TFormColor::OnSpoit2(bool clearHover) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // The picker has to take the colour before UpdateView draws it.
  Palette.OnSpoit(ColorControl()->Color());
  UpdateView();
  UpdateCaption();
  UpdatePaletteView(clearHover);
  if (FormControl != nullptr) FormControl->UpdateView();
  kelm::EndWaitCursor(cursor);
}

void TFormColor::UpdatePaletteView(bool clearHover) {
  if (FormPalette == nullptr) return;
  if (clearHover) FormPalette->PaletteView.ClearIndex();
  FormPalette->PaletteView.SetColor(ColorControl()->Color());
  FormPalette->UpdateView();
  FormPalette->UpdateControl();
}

// Repeats the picker set-up of FormCreate but redraws nothing, so the caller has to follow with
// UpdateView.
void TFormColor::ReflectType() {
  Palette.SetType(PaletteType);
  Palette.Initialize();
  const QRect box = PaintBoxRect();
  Palette.OnResize(box.width(), box.height(), kelm::CDizov::UIMag());
}

void TFormColor::SwapForeBG() {
  if (MainForm != nullptr && MainForm->EventThreadProcessing()) return;
  // The control and the picker are both told to swap, so that the picker does not go on working
  // with the old order.
  ColorControl()->SwapColor();
  Palette.SwapColor();
  UpdateView();
}

void TFormColor::UpdateColor() {
  const kelm::TBpp32 c = Palette.GetColor();
  // A picker colour with alpha 0 would only switch transparent fill on.
  if (c.a != 0) ColorControl()->SetColor(c);
}

// The cast drops the fraction towards zero: 2.9 gives "2" and -2.9 gives "-2". The value must fit
// in a long long.
std::string TFormColor::IntStr(double v) { return std::to_string(static_cast<long long>(v)); }

void TFormColor::PickerDrag(int x, int y, bool press) {
  const QRect box = PaintBoxRect();
  const int px = x - box.left(), py = y - box.top();
  // A press is followed by a move to the same point, so a plain click can pick a colour. The
  // picker is told of the left button whichever one was used.
  if (press) Palette.OnMouseDown(px, py, kelm::BUTTON_LEFT);
  Palette.OnMouseMove(px, py, kelm::BUTTON_LEFT);
  // Coordinates may lie outside the picker's box. The foreground changes only while the picker
  // reports a drag of its hue part or its square.
  if (Palette.HueDragging() || Palette.SquareDragging()) UpdateColor();
}

void TFormColor::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  kelm::CDizovControl* control = ColorControl();
  if (PaintBoxCRect().contains(X, Y)) {
    // With transparent fill on, the first click on the pair just turns it off; the next one swaps
    // the colours.
    if (control->colorTrans) {
      control->colorTrans = false;
      UpdateView();
    } else {
      SwapForeBG();
    }
    return;
  }
  if (PaintBoxTRect().contains(X, Y)) {
    control->colorTrans = true;
  } else {
    // Every point outside the two small boxes goes to the picker, which decides whether a drag
    // starts.
    PickerDrag(X, Y, true);
  }
  UpdateView();
}

void TFormColor::FormMouseMove(shim::TObject*, shim::TShiftState Shift, int X, int Y) {
  if (Shift & (shim::ssLeft | shim::ssRight | shim::ssMiddle)) PickerDrag(X, Y, false);
  UpdateView();
}

void TFormColor::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  const QRect box = PaintBoxRect();
  // The picker hears of the release first, so the redraws below show it after the drag has ended.
  Palette.OnMouseUp(X - box.left(), Y - box.top(), kelm::BUTTON_LEFT);
  UpdateView();
  if (FormControl != nullptr) FormControl->UpdateView();
  if (FormGradEdit != nullptr && FormGradEdit->isVisible()) FormGradEdit->AfterEditAll();
  UpdateCaption();
  UpdatePaletteView(true);
}

void TFormColor::FormMouseWheelDown(shim::TObject*, shim::TShiftState Shift, int X, int Y, bool& Handled) {
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  // The wheel acts on the active document even with the pointer over this window. X and Y are
  // passed on unconverted, and Handled stays as it was when there is no document.
  if (child != nullptr) child->FormMouseWheelDown(child, Shift, X, Y, Handled);
}

void TFormColor::FormMouseWheelUp(shim::TObject*, shim::TShiftState Shift, int X, int Y, bool& Handled) {
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (child != nullptr) child->FormMouseWheelUp(child, Shift, X, Y, Handled);
}

void TFormColor::FormResize(shim::TObject*) {
  const QRect box = PaintBoxRect();
  Palette.OnResize(box.width(), box.height(), kelm::CDizov::UIMag());
  // Resizing also writes the picker's colour to the foreground, under the alpha rule of
  // UpdateColor.
  UpdateColor();
  UpdateView();
}

void TFormColor::LabelRGBMouseUp() {
  // Read before the clipboard, which can take time, so that the menu opens where the button was
  // released.
  const QPoint at = QCursor::pos();
  std::string paste;
  std::string text;
  if (kelm::ClipboardIsText() && kelm::GetClipboardText(&text)) {
    kelm::TBpp32 colour;
    // PastedColor changes only when the text parses; after a failure the earlier colour remains.
    if (kelm::ParseColorText(text, &colour, &paste)) PastedColor = colour;
  }
  const std::string hex = kelm::RGBStr(ColorControl()->Color());
  CopyItem->setText(QString::fromStdString("Copy (" + hex + ")"));
  CopySharpItem->setText(QString::fromStdString("Copy (#" + hex + ")"));
  SetItem->setEnabled(!paste.empty());
  // "&" would turn the next character into a shortcut; the pasted text holds none.
  SetItem->setText(paste.empty() ? QStringLiteral("Set") : QString::fromStdString("Set (" + paste + ")"));
  // popup() returns at once, and the item handlers run later. The copy items read the foreground
  // colour again when clicked.
  PopupMenu->popup(at);
}

void TFormColor::CopyItemClick() { kelm::SetClipboard(kelm::RGBStr(ColorControl()->Color())); }

void TFormColor::CopySharpItemClick() {
  std::string text(1, '#');
  text += kelm::RGBStr(ColorControl()->Color());
  kelm::SetClipboard(text);
}

void TFormColor::SetItemClick() {
  // Uses the colour parsed when the menu opened, so a clipboard change since then has no effect.
  ColorControl()->SetColor(PastedColor);
  if (MainForm != nullptr) MainForm->FormUpdate(0x1000);
}
