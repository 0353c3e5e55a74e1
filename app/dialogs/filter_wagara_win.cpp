/*
 * Builds a two-colour pattern tile and lays it over the active layer. Generate chooses the
 * generator by list index and reads size, density and ground from the controls; UpdateChild and
 * Filter both call it, so preview and result come from the same code. Slider moves wait for
 * TimerUpdateTimer, while the list, the ground box and the colour buttons preview at once.
 * FormShow reloads the two colours, so swapped or random ones last until the next showing.
 */
#include "app/dialogs/filter_wagara_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "app/translation/window_text.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/base/random.h"
#include "kelm/fill/fill_pattern.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "platform/control_events.h"

TFormFilterWagara* FormFilterWagara = nullptr;

TFormFilterWagara::TFormFilterWagara(QWidget* owner) : TFilterDialog(owner, true) {
  setWindowTitle(QString::fromUtf8("和柄"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  LabelName = MakeLabel(this, "LabelName", "名前");
  ComboBoxType = MakeDropDownList(this, "ComboBoxType");
  ComboBoxType->setMaxVisibleItems(30);
  grid->addWidget(LabelName, 0, 0);
  grid->addWidget(ComboBoxType, 0, 1, 1, 2);
  LabelSize = MakeLabel(this, "LabelSize", "サイズ");
  TrackBarSize = MakeTrackBar(this, "TrackBarSize", 12, 512, 32, 20);
  LabelSizeValue = MakeLabel(this, "LabelSizeValue", "0");
  LabelSizeValue->setMinimumWidth(LabelSizeValue->fontMetrics().horizontalAdvance(QStringLiteral("512")));
  grid->addWidget(LabelSize, 1, 0);
  grid->addWidget(TrackBarSize, 1, 1);
  grid->addWidget(LabelSizeValue, 1, 2);
  LabelDens = MakeLabel(this, "LabelDens", "密度");
  TrackBarDens = MakeTrackBar(this, "TrackBarDens", 0, 100, 40, 20);
  // The list starts on item 0, and density applies to kPolkaDots alone; the list's handler below
  // switches the slider from then on.
  TrackBarDens->setEnabled(false);
  LabelDensValue = MakeLabel(this, "LabelDensValue", "0");
  grid->addWidget(LabelDens, 2, 0);
  grid->addWidget(TrackBarDens, 2, 1);
  grid->addWidget(LabelDensValue, 2, 2);
  layout->addLayout(grid);
  CheckBoxBG = MakeCheckBox(this, "CheckBoxBG", "背景色を透明にする", false);
  layout->addWidget(CheckBoxBG);
  auto* colours = new QHBoxLayout;
  ButtonSwap = new QPushButton(QString::fromUtf8("色の入れ替え"), this);
  ButtonSwap->setObjectName(QStringLiteral("ButtonSwap"));
  ButtonRandom = new QPushButton(QString::fromUtf8("ランダム色指定"), this);
  ButtonRandom->setObjectName(QStringLiteral("ButtonRandom"));
  colours->addWidget(ButtonSwap);
  colours->addWidget(ButtonRandom);
  layout->addLayout(colours);
  AddButtons(layout);

  // Both sliders share this handler. It draws nothing, so a long drag does not build a tile for
  // every position.
  const auto slider = [this] {
    changed_ = true;
    lastChange_ = kelm::NTick();
  };
  QObject::connect(TrackBarSize, &QSlider::valueChanged, this, slider);
  QObject::connect(TrackBarDens, &QSlider::valueChanged, this, slider);
  shim::OnSelect(ComboBoxType, [this] {
    TrackBarDens->setEnabled(ComboBoxType->currentIndex() == kPolkaDots);
    UpdateChild();
  });
  shim::OnClick(CheckBoxBG, [this] { UpdateChild(); });
  QObject::connect(ButtonSwap, &QPushButton::clicked, this, [this] { ButtonSwapClick(); });
  QObject::connect(ButtonRandom, &QPushButton::clicked, this, [this] { ButtonRandomClick(); });
}

void TFormFilterWagara::FormCreate(shim::TObject*) {
  // "Higaki", the table's seventeenth name, is not offered.
  ComboBoxType->clear();
  // An item's place in the list is the number that Generate, GivenSize and kPolkaDots go by.
  // Sorting the list or inserting a name would pair names with the wrong patterns.
  for (int i = 0; i < kPatterns; ++i) ComboBoxType->addItem(QString::fromStdWString(WagaraStr(i)));
  ComboBoxType->setCurrentIndex(0);
  changed_ = false;
  // The fit comes after the names are added, as their length can affect the width the list asks
  // for.
  FitClient(this, 317, 213);
}

void TFormFilterWagara::FormShow(shim::TObject*) {
  const kelm::CDizovControl* control = kelm::AM()->control;
  ForeColor = control->Color();
  BackColor = control->ColorBG();
  // Seeding from the clock lets ButtonRandomClick give a different run of colours at each showing.
  kelm::NRandSeed(kelm::NTick());
  UpdateChild();
}

void TFormFilterWagara::FormActivate(shim::TObject*) { FocusOk(); }

// Whole-number halving: for item 4 the slider's smallest value 12 gives 6, and 33 gives 16. Other
// items get the slider's value unchanged.
int TFormFilterWagara::GivenSize(int item, int size) { return item == 4 || item == 5 || item == 10 ? size / 2 : size; }

void TFormFilterWagara::Generate(kelm::CImageTile<kelm::CImage32, 128>& tile, bool) const {
  const int item = ComboBoxType->currentIndex();
  const int s = GivenSize(item, TrackBarSize->value());
  // A default TBpp32 has zero in every channel, alpha included, which makes the ground
  // transparent.
  const kelm::TBpp32 p = ForeColor, g = CheckBoxBG->isChecked() ? kelm::TBpp32{} : BackColor;
  kelm::CImage32 image;
  using W = kelm::CWagara;
  // Qt reports index -1 for a list with nothing chosen; that lands in default and leaves image as
  // constructed.
  switch (item) {
    case 0: W::Seigaiha(image, s, p, g, true); break;
    case 1: W::HishiSeigaiha(image, s, p, g, true); break;
    case 2: W::Sippou(image, s, p, g, true); break;
    case 3: W::Sangi(image, s, p, g, true); break;
    // Items 4 and 5 use one generator and differ only in the first of its two flags.
    case 4: W::Yagasuri(image, s, p, g, false, true); break;
    case 5: W::Yagasuri(image, s, p, g, true, true); break;
    case 6: W::Uroko(image, s, p, g, true); break;
    case 7: W::Chidori(image, s, p, g, true); break;
    case 8: W::Mizutama(image, s, p, g, TrackBarDens->value(), true); break;
    case 9: W::Suribitta(image, s, p, g, true); break;
    case 10: W::Kikkou(image, s, p, g, true); break;
    case 11: W::Ichimatsu(image, s, p, g); break;
    case 12: W::Asanoha(image, s, p, g, true); break;
    case 13: W::Tatewaku(image, s, p, g, true); break;
    case 14: W::Hundou(image, s, p, g, true); break;
    case 15: W::Sayagata(image, s, p, g, true); break;
    default: break;
  }
  tile.Copy(&image);
}

void TFormFilterWagara::TimerUpdateTimer() {
  if (!Opened()) return;
  LabelSizeValue->setText(QString::number(TrackBarSize->value()));
  LabelDensValue->setText(QString::number(TrackBarDens->value()));
  // Both labels are refreshed on every tick, but the tile is rebuilt only after kQuietMs without a
  // slider change. A list pick in between previews at once and leaves changed_ set, so the timer
  // still follows with its own preview.
  if (!changed_ || !QuietFor(lastChange_, kQuietMs)) return;
  kelm::CWaitCursor wait;
  UpdateChild();
  changed_ = false;
}

void TFormFilterWagara::ButtonSwapClick() {
  // Whole pixels change places, alpha bytes included.
  std::swap(ForeColor, BackColor);
  UpdateChild();
}

void TFormFilterWagara::ButtonRandomClick() {
  // Each channel 0..254; the alpha bytes stay.
  uint8_t v[6];
  for (uint8_t& b : v) b = uint8_t(kelm::NRand() % 255);
  // The mask keeps the top byte and the random bytes fill the rest: bytes 16, 32 and 48 turn
  // 0xFF000000 into 0xFF102030.
  ForeColor = kelm::TBpp32::FromValue((ForeColor.Value() & 0xFF000000u) | uint32_t(v[0]) << 16 | uint32_t(v[1]) << 8 | v[2]);
  BackColor = kelm::TBpp32::FromValue((BackColor.Value() & 0xFF000000u) | uint32_t(v[3]) << 16 | uint32_t(v[4]) << 8 | v[5]);
  UpdateChild();
}

void TFormFilterWagara::UpdateChild() {
  TMDIChild* w = ActiveWindow();
  if (w == nullptr) return;
  ++PreviewCount;
  kelm::CImageTile<kelm::CImage32, 128> tile;
  Generate(tile, false);
  kelm::CorvanFilter::Pattern_Preview(w->ac, tile, 0.0);
  w->CheckRepaint();
}

void TFormFilterWagara::Filter() {
  kelm::CImageTile<kelm::CImage32, 128> tile;
  // The tile is built anew from the controls, so a slider move still waiting for its preview is
  // included. The lambda holds tile by reference and therefore must run before Filter returns.
  FrontEndApply(
      [&](kelm::CorvanCanvas* c) {
        Generate(tile, false);
        kelm::CorvanFilter::Pattern(c, tile, 0.0);
      },
      nullptr);
}

void FilterWagaraExecute() { RunFilterEntry(FormFilterWagara, TFilterEntry::ActiveLayer); }
