/*
 * Edits the current brush's size, minimum width and opacity live, with no OK step. InitBrush loads
 * the brush into the panel's sliders, mouse events go to the panel with the button remembered at
 * the press, and UpdateView redraws it and refreshes the caption of a dragged slider. The window's
 * height is derived from the brush's option rows, so InitBrush ends by resizing. A press in the
 * size box and the release after it form one gesture: the press opens the size pop-up, and the
 * release reads the highlighted entry before hiding it. captionKind and resetTick decide what the
 * status line shows between events.
 */
#include "app/windows/brush/form_brush_control.h"

#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_size.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "app/translation/translate_tools.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "platform/cursors.h"
#include "platform/surface_widget.h"

TFormBrushControl* FormBrushControl = nullptr;

namespace {

constexpr const char* kBrushControlSection = "BrushControlWindow";
constexpr int kBrushControlWidth = 212;
// The reset text outlasts the hint for this long after a press reset the size.
constexpr uint64_t kResetTextMs = 500;
constexpr int kPopupGap = 10;

TMDIChild* BrushCtlActive() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

// Null when there is no active window, core or view; callers test for that, since the panel is
// usable without a document.
kelm::CDizovView* BrushCtlView(TMDIChild* w) {
  return w != nullptr && w->ac != nullptr ? w->ac->View() : nullptr;
}

std::wstring BrushCtlFixed(double v, int decimals) {
  char buf[64];
  // to_chars ignores the locale, so 12.5 is written with a point under every system setting.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::wstring(buf, r.ptr);
}

// The pictures of the panel's rows and check boxes, drawn here rather than shipped as files:
// 0 size, 1 minimum width, 2 opacity (15 x 15); 3 check box off, 4 on (22 x 15).
QImage BrushCtlPicture(int kind) {
  QImage image(kind < 3 ? 15 : 22, 15, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(64, 64, 64);
  switch (kind) {
    case 0:
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
      break;
    case 1:
      p.setPen(QPen(ink, 1.0));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawEllipse(QRectF(5.0, 5.0, 5, 5));
      break;
    case 2:
      p.setPen(QPen(ink, 1.0));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(1.5, 1.5, 12, 12));
      p.setPen(Qt::NoPen);
      // Four bars 3 wide start at x 2, 5, 8 and 11 with alpha 60, 120, 180 and 240, a staircase
      // from faint to nearly solid.
      for (int i = 0; i < 4; ++i) p.fillRect(QRectF(2 + 3 * i, 2, 3, 12), QColor(64, 64, 64, 60 * (i + 1)));
      break;
    default: {
      p.setPen(QPen(ink, 1.0));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 12, 12));
      if (kind == 4) {
        QPainterPath tick;
        tick.moveTo(7, 8);
        tick.lineTo(10, 11);
        tick.lineTo(15, 4);
        p.setPen(QPen(QColor(0, 0, 0), 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
      }
      break;
    }
  }
  return image;
}

void BrushCtlLoadPicture(int kind, kelm::CImage32* image) {
  velmio::GetDCImage(BrushCtlPicture(kind), image);
  kelm::CDizov::ApplyUIMag(image, 1.0);
}

}  // namespace

TFormBrushControl::TFormBrushControl(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsToolWindow, shim::biSystemMenu);
  setWindowTitle(QStringLiteral("ブラシコントロール"));
  View = new velmio::SurfaceWidget(this);
  // The window takes the panel's mouse events in its own client coordinates.
  View->setAttribute(Qt::WA_TransparentForMouseEvents);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  StatusSimple = new QLabel(StatusBar);
  StatusSimple->setTextFormat(Qt::PlainText);
  StatusBar->addWidget(StatusSimple, 1);
  setMouseTracking(true);
}

// The panel is a member and is destroyed before the child widgets are, so View must let go of it
// first.
TFormBrushControl::~TFormBrushControl() { View->SetSurface(nullptr); }

void TFormBrushControl::FormCreate(shim::TObject*) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  captionKind = 0;
  resetTick = 0;
  // The order matches the picture kinds 0 to 4 of BrushCtlPicture, as the loop index is passed as
  // the kind.
  kelm::CImage32* pictures[5] = {&iconSize, &iconMin, &iconOpacity, &checkOff, &checkOn};
  for (int i = 0; i < 5; ++i) BrushCtlLoadPicture(i, pictures[i]);
  // The panel is handed the addresses of these member pictures, so they are filled before this
  // call.
  panel.Initialize(&iconSize, &iconMin, &iconOpacity, &checkOff, &checkOn, kelm::AM()->control);
  // Sized before it is placed: the default place sits on the brush window by the outer height.
  setFixedSize(kelm::CDizov::MagInt(kBrushControlWidth), height());
  OnResize();
  LoadPlace(kBrushControlSection, false);
  // The frame counts towards the intended width: at scale 1 with a frame 6 wide in total, the
  // client area becomes 206 and the window 212.
  const int extra = Width() - ClientWidth();
  setFixedSize(kelm::CDizov::MagInt(kBrushControlWidth) - extra, ClientHeight());
  PaintHandler = true;
}

void TFormBrushControl::Translate() { translation::TranslateBrushControl(); }

void TFormBrushControl::InitWindowPos() {
  ShowPlaced();
  // The bottom edge rests on the brush window's top: with that at 400 and a height of 150, this
  // window starts at 250.
  if (FormBrush != nullptr) SetBounds(FormBrush->Left(), FormBrush->Top() - Height(), Width(), Height());
}

void TFormBrushControl::SaveConfig() {
  SavePlace(kBrushControlSection, false);
  kelm::CConfigFile* config = ToolFormConfig();
  if (config == nullptr) return;
  // Written for other versions of the settings; the size always follows the brush.
  kelm::ConfigSetNum(*config, kBrushControlSection, "ClientWidth", ClientWidth());
  kelm::ConfigSetNum(*config, kBrushControlSection, "ClientHeight", ClientHeight());
}

std::wstring TFormBrushControl::Str(int index) { return BrushControlStr(index); }

// ---- Sizes ----

int TFormBrushControl::StatusHeight() const { return StatusBar->sizeHint().height(); }

int TFormBrushControl::OptionCount() const {
  const kelm::CBrushInfo* b = kelm::AM()->control->Brush().Info();
  // The count comes from the brush, so it is held to the rows a property can have; no brush means
  // no rows.
  return b != nullptr ? std::clamp(int(b->property.num), 0, int(kelm::CBrushProperty::kRows)) : 0;
}

int TFormBrushControl::ClientHeightFor(int options, int statusHeight) {
  // The extra pixel is added once, and only when there are rows: three options give R + status + 3
  // * OH + 1, none gives R + status.
  return kelm::CDizovBrushControlView::R() + statusHeight + kelm::CDizovBrushControlView::OH() * options +
         (options > 0 ? 1 : 0);
}

void TFormBrushControl::OnResize() { setFixedSize(width(), ClientHeightFor(OptionCount(), StatusHeight())); }

void TFormBrushControl::FormResize(shim::TObject*) {
  const int status = StatusHeight();
  StatusBar->setGeometry(0, std::max(0, ClientHeight() - status), ClientWidth(), status);
  // The panel gets what the status line leaves, but at least 1 x 1, so a tiny window never passes
  // it a zero or negative size.
  panel.OnResize(std::max(1, ClientWidth()), std::max(1, ClientHeight() - status));
  UpdateView();
}

// ---- The brush ----

void TFormBrushControl::InitBrush() {
  const kelm::CBrushInfo* b = kelm::AM()->control->BrushInfo();
  panel.SizeBar().SetMinValue(kelm::CBrushInfo::kSizeMin);
  panel.SizeBar().SetValue(b->size);
  kelm::CMultiTrackBar& min = panel.MinBar();
  min.SetMinOp(0);
  kelm::CMultiTrackBar& opacity = panel.OpacityBar();
  for (auto [bar, value] : {std::pair{&min, b->sizeMin}, std::pair{&opacity, b->opacity}}) {
    // The first call creates the handle, later ones move it. Adding without the test would leave
    // one more handle on the slider at every brush change.
    if (bar->ExistsIndex(0)) {
      bar->SetPos(0, value);
    } else {
      bar->AddPos(value);
    }
  }
  // Last, because another brush can have another number of option rows.
  OnResize();
}

void TFormBrushControl::SetBrushSize() { panel.SizeBar().SetValue(kelm::AM()->control->BrushInfo()->size); }

void TFormBrushControl::UpdateView() {
  // While a slider is dragged its value takes over the status line; otherwise the text is left
  // alone.
  if (panel.SizeBar().Dragging()) UpdateCaption(0);
  if (panel.MinBar().Dragging()) UpdateCaption(1);
  if (panel.OpacityBar().Dragging()) UpdateCaption(2);
  const kelm::CDizovView* view = BrushCtlView(BrushCtlActive());
  panel.UpdateView(view != nullptr ? view->Info()->Zoom() : 1.0);
  View->SetSurface(&panel);
  View->setGeometry(0, 0, panel.Width(), panel.Height());
  View->update();
}

void TFormBrushControl::FormPaint(shim::TObject*) { UpdateView(); }

// ---- Value texts ----

std::wstring TFormBrushControl::ValueText(int kind, double size, double sizeMin, double opacity, int dpi) {
  switch (kind) {
    case 0: {
      std::wstring text = Str(2) + L": ";
      // Below 100 one decimal is shown; from 100 on the fraction is cut, so 150.7 reads 150.
      text += size < 100 ? BrushCtlFixed(size, 1) : std::to_wstring(static_cast<int64_t>(size));
      text += L" [px]";
      // 50 px at 300 dpi is 50 * 25.4 / 300 = 4.23 mm. A dpi of 0 shows 0.00 instead of dividing
      // by zero, and -1 leaves the millimetres out.
      if (dpi >= 0) text += L"  " + BrushCtlFixed(dpi > 0 ? size * 25.4 / dpi : 0.0, 2) + L" [mm]";
      return text;
    }
    case 1:
      return Str(3) + L": " + std::to_wstring(std::lround(sizeMin * 100)) + L" [%]";
    case 2:
      return Str(4) + L": " + std::to_wstring(std::lround(opacity * 100)) + L" [%]";
    default:
      return std::wstring();
  }
}

void TFormBrushControl::UpdateCaption(int kind) {
  captionKind = kind;
  const kelm::CBrushInfo* b = kelm::AM()->control->Brush().Info();
  if (b == nullptr) return;
  TMDIChild* w = BrushCtlActive();
  const int dpi = w != nullptr && w->ac != nullptr && w->ac->Core() != nullptr ? w->ac->Core()->Dpi() : -1;
  SetStatus(ValueText(kind, b->size, b->sizeMin, b->opacity, dpi));
}

void TFormBrushControl::SetStatus(const std::wstring& text) {
  const QString shown = QString::fromStdWString(text);
  // An empty text keeps the last one on show, and an equal text is not set again, which spares a
  // repaint on every mouse move.
  if (!shown.isEmpty() && shown != StatusSimple->text()) StatusSimple->setText(shown);
}

QString TFormBrushControl::StatusText() const { return StatusSimple->text(); }

QPoint TFormBrushControl::PopupPlace(const QRect& frame, int popupWidth) {
  // With the frame's left edge at 300 and a pop-up 200 wide, 100 is left and the pop-up goes to x
  // 90. With the edge at 210 only 10 is left, less than the 11 needed, so it goes 10 below the
  // frame.
  if (frame.left() - popupWidth < kPopupGap + 1) return {frame.left(), frame.top() + frame.height() + kPopupGap};
  return {frame.left() - popupWidth - kPopupGap, frame.top()};
}

// ---- Mouse ----

void TFormBrushControl::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  // The stroke worker reads the brush while it draws.
  if (MainForm != nullptr && MainForm->EventThreadProcessing()) return;
  // Kept for the move and release handlers, which pass it on to the panel.
  buttonType = Button == shim::mbRight    ? kelm::BUTTON_RIGHT
               : Button == shim::mbMiddle ? kelm::BUTTON_MIDDLE
                                          : kelm::BUTTON_LEFT;
  panel.OnMouseDown(X, Y, buttonType);
  const int r = kelm::CDizovBrushControlView::R();
  // The size box is the R x R square in the top left corner; a press elsewhere ends here, with the
  // panel having handled it.
  if (X >= r || Y >= r) {
    UpdateView();
    return;
  }
  kelm::CBrushInfo* b = kelm::AM()->control->BrushInfo();
  if (b->size != b->baseSize) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    b->SetSizeTemp(b->baseSize);
    panel.SizeBar().SetValue(b->size);
    SetStatus(Str(0));
    // FormMouseMove compares against this tick, so the small movements after a press don't replace
    // the reset text at once.
    resetTick = kelm::NTick();
    if (FormBrush != nullptr) FormBrush->FormResize(this);
    kelm::EndWaitCursor(cursor);
  }
  UpdateView();
  if (FormBrushSize == nullptr) return;
  // Sized before it is placed, because PopupPlace works from its width.
  FormBrushSize->DoResize();
  const QPoint place = PopupPlace(frameGeometry(), FormBrushSize->Width());
  FormBrushSize->move(place);
  FormBrushSize->show();
  FormBrushSize->UpdateView();
}

void TFormBrushControl::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  panel.OnMouseMove(X, Y, buttonType);
  UpdateView();
  if (panel.SizeBar().Dragging()) {
    TMDIChild* w = BrushCtlActive();
    if (kelm::CDizovView* view = BrushCtlView(w); view != nullptr) {
      // The slider's value is capped at kSizeMax before the outline is drawn on the canvas.
      view->DisplayBrushSize(std::min(panel.SizeBar().GetValue(), kelm::CBrushInfo::kSizeMax));
      w->CheckRepaint();
    }
  }
  const int r = kelm::CDizovBrushControlView::R();
  if (X >= r || Y >= r) {
    UpdateCaption();
    return;
  }
  // After a reset at tick 1000 the reset text still holds at 1500, and the hint may return at
  // 1501.
  if (kelm::NTick() - resetTick <= kResetTextMs) return;
  const kelm::CBrushInfo* current = FormBrush != nullptr ? FormBrush->CurrentBrush() : nullptr;
  if (current == nullptr) current = kelm::AM()->control->BrushInfo();
  // Text 1 is for a size that differs from the stored one, text 5 for a size already equal to it.
  SetStatus(Str(current->size != current->baseSize ? 1 : 5));
}

void TFormBrushControl::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  // Read before the release reaches the panel: the pop-up's highlight is what the artist chose.
  const int index = FormBrushSize != nullptr ? FormBrushSize->ActiveIndex() : -1;
  TMDIChild* w = BrushCtlActive();
  // Asked before the release reaches the panel, while the drag can still be seen; the view is then
  // redrawn without the size outline.
  if (kelm::CDizovView* view = BrushCtlView(w); view != nullptr && panel.SizeBar().Dragging()) {
    view->DisplayView();
    w->CheckRepaint();
  }
  panel.OnMouseUp(X, Y, buttonType);
  UpdateView();
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  if (FormBrush != nullptr) {
    FormBrush->FormResize(this);
    const std::vector<double>& sizes = FormBrush->sizeList;
    // -1 means the pop-up offered no choice, so an ordinary slider or option release just drops
    // the brush cache.
    if (index == -1) {
      FormBrush->ClearBrushCache();
    } else if (index >= 0 && index < int(sizes.size())) {
      const double size = sizes[size_t(index)];
      const kelm::CDizovTool* tool = kelm::AM()->tool;
      // The brush takes the size only with the pen, eraser, stamp or liquify tool; the slider is
      // moved to it in either case.
      if (tool->IsBrushPen() || tool->IsBrushEraser() || tool->IsBrushStamp() || tool->IsBrushLiquify()) {
        kelm::AM()->control->BrushInfo()->SetSize(size, true);
      }
      FormBrush->UpdateView();
      FormBrush->ClearBrushCache();
      panel.SizeBar().SetValue(size);
      UpdateView();
    }
  }
  kelm::EndWaitCursor(cursor);
  if (FormBrushSize != nullptr && FormBrushSize->isVisible()) FormBrushSize->hide();
}

void TFormBrushControl::FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y,
                                           bool& Handled) {
  if (TMDIChild* w = BrushCtlActive(); w != nullptr) w->FormMouseWheelDown(Sender, Shift, X, Y, Handled);
}

void TFormBrushControl::FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y,
                                         bool& Handled) {
  if (TMDIChild* w = BrushCtlActive(); w != nullptr) w->FormMouseWheelUp(Sender, Shift, X, Y, Handled);
}

void TFormBrushControl::CheckCursorInside() {
  // During a drag the pointer may leave the panel without ending anything, so nothing is cleared
  // while a button is held.
  if (panel.Pressed()) return;
  const QPoint p = mapFromGlobal(kelm::CursorPos());
  const bool inside = QRect(0, 0, panel.Width(), panel.Height()).contains(p);
  if (!inside && cursorInside) {
    // (-1, -1) lies outside every control of the panel, so this move leaves no hover mark. It is
    // sent once, on the change from inside to outside.
    panel.OnMouseMove(-1, -1, kelm::BUTTON_LEFT);
    UpdateView();
    UpdateCaption();
  }
  cursorInside = inside;
}

void TFormBrushControl::enterEvent(QEnterEvent* event) {
  TToolForm::enterEvent(event);
  CheckCursorInside();
}

void TFormBrushControl::leaveEvent(QEvent* event) {
  TToolForm::leaveEvent(event);
  CheckCursorInside();
}
