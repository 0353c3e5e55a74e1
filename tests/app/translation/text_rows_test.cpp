// The applier of translation rows: each kind of setting reaches its control through its own Qt
// call, lists are rebuilt rather than appended to, and no change handler runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <string>

#include "app/translation/text_rows.h"
#include "dizov/model/message_text.h"
#include "tests/app/frame_fixture.h"

namespace app_test {
namespace {

using translation::TSet;
using translation::TTextRow;

// A small form with one control of every kind the rows set.
struct TextRowsForm {
  // Declared first because members are built in declaration order and the controls below take it
  // as parent. It is held by value, so its destructor deletes the controls under it and the raw
  // pointers are not to be deleted by hand.
  QWidget form;
  QLabel* label = new QLabel(QStringLiteral("ラベル"), &form);
  QCheckBox* check = new QCheckBox(QStringLiteral("チェック"), &form);
  QGroupBox* group = new QGroupBox(QStringLiteral("グループ"), &form);
  QGroupBox* radios = new QGroupBox(QStringLiteral("選択"), &form);
  QTabWidget* tabs = new QTabWidget(&form);
  // Made without a parent; addTab in the constructor hands it to the tab widget, which owns it
  // from then on.
  QWidget* page = new QWidget;
  QToolButton* tool = new QToolButton(&form);
  QStatusBar* status = new QStatusBar(&form);
  // Sits inside the bar as a permanent widget, so the test can tell a text written to this label
  // from a temporary message of the bar itself.
  QLabel* statusLabel = new QLabel(status);
  QComboBox* combo = new QComboBox(&form);
  QComboBox* kept = new QComboBox(&form);
  QListWidget* list = new QListWidget(&form);
  QTreeWidget* view = new QTreeWidget(&form);

  TextRowsForm() {
    form.setObjectName("FormSample");
    form.setWindowTitle(QStringLiteral("見本"));
    label->setObjectName("Label1");
    check->setObjectName("CheckBox1");
    group->setObjectName("GroupBox1");
    radios->setObjectName("RadioGroup1");
    // Both buttons are checked in turn. Radio buttons under one parent exclude each other, so the
    // second unchecks the first and index 1 is left chosen.
    for (const char* text : {"上", "下"}) (new QRadioButton(QString::fromUtf8(text), radios))->setChecked(true);
    tabs->setObjectName("PageControl1");
    page->setObjectName("TabSheet1");
    // This page has no object name, so no row addresses it. It moves TabSheet1 to index 1, and a
    // caption put on the wrong tab would show at index 0.
    tabs->addTab(new QWidget, QStringLiteral("一"));
    tabs->addTab(page, QStringLiteral("二"));
    tool->setObjectName("ToolButton1");
    status->setObjectName("StatusBar1");
    status->addPermanentWidget(statusLabel);
    combo->setObjectName("ComboBox1");
    combo->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    // Three entries against two in the rows, and a selection other than 0: entries left over from
    // a list not emptied would be counted, and the row selecting index 0 has to make a real move.
    combo->setCurrentIndex(2);
    kept->setObjectName("ComboBox2");
    // The rows replace entry 0 alone here, so the second entry shows whether the rest of the list
    // was left in place.
    kept->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    list->setObjectName("ListBox1");
    list->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    view->setObjectName("ListView1");
    // One column more than the rows name; the view is expected to shrink to two.
    view->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("大きさ"), QStringLiteral("日付")});
  }
};

// Fields are control name, kind of setting, English text, Chinese text and, for list and column
// rows, the index. The sixteen rows include the SelectedIndex row, which has no text but still
// counts as set. Rows for one list stand together in index order.
constexpr TTextRow kTextRowsSample[] = {
    {"FormSample", TSet::WindowCaption, "Sample", "示例"},
    {"Label1", TSet::Caption, "Size: ", "大小: "},
    {"CheckBox1", TSet::Caption, "&Keep", "保持(&K)"},
    {"GroupBox1", TSet::Caption, "Options", "选项"},
    {"TabSheet1", TSet::Caption, "Second", "第二"},
    {"ToolButton1", TSet::Hint, "Zoom In", "放大"},
    {"StatusBar1", TSet::StatusText, "Ready", "就绪"},
    {"ComboBox1", TSet::ItemsEntry, "Near", "近", 0},
    {"ComboBox1", TSet::ItemsEntry, "Far", "远", 1},
    {"ComboBox1", TSet::SelectedIndex, "", "", 0},
    {"ComboBox2", TSet::ItemsEntryPut, "First", "第一", 0},
    {"ListBox1", TSet::ItemsEntry, "One", "一个", 0},
    {"RadioGroup1", TSet::ItemsEntry, "Up", "上", 0},
    {"RadioGroup1", TSet::ItemsEntry, "Down", "下", 1},
    {"ListView1", TSet::ColumnCaption, "Name", "名称", 0},
    {"ListView1", TSet::ColumnCaption, "Size", "大小", 1},
};

TEST(TextRows, EveryKindReachesItsControlInBothLanguages) {
  // Qt needs its application object before the first widget, so this call stands before the first
  // form is built.
  velmio_test::FrameApp();
  struct Case {
    int language;
    const char* title;
    const char* label;
    const char* check;
    const char* group;
    const char* tab;
    const char* hint;
    const char* status;
    const char* combo1;
    const char* kept0;
    const char* radio1;
    const char* column1;
  };
  const Case cases[] = {
      {kelm::SLOCALE_ENGLISH, "Sample", "Size: ", "&Keep", "Options", "Second", "Zoom In", "Ready", "Far", "First",
       "Down", "Size"},
      {kelm::SLOCALE_CHINESE, "示例", "大小: ", "保持(&K)", "选项", "第二", "放大", "就绪", "远", "第一", "下",
       "大小"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // A new form for each language, so the Chinese pass starts from the Japanese texts and not
    // from what the English pass left.
    TextRowsForm f;
    int handlers = 0;
    // Connected after the form is built, so the selection made in its constructor is not counted.
    QObject::connect(f.combo, &QComboBox::currentIndexChanged, [&handlers] { ++handlers; });
    QObject::connect(f.check, &QCheckBox::toggled, [&handlers] { ++handlers; });
    // Twice: lists are emptied first, so a second run leaves the same entries.
    for (int run = 0; run < 2; ++run) {
      // The language is passed in, so the process-wide one plays no part in this test.
      const translation::TApplied applied = translation::ApplyTextRows(&f.form, kTextRowsSample, c.language);
      EXPECT_EQ(applied.set, 16);
      EXPECT_TRUE(applied.missing.empty());
    }
    // The combo box was refilled and its selection went from 2 to 0, which would normally emit
    // currentIndexChanged; zero means the signals were held back.
    EXPECT_EQ(handlers, 0);
    EXPECT_EQ(f.form.windowTitle().toStdString(), c.title);
    EXPECT_EQ(f.label->text().toStdString(), c.label);
    EXPECT_EQ(f.check->text().toStdString(), c.check);
    EXPECT_EQ(f.group->title().toStdString(), c.group);
    EXPECT_EQ(f.tabs->tabText(1).toStdString(), c.tab);
    EXPECT_EQ(f.tabs->tabText(0), QStringLiteral("一"));
    EXPECT_EQ(f.tool->toolTip().toStdString(), c.hint);
    EXPECT_EQ(f.statusLabel->text().toStdString(), c.status);
    // A text given to showMessage would turn up here instead of on the label.
    EXPECT_TRUE(f.status->currentMessage().isEmpty());
    ASSERT_EQ(f.combo->count(), 2);
    EXPECT_EQ(f.combo->itemText(1).toStdString(), c.combo1);
    EXPECT_EQ(f.combo->currentIndex(), 0);
    ASSERT_EQ(f.kept->count(), 2);
    EXPECT_EQ(f.kept->itemText(0).toStdString(), c.kept0);
    EXPECT_EQ(f.kept->itemText(1), QStringLiteral("乙"));
    EXPECT_EQ(f.list->count(), 1);
    // findChildren lists direct children in the order they were made, so index 1 is the second
    // button; the size is asserted before indexing.
    const QList<QRadioButton*> radios = f.radios->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[1]->text().toStdString(), c.radio1);
    EXPECT_TRUE(radios[1]->isChecked()) << "a radio group keeps its choice";
    EXPECT_EQ(f.view->columnCount(), 2);
    EXPECT_EQ(f.view->headerItem()->text(1).toStdString(), c.column1);
  }
  // Japanese changes nothing.
  TextRowsForm f;
  // Nothing set means the combo box is not emptied either: it still has its three design entries.
  const translation::TApplied applied = translation::ApplyTextRows(&f.form, kTextRowsSample, kelm::SLOCALE_JAPANESE);
  EXPECT_EQ(applied.set, 0);
  EXPECT_EQ(f.combo->count(), 3);
  EXPECT_EQ(f.form.windowTitle(), QStringLiteral("見本"));
}

TEST(TextRows, AntiAliasingTextIsChineseOnlyInChinese) {
  // The language is shared by the whole process, so it is saved here and put back at the end. The
  // loop uses EXPECT rather than ASSERT, since an ASSERT would return before the restore.
  const int saved = kelm::SLocale();
  const std::pair<int, const char*> cases[] = {{kelm::SLOCALE_JAPANESE, "Anti-aliasing"},
                                               {kelm::SLOCALE_ENGLISH, "Anti-aliasing"},
                                               {kelm::SLOCALE_CHINESE, "消除锯齿"}};
  for (const auto& [language, text] : cases) {
    kelm::SetSLocale(language);
    EXPECT_EQ(translation::AAStr().toStdString(), text) << language;
  }
  kelm::SetSLocale(saved);
}

}  // namespace
}  // namespace app_test
