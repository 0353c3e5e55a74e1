// The brush window's commands that go through dialogs: new brushes of every kind through the
// design dialog, the group commands, brush files exported and imported, and dropped files, with
// the warnings each failure shows and the list files written at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/dialogs/prompt_wins.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_design.h"
#include "app/frame/main_form.h"
#include "app/translation/main_text.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/file/brush_list_file.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "tests/app/brush_list_setup.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/python_oracle.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

std::string CommandFileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void CommandWrite(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class BrushCommands : public velmio_test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    root_ = fs::path(xdg_->Root().toStdString());
  }
  void TearDown() override {
    kelm::AM()->tool->SetBrushPen();
    shim::Dialogs::ClearScripts();
    FrameTest::TearDown();
  }

  // The brush list as n pens b0... (brush i in group groupOf[i]) with `groups` groups g0...,
  // brush `active` active.
  void Start(int n, int active, const std::vector<int>& groupOf = {}, int groups = 0) {
    FillBrushList(n, groupOf, groups);
    FormBrush->brushIndex = active;
    FormBrush->SetBrushView(0);
    fs::remove(fs::path(FormBrush->BrushFilePath()));
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> out;
    for (const kelm::CBrushInfo& b : FormBrush->brushList) out.push_back(b.name);
    return out;
  }
  std::vector<int> Groups() const {
    std::vector<int> out;
    for (const kelm::CBrushInfo& b : FormBrush->brushList) out.push_back(b.group);
    return out;
  }
  // The next design dialog: its name field set (when given), then the result.
  static void AnswerDesign(const wchar_t* name, int result) {
    shim::Dialogs::Push([name, result](shim::DialogRequest& r) {
      auto* f = dynamic_cast<TFormBrushDesign*>(r.form);
      EXPECT_NE(f, nullptr);
      if (f != nullptr && name != nullptr) f->EditName->setText(QString::fromWCharArray(name));
      return result;
    });
  }
  // The next name dialog: its preset checked, the text typed, then the result.
  static void AnswerName(const wchar_t* preset, const wchar_t* typed, int result) {
    shim::Dialogs::Push([=](shim::DialogRequest& r) {
      auto* f = dynamic_cast<TFormName*>(r.form);
      EXPECT_NE(f, nullptr);
      if (f == nullptr) return result;
      EXPECT_EQ(f->EditName->text().toStdWString(), preset);
      f->EditName->setText(QString::fromWCharArray(typed));
      return result;
    });
  }
  // The next message box: its text kept.
  static void AnswerMessage(std::wstring* text) {
    shim::Dialogs::Push([text](shim::DialogRequest& r) {
      EXPECT_EQ(r.kind, shim::DialogRequest::kMessage);
      *text = r.text.toStdWString();
      return int(kelm::NDialog::RESULT_OK);
    });
  }
  // The next file chooser answers with these paths (none: cancelled).
  static void AnswerFiles(const std::vector<fs::path>& paths) {
    shim::Dialogs::Push([paths](shim::DialogRequest& r) {
      if (paths.empty()) return 0;
      r.fileName = QString::fromStdWString(paths.front().wstring());
      for (const fs::path& p : paths) r.fileNames << QString::fromStdWString(p.wstring());
      return 1;
    });
  }
  fs::path WriteTip(const std::string& name, int side) {
    const fs::path p = root_ / name;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    EXPECT_TRUE(image.save(QString::fromStdString(p.string())));
    return p;
  }

  fs::path root_;
};

TEST_F(BrushCommands, NewBrushesGoAfterTheActiveOneInItsGroup) {
  struct Case {
    const char* what;
    int active;
    bool eraserTool;
    int result;
    std::vector<std::wstring> names;
    std::vector<int> groups;
    int activeAfter;
  };
  const Case cases[] = {
      {"after the middle one", 1, false, shim::mrOk, {L"b0", L"b1", L"new", L"b2"}, {-1, 0, 0, 1}, 2},
      {"after the last one", 2, false, shim::mrOk, {L"b0", L"b1", L"b2", L"new"}, {-1, 0, 1, 1}, 3},
      {"none active: at the end", -1, false, shim::mrOk, {L"b0", L"b1", L"b2", L"new"}, {-1, 0, 1, -1}, 3},
      {"cancelled", 1, false, shim::mrCancel, {L"b0", L"b1", L"b2"}, {-1, 0, 1}, 1},
      {"eraser tool", 0, true, shim::mrOk, {L"b0", L"Eraser", L"b1", L"b2"}, {-1, -1, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(3, c.active, {-1, 0, 1}, 2);
    if (c.eraserTool) kelm::AM()->tool->SetBrushEraser();
    // The eraser keeps its name; the others are named in the dialog.
    AnswerDesign(c.eraserTool ? nullptr : L"new", c.result);
    FormBrush->BrushAddItemClick();
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(Groups(), c.groups);
    EXPECT_EQ(FormBrush->brushIndex, c.activeAfter);
    // An added brush is written at once.
    std::vector<kelm::CBrushInfo> read;
    std::vector<kelm::CBrushListGroup> groups;
    int index = -1, scroll = 0;
    const bool written = kelm::CDizovFileBrush::OpenList(FormBrush->BrushFilePath(), read, groups, &index, &scroll);
    EXPECT_EQ(written, c.result == shim::mrOk);
    if (written) {
      EXPECT_EQ(read.size(), c.names.size());
    }
    if (c.eraserTool) {
      EXPECT_EQ(FormBrush->brushList[size_t(c.activeAfter)].Type(), kelm::BRUSH_ERASE);
    }
    kelm::AM()->tool->SetBrushPen();
  }
}

TEST_F(BrushCommands, BitmapAndScriptBrushesAndTheirFailures) {
  const fs::path tip = WriteTip("tip.png", 16);
  // A tip document wider than 2048 pixels is refused before anything is copied.
  const fs::path wide = root_ / "wide.vlp";
  {
    std::unique_ptr<kelm::CDizovEngine> doc(kelm::AM()->CreateCore());
    doc->Initialize(2049, 1);
    kelm::CVLISaveInfo info;
    ASSERT_TRUE(kelm::CDizovFileVLP::Save(doc.get(), wide.wstring(), &info)) << info.error;
  }
  const fs::path good = root_ / "good.bs";
  CommandWrite(good, "function main(x, y, p)\n  return 1\nend\nfunction last() end\n");
  const fs::path broken = root_ / "broken.BS";
  CommandWrite(broken, "function main(x, y, p)\n  if then\nend\n");
  Start(2, 0);

  // The image copied under a free name, the brush named after it, type bitmap.
  fs::create_directories(fs::path(FormBrush->BrushBitmapFolder()));
  CommandWrite(fs::path(FormBrush->BrushBitmapFolder()) / "tip.png", "taken");
  AnswerFiles({tip});
  AnswerDesign(nullptr, shim::mrOk);
  FormBrush->BrushAddBitmapItem->trigger();
  ASSERT_EQ(FormBrush->brushList.size(), 3u);
  const kelm::CBrushInfo& added = FormBrush->brushList[1];
  EXPECT_EQ(added.name, L"tip");
  EXPECT_EQ(added.Type(), kelm::BRUSH_BITMAP);
  EXPECT_EQ(added.unified.stroke[0].tips[0].File(), L"tip_2.png");
  EXPECT_EQ(CommandFileBytes(fs::path(FormBrush->BrushBitmapFolder()) / "tip_2.png"), CommandFileBytes(tip));

  // Cancelled from the menu: the copy goes again; dropped: it stays.
  AnswerFiles({tip});
  AnswerDesign(nullptr, shim::mrCancel);
  FormBrush->BrushAddBitmapItem->trigger();
  EXPECT_FALSE(fs::exists(fs::path(FormBrush->BrushBitmapFolder()) / "tip_3.png"));
  AnswerDesign(nullptr, shim::mrCancel);
  FormBrush->DropFiles({tip.wstring()});
  EXPECT_TRUE(fs::exists(fs::path(FormBrush->BrushBitmapFolder()) / "tip_3.png"));
  EXPECT_EQ(FormBrush->brushList.size(), 3u);

  // Failures add nothing: the warnings name what failed.
  struct Failure {
    const char* what;
    std::function<void()> act;
    std::wstring first, names;
    fs::path chosen;  // the file chooser's answer, asked before the warning
  };
  const Failure failures[] = {
      {"tip document too large", [&] { FormBrush->DropFiles({wide.wstring()}); }, BrushStr(24), L"", {}},
      {"missing image", [&] { FormBrush->DropFiles({(root_ / "none.png").wstring()}); }, L"", L"", {}},
      {"broken script dropped", [&] { FormBrush->DropFiles({broken.wstring()}); }, BrushStr(12),
       L"\n\nbroken.BS\n\n", {}},
      {"broken script from the menu", [&] { FormBrush->BrushAddScriptItem->trigger(); }, BrushStr(12),
       L"\n\n" + broken.wstring() + L"\n\n", broken},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    std::wstring text;
    if (!f.chosen.empty()) AnswerFiles({f.chosen});
    if (!f.first.empty()) AnswerMessage(&text);
    f.act();
    EXPECT_EQ(FormBrush->brushList.size(), 3u);
    EXPECT_EQ(text.rfind(f.first, 0), 0u) << std::string(text.begin(), text.end());
    if (!f.names.empty()) {
      EXPECT_NE(text.find(f.names), std::wstring::npos);
      // The engine's message follows.
      EXPECT_GT(text.size(), f.first.size() + f.names.size());
    }
  }
  EXPECT_EQ(shim::Dialogs::Pending(), 0);

  // A working script from the menu: type script, named after the file, copied into the script
  // folder under a free name since it was given by its full path.
  fs::create_directories(fs::path(FormBrush->BrushScriptFolder()));
  CommandWrite(fs::path(FormBrush->BrushScriptFolder()) / "good.bs", "other");
  AnswerFiles({good});
  AnswerDesign(nullptr, shim::mrOk);
  FormBrush->BrushAddScriptItem->trigger();
  ASSERT_EQ(FormBrush->brushList.size(), 4u);
  const kelm::CBrushInfo& script = FormBrush->brushList[size_t(FormBrush->brushIndex)];
  EXPECT_EQ(script.Type(), kelm::BRUSH_PROGRAM);
  EXPECT_EQ(script.name, L"good");
  EXPECT_EQ(script.property.scriptFile, L"good_2.bs");
  EXPECT_EQ(CommandFileBytes(fs::path(FormBrush->BrushScriptFolder()) / "good_2.bs"), CommandFileBytes(good));
  // Stored again with its bare name, it is not copied once more.
  AnswerDesign(nullptr, shim::mrOk);
  EXPECT_TRUE(FormBrush->PropPopupBrush());
  EXPECT_EQ(FormBrush->brushList[size_t(FormBrush->brushIndex)].property.scriptFile, L"good_2.bs");
  EXPECT_FALSE(fs::exists(fs::path(FormBrush->BrushScriptFolder()) / "good_3.bs"));
  // Dropped in capitals, it takes the drop's defaults.
  const fs::path caps = root_ / "CAPS.BS";
  fs::copy_file(good, caps);
  AnswerDesign(nullptr, shim::mrCancel);
  FormBrush->DropFiles({caps.wstring()});
  EXPECT_EQ(FormBrushDesign->brushInfo.Type(), kelm::BRUSH_PROGRAM);
  EXPECT_EQ(FormBrushDesign->brushInfo.name, L"CAPS");
  EXPECT_EQ(FormBrush->brushList.size(), 4u);
}

TEST_F(BrushCommands, GroupCommandsAddRenameDeleteAndMove) {
  // Brushes x (group 0) and y (group 1), z (group 2).
  Start(3, 0, {0, 1, 2}, 3);
  AnswerName(L"Group", L"added", shim::mrOk);
  FormBrush->BrushAddGroupItem->trigger();
  ASSERT_EQ(FormBrush->brushGroups.size(), 4u);
  EXPECT_EQ(FormBrush->brushGroups[3].name, L"added");
  EXPECT_TRUE(FormBrush->brushGroups[3].expand);
  AnswerName(L"Group", L"not", shim::mrCancel);
  FormBrush->BrushAddGroupItem->trigger();
  EXPECT_EQ(FormBrush->brushGroups.size(), 4u);

  FormBrush->popupGroup = 1;
  AnswerName(L"g1", L"", shim::mrOk);
  FormBrush->RenameGroupItem->trigger();
  EXPECT_EQ(FormBrush->brushGroups[1].name, L"");
  FormBrush->brushGroups[1].name = L"g1";

  struct Move {
    const char* what;
    int group;
    QAction* item;
    std::vector<std::wstring> order;
    std::vector<int> groups;
  };
  const Move moves[] = {
      {"first down", 0, FormBrush->LowerGroupItem, {L"g1", L"g0", L"g2", L"added"}, {1, 0, 2}},
      {"second up", 1, FormBrush->UpperGroupItem, {L"g0", L"g1", L"g2", L"added"}, {0, 1, 2}},
      {"first up: nothing", 0, FormBrush->UpperGroupItem, {L"g0", L"g1", L"g2", L"added"}, {0, 1, 2}},
      {"last down: nothing", 3, FormBrush->LowerGroupItem, {L"g0", L"g1", L"g2", L"added"}, {0, 1, 2}},
      {"third down", 2, FormBrush->LowerGroupItem, {L"g0", L"g1", L"added", L"g2"}, {0, 1, 3}},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    FormBrush->popupGroup = m.group;
    m.item->setEnabled(true);
    m.item->trigger();
    std::vector<std::wstring> order;
    for (const kelm::CBrushListGroup& g : FormBrush->brushGroups) order.push_back(g.name);
    EXPECT_EQ(order, m.order);
    EXPECT_EQ(Groups(), m.groups);
    // The popup's group stays after the command.
    EXPECT_EQ(FormBrush->popupGroup, m.group);
  }
  // Deleting the empty group 2 lowers the brushes of the groups above it.
  FormBrush->popupGroup = 2;
  FormBrush->DeleteGroupItem->setEnabled(true);
  FormBrush->DeleteGroupItem->trigger();
  ASSERT_EQ(FormBrush->brushGroups.size(), 3u);
  EXPECT_EQ(FormBrush->brushGroups[2].name, L"g2");
  EXPECT_EQ(Groups(), (std::vector<int>{0, 1, 2}));
  FormBrush->popupGroup = -1;
  FormBrush->DeleteGroupItem->trigger();
  EXPECT_EQ(FormBrush->brushGroups.size(), 3u);
  // No group command writes the list file.
  EXPECT_FALSE(fs::exists(fs::path(FormBrush->BrushFilePath())));
}

TEST_F(BrushCommands, BrushFilesExportAndImportBack) {
  Start(1, 0);
  // A bitmap brush with its tip in the bitmap folder.
  fs::create_directories(fs::path(FormBrush->BrushBitmapFolder()));
  const fs::path tip = WriteTip("dots.png", 8);
  fs::copy_file(tip, fs::path(FormBrush->BrushBitmapFolder()) / "dots.png");
  kelm::CBrushInfo& b = FormBrush->brushList[0];
  b.SetBitmap();
  b.name = L"dots";
  b.unified.stroke[0].tips[0].SetFile(L"dots.png");
  b.SetSize(37, true);
  b.opacity = 0.45;
  b.correction = 7;
  FormBrush->SetCurrentBrush();

  const fs::path file = root_ / "dots.vlb";
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
    EXPECT_TRUE(r.confirmOverwrite);
    EXPECT_EQ(r.fileName, QStringLiteral("dots"));
    EXPECT_TRUE(r.filter.contains(QStringLiteral("velmio+ Brush Format")));
    r.fileName = QString::fromStdWString(file.wstring());
    return 1;
  });
  FormBrush->BrushExportItem->trigger();
  ASSERT_TRUE(fs::exists(file));

  // A failed export is reported with the path.
  std::wstring text;
  AnswerFiles({root_ / "no" / "such" / "x.vlb"});
  AnswerMessage(&text);
  FormBrush->BrushExportItem->trigger();
  EXPECT_EQ(text.rfind(MainStr(46), 0), 0u);
  EXPECT_NE(text.find((root_ / "no" / "such" / "x.vlb").wstring()), std::wstring::npos);

  // Imported back twice in one choice: two brushes appended, the last active, the tip under a
  // free name with the same bytes, the list file written.
  const fs::path truncated = root_ / "cut.vlb";
  const std::string whole = CommandFileBytes(file);
  CommandWrite(truncated, whole.substr(0, 10));
  // The tip in the folder changed since: the imports carry the exported bytes under free names.
  CommandWrite(fs::path(FormBrush->BrushBitmapFolder()) / "dots.png", "changed");
  AnswerFiles({file, file});
  FormBrush->BrushImportItem->trigger();
  ASSERT_EQ(FormBrush->brushList.size(), 3u);
  EXPECT_EQ(FormBrush->brushIndex, 2);
  for (size_t i : {1u, 2u}) {
    const kelm::CBrushInfo& r = FormBrush->brushList[i];
    EXPECT_EQ(r.name, L"dots");
    EXPECT_EQ(r.Type(), kelm::BRUSH_BITMAP);
    EXPECT_DOUBLE_EQ(r.size, 37);
    EXPECT_DOUBLE_EQ(r.opacity, 0.45);
    EXPECT_EQ(r.correction, 7);
    const std::wstring copy = r.unified.stroke[0].tips[0].File();
    EXPECT_NE(copy, L"dots.png");
    EXPECT_EQ(CommandFileBytes(fs::path(FormBrush->BrushBitmapFolder()) / copy), CommandFileBytes(tip));
  }
  EXPECT_NE(FormBrush->brushList[1].unified.stroke[0].tips[0].File(),
            FormBrush->brushList[2].unified.stroke[0].tips[0].File());
  std::string out;
  const std::string listFile = fs::path(FormBrush->BrushFilePath()).string();
  if (velmio::testing_python::RunPython("import xml.etree.ElementTree as E\nr = E.parse('" + listFile +
                                            "').getroot()\nprint(sum(1 for e in r.iter() if e.get('name') == 'dots'))\n",
                                        &out)) {
    EXPECT_EQ(out, "3\n");  // the exported brush and its two copies
  }

  // A truncated file adds nothing, says so with its name and writes no list file.
  fs::remove(fs::path(FormBrush->BrushFilePath()));
  text.clear();
  AnswerMessage(&text);
  FormBrush->DropFiles({truncated.wstring()});
  EXPECT_EQ(FormBrush->brushList.size(), 3u);
  EXPECT_EQ(FormBrush->brushIndex, 2);
  EXPECT_EQ(text, BrushStr(20) + L"\n\ncut.vlb");
  EXPECT_FALSE(fs::exists(fs::path(FormBrush->BrushFilePath())));

  // Only local files are taken from a drop.
  QMimeData mime;
  mime.setUrls({QUrl(QStringLiteral("https://example.com/dots.vlb"))});
  QDropEvent drop(QPointF(30, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(FormBrush, &drop);
  EXPECT_EQ(FormBrush->brushList.size(), 3u);
  // A dropped brush file is imported and written at once.
  QMimeData local;
  local.setUrls({QUrl::fromLocalFile(QString::fromStdWString(file.wstring()))});
  QDragEnterEvent enter(QPoint(30, 100), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(FormBrush, &enter);
  QDropEvent localDrop(QPointF(30, 100), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(FormBrush, &localDrop);
  EXPECT_EQ(FormBrush->brushList.size(), 4u);
  EXPECT_TRUE(fs::exists(fs::path(FormBrush->BrushFilePath())));
}

}  // namespace
}  // namespace app_test
