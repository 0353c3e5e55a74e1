/*
 * Lets the user choose a dither style and a halftone line count, and rebuilds the dither object
 * shared through the engine settings. The style list holds the choice and its index is used
 * directly as the dither kind; the line count lives in the shared object. DitherPropertyPopup
 * loads both into the controls, runs the dialog and on OK stores the line count before
 * DitherUpdate builds the style for the document's resolution.
 */
#include "app/dialogs/dither_win.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/dialog_controls.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/filter/dither.h"
#include "platform/number_text.h"

TFormDither* FormDither = nullptr;

namespace {

kelm::CDither& SharedDither() { return kelm::AM()->system->dither; }

}  // namespace

TFormDither::TFormDither(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("二値化設定"));
  LabelStyle = MakeLabel(this, "LabelStyle", "スタイル");
  ComboBoxStyle = MakeDropDownList(this, "ComboBoxStyle");
  // The longest style name of the language shows whole.
  ComboBoxStyle->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (int i = 0; i < 5; ++i) ComboBoxStyle->addItem(QString::fromStdWString(DitherStr(i)));
  ComboBoxHalftoneLine = new QComboBox(this);
  ComboBoxHalftoneLine->setObjectName(QStringLiteral("ComboBoxHalftoneLine"));
  ComboBoxHalftoneLine->setEditable(true);
  // Without a completer a typed "6" stays 6 instead of being completed to "60" from the list, and
  // NoInsert keeps typed counts out of the entries.
  ComboBoxHalftoneLine->setCompleter(nullptr);
  ComboBoxHalftoneLine->setInsertPolicy(QComboBox::NoInsert);
  for (int lines = 80; lines >= 10; lines -= 10) ComboBoxHalftoneLine->addItem(QString::number(lines));
  ComboBoxHalftoneLine->setEditText(QStringLiteral("60"));
  LabelLine = MakeLabel(this, "LabelLine", "線");
  StatusBar = MakeStatusBar(this, "StatusBar");
  // One permanent text, as a simple status bar shows it: no passing message can clear it.
  auto* status = new QLabel(QString::fromUtf8("グラデーション、パターンに適用"), StatusBar);
  status->setObjectName(QStringLiteral("StatusText"));
  StatusBar->addWidget(status, 1);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(LabelStyle, 0, 0);
  grid->addWidget(ComboBoxStyle, 0, 1, 1, 2);
  grid->addWidget(ComboBoxHalftoneLine, 1, 1);
  grid->addWidget(LabelLine, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  AddButtons(layout);
  layout->addWidget(StatusBar);
  FitClient(this, 216, 122);
  QObject::connect(ComboBoxStyle, &QComboBox::currentIndexChanged, this, [this] { ComboBoxStyleChange(); });
}

void TFormDither::FormCreate(shim::TObject*) {
  // The constructor has already filled the list, so it is emptied first or the five styles would
  // appear twice.
  ComboBoxStyle->clear();
  for (int i = 0; i < 5; ++i) ComboBoxStyle->addItem(QString::fromStdWString(DitherStr(i)));
  ComboBoxStyle->setCurrentIndex(0);
  // Qt makes the first entry added to an empty list current, so setCurrentIndex(0) may change
  // nothing and send no signal. The direct call sets the enabled states either way.
  ComboBoxStyleChange();
}

void TFormDither::FormActivate(shim::TObject*) { FocusOk(); }

void TFormDither::ComboBoxStyleChange() {
  const bool halftone = ComboBoxStyle->currentIndex() == kelm::DITHER_HALFTONE;
  ComboBoxHalftoneLine->setEnabled(halftone);
  LabelLine->setEnabled(halftone);
}

void TFormDither::DitherUpdate(kelm::CDizovEngine* engine, bool force) {
  ++UpdateCount;
  if (engine == nullptr) return;
  kelm::CDither& dither = SharedDither();
  // An empty selection has index -1 and counts as style 0, the halftone.
  const int style = std::max(0, ComboBoxStyle->currentIndex());
  // A halftone built for 600 dpi is kept when the next document also has 600, and rebuilt when it
  // has 350. The line count is not compared here, so a caller that changes it has to force the
  // rebuild.
  if (!force && style == kelm::DITHER_HALFTONE && dither.Kind() == kelm::DITHER_HALFTONE &&
      engine->Dpi() == dither.HalftoneDpi())
    return;
  kelm::CWaitCursor wait;
  // The shared line count is passed back unchanged; what changes here is the resolution, set
  // before the style is applied.
  dither.SetHalftoneInfo(dither.HalftoneLines(), engine->Dpi());
  dither.SetType(kelm::TDither(style));
  ++RebuildCount;
}

bool DitherPropertyPopup(kelm::CDizovEngine* engine) {
  TFormDither* f = FormDither;
  if (f == nullptr || engine == nullptr) return false;
  kelm::CDither& dither = SharedDither();
  f->ComboBoxStyle->setCurrentIndex(dither.Kind());
  f->ComboBoxHalftoneLine->setEditText(QString::number(dither.HalftoneLines()));
  if (f->Run() != shim::mrOk) return false;
  // The count divides the resolution: only a whole number above 0 replaces the shared one.
  int lines = 0;
  if (!shim::TextToInt(f->ComboBoxHalftoneLine->currentText(), &lines) || lines <= 0) lines = dither.HalftoneLines();
  dither.SetHalftoneInfo(lines, engine->Dpi());
  // Forced, because the line count may be new while kind and resolution are the same, which would
  // otherwise end the update early.
  f->DitherUpdate(engine, true);
  return true;
}
