/*
 * Builds the new document dialog, with one tab for an explicit size and one for templates, and
 * answers questions about what was entered. The constructor sets the defaults, and the buttons
 * only set ModalResult, so the code that shows the dialog reads the controls afterwards.
 * RoundPixels and GetTemplateSize use no dialog state.
 */
#include "app/form_new.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

#include "app/main_form.h"

TFormNew* FormNew = nullptr;

// Rounds to the nearest whole number with halves going away from zero: 2.4 gives 2, 2.5 gives 3
// and -2.5 gives -3. The result must fit an int.
int RoundPixels(double v) {
  double x = std::trunc(v);
  if (std::fabs(v - x) >= 0.5) x += v < 0 ? -1.0 : 1.0;
  return int(x);
}

TFormNew::TFormNew(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  auto* outer = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  TabSheetSize = new QWidget(PageControl);
  auto* form = new QFormLayout(TabSheetSize);
  EditWidth = new QLineEdit(QStringLiteral("800"), TabSheetSize);
  EditHeight = new QLineEdit(QStringLiteral("600"), TabSheetSize);
  ComboBoxDpi = new QComboBox(TabSheetSize);
  // Editable, so the text may be a value outside the presets.
  ComboBoxDpi->setEditable(true);
  ComboBoxDpi->addItems({"72", "150", "300", "350", "600", "1200"});
  ComboBoxDpi->setCurrentText(QStringLiteral("600"));
  ComboBoxLayer = new QComboBox(TabSheetSize);
  ComboBoxLayer->addItems({QStringLiteral("1bpp (モノクロ)"), QStringLiteral("8bpp (グレースケール)"),
                           QStringLiteral("32bpp (カラー)"), QStringLiteral("Vector")});
  ComboBoxLayer->setCurrentIndex(2);
  ComboBoxAlpha = new QComboBox(TabSheetSize);
  ComboBoxAlpha->addItems({QStringLiteral("透明"), QStringLiteral("カラー指定")});
  ComboBoxAlpha->setCurrentIndex(0);
  ComboBoxType = new QComboBox(TabSheetSize);
  for (int kind = 0; kind < 6; ++kind) ComboBoxType->addItem(ComicKindName(kind));
  // Adding items to an empty combo box selects the first one, so this is what makes the dialog
  // open with no comic kind chosen.
  ComboBoxType->setCurrentIndex(-1);
  form->addRow(QStringLiteral("Width (pixel)"), EditWidth);
  form->addRow(QStringLiteral("Height (pixel)"), EditHeight);
  form->addRow(QStringLiteral("dpi"), ComboBoxDpi);
  form->addRow(QStringLiteral("Layer"), ComboBoxLayer);
  form->addRow(QStringLiteral("Background"), ComboBoxAlpha);
  form->addRow(QStringLiteral("Comic"), ComboBoxType);
  PageControl->addTab(TabSheetSize, QStringLiteral("サイズ指定"));
  TabSheetTemplate = new QWidget(PageControl);
  PageControl->addTab(TabSheetTemplate, QStringLiteral("テンプレートから"));
  outer->addWidget(PageControl);
  auto* buttons = new QHBoxLayout;
  ButtonDelete = new QPushButton(QStringLiteral("Delete"), this);
  ButtonOk = new QPushButton(QStringLiteral("OK"), this);
  ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(ButtonDelete);
  buttons->addStretch(1);
  buttons->addWidget(ButtonOk);
  buttons->addWidget(ButtonCancel);
  outer->addLayout(buttons);
  QObject::connect(ButtonOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(ButtonCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
}

// Looks up a preset's size as decimal text. An index outside 0 to 6 leaves both strings untouched,
// so the caller's own values act as the default. Presets 3 to 5 are 0 to 2 at double width, such
// as 51.6 for 25.8 at the same height.
void TFormNew::GetTemplateSize(std::string& width, std::string& height, int preset) {
  static const char* const kSizes[][2] = {{"25.8", "36.4"}, {"21.0", "29.8"}, {"18.2", "25.8"},
                                          {"51.6", "36.4"}, {"42.0", "29.8"}, {"36.4", "25.8"},
                                          {"10.0", "14.8"}};
  if (preset < 0 || preset >= int(std::size(kSizes))) return;
  width = kSizes[preset][0];
  height = kSizes[preset][1];
}

// Gives the typed value with any fraction kept, and 0 for text that is not a number.
double TFormNew::PixelWidth() const { return EditWidth->text().toDouble(); }
double TFormNew::PixelHeight() const { return EditHeight->text().toDouble(); }
// Compares the page itself and not a tab number, so reordering the tabs does not break it.
bool TFormNew::SizePageActive() const { return PageControl->currentWidget() == TabSheetSize; }
