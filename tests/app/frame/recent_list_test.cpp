// The frame's recent files and folders: what opens, saves and projects add, and reopening a
// file, opening the chooser in a folder or saving into one from the lists.
#include <QImage>

#include <fstream>

#include "kelm/base/file.h"
#include "tests/app/open_save_fixture.h"

namespace app_test {
namespace {

using RecentList = OpenSaveFixture;

// A small PNG that opens into a document.
std::wstring RecentPng(const std::wstring& path) {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(0xFF336699u);
  EXPECT_TRUE(image.save(QString::fromStdWString(path), "PNG"));
  return path;
}

std::vector<std::wstring> RecentEntries(const kelm::CMRU& list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list.Num(); ++i) out.push_back(list.Get(i));
  return out;
}

TEST_F(RecentList, OpensAddTheFileAndItsFolderWithoutTheSeparator) {
  // Seventeen different files opened: the newest sixteen stay, the first has dropped out. Their
  // one folder is one entry, without a trailing separator.
  std::vector<std::wstring> files;
  for (int i = 0; i < 17; ++i) files.push_back(RecentPng(Doc(L"f" + std::to_wstring(i) + L".png")));
  for (const std::wstring& f : files) {
    ASSERT_TRUE(MainForm->OpenProject(f, true, false));
    CloseAll();
  }
  ASSERT_EQ(MainForm->MRUFile.Num(), 16);
  EXPECT_EQ(MainForm->MRUFile.Get(0), files[16]);
  EXPECT_EQ(MainForm->MRUFile.Get(15), files[1]);
  EXPECT_FALSE(MainForm->MRUFile.Exists(files[0]));
  const std::wstring folder = Doc(L"").substr(0, Doc(L"").size() - 1);
  EXPECT_EQ(RecentEntries(MainForm->MRUFolder), std::vector<std::wstring>{folder});

  // The same path twice is one entry; two paths that differ in case are two.
  const std::wstring upper = RecentPng(Doc(L"F3.png"));
  ASSERT_TRUE(MainForm->OpenProject(upper, true, false));
  ASSERT_TRUE(MainForm->OpenProject(files[3], true, false));
  CloseAll();
  EXPECT_EQ(MainForm->MRUFile.Get(0), files[3]);
  EXPECT_EQ(MainForm->MRUFile.Get(1), upper);
  EXPECT_EQ(MainForm->MRUFile.Num(), 16);

  // A save adds its file and folder the same way; a root folder keeps its one separator.
  TMDIChild* w = NewDoc(4, 4);
  const std::wstring saved = Doc(L"sub/saved.vlp");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdWString(Doc(L"sub"))));
  ASSERT_TRUE(w->SaveCanvas(saved.c_str(), nullptr, true));
  EXPECT_EQ(MainForm->MRUFile.Get(0), saved);
  EXPECT_EQ(MainForm->MRUFolder.Get(0), Doc(L"sub"));
  MainForm->AddRecent(L"/top.vlp");
  EXPECT_EQ(MainForm->MRUFolder.Get(0), L"/");
}

TEST_F(RecentList, ReopeningMovesOnlyTheEntriesBeforeIt) {
  std::vector<std::wstring> order;
  for (int i = 7; i >= 0; --i) MainForm->MRUFile.Add(RecentPng(Doc(L"r" + std::to_wstring(i) + L".png")));
  order = RecentEntries(MainForm->MRUFile);
  ASSERT_EQ(order.size(), 8u);

  ASSERT_TRUE(MainForm->OpenMRUFile(5));
  ASSERT_EQ(Windows(), 1);
  EXPECT_EQ(MainForm->AC()->ac->Core()->FileName(), order[5]);
  const std::vector<std::wstring> want = {order[5], order[0], order[1], order[2],
                                          order[3], order[4], order[6], order[7]};
  EXPECT_EQ(RecentEntries(MainForm->MRUFile), want);

  // Position 0 changes nothing; outside the list nothing happens, no box.
  CloseAll();
  ASSERT_TRUE(MainForm->OpenMRUFile(0));
  EXPECT_EQ(RecentEntries(MainForm->MRUFile), want);
  for (const int i : {-1, 8, 16}) EXPECT_FALSE(MainForm->OpenMRUFile(i)) << i;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(RecentList, UnsupportedAndMissingEntriesSaySoAndStay) {
  struct Case {
    std::wstring path;
    std::wstring text;
  };
  const Case cases[] = {
      {Doc(L"doc.vlibin"), L"Unsupported filename extension"},
      {Doc(L"notes.TXT"), L"Unsupported filename extension"},
      {Doc(L"gone.png"), Doc(L"gone.png") + L"\n\nFile does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromStdWString(c.path).toStdString());
    // The refused types exist on disk: the extension alone refuses them, before any open.
    if (c.text.find(L"Unsupported") == 0) {
      std::ofstream(QString::fromStdWString(c.path).toStdString()) << "x";
    }
    MainForm->MRUFile.Add(c.path);
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
    EXPECT_FALSE(MainForm->OpenMRUFile(0));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], c.text);
    EXPECT_EQ(shim::Dialogs::Log().size(), 1u);  // no chooser
    EXPECT_EQ(MainForm->MRUFile.Get(0), c.path);
    EXPECT_EQ(Windows(), 0);
  }
}

TEST_F(RecentList, FoldersOpenTheChooserThereOrSaveIntoThem) {
  const std::wstring older = Doc(L"older");
  const std::wstring newer = Doc(L"newer");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdWString(older)));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdWString(newer)));
  MainForm->MRUFolder.Add(older);
  MainForm->MRUFolder.Add(newer);

  // Without a document nothing is saved and nothing asks.
  EXPECT_FALSE(MainForm->SaveMRUFolder(0));
  EXPECT_FALSE(MainForm->OpenMRUFolder(2));
  EXPECT_FALSE(MainForm->OpenMRUFolder(-1));
  EXPECT_TRUE(shim::Dialogs::Log().empty());

  // The open chooser starts in the entry; what it opens is the result.
  const std::wstring picture = RecentPng(older + L"/p.png");
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kOpenFile);
    EXPECT_EQ(r.folder.toStdWString(), older);
    r.fileName = QString::fromStdWString(picture);
    return 1;
  });
  EXPECT_TRUE(MainForm->OpenMRUFolder(1));
  ASSERT_EQ(Windows(), 1);
  shim::Dialogs::Push([](shim::DialogRequest&) { return 0; });
  EXPECT_FALSE(MainForm->OpenMRUFolder(0));

  // The open moved its folder to the front.
  ASSERT_EQ(RecentEntries(MainForm->MRUFolder), (std::vector<std::wstring>{older, newer}));
  // Saving into a folder: the save chooser starts there, and the save's result comes back.
  const std::wstring target = newer + L"/copy.vlp";
  MainForm->AC()->ac->Core()->SetFileName(L"Untitled");
  EXPECT_FALSE(MainForm->SaveMRUFolder(2));
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
    EXPECT_EQ(r.folder.toStdWString(), newer);
    r.fileName = QString::fromStdWString(target);
    return 1;
  });
  EXPECT_TRUE(MainForm->SaveMRUFolder(1));
  EXPECT_TRUE(kelm::IsFileExists(target));
  EXPECT_EQ(MainForm->AC()->ac->Core()->FileName(), target);
  shim::Dialogs::Push([](shim::DialogRequest&) { return 0; });
  EXPECT_FALSE(MainForm->SaveMRUFolder(0));
}

}  // namespace
}  // namespace app_test
