/*
 * Shows diagnostic text in a small tool window and keeps the same text in plain strings beside the
 * controls. Log lines reach Append through PushString, which tests visibility and the check box,
 * or through EndProc, which tests visibility alone. The touch and filter reports are composed here
 * and handed to UpdateLabel, which writes the status lines. BeginProc and EndProc share one start
 * tick, so a nested BeginProc restarts the outer measurement.
 */
#include "app/windows/form_debug_log.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "kelm/base/sys.h"

TFormDebugLog* FormDebugLog = nullptr;

namespace {

// The designed client size; the anchored controls keep their distance to its right and bottom.
constexpr int kDebugLogClientW = 588;
constexpr int kDebugLogClientH = 310;
// The window's lower edge sits this far above the frame's when it is shown.
constexpr int kDebugLogDockGap = 50;

QLabel* DebugLogLabel(QWidget* parent, int x, int y, int w, const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(x, y, w, 13);
  return label;
}

// Numbers in the window's lines are the low 32 bits read as a signed int.
std::string Low32(uint64_t v) { return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v))); }

// The table follows the numbering of a touch's type, so 1 gives "Pen"; a type outside 0 to 5 gives
// an empty name and the line shows just the id.
const char* TouchKindName(int kind) {
  static const char* const kNames[] = {"Finger", "Pen", "Eraser", "Left", "Middle", "Right"};
  return kind >= 0 && kind < 6 ? kNames[kind] : "";
}

}  // namespace

TFormDebugLog::TFormDebugLog(QWidget* owner) : FormBase(owner) {
  SetBorderStyle(shim::bsSizeToolWin, shim::biSystemMenu);
  setWindowTitle(QStringLiteral("Debug Log"));
  QFont face(QStringLiteral("Tahoma"));
  face.setPixelSize(11);
  setFont(face);
  resize(kDebugLogClientW, kDebugLogClientH);
  Label1 = DebugLogLabel(this, 8, 8, 32, "--------");
  Label2 = DebugLogLabel(this, 8, 27, 32, "--------");
  Label3 = DebugLogLabel(this, 8, 46, 32, "--------");
  for (QLabel* l : {Label1, Label2, Label3}) l->adjustSize();
  LabelEditID = DebugLogLabel(this, 8, 285, 36, "Edit ID:");
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setGeometry(-2, 72, 588, 201);
  Button1 = new QPushButton(QStringLiteral("Clear"), this);
  Button1->setGeometry(497, 280, 85, 25);
  CheckBoxAdd = new QCheckBox(QStringLiteral("Add Log"), this);
  CheckBoxAdd->setGeometry(418, 283, 73, 17);
  CheckBoxAdd->setChecked(true);
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// An EndProc without a BeginProc before it measures from the form's creation.
void TFormDebugLog::FormCreate(shim::TObject*) { startTick_ = kelm::NTick(); }

void TFormDebugLog::FormShow(shim::TObject*) {
  // Docked again on every show, so a window the user moved comes back.
  if (MainForm != nullptr) {
    // With a frame top of 100, a frame height of 800 and a window height of 340, the top becomes
    // 510 and the lower edge 850, 50 above the frame's 900.
    SetBounds(MainForm->Left(), MainForm->Top() + MainForm->Height() - kDebugLogDockGap - Height(), Width(),
              Height());
  }
  kelm::DizovBench()->SetEnabled(true);
}

void TFormDebugLog::FormHide(shim::TObject*) { kelm::DizovBench()->SetEnabled(false); }

// Positions are worked out from the designed ones, not the last ones, so repeated resizing adds up
// no error. At a client width of 688, dw is 100: the button moves to x 597 and the memo becomes
// 688 wide.
void TFormDebugLog::FormResize(shim::TObject*) {
  const int dw = width() - kDebugLogClientW;
  const int dh = height() - kDebugLogClientH;
  LabelEditID->move(8, 285 + dh);
  Memo->setGeometry(-2, 72, 588 + dw, 201 + dh);
  Button1->move(497 + dw, 280 + dh);
  CheckBoxAdd->move(418 + dw, 283 + dh);
}

// Has no gate of its own: PushString and EndProc test visibility first. Lines and Memo must grow
// together.
void TFormDebugLog::Append(const std::string& text) {
  Lines.push_back(text);
  Memo->appendPlainText(QString::fromStdString(text));
}

void TFormDebugLog::PushString(const std::string& text) {
  if (!isVisible() || !CheckBoxAdd->isChecked()) return;
  Append(text);
}

void TFormDebugLog::PushStringCR(const std::string& text) {
  // The empty string still adds a paragraph to the memo, which is the blank line.
  PushString(text);
  PushString(std::string());
}

void TFormDebugLog::PushStringBegin() {
  if (batchDepth_++ == 0) Memo->setUpdatesEnabled(false);
}

// The depth is tested before it is lowered, so a surplus end is ignored. A negative depth would
// make the next outermost begin miss its test for 0 and leave repainting on.
void TFormDebugLog::PushStringEnd() {
  if (batchDepth_ > 0 && --batchDepth_ == 0) Memo->setUpdatesEnabled(true);
}

void TFormDebugLog::ClearString() {
  Lines.clear();
  Memo->clear();
}

void TFormDebugLog::Button1Click() { ClearString(); }

void TFormDebugLog::BeginProc() { startTick_ = kelm::NTick(); }

// The label is joined without a separator: "Load: " and 250 ms give "Load: 250 [ms]".
void TFormDebugLog::EndProc(const std::string& label) {
  if (!isVisible()) return;
  // 32-bit difference read signed: a wrapped tick reads negative rather than huge.
  const uint32_t elapsed = static_cast<uint32_t>(kelm::NTick()) - static_cast<uint32_t>(startTick_);
  Append(label + Low32(elapsed) + " [ms]");
}

// The range test also guards the index into Labels, which has three entries.
void TFormDebugLog::UpdateLabel(int kind, const std::string& text) {
  if (!isVisible() || kind < 0 || kind > 2) return;
  Labels[kind] = text;
  QLabel* label = kind == 0 ? Label1 : kind == 1 ? Label2 : Label3;
  label->setText(QString::fromStdString(text));
  label->adjustSize();
}

void TFormDebugLog::UpdateTouchLabel() {
  if (!isVisible()) return;
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  const kelm::CorvanCanvas* canvas = child != nullptr ? child->ac : nullptr;
  if (canvas == nullptr) {
    UpdateLabel(1, "NULL");
    return;
  }
  const kelm::CDizovEvent* event = canvas->Event();
  std::string text;
  if (canvas->MouseDown()) text += "MouseDown, ";
  if (canvas->Brushing()) text += "Brushing, ";
  if (event != nullptr && event->mouse != nullptr && event->mouse->StylusDown()) text += "StylusDown, ";
  const int n = canvas->GetTouchCount();
  text += "Touch Count " + std::to_string(n) + ", Mouse Count " + std::to_string(canvas->MouseDownCount()) + " -> ";
  for (int i = 0; i < n; ++i) {
    // A null touch is skipped, so fewer touches may be listed than the count says. One pen with id
    // 3 ends the line with "-> Pen (id:3), ".
    const kelm::CorvanCanvas::TouchEvent* touch = canvas->GetTouch(i);
    if (touch == nullptr) continue;
    text += TouchKindName(touch->type);
    text += " (id:" + std::to_string(touch->id) + "), ";
  }
  UpdateLabel(1, text);
}

void TFormDebugLog::FilterPreviewLog(uint64_t work, uint64_t filter, uint64_t view) {
  UpdateLabel(0, "[Filter Preview] Work: " + Low32(work) + " ms" + "   Filter: " + Low32(filter) + " ms" +
                     "   View: " + Low32(view) + " ms");
}
