/*
 * Shows and edits the comic guide settings of a vector object in a modal dialog. GetStyle fills
 * the controls from an object, a template choice can overwrite them with preset sizes, and
 * SetStyle writes them back into a TComicTemplate. The four frame sizes are typed in centimetres,
 * while the bleed and the spread offset are up-downs in whole millimetres; the template keeps all
 * of them in centimetres. Sizes pass through FormatNumber and ParseNumber, which share one decimal
 * separator. FormCreate fills the template box, so it has to run before a template can be chosen.
 */
#include "app/windows/object/form_object_comic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <string>

#include "app/windows/control_names.h"
#include "app/translation/window_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/model/vector_prop.h"
#include "kelm/base/sys.h"
#include "platform/up_down.h"
#include "dizov/model/message_text.h"

TFormObjectComic* FormObjectComic = nullptr;
// Read from the system locale once at start-up, with a point as the fallback. Formatting and
// parsing both use it, so what one writes the other can read.
QChar TFormObjectComic::DecimalSeparator = QLocale::system().decimalPoint().isEmpty()
                                               ? QChar('.')
                                               : QLocale::system().decimalPoint().at(0);

namespace {

QLabel* ComicLabel(const char* text, QWidget* owner) { return new QLabel(QString::fromUtf8(text), owner); }

// Half away from zero, as the up-downs take millimetres.
int ComicMm(double cm) { return int(std::lround(cm * 10)); }

}  // namespace

TFormObjectComic::TFormObjectComic(QWidget* owner) : FormBase(owner) {
  SetBorderStyle(shim::bsDialog, 0);
  setWindowTitle(QStringLiteral("漫画補助線のプロパティ"));
  LabelName = ComicLabel("名前", this);
  EditName = new QLineEdit(QStringLiteral("Custom"), this);
  LabelTemplate = ComicLabel("自動設定", this);
  ComboBoxTemplate = new QComboBox(this);
  LabelInner = ComicLabel("基本枠", this);
  LabelInnerWidth = ComicLabel("幅", this);
  EditInnerWidth = new QLineEdit(QStringLiteral("10"), this);
  LabelInnerHeight = ComicLabel("高さ", this);
  EditInnerHeight = new QLineEdit(QStringLiteral("10"), this);
  LabelOuter = ComicLabel("仕上がり枠", this);
  LabelOuterWidth = ComicLabel("幅", this);
  EditOuterWidth = new QLineEdit(QStringLiteral("12"), this);
  LabelOuterHeight = ComicLabel("高さ", this);
  EditOuterHeight = new QLineEdit(QStringLiteral("12"), this);
  LabelBleed = ComicLabel("塗り足し幅", this);
  EditCut = new QLineEdit(QStringLiteral("3"), this);
  UpDownCut = new shim::TUpDown(this);
  UpDownCut->SetRange(1, 100);
  UpDownCut->SetPosition(3);
  UpDownCut->SetAssociate(EditCut);
  CheckBoxOpen = new QCheckBox(QStringLiteral("見開き"), this);
  LabelOpenOffset = ComicLabel("見開きオフセット", this);
  EditOpen = new QLineEdit(QStringLiteral("0"), this);
  UpDownOpen = new shim::TUpDown(this);
  UpDownOpen->SetRange(-100, 100);
  UpDownOpen->SetPosition(0);
  UpDownOpen->SetAssociate(EditOpen);
  LabelOpenMm = ComicLabel("mm", this);
  StatusBar = new QStatusBar(this);
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  BitBtnOk->setDefault(true);

  auto* grid = new QGridLayout;
  int row = 0;
  // Puts one row on the grid and moves on to the next; a null argument leaves its cell empty, and
  // unit makes a label that is not kept.
  auto line = [&](QWidget* a, QWidget* b, QWidget* c, const char* unit) {
    if (a != nullptr) grid->addWidget(a, row, 0);
    if (b != nullptr) grid->addWidget(b, row, 1);
    if (c != nullptr) grid->addWidget(c, row, 2);
    if (unit != nullptr) grid->addWidget(ComicLabel(unit, this), row, 3);
    ++row;
  };
  line(LabelName, EditName, nullptr, nullptr);
  line(LabelTemplate, ComboBoxTemplate, nullptr, nullptr);
  line(LabelInner, nullptr, nullptr, nullptr);
  line(LabelInnerWidth, EditInnerWidth, nullptr, "cm");
  line(LabelInnerHeight, EditInnerHeight, nullptr, "cm");
  line(LabelOuter, nullptr, nullptr, nullptr);
  line(LabelOuterWidth, EditOuterWidth, nullptr, "cm");
  line(LabelOuterHeight, EditOuterHeight, nullptr, "cm");
  line(LabelBleed, EditCut, UpDownCut, "mm");
  line(CheckBoxOpen, nullptr, nullptr, nullptr);
  line(LabelOpenOffset, EditOpen, UpDownOpen, nullptr);
  // row has already moved on from 10 to 11, so row - 1 is the offset's row. This unit label is a
  // member because UpdateControl greys it out with the offset.
  grid->addWidget(LabelOpenMm, row - 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(grid);
  outer->addLayout(buttons);
  outer->addWidget(StatusBar);

  NameControls({{LabelName, "LabelName"},
                {LabelTemplate, "LabelTemplate"},
                {LabelInner, "LabelInner"},
                {LabelInnerWidth, "LabelInnerWidth"},
                {LabelInnerHeight, "LabelInnerHeight"},
                {LabelOuter, "LabelOuter"},
                {LabelOuterWidth, "LabelOuterWidth"},
                {LabelOuterHeight, "LabelOuterHeight"},
                {LabelBleed, "LabelBleed"},
                {CheckBoxOpen, "CheckBoxOpen"},
                {LabelOpenOffset, "LabelOpenOffset"},
                {BitBtnOk, "BitBtnOk"},
                {BitBtnCancel, "BitBtnCancel"}});
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  // activated, clicked and textEdited come from the user, not from setCurrentIndex, setChecked or
  // setText. So filling the sizes from a template does not undo the template choice, and code that
  // sets the check box calls UpdateControl itself.
  QObject::connect(ComboBoxTemplate, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxTemplateSelect(); });
  QObject::connect(CheckBoxOpen, &QCheckBox::clicked, this, [this] { UpdateControl(); });
  for (QLineEdit* e : {EditInnerWidth, EditInnerHeight, EditOuterWidth, EditOuterHeight}) {
    QObject::connect(e, &QLineEdit::textEdited, this, [this] { SizeKeyUp(); });
  }
}

TFormObjectComic::~TFormObjectComic() = default;

std::wstring TFormObjectComic::Str(int n) { return ObjectComicStr(n); }
QString TFormObjectComic::NStr(int n) { return QString::fromStdWString(ObjectComicStr(n)); }

void TFormObjectComic::FormCreate(shim::TObject*) {
  ComboBoxTemplate->clear();
  for (int i = 0; i < 6; ++i) ComboBoxTemplate->addItem(NStr(i));
  // Index -1 means that no template is chosen; the edits keep the constructor's sizes until one
  // is.
  ComboBoxTemplate->setCurrentIndex(-1);
  UpdateControl();
  if (kelm::SLocale() != kelm::SLOCALE_JAPANESE) Translate();
}

void TFormObjectComic::Translate() {
  setWindowTitle(QStringLiteral("Comic Guide Property"));
  const std::pair<QLabel*, const char*> labels[] = {
      {LabelName, "Name"},         {LabelTemplate, "Template"},    {LabelInner, "Safe Line"},
      {LabelInnerWidth, "Width"},  {LabelInnerHeight, "Height"},   {LabelOuter, "Finish Line"},
      {LabelOuterWidth, "Width"},  {LabelOuterHeight, "Height"},   {LabelBleed, "Bleed"},
      {LabelOpenOffset, "Spread Offset"}};
  for (const auto& [label, text] : labels) label->setText(QString::fromLatin1(text));
  CheckBoxOpen->setText(QStringLiteral("2-Page Spread"));
  BitBtnCancel->setText(QStringLiteral("Cancel"));
}

void TFormObjectComic::UpdateControl() {
  const bool open = CheckBoxOpen->isChecked();
  LabelOpenOffset->setEnabled(open);
  EditOpen->setEnabled(open);
  UpDownOpen->setEnabled(open);
  LabelOpenMm->setEnabled(open);
}

QString TFormObjectComic::FormatNumber(double v, int decimals) {
  char buffer[64];
  // to_chars writes a point whatever the locale, and the point is then swapped for the shared
  // separator: 21.5 with two decimals becomes 21.50, or 21,50 where the separator is a comma.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  QString text = QString::fromLatin1(buffer, int(r.ptr - buffer));
  return text.replace(QChar('.'), DecimalSeparator);
}

// With a comma as separator, both 12,5 and 12.5 give 12.5. The whole text has to be a number, so
// 12cm fails, and the target is written on success alone.
bool TFormObjectComic::ParseNumber(const QString& text, double* v) {
  const std::string s = QString(text).replace(DecimalSeparator, QChar('.')).trimmed().toStdString();
  if (s.empty()) return false;
  // from_chars does not accept a leading plus sign, so it is stepped over.
  const char* begin = s.c_str() + (s[0] == '+' ? 1 : 0);
  const char* end = s.c_str() + s.size();
  double value = 0;
  const auto r = std::from_chars(begin, end, value);
  // from_chars reads inf and nan as numbers; isfinite keeps them out of the sizes.
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value)) return false;
  *v = value;
  return true;
}

void TFormObjectComic::ComboBoxTemplateSelect() {
  const int i = ComboBoxTemplate->currentIndex();
  if (i >= 0 && i < 6) {
    EditName->setText(NStr(i));
    kelm::TComicTemplate t;
    // The six entries are three sizes twice, first with the spread box off, then with it on. Entry
    // 4 has remainder 1, so it takes the A4 sizes, and being at least 3 it also checks the box;
    // entries 0 and 3 keep the template's default sizes.
    if (i % 3 == 1) t.SetA4();
    if (i % 3 == 2) t.SetA5();
    EditInnerWidth->setText(FormatNumber(t.innerWidth, 1));
    EditInnerHeight->setText(FormatNumber(t.innerHeight, 1));
    EditOuterWidth->setText(FormatNumber(t.outerWidth, 1));
    EditOuterHeight->setText(FormatNumber(t.outerHeight, 1));
    UpDownCut->SetPosition(5);
    CheckBoxOpen->setChecked(i >= 3);
    UpDownOpen->SetPosition(0);
  }
  UpdateControl();
}

// A size typed by hand may no longer match the template, so the choice is taken away; the texts
// stay.
void TFormObjectComic::SizeKeyUp() { ComboBoxTemplate->setCurrentIndex(-1); }

void TFormObjectComic::GetStyle(const kelm::CDizovVector* object) {
  const kelm::TComicTemplate& t = object->prop.comic;
  ComboBoxTemplate->setCurrentIndex(-1);
  // Two decimals here against one for the templates, so a size such as 18.25 is shown in full.
  EditInnerWidth->setText(FormatNumber(t.innerWidth, 2));
  EditInnerHeight->setText(FormatNumber(t.innerHeight, 2));
  EditOuterWidth->setText(FormatNumber(t.outerWidth, 2));
  EditOuterHeight->setText(FormatNumber(t.outerHeight, 2));
  CheckBoxOpen->setChecked(t.open);
  // Centimetres go back to whole millimetres: 0.3 gives 3, and 0.25 gives 2.5, which is rounded to
  // 3.
  UpDownCut->SetPosition(ComicMm(t.cutSize));
  UpDownOpen->SetPosition(ComicMm(t.openOffset));
  UpdateControl();
}

void TFormObjectComic::SetStyle(kelm::TComicTemplate& t) const {
  double* sizes[4] = {&t.innerWidth, &t.innerHeight, &t.outerWidth, &t.outerHeight};
  const QLineEdit* edits[4] = {EditInnerWidth, EditInnerHeight, EditOuterWidth, EditOuterHeight};
  for (int i = 0; i < 4; ++i) {
    // Sizes are written as they are read. The first text that is no number ends the method: sizes
    // before it are already in t, while later ones, the spread flag, the bleed and the offset keep
    // their old values.
    if (!ParseNumber(edits[i]->text(), sizes[i])) return;
  }
  t.open = CheckBoxOpen->isChecked();
  // A bleed of 5 becomes 0.5 cm. The product can be off by a tiny fraction, which the rounding in
  // ComicMm removes when the value is shown again.
  t.cutSize = UpDownCut->Position() * 0.1;
  t.openOffset = UpDownOpen->Position() * 0.1;
}

void TFormObjectComic::SetStyle(kelm::CDizovVectorProp& prop) const { SetStyle(prop.comic); }

int TFormObjectComic::Run() { return ShowModal(); }
