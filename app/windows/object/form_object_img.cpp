/*
 * Edits an image object's opacity, resolution, magnification and repeat counts beside a small
 * picture of it. GetStyle loads the controls from an object and SetStyle writes them back to a
 * property block, while SetPicture prepares the reduced picture and UpdateView composes it over a
 * checkerboard. The opacity bar is no widget: the dialog paints it and passes its own mouse events
 * to it. A drag refreshes only the dialog, and releasing the button previews the values on the
 * current object.
 */
#include "app/windows/object/form_object_img.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/owner_drawn.h"
#include "app/windows/object/form_object_property.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blt_rect.h"
#include "platform/number_text.h"
#include "platform/surface_widget.h"
#include "platform/up_down.h"

TFormObjectImg* FormObjectImg = nullptr;

namespace {

QLabel* ImgLabel(QWidget* parent, const char* name, const char* text) {
  QLabel* l = MakeLabel(parent, name, text);
  l->adjustSize();
  return l;
}

// White and light grey in 6-pixel cells, under the picture.
void ImgChecker(kelm::CImageViewWin32& surface) {
  surface.FillChecker(kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::TBpp32::FromValue(0xFFE0E0E0u), 6);
}

}  // namespace

TFormObjectImg::TFormObjectImg(QWidget* owner) : TPromptDialog(owner) {
  setObjectName(QStringLiteral("FormObjectImg"));
  setWindowTitle(QString::fromUtf8("画像オブジェクトのプロパティ"));
  PaintHandler = true;
  // Drawn before an object's picture is handed over: an empty picture, never the block's old bytes.
  Preview.Fill(kelm::TBpp32{});
  PaintBoxPreview = new velmio::SurfaceWidget(this);
  PaintBoxPreview->setObjectName(QStringLiteral("PaintBoxPreview"));
  PaintBoxPreview->setGeometry(4, 4, kPreviewWidth, kPreviewHeight);
  LabelName = ImgLabel(this, "LabelName", "名前");
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  LabelOpacity = ImgLabel(this, "LabelOpacity", "不透明度");
  // Stays hidden and disabled, and only marks the bar's place. The bar is painted on the dialog at
  // the same rectangle, and a visible widget there would cover it and take its mouse events.
  PaintBoxAlpha = new QWidget(this);
  PaintBoxAlpha->setObjectName(QStringLiteral("PaintBoxAlpha"));
  PaintBoxAlpha->setEnabled(false);
  PaintBoxAlpha->hide();
  LabelAlpha = ImgLabel(this, "LabelAlpha", "100%");
  LabelReso = ImgLabel(this, "LabelReso", "解像度");
  ComboBoxDpi = new QComboBox(this);
  ComboBoxDpi->setObjectName(QStringLiteral("ComboBoxDpi"));
  ComboBoxDpi->setEditable(true);
  // Without this, Qt's default completer would fill in a typed 7 as 75. NoInsert below keeps typed
  // resolutions out of the list.
  ComboBoxDpi->setCompleter(nullptr);
  ComboBoxDpi->setInsertPolicy(QComboBox::NoInsert);
  for (const char* dpi : {"75", "150", "300", "600"}) ComboBoxDpi->addItem(QString::fromLatin1(dpi));
  ComboBoxDpi->setEditText(QStringLiteral("150"));
  Label4 = ImgLabel(this, "Label4", "dpi");
  LabelMul = ImgLabel(this, "LabelMul", "拡大率");
  EditZoom = MakeNumberEdit(this, "EditZoom");
  UpDownZoom = MakeUpDown(this, "UpDownZoom", EditZoom, 1, 10000, 100);
  UpDownZoom->SetIncrement(10);
  Label6 = ImgLabel(this, "Label6", "%");
  LabelRepeat = ImgLabel(this, "LabelRepeat", "繰り返し");
  Label7 = ImgLabel(this, "Label7", "X");
  EditRepeatX = MakeNumberEdit(this, "EditRepeatX");
  UpDownRepeatX = MakeUpDown(this, "UpDownRepeatX", EditRepeatX, 1, 1024, 1);
  Label8 = ImgLabel(this, "Label8", "Y");
  EditRepeatY = MakeNumberEdit(this, "EditRepeatY");
  UpDownRepeatY = MakeUpDown(this, "UpDownRepeatY", EditRepeatY, 1, 1024, 1);

  PreviewView.Resize(kPreviewWidth, kPreviewHeight);
  // Shown before the first drawing with a document.
  ImgChecker(PreviewView);
  PaintBoxPreview->SetSurface(&PreviewView);
  Preview.Resize(1, 1);
  BarAlpha.InitPos(256, 36, 145, 21);
  BarAlpha.InitRange(0, 255, 255);
  // The bar has this one handle, which is why the rest of the code reads and sets Pos(0).
  BarAlpha.AddPos(0);
  // Must come before Layout, which measures the label texts to place the column of controls.
  if (kelm::SLocale() != kelm::SLOCALE_JAPANESE) Translate();
  Layout();
}

void TFormObjectImg::Translate() {
  setWindowTitle(QStringLiteral("Image Object Property"));
  const std::pair<QLabel*, const char*> labels[] = {
      {LabelName, "Name"}, {LabelOpacity, "Opacity"}, {LabelReso, "Resolution"},
      {LabelMul, "Magnification"}, {LabelRepeat, "Repeat"}};
  for (const auto& [label, text] : labels) label->setText(QString::fromLatin1(text));
  BitBtnCancel->setText(QStringLiteral("Cancel"));
}

// Places everything from the width of the widest label, so both languages fit. A label 70 wide
// keeps the column at 256, since 168 + 70 + 8 is only 246. One 100 wide moves it to 276 and widens
// the dialog from 448 to 460.
void TFormObjectImg::Layout() {
  int labels = 0;
  for (QLabel* l : {LabelName, LabelOpacity, LabelReso, LabelMul, LabelRepeat}) {
    l->adjustSize();
    labels = std::max(labels, l->width());
  }
  constexpr int kLabelX = 168;
  const int x = std::max(256, kLabelX + labels + 8);
  LabelName->move(kLabelX, 12);
  EditName->setGeometry(x, 9, 176, 21);
  LabelOpacity->move(kLabelX, 40);
  PaintBoxAlpha->setGeometry(x, 36, 145, 21);
  // The bar must move together with its placeholder, because painting and mouse handling both use
  // the bar's own rectangle.
  BarAlpha.InitPos(x, 36, 145, 21);
  PlaceControl(LabelAlpha, x + 150, 40, 36, LabelAlpha->sizeHint().height());
  LabelReso->move(kLabelX, 70);
  ComboBoxDpi->setGeometry(x, 66, 64, 21);
  Label4->move(x + 70, 70);
  LabelMul->move(kLabelX, 98);
  EditZoom->setGeometry(x, 94, 48, 21);
  UpDownZoom->setGeometry(x + 48, 94, 16, 21);
  Label6->move(x + 70, 98);
  LabelRepeat->move(kLabelX, 126);
  Label7->move(x, 126);
  EditRepeatX->setGeometry(x + 12, 122, 40, 21);
  UpDownRepeatX->setGeometry(x + 52, 122, 16, 21);
  Label8->move(x + 76, 126);
  EditRepeatY->setGeometry(x + 88, 122, 40, 21);
  UpDownRepeatY->setGeometry(x + 128, 122, 16, 21);
  const int width = std::max(448, x + 176 + 8);
  PlaceOkCancel(BitBtnOk, BitBtnCancel, width - 8, 158);
  // Created on the first call and reused on later ones, so a repeated layout adds no second status
  // bar.
  StatusBar = StatusBar != nullptr ? StatusBar : MakeStatusBar(this, 188, width);
  StatusBar->setGeometry(0, 188, width, 19);
  setFixedSize(width, 207);
}

// Paints only the opacity bar, since the picture has its own surface widget. Nothing is drawn
// without an active document window.
void TFormObjectImg::FormPaint(shim::TObject*) {
  if (TFilterDialog::ActiveWindow() == nullptr) return;
  QPainter painter(this);
  const kelm::NRECT& r = BarAlpha.Rect();
  PaintSurface(painter, BarAlpha, r.x, r.y);
}

// The coordinates are the dialog's own, the same system the bar's rectangle is in, so they need no
// conversion.
void TFormObjectImg::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int x, int y) {
  BarAlpha.OnMouseDown(x, y);
  UpdateView();
}

void TFormObjectImg::FormMouseMove(shim::TObject*, shim::TShiftState, int x, int y) {
  BarAlpha.OnMouseMove(x, y);
  UpdateView();
}

void TFormObjectImg::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int x, int y) {
  BarAlpha.OnMouseUp(x, y);
  UpdateView();
  // The object on the canvas is touched only at release, so dragging the handle does not redraw
  // the document at every move.
  PreviewOnCurrentObject([this](kelm::CDizovVectorProp& prop) { SetStyle(prop); });
}

// Truncates instead of rounding, so 100% appears only at full opacity: 254 gives 99.6 and shows
// 99%, and 128 shows 50%.
QString TFormObjectImg::AlphaText(double value) {
  return QString::number(int(std::trunc(value / 255 * 100))) + QLatin1Char('%');
}

// Loads the controls only. The picture comes from SetPicture and the redraw from UpdateView.
void TFormObjectImg::GetStyle(const kelm::CDizovVector* object) {
  const kelm::CDizovVectorProp& p = object->prop;
  EditName->setText(QString::fromStdWString(p.name));
  BarAlpha.SetPos(0, p.alpha);
  ComboBoxDpi->setEditText(QString::number(p.dpi));
  // Only the horizontal factor is shown, as the dialog has one magnification for both axes.
  // Rounding matters here: 1.15 * 100 falls just below 115 in floating point and would be cut to
  // 114.
  UpDownZoom->SetPosition(int(std::lround(p.zoomx * 100)));
  UpDownRepeatX->SetPosition(p.repeatx);
  UpDownRepeatY->SetPosition(p.repeaty);
}

// Writes the values but not the name, which stays in EditName. Both axes receive the same
// magnification, so a zoom of 125 stores 1.25 twice.
void TFormObjectImg::SetStyle(kelm::CDizovVectorProp& prop) const {
  prop.alpha = uint8_t(std::trunc(BarAlpha.Pos(0)));
  prop.zoomx = prop.zoomy = UpDownZoom->Position() / 100.0;
  prop.repeatx = UpDownRepeatX->Position();
  prop.repeaty = UpDownRepeatY->Position();
  int dpi = 0;
  // Text that is not a whole number leaves the block's resolution as it was.
  if (shim::TextToInt(ComboBoxDpi->currentText(), &dpi)) prop.dpi = dpi;
}

// Builds the reduced picture and reports the full size and depth in the status bar. It does not
// redraw, so the new picture appears with the next UpdateView. An object of another depth counts
// as 1 by 1.
void TFormObjectImg::SetPicture(kelm::CDizovVector* object) {
  int w = 1, h = 1;
  if (object->bpp == 32) {
    w = object->image32.Width(), h = object->image32.Height();
  } else if (object->bpp == 8) {
    w = object->image8.Width(), h = object->image8.Height();
  } else if (object->bpp == 1) {
    w = object->image1.Width(), h = object->image1.Height();
  }
  const kelm::NRECT fit = kelm::FitRect(kPreviewWidth, kPreviewHeight, w, h);
  kelm::CImage32 t32;
  kelm::CImage8 t8;
  t32.Resize(fit.width, fit.height);
  t8.Resize(fit.width, fit.height);
  // Starts with no coverage, so pixels that UpdateThumb leaves alone stay white in the result.
  t8.Fill(kelm::TBpp8{0});
  object->UpdateThumb(&t32, &t8);
  Preview.Resize(fit.width, fit.height);
  // Objects of 1 or 8 bits hold coverage without colour, so their thumbnail is t8, tinted with the
  // object's colour over white. The others have their own colours in t32.
  if (object->bpp == 1 || object->bpp == 8) {
    Preview.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
    // The coverage in the object's colour.
    kelm::CBltInfo<kelm::TBpp32> info;
    info.type = kelm::BLT_NORMAL;
    info.color = object->prop.color;
    kelm::BltRect(&info, Preview, 0, 0, t8, 0, 0, t8.Width(), t8.Height());
  } else {
    Preview.Blt(0, 0, &t32);
  }
  const char* depth = object->bpp == 1 ? " (1bpp)" : object->bpp == 8 ? " (8bpp)" : " (32bpp)";
  StatusBar->showMessage(QString::number(w) + QStringLiteral(" * ") + QString::number(h) + QLatin1String(depth));
}

// Redraws the bar, the picture and the percentage from the current state. Without an active
// document window it does nothing, so the plain checkerboard from the constructor stays.
void TFormObjectImg::UpdateView() {
  if (TFilterDialog::ActiveWindow() == nullptr) return;
  BarAlpha.UpdateView(kelm::CDizov::UIMag());
  ImgChecker(PreviewView);
  // Centres the picture with integer halves: 101 pixels in a view of 160 start at 80 - 50 = 30.
  PreviewX = PreviewView.Width() / 2 - Preview.Width() / 2;
  PreviewY = PreviewView.Height() / 2 - Preview.Height() / 2;
  kelm::CBltInfo<kelm::TBpp32> info;
  info.type = kelm::BLT_NORMAL;
  PreviewView.Blt(&info, PreviewX, PreviewY, &Preview);
  // The frame lies on the picture's outermost pixels; a side of one pixel reaches one past it.
  const int r = PreviewX + std::max(1, Preview.Width() - 1);
  const int b = PreviewY + std::max(1, Preview.Height() - 1);
  const kelm::TBpp32 black = kelm::TBpp32::FromValue(0xFF000000u);
  const int x = PreviewX, y = PreviewY;
  kelm::DrawLine<kelm::CImage32>(&PreviewView, x, y, r, y, black, 128);
  kelm::DrawLine<kelm::CImage32>(&PreviewView, x, b, r, b, black, 128);
  // The sides leave out the corner rows, which the horizontal lines have already covered. At half
  // opacity a second pass would make the corners darker.
  kelm::DrawLine<kelm::CImage32>(&PreviewView, x, y + 1, x, b - 1, black, 128);
  kelm::DrawLine<kelm::CImage32>(&PreviewView, r, y + 1, r, b - 1, black, 128);
  PaintBoxPreview->update();
  const QString text = AlphaText(BarAlpha.Pos(0));
  // Set only when the text differs, which spares the label a needless update on every mouse move.
  if (LabelAlpha->text() != text) LabelAlpha->setText(text);
  // Requests the repaint of the dialog itself, where the bar is drawn. The update of
  // PaintBoxPreview covers only the picture.
  update();
}
