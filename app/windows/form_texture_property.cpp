/*
 * Keeps the settings of a pattern paste in plain members (zoom, angle, offset) and in the
 * positions of two track bars, with the other controls kept in step by the handlers. A typical
 * handler stores the new value, redraws its slider and calls UpdateChildView, which asks the brush
 * window for a new canvas preview. The constructor only builds and wires the widgets; FormCreate
 * must run before anything is drawn, because it sizes the pictures, sets up the bars and hands
 * them to the boxes. After a pattern image changes, UpdateTextureT must run for its depth, or the
 * repeat image keeps the old pattern.
 */
#include "app/windows/form_texture_property.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <cmath>
#include <optional>

#include "app/dialogs/dialog_controls.h"
#include "app/windows/brush/form_brush.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/polygon_info.h"
#include "kelm/ui/panel_frame.h"
#include "kelm/ui/texture_paste_values.h"
#include "platform/control_events.h"
#include "platform/cursors.h"
#include "platform/surface_widget.h"
#include "platform/up_down.h"

TFormTextureProperty* FormTextureProperty = nullptr;

namespace {

namespace tp = kelm::texture_paste;

constexpr int kLabelDegText = 32;

// A whole number as the edits and the zoom box read it; nothing for any other text.
std::optional<int> TexturePropInt(const QString& text) {
  // " 150 " gives 150, while an empty text, "12.5", "15%" or a number too large for an int gives
  // nothing. The value is not limited to a range here.
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

// The wait cursor for one handler.
class TexturePropWait {
 public:
  // The destructor restores the cursor on every way out, including the early returns of the edit
  // handlers. Copying is barred because two objects would end the same wait cursor twice.
  TexturePropWait() : cursor_(kelm::BeginWaitCursor()) {}
  ~TexturePropWait() { kelm::EndWaitCursor(cursor_); }
  TexturePropWait(const TexturePropWait&) = delete;
  TexturePropWait& operator=(const TexturePropWait&) = delete;

 private:
  kelm::TCursorHandle cursor_;
};

velmio::SurfaceWidget* TexturePropBox(QWidget* parent, int x, int y, int w, int h) {
  auto* box = new velmio::SurfaceWidget(parent);
  box->setGeometry(x, y, w, h);
  return box;
}

QLabel* TexturePropLabel(QWidget* parent, const QString& text, int x, int y, int w = 60) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, 16);
  return label;
}

}  // namespace

TFormTextureProperty::TFormTextureProperty(QWidget* owner) : shim::FormBase<QWidget>(owner) {
  setWindowFlags(Qt::Dialog);
  setWindowTitle(QStringLiteral("パターン貼り付け"));
  // The controls sit at fixed coordinates without a layout, so nothing would move or grow if the
  // window could be resized.
  setFixedSize(576, 347);
  PaintBox = TexturePropBox(this, 8, 8, 300, 318);
  GroupBox = new QGroupBox(QStringLiteral("設定"), this);
  GroupBox->setGeometry(316, 4, 252, 250);
  QWidget* g = GroupBox;
  LabelZoom = TexturePropLabel(g, QStringLiteral("倍率"), 8, 22);
  ComboBoxZoom = new QComboBox(g);
  ComboBoxZoom->setEditable(true);
  // Qt gives an editable combo box a completer that fills in the rest of an entry. Typing "2"
  // could turn into "25", and the key-up handler would take that as the zoom.
  ComboBoxZoom->setCompleter(nullptr);
  for (const char* z : {"25", "50", "75", "100", "200", "300", "400"}) ComboBoxZoom->addItem(QString::fromLatin1(z));
  ComboBoxZoom->setEditText(QStringLiteral("100"));
  ComboBoxZoom->setGeometry(60, 18, 70, 22);
  LabelBai = TexturePropLabel(g, QStringLiteral("%"), 134, 22, 20);
  PaintBoxZoom = TexturePropBox(g, 60, 44, 180, 18);
  LabelAngle = TexturePropLabel(g, QStringLiteral("角度"), 8, 70);
  PaintBoxDeg = TexturePropBox(g, 60, 68, 180, 21);
  EditDeg = new QLineEdit(QStringLiteral("0"), g);
  EditDeg->setGeometry(60, 94, 50, 21);
  // With the input method off, digits arrive as plain text at once instead of waiting in a
  // composition.
  EditDeg->setAttribute(Qt::WA_InputMethodEnabled, false);
  UpDownDeg = new shim::TUpDown(g);
  UpDownDeg->setGeometry(110, 94, 16, 21);
  UpDownDeg->SetRange(-180, 180);
  UpDownDeg->SetPosition(0);
  UpDownDeg->SetAssociate(EditDeg);
  LabelDeg = TexturePropLabel(g, QStringLiteral("度"), 130, 97, 30);
  ButtonResetRad = new QPushButton(QStringLiteral("角度のリセット"), g);
  // Left into the room the one-character unit label leaves, wide enough for the caption.
  ButtonResetRad->setGeometry(148, 93, 98, 23);
  LabelDensity = TexturePropLabel(g, QStringLiteral("濃度"), 8, 124);
  PaintBoxFillAlpha = TexturePropBox(g, 60, 122, 100, 21);
  EditFillAlpha = new QLineEdit(QStringLiteral("100"), g);
  EditFillAlpha->setGeometry(166, 122, 40, 21);
  EditFillAlpha->setAttribute(Qt::WA_InputMethodEnabled, false);
  UpDownFillAlpha = new shim::TUpDown(g);
  UpDownFillAlpha->setGeometry(206, 122, 16, 21);
  UpDownFillAlpha->SetRange(1, 100);
  UpDownFillAlpha->SetPosition(100);
  UpDownFillAlpha->SetAssociate(EditFillAlpha);
  Label2 = TexturePropLabel(g, QStringLiteral("%"), 226, 125, 16);
  LabelHue = TexturePropLabel(g, QStringLiteral("色相"), 8, 152);
  PaintBoxColor = TexturePropBox(g, 60, 150, 100, 21);
  // This text and the two after it are placeholders until UpdateCaption, first called in
  // FormCreate, writes the real values.
  LabelColor = TexturePropLabel(g, QStringLiteral("LabelColor"), 166, 153, 70);
  LabelX = TexturePropLabel(g, QStringLiteral("X : xxxx"), 60, 180, 80);
  LabelY = TexturePropLabel(g, QStringLiteral("Y : yyyy"), 150, 180, 80);
  ButtonReset = new QPushButton(QStringLiteral("全てリセット"), g);
  ButtonReset->setGeometry(60, 204, 110, 25);
  CheckBoxTone = new QCheckBox(QStringLiteral("トーンとして貼り付け"), this);
  CheckBoxTone->setGeometry(324, 260, 240, 18);
  CheckBoxSelect = new QCheckBox(QStringLiteral("選択範囲を適用してプレビュー"), this);
  CheckBoxSelect->setGeometry(324, 280, 240, 18);
  CheckBoxSelect->setChecked(true);
  // ClickFocus leaves this box out of the Tab order; it takes the focus from a mouse click only.
  CheckBoxSelect->setFocusPolicy(Qt::ClickFocus);
  BitBtnOk = new QPushButton(QStringLiteral("貼り付け"), this);
  BitBtnOk->setGeometry(396, 302, 84, 25);
  BitBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  BitBtnCancel->setGeometry(484, 302, 84, 25);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  StatusBar->setGeometry(0, 329, 576, 18);
  NameControls({{GroupBox, "GroupBox"}, {LabelZoom, "LabelZoom"}, {LabelAngle, "LabelAngle"}, {LabelDeg, "LabelDeg"},
                {ButtonResetRad, "ButtonResetRad"}, {LabelDensity, "LabelDensity"}, {LabelHue, "LabelHue"},
                {ButtonReset, "ButtonReset"}, {CheckBoxTone, "CheckBoxTone"}, {CheckBoxSelect, "CheckBoxSelect"},
                {BitBtnOk, "BitBtnOk"}, {BitBtnCancel, "BitBtnCancel"}});

  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  // The three handlers are given in the order press, move, release, here and for the four sliders
  // below.
  shim::OnMouse(PaintBox, {[this](int x, int y) { PaintBoxMouseDown(x, y); },
                           [this](int x, int y) { PaintBoxMouseMove(x, y); },
                           [this](int x, int y) { PaintBoxMouseUp(x, y); }});
  shim::OnMouse(PaintBoxFillAlpha, {[this](int x, int y) { PaintBoxFillAlphaMouseDown(x, y); },
                                    [this](int x, int y) { PaintBoxFillAlphaMouseMove(x, y); },
                                    [this](int x, int y) { PaintBoxFillAlphaMouseUp(x, y); }});
  shim::OnMouse(PaintBoxColor, {[this](int x, int y) { PaintBoxColorMouseDown(x, y); },
                                [this](int x, int y) { PaintBoxColorMouseMove(x, y); },
                                [this](int x, int y) { PaintBoxColorMouseUp(x, y); }});
  shim::OnMouse(PaintBoxDeg, {[this](int x, int y) { PaintBoxDegMouseDown(x, y); },
                              [this](int x, int y) { PaintBoxDegMouseMove(x, y); },
                              [this](int x, int y) { PaintBoxDegMouseUp(x, y); }});
  shim::OnMouse(PaintBoxZoom, {[this](int x, int y) { PaintBoxZoomMouseDown(x, y); },
                               [this](int x, int y) { PaintBoxZoomMouseMove(x, y); },
                               [this](int x, int y) { PaintBoxZoomMouseUp(x, y); }});
  UpDownFillAlpha->OnClick = [this](shim::TUDBtnType) { UpDownFillAlphaClick(); };
  UpDownDeg->OnClick = [this](shim::TUDBtnType) { UpDownDegClick(); };
  // The handlers run on key release because the field already contains the typed character by
  // then.
  shim::OnKeyUp(EditFillAlpha, [this](uint16_t) { EditFillAlphaKeyUp(); });
  shim::OnKeyUp(EditDeg, [this](uint16_t) { EditDegKeyUp(); });
  // Picking an entry and typing a number share one handler, since it reads the current text either
  // way.
  shim::OnSelect(ComboBoxZoom, [this] { ComboBoxZoomSelect(); });
  shim::OnKeyUp(ComboBoxZoom, [this](uint16_t) { ComboBoxZoomSelect(); });
  QObject::connect(ButtonResetRad, &QPushButton::clicked, this, [this] { ButtonResetRadClick(); });
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
  shim::OnClick(CheckBoxTone, [this] { CheckBoxToneClick(); });
  shim::OnClick(CheckBoxSelect, [this] { CheckBoxSelectClick(); });
}

// Each stamp pointer is cleared only if it points at this form's own image, so a stamp set from
// elsewhere survives. The object behind AM() must still exist when the form is destroyed.
TFormTextureProperty::~TFormTextureProperty() {
  // The editing state outlives the windows: the stamp must not keep a pattern of this form.
  kelm::CDizovControl* c = kelm::AM()->control;
  if (c->stampImage32.load() == &Texture32) c->stampImage32 = nullptr;
  if (c->stampImage8.load() == &Texture8) c->stampImage8 = nullptr;
  if (c->stampImage1.load() == &Texture1) c->stampImage1 = nullptr;
  // The pictures are members and die right after this body, while the child boxes live on until
  // the QWidget base deletes them. Without this step the boxes would hold pointers to destroyed
  // pictures in between.
  for (velmio::SurfaceWidget* box : {PaintBox, PaintBoxZoom, PaintBoxDeg, PaintBoxFillAlpha, PaintBoxColor}) {
    box->SetSurface(nullptr);
  }
}

// Order matters here: the pattern is drawn before its repeat image is built, and the pictures and
// bars get their size before UpdateView draws on them.
void TFormTextureProperty::FormCreate(shim::TObject*) {
  TextureBpp = 32;
  // The default pattern: black with white squares at the top-left and bottom-right.
  Texture32.Resize(32, 32);
  Texture32.Fill(kelm::TBpp32::FromValue(0xFF000000u));
  Texture32.Fill(0, 0, 16, 16, kelm::TBpp32::FromValue(0xFFFFFFFFu));
  Texture32.Fill(16, 16, 16, 16, kelm::TBpp32::FromValue(0xFFFFFFFFu));
  // The 8-bit and 1-bit patterns only get a size. Their repeat images are not built until
  // UpdateTextureT is called with 8 or 1.
  Texture8.Resize(32, 32);
  Texture1.Resize(32, 32);
  // The mipmap chains keep the addresses of the repeat images. UpdateTextureT refills those images
  // in place with Copy, so the addresses stay valid.
  Mip32.source = &Loop32;
  Mip8.source = &Loop8;
  Mip1.source = &Loop1;
  UpdateTextureT(32);
  // The pictures take their size from the boxes, so one picture pixel falls on one widget unit and
  // mouse positions can be used as slider positions directly.
  TextureView.Resize(PaintBox->width(), PaintBox->height());
  TextureView.FillChecker(kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::TBpp32::FromValue(0xFFE8E8E8u), 5);
  PreviewView.Resize(PaintBox->width(), PaintBox->height());
  ZoomView.Resize(PaintBoxZoom->width(), PaintBoxZoom->height());
  DegView.Resize(PaintBoxDeg->width(), PaintBoxDeg->height());
  ZoomPercent = 100;
  Degree = 0;
  ZoomDragging = DegDragging = Dragging = false;
  OffsetX = OffsetY = 0;
  FillAlphaBar.InitPos(0, 0, PaintBoxFillAlpha->width(), PaintBoxFillAlpha->height());
  FillAlphaBar.InitRange(0, 100, 100);
  // Each bar gets a single position, which is why Pos and SetPos are called with index 0
  // everywhere in this form.
  FillAlphaBar.AddPos(100);
  ColorBar.InitPos(0, 0, PaintBoxColor->width(), PaintBoxColor->height());
  ColorBar.InitRange(0, 360, 360);
  ColorBar.AddPos(0);
  // The boxes are given addresses, not copies to keep; the form owns the pictures and the
  // destructor withdraws them.
  PaintBox->SetSurface(&PreviewView);
  PaintBoxZoom->SetSurface(&ZoomView);
  PaintBoxDeg->SetSurface(&DegView);
  PaintBoxFillAlpha->SetSurface(&FillAlphaBar);
  PaintBoxColor->SetSurface(&ColorBar);
  UpdateCaption();
  UpdateView();
  // Comes last, when the pictures and bars that FormPaint redraws through UpdateView are ready.
  PaintHandler = true;
}

void TFormTextureProperty::FormShow(shim::TObject*) {
  // The cursor shows whether a drag has a canvas to act on. Without an open document a drag still
  // changes the offset, but no preview follows. The choice is made only when the window is shown.
  PaintBox->setCursor(DocumentZoom() > 0 ? Qt::SizeAllCursor : Qt::ForbiddenCursor);
}

void TFormTextureProperty::FormActivate(shim::TObject*) {
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

void TFormTextureProperty::FormPaint(shim::TObject*) { UpdateView(); }

// Only values are set here. The sliders, the labels and the canvas keep their old look until
// UpdateView, UpdateCaption and UpdateChildView run.
void TFormTextureProperty::Initialize() {
  FillAlphaBar.SetPos(0, 100);
  UpDownFillAlpha->SetPosition(100);
  ColorBar.SetPos(0, 0);
  ComboBoxZoom->setEditText(QStringLiteral("100"));
  ZoomPercent = 100;
}

// The repeat image is built in a temporary and copied over only on success, so a failed build
// leaves the previous one in place. A depth other than 32, 8 or 1 does nothing.
void TFormTextureProperty::UpdateTextureT(int bpp) {
  if (bpp == 32) {
    kelm::CImage32 repeat;
    if (tp::MakeRepeat(repeat, Texture32)) Loop32.Copy(&repeat);
  } else if (bpp == 8) {
    kelm::CImage8 repeat;
    if (tp::MakeRepeat(repeat, Texture8)) Loop8.Copy(&repeat);
  } else if (bpp == 1) {
    kelm::CImage1 repeat;
    if (tp::MakeRepeat(repeat, Texture1)) Loop1.Copy(&repeat);
  }
}

double TFormTextureProperty::Zoom() const { return tp::Zoom(ZoomPercent); }

int TFormTextureProperty::Alpha() const { return tp::Alpha(int(FillAlphaBar.Pos(0))); }

// The offsets are shown with the sign turned round, so the numbers grow as the pattern is dragged
// right or down. An OffsetX of -12.7 shows as "X : 12", because int() cuts off the fraction.
void TFormTextureProperty::UpdateCaption() {
  LabelX->setText(QStringLiteral("X : %1").arg(int(-OffsetX)));
  LabelY->setText(QStringLiteral("Y : %1").arg(int(-OffsetY)));
  LabelColor->setText(QString::number(int(ColorBar.Pos(0))));
  LabelDeg->setText(QString::fromStdWString(kelm::S(kelm::TDizovString(kLabelDegText))));
}

// Each pointer on the way to the view is tested, and 0 stands for no canvas. A caller that divides
// by the result must check it first, as PaintBoxMouseMove does.
double TFormTextureProperty::DocumentZoom() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (w == nullptr || w->ac == nullptr || w->ac->View() == nullptr) return 0;
  return w->ac->View()->Info()->Zoom();
}

// Does nothing without an open document or the brush window, so the handlers can call it without
// checks of their own.
void TFormTextureProperty::UpdateChildView(bool interactive) {
  if (DocumentZoom() > 0 && FormBrush != nullptr) FormBrush->UpdateChildTexture(interactive, false);
}

int TFormTextureProperty::PosFromZoom() const { return tp::PosFromZoom(ZoomPercent, PaintBoxZoom->width()); }
int TFormTextureProperty::PosFromDeg() const { return tp::PosFromDeg(Degree, PaintBoxDeg->width()); }
int TFormTextureProperty::GetZoomFromPos(int x) const { return tp::ZoomFromPos(x, PaintBoxZoom->width()); }
int TFormTextureProperty::GetDegFromPos(int x) const { return tp::DegFromPos(x, PaintBoxDeg->width()); }

// The marker is a triangle with its tip at the top: for x = 90 the tip is at 91 and the base runs
// from 88 to 94 at height 10. The white fill comes first to remove the old marker, and the frame
// comes last so that the marker does not cover it.
void TFormTextureProperty::DrawSlider(kelm::CImageViewWin32& view, int x) {
  view.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  kelm::CPolygonInfo info;
  info.SetAA(true);
  const kelm::TPolygon marker = {{double(x + 1), 0.0}, {double(x + 4), 10.0}, {double(x - 2), 10.0}};
  kelm::FillPolygon(&info, static_cast<kelm::CImage32*>(&view), marker, kelm::TBpp32::FromValue(0xFF000000u), 255);
  kelm::DrawPanelFrame(view, 0, 0, view.Width(), view.Height(), kelm::TBpp32::FromValue(0xFF606060u), 255);
}

// Qt's update() only requests a repaint, so several redraws within one handler end in a single
// paint.
void TFormTextureProperty::Show(velmio::SurfaceWidget* box) { box->update(); }

void TFormTextureProperty::UpdateView() {
  kelm::CBltInfo<kelm::TBpp32> copy;
  copy.type = kelm::BLT_COPY;
  // The checkerboard in TextureView is copied afresh each time and the frame is drawn on the copy
  // only. Frames from repeated paints therefore cannot pile up on each other.
  PreviewView.Blt(&copy, 0, 0, &TextureView);
  kelm::DrawPanelFrame(PreviewView, 0, 0, PreviewView.Width(), PreviewView.Height(),
                       kelm::TBpp32::FromValue(0xFF000000u), 196);
  Show(PaintBox);
  UpdateFillAlpha();
  UpdateColor();
  UpdateDeg();
  UpdateZoom();
}

void TFormTextureProperty::UpdateFillAlpha() {
  // The box displays the bar's own picture, so the bar has to draw itself before the box is
  // repainted.
  FillAlphaBar.UpdateView(kelm::CDizov::UIMag());
  Show(PaintBoxFillAlpha);
}

void TFormTextureProperty::UpdateColor() {
  ColorBar.UpdateView(kelm::CDizov::UIMag());
  Show(PaintBoxColor);
}

void TFormTextureProperty::UpdateDeg() {
  DrawSlider(DegView, PosFromDeg());
  Show(PaintBoxDeg);
}

void TFormTextureProperty::UpdateZoom() {
  DrawSlider(ZoomView, PosFromZoom());
  Show(PaintBoxZoom);
}

void TFormTextureProperty::SetZoomText() { ComboBoxZoom->setEditText(QString::number(ZoomPercent)); }

// ---- Dragging the pattern ----

void TFormTextureProperty::PaintBoxMouseDown(int x, int y) {
  DragX = x;
  DragY = y;
  Dragging = true;
}

void TFormTextureProperty::PaintBoxMouseMove(int x, int y) {
  if (!Dragging) return;
  double dx = x - DragX, dy = y - DragY;
  // Screen pixels become pattern pixels through the view's and the pattern's zoom.
  if (const double view = DocumentZoom(); view > 0) {
    // With a view zoom of 2 and a pattern zoom factor of 2, a move of 12 screen pixels becomes 12
    // / 2 / 2 = 3 pattern pixels. The sums are done in double, so slow drags at high zoom keep
    // their fractions.
    dx = dx / view / Zoom();
    dy = dy / view / Zoom();
  }
  // The offset runs against the mouse. The drag point then moves on to the current position, so
  // the next event adds only its own step and not the whole way from the press again.
  OffsetX -= dx;
  OffsetY -= dy;
  DragX = x;
  DragY = y;
  UpdateChildView(true);
  UpdateCaption();
}

void TFormTextureProperty::PaintBoxMouseUp(int, int) {
  TexturePropWait wait;
  Dragging = false;
  UpdateChildView(false);
  UpdateCaption();
}

// ---- Density ----

void TFormTextureProperty::PaintBoxFillAlphaMouseDown(int x, int y) {
  FillAlphaBar.OnMouseDown(x, y);
  UpdateFillAlpha();
  UpdateChildView(true);
}

void TFormTextureProperty::PaintBoxFillAlphaMouseMove(int x, int y) {
  // The bar gets every mouse move, dragged or not, but the redraw and the canvas preview are
  // spared unless a drag is going on.
  FillAlphaBar.OnMouseMove(x, y);
  if (!FillAlphaBar.Dragging()) return;
  UpdateFillAlpha();
  UpdateChildView(true);
}

void TFormTextureProperty::PaintBoxFillAlphaMouseUp(int x, int y) {
  TexturePropWait wait;
  FillAlphaBar.OnMouseUp(x, y);
  UpdateFillAlpha();
  UpdateChildView(false);
  // The up-down follows only on release; during the drag just the bar and the canvas change.
  UpDownFillAlpha->SetPosition(int(FillAlphaBar.Pos(0)));
}

void TFormTextureProperty::UpDownFillAlphaClick() {
  TexturePropWait wait;
  // Alpha() reads the bar, so the new density has to reach the bar before the preview is asked
  // for.
  FillAlphaBar.SetPos(0, UpDownFillAlpha->Position());
  UpdateFillAlpha();
  UpdateChildView(false);
}

void TFormTextureProperty::EditFillAlphaKeyUp() {
  TexturePropWait wait;
  const std::optional<int> v = TexturePropInt(EditFillAlpha->text());
  // A half-typed text such as an empty field or a lone minus sign leaves the last density in
  // force.
  if (!v) return;
  UpDownFillAlpha->SetPosition(*v);
  FillAlphaBar.SetPos(0, *v);
  UpdateFillAlpha();
  UpdateChildView(false);
}

// ---- Hue: only a colour pattern has one to preview ----

void TFormTextureProperty::PaintBoxColorMouseDown(int x, int y) {
  ColorBar.OnMouseDown(x, y);
  UpdateColor();
  // The bar and its label follow at any depth; only the canvas redraw is left out for 8-bit and
  // 1-bit patterns.
  if (TextureBpp == 32) UpdateChildView(true);
  UpdateCaption();
}

void TFormTextureProperty::PaintBoxColorMouseMove(int x, int y) {
  ColorBar.OnMouseMove(x, y);
  if (!ColorBar.Dragging()) return;
  UpdateColor();
  if (TextureBpp == 32) UpdateChildView(true);
  UpdateCaption();
}

void TFormTextureProperty::PaintBoxColorMouseUp(int x, int y) {
  TexturePropWait wait;
  ColorBar.OnMouseUp(x, y);
  UpdateColor();
  if (TextureBpp == 32) UpdateChildView(false);
  UpdateCaption();
}

// ---- Angle ----

void TFormTextureProperty::PaintBoxDegMouseDown(int x, int) {
  DegDragging = true;
  Degree = GetDegFromPos(x);
  UpdateDeg();
  UpdateChildView(true);
  UpdateCaption();
}

void TFormTextureProperty::PaintBoxDegMouseMove(int x, int y) {
  if (!DegDragging) return;
  // A drag step does the same as a new press at that point. The up-down is set here and on
  // release, not on the press itself.
  PaintBoxDegMouseDown(x, y);
  UpDownDeg->SetPosition(Degree);
}

// The release position is ignored: Degree stays as the last press or move left it, and is now
// previewed in full.
void TFormTextureProperty::PaintBoxDegMouseUp(int, int) {
  TexturePropWait wait;
  DegDragging = false;
  UpdateZoom();
  UpdateDeg();
  UpdateChildView(false);
  UpDownDeg->SetPosition(Degree);
}

void TFormTextureProperty::UpDownDegClick() {
  TexturePropWait wait;
  Degree = UpDownDeg->Position();
  UpdateDeg();
  UpdateChildView(false);
}

void TFormTextureProperty::EditDegKeyUp() {
  TexturePropWait wait;
  const std::optional<int> v = TexturePropInt(EditDeg->text());
  if (!v) return;
  UpDownDeg->SetPosition(*v);
  // The angle takes the typed value even where the up-down stops at its range.
  Degree = *v;
  UpdateDeg();
  UpdateChildView(false);
}

void TFormTextureProperty::ButtonResetRadClick() {
  TexturePropWait wait;
  Degree = 0;
  UpDownDeg->SetPosition(0);
  UpdateChildView(false);
  UpdateCaption();
}

// ---- Zoom ----

void TFormTextureProperty::ComboBoxZoomSelect() {
  // The list entries are only suggestions, so a typed 150 works as well. The text is not written
  // back here, because that would move the text cursor while the user is typing.
  const std::optional<int> v = TexturePropInt(ComboBoxZoom->currentText());
  if (!v) return;
  ZoomPercent = *v;
  UpdateZoom();
  UpdateChildView(false);
}

void TFormTextureProperty::PaintBoxZoomMouseDown(int x, int) {
  ZoomDragging = true;
  ZoomPercent = GetZoomFromPos(x);
  UpdateZoom();
  UpdateChildView(true);
  // The box takes its text from ZoomPercent, so it shows the same value that the slider and the
  // preview use.
  SetZoomText();
}

void TFormTextureProperty::PaintBoxZoomMouseMove(int x, int y) {
  if (ZoomDragging) PaintBoxZoomMouseDown(x, y);
}

void TFormTextureProperty::PaintBoxZoomMouseUp(int, int) {
  ZoomDragging = false;
  UpdateZoom();
  UpdateChildView(false);
  SetZoomText();
}

// ---- Other controls ----

void TFormTextureProperty::ButtonResetClick() {
  TexturePropWait wait;
  FillAlphaBar.SetPos(0, 100);
  UpDownFillAlpha->SetPosition(100);
  ColorBar.SetPos(0, 0);
  ComboBoxZoom->setEditText(QStringLiteral("100"));
  OffsetX = OffsetY = 0;
  ZoomPercent = 100;
  Degree = 0;
  UpDownDeg->SetPosition(0);
  UpdateChildView(false);
  UpdateCaption();
}

// No member is set here or in the next handler: the check box itself holds the setting. This one
// asks for a full preview, the next for a quick one.
void TFormTextureProperty::CheckBoxToneClick() { UpdateChildView(false); }

void TFormTextureProperty::CheckBoxSelectClick() { UpdateChildView(true); }
