/*
 * Edits the text and style of a text object or a text layer and previews them with a delay.
 * GetStyle fills the controls with Loading set, so that the signals raised by this are ignored.
 * Later edits mostly call OnChange, which just notes the time; the timer runs UpdateChild once
 * about half a second has passed quietly, while check boxes and colours call it directly.
 * UpdateChild writes the controls through SetStyle and renders the text again. The dialog keeps no
 * undo step of its own: the caller holds the old state in SavedObject, and it must start the
 * timer, without which delayed previews do not come.
 */
#include "app/windows/object/form_object_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/windows/control_names.h"
#include "app/windows/object/form_object.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/windows/tool_form.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view.h"
#include "kelm/base/config_file.h"
#include "kelm/base/numeric.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/win/font_list.h"
#include "platform/dialogs.h"
#include "platform/up_down.h"

TFormObjectText* FormObjectText = nullptr;

namespace {

constexpr const char* kTextSection = "ObjectTextWindow";
constexpr int kSwatchSize = 24;

QLabel* TextLabel(const char* text, QWidget* owner) { return new QLabel(QString::fromUtf8(text), owner); }

// A number as the platform reads it: the whole text, surrounding blanks allowed.
bool TextNumber(const QString& text, double* v) {
  bool ok = false;
  const double d = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

QString TwoDecimals(double v) { return QString::fromStdString(kelm::DoubleToString(v, 2)); }

TMDIChild* TextActive() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

// For arrows that only report a direction. The position starts in the middle of a wide range and
// is never read; StepValue works on the text of the box beside them.
shim::TUpDown* DirectionUpDown(QWidget* owner) {
  auto* u = new shim::TUpDown(owner);
  u->SetRange(1, 10000);
  u->SetPosition(5000);
  return u;
}

}  // namespace

TFormObjectText::TFormObjectText(QWidget* owner)
    : FormBase(owner), SavedObject(std::make_unique<kelm::CDizovVector>()) {
  // Resizable, with the close button of its system menu.
  SetBorderStyle(shim::bsDialog, shim::biSystemMenu);
  setWindowTitle(QStringLiteral("テキスト"));
  resize(523, 316);
  StatusBar = new QStatusBar(this);
  LabelFont = TextLabel("フォント名", this);
  ComboBoxFont = new QComboBox(this);
  ComboBoxFont->setMaxVisibleItems(25);
  UpDownFont = new shim::TUpDown(this);
  UpDownFont->SetRange(0, 10);
  SpeedButton = new QPushButton(QStringLiteral(">>"), this);
  LabelSize = TextLabel("サイズ", this);
  ComboBoxSize = new QComboBox(this);
  ComboBoxSize->setEditable(true);
  // Without this the default completer would extend typed numbers from the list, such as 1 to 10.
  ComboBoxSize->setCompleter(nullptr);
  ComboBoxSize->setMaxVisibleItems(20);
  for (const char* s : {"3", "6", "8", "9", "10", "11", "12", "14", "18", "24", "30", "36", "48", "60", "72", "100"}) {
    ComboBoxSize->addItem(QString::fromLatin1(s));
  }
  ComboBoxSize->setEditText(QStringLiteral("10"));
  UpDownSize = DirectionUpDown(this);
  LabelUnit = TextLabel("単位", this);
  ComboBoxUnit = new QComboBox(this);
  ComboBoxUnit->addItems({QStringLiteral("pt"), QStringLiteral("pixel")});
  CheckBoxBold = new QCheckBox(QStringLiteral("太字"), this);
  CheckBoxItalic = new QCheckBox(QStringLiteral("イタリック"), this);
  CheckBoxUnder = new QCheckBox(QStringLiteral("下線"), this);
  CheckBoxStrike = new QCheckBox(QStringLiteral("打ち消し"), this);
  CheckBoxAA = new QCheckBox(QStringLiteral("Anti-aliasing"), this);
  CheckBoxColumn = new QCheckBox(QStringLiteral("縦書き"), this);
  CheckBoxEdge = new QCheckBox(QStringLiteral("ふち取り"), this);
  CheckBoxPreview = new QCheckBox(QStringLiteral("プレビュー"), this);
  CheckBoxPreview->setChecked(true);
  // Takes no focus, so a click on the box leaves the cursor in the memo.
  CheckBoxPreview->setFocusPolicy(Qt::NoFocus);
  LabelColor = TextLabel("文字色", this);
  PaintBoxColor = new QLabel(this);
  LabelCharMargin = TextLabel("字間", this);
  ComboBoxCharMargin = new QComboBox(this);
  ComboBoxCharMargin->setEditable(true);
  ComboBoxCharMargin->setCompleter(nullptr);
  for (int i = 0; i <= 5; ++i) ComboBoxCharMargin->addItem(QString::number(i));
  UpDownCM = DirectionUpDown(this);
  LabelLineMargin = TextLabel("行間", this);
  ComboBoxLineMargin = new QComboBox(this);
  ComboBoxLineMargin->setEditable(true);
  ComboBoxLineMargin->setCompleter(nullptr);
  for (int i = 0; i <= 8; ++i) ComboBoxLineMargin->addItem(QString::number(i));
  UpDownLM = DirectionUpDown(this);
  LabelAlign = TextLabel("文字揃え", this);
  ComboBoxAlign = new QComboBox(this);
  LabelRot = TextLabel("回転", this);
  EditRot = new QLineEdit(QStringLiteral("0"), this);
  UpDownRot = new shim::TUpDown(this);
  UpDownRot->SetRange(-180, 180);
  UpDownRot->SetPosition(0);
  // The arrows and the edit box share one value. SetStyle takes the angle from the position, not
  // from the text.
  UpDownRot->SetAssociate(EditRot);
  LabelDeg = TextLabel("度", this);
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  LabelEdgeColor = TextLabel("ふち色", this);
  PaintBoxEdge = new QLabel(this);
  LabelEdgeWidth = TextLabel("ふち幅", this);
  EditEdge = new QLineEdit(QStringLiteral("1"), this);
  UpDownEdge = new shim::TUpDown(this);
  // The inner edge is at least 1 wide here; having no edge at all is expressed by the check box.
  // The second edge may be 0, which leaves it out.
  UpDownEdge->SetRange(1, 64);
  UpDownEdge->SetPosition(1);
  UpDownEdge->SetAssociate(EditEdge);
  LabelEdgePixel = TextLabel("pixel", this);
  ButtonClear = new QPushButton(QStringLiteral("クリア"), this);
  LabelEdgeColor2 = TextLabel("ふち色2", this);
  PaintBoxEdge2 = new QLabel(this);
  LabelEdgeWidth2 = TextLabel("ふち幅2", this);
  EditEdge2 = new QLineEdit(QStringLiteral("0"), this);
  UpDownEdge2 = new shim::TUpDown(this);
  UpDownEdge2->SetRange(0, 64);
  UpDownEdge2->SetPosition(0);
  UpDownEdge2->SetAssociate(EditEdge2);
  LabelEdgePixel2 = TextLabel("pixel", this);
  ButtonExchange = new QPushButton(QStringLiteral("交換する"), this);
  Memo = new QPlainTextEdit(this);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont memoFont = Memo->font();
  memoFont.setPixelSize(21);
  Memo->setFont(memoFont);
  Timer = new QTimer(this);
  // Only the interval is set here. The timer is started around the showing of the dialog and
  // stopped in FormClose.
  Timer->setInterval(100);
  PopupMenu = new QMenu(this);
  // The ten entries are created once and stay in the menu. SpeedButtonClick fills them with names
  // and hides the empty ones.
  for (int i = 0; i < 10; ++i) RecentFontItems[size_t(i)] = PopupMenu->addAction(QString());

  for (QLabel* box : {PaintBoxColor, PaintBoxEdge, PaintBoxEdge2}) box->setFixedSize(kSwatchSize, kSwatchSize);
  auto* top = new QGridLayout;
  int col = 0;
  // Places a widget in the next free column of a row; col is shared between calls and must be set
  // to 0 before each new row.
  auto put = [&](int row, QWidget* w) { top->addWidget(w, row, col++); };
  put(0, LabelFont), put(0, ComboBoxFont), put(0, UpDownFont), put(0, SpeedButton), put(0, LabelSize),
      put(0, ComboBoxSize), put(0, UpDownSize), put(0, LabelUnit), put(0, ComboBoxUnit), put(0, BitBtnOk);
  col = 0;
  put(1, CheckBoxBold), put(1, CheckBoxItalic), put(1, CheckBoxUnder), put(1, CheckBoxStrike), put(1, CheckBoxAA),
      put(1, CheckBoxColumn), put(1, CheckBoxEdge), put(1, CheckBoxPreview), put(1, LabelColor),
      put(1, BitBtnCancel);
  top->addWidget(PaintBoxColor, 1, col);
  col = 0;
  put(2, LabelCharMargin), put(2, ComboBoxCharMargin), put(2, UpDownCM), put(2, LabelLineMargin),
      put(2, ComboBoxLineMargin), put(2, UpDownLM), put(2, LabelAlign), put(2, ComboBoxAlign), put(2, LabelRot),
      put(2, EditRot), put(2, UpDownRot), put(2, LabelDeg);
  auto* edge = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{LabelEdgeColor, PaintBoxEdge, LabelEdgeWidth, EditEdge, UpDownEdge,
                                                    LabelEdgePixel, ButtonClear}) {
    edge->addWidget(w);
  }
  auto* edge2 = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{LabelEdgeColor2, PaintBoxEdge2, LabelEdgeWidth2, EditEdge2,
                                                    UpDownEdge2, LabelEdgePixel2, ButtonExchange}) {
    edge2->addWidget(w);
  }
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addLayout(edge);
  outer->addLayout(edge2);
  outer->addWidget(Memo, 1);
  outer->addWidget(StatusBar);

  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  // clicked comes from the user only and not from setChecked, so loading a style does not start
  // these handlers.
  for (QCheckBox* c : {CheckBoxBold, CheckBoxItalic, CheckBoxUnder, CheckBoxStrike, CheckBoxColumn}) {
    QObject::connect(c, &QCheckBox::clicked, this, [this] { UpdateChild(); });
  }
  QObject::connect(CheckBoxAA, &QCheckBox::clicked, this, [this] {
    if (isVisible()) UpdateChild();
  });
  QObject::connect(ComboBoxAlign, qOverload<int>(&QComboBox::activated), this, [this](int) {
    if (isVisible()) UpdateChild();
  });
  // While the box is off UpdateChild does nothing, and the timer drops the changes. Switching it
  // on therefore renders the current controls at once.
  QObject::connect(CheckBoxPreview, &QCheckBox::clicked, this, [this] {
    if (CheckBoxPreview->isChecked()) UpdateChild();
  });
  QObject::connect(CheckBoxEdge, &QCheckBox::clicked, this, [this] {
    UpdateChild();
    UpdateControl();
  });
  QObject::connect(ComboBoxUnit, qOverload<int>(&QComboBox::activated), this, [this](int) {
    // The size limit is counted in pixels, so the same number can pass it in one unit and not in
    // the other. The warning is checked again before the preview.
    UpdateMemoStyle();
    UpdateChild();
  });
  QObject::connect(ComboBoxFont, qOverload<int>(&QComboBox::activated), this, [this](int) { AfterFontSelect(); });
  QObject::connect(ComboBoxSize, qOverload<int>(&QComboBox::activated), this, [this](int) {
    UpdateMemoStyle();
    OnChange();
  });
  for (QComboBox* c : {ComboBoxSize, ComboBoxCharMargin, ComboBoxLineMargin}) {
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, this, [this] { OnChange(); });
  }
  for (QComboBox* c : {ComboBoxCharMargin, ComboBoxLineMargin}) {
    QObject::connect(c, qOverload<int>(&QComboBox::activated), this, [this](int) { OnChange(); });
  }
  // Unlike textEdited, textChanged also fires when the program sets the text. The Loading test in
  // OnChange keeps a load from counting as an edit; the same goes for the rotation field.
  QObject::connect(Memo, &QPlainTextEdit::textChanged, this, [this] { OnChange(); });
  for (QLineEdit* e : {EditEdge, EditEdge2}) {
    QObject::connect(e, &QLineEdit::textEdited, this, [this] { OnChange(); });
  }
  UpDownEdge->OnClick = [this](shim::TUDBtnType) { OnChange(); };
  UpDownEdge2->OnClick = [this](shim::TUDBtnType) { OnChange(); };
  QObject::connect(EditRot, &QLineEdit::textChanged, this, [this] { OnChange(); });
  UpDownRot->OnClick = [this](shim::TUDBtnType) { OnChange(); };
  UpDownSize->OnClick = [this](shim::TUDBtnType b) { StepValue(ComboBoxSize, b == shim::btNext); };
  UpDownCM->OnClick = [this](shim::TUDBtnType b) { StepValue(ComboBoxCharMargin, b == shim::btNext); };
  UpDownLM->OnClick = [this](shim::TUDBtnType b) { StepValue(ComboBoxLineMargin, b == shim::btNext); };
  UpDownFont->OnClick = [this](shim::TUDBtnType b) { UpDownFontClick(b == shim::btNext); };
  QObject::connect(SpeedButton, &QPushButton::clicked, this, [this] { SpeedButtonClick(); });
  for (int i = 0; i < 10; ++i) {
    QObject::connect(RecentFontItems[size_t(i)], &QAction::triggered, this, [this, i] { SelectRecentFont(i); });
  }
  QObject::connect(ButtonExchange, &QPushButton::clicked, this, [this] { ButtonExchangeClick(); });
  QObject::connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
  QObject::connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  // Key strokes in the memo and the rotation postpone a pending preview.
  class KeyTicker : public QObject {
   public:
    explicit KeyTicker(TFormObjectText* form) : QObject(form), form_(form) {}
    bool eventFilter(QObject*, QEvent* event) override {
      // Returning false lets the key go on to the widget. The filter only watches the time and
      // consumes nothing.
      if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) form_->KeyTick();
      return false;
    }

   private:
    TFormObjectText* form_;
  };
  // The form is the filter's parent and deletes it, so no other reference is needed. The swatch
  // filters below are held in the same way.
  auto* ticker = new KeyTicker(this);
  Memo->installEventFilter(ticker);
  EditRot->installEventFilter(ticker);
  // A press on a swatch chooses its colour.
  class SwatchPress : public QObject {
   public:
    SwatchPress(TFormObjectText* form, int which) : QObject(form), form_(form), which_(which) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MouseButtonPress) form_->ChooseColor(which_);
      return false;
    }

   private:
    TFormObjectText* form_;
    int which_;
  };
  // The numbers 0, 1 and 2 are the ones ChooseColor understands: text, first edge and second edge.
  PaintBoxColor->installEventFilter(new SwatchPress(this, 0));
  PaintBoxEdge->installEventFilter(new SwatchPress(this, 1));
  PaintBoxEdge2->installEventFilter(new SwatchPress(this, 2));
  NameControls({{LabelFont, "LabelFont"},
                {LabelSize, "LabelSize"},
                {LabelUnit, "LabelUnit"},
                {CheckBoxBold, "CheckBoxBold"},
                {CheckBoxItalic, "CheckBoxItalic"},
                {CheckBoxUnder, "CheckBoxUnder"},
                {CheckBoxStrike, "CheckBoxStrike"},
                {CheckBoxAA, "CheckBoxAA"},
                {CheckBoxColumn, "CheckBoxColumn"},
                {CheckBoxEdge, "CheckBoxEdge"},
                {CheckBoxPreview, "CheckBoxPreview"},
                {LabelColor, "LabelColor"},
                {LabelCharMargin, "LabelCharMargin"},
                {LabelLineMargin, "LabelLineMargin"},
                {LabelAlign, "LabelAlign"},
                {LabelRot, "LabelRot"},
                {LabelDeg, "LabelDeg"},
                {LabelEdgeColor, "LabelEdgeColor"},
                {LabelEdgeWidth, "LabelEdgeWidth"},
                {LabelEdgeColor2, "LabelEdgeColor2"},
                {LabelEdgeWidth2, "LabelEdgeWidth2"},
                {ButtonClear, "ButtonClear"},
                {ButtonExchange, "ButtonExchange"},
                {BitBtnOk, "BitBtnOk"},
                {BitBtnCancel, "BitBtnCancel"}});
}

TFormObjectText::~TFormObjectText() = default;

std::wstring TFormObjectText::Str(int n) { return ObjectTextStr(n); }
QString TFormObjectText::NStr(int n) { return QString::fromStdWString(ObjectTextStr(n)); }

void TFormObjectText::FormCreate(shim::TObject*) {
  Loading = false;
  ChangePending = false;
  ComboBoxUnit->setCurrentIndex(0);
  LastFontIndex = 0;
  // Cleared first, so that a second call does not double the three entries.
  ComboBoxAlign->clear();
  for (int i = 0; i < 3; ++i) ComboBoxAlign->addItem(NStr(i));
  ComboBoxAlign->setCurrentIndex(0);
  // The images have to exist before UpdateView, which skips a swatch whose image is null.
  for (QImage& s : Swatches) s = QImage(kSwatchSize, kSwatchSize, QImage::Format_ARGB32);
  TextColor = 0xFF000000u;
  EdgeColor = 0xFFFFFFFFu;
  EdgeColor2 = 0xFF000000u;
  if (const kelm::CConfigFile* config = ToolFormConfig()) {
    int32_t w = 0, h = 0, font = 0, unit = 0;
    // The stored width acts as the gate: without it the height, the font and the unit are not read
    // either. A size is used only when both numbers are positive.
    if (kelm::ConfigGetNum(*config, kTextSection, "ClientWidth", w)) {
      if (kelm::ConfigGetNum(*config, kTextSection, "ClientHeight", h) && w > 0 && h > 0) resize(w, h);
      // Negative values are raised to 0. The upper end cannot be checked yet, because the font
      // list is still empty; UpdateFontList does that.
      if (kelm::ConfigGetNum(*config, kTextSection, "LastFontIndex", font)) LastFontIndex = std::max(0, font);
      if (kelm::ConfigGetNum(*config, kTextSection, "LastUnitIndex", unit) && unit >= 0 && unit < 2) {
        ComboBoxUnit->setCurrentIndex(unit);
      }
    }
  }
  for (int i = 0; i < 10; ++i) RecentFontItems[size_t(i)]->setVisible(false);
  if (kelm::SLocale() != kelm::SLOCALE_JAPANESE) Translate();
  UpdateControl();
  UpdateView();
}

void TFormObjectText::Translate() {
  const std::pair<QLabel*, const char*> labels[] = {
      {LabelFont, "Font"},           {LabelSize, "Size"},           {LabelUnit, "Unit"},
      {LabelColor, "Color"},         {LabelCharMargin, "Kerning"},  {LabelLineMargin, "Leading"},
      {LabelAlign, "Align"},         {LabelRot, "Rot"},             {LabelDeg, "deg"},
      {LabelEdgeColor, "Edge Color"}, {LabelEdgeWidth, "Edge Width"}, {LabelEdgeColor2, "Edge Color 2"},
      {LabelEdgeWidth2, "Edge Width 2"}};
  for (const auto& [label, text] : labels) label->setText(QString::fromLatin1(text));
  const std::pair<QCheckBox*, const char*> boxes[] = {
      {CheckBoxBold, "Bold"},     {CheckBoxItalic, "Italic"},  {CheckBoxUnder, "Underline"},
      {CheckBoxStrike, "Strike Out"}, {CheckBoxColumn, "Column"}, {CheckBoxEdge, "Bordering"},
      {CheckBoxPreview, "Preview"}};
  for (const auto& [box, text] : boxes) box->setText(QString::fromLatin1(text));
  ButtonClear->setText(QStringLiteral("Clear"));
  ButtonExchange->setText(QStringLiteral("Exchange"));
  BitBtnCancel->setText(QStringLiteral("Cancel"));
}

void TFormObjectText::FormShow(shim::TObject*) {
  UpdateMemoStyle();
  StatusBar->clearMessage();
  // The memo is hidden when several objects are restyled, and the focus then stays where it is.
  if (Memo->isVisible() && Memo->isEnabled()) Memo->setFocus();
}

void TFormObjectText::FormClose(shim::TObject*, shim::TCloseAction&) { Timer->stop(); }

void TFormObjectText::SaveConfig() {
  kelm::CConfigFile* config = ToolFormConfig();
  if (config == nullptr) return;
  // The keys match those read in FormCreate. The width must be among them, since the others are
  // ignored without it.
  kelm::ConfigSetNum(*config, kTextSection, "ClientWidth", width());
  kelm::ConfigSetNum(*config, kTextSection, "ClientHeight", height());
  kelm::ConfigSetNum(*config, kTextSection, "LastFontIndex", LastFontIndex);
  kelm::ConfigSetNum(*config, kTextSection, "LastUnitIndex", ComboBoxUnit->currentIndex());
}

// ---- Changes and the preview ----

void TFormObjectText::OnChange() {
  // Nothing is rendered here. The change is marked and timed, and each further change moves the
  // time forward, so fast typing ends in one preview.
  if (Loading) return;
  ChangePending = true;
  ChangeTick = kelm::NTick();
  UpdateControl();
}

// Moves the time without marking a change. Cursor keys thus hold back a preview that is already
// pending, but never cause one.
void TFormObjectText::KeyTick() { ChangeTick = kelm::NTick(); }

std::vector<std::wstring> TFormObjectText::MemoLines() const {
  std::vector<std::wstring> lines;
  const QString text = Memo->toPlainText();
  // An empty memo gives no lines at all, while splitting an empty string would give one empty
  // line. Callers take an empty result as "no text". Empty lines between others are kept: "a",
  // blank, "b" gives three.
  if (text.isEmpty()) return lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(line.toStdWString());
  return lines;
}

void TFormObjectText::TimerTimer() {
  if (!isVisible()) return;
  // OK needs at least one line that is not empty, or a hidden memo, which means restyling without
  // text. isHidden asks for the explicit hiding, so it does not depend on the window being shown.
  bool ok = Memo->isHidden();
  for (const std::wstring& line : MemoLines()) ok = ok || !line.empty();
  if (BitBtnOk->isEnabled() != ok) BitBtnOk->setEnabled(ok);
  // With ticks at 100 ms, a change at time 0 is still too young at 500 and is rendered at about
  // 600. OK is updated before this test, because UpdateChild refuses to run while it is disabled.
  if (ChangePending && kelm::NTick() - ChangeTick >= 501) {
    UpdateChild();
    // Cleared even if UpdateChild returned early, so a change made with the preview off is not
    // tried again at each tick.
    ChangePending = false;
  }
}

void TFormObjectText::UpdateChild() {
  // The state of OK stands for "there is text to show": with it disabled the canvas keeps the last
  // preview instead of an empty text.
  if (Loading || !CheckBoxPreview->isChecked() || !BitBtnOk->isEnabled()) return;
  TMDIChild* w = TextActive();
  if (w == nullptr || w->ac == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr) return;
  if (layer->IsVector()) {
    const kelm::CDizovLayerVector& v = layer->Vector();
    kelm::CDizovVector* object = v.Object(v.List().index);
    if (object == nullptr || object->prop.type != kelm::VECTOR_TEXT) return;
    int selected = 0;
    for (int i = 0; i < v.Num(); ++i) selected += v.Selected(i) ? 1 : 0;
    // With several objects selected nothing is previewed. The caller relies on this, since on
    // Cancel it then restores nothing.
    if (selected > 1) return;
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    // Order matters: the style goes into the object, UpdateText renders it, the layer takes over
    // the result, and only then are the windows refreshed.
    SetStyle(object, true);
    object->UpdateText();
    layer->OnUpdate();
    if (kelm::CDizovView* view = w->ac->View()) view->AddDirty();
    w->FormResize(this);
    if (FormObject != nullptr) FormObject->FormResize(this);
    kelm::EndWaitCursor(cursor);
  } else if (layer->IsText()) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    SetStyle(layer, true);
    layer->UpdateText();
    e->SetActive();
    w->FormResize(this);
    kelm::EndWaitCursor(cursor);
  }
}

// ---- Loading and writing a style ----

void TFormObjectText::LoadBalloon(const kelm::CTextBalloon& tb) {
  CheckBoxBold->setChecked(tb.bold);
  CheckBoxItalic->setChecked(tb.italic);
  CheckBoxUnder->setChecked(tb.under);
  CheckBoxStrike->setChecked(tb.strike);
  CheckBoxColumn->setChecked(tb.column);
  ComboBoxUnit->setCurrentIndex(tb.unit == 1 ? 1 : 0);
  ComboBoxSize->setEditText(TwoDecimals(tb.cs));
  ComboBoxCharMargin->setEditText(TwoDecimals(tb.cm));
  ComboBoxLineMargin->setEditText(TwoDecimals(tb.lm));
  // Limited to the three entries of the list, so an odd stored value still selects one.
  ComboBoxAlign->setCurrentIndex(std::clamp(int(tb.align), 0, 2));
  EdgeColor = tb.edgeColor.Value();
  EdgeColor2 = tb.edgeColor2.Value();
  // A balloon has no flag for its edge: a width of 0 means none. The check box stands for that
  // flag, and SetStyle turns an unchecked box back into 0.
  CheckBoxEdge->setChecked(tb.edgePixel != 0);
  UpDownEdge->SetPosition(tb.edgePixel);
  UpDownEdge2->SetPosition(tb.edgePixel2);
  const double deg = kelm::Deg(tb.rotRad);
  // An angle that is not finite becomes 0, since converting such a value to int is undefined.
  // Others are kept within the range of the arrows.
  UpDownRot->SetPosition(std::isfinite(deg) ? int(std::clamp(std::trunc(deg), -180.0, 180.0)) : 0);
  int index = -1;
  // The combo box lists the fonts in the order of FontList, so the index serves both. When the
  // font is missing the box keeps its present choice.
  if (MainForm != nullptr && MainForm->FontList.FontExists(tb.font, &index) && index < ComboBoxFont->count()) {
    ComboBoxFont->setCurrentIndex(index);
  }
  QStringList lines;
  for (const std::wstring& line : tb.lines) lines << QString::fromStdWString(line);
  Memo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFormObjectText::GetStyle(const kelm::CDizovVector* object) {
  if (object == nullptr) return;
  // Loading covers the whole filling. ChangePending is cleared afterwards as well, so that opening
  // the dialog does not lead to a preview of an unchanged text.
  Loading = true;
  Memo->clear();
  CheckBoxAA->setChecked(object->prop.aa);
  // An object's colour and anti-aliasing are read from its properties, a layer's from its balloon.
  // SetStyle for objects therefore writes them to both places.
  TextColor = object->prop.color.Value();
  LoadBalloon(object->Text());
  Loading = false;
  ChangePending = false;
  UpdateControl();
  UpdateView();
}

void TFormObjectText::GetStyle(const kelm::CDizovLayer* layer) {
  if (layer == nullptr) return;
  Loading = true;
  Memo->clear();
  const kelm::CTextBalloon& tb = layer->Text().TB();
  CheckBoxAA->setChecked(tb.aa);
  TextColor = tb.color.Value();
  LoadBalloon(tb);
  Loading = false;
  ChangePending = false;
  UpdateControl();
  UpdateView();
}

// Copies the controls into the balloon. With withText the lines are replaced too and the first one
// is handed back for use as a name; without it the text and firstLine stay untouched.
void TFormObjectText::SetStyle(kelm::CTextBalloon& tb, std::wstring& firstLine, bool withText) {
  if (withText) {
    const std::vector<std::wstring> lines = MemoLines();
    // With an empty memo the method ends before the first write, so text and style stay as they
    // were.
    if (lines.empty()) return;
    tb.lines = lines;
    firstLine = lines.front();
  }
  tb.aa = CheckBoxAA->isChecked();
  tb.color = kelm::TBpp32::FromValue(TextColor);
  tb.column = CheckBoxColumn->isChecked();
  tb.bold = CheckBoxBold->isChecked();
  tb.italic = CheckBoxItalic->isChecked();
  tb.strike = CheckBoxStrike->isChecked();
  tb.under = CheckBoxUnder->isChecked();
  tb.unit = ComboBoxUnit->currentIndex();
  tb.align = ComboBoxAlign->currentIndex();
  tb.edgeColor = kelm::TBpp32::FromValue(EdgeColor);
  tb.edgeColor2 = kelm::TBpp32::FromValue(EdgeColor2);
  const bool edge = CheckBoxEdge->isChecked();
  // The widths stay in the controls while the box is off, so switching it on again brings them
  // back.
  tb.edgePixel = edge ? UpDownEdge->Position() : 0;
  tb.edgePixel2 = edge ? UpDownEdge2->Position() : 0;
  tb.rotRad = kelm::Rad(UpDownRot->Position());
  double v = 0;
  // The three numbers are read as a chain. If the size cannot be read, all three keep their old
  // values; if only the line margin fails, size and character margin are still taken.
  if (TextNumber(ComboBoxSize->currentText(), &v)) {
    tb.cs = v;
    if (TextNumber(ComboBoxCharMargin->currentText(), &v)) {
      tb.cm = v;
      if (TextNumber(ComboBoxLineMargin->currentText(), &v)) tb.lm = v;
    }
  }
  const std::wstring font = ComboBoxFont->currentText().toStdWString();
  tb.SetFont(font, MainForm != nullptr ? MainForm->FontList.Charset(font) : 0);
}

void TFormObjectText::SetStyle(kelm::CDizovVector* object, bool withText) {
  if (object == nullptr) return;
  std::wstring first;
  SetStyle(object->Text(), first, withText);
  // Restyling alone keeps the object's name, as a text layer keeps its own.
  if (withText) object->prop.name = first;
  // Keeps the properties in step with the balloon. GetStyle reads these two from the properties
  // and would otherwise show the old values next time.
  object->prop.aa = object->Text().aa;
  object->prop.color = object->Text().color;
}

void TFormObjectText::SetStyle(kelm::CDizovLayer* layer, bool withText) {
  if (layer == nullptr) return;
  std::wstring first;
  // Asked beforehand because the shared SetStyle leaves first empty when there are no lines. The
  // layer then keeps its name instead of getting an empty one.
  const bool hasLines = !MemoLines().empty();
  SetStyle(layer->Text().TB(), first, withText);
  if (withText && hasLines) layer->SetName(first);
}

// ---- Controls ----

void TFormObjectText::UpdateMemoStyle() {
  TMDIChild* w = TextActive();
  const int dpi = w != nullptr && w->ac != nullptr ? w->ac->Core()->Dpi() : 300;
  double size = 10.0;
  if (!TextNumber(ComboBoxSize->currentText(), &size)) size = 10.0;
  // Points are 1/72 inch: 10 pt at 300 dpi is about 41.7 pixels, and the limit of 5000 pixels is
  // reached at 1200 pt. Without a document 300 dpi is assumed.
  if (ComboBoxUnit->currentIndex() == 0) size = kelm::Inch2Pixel(size / 72.0, dpi);
  if (size > 5000) {
    StatusBar->showMessage(QStringLiteral("最大文字サイズ(5000px) を越えています"));
  } else {
    StatusBar->clearMessage();
  }
  QFont f = Memo->font();
  f.setFamily(ComboBoxFont->currentText());
  Memo->setFont(f);
}

void TFormObjectText::StepValue(QComboBox* box, bool up) {
  double v = 0;
  // Text that is no number is left as it is; the arrows do not replace it with a default.
  if (!TextNumber(box->currentText(), &v)) return;
  v += up ? 0.5 : -0.5;
  // The size keeps at least half a unit and shows one decimal; the margins may go below 0.
  if (box == ComboBoxSize) {
    // From 10 the up arrow gives 10.5; from 0.5 the down arrow stays at 0.5.
    box->setEditText(QString::number(std::max(0.5, v), 'f', 1));
  } else {
    box->setEditText(TwoDecimals(v));
  }
  UpdateMemoStyle();
  // setEditText does not raise textEdited, so the change has to be reported here.
  OnChange();
}

// The common end of the three ways to pick a font: the list, the arrows and the recent menu. The
// last two must call it themselves, because setCurrentIndex does not raise activated.
void TFormObjectText::AfterFontSelect() {
  UpdateColumnCheck();
  UpdateMemoStyle();
  OnChange();
  LastFontIndex = std::max(0, ComboBoxFont->currentIndex());
}

void TFormObjectText::UpdateColumnCheck() {
  // On Windows a name starting with @ is the variant of a font for vertical writing. The box
  // follows the font both ways, so choosing a font without @ also switches vertical writing off.
  CheckBoxColumn->setChecked(ComboBoxFont->currentText().startsWith(QLatin1Char('@')));
}

void TFormObjectText::UpDownFontClick(bool up) {
  const int n = ComboBoxFont->count();
  if (n == 0) return;
  const int i = ComboBoxFont->currentIndex();
  // Up means up in the list, toward index 0. Both ends hold; with nothing selected (-1) either
  // arrow leads to the first font.
  ComboBoxFont->setCurrentIndex(up ? std::max(0, i - 1) : std::min(n - 1, i + 1));
  AfterFontSelect();
}

void TFormObjectText::UpdateFontList() {
  // The names are appended without clearing the box, so the flag keeps a second showing from
  // listing them twice.
  if (!FontListDirty) return;
  if (MainForm != nullptr) {
    const kelm::CFontList& fonts = MainForm->FontList;
    for (int i = 0; i < fonts.FontNum(); ++i) ComboBoxFont->addItem(QString::fromStdWString(fonts.FontName(i)));
  }
  // The index comes from an earlier session, and the fonts may have become fewer since. One that
  // is too large is ignored.
  if (LastFontIndex < ComboBoxFont->count()) ComboBoxFont->setCurrentIndex(LastFontIndex);
  FontListDirty = false;
}

bool TFormObjectText::EnabledRecentFont() {
  if (MainForm == nullptr) return false;
  for (const std::wstring& name : MainForm->Config().recentFont) {
    if (!name.empty()) return true;
  }
  return false;
}

void TFormObjectText::SpeedButtonClick() {
  if (MainForm == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const QString current = ComboBoxFont->currentText();
  // The entries are filled at each click, so they follow the current list of recent fonts. The
  // font already in use is shown but cannot be chosen.
  for (int i = 0; i < 10; ++i) {
    const QString name = QString::fromStdWString(MainForm->Config().recentFont[size_t(i)]);
    QAction* item = RecentFontItems[size_t(i)];
    item->setText(name);
    item->setVisible(!name.isEmpty());
    item->setEnabled(name != current);
  }
  kelm::EndWaitCursor(cursor);
  shim::Dialogs::Menu(PopupMenu, QCursor::pos());
}

void TFormObjectText::SelectRecentFont(int n) {
  if (n < 0 || n > 9 || MainForm == nullptr) return;
  int index = -1;
  // A recent font may no longer be installed. Then nothing changes, and the present font stays
  // selected.
  if (!MainForm->FontList.FontExists(MainForm->Config().recentFont[size_t(n)], &index)) return;
  if (index >= ComboBoxFont->count()) return;
  ComboBoxFont->setCurrentIndex(index);
  AfterFontSelect();
}

void TFormObjectText::ChooseColor(int which) {
  uint32_t* target = which == 0 ? &TextColor : which == 1 ? &EdgeColor : &EdgeColor2;
  // The chooser speaks 0x00BBGGRR.
  const uint32_t c = *target;
  // Swaps red and blue and drops the alpha: 0xFF336699 becomes 0x00996633. The way back swaps them
  // again and sets the alpha to 255.
  uint32_t chosen = (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
  std::array<uint32_t, 16> custom{};
  if (shim::Dialogs::Color(this, &chosen, &custom)) {
    *target = 0xFF000000u | (chosen & 0xFF) << 16 | (chosen & 0xFF00) | (chosen >> 16 & 0xFF);
    // A chosen colour is previewed directly and not through OnChange, as there is no typing to
    // wait for.
    UpdateChild();
  }
  UpdateView();
}

void TFormObjectText::UpdateView() {
  const uint32_t colors[3] = {TextColor, EdgeColor, EdgeColor2};
  QLabel* boxes[3] = {PaintBoxColor, PaintBoxEdge, PaintBoxEdge2};
  for (size_t i = 0; i < 3; ++i) {
    QImage& s = Swatches[i];
    if (s.isNull()) continue;
    s.fill(QColor::fromRgba(colors[i]));
    QPainter p(&s);
    p.setPen(QColor(255, 0, 0));
    // drawRect with a one pixel pen covers one pixel more than its width, hence the - 1. Together
    // the two rectangles make a red frame two pixels wide.
    p.drawRect(0, 0, s.width() - 1, s.height() - 1);
    p.drawRect(1, 1, s.width() - 3, s.height() - 3);
    // The painter has to let go of the image before it is turned into a pixmap.
    p.end();
    boxes[i]->setPixmap(QPixmap::fromImage(s));
  }
}

void TFormObjectText::UpdateControl() {
  const bool edge = CheckBoxEdge->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{LabelEdgeColor, LabelEdgeColor2, LabelEdgeWidth, LabelEdgeWidth2,
                                                    EditEdge, EditEdge2, UpDownEdge, UpDownEdge2, LabelEdgePixel,
                                                    LabelEdgePixel2}) {
    w->setEnabled(edge);
  }
  // Exchanging needs a second edge wider than 0, because the first one cannot take 0: its range
  // starts at 1.
  ButtonExchange->setEnabled(edge && UpDownEdge->Position() >= 1 && UpDownEdge2->Position() > 0);
}

void TFormObjectText::ButtonExchangeClick() {
  std::swap(EdgeColor, EdgeColor2);
  const int a = UpDownEdge->Position();
  UpDownEdge->SetPosition(UpDownEdge2->Position());
  UpDownEdge2->SetPosition(a);
  // Besides marking the change, this runs UpdateControl, which checks the exchange button against
  // the new widths. The swatches need the separate UpdateView.
  OnChange();
  UpdateView();
}

void TFormObjectText::ButtonClearClick() {
  // Returns to the values the dialog starts with: white at width 1 and black at width 0. The edge
  // check box is not touched, so an edge that was on stays on.
  EdgeColor = 0xFFFFFFFFu;
  EdgeColor2 = 0xFF000000u;
  UpDownEdge->SetPosition(1);
  UpDownEdge2->SetPosition(0);
  OnChange();
  UpdateView();
}
