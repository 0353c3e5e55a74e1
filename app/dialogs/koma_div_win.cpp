/*
 * Lets the user choose the row and column counts and redraws a small sketch for them. Each way of
 * changing a count, typing or stepping, ends in CountChanged, which refreshes the sketch and the
 * OK button. The gap controls take no part in that, since the sketch shows no gaps; they are
 * filled by InitMargin at the first activation and by the initialise button. The sketch is drawn
 * into sketch_ pixel by pixel and handed to the PaintBox label as a pixmap.
 */
#include "app/dialogs/koma_div_win.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "platform/control_events.h"
#include "platform/up_down.h"

TFormKomaDiv* FormKomaDiv = nullptr;

namespace {

// The up-downs' own limit stands for the gaps too.
constexpr int kKomaUpDownMax = 100;

void KomaRow(QGridLayout* grid, int row, QLabel* label, QLineEdit* edit, shim::TUpDown* upDown) {
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(upDown, row, 2);
}

}  // namespace

TFormKomaDiv::TFormKomaDiv(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("コマ分割"));
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* groups = new QVBoxLayout;

  GroupBoxDiv = new QGroupBox(QString::fromUtf8("分割数"), this);
  GroupBoxDiv->setObjectName(QStringLiteral("GroupBoxDiv"));
  auto* div = new QGridLayout(GroupBoxDiv);
  LabelRow = MakeLabel(GroupBoxDiv, "LabelRow", "横");
  EditRow = MakeNumberEdit(GroupBoxDiv, "EditRow");
  // The counts start at 2 rows and 1 column, the smallest division that OK accepts.
  UpDownRow = MakeUpDown(GroupBoxDiv, "UpDownRow", EditRow, 1, kKomaUpDownMax, 2);
  LabelColumn = MakeLabel(GroupBoxDiv, "LabelColumn", "縦");
  EditColumn = MakeNumberEdit(GroupBoxDiv, "EditColumn");
  UpDownColumn = MakeUpDown(GroupBoxDiv, "UpDownColumn", EditColumn, 1, kKomaUpDownMax, 1);
  KomaRow(div, 0, LabelRow, EditRow, UpDownRow);
  KomaRow(div, 1, LabelColumn, EditColumn, UpDownColumn);
  groups->addWidget(GroupBoxDiv);

  GroupBoxInterval = new QGroupBox(QString::fromUtf8("間隔"), this);
  GroupBoxInterval->setObjectName(QStringLiteral("GroupBoxInterval"));
  auto* gap = new QGridLayout(GroupBoxInterval);
  LabelLeftRight = MakeLabel(GroupBoxInterval, "LabelLeftRight", "左右");
  EditFrameMarginX = MakeNumberEdit(GroupBoxInterval, "EditFrameMarginX");
  // The 3 is only a placeholder: InitMargin overwrites both gaps before their first use. Unlike
  // the counts, a gap may be 0.
  UpDownFrameMarginX = MakeUpDown(GroupBoxInterval, "UpDownFrameMarginX", EditFrameMarginX, 0, kKomaUpDownMax, 3);
  LabelUpDown = MakeLabel(GroupBoxInterval, "LabelUpDown", "上下");
  EditFrameMarginY = MakeNumberEdit(GroupBoxInterval, "EditFrameMarginY");
  UpDownFrameMarginY = MakeUpDown(GroupBoxInterval, "UpDownFrameMarginY", EditFrameMarginY, 0, kKomaUpDownMax, 3);
  LabelUnit = MakeLabel(GroupBoxInterval, "LabelUnit", "単位");
  ComboBoxFrameMarginUnit = MakeDropDownList(GroupBoxInterval, "ComboBoxFrameMarginUnit");
  ComboBoxFrameMarginUnit->addItems({QStringLiteral("mm"), QStringLiteral("pixel")});
  ButtonInit = new QPushButton(QString::fromUtf8("初期化"), GroupBoxInterval);
  ButtonInit->setObjectName(QStringLiteral("ButtonInit"));
  KomaRow(gap, 0, LabelLeftRight, EditFrameMarginX, UpDownFrameMarginX);
  KomaRow(gap, 1, LabelUpDown, EditFrameMarginY, UpDownFrameMarginY);
  gap->addWidget(LabelUnit, 2, 0);
  gap->addWidget(ComboBoxFrameMarginUnit, 2, 1, 1, 2);
  gap->addWidget(ButtonInit, 3, 0, 1, 3);
  groups->addWidget(GroupBoxInterval);
  top->addLayout(groups, 1);

  PaintBox = new QLabel(this);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  PaintBox->setFixedSize(kSketchWidth, kSketchHeight);
  top->addWidget(PaintBox, 0, Qt::AlignTop);
  outer->addLayout(top);
  AddButtons(outer);
  FitClient(this, 265, 235);

  for (QLineEdit* e : {EditRow, EditColumn}) shim::OnKeyUp(e, [this](uint16_t) { CountChanged(); });
  // Arrow clicks do not raise the key-up of the edit, so the up-downs need a hook of their own.
  for (shim::TUpDown* u : {UpDownRow, UpDownColumn}) u->OnClick = [this](shim::TUDBtnType) { CountChanged(); };
  QObject::connect(ButtonInit, &QPushButton::clicked, this, [this] { InitMargin(); });
}

void TFormKomaDiv::FormCreate(shim::TObject*) {
  firstActivation_ = true;
  // Selects mm until InitMargin sets the environment's unit.
  ComboBoxFrameMarginUnit->setCurrentIndex(0);
  sketch_.Resize(PaintBox->width(), PaintBox->height());
}

void TFormKomaDiv::InitMargin() {
  const kelm::CDizovSystem* s = kelm::AM()->system;
  // Positions go first and texts second, so the texts have the last word. With a spacing of 150
  // the up-down's limit is 100, yet the edit ends up showing 150.
  UpDownFrameMarginX->SetPosition(s->frameMarginX);
  UpDownFrameMarginY->SetPosition(s->frameMarginY);
  // The environment may hold more than the up-downs show: the edits carry the value itself.
  EditFrameMarginX->setText(QString::number(int(s->frameMarginX)));
  EditFrameMarginY->setText(QString::number(int(s->frameMarginY)));
  // Only the value 1 means pixel; whatever else the environment holds falls back to mm.
  ComboBoxFrameMarginUnit->setCurrentIndex(s->frameMarginUnit == 1 ? 1 : 0);
}

void TFormKomaDiv::FormActivate(shim::TObject*) {
  // The environment is read here rather than in the constructor, and only once per FormCreate.
  // Later activations leave the gaps as the user last had them; the counts are never reset here.
  if (firstActivation_) {
    InitMargin();
    firstActivation_ = false;
  }
  EditRow->setFocus();
  EditRow->selectAll();
  // The product is the number of panels: 1 by 1 disables OK, 1 by 2 enables it. The same test
  // stands in CountChanged, so change both together.
  BitBtnOk->setEnabled(UpDownRow->Position() * UpDownColumn->Position() > 1);
  UpdateView();
}

void TFormKomaDiv::CountChanged() {
  UpdateView();
  BitBtnOk->setEnabled(UpDownRow->Position() * UpDownColumn->Position() > 1);
}

void TFormKomaDiv::UpdateView() {
  const int rows = UpDownRow->Position(), columns = UpDownColumn->Position();
  // With a count of zero there is nothing to draw, and the previous sketch stays.
  if (rows == 0 || columns == 0) return;
  const int w = sketch_.Width(), h = sketch_.Height();
  const kelm::TBpp32 white = kelm::TBpp32::FromValue(0xFFFFFFFFu), black = kelm::TBpp32::FromValue(0xFF000000u);
  sketch_.Fill(white);
  // The border runs along the first and last pixel lines, hence h - 1 here and w - 1 below.
  for (int x = 0; x < w; ++x) {
    sketch_.PixelSet(x, 0, black);
    sketch_.PixelSet(x, h - 1, black);
  }
  for (int y = 0; y < h; ++y) {
    sketch_.PixelSet(0, y, black);
    sketch_.PixelSet(w - 1, y, black);
  }
  for (int i = 1; i < columns; ++i) {
    // Truncation keeps the line inside the sketch, as i stays below columns. At width 75, three
    // columns put lines at 25 and 50, four at 18, 37 and 56. With very many columns neighbouring
    // lines merge.
    const int x = int(double(i) * w / columns);
    for (int y = 0; y < h; ++y) sketch_.PixelSet(x, y, black);
  }
  for (int j = 1; j < rows; ++j) {
    const int y = int(double(j) * h / rows);
    for (int x = 0; x < w; ++x) sketch_.PixelSet(x, y, black);
  }
  // This QImage only wraps the memory of sketch_ and does not own it, so the pitch must be passed
  // along. The copy below detaches the pixmap from a buffer that the next update overwrites.
  const QImage image(reinterpret_cast<const uchar*>(sketch_.Pixels()), w, h, sketch_.Pitch(), QImage::Format_ARGB32);
  PaintBox->setPixmap(QPixmap::fromImage(image.copy()));
}
