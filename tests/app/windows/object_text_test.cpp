// The text window and the object commands around it: the preview timer on a stepped clock, the
// up-down steps, the size warning, vertical writing from "@" names and the recent fonts; then the
// object commands and the property pop-up, each checked on the layer's vector-layer file before,
// after, after undo and after redo, with one undo step per OK and none on Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "app/dialogs/distance_win.h"
#include "app/dialogs/filter_level_win.h"
#include "app/dialogs/prompt_wins.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/object/form_object.h"
#include "app/windows/object/form_object_add.h"
#include "app/windows/object/form_object_comic.h"
#include "app/windows/object/form_object_img.h"
#include "app/windows/object/form_object_property.h"
#include "app/windows/object/form_object_text.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/file/vli_vector.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/ui/object_view.h"
#include "kelm/win/font_list.h"
#include "kelm/win/util_clipboard.h"
#include "platform/up_down.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/typing.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

// The clock that replaces the system tick while a test runs. It moves just when a test adds to it
// and carries on from one test to the next, so rely on differences, not on its value.
uint64_t gTextClock = 100000;
uint64_t TextClock() { return gTextClock; }

// Helpers for tests that drive the text window and the object commands. Documents come from
// VectorDoc with an empty undo list, Rvl turns the layer into a comparable string, and a dialog's
// answer is queued before the command that opens it.
class ObjectText : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    // SetTickSource returns the source it replaces; TearDown puts that one back before the base
    // fixture closes down.
    previousClock_ = kelm::SetTickSource(&TextClock);
    shim::Dialogs::SetScripted(true);
  }
  void TearDown() override {
    kelm::SetTickSource(previousClock_);
    MdiFixture::TearDown();
  }

  // A document whose active layer is a vector layer holding the given objects.
  TMDIChild* VectorDoc(int w, int h, const std::function<void(kelm::CDizovEngine*, kelm::CDizovLayer*)>& fill) {
    TMDIChild* doc = NewDoc(w, h, 350, kelm::LAYER_VECTOR);
    kelm::CDizovEngine* e = doc->ac->Core();
    if (fill) fill(e, e->ActiveLayer());
    // Filling may record steps of its own; clearing afterwards lets tests count from 0.
    doc->ac->Data()->Undo()->Clear();
    return doc;
  }
  static kelm::CDizovVector* AddTextObject(kelm::CDizovEngine* e, kelm::CDizovLayer* layer, const wchar_t* text,
                                           int x) {
    kelm::CDizovVector* v = e->AddVector(layer, -1);
    // A fresh object's default font serves when the font list is empty; otherwise the first listed
    // one is used. A font that is not installed would make PopupProp ask a question first, and
    // that would take the answer meant for the text window.
    v->Text().font = kelm::CDizovVector().Text().font;
    if (MainForm->FontList.FontNum() > 0) v->Text().font = MainForm->FontList.FontName(0);
    v->Text().unit = 1;
    v->Text().cs = 12;
    // Text, lines and name are set alike; the tests recognise an object by its name, which an edit
    // changes along with the text.
    v->SetText(text);
    v->Text().lines = {text};
    v->prop.name = text;
    v->SetOffset(x, 4);
    v->UpdateText();
    return v;
  }
  // Writes the active layer as XML in memory. Two equal strings mean that nothing the writer puts
  // out differs, so the states before, after, after undo and after redo can be compared whole.
  static std::string Rvl(TMDIChild* w) {
    kelm::CDizovEngine* e = w->ac->Core();
    TiXmlDocument doc;
    kelm::CDizovFileVLIVector::Save(e->Width(), e->Height(), e->ActiveLayer(), doc, false);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.CStr();
  }
  static int Steps(TMDIChild* w) { return w->ac->Data()->Undo()->count; }
  static std::string LastStep(TMDIChild* w) {
    // The step that the next undo would take back. With an empty undo list the pointer is null and
    // the name is empty, which matches the "" in the command table.
    const kelm::CUndoData* u = w->ac->Data()->Undo()->NextUndo();
    return u != nullptr ? u->name : std::string();
  }
  static void UndoRedo(TMDIChild* w, bool redo) {
    // Held until the function returns, so other code that takes the canvas input lock waits until
    // the undo or redo is complete.
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    redo ? w->ac->OnRedo() : w->ac->OnUndo();
  }
  static kelm::CDizovLayerVector& Objects(TMDIChild* w) { return w->ac->Core()->ActiveLayer()->Vector(); }
  static void Select(TMDIChild* w, const std::vector<int>& indices) {
    TFormObject::TList& list = Objects(w).List();
    // Clears the flags through the list's item pointers before setting the wanted ones. The last
    // index becomes the current object, so the given list must not be empty: back() on an empty
    // vector is undefined.
    for (int i = 0; i < list.sel.num; ++i) *list.sel.items[i] = false;
    for (int i : indices) *list.sel.items[i] = true;
    list.index = indices.back();
  }
  // Answers the text window: shown, the memo typed, OK or Cancel.
  static void AnswerText(const QString& memo, int result) {
    // Captured by value, because the handler runs after this function has returned. A null QString
    // leaves the memo as the window opened it; an empty but non-null one would clear it.
    shim::Dialogs::Push([memo, result](shim::DialogRequest& r) {
      auto* f = static_cast<TFormObjectText*>(r.form);
      if (!memo.isNull()) f->Memo->setPlainText(memo);
      return result;
    });
  }

  kelm::TTickSource previousClock_ = nullptr;
};

// ---- The window itself ----

TEST_F(ObjectText, TypingPreviewsOnceAfterAPauseOfMoreThanHalfASecond) {
  TMDIChild* w = VectorDoc(400, 300, [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) { AddTextObject(e, l, L"abc", 10); });
  Select(w, {0});
  const std::string before = Rvl(w);
  struct Step {
    uint64_t after;     // ms since the last step
    bool key;           // a key stroke (memo typed) at this step
    bool previewed;     // the object shows the memo's text after the tick
  };
  // Keys every 400 ms for 3 s, then the pause: 500 ms is not enough, 501 is.
  std::vector<Step> steps;
  // Here the tick follows each key with no pause at all. After the last key the pause is 500 ms,
  // still too little, then 501, which previews; 1000 ms later the text is still there and no
  // second preview has followed.
  for (int i = 0; i < 8; ++i) steps.push_back({400, true, false});
  steps.push_back({500, false, false});
  steps.push_back({1, false, true});
  steps.push_back({1000, false, true});
  int previews = 0;
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    auto* f = static_cast<TFormObjectText*>(r.form);
    f->show();
    QString text = QStringLiteral("x");
    // A preview writes the memo's text into the object's name, so a change of name counts as a
    // preview. Each key makes the text longer, so a preview fired too early would be seen.
    std::wstring shown = Objects(w).Object(0)->prop.name;
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      gTextClock += steps[i].after;
      if (steps[i].key) {
        text += QLatin1Char('y');
        f->Memo->setPlainText(text);
      }
      f->TimerTimer();
      const std::wstring now = Objects(w).Object(0)->prop.name;
      if (now != shown) ++previews;
      shown = now;
      EXPECT_EQ(now == text.toStdWString(), steps[i].previewed);
    }
    f->hide();
    return shim::mrCancel;
  });
  FormObject->PopupProp(0);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
  // Cancel puts the object back whole and records nothing.
  EXPECT_EQ(Rvl(w), before);
  EXPECT_EQ(Steps(w), 0);
}

// StepValue moves the number in a box's text by 0.5; UpdateMemoStyle sets or clears the size
// warning in the status bar. Both are called here without opening the window.
TEST_F(ObjectText, UpDownStepsAndTheSizeWarning) {
  TFormObjectText* f = FormObjectText;
  struct StepCase {
    int box;  // 0 size, 1 character margin, 2 line margin
    const char* from;
    bool up;
    const char* to;
  };
  // 0.7 down would be 0.2, so the size stops at its floor of 0.5, while the margins may go below
  // zero. Sizes keep a decimal, 10.5 up giving 11.0, but margins drop it, 0.5 up giving 1. Text
  // that is no number stays.
  const StepCase steps[] = {{0, "0.7", false, "0.5"}, {0, "0.5", false, "0.5"}, {0, "10", true, "10.5"},
                            {0, "10.5", true, "11.0"}, {1, "0", false, "-0.5"},  {1, "0.5", true, "1"},
                            {2, "-1", true, "-0.5"},  {0, "ab", true, "ab"},    {1, "", false, ""}};
  // The order must match the numbers in StepCase::box.
  QComboBox* boxes[] = {f->ComboBoxSize, f->ComboBoxCharMargin, f->ComboBoxLineMargin};
  for (const StepCase& c : steps) {
    SCOPED_TRACE(std::string(c.from) + (c.up ? " up" : " down"));
    boxes[c.box]->setEditText(QString::fromLatin1(c.from));
    f->StepValue(boxes[c.box], c.up);
    EXPECT_EQ(boxes[c.box]->currentText(), QString::fromLatin1(c.to));
  }

  struct WarnCase {
    int dpi;  // 0: no document
    int unit;
    const char* size;
    bool warns;
  };
  // Unit 1 is compared as it stands: 5000 passes and 5001 warns. Under unit 0 the resolution
  // counts: 700 warns at 600 dpi, whereas without a document even 1200 passes and 1300 warns.
  // Letters give no warning.
  const WarnCase warns[] = {{600, 0, "100", false}, {600, 0, "700", true}, {600, 1, "5001", true},
                            {600, 1, "5000", false}, {0, 0, "1300", true},  {0, 0, "1200", false},
                            {600, 1, "letters", false}};
  for (const WarnCase& c : warns) {
    SCOPED_TRACE(std::string(c.size) + " at " + std::to_string(c.dpi));
    CloseAll();
    if (c.dpi != 0) NewDoc(64, 48, c.dpi, kelm::LAYER_VECTOR);
    f->ComboBoxUnit->setCurrentIndex(c.unit);
    f->ComboBoxSize->setEditText(QString::fromLatin1(c.size));
    // A quiet case after a warning one also proves that the old message is cleared.
    f->UpdateMemoStyle();
    EXPECT_EQ(!f->StatusBar->currentMessage().isEmpty(), c.warns);
  }
}

TEST_F(ObjectText, VerticalWritingFollowsAtNamesAndRecentFontsMoveToTheFront) {
  VELMIO_REQUIRE_PACKAGE("fonts-dejavu-core",
                         velmio::testing_deps::HaveFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  VELMIO_REQUIRE_PACKAGE("fonts-vlgothic",
                         velmio::testing_deps::HaveFile("/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"));
  kelm::CFontList& fonts = MainForm->FontList;
  int dejavu = -1, gothic = -1;
  ASSERT_TRUE(fonts.FontExists(L"DejaVu Sans", &dejavu));
  ASSERT_TRUE(fonts.FontExists(L"VL Gothic", &gothic));
  // The vertical variant's name, as the list names such fonts.
  fonts.AddFont(L"@VL Gothic", kelm::TFontRecord{L"@VL Gothic", 128});
  TFormObjectText* f = FormObjectText;
  f->UpdateFontList();
  const int at = f->ComboBoxFont->findText(QStringLiteral("@VL Gothic"));
  ASSERT_GE(at, 0);
  struct Case {
    int index;
    bool column;
  };
  // Switching between the vertical name and plain ones sets and clears the column box in turn. The
  // font list's index is used as the box's index, which holds as long as both keep the same order.
  for (const Case& c : {Case{at, true}, Case{dejavu, false}, Case{at, true}, Case{gothic, false}}) {
    f->ComboBoxFont->setCurrentIndex(c.index);
    // Selecting by code does not count as a user's choice in Qt, so the follow-up is called
    // directly.
    f->AfterFontSelect();
    EXPECT_EQ(f->CheckBoxColumn->isChecked(), c.column) << c.index;
    EXPECT_EQ(f->LastFontIndex, c.index);
  }
  // A later fill adds nothing.
  const int count = f->ComboBoxFont->count();
  fonts.AddFont(L"Later Font", kelm::TFontRecord{L"Later Font", 0});
  f->UpdateFontList();
  EXPECT_EQ(f->ComboBoxFont->count(), count);

  // A reference into the live configuration: the cases overwrite its ten entries in place.
  auto& recent = MainForm->Config().recentFont;
  struct RecentCase {
    const char* name;
    std::vector<std::wstring> before, after;
  };
  const std::vector<std::wstring> ten = {L"f0", L"f1", L"f2", L"f3", L"f4", L"f5", L"f6", L"f7", L"f8", L"f9"};
  // The used name goes to the front and the ones ahead of its old place shift back by one: f4
  // passes f0 to f3, while f5 to f9 stay. A new name pushes the last entry, f9, out.
  const RecentCase cases[] = {
      {"entry 4", ten, {L"f4", L"f0", L"f1", L"f2", L"f3", L"f5", L"f6", L"f7", L"f8", L"f9"}},
      {"entry 0", ten, ten},
      {"new on a full list", ten, {L"new", L"f0", L"f1", L"f2", L"f3", L"f4", L"f5", L"f6", L"f7", L"f8"}},
      {"new on an empty list", std::vector<std::wstring>(10), {L"new", L"", L"", L"", L"", L"", L"", L"", L"", L""}},
  };
  for (const RecentCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::copy(c.before.begin(), c.before.end(), recent.begin());
    // The case's name picks the font, so renaming a case changes what it tests; a name other than
    // the two given means a new font.
    const std::wstring name = std::string(c.name) == "entry 4" ? L"f4" : std::string(c.name) == "entry 0" ? L"f0" : L"new";
    TFormObject::UpdateRecentFont(name);
    EXPECT_EQ(std::vector<std::wstring>(recent.begin(), recent.end()), c.after);
  }
  // With ten empty entries there is nothing to offer; a single filled one, here the fourth, is
  // enough.
  std::fill(recent.begin(), recent.end(), std::wstring());
  EXPECT_FALSE(TFormObjectText::EnabledRecentFont());
  recent[3] = L"DejaVu Sans";
  EXPECT_TRUE(TFormObjectText::EnabledRecentFont());
  f->SelectRecentFont(3);
  EXPECT_EQ(f->ComboBoxFont->currentText(), QStringLiteral("DejaVu Sans"));
  // A font that is not installed cannot be selected, so the box keeps the previous one.
  recent[5] = L"Not Installed Font";
  f->SelectRecentFont(5);
  EXPECT_EQ(f->ComboBoxFont->currentText(), QStringLiteral("DejaVu Sans"));
}

// ---- Commands and pop-ups, each one undo step ----

// The stretch dialog answered OK with the two percentages typed, each on its own.
void AnswerStretch(const char* x, const char* y) {
  // The pointers themselves are captured and read later, when the dialog opens, so pass string
  // literals.
  shim::Dialogs::Push([x, y](shim::DialogRequest& r) {
    auto* f = static_cast<TFormZoom*>(r.form);
    // The aspect lock comes off first; otherwise typing one percentage could change the other.
    f->CheckBoxAspect->setChecked(false);
    TypeText(f->EditX, QString::fromLatin1(x));
    TypeText(f->EditY, QString::fromLatin1(y));
    return shim::mrOk;
  });
}

// Answers an object dialog: drive() works the open form, then OK or Cancel.
template <class Form>
void AnswerObjectForm(std::function<void(Form*)> drive, int result) {
  shim::Dialogs::Push([drive, result](shim::DialogRequest& r) {
    // The cast checks that the expected form opened. A mismatch is reported but does not stop the
    // handler, so the command still gets its answer and returns. An empty drive just answers.
    auto* f = dynamic_cast<Form*>(r.form);
    EXPECT_NE(f, nullptr) << r.title.toStdString();
    if (f != nullptr && drive) drive(f);
    return result;
  });
}

// Presses the form's opacity bar where it shows the value, and lets go there.
void DragBar(QWidget* form, const kelm::CMultiTrackBar& bar, double value) {
  // ValueToView works in the bar's own coordinates; adding its left edge leads to the form's.
  // Press and release at one point set the value without a move in between.
  double x = 0;
  bar.ValueToView(value, &x);
  const QPoint at(bar.Rect().x + int(x), bar.Rect().y + 10);
  QTest::mousePress(form, Qt::LeftButton, {}, at);
  QTest::mouseRelease(form, Qt::LeftButton, {}, at);
}

// The colour depends on the position, so a shifted or mirrored picture shows up. The casts wrap
// beyond a byte, so keep x at 8 or less and y at 5 or less: 30 * 9 is already 270.
kelm::TBpp32 ImageObjectPixel(int x, int y) {
  return kelm::TBpp32{uint8_t(30 * x), uint8_t(50 * y), 200, uint8_t(255 - 10 * x)};
}

// A 32-bit image object of the given size at (20, 30).
kelm::CDizovVector* AddImageObject(kelm::CDizovEngine* e, kelm::CDizovLayer* layer, int w, int h) {
  kelm::CImage32 image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.PixelSet(x, y, ImageObjectPixel(x, y));
  }
  kelm::CDizovVector* v = e->AddVector(layer, -1);
  v->SetImg32(&image, kelm::VECTOR_IMAGE);
  v->prop.name = L"picture";
  v->SetOffset(20, 30);
  v->ResizeThumb();
  v->UpdateThumb();
  return v;
}

// A 5 x 3 PNG that Pillow writes (red 40 x, green 80 y, blue 7, alpha 255 - 20 x); empty when
// Pillow is missing (reported as a skip, or a failure under CI).
std::string PillowPng() {
  // The process number keeps test runs at the same time from writing to one file. The caller
  // removes it when done.
  const std::string path = QDir::temp().filePath(QStringLiteral("velmio_objtext_%1.png")
                                                     .arg(QCoreApplication::applicationPid())).toStdString();
  std::string out;
  const std::string script =
      "from PIL import Image\n"
      "im = Image.new('RGBA', (5, 3))\n"
      "im.putdata([(40 * x, 80 * y, 7, 255 - 20 * x) for y in range(3) for x in range(5)])\n"
      "im.save('" + path + "')\n"
      "print(1)\n";
  // When the script cannot run, the empty path tells the caller to pass over the rows that need
  // the file.
  if (!velmio::testing_python::RunPython(script, &out)) return std::string();
  return path;
}

void AnswerOpenFile(const std::string& path) {
  shim::Dialogs::Push([path](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kOpenFile);
    r.fileName = QString::fromStdString(path);
    return 1;
  });
}

// The canvas point under the centre of the document window, clamped to the canvas.
QPoint WindowCentre(TMDIChild* w) {
  double x = 0, y = 0;
  // Starts from the middle of the whole document window, not of its canvas widget, and cuts the
  // canvas position to whole pixels. The clamp lets the far edges, Width() and Height(), through.
  w->ac->View()->ClientToImage(w->width() / 2, w->height() / 2, &x, &y);
  kelm::CDizovEngine* e = w->ac->Core();
  return QPoint(std::clamp(int(x), 0, e->Width()), std::clamp(int(y), 0, e->Height()));
}

// Its sides are parallel to the axes, which lets a frame built from it become a frame rectangle.
kelm::CDizovVector::Points ConvertSquare() { return {{10, 10}, {60, 10}, {60, 60}, {10, 60}}; }

// Each row builds a fresh document, queues the dialog answers, runs one command and compares the
// layer's XML before, after, after undo and after redo. A new command needs just a new row: step
// names the undo entry expected last, steps says how many there are.
TEST_F(ObjectText, EveryCommandIsOneUndoStepThatUndoesAndRedoes) {
  struct Case {
    const char* name;
    int objects;                     // rectangles at x = 10 i before the command
    int texts;                       // text objects after them
    std::vector<int> selected;       // the last is current
    // Queues the answers in the order in which the command opens its dialogs; null when it opens
    // none.
    std::function<void()> script;    // dialogs answered
    std::function<void()> run;
    const char* step;                // "" when nothing is recorded; null: not checked
    int steps;                       // steps the command records
    std::function<void(TMDIChild*)> check;
    // Objects added after the rectangles and texts.
    std::function<void(kelm::CDizovEngine*, kelm::CDizovLayer*)> more = nullptr;
  };
  const std::string png = PillowPng();
  // The rows marked "OK unchanged" still expect a step, because OK records one even when nothing
  // was edited. Cancelled and refused commands expect "" and 0, and the XML must then stay the
  // same.
  const Case cases[] = {
      {"add text, OK", 1, 0, {0}, [] { AnswerText(QStringLiteral("Hello\nworld"), shim::mrOk); },
       [] { FormObject->AddText(20, 30); }, "Vector (Add Text)", 1,
       [](TMDIChild* w) {
         // The memo's line break splits the text into two lines of one object, which is added
         // after the rectangle.
         ASSERT_EQ(Objects(w).Num(), 2);
         const kelm::CDizovVector* v = Objects(w).Object(Objects(w).Num() - 1);
         EXPECT_EQ(v->Text().lines, (std::vector<std::wstring>{L"Hello", L"world"}));
       }},
      {"add text, Cancel", 2, 0, {0}, [] { AnswerText(QStringLiteral("Gone"), shim::mrCancel); },
       [] { FormObject->AddText(20, 30); }, "", 0,
       [](TMDIChild* w) {
         // Cancel must leave neither the new object nor a changed current index behind.
         EXPECT_EQ(Objects(w).Num(), 2);
         EXPECT_EQ(Objects(w).List().index, 0);
       }},
      {"edit one text, OK", 0, 1, {0}, [] { AnswerText(QStringLiteral("Edited"), shim::mrOk); },
       [] { FormObject->PopupProp(0); }, "Vector Property", 1,
       [](TMDIChild* w) { EXPECT_EQ(Objects(w).Object(0)->prop.name, L"Edited"); }},
      {"edit one text, OK unchanged", 0, 1, {0}, [] { AnswerText(QString(), shim::mrOk); },
       [] { FormObject->PopupProp(0); }, "Vector Property", 1, nullptr},
      {"restyle two texts, OK", 0, 3, {0, 2},
       [] {
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           auto* f = static_cast<TFormObjectText*>(r.form);
           // With several texts selected the memo is hidden, since one text could not stand for
           // both; just the style is applied.
           EXPECT_TRUE(f->Memo->isHidden());
           f->CheckBoxBold->setChecked(true);
           return shim::mrOk;
         });
       },
       [] { FormObject->PopupProp(2); }, "Vector Property", 1,
       [](TMDIChild* w) {
         // Each keeps its own text and its own name.
         EXPECT_EQ(Objects(w).Object(0)->prop.name, L"t0");
         EXPECT_EQ(Objects(w).Object(2)->prop.name, L"t2");
         EXPECT_TRUE(Objects(w).Object(0)->Text().bold);
         EXPECT_FALSE(Objects(w).Object(1)->Text().bold);
         EXPECT_EQ(Objects(w).Object(2)->Text().lines, std::vector<std::wstring>{L"t2"});
       }},
      {"delete three selected", 5, 0, {1, 2, 4}, nullptr, [] { FormObject->ObjectDeleteItemClick(nullptr); },
       "Vector (Deletes)", 1, [](TMDIChild* w) { EXPECT_EQ(Objects(w).Num(), 2); }},
      {"delete one", 5, 0, {3}, nullptr, [] { FormObject->ObjectDeleteItemClick(nullptr); }, "Vector (Delete)", 1,
       [](TMDIChild* w) { EXPECT_EQ(Objects(w).Num(), 4); }},
      {"duplicate object 3 of 5", 5, 0, {3}, nullptr, [] { FormObject->ObjectCopyItemClick(); }, "Vector (Copy)", 1,
       [](TMDIChild* w) {
         ASSERT_EQ(Objects(w).Num(), 6);
         // The copy goes right behind its source and becomes current: the source is 3, the copy 4,
         // and the former object 4 moves to 5.
         EXPECT_EQ(Objects(w).List().index, 4);
         EXPECT_EQ(Objects(w).Object(4)->OfsX(), Objects(w).Object(3)->OfsX());
       }},
      {"rectangle at the canvas centre", 0, 0, {}, 
       [] {
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           auto* f = static_cast<TFormObjectAdd*>(r.form);
           // Item 2 is the canvas centre. On 1000 x 700 pixels a square of 100 lands at (1000 -
           // 100) / 2 = 450 and (700 - 100) / 2 = 300.
           f->ComboBoxPos->setCurrentIndex(2);
           f->Size.Set(0, 0, 100, 100, f->Dpi);
           return shim::mrOk;
         });
       },
       [] { FormObject->AddByDialog(0); }, "Add (Rect)", 1,
       [](TMDIChild* w) {
         ASSERT_EQ(Objects(w).Num(), 1);
         EXPECT_EQ(Objects(w).Object(0)->rect, kelm::NRECT(450, 300, 100, 100));
       }},
      {"rectangle dialog cancelled", 1, 0, {0}, [] { shim::Dialogs::PushResult(shim::mrCancel); },
       [] { FormObject->AddByDialog(0); }, "", 0, nullptr},
      {"mirror: its own step and the layer command's", 2, 0, {0}, nullptr, [] { FormObject->ObjectFlipItemClick(false); },
       "Layer Mirror", 2, nullptr},
      {"stretch 200 x 50, positions fixed", 3, 0, {0, 2}, [] { AnswerStretch("200", "50"); },
       [] { FormObject->Zoom(true); }, "Transform Vector", 1,
       [](TMDIChild* w) {
         // With fixed positions the corner stays and just the size changes: 8 x 8 at 200 by 50
         // percent gives 16 x 4. Object 1 is not selected and keeps 8 x 8.
         EXPECT_EQ(Objects(w).Object(0)->rect, kelm::NRECT(0, 5, 16, 4));
         EXPECT_EQ(Objects(w).Object(1)->rect, kelm::NRECT(10, 5, 8, 8));
         EXPECT_EQ(Objects(w).Object(2)->rect, kelm::NRECT(20, 5, 16, 4));
       }},
      {"stretch with a text that is no number", 2, 0, {0}, [] { AnswerStretch("abc", "50"); },
       [] { FormObject->Zoom(false); }, "", 0, nullptr},
      {"move by 30 and -2 pixels", 2, 0, {1}, [] {
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           auto* f = static_cast<TFormMove*>(r.form);
           TypeText(f->EditX, QStringLiteral("30"));
           TypeText(f->EditY, QStringLiteral("-2"));
           return shim::mrOk;
         });
       },
       [] { FormObject->ObjectMoveItemClick(); }, nullptr, 1,
       [](TMDIChild* w) {
         EXPECT_EQ(Objects(w).Object(0)->rect, kelm::NRECT(0, 5, 8, 8));
         EXPECT_EQ(Objects(w).Object(1)->rect, kelm::NRECT(40, 3, 8, 8));
       }},

      {"rectangle properties, OK unchanged", 2, 0, {1}, [] { AnswerObjectForm<TFormObjectProperty>(nullptr, shim::mrOk); },
       [] { FormObject->PopupProp(1); }, "Vector Property", 1, nullptr},
      {"rectangle opacity dragged to 0, OK", 2, 0, {1},
       [] {
         AnswerObjectForm<TFormObjectProperty>(
             [](TFormObjectProperty* f) {
               // The value is checked inside the open dialog, before OK, so it shows the preview
               // and not the final write.
               DragBar(f, f->BarAlpha, 0);
               // The release previews on the object.
               EXPECT_EQ(Objects(MainForm->AC()).Object(1)->prop.alpha, 0);
               f->EditName->setText(QStringLiteral("faded"));
             },
             shim::mrOk);
       },
       [] { FormObject->PopupProp(1); }, "Vector Property", 1,
       [](TMDIChild* w) {
         EXPECT_EQ(Objects(w).Object(1)->prop.alpha, 0);
         EXPECT_EQ(Objects(w).Object(1)->prop.name, L"faded");
         EXPECT_EQ(Objects(w).Object(0)->prop.alpha, 255);
       }},
      {"rectangle opacity previewed, Cancel", 2, 0, {1},
       [] { AnswerObjectForm<TFormObjectProperty>([](TFormObjectProperty* f) { DragBar(f, f->BarAlpha, 0); }, shim::mrCancel); },
       [] { FormObject->PopupProp(1); }, "", 0, nullptr},
      {"line width stepped up, OK", 0, 0, {0},
       [] {
         // One step up from the 3 pixels of the line that the row adds itself; the table's
         // standard rectangles have no line width to edit.
         AnswerObjectForm<TFormObjectProperty>([](TFormObjectProperty* f) { f->UpDownLineWidthClick(shim::btNext); },
                                               shim::mrOk);
       },
       [] { FormObject->PopupProp(0); }, "Vector Property", 1,
       [](TMDIChild* w) { EXPECT_EQ(Objects(w).Object(0)->prop.lineWidth, 4); },
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) {
         e->AddVector(l, -1)->SetLine({{10, 10}, {90, 40}}, false, 1.0, 3);
       }},
      {"image properties, OK unchanged", 0, 0, {0}, [] { AnswerObjectForm<TFormObjectImg>(nullptr, shim::mrOk); },
       [] { FormObject->PopupProp(0); }, "Vector Property", 1, nullptr,
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) { AddImageObject(e, l, 6, 4); }},
      {"image magnification 112.5 % and repeats, OK", 0, 0, {0},
       [] {
         AnswerObjectForm<TFormObjectImg>(
             [](TFormObjectImg* f) {
               // 1.125 is 112.5 %, shown rounded as 113. That one field goes to both axes on OK,
               // so zoomy changes from 2.0 to 1.13 as well; repeaty stays 1, as just the
               // horizontal count is set.
               EXPECT_EQ(f->EditZoom->text(), QStringLiteral("113"));
               EXPECT_EQ(f->StatusBar->currentMessage(), QStringLiteral("6 * 4 (32bpp)"));
               f->UpDownRepeatX->SetPosition(3);
             },
             shim::mrOk);
       },
       [] { FormObject->PopupProp(0); }, "Vector Property", 1,
       [](TMDIChild* w) {
         const kelm::CDizovVectorProp& p = Objects(w).Object(0)->prop;
         EXPECT_DOUBLE_EQ(p.zoomx, 1.13);
         EXPECT_DOUBLE_EQ(p.zoomy, 1.13);
         EXPECT_EQ(p.repeatx, 3);
         EXPECT_EQ(p.repeaty, 1);
       },
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) {
         kelm::CDizovVector* v = AddImageObject(e, l, 6, 4);
         v->prop.zoomx = 1.125;
         v->prop.zoomy = 2.0;
       }},
      {"image opacity previewed, OK", 0, 0, {0},
       [] {
         AnswerObjectForm<TFormObjectImg>(
             [](TFormObjectImg* f) {
               DragBar(f, f->BarAlpha, 0);
               EXPECT_EQ(f->LabelAlpha->text(), QStringLiteral("0%"));
             },
             shim::mrOk);
       },
       [] { FormObject->PopupProp(0); }, "Vector Property", 1,
       [](TMDIChild* w) { EXPECT_EQ(Objects(w).Object(0)->prop.alpha, 0); },
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) { AddImageObject(e, l, 6, 4); }},
      {"image opacity previewed, Cancel", 0, 0, {0},
       [] {
         AnswerObjectForm<TFormObjectImg>(
             [](TFormObjectImg* f) {
               DragBar(f, f->BarAlpha, 0);
               // Proves that the preview did reach the object; without it, an unchanged layer
               // after Cancel would say little.
               EXPECT_EQ(Objects(MainForm->AC()).Object(0)->prop.alpha, 0);
             },
             shim::mrCancel);
       },
       [] { FormObject->PopupProp(0); }, "", 0, nullptr,
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) { AddImageObject(e, l, 6, 4); }},
      {"add image from a Pillow PNG", 1, 0, {0}, [png] { AnswerOpenFile(png); },
       [] { FormObject->ObjectAddImageItemClick(); }, "Vector (Add)", 1,
       [png](TMDIChild* w) {
         ASSERT_EQ(Objects(w).Num(), 2);
         const kelm::CDizovVector* v = Objects(w).Object(1);
         EXPECT_EQ(v->prop.type, kelm::VECTOR_IMAGE);
         // Named after the file, without its folder.
         EXPECT_EQ(v->prop.name, QFileInfo(QString::fromStdString(png)).fileName().toStdWString());
         ASSERT_EQ(v->image32.Width(), 5);
         ASSERT_EQ(v->image32.Height(), 3);
         for (int y = 0; y < 3; ++y) {
           for (int x = 0; x < 5; ++x) {
             // The same formula as in PillowPng. Red grows with x and green with y, so swapped
             // channels or axes would fail; at (4, 2) the pixel is 160, 160, 7, 175.
             const kelm::TBpp32 c = v->image32.PixelGet(x, y);
             EXPECT_EQ(c.r, 40 * x);
             EXPECT_EQ(c.g, 80 * y);
             EXPECT_EQ(c.b, 7);
             EXPECT_EQ(c.a, 255 - 20 * x);
           }
         }
       }},
      {"add image from a truncated PNG", 1, 0, {0},
       [png] {
         // Half of the bytes keep the file's start but not its end. The temporary stream closes at
         // the end of its statement, so the shortened file is written out before the dialog is
         // answered.
         const std::string cut = png + ".cut.png";
         std::ifstream in(png, std::ios::binary);
         const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
         AnswerOpenFile(cut);
         // The second answer: after the file dialog the failure brings up a message with the path
         // under a blank line, and no object may be added.
         shim::Dialogs::Push([cut](shim::DialogRequest& r) {
           EXPECT_EQ(r.kind, shim::DialogRequest::kMessage);
           EXPECT_EQ(r.text.toStdWString(), ObjectStr(5) + L"\n\n" + QString::fromStdString(cut).toStdWString());
           return kelm::NDialog::RESULT_OK;
         });
       },
       [] { FormObject->ObjectAddImageItemClick(); }, "", 0, nullptr},
      {"copy an image object's picture", 0, 0, {0}, nullptr, [] { FormObject->ObjectConvertImageItemClick(); }, "", 0,
       [](TMDIChild*) {
         kelm::CImage32 clip;
         ASSERT_TRUE(kelm::GetClipImage(&clip));
         ASSERT_EQ(clip.Width(), 6);
         ASSERT_EQ(clip.Height(), 4);
         // The last pixel and one at the left edge, alpha included, must come through the
         // clipboard unchanged.
         EXPECT_EQ(clip.PixelGet(5, 3).Value(), ImageObjectPixel(5, 3).Value());
         EXPECT_EQ(clip.PixelGet(0, 1).Value(), ImageObjectPixel(0, 1).Value());
       },
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) { AddImageObject(e, l, 6, 4); }},
      {"add comic guide", 1, 0, {0},
       [] {
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           auto* f = static_cast<TFormObjectComic*>(r.form);
           // Choosing a template from code needs the select handler called by hand; it fills in
           // the values, here an outer width of 21.
           f->ComboBoxTemplate->setCurrentIndex(1);
           f->ComboBoxTemplateSelect();
           return shim::mrOk;
         });
       },
       [] { FormObject->ObjectAddComicItemClick(); }, "Vector (Add Template)", 1,
       [](TMDIChild* w) {
         ASSERT_EQ(Objects(w).Num(), 2);
         const kelm::CDizovVector* v = Objects(w).Object(1);
         EXPECT_EQ(v->prop.type, kelm::VECTOR_COMIC);
         EXPECT_DOUBLE_EQ(v->prop.comic.outerWidth, 21.0);
       }},
      {"add 3D under the window's centre", 1, 0, {0}, [] { shim::Dialogs::PushResult(shim::mrOk); },
       [] { FormObject->ObjectAdd3DItemClick(); }, "Vector (3D)", 1,
       [](TMDIChild* w) {
         ASSERT_EQ(Objects(w).Num(), 2);
         const kelm::CDizovVector* v = Objects(w).Object(1);
         EXPECT_EQ(v->prop.type, kelm::VECTOR_3D);
         const QPoint centre = WindowCentre(w);
         EXPECT_EQ(v->rect, kelm::NRECT(centre.x() - 320, centre.y() - 240, 640, 480));
       }},
      {"add 3D cancelled", 1, 0, {0}, [] { shim::Dialogs::PushResult(shim::mrCancel); },
       [] { FormObject->ObjectAdd3DItemClick(); }, "", 0, nullptr},
      {"add polygon under the window's centre", 0, 0, {},
       [] {
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           auto* f = static_cast<TFormObjectAddPolygon*>(r.form);
           f->Diameter.SetX(0, 100, f->Dpi);
           return shim::mrOk;
         });
       },
       [] { FormObject->ObjectAddPolygonItemClick(); }, "Add (Polygon)", 1,
       [](TMDIChild* w) {
         ASSERT_EQ(Objects(w).Num(), 1);
         const kelm::CDizovVector* v = Objects(w).Object(0);
         EXPECT_EQ(v->prop.type, kelm::VECTOR_POLYGON);
         // The star's vertices are symmetric about its centre.
         ASSERT_FALSE(v->points.empty());
         double sx = 0, sy = 0;
         for (const auto& p : v->points) sx += p.x, sy += p.y;
         const QPoint centre = WindowCentre(w);
         EXPECT_NEAR(sx / double(v->points.size()), centre.x(), 0.01);
         EXPECT_NEAR(sy / double(v->points.size()), centre.y(), 0.01);
       }},
      {"rectangle at the view centre", 0, 0, {},
       [] {
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           auto* f = static_cast<TFormObjectAdd*>(r.form);
           f->ComboBoxPos->setCurrentIndex(1);
           f->Size.Set(0, 0, 101, 60, f->Dpi);
           return shim::mrOk;
         });
       },
       [] { FormObject->AddByDialog(0); }, "Add (Rect)", 1,
       [](TMDIChild* w) {
         ASSERT_EQ(Objects(w).Num(), 1);
         double cx = 0, cy = 0;
         w->ac->View()->GetViewCenter(&cx, &cy);
         // Integer halves: 101 / 2 is 50.
         EXPECT_EQ(Objects(w).Object(0)->rect, kelm::NRECT(int(cx) - 50, int(cy) - 30, 101, 60));
       }},
      {"frame to polygon", 0, 0, {0}, nullptr, [] { FormObject->ObjectConvertItemClick(0); }, "Vector Convert", 1,
       [](TMDIChild* w) { EXPECT_EQ(Objects(w).Object(0)->prop.type, kelm::VECTOR_POLYGON); },
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) { e->AddVector(l, -1)->SetFrame(ConvertSquare(), 3); }},
      {"frame rectangle to frame", 0, 0, {0}, nullptr, [] { FormObject->ObjectConvertItemClick(1); }, "Vector Convert", 1,
       [](TMDIChild* w) {
         // The frame rectangle's line width of 5 must survive the change of kind.
         EXPECT_EQ(Objects(w).Object(0)->prop.type, kelm::VECTOR_FRAME);
         EXPECT_EQ(Objects(w).Object(0)->prop.lineWidth, 5);
       },
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) { e->AddVector(l, -1)->SetFrameRect(10, 10, 50, 30, 5); }},
      {"square frame to frame rectangle", 0, 0, {0}, nullptr, [] { FormObject->ObjectConvertItemClick(2); },
       "Vector Convert", 1,
       [](TMDIChild* w) {
         EXPECT_EQ(Objects(w).Object(0)->prop.type, kelm::VECTOR_FRAME_RECT);
         EXPECT_EQ(Objects(w).Object(0)->prop.lineWidth, 3);
       },
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) { e->AddVector(l, -1)->SetFrame(ConvertSquare(), 3); }},
      {"a rectangle does not convert", 1, 0, {0}, nullptr, [] { FormObject->ObjectConvertItemClick(1); }, "", 0, nullptr},
      {"comic guide properties, OK", 1, 0, {0},
       [] {
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           auto* f = static_cast<TFormObjectComic*>(r.form);
           // The row's last entry turned the rectangle into a guide named "page"; the dialog must
           // open with that name.
           EXPECT_EQ(f->EditName->text(), QStringLiteral("page"));
           f->EditName->setText(QStringLiteral("spread"));
           f->CheckBoxOpen->setChecked(true);
           return shim::mrOk;
         });
       },
       [] { FormObject->PopupProp(0); }, "Comic Template", 1,
       [](TMDIChild* w) {
         EXPECT_EQ(Objects(w).Object(0)->prop.name, L"spread");
         EXPECT_TRUE(Objects(w).Object(0)->prop.comic.open);
       },
       [](kelm::CDizovEngine*, kelm::CDizovLayer* l) { l->Vector().Object(0)->SetComic(L"page"); }},
      {"comic guide properties, Cancel", 1, 0, {0},
       [] {
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           static_cast<TFormObjectComic*>(r.form)->EditName->setText(QStringLiteral("dropped"));
           return shim::mrCancel;
         });
       },
       [] { FormObject->PopupProp(0); }, "", 0, nullptr,
       [](kelm::CDizovEngine*, kelm::CDizovLayer* l) { l->Vector().Object(0)->SetComic(L"page"); }},
      {"3D scene properties, OK unchanged", 0, 0, {0}, [] { shim::Dialogs::PushResult(shim::mrOk); },
       [] { FormObject->PopupProp(0); }, "Vector(3D)", 1, nullptr,
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) {
         kelm::CDizovVector* v = e->AddVector(l, -1);
         v->Set3D(L"scene");
         v->core = e;
       }},
      {"3D scene properties, Cancel", 0, 0, {0}, [] { shim::Dialogs::PushResult(shim::mrCancel); },
       [] { FormObject->PopupProp(0); }, "", 0, nullptr,
       [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) {
         kelm::CDizovVector* v = e->AddVector(l, -1);
         v->Set3D(L"scene");
         v->core = e;
       }},
      {"missing font, Cancel at the question", 0, 1, {0},
       [] { shim::Dialogs::PushResult(kelm::NDialog::RESULT_CANCEL); }, [] { FormObject->PopupProp(0); }, "", 0,
       nullptr, [](kelm::CDizovEngine*, kelm::CDizovLayer* l) { l->Vector().Object(0)->Text().font = L"No Such Font 123"; }},
      {"missing font, OK at the question", 0, 1, {0},
       [] {
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           EXPECT_EQ(r.kind, shim::DialogRequest::kMessage);
           // The question names the font after a blank line. OK leads on to the text window, which
           // takes the second answer queued below; in the row before, Cancel ends the command and
           // no text window is expected.
           EXPECT_NE(r.text.toStdWString().find(L"\n\nNo Such Font 123"), std::wstring::npos);
           return kelm::NDialog::RESULT_OK;
         });
         AnswerText(QStringLiteral("kept"), shim::mrOk);
       },
       [] { FormObject->PopupProp(0); }, "Vector Property", 1,
       [](TMDIChild* w) { EXPECT_EQ(Objects(w).Object(0)->prop.name, L"kept"); },
       [](kelm::CDizovEngine*, kelm::CDizovLayer* l) { l->Vector().Object(0)->Text().font = L"No Such Font 123"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Picked by the letters PNG in the row's name, so a new row that needs the file must carry
    // them too.
    if (png.empty() && std::string(c.name).find("PNG") != std::string::npos) continue;
    // The expected positions in the table depend on this canvas size.
    TMDIChild* w = VectorDoc(1000, 700, [&c](kelm::CDizovEngine* e, kelm::CDizovLayer* l) {
      // Object i is an 8 x 8 rectangle at (10 i, 5). Rectangles come first, then texts, then the
      // row's own objects, and the selected indices count in that order.
      for (int i = 0; i < c.objects; ++i) e->AddVector(l, -1)->SetRect(10.0 * i, 5, 8, 8);
      for (int i = 0; i < c.texts; ++i) AddTextObject(e, l, (L"t" + std::to_wstring(i)).c_str(), 10 * i);
      if (c.more) c.more(e, l);
    });
    if (!c.selected.empty()) Select(w, c.selected);
    // Taken before the command runs, so it holds the layer untouched by previews.
    const std::string before = Rvl(w);
    if (c.script) c.script();
    c.run();
    // Each queued answer must have been used. Leftovers are dropped so that one failing row cannot
    // feed the next.
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    shim::Dialogs::ClearScripts();
    EXPECT_EQ(Steps(w), c.steps);
    if (c.step != nullptr) {
      EXPECT_EQ(LastStep(w), c.step);
    }
    if (c.check) c.check(w);
    const std::string after = Rvl(w);
    if (c.steps == 0) {
      EXPECT_EQ(after, before);
    } else {
      // One call may not be enough: mirror records two steps, and the layer must match the first
      // state once both are undone.
      for (int i = 0; i < c.steps; ++i) UndoRedo(w, false);
      EXPECT_EQ(Rvl(w), before);
      for (int i = 0; i < c.steps; ++i) UndoRedo(w, true);
      EXPECT_EQ(Rvl(w), after);
    }
    CloseAll();
  }
  if (!png.empty()) {
    std::remove(png.c_str());
    // The shortened copy sits beside the original and goes with it; if its row did not write it,
    // remove just returns an error.
    std::remove((png + ".cut.png").c_str());
  }
}

TEST_F(ObjectText, TextLayerEditsAreOneStepAndCancelRestores) {
  TMDIChild* w = NewDoc(400, 300, 350, kelm::LAYER_32BPP);
  kelm::CDizovEngine* e = w->ac->Core();
  int index = -1;
  // The document starts with a raster layer, so the text layer is the one added here, and index
  // receives its place.
  kelm::CDizovLayer* layer = e->AddLayerText(&index, true, false);
  ASSERT_NE(layer, nullptr);
  layer->Text().TB().font = MainForm->FontList.FontName(0);
  layer->Text().TB().lines = {L"first"};
  layer->SetName(L"first");
  layer->UpdateText();
  e->SetActive(index);
  // The steps of the set-up are dropped, so the counts below come from the window.
  w->ac->Data()->Undo()->Clear();
  struct Case {
    int result;
    const char* memo;
    const wchar_t* name;
    int steps;
  };
  // Cancel goes first, since it expects the layer still to be named "first"; OK then adds the one
  // step. The undo list is not cleared in between, so a step left by Cancel would upset both
  // counts.
  for (const Case& c : {Case{shim::mrCancel, "dropped", L"first", 0}, Case{shim::mrOk, "second", L"second", 1}}) {
    SCOPED_TRACE(c.memo);
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      auto* f = static_cast<TFormObjectText*>(r.form);
      f->show();
      f->Memo->setPlainText(QString::fromLatin1(c.memo));
      // 600 ms is past the half second, so the tick previews for real and Cancel has something to
      // put back.
      gTextClock += 600;
      f->TimerTimer();
      f->hide();
      return c.result;
    });
    FormLayer->PopupProp(index);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    EXPECT_EQ(e->LayerAt(index)->Name(), c.name);
    EXPECT_EQ(Steps(w), c.steps);
  }
  EXPECT_EQ(LastStep(w), "Edit Text");
  UndoRedo(w, false);
  EXPECT_EQ(e->LayerAt(index)->Text().TB().lines, std::vector<std::wstring>{L"first"});
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// The text tool through real mouse events on the canvas: a click on a vector layer adds a text
// object, on a raster layer a text layer; a double click on the text object opens its window.
TEST_F(ObjectText, TheTextToolPlacesTextsAndADoubleClickEditsThem) {
  // The current tool outlives the test, so its kind is kept here and put back at the end.
  const auto toolBefore = kelm::AM()->tool->kind;
  kelm::AM()->tool->SetText();
  struct Case {
    kelm::TLayerType type;
    const char* step;
  };
  for (const Case& c : {Case{kelm::LAYER_VECTOR, "Vector (Add Text)"}, Case{kelm::LAYER_32BPP, "Layer (Add Text)"}}) {
    SCOPED_TRACE(c.step);
    TMDIChild* w = NewDoc(400, 300, 350, c.type);
    // Lets pending window events run before zoom and view centre are set.
    QCoreApplication::processEvents();
    w->Zoom(1.0);
    // At zoom 1 with the view centred, the middle of the widget shows the middle of the canvas,
    // (200, 150).
    w->ac->View()->SetViewCenter();
    w->ac->Data()->Undo()->Clear();
    const int layers = w->ac->Core()->LayerNum();
    std::vector<QString> captions;
    shim::Dialogs::Push([&captions](shim::DialogRequest& r) {
      // The caption is recorded because the same window serves for adding and for editing.
      captions.push_back(r.form->windowTitle());
      static_cast<TFormObjectText*>(r.form)->Memo->setPlainText(QStringLiteral("Clicked"));
      return shim::mrOk;
    });
    const double cx = w->Canvas->width() / 2.0, cy = w->Canvas->height() / 2.0;
    Mouse(w->Canvas, QEvent::MouseButtonPress, cx, cy, Qt::LeftButton, Qt::LeftButton);
    Mouse(w->Canvas, QEvent::MouseButtonRelease, cx, cy, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    EXPECT_EQ(captions, std::vector<QString>{QStringLiteral("Add Text")});
    if (c.step != nullptr) {
      EXPECT_EQ(LastStep(w), c.step);
    }
    if (c.type == kelm::LAYER_VECTOR) {
      ASSERT_EQ(Objects(w).Num(), 1);
      const kelm::CDizovVector* v = Objects(w).Object(0);
      EXPECT_EQ(v->Text().lines, std::vector<std::wstring>{L"Clicked"});
      // Near the canvas centre, where the view is centred.
      EXPECT_NEAR(v->OfsX(), 200, 2);
      EXPECT_NEAR(v->OfsY(), 150, 2);
      // A double click on it opens its text window; Cancel leaves it.
      const std::string before = Rvl(w);
      captions.clear();
      shim::Dialogs::Push([&captions](shim::DialogRequest& r) {
        captions.push_back(r.form->windowTitle());
        return shim::mrCancel;
      });
      // Aims at the middle of the object's region, converted back to widget coordinates, so the
      // double click hits the text.
      const kelm::NRECT r = v->RegionRect();
      double px = 0, py = 0;
      w->ac->View()->ImageToClient(r.x + r.width / 2, r.y + r.height / 2, &px, &py);
      // The event order of a real double click in Qt: press, release, double click, release. The
      // second press arrives as the double click itself.
      Mouse(w->Canvas, QEvent::MouseButtonPress, px, py, Qt::LeftButton, Qt::LeftButton);
      Mouse(w->Canvas, QEvent::MouseButtonRelease, px, py, Qt::LeftButton, Qt::NoButton);
      Mouse(w->Canvas, QEvent::MouseButtonDblClick, px, py, Qt::LeftButton, Qt::LeftButton);
      Mouse(w->Canvas, QEvent::MouseButtonRelease, px, py, Qt::LeftButton, Qt::NoButton);
      QCoreApplication::processEvents();
      shim::Dialogs::ClearScripts();
      // The edit window must open exactly once, even though the object also receives a plain click
      // first.
      EXPECT_EQ(std::count(captions.begin(), captions.end(), QStringLiteral("Edit Text")), 1);
      EXPECT_EQ(Objects(w).Num(), 1);
      EXPECT_EQ(Rvl(w), before);
    } else {
      ASSERT_EQ(w->ac->Core()->LayerNum(), layers + 1);
      // On a raster layer the text becomes a layer of its own, active and named after the text;
      // undo takes the whole layer away.
      const kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
      ASSERT_TRUE(layer->IsText());
      EXPECT_EQ(layer->Name(), L"Clicked");
      UndoRedo(w, false);
      EXPECT_EQ(w->ac->Core()->LayerNum(), layers);
    }
    CloseAll();
  }
  kelm::AM()->tool->kind = toolBefore;
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// A raster layer's rows, by the height of the last pointer position over the panel.
TEST_F(ObjectText, RasterRowsOpenTheirEditors) {
  struct Case {
    kelm::TLayerType type;
    int row;  // -1: below the rows
    QWidget* form;
  };
  // A 1-bit layer has one row with an editor, 32-bit and 8-bit layers have two; on 8-bit the
  // second opens the halftone dialog instead of the levels. A null form means that nothing may
  // open.
  const Case cases[] = {{kelm::LAYER_1BPP, 0, FormDither},       {kelm::LAYER_1BPP, 1, nullptr},
                        {kelm::LAYER_32BPP, 0, FormFilterLevel}, {kelm::LAYER_32BPP, 1, FormFilterLevel},
                        {kelm::LAYER_32BPP, 2, nullptr},         {kelm::LAYER_8BPP, 0, FormFilterLevel},
                        {kelm::LAYER_8BPP, 1, FormLayerHalftone}, {kelm::LAYER_8BPP, 2, nullptr}};
  FormObject->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.type)) + " row " + std::to_string(c.row));
    NewDoc(64, 48, 350, c.type);
    QCoreApplication::processEvents();
    // Rows are 70 units high, scaled by MagInt. The pointer goes to the middle of the row:
    // unscaled, row 1 is 70 + 35 = 105.
    const int rh = kelm::CDizov::MagInt(70);
    FormObject->View->OnMouseMove(FormObject, nullptr, 10, c.row * rh + rh / 2);
    // PopupProp works from this stored position, so a wrong one would test a different row.
    ASSERT_EQ(FormObject->View->PointerY(), c.row * rh + rh / 2);
    shim::Dialogs::ClearLog();
    // The level rows open the histogram of their own row: 0 combined, 1 red, green and blue.
    int histogram = -1;
    // No answer is queued when nothing should open; a dialog that opens all the same then shows up
    // in the log.
    if (c.form != nullptr) {
      shim::Dialogs::Push([&](shim::DialogRequest&) {
        // Read while the dialog is open; -1 remains if the handler did not run, and the check
        // below then fails.
        if (c.form == FormFilterLevel) histogram = FormFilterLevel->ComboBoxHist->currentIndex();
        return int(shim::mrCancel);
      });
    }
    // -1 names no object, so the pointer's row picks the editor.
    FormObject->PopupProp(-1);
    if (c.form == FormFilterLevel) {
      EXPECT_EQ(histogram, c.row);
    }
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    const auto& log = shim::Dialogs::Log();
    ASSERT_EQ(log.size(), c.form != nullptr ? 1u : 0u);
    if (c.form != nullptr) {
      EXPECT_EQ(log[0].form, c.form);
    }
    CloseAll();
  }
}

}  // namespace
}  // namespace app_test
