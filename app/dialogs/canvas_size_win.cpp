/*
 * Edits a canvas size and redraws two pictures from the current state on each change. Initialize
 * stores the document, fits a thumbnail of it into the preview and keeps the scale from document
 * to thumbnail pixels. Edits go through Sizes.Size and picker presses set Anchor; UpdateView then
 * reads both, asks the engine where the new canvas lies and outlines it over the thumbnail. The
 * views are off-screen buffers, and SizeShow copies them into the labels. Until a document is set,
 * the preview stays plain grey.
 */
#include "app/dialogs/canvas_size_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/dialog_run.h"
#include "app/dialogs/size_dialog_parts.h"
#include "dizov/engine/engine.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/rect.h"
#include "kelm/fill/draw_line.h"
#include "platform/control_events.h"

TFormCanvasSize* FormCanvasSize = nullptr;

namespace {

constexpr uint32_t kSizeFrameRed = 0xFFFF0000u;
constexpr uint32_t kSizeFrameWhite = 0xFFFFFFFFu;
constexpr uint32_t kSizePreviewGrey = 0xFF808080u;

// A rectangle's outline of one-pixel lines, s and t its width and height less one.
void SizeOutline(kelm::CImageViewWin32* image, int x0, int y0, int s, int t, uint32_t colour) {
  // The top and bottom lines own the corners, and the side lines start one row in and end one row
  // early, so for t of 2 or more no pixel is drawn twice. With s = 19 the outline is 20 pixels
  // wide.
  const kelm::TBpp32 c = kelm::TBpp32::FromValue(colour);
  kelm::DrawLine(image, x0, y0, x0 + s, y0, c, 128);
  kelm::DrawLine(image, x0, y0 + t, x0 + s, y0 + t, c, 128);
  kelm::DrawLine(image, x0, y0 + 1, x0, y0 + t - 1, c, 128);
  kelm::DrawLine(image, x0 + s, y0 + 1, x0 + s, y0 + t - 1, c, 128);
}

// The whole part of a size that may be any double a user typed, kept within the canvas limits'
// order of magnitude so that products with the scale stay finite ints.
int SizeWhole(double v) { return int(std::trunc(std::clamp(v, -1e9, 1e9))); }

// r(v): the whole part, cut toward zero, of v + 0.5.
int SizeRound(double v) { return int(std::trunc(std::clamp(v + 0.5, -1e9, 1e9))); }

void SizeShow(QLabel* box, const kelm::CImageViewWin32& view) {
  // This QImage only borrows the view's pixels, with the view's pitch as its row length. The copy
  // below gives the label a picture of its own, which later drawing into the view cannot change.
  const QImage image(reinterpret_cast<const uchar*>(view.Pixels()), view.Width(), view.Height(), view.Pitch(),
                     QImage::Format_ARGB32);
  box->setPixmap(QPixmap::fromImage(image.copy()));
}

}  // namespace

TFormCanvasSize::TFormCanvasSize(QWidget* owner)
    : FormBase(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Sizes(this),
      AnchorView(kPickerSide, kPickerSide),
      Thumb(1, 1),
      PreviewView(kPreviewWidth, kPreviewHeight) {
  setObjectName(QStringLiteral("FormCanvasSize"));
  // The caption the commands give it when they open it, so that it never shows the form's name.
  setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(19))));
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // The callers set the sizes, which redraws the preview, before the first thumbnail is drawn.
  Thumb.Fill(kelm::TBpp32{});
  EditWidth = Sizes.EditWidth;
  EditHeight = Sizes.EditHeight;
  ComboBoxX = Sizes.ComboBoxWidthUnit;
  ComboBoxY = Sizes.ComboBoxHeightUnit;
  for (QLineEdit* e : {EditWidth, EditHeight}) e->setText(QStringLiteral("512"));
  CheckBoxAspect = MakeCheckBox(this, "CheckBoxAspect", "縦横比を固定", false);
  CheckBoxCrop = MakeCheckBox(this, "CheckBoxCrop", "キャンバス範囲外を削除する", true);
  PaintBox = new QLabel(this);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  PaintBox->setFixedSize(kPickerSide, kPickerSide);
  PaintBox2 = new QLabel(this);
  PaintBox2->setObjectName(QStringLiteral("PaintBox2"));
  PaintBox2->setFixedSize(kPreviewWidth, kPreviewHeight);
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* grid = new QGridLayout;
  AddSizeRows(grid, this, Sizes);
  left->addLayout(grid);
  left->addWidget(CheckBoxAspect);
  left->addWidget(MakeLabel(this, "LabelDatums", "基準"));
  left->addWidget(PaintBox);
  left->addWidget(CheckBoxCrop);
  left->addStretch(1);
  left->addLayout(MakeOkCancelRow(this, &BitBtnOk, &BitBtnCancel));
  outer->addLayout(left);
  outer->addWidget(PaintBox2, 0, Qt::AlignTop);

  // Connected only now because UpdateView shows its pictures in both labels: the "512" set above
  // would otherwise have called it while PaintBox and PaintBox2 were still null.
  QObject::connect(EditWidth, &QLineEdit::textChanged, this, [this] { UpdateView(); });
  QObject::connect(EditHeight, &QLineEdit::textChanged, this, [this] { UpdateView(); });
  shim::OnKeyUp(EditWidth, [this](uint16_t) { EditWidthKeyUp(); });
  shim::OnKeyUp(EditHeight, [this](uint16_t) { EditHeightKeyUp(); });
  shim::OnSelect(ComboBoxX, [this] { ComboBoxXSelect(); });
  shim::OnSelect(ComboBoxY, [this] { ComboBoxYSelect(); });
  shim::OnMouse(PaintBox, {[this](int x, int y) { PaintBoxMouseDown(x, y); }, nullptr, nullptr});
  FitClient(this, 388, 265);
  UpdateView();
}

int TFormCanvasSize::Run() { return RunSizeDialog(this); }

// Here the resolution is the document's own and cannot be edited; without a document it is 0.
int TFormCanvasSize::Dpi() const { return Engine != nullptr ? Engine->Dpi() : 0; }

void TFormCanvasSize::FormShow(shim::TObject*) { EditWidth->setFocus(); }

void TFormCanvasSize::FormActivate(shim::TObject*) {
  EditWidth->setFocus();
  EditWidth->selectAll();
}

void TFormCanvasSize::Initialize(kelm::CDizovEngine* engine) {
  Engine = engine;
  // An empty document would mean dividing by zero below. The thumbnail and scales then keep their
  // former values, although Engine is already set.
  if (Engine == nullptr || Engine->Width() <= 0 || Engine->Height() <= 0) return;
  const kelm::NRECT fit = kelm::FitRect(PreviewView.Width(), PreviewView.Height(), Engine->Width(), Engine->Height());
  // A very long, narrow document can fit with a side of 0 pixels, so the thumbnail keeps at least
  // 1.
  Thumb.Resize(std::max(fit.width, 1), std::max(fit.height, 1));
  // Each axis has its own scale because the fitted sides are whole pixels and may not keep the
  // exact ratio. A 1000 x 500 document fitted to 180 x 90 gives 0.18 for both.
  ScaleX = double(fit.width) / Engine->Width();
  ScaleY = double(fit.height) / Engine->Height();
  kelm::CDizovViewMisc::DrawThumbnail(Engine, &Thumb);
  UpdateView();
}

void TFormCanvasSize::EditWidthKeyUp() {
  Sizes.Size.OnWidthKeyUp(Dpi());
  // The cast to double keeps the ratio's fraction: for an 800 x 600 canvas and a width of 400, 600
  // / 800 * 400 gives 300, where integer division would give 0.
  if (CheckBoxAspect->isChecked() && Engine != nullptr && Engine->Width() > 0)
    Sizes.Size.SetY(double(Engine->Height()) / Engine->Width() * Sizes.Size.Width(), Dpi());
  // The redraw from textChanged can come before the key is released, when Size has not yet taken
  // the text; this one follows both updates.
  UpdateView();
}

void TFormCanvasSize::EditHeightKeyUp() {
  Sizes.Size.OnHeightKeyUp(Dpi());
  if (CheckBoxAspect->isChecked() && Engine != nullptr && Engine->Height() > 0)
    Sizes.Size.SetX(double(Engine->Width()) / Engine->Height() * Sizes.Size.Height(), Dpi());
  UpdateView();
}

// The two units are independent here: choosing one leaves the other side's box alone.
void TFormCanvasSize::ComboBoxXSelect() { Sizes.Size.OnSelectUnitX(Dpi()); }
void TFormCanvasSize::ComboBoxYSelect() { Sizes.Size.OnSelectUnitY(Dpi()); }

void TFormCanvasSize::PaintBoxMouseDown(int x, int y) {
  // In the 60-pixel picker a cell is 20 pixels, so a press at (45, 25) is column 2, row 1 and sets
  // Anchor to 5. The lower bound of 1 prevents a division by zero.
  const int c = std::max(1, PaintBox->width() / 3);
  // A picker whose side is no multiple of 3 leaves a few pixels past the third column or row.
  const int column = std::clamp(x / c, 0, 2), row = std::clamp(y / c, 0, 2);
  Anchor = column + row * 3;
  UpdateView();
}

void TFormCanvasSize::UpdateView() {
  AnchorView.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  const int c = AnchorView.Width() / 3;
  // SizeOutline wants the side less one: 20-pixel cells give 19, so Anchor 4 is framed from 20 to
  // 39 both ways. Below 6 pixels c - 1 could be 0 or less, hence the fixed 1.
  const int s = AnchorView.Width() < 6 ? 1 : c - 1;
  SizeOutline(&AnchorView, (Anchor % 3) * c, (Anchor / 3) * c, s, s, kSizeFrameRed);
  SizeShow(PaintBox, AnchorView);

  PreviewView.Fill(kelm::TBpp32::FromValue(kSizePreviewGrey));
  // Centres the thumbnail: one of 180 x 90 in the 180 x 200 preview lands at (0, 55).
  ThumbLeft = PreviewView.Width() / 2 - Thumb.Width() / 2;
  ThumbTop = PreviewView.Height() / 2 - Thumb.Height() / 2;
  if (Engine != nullptr) {
    PreviewView.Blt(ThumbLeft, ThumbTop, &Thumb);
    const int W = SizeWhole(Sizes.Size.Width()), H = SizeWhole(Sizes.Size.Height());
    int dx = 0, dy = 0;
    Engine->TrimOffset(W, H, Anchor, &dx, &dy);
    // The offset and size are in document pixels; scaling brings them to thumbnail pixels, and the
    // thumbnail's corner moves the frame to its place in the preview.
    const int x0 = ThumbLeft + SizeRound(dx * ScaleX), y0 = ThumbTop + SizeRound(dy * ScaleY);
    const int w = SizeRound(W * ScaleX), h = SizeRound(H * ScaleY);
    // At a scale of 0.18 a 500 x 800 canvas is 90 x 144 here, passed as 89 and 143. A size that
    // scales to 0 or 1 still gets a frame two pixels wide, so it stays visible.
    SizeOutline(&PreviewView, x0, y0, w < 2 ? 1 : w - 1, h < 2 ? 1 : h - 1, kSizeFrameRed);
    if (w >= 3 && h >= 3)
      SizeOutline(&PreviewView, x0 + 1, y0 + 1, w < 4 ? 1 : w - 3, h < 4 ? 1 : h - 3, kSizeFrameWhite);
  }
  SizeShow(PaintBox2, PreviewView);
}
