/*
 * Lets the user choose the background colour of the active document's engine and shows the choice
 * on the canvas while the dialog is still open. Mouse events drive the Palette, and releasing the
 * button writes its colour to the engine and redraws the document. InitColor stores the colour to
 * return to and RevertColor writes it back; the two buttons merely set ModalResult, so cancelling
 * restores nothing by itself. FormCreate must come before InitColor, because it sizes the swatch
 * image and the Palette.
 */
#include "app/windows/form_bg_color.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "app/windows/control_names.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view_navigator.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/fill/draw_line.h"
#include "platform/surface_widget.h"

TFormBgColor* FormBgColor = nullptr;

namespace {

int BgMag(int n) { return kelm::CDizov::MagInt(n); }

// Looked up on each use, so the result follows the active document. Null means there is no main
// form, no active document or no canvas in it. A non-null result also proves that MainForm and
// AC() are valid, which the callers rely on when they redraw.
kelm::CDizovEngine* BgEngine() {
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  return child != nullptr && child->ac != nullptr ? child->ac->Core() : nullptr;
}

QLabel* BgLabel(QWidget* parent, int x, int y) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->move(BgMag(x), BgMag(y));
  // Lets presses on a label fall through to the form, whose handlers do all the hit testing.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

TFormBgColor::TFormBgColor(QWidget* owner) : FormBase(owner) {
  SetBorderStyle(shim::bsDialog, 0);
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(BgMag(226), BgMag(176));
  // The captions of the interface language; the frame's language is set before the forms exist.
  const int lang = kelm::SLocale();
  // Any language other than these two gets the last text of each choice.
  const bool en = lang == kelm::SLOCALE_ENGLISH, zh = lang == kelm::SLOCALE_CHINESE;
  setWindowTitle(en ? QStringLiteral("BG Color")
                    : QString::fromUtf8(zh ? "\xE6\x8C\x87\xE5\xAE\x9A\xE8\x83\x8C\xE6\x99\xAF\xE9\xA2\x9C\xE8\x89\xB2"
                                           : "\xE8\x83\x8C\xE6\x99\xAF\xE8\x89\xB2\xE3\x81\xAE\xE6\x8C\x87\xE5\xAE\x9A"));
  LabelColor = BgLabel(this, 12, 10);
  LabelColor->setText(en ? QStringLiteral("Color")
                         : QString::fromUtf8(zh ? "\xE9\xA2\x9C\xE8\x89\xB2" : "\xE3\x82\xAB\xE3\x83\xA9\xE3\x83\xBC"));
  LabelR = BgLabel(this, 14, 70);
  LabelG = BgLabel(this, 14, 86);
  LabelB = BgLabel(this, 14, 102);
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnOk->setGeometry(BgMag(30), BgMag(142), BgMag(93), BgMag(25));
  BitBtnCancel = new QPushButton(en ? QStringLiteral("Cancel")
                                    : QString::fromUtf8(zh ? "\xE5\x8F\x96\xE6\xB6\x88"
                                                           : "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB"),
                                 this);
  BitBtnCancel->setGeometry(BgMag(126), BgMag(142), BgMag(93), BgMag(25));
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  PaintHandler = true;
  NameControls({{LabelColor, "LabelColor"}, {BitBtnOk, "BitBtnOk"}, {BitBtnCancel, "BitBtnCancel"}});
  // Without tracking, Qt reports moves only while a button is held; with it, FormMouseMove also
  // runs when the pointer merely hovers.
  setMouseTracking(true);
}

// Sizing, painting and hit testing all take their areas from these two functions, so moving an
// area here keeps them in step. At scale 1 the gradient covers x 72 to 216 and y 8 to 135.
QRect TFormBgColor::PaintBoxGradRect() const { return QRect(BgMag(72), BgMag(8), BgMag(145), BgMag(128)); }
QRect TFormBgColor::PaintBoxRect() const { return QRect(BgMag(12), BgMag(30), BgMag(32), BgMag(32)); }

void TFormBgColor::FormCreate(shim::TObject*) {
  const QRect swatch = PaintBoxRect();
  // Sized here but not yet filled; the first UpdateColor draws into it.
  ImageColor.Resize(swatch.width(), swatch.height());
  Palette.Initialize();
  const QRect grad = PaintBoxGradRect();
  Palette.OnResize(grad.width(), grad.height(), kelm::CDizov::UIMag());
  UpdateView();
}

// Leaves the engine alone: the colour goes to the Palette and the swatch, and is kept for
// RevertColor.
void TFormBgColor::InitColor(kelm::TBpp32 c) {
  OpenColor = c;
  Palette.OnSpoit(c);
  UpdateColor();
}

// Writes to whichever document is active at the time of the call, and does nothing if there is
// none.
void TFormBgColor::RevertColor() {
  kelm::CDizovEngine* engine = BgEngine();
  if (engine == nullptr) return;
  engine->bgColor = OpenColor;
  MainForm->AC()->UpdateView();
}

void TFormBgColor::DrawSwatch(kelm::CImage32* image, kelm::TBpp32 colour) {
  image->Fill(colour);
  const int w = image->Width(), h = image->Height();
  // The far edges of tiny swatches, in the order the rules replace them.
  int w1 = w - 1, w2 = w - 2, h1 = h - 1, h2 = h - 2, h3 = h - 3;
  if (w < 2) w1 = 1;
  if (h < 2) {
    h1 = 1;
    h2 = 0;
  }
  if (w < 4) w2 = 2;
  if (h < 4) {
    h3 = 1;
    h2 = 2;
  }
  const kelm::TBpp32 red = kelm::TBpp32::FromValue(0xFFFF0000u);
  const auto line = [&](int x0, int y0, int x1, int y1) { kelm::DrawLine(image, x0, y0, x1, y1, red, 255); };
  // Two nested red frames, each one pixel thick. For 32 by 32 the outer runs from 0 to 31 and the
  // inner from 1 to 30, leaving 28 by 28 of the colour. The upright lines start one pixel lower
  // and end one higher than the flat ones, so corners are not drawn twice.
  line(0, 0, w1, 0);
  line(0, h1, w1, h1);
  line(0, 1, 0, h2);
  line(w1, 1, w1, h2);
  line(1, 1, w2, 1);
  line(1, h2, w2, h2);
  line(1, 2, 1, h3);
  line(w2, 2, w2, h3);
}

// The swatch takes its colour from the Palette, while the R, G and B labels read the engine.
void TFormBgColor::UpdateColor() { DrawSwatch(&ImageColor, Palette.GetColor()); }

void TFormBgColor::UpdateView() {
  kelm::CDizovEngine* engine = BgEngine();
  // FormPaint tests this flag, so without an engine neither the swatch nor the gradient is drawn
  // and the labels keep their last texts.
  shown_ = engine != nullptr;
  if (!shown_) return;
  const kelm::TBpp32 bg = engine->bgColor;
  LabelR->setText(QStringLiteral("R : %1").arg(bg.r));
  LabelG->setText(QStringLiteral("G : %1").arg(bg.g));
  LabelB->setText(QStringLiteral("B : %1").arg(bg.b));
  // The labels are in no layout and do not grow on their own: going from 7 to 255 would cut off
  // digits.
  for (QLabel* label : {LabelR, LabelG, LabelB}) label->adjustSize();
  Palette.UpdateView(kelm::AM()->system->FormColor());
  update();
}

void TFormBgColor::FormPaint(shim::TObject*) {
  if (!shown_) return;
  QPainter painter(this);
  const auto draw = [&painter](const QRect& at, kelm::CImageViewWin32& image) {
    const QImage picture = velmio::SurfaceImage(image);
    // RGB32 ignores alpha, so the pixels cover the form fully whatever alpha the image holds.
    if (!picture.isNull()) painter.drawImage(at.topLeft(), picture.convertToFormat(QImage::Format_RGB32));
  };
  draw(PaintBoxRect(), ImageColor);
  draw(PaintBoxGradRect(), Palette.Surface());
}

void TFormBgColor::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  if (PaintBoxRect().contains(X, Y)) return;  // the swatch is a control of its own
  const QRect grad = PaintBoxGradRect();
  // The Palette works from the gradient's corner: at scale 1 a press at 100, 50 becomes 28, 42.
  // Presses beside the gradient are passed on too, so values may be negative, as X = 60 gives -12.
  // Whichever button was pressed, it is reported as the left one.
  Palette.OnMouseDown(X - grad.left(), Y - grad.top(), kelm::BUTTON_LEFT);
  UpdateView();
}

void TFormBgColor::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  if (PaintBoxRect().contains(X, Y)) return;  // the swatch is a control of its own
  const QRect grad = PaintBoxGradRect();
  // Sent whether or not a button is down; telling a drag from a hover is left to the Palette.
  Palette.OnMouseMove(X - grad.left(), Y - grad.top(), kelm::BUTTON_LEFT);
  UpdateView();
}

void TFormBgColor::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  if (PaintBoxRect().contains(X, Y)) return;  // the swatch is a control of its own
  const QRect grad = PaintBoxGradRect();
  Palette.OnMouseUp(X - grad.left(), Y - grad.top(), kelm::BUTTON_LEFT);
  // Read after OnMouseUp, so the colour includes the final position of the drag.
  const kelm::TBpp32 c = Palette.GetColor();
  UpdateColor();
  UpdateView();
  kelm::CDizovEngine* engine = BgEngine();
  if (engine == nullptr) return;
  // The engine is written on release and not during moves, so a drag costs one redraw of the
  // document. With no engine the choice stays in the Palette and the swatch.
  engine->bgColor = c;
  MainForm->AC()->UpdateView();
}
