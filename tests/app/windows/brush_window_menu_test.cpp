// The brush window's menus and popup with real mouse events where the user acts on the list: the
// enabling rules, duplicate and delete, the view switches, the group popup on a right release,
// the drag's auto-scroll past either edge, the preview box and files dropped on the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "app/frame/main_form.h"
#include "dizov/file/brush_list_file.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "kelm/base/sys.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "tests/app/brush_list_setup.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

// The screen point the injected cursor source answers.
QPoint gBrushMenuCursor;
// Reads the global at each call, so a test moves the cursor just by assigning a new point, without
// installing the source again.
QPoint BrushMenuCursor() { return gBrushMenuCursor; }

// Records the commands whose dialogs are not built yet.
class RecordingBrushForm : public TFormBrush {
 public:
  using TFormBrush::TFormBrush;
  // Returning false reports that nothing was changed; the entry in calls is the only trace of the
  // request.
  bool PropPopupBrush() override {
    calls.push_back(L"property");
    return false;
  }
  void DropBrushScript(const std::wstring& path) override { calls.push_back(L"script " + path); }
  bool ImportVLB(const std::wstring& path) override {
    calls.push_back(L"vlb " + path);
    return true;
  }
  // The second parameter stays unnamed and unwritten, so a caller gets no message text from this
  // override.
  bool AddBrushBitmap(const std::wstring& path, std::wstring*) override {
    calls.push_back(L"bitmap " + path);
    return false;
  }
  // Entries stand in call order, a command word followed by the path as it was received, so one
  // comparison checks the command, the spelling of the path and the number of calls.
  std::vector<std::wstring> calls;
};

class BrushMenu : public velmio_test::FrameTest {
 protected:
  // Set in the constructor so that it holds before SetUp runs. The tests make the forms themselves
  // with CreateForms, and several make and destroy them once per case.
  BrushMenu() { createForms_ = false; }

  void SetUp() override {
    FrameTest::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    // Needs the base SetUp first, since xdg_ supplies the root. The tests look for brush.xml in
    // this folder.
    settings_ = fs::path(xdg_->Root().toStdString()) / "config" / "velmio++";
    fs::create_directories(settings_);
  }
  void TearDown() override {
    // The cursor source, the tool and the queued dialog answers don't belong to one window, so
    // they are put back here; otherwise the next test would start with them.
    kelm::SetCursorPosSource(nullptr);
    kelm::AM()->tool->SetBrushPen();
    shim::Dialogs::ClearScripts();
    FrameTest::TearDown();
  }

  // The window with n pens named b0... in thumbnail rows; groups.size() groups, brush i in
  // group groupOf[i] (missing entries: none).
  void Start(int n, const std::vector<int>& groupOf = {}, int groups = 0) {
    CreateForms();
    FillBrushList(n, groupOf, groups);
    // An empty list must have no active brush, hence -1; otherwise the first one is active. Tests
    // that need another index set it after Start.
    FormBrush->brushIndex = n > 0 ? 0 : -1;
    FormBrush->brushScroll = 0;
    FormBrush->SetBrushView(0);
    FormBrush->show();
    FormBrush->resize(220, 320);
    FormBrush->FormResize(FormBrush);
    QCoreApplication::processEvents();
  }

  // Client y of the middle of the row showing header g (header) or brush g; -1 when not shown.
  static int RowY(int g, bool header) {
    kelm::CDizovBrushListView& v = *FormBrush->listView;
    // Probes the middle of each visible row, one row height apart: with a height of 20 the offsets
    // from the top are 10, 30, 50 and so on. GetIndex does the hit test, so the answer follows the
    // current scroll position, and a row scrolled out of view gives -1.
    for (int y = v.Top() + v.HL() / 2; y < v.Top() + v.ListSurface().Height(); y += v.HL()) {
      bool onGroup = false;
      if (v.GetIndex(30, y, onGroup) == g && onGroup == header) return y;
    }
    return -1;
  }

  // The last argument is the set of buttons still held: the button itself during the press, none
  // at the release, as in real Qt mouse events.
  static void Click(Qt::MouseButton button, int x, int y) {
    Mouse(FormBrush, QEvent::MouseButtonPress, x, y, button, button);
    Mouse(FormBrush, QEvent::MouseButtonRelease, x, y, button, Qt::NoButton);
  }

  fs::path settings_;
};

TEST_F(BrushMenu, BrushMenuEnablesItsItemsByTheListAndTheTool) {
  struct Case {
    const char* what;
    int brushes, active;
    bool eraser;
    bool bitmap, copy, del, prev, next;
  };
  // Previous is off at index 0 and Next at the last index, so the middle brush has both. The
  // eraser turns off only the bitmap and script items, while the empty list turns off only those
  // that need an active brush.
  const Case cases[] = {
      {"first of three", 3, 0, false, true, true, true, false, true},
      {"middle of three", 3, 1, false, true, true, true, true, true},
      {"last of three", 3, 2, false, true, true, true, true, false},
      {"eraser tool", 3, 1, true, false, true, true, true, true},
      {"empty list", 0, -1, false, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.brushes);
    if (c.eraser) kelm::AM()->tool->SetBrushEraser();
    // Index and tool are set before BrushItemClick, because that call works out the enabled states
    // from them.
    FormBrush->brushIndex = c.active;
    FormBrush->BrushItemClick();
    for (QAction* a : {FormBrush->BrushAddItem, FormBrush->BrushAddGroupItem, FormBrush->BrushExportItem,
                       FormBrush->BrushImportItem, FormBrush->BrushLargeItem, FormBrush->BrushSmallItem,
                       FormBrush->BrushSizeListItem}) {
      EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_EQ(FormBrush->BrushAddBitmapItem->isEnabled(), c.bitmap);
    EXPECT_EQ(FormBrush->BrushAddScriptItem->isEnabled(), c.bitmap);
    EXPECT_EQ(FormBrush->BrushCopyItem->isEnabled(), c.copy);
    EXPECT_EQ(FormBrush->BrushPropertyItem->isEnabled(), c.copy);
    EXPECT_EQ(FormBrush->BrushDeleteItem->isEnabled(), c.del);
    EXPECT_EQ(FormBrush->BrushPrevItem->isEnabled(), c.prev);
    EXPECT_EQ(FormBrush->BrushNextItem->isEnabled(), c.next);
    // The tool outlives the forms, so the pen is chosen again before the next case; otherwise the
    // eraser would carry over into it.
    kelm::AM()->tool->SetBrushPen();
    DestroyForms();
  }
}

// The size items move along steps of unequal width: from 15 one step up gives 20, and two steps
// down from there end at 12.
TEST_F(BrushMenu, NextAndSizeItemsActOnTheCurrentBrush) {
  Start(3);
  FormBrush->brushList[0].SetStatus(15, false, false, 0);
  FormBrush->brushList[0].SetSize(15, true);
  FormBrush->BrushLargeItem->trigger();
  EXPECT_EQ(FormBrush->brushList[0].size, 20);
  FormBrush->BrushSmallItem->trigger();
  FormBrush->BrushSmallItem->trigger();
  EXPECT_EQ(FormBrush->brushList[0].size, 12);
  FormBrush->BrushNextItem->trigger();
  EXPECT_EQ(FormBrush->brushIndex, 1);
  // The control must follow the list: moving the index alone would leave it with the previous
  // brush.
  EXPECT_EQ(kelm::AM()->control->BrushInfo()->name, L"b1");
  FormBrush->BrushPrevItem->trigger();
  EXPECT_EQ(FormBrush->brushIndex, 0);
}

TEST_F(BrushMenu, DuplicatePutsTheActiveCopyBeforeItsOriginal) {
  Start(10);
  FormBrush->brushIndex = 4;
  FormBrush->BrushCopyItem->trigger();
  ASSERT_EQ(FormBrush->brushList.size(), 11u);
  // The index stays 4 while the list grows, so it now names the copy; the original moves to 5 and
  // b5 to 6.
  EXPECT_EQ(FormBrush->brushIndex, 4);
  EXPECT_EQ(FormBrush->brushList[4].name, L"b4");
  EXPECT_EQ(FormBrush->brushList[5].name, L"b4");
  EXPECT_EQ(FormBrush->brushList[6].name, L"b5");
  EXPECT_EQ(kelm::AM()->control->BrushInfo()->name, L"b4");
  // Duplicating writes no list file.
  EXPECT_FALSE(fs::exists(settings_ / "brush.xml"));
}

TEST_F(BrushMenu, DeleteAsksThenKeepsTheIndexOrTakesTheNewLast) {
  struct Case {
    const char* what;
    int active;
    int answer;
    int size, after;
    const wchar_t* afterName;
  };
  // Of five brushes, deleting index 4 leaves 3 as the last valid index, so the active one drops to
  // it. Deleting index 2 keeps the number, which then names b3.
  const Case cases[] = {
      {"the last one", 4, kelm::NDialog::RESULT_OK, 4, 3, L"b3"},
      {"a middle one: the next follows", 2, kelm::NDialog::RESULT_OK, 4, 2, L"b3"},
      {"cancelled", 2, kelm::NDialog::RESULT_CANCEL, 5, 2, L"b2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have written this file, and the cancelled case relies on its absence.
    fs::remove(settings_ / "brush.xml");
    Start(5);
    FormBrush->brushIndex = c.active;
    // Queued before the trigger, since the question is asked and answered while the command runs.
    shim::Dialogs::PushResult(c.answer);
    FormBrush->BrushDeleteItem->trigger();
    ASSERT_EQ(int(FormBrush->brushList.size()), c.size);
    EXPECT_EQ(FormBrush->brushIndex, c.after);
    // The index alone can't tell a middle deletion from a cancel, as both end at 2; the name can,
    // being b3 after the one and b2 after the other.
    EXPECT_EQ(FormBrush->brushList[size_t(c.after)].name, c.afterName);
    // A deletion is written at once; the file names the new active entry.
    std::vector<kelm::CBrushInfo> read;
    std::vector<kelm::CBrushListGroup> groups;
    int index = -1, scroll = 0;
    const bool written = c.answer == kelm::NDialog::RESULT_OK;
    // The result of OpenList also serves as the check for the file: it must fail after a cancel,
    // when nothing was written.
    EXPECT_EQ(kelm::CDizovFileBrush::OpenList((settings_ / "brush.xml").wstring(), read, groups, &index, &scroll),
              written);
    if (written) {
      EXPECT_EQ(int(read.size()), c.size);
      EXPECT_EQ(index, c.after);
    }
    DestroyForms();
  }
  // The only brush deleted: nothing active and no file.
  Start(1);
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  FormBrush->BrushDeleteItem->trigger();
  EXPECT_TRUE(FormBrush->brushList.empty());
  EXPECT_EQ(FormBrush->brushIndex, -1);
  // Holds only because the last case above is the cancelled one, which leaves no brush.xml behind.
  // With a confirmed deletion as the last case, its file would still be there when this part
  // starts.
  EXPECT_FALSE(fs::exists(settings_ / "brush.xml"));
}

TEST_F(BrushMenu, ViewItemsSwitchThePreviewAndTheRowHeight) {
  Start(5);
  kelm::CDizovBrushListView& v = *FormBrush->listView;
  // The check marks are brought up to date by this call, made as the menu opens, so it comes
  // before each look at isChecked.
  FormBrush->ViewItemClick();
  EXPECT_TRUE(FormBrush->ViewBrushPreviewItem->isChecked());
  // Kept to compare with at the end: hiding the panel moves the list up to the menu, and showing
  // it again must bring back exactly this value.
  const int withPreview = v.Top();
  EXPECT_EQ(withPreview, FormBrush->MenuHeight() + FormBrush->PanelBrush->height());
  FormBrush->ViewBrushPreviewItem->trigger();
  EXPECT_FALSE(FormBrush->brushPreview);
  EXPECT_FALSE(FormBrush->PanelBrush->isVisible());
  EXPECT_EQ(v.Top(), FormBrush->MenuHeight());
  EXPECT_EQ(FormBrush->ListBox->y(), FormBrush->MenuHeight());
  FormBrush->ViewItemClick();
  EXPECT_FALSE(FormBrush->ViewBrushPreviewItem->isChecked());
  FormBrush->ViewBrushPreviewItem->trigger();
  EXPECT_EQ(v.Top(), withPreview);

  const struct {
    QAction* item;
    int mode, rowHeight;
  } modes[] = {{FormBrush->ViewBrushStringItem, 0, 20}, {FormBrush->ViewBrushThumbItem, 1, 35}};
  // Each item is checked by its effect on the list and by the marks, where exactly one of the two
  // may be set for the current mode.
  for (const auto& m : modes) {
    m.item->trigger();
    EXPECT_EQ(v.ViewMode(), m.mode);
    EXPECT_EQ(v.HL(), m.rowHeight);
    FormBrush->ViewItemClick();
    EXPECT_EQ(FormBrush->ViewBrushStringItem->isChecked(), m.mode == 0);
    EXPECT_EQ(FormBrush->ViewBrushThumbItem->isChecked(), m.mode == 1);
  }
}

TEST_F(BrushMenu, RightReleaseOpensTheGroupPopupForTheHeaderUnderIt) {
  // Groups g0 (holds b0), g1 (holds b1), g2 (empty); b2 in no group.
  struct Case {
    const char* what;
    int target;
    bool header;
    bool rename, del, upper, lower;
    int group;
  };
  // Rename needs a header under the mouse, and delete also needs the group to be empty, which only
  // g2 is. Up is off for the first group and down for the last. The brush row aims at b1, which
  // lies inside g1, and still yields no group.
  const Case cases[] = {
      {"first header, not empty", 0, true, true, false, false, true, 0},
      {"middle header", 1, true, true, false, true, true, 1},
      {"last header, empty", 2, true, true, true, true, false, 2},
      {"a brush row", 1, false, false, false, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(3, {0, 1, -1}, 3);
    const int y = RowY(c.target, c.header);
    ASSERT_GE(y, 0);
    // No case expects 7, so a matching group afterwards proves that the release has set it, even
    // where the result is -1.
    FormBrush->popupGroup = 7;
    Click(Qt::RightButton, 30, y);
    EXPECT_TRUE(FormBrush->PopupMenuBrush->isVisible());
    EXPECT_EQ(FormBrush->RenameGroupItem->isEnabled(), c.rename);
    EXPECT_EQ(FormBrush->DeleteGroupItem->isEnabled(), c.del);
    EXPECT_EQ(FormBrush->UpperGroupItem->isEnabled(), c.upper);
    EXPECT_EQ(FormBrush->LowerGroupItem->isEnabled(), c.lower);
    EXPECT_EQ(FormBrush->popupGroup, c.group);
    // Closed while its window still exists, before DestroyForms takes the window away.
    FormBrush->PopupMenuBrush->hide();
    DestroyForms();
  }
  // Below the last row: every item disabled, no group.
  Start(2);
  kelm::CDizovBrushListView& v = *FormBrush->listView;
  // Three pixels above the lower edge of the list area, which two rows don't reach.
  Click(Qt::RightButton, 30, v.Top() + v.ListSurface().Height() - 3);
  EXPECT_TRUE(FormBrush->PopupMenuBrush->isVisible());
  for (QAction* a : {FormBrush->RenameGroupItem, FormBrush->DeleteGroupItem, FormBrush->UpperGroupItem,
                     FormBrush->LowerGroupItem}) {
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  }
  EXPECT_EQ(FormBrush->popupGroup, -1);
  FormBrush->PopupMenuBrush->hide();
  // A left release opens no popup.
  Click(Qt::LeftButton, 30, RowY(1, false));
  EXPECT_FALSE(FormBrush->PopupMenuBrush->isVisible());
}

TEST_F(BrushMenu, DraggingPastAnEdgeScrollsARowAtATime) {
  Start(40);
  kelm::CDizovBrushListView& v = *FormBrush->listView;
  // Forty brushes must overflow the window; with the bar disabled there would be nothing to scroll
  // and the later checks would say nothing.
  ASSERT_TRUE(FormBrush->ScrollBarY->isEnabled());
  const int bottom = v.Top() + v.ListSurface().Height();
  kelm::SetCursorPosSource(BrushMenuCursor);
  // Takes a height in window coordinates and stores the screen point, the form in which a cursor
  // source answers.
  const auto at = [](int y) { gBrushMenuCursor = FormBrush->mapToGlobal(QPoint(30, y)); };
  // Three rows down leaves room to scroll in both directions.
  FormBrush->ScrollBarY->setValue(3 * v.HL());

  // No drag: the edge does nothing.
  at(bottom + 10);
  FormBrush->AutoScroll();
  EXPECT_EQ(FormBrush->ScrollBarY->value(), 3 * v.HL());

  const int y = v.Top() + v.HL() / 2;
  Mouse(FormBrush, QEvent::MouseButtonPress, 30, y, Qt::LeftButton, Qt::LeftButton);
  // The press is what lets the scroll run: the same cursor position had no effect before it.
  ASSERT_TRUE(v.Pressed());
  // Traced from row 3: two ticks below the list give 4 and 5, a tick inside it holds 5, and two
  // ticks above it give 4 and 3. One tick moves one row, however far out the cursor is.
  const struct {
    int cursorY;
    int pos;
  } steps[] = {{bottom + 10, 4}, {bottom + 10, 5}, {y, 5}, {v.Top() - 5, 4}, {v.Top() - 5, 3}};
  for (const auto& s : steps) {
    at(s.cursorY);
    // The frame's 50 ms watch drives the scroll.
    MainForm->TimerWatchTimer(MainForm);
    EXPECT_EQ(FormBrush->ScrollBarY->value(), s.pos * v.HL()) << s.cursorY;
  }
  // Never above the top.
  FormBrush->ScrollBarY->setValue(0);
  // The cursor still stands above the list from the last step and the drag goes on, so only the
  // lower limit of 0 stops this call.
  FormBrush->AutoScroll();
  EXPECT_EQ(FormBrush->ScrollBarY->value(), 0);
  // Hidden, or in pattern mode: no scroll.
  at(bottom + 10);
  FormBrush->ChangeMode(1);
  FormBrush->AutoScroll();
  EXPECT_EQ(FormBrush->ScrollBarY->value(), 0);
  // Back in brush mode before hiding, so that the next check depends on the hidden window alone.
  // The cursor waits below the list, where a shown window would scroll to row 1.
  FormBrush->ChangeMode(0);
  FormBrush->hide();
  FormBrush->AutoScroll();
  EXPECT_EQ(FormBrush->ScrollBarY->value(), 0);
  // Ends the drag begun above, so that no press is left over at the end of the test.
  Mouse(FormBrush, QEvent::MouseButtonRelease, 30, y, Qt::LeftButton, Qt::NoButton);
}

TEST_F(BrushMenu, ThePreviewBoxOpensThePropertiesOfTheActiveBrush) {
  CreateForms();
  RecordingBrushForm form(nullptr);
  // This form is made by hand beside those from CreateForms, so its creation and resize handlers
  // are called directly too.
  form.FormCreate(&form);
  form.show();
  form.resize(220, 320);
  form.FormResize(&form);
  QCoreApplication::processEvents();
  ASSERT_GE(form.brushIndex, 0);
  // The box's geometry is relative to the panel, so the panel's position is added to get the
  // window coordinates that Mouse takes.
  const QPoint box = form.PanelBrush->pos() + form.PaintBoxBrush->geometry().center();
  Mouse(&form, QEvent::MouseMove, box.x(), box.y(), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(form.cursor().shape(), Qt::PointingHandCursor);
  const int before = form.brushIndex;
  Mouse(&form, QEvent::MouseButtonPress, box.x(), box.y(), Qt::LeftButton, Qt::LeftButton);
  Mouse(&form, QEvent::MouseButtonRelease, box.x(), box.y(), Qt::LeftButton, Qt::NoButton);
  // A press and a release together must open the properties once, not once for each event.
  EXPECT_EQ(form.calls, std::vector<std::wstring>{L"property"});
  EXPECT_EQ(form.brushIndex, before);

  // The gear at the right end of a row and a double click on a row open them too; a left click
  // on the row's name and a right release on the gear do not.
  kelm::CDizovBrushListView& v = *form.listView;
  // Middle of the active brush's row: its place in the display order times the row height, plus
  // half a row, less the scrolled distance. With order 2, height 20 and no scroll that is 50 below
  // the list's top.
  const int rowY = v.Top() + v.IndexToOrder(before) * v.HL() + v.HL() / 2 - v.BarPos();
  const int gearX = v.GearLeft() + 3;
  struct Case {
    const char* what;
    QEvent::Type type;
    Qt::MouseButton button;
    int x, y;
    bool opens;
  };
  const Case cases[] = {
      {"gear", QEvent::MouseButtonRelease, Qt::LeftButton, gearX, rowY, true},
      {"name", QEvent::MouseButtonRelease, Qt::LeftButton, 30, rowY, false},
      {"gear, right button", QEvent::MouseButtonRelease, Qt::RightButton, gearX, rowY, false},
      {"double click", QEvent::MouseButtonDblClick, Qt::LeftButton, 30, rowY, true},
  };
  // The events carry their own position, but the window may also ask for the cursor, so both are
  // set to the same point for each case.
  kelm::SetCursorPosSource(BrushMenuCursor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.calls.clear();
    gBrushMenuCursor = form.mapToGlobal(QPoint(c.x, c.y));
    // The double click is sent as a single event with no press or release around it, so the one
    // recorded call can come only from its own handler.
    if (c.type == QEvent::MouseButtonDblClick) {
      Mouse(&form, c.type, c.x, c.y, c.button, c.button);
    } else {
      Mouse(&form, QEvent::MouseButtonPress, c.x, c.y, c.button, c.button);
      Mouse(&form, c.type, c.x, c.y, c.button, Qt::NoButton);
    }
    EXPECT_EQ(form.calls.size(), c.opens ? 1u : 0u);
    // A right release opens the group popup, which would otherwise stay open into the next case.
    form.PopupMenuBrush->hide();
  }

  // No active brush: the "no" cursor, and a press opens nothing.
  form.calls.clear();
  form.brushIndex = -1;
  // The cursor shape is chosen on a mouse move, so changing the index isn't enough; a new move has
  // to be sent.
  Mouse(&form, QEvent::MouseMove, box.x(), box.y(), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(form.cursor().shape(), Qt::ForbiddenCursor);
  Mouse(&form, QEvent::MouseButtonPress, box.x(), box.y(), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(form.calls.empty());
}

TEST_F(BrushMenu, ADroppedFileGoesByItsExtensionOnlyTheFirst) {
  struct Case {
    std::vector<QString> files;
    std::vector<std::wstring> calls;
  };
  // The paths needn't exist, because the overrides only record them. The extension is matched in
  // any case while the path keeps its spelling, and whatever is neither a script nor a brush file
  // is treated as a bitmap, even without an extension.
  const Case cases[] = {
      {{"/tmp/a.bs"}, {L"script /tmp/a.bs"}},
      {{"/tmp/A.BS"}, {L"script /tmp/A.BS"}},
      {{"/tmp/b.Vlb"}, {L"vlb /tmp/b.Vlb"}},
      {{"/tmp/c.png"}, {L"bitmap /tmp/c.png"}},
      {{"/tmp/noext"}, {L"bitmap /tmp/noext"}},
      {{"/tmp/d.bs", "/tmp/e.vlb", "/tmp/f.png"}, {L"script /tmp/d.bs"}},
  };
  CreateForms();
  RecordingBrushForm form(nullptr);
  form.resize(220, 320);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front().toStdString());
    form.calls.clear();
    // Both events hold only a pointer to this object, so it has to live until the drop has been
    // handled.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : c.files) urls.push_back(QUrl::fromLocalFile(f));
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(30, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(30, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    // Comparing the whole list also shows that the second and third files of the last case were
    // ignored.
    EXPECT_EQ(form.calls, c.calls);
  }
  // Pattern mode takes no brush file.
  form.calls.clear();
  // The mode is set directly and DropFiles called without an event, so the refusal is shown to lie
  // in DropFiles itself.
  form.windowMode = 1;
  form.DropFiles({L"/tmp/a.bs"});
  EXPECT_TRUE(form.calls.empty());
}

}  // namespace
}  // namespace app_test
