// The brush window's pattern mode: the folders a first start makes, the listing of a folder with
// its cache files (checked against Pillow and numpy), the file and folder commands with names
// outside ASCII, the names that must not leave the pattern root, the view modes and the depth
// test of pattern files made by ImageMagick.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>
#include <QKeyEvent>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "app/windows/form_texture_property.h"
#include "app/dialogs/texture_name_win.h"
#include "app/translation/window_text.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_8.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

// An opaque w x h picture whose every pixel differs from its neighbours, saved in a format
// chosen by the name's suffix.
void PatWriteImage(const fs::path& file, int w, int h, int seed = 0) {
  // Red grows by 37 per column and green by 59 per row, both modulo 256, so neighbours differ;
  // with seed 0 the pixel (1, 1) is (37, 59, 1). The seed shifts all three channels, to tell
  // pictures of one size apart.
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      image.setPixel(x, y, qRgba((x * 37 + seed) & 255, (y * 59 + seed) & 255, (x * y + seed) & 255, 255));
    }
  }
  ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
}

// Fixture for the pattern mode of the global brush window. Tests put files directly into the
// folders below Root(), then select a folder, which lists it and makes its caches, and look at
// both the window's lists and the disk.
class PatternWindow : public MdiFixture {
 protected:
  fs::path Root() const { return fs::path(kelm::FileSystemPath(FormBrush->PatternRoot())); }
  // Selects a folder as the combo box does.
  void SelectFolder(const std::wstring& name) {
    const int i = FormBrush->ComboBoxPattern->findText(QString::fromStdWString(name));
    // A missing folder ends only this helper. The test goes on with the folder selected before.
    ASSERT_GE(i, 0);
    FormBrush->ComboBoxPattern->setCurrentIndex(i);
    // The handler is called after the index is set, since it lists whichever folder the combo box
    // shows. Selecting the current folder again therefore works as a refresh.
    FormBrush->ComboBoxPatternSelect();
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const kelm::CTextureInfo& t : FormBrush->textures) names.push_back(t.name);
    // Sorted, so that expectations don't depend on the order of the listing.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Returns -1 for a name that isn't listed. Callers that cast the result to size_t rely on the
  // name being there.
  int IndexOf(const std::wstring& name) const {
    for (size_t i = 0; i < FormBrush->textures.size(); ++i)
      if (FormBrush->textures[i].name == name) return int(i);
    return -1;
  }
};

TEST_F(PatternWindow, FirstStartMakesTheDefaultFoldersWithTheirCaches) {
  // Each folder has two cache directories, one for thumbnails and one for the tiled pictures.
  for (const char* name : {"--", "A", "B", "C"}) {
    for (const char* sub : {"thumb", "loop"}) EXPECT_TRUE(fs::is_directory(Root() / name / sub)) << name << sub;
  }
  EXPECT_EQ(FormBrush->patternFolders.size(), 4u);
  EXPECT_EQ(FormBrush->ComboBoxPattern->count(), 4);
  EXPECT_EQ(FormBrush->ComboBoxPattern->currentIndex(), 0);
  EXPECT_TRUE(FormBrush->textures.empty());
  // Every start writes the brush-texture presets.
  EXPECT_TRUE(fs::exists(fs::path(kelm::FileSystemPath(FormBrush->BrushTextureFolder())) / "preset_canvas.vlp"));
  // Folder numbers follow the combo box, so 1 is "A". Number 4 is one past the last folder: the
  // default lookup falls back to the setting folder, while TextureFolder gives an empty string.
  EXPECT_EQ(FormBrush->TextureFolderDefault(1), FormBrush->PatternRoot() + L"A/");
  EXPECT_EQ(FormBrush->TextureFolderDefault(4), MainForm->SettingFolder);
  EXPECT_EQ(FormBrush->TextureFolder(4), L"");
}

TEST_F(PatternWindow, ListingMakesMissingCachesOnceAndKeepsThemStale) {
  const fs::path a = Root() / "A";
  PatWriteImage(a / "stone.png", 40, 20);
  // The same stem with another suffix. The cache name includes the suffix (stone_png.png,
  // stone_jpg.png), or the two files would share one cache.
  PatWriteImage(a / "stone.jpg", 30, 30);
  // A known suffix is enough to be listed, even when the content can't be read. The text file is
  // left out by its suffix, and the directory below although its name ends in .png.
  std::ofstream(a / "broken.tga") << "not an image";
  std::ofstream(a / "notes.txt") << "not a pattern";
  fs::create_directories(a / "sub.png");
  SelectFolder(L"A");
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"broken.tga", L"stone.jpg", L"stone.png"}));
  // Both stone files have caches of their own.
  for (const char* cache : {"stone_png.png", "stone_jpg.png"}) {
    EXPECT_TRUE(fs::exists(a / "thumb" / cache)) << cache;
    EXPECT_TRUE(fs::exists(a / "loop" / cache)) << cache;
  }
  // This reference points into the window's list, and the next SelectFolder fills that list anew.
  // It must not be used after that.
  const kelm::CTextureInfo& tga = FormBrush->textures[size_t(IndexOf(L"broken.tga"))];
  EXPECT_LT(tga.thumb.Width(), 1) << "an unreadable pattern keeps empty pictures";
  EXPECT_LT(tga.loop.Width(), 1);
  // A failed read writes no cache.
  EXPECT_FALSE(fs::exists(a / "thumb" / "broken_tga.png"));

  const kelm::CTextureInfo& png = FormBrush->textures[size_t(IndexOf(L"stone.png"))];
  // Thumbnails are 50 pixels wide and the tiled pictures 256, whatever the pattern's size.
  ASSERT_EQ(png.thumb.Width(), 50);
  ASSERT_EQ(png.loop.Width(), 256);
  // The value is copied out, because the entry it comes from is replaced by the second listing.
  const uint32_t before = png.thumb.PixelGet(25, 25).Value();
  // The caches are read from now on, whatever the pattern file becomes.
  std::ofstream(a / "stone.png", std::ios::trunc) << "garbage";
  SelectFolder(L"A");
  const kelm::CTextureInfo& again = FormBrush->textures[size_t(IndexOf(L"stone.png"))];
  ASSERT_EQ(again.thumb.Width(), 50);
  // The file holds garbage by now, so the same pixel can only have come from the cache.
  EXPECT_EQ(again.thumb.PixelGet(25, 25).Value(), before);
}

TEST_F(PatternWindow, CachesMatchPillowsBoxResampleAndANumpyTile) {
  const fs::path b = Root() / "B";
  // Halved exactly: Pillow's box filter takes whole source pixels by their centres, which is the
  // area cover only at whole ratios.
  PatWriteImage(b / "wide.png", 100, 36, 11);
  SelectFolder(L"B");
  ASSERT_EQ(FormBrush->textures.size(), 1u);
  // 100 x 36 fits the 50 x 50 thumbnail as 50 x 18, exactly half. Centred, that puts left at 25 -
  // 25 = 0 and top at 25 - 9 = 16.
  const kelm::NRECT fit = kelm::FitRect(50, 50, 100, 36);
  const int left = 25 - fit.width / 2, top = 25 - fit.height / 2;
  std::string out;
  // The script prints the modes and sizes, then three numbers: the largest difference inside the
  // thumbnail, the largest value outside the fitted picture, and the count of differing values in
  // the tile. The last compares with copies laid from the top left and cut at 256 x 128: three
  // across and four down for this picture.
  const std::string script =
      "from PIL import Image\nimport numpy as np\n"
      "src = Image.open('" + (b / "wide.png").string() + "').convert('RGBA')\n"
      "thumb = Image.open('" + (b / "thumb" / "wide_png.png").string() + "')\n"
      "loop = Image.open('" + (b / "loop" / "wide_png.png").string() + "')\n"
      "print(thumb.mode, thumb.size, loop.mode, loop.size)\n"
      "fit = np.asarray(src.resize((" + std::to_string(fit.width) + ", " + std::to_string(fit.height) +
      "), Image.BOX), dtype=int)\n"
      "t = np.asarray(thumb, dtype=int)\n"
      "l, tp, w, h = " + std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(fit.width) + ", " +
      std::to_string(fit.height) + "\n"
      // The inside of the picture, without its one-pixel frame.
      "inner = t[tp + 1:tp + h - 1, l + 1:l + w - 1]\n"
      "print(int(np.abs(inner - fit[1:h - 1, 1:w - 1]).max()))\n"
      "outside = np.concatenate([t[:tp].ravel(), t[tp + h:].ravel(), t[:, :l].ravel(), t[:, l + w:].ravel()])\n"
      "print(int(outside.max()) if outside.size else 0)\n"
      "s = np.asarray(src)\n"
      "tiled = np.tile(s, (128 // s.shape[0] + 1, 256 // s.shape[1] + 1, 1))[:128, :256]\n"
      "print(int((np.asarray(loop) != tiled).sum()))\n";
  // Without a usable Python run there is nothing to compare with, and the test ends here.
  if (!velmio::testing_python::RunPython(script, &out)) return;
  std::istringstream in(out);
  // Python prints a size as "(50, 50)" with a space, so each one is read as two words and joined
  // again for the comparison.
  std::string mode, size1, size2, loopMode, size3, size4;
  int diff = -1, outside = -1, loopDiff = -1;
  in >> mode >> size1 >> size2 >> loopMode >> size3 >> size4 >> diff >> outside >> loopDiff;
  EXPECT_EQ(mode, "RGBA");
  EXPECT_EQ(size1 + size2, "(50,50)");
  EXPECT_EQ(loopMode, "RGBA");
  EXPECT_EQ(size3 + size4, "(256,128)");
  // The two resamplers may round differently, so two levels of difference are allowed. The tile
  // only copies pixels and has to match exactly.
  EXPECT_LE(diff, 2) << out;
  EXPECT_EQ(outside, 0) << "the thumbnail is transparent round the fitted picture";
  EXPECT_EQ(loopDiff, 0) << out;
}

TEST_F(PatternWindow, FileCommandsWorkWithNamesOutsideAscii) {
  const fs::path c = Root() / "C";
  // Two CJK characters and one above U+FFFF, which takes four bytes in UTF-8, so a conversion
  // limited to 16-bit characters would fail.
  const std::wstring name = L"模様\U0001F600.png";
  // The source lies outside the pattern root, so the file found in "C" later has to be the copy
  // made by the command.
  const fs::path source = fs::path(xdg_->Root().toStdString()) / kelm::unicode_to_utf8(name);
  PatWriteImage(source, 16, 16);
  SelectFolder(L"C");
  // Add from a file.
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    r.fileName = QString::fromStdString(source.string());
    return 1;
  });
  FormBrush->TextureAddDialog();
  ASSERT_EQ(Names(), std::vector<std::wstring>{name});
  EXPECT_TRUE(fs::exists(c / kelm::unicode_to_utf8(name)));
  EXPECT_TRUE(fs::exists(c / "thumb" / kelm::unicode_to_utf8(L"模様\U0001F600_png.png")));
  // The same name again: refused with its message.
  shim::Dialogs::ClearLog();
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    r.fileName = QString::fromStdString(source.string());
    return 1;
  });
  // Answers the message box that follows the file dialog, which is why the log holds two entries
  // below.
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  FormBrush->TextureAddDialog();
  EXPECT_EQ(FormBrush->textures.size(), 1u);
  ASSERT_EQ(shim::Dialogs::Log().size(), 2u);
  EXPECT_TRUE(shim::Dialogs::Log()[1].text.startsWith(QStringLiteral("Because the file name is duplicated")));

  // Rename, keeping the extension; the caches follow.
  FormBrush->textureView->SetActiveIndex(0);
  shim::Dialogs::Push([](shim::DialogRequest&) {
    // The edit field holds only the stem; the command adds ".png" itself.
    FormTextureName->EditName->setText(QStringLiteral("石"));
    return shim::mrOk;
  });
  FormBrush->PatternNameItemClick();
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"石.png"});
  EXPECT_TRUE(fs::exists(c / "loop" / kelm::unicode_to_utf8(L"石_png.png")));
  EXPECT_FALSE(fs::exists(c / "loop" / kelm::unicode_to_utf8(L"模様\U0001F600_png.png")));

  // Move to "A": the current folder lists without it; its old caches are gone.
  shim::Dialogs::Push([](shim::DialogRequest&) {
    FormMoveItem->ComboBox->setCurrentIndex(FormMoveItem->ComboBox->findText(QStringLiteral("A")));
    // With another folder than the current one chosen, the dialog lets the move go ahead.
    EXPECT_TRUE(FormMoveItem->BitBtnOk->isEnabled());
    return shim::mrOk;
  });
  FormBrush->PatternMoveItemClick();
  EXPECT_TRUE(FormBrush->textures.empty());
  EXPECT_TRUE(fs::exists(Root() / "A" / kelm::unicode_to_utf8(L"石.png")));
  EXPECT_FALSE(fs::exists(c / "thumb" / kelm::unicode_to_utf8(L"石_png.png")));

  // Delete in "A", after its listing made the caches there.
  SelectFolder(L"A");
  ASSERT_EQ(Names(), std::vector<std::wstring>{L"石.png"});
  EXPECT_TRUE(fs::exists(Root() / "A" / "thumb" / kelm::unicode_to_utf8(L"石_png.png")));
  // Confirms the question before deleting. No entry is activated by hand: the command works on the
  // one the listing made active.
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  FormBrush->PatternDeleteItemClick();
  EXPECT_TRUE(FormBrush->textures.empty());
  EXPECT_FALSE(fs::exists(Root() / "A" / kelm::unicode_to_utf8(L"石.png")));
  // The thumbnail has to go with the file, since a later pattern of the same name would otherwise
  // be shown with the old picture.
  EXPECT_FALSE(fs::exists(Root() / "A" / "thumb" / kelm::unicode_to_utf8(L"石_png.png")));
}

TEST_F(PatternWindow, MovingIntoItsOwnFolderOrOntoANameThatExistsChangesNothing) {
  const fs::path a = Root() / "A";
  PatWriteImage(a / "p.png", 8, 8);
  PatWriteImage(Root() / "B" / "p.png", 8, 8);
  SelectFolder(L"A");
  ASSERT_EQ(FormBrush->textures.size(), 1u);
  struct Row {
    const wchar_t* folder;
  };
  // Moving to "A" meets the pattern itself, moving to "B" a different file of the same name. Both
  // count as a name already taken.
  for (const Row& r : {Row{L"A"}, Row{L"B"}}) {
    const int index = FormBrush->ComboBoxPattern->findText(QString::fromStdWString(r.folder));
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
    // Called with the folder's index directly, without the move dialog, so the message is the only
    // entry in the log.
    FormBrush->MoveTexture(index);
    ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
    EXPECT_EQ(shim::Dialogs::Log()[0].text, QStringLiteral("The same file name exists.")) << r.folder;
    EXPECT_TRUE(fs::exists(a / "p.png"));
  }
}

TEST_F(PatternWindow, NamesThatWouldLeaveTheirFolderAreRefused) {
  const fs::path a = Root() / "A";
  PatWriteImage(a / "p.png", 8, 8);
  SelectFolder(L"A");
  for (const char* bad : {"../x", "..", ".", "", "sub/x", "sub\\x"}) {
    // The rename works on the active entry, so one is activated again before each attempt.
    FormBrush->textureView->SetActiveIndex(0);
    shim::Dialogs::Push([bad](shim::DialogRequest&) {
      FormTextureName->EditName->setText(QString::fromUtf8(bad));
      // The callback answers OK without looking at the button, so a bad name gets as far as the
      // command.
      return shim::mrOk;
    });
    FormBrush->PatternNameItemClick();
    EXPECT_TRUE(fs::exists(a / "p.png")) << bad;
    // From folder "A", "../x" with the extension added would land here, in the pattern root.
    EXPECT_FALSE(fs::exists(Root() / "x.png")) << bad;
  }
  for (const char* bad : {"../out", "..", "a/b"}) {
    shim::Dialogs::Push([bad](shim::DialogRequest&) {
      FormName->EditName->setText(QString::fromUtf8(bad));
      return shim::mrOk;
    });
    FormBrush->PatternFolderCreateItemClick();
    EXPECT_EQ(FormBrush->patternFolders.size(), 4u) << bad;
    // The combo box was on "A" before; after a refused creation it stands on the first folder.
    EXPECT_EQ(FormBrush->ComboBoxPattern->currentIndex(), 0) << bad;
  }
  // Where "../out" would have made a folder, next to the pattern root.
  EXPECT_FALSE(fs::exists(Root().parent_path() / "out"));
}

TEST_F(PatternWindow, RenameDialogAllowsOnlyValidNamesThatAreFree) {
  const fs::path a = Root() / "A";
  PatWriteImage(a / "p.png", 8, 8);
  PatWriteImage(a / "q.png", 8, 8);
  // An empty name plus ".png" gives ".png", so this file makes the empty name one that exists.
  std::ofstream(a / ".png") << "a file with an empty stem";
  // A directory occupies a name just as a file does.
  fs::create_directories(a / "dir.png");
  SelectFolder(L"A");
  TFormTextureName* d = FormTextureName;
  // The dialog's own texts are used, so the test holds in whichever language is loaded.
  const QString invalid = QString::fromStdWString(TextureNameStr(0)), exists = QString::fromStdWString(TextureNameStr(1));
  // Each name with a pattern selected, and again without one.
  struct Row {
    const char* name;
    bool ok;
    QString status, statusUnselected;
  };
  // With a pattern selected, the empty name meets the ".png" file and is reported as existing;
  // without one it is reported as invalid. "P" is free next to "p.png", which relies on a file
  // system that tells upper and lower case apart.
  const Row rows[] = {
      {"p", false, exists, ""},          {"q", false, exists, ""},
      {"dir", false, exists, ""},        {"", false, exists, invalid},
      {"a:b", false, invalid, invalid},  {"a?b", false, invalid, invalid},
      {"a/b", false, invalid, invalid},  {"a\\b", false, invalid, invalid},
      {"P", true, "", ""},               {"新しい名前", true, "", ""},
  };
  ASSERT_GE(IndexOf(L"p.png"), 0);
  for (bool selected : {true, false}) {
    // -1 deactivates every entry. OK is then disabled for each name, and names that merely exist
    // give no message.
    FormBrush->textureView->SetActiveIndex(selected ? IndexOf(L"p.png") : -1);
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (selected ? " selected" : " unselected"));
      d->SetName(kelm::utf8_to_unicode(r.name), L".png");
      EXPECT_EQ(d->BitBtnOk->isEnabled(), selected && r.ok);
      EXPECT_EQ(d->StatusBar->currentMessage(), selected ? r.status : r.statusUnselected);
    }
  }
  // The status text is written only when it changes.
  FormBrush->textureView->SetActiveIndex(IndexOf(L"p.png"));
  d->SetName(L"a:b", L".png");
  const int writes = d->StatusWrites;
  // Both names are invalid for the same reason, so the message stays the same and the counter must
  // not move.
  d->EditName->setText(QStringLiteral("c:d"));
  d->UpdateControl();
  EXPECT_EQ(d->StatusWrites, writes);
  // "p" exists, which changes the message and costs exactly one write.
  d->EditName->setText(QStringLiteral("p"));
  d->UpdateControl();
  EXPECT_EQ(d->StatusWrites, writes + 1);

  // The window's command opens it on the current name, which exists: OK disabled until changed.
  shim::Dialogs::Push([d](shim::DialogRequest&) {
    EXPECT_EQ(d->EditName->text(), QStringLiteral("p"));
    EXPECT_EQ(d->LabelExt->text(), QStringLiteral(".png"));
    EXPECT_FALSE(d->BitBtnOk->isEnabled());
    EXPECT_EQ(d->StatusBar->currentMessage(), QString::fromStdWString(TextureNameStr(1)));
    return shim::mrCancel;
  });
  FormBrush->PatternNameItemClick();
  EXPECT_TRUE(fs::exists(a / "p.png"));
}

TEST_F(PatternWindow, NamesThatAreNotUtf8AreSkipped) {
  const fs::path a = Root() / "A";
  PatWriteImage(a / "ok.png", 8, 8);
  // The byte 0xFF never occurs in UTF-8. The dot ends the hex escape; a hex digit right after it
  // would be read as part of it. The file system has to accept arbitrary bytes in names, as Linux
  // ones commonly do.
  fs::copy_file(a / "ok.png", a / "bad\xff.png");
  fs::create_directories(Root() / "bad\xfe");
  FormBrush->ListUpTextureFolder(false);
  // Still the four default folders: the one with the unreadable name isn't counted.
  EXPECT_EQ(FormBrush->patternFolders.size(), 4u);
  SelectFolder(L"A");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"ok.png"});
}

TEST_F(PatternWindow, FolderCreationSelectsTheNewFolderAndOpeningShowsIt) {
  shim::Dialogs::Push([](shim::DialogRequest&) {
    // The dialog opens with a suggested name, which the callback replaces.
    EXPECT_EQ(FormName->EditName->text(), QStringLiteral("Folder"));
    FormName->EditName->setText(QStringLiteral("木目"));
    return shim::mrOk;
  });
  FormBrush->PatternFolderCreateItemClick();
  EXPECT_TRUE(fs::is_directory(Root() / kelm::unicode_to_utf8(L"木目") / "thumb"));
  EXPECT_EQ(FormBrush->ComboBoxPattern->currentText(), QStringLiteral("木目"));
  std::wstring opened;
  // The hook outlives this test and is about to capture a local variable, so the old one is kept
  // and put back before that variable goes out of scope.
  auto saved = FormBrush->OpenFolderHook();
  FormBrush->OpenFolderHook() = [&](const std::wstring& f) { opened = f; };
  FormBrush->PatternFolderOpenItemClick();
  FormBrush->OpenFolderHook() = saved;
  // The path ends with a slash, as the other folder paths of this window do.
  EXPECT_EQ(opened, FormBrush->PatternRoot() + L"木目/");
}

TEST_F(PatternWindow, EachFolderKeepsItsSelectionAndFoldersPastTheRememberedOnesStartAtTheTop) {
  FormBrush->ChangeMode(1);
  // Makes f100 to f165, which together with the four default folders gives 70, more than the 64
  // whose state is remembered.
  for (int i = 0; i < 66; ++i) fs::create_directories(Root() / ("f" + std::to_string(100 + i)));
  for (const char* n : {"a.png", "b.png", "c.png"}) PatWriteImage(Root() / "f165" / n, 8, 8);
  for (const char* n : {"a.png", "b.png", "c.png"}) PatWriteImage(Root() / "A" / n, 8, 8);
  FormBrush->ListUpTextureFolder(false);
  ASSERT_EQ(FormBrush->patternFolders.size(), 70u);
  SelectFolder(L"A");
  FormBrush->textureView->SetActiveIndex(2);
  // Stores the current selection for the current folder; it is called before leaving, so that
  // there is something to restore.
  FormBrush->UpdatePatternListState();
  SelectFolder(L"f165");
  ASSERT_GE(FormBrush->ComboBoxPattern->currentIndex(), 0);
  FormBrush->textureView->SetActiveIndex(2);
  FormBrush->UpdatePatternListState();
  // A stop at another folder, so that coming back to "A" has to restore its selection and doesn't
  // just find it unchanged.
  SelectFolder(L"B");
  SelectFolder(L"A");
  EXPECT_EQ(FormBrush->textureView->ActiveIndex(), 2);
  SelectFolder(L"f165");
  const int index = FormBrush->ComboBoxPattern->currentIndex();
  // Only indexes 0 to 63 keep a selection. The expectation follows the index found, so it doesn't
  // depend on how the folders are sorted: at index 69 the list would start at entry 0.
  EXPECT_EQ(FormBrush->textureView->ActiveIndex(), index < 64 ? 2 : 0) << index;
}

// A folder long enough to scroll in a short window.
void PatFillLongFolder(const fs::path& folder) {
  // Starting at 100 gives each number three digits, so names sort in numeric order. The seed makes
  // each picture different.
  for (int i = 0; i < 60; ++i) PatWriteImage(folder / ("p" + std::to_string(100 + i) + ".png"), 8, 8, i);
}

// The pattern list comes back where its folder was left after a turn in brush mode, whatever
// the brush list's position.
TEST_F(PatternWindow, ModeSwitchesKeepTheFoldersScrollPosition) {
  // A small window, so that sixty patterns don't fit and the scroll bar is needed.
  FormBrush->resize(198, 260);
  FormBrush->ChangeMode(1);
  PatFillLongFolder(Root() / "A");
  SelectFolder(L"A");
  QScrollBar* bar = FormBrush->ScrollBarY;
  ASSERT_TRUE(bar->isEnabled());
  // The range must reach past 40, or the value set next would be cut to the maximum.
  ASSERT_GT(bar->maximum(), 40);
  bar->setValue(40);
  FormBrush->UpdatePatternListState();
  // One scroll bar serves both modes, so the brush list is left once at its top and once at its
  // end; neither position may carry over to the patterns.
  for (const int brushScroll : {0, 1}) {
    SCOPED_TRACE(brushScroll);
    FormBrush->ChangeMode(0);
    bar->setValue(brushScroll == 0 ? 0 : bar->maximum());
    FormBrush->ChangeMode(1);
    EXPECT_EQ(bar->value(), 40);
    // Leaves the folder as well, so that the position comes from what is stored for "A" and not
    // from the mode switch.
    SelectFolder(L"B");
    SelectFolder(L"A");
    EXPECT_EQ(bar->value(), 40) << "the folder's remembered position";
  }
}

// The folder list passes wheel turns and keys to the window: its choice stays, and the wheel
// scrolls the patterns exactly as over the window itself.
TEST_F(PatternWindow, FolderListSendsWheelAndKeysToTheWindow) {
  FormBrush->resize(198, 260);
  FormBrush->ChangeMode(1);
  PatFillLongFolder(Root() / "A");
  SelectFolder(L"A");
  QComboBox* combo = FormBrush->ComboBoxPattern;
  const int folder = combo->currentIndex();
  // The list needs an entry after the current one, or a wheel turn couldn't change the choice even
  // if the combo box took it.
  ASSERT_LT(folder + 1, combo->count());
  QScrollBar* bar = FormBrush->ScrollBarY;
  const auto wheel = [](QWidget* target) {
    const QPoint p(5, 5);
    // An angle of -120 is one notch of an ordinary wheel, turned towards the user.
    QWheelEvent ev(p, target->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &ev);
  };
  bar->setValue(0);
  wheel(FormBrush);
  // The distance of one notch is measured on the window itself and then used as the measure for
  // the combo box.
  const int step = bar->value();
  ASSERT_GT(step, 0);
  wheel(combo);
  EXPECT_EQ(bar->value(), 2 * step);
  EXPECT_EQ(combo->currentIndex(), folder);
  // Keys a combo box would normally use to change its choice. The release is sent too, so that the
  // key doesn't stay down.
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(combo, &press);
    QCoreApplication::sendEvent(combo, &release);
    EXPECT_EQ(combo->currentIndex(), folder) << key;
  }
}

TEST_F(PatternWindow, ViewModesComeFromTheMenuAndAreSaved) {
  FormBrush->ChangeMode(1);
  EXPECT_TRUE(FormBrush->PatternItem->menuAction()->isVisible());
  EXPECT_FALSE(FormBrush->BrushItem->menuAction()->isVisible());
  struct Row {
    QAction* item;
    int mode;
  };
  // The normal mode comes last, after the other two, so that its row has a change to make.
  for (const Row& r : {Row{FormBrush->ViewPatternListItem, 1}, Row{FormBrush->ViewPatternCatalogueItem, 2},
                       Row{FormBrush->ViewPatternNormalItem, 0}}) {
    r.item->trigger();
    EXPECT_EQ(FormBrush->textureView->Mode(), r.mode);
    // Brings the menu's check marks up to date from the current mode; it is called by hand because
    // no menu is opened here.
    FormBrush->ViewPatternItemClick();
    EXPECT_TRUE(r.item->isChecked());
  }
  FormBrush->ViewPatternListItem->trigger();
  const int panel = FormBrush->PanelPattern->height();
  // Switches the preview off, and the panel becomes lower by the room it took.
  FormBrush->ViewPatternPreviewItem->trigger();
  EXPECT_FALSE(FormBrush->patternPreview);
  EXPECT_LT(FormBrush->PanelPattern->height(), panel);
  FormBrush->SaveConfig();
  // The mode chosen last through the menu was the list, 1; saving copies it from the view into the
  // setting.
  EXPECT_EQ(FormBrush->patternViewMode, 1);
  FormBrush->ChangeMode(0);
  EXPECT_FALSE(FormBrush->PatternItem->menuAction()->isVisible());
}

TEST_F(PatternWindow, DepthOfPatternFilesMadeByImageMagick) {
  // The pictures come from an independent program, which has to be installed for this test.
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("/usr/bin/convert"));
  const fs::path dir = fs::path(xdg_->Root().toStdString()) / "depth";
  fs::create_directories(dir);
  struct Row {
    const char* file;
    const char* args;  // ImageMagick's arguments before the output
    int depth;
  };
  // Depth 1 or 8 comes only from the BMP and PSD rows here. PNG and JPEG give 32 even for a grey
  // picture, and so does a palette BMP with colours.
  const Row rows[] = {
      {"mono.bmp", "-size 9x7 pattern:checkerboard -monochrome -type bilevel", 1},
      // Forty shades: too many for a 4-bit palette.
      {"grey.bmp", "-size 9x40 gradient: -type palette -colorspace gray -compress none -define bmp:format=bmp3", 8},
      {"colour.bmp", "-size 9x40 gradient:red-blue -type palette -compress none -define bmp:format=bmp3", 32},
      {"grey.psd", "-size 9x7 gradient: -colorspace gray -depth 8", 8},
      {"bitmap.psd", "-size 9x7 pattern:checkerboard -monochrome -depth 1 -type bilevel", 1},
      {"plain.png", "-size 9x7 gradient:", 32},
      {"plain.jpg", "-size 9x7 gradient:", 32},
  };
  for (const Row& r : rows) {
    const fs::path out = dir / r.file;
    // The path is quoted for the shell but the arguments are not, because they have to be split
    // into words.
    const std::string cmd = std::string("/usr/bin/convert ") + r.args + " '" + out.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // New images for each row, so that a width checked below can't be left from an earlier file.
    kelm::CImage1 one;
    kelm::CImage8 eight;
    // Besides returning the depth, the check fills the image of that depth, 1 or 8 bits. At 32
    // neither width is looked at here.
    EXPECT_EQ(TFormBrush::CheckTextureBpp(kelm::utf8_to_unicode(out.string()), &one, &eight), r.depth) << r.file;
    if (r.depth == 1) {
      EXPECT_EQ(one.Width(), 9) << r.file;
    } else if (r.depth == 8) {
      EXPECT_EQ(eight.Width(), 9) << r.file;
    }
    // Cut short, the file is read as nothing of its own depth.
    const fs::path cut = dir / (std::string("cut_") + r.file);
    fs::copy_file(out, cut, fs::copy_options::overwrite_existing);
    // Forty bytes are less than the 54 that a BMP's file header and standard info header take, so
    // not even the headers are complete. The result then is 32, the same as for a file with no low
    // depth of its own.
    fs::resize_file(cut, 40);
    kelm::CImage1 one2;
    kelm::CImage8 eight2;
    EXPECT_EQ(TFormBrush::CheckTextureBpp(kelm::utf8_to_unicode(cut.string()), &one2, &eight2), 32) << r.file;
  }
}

}  // namespace
}  // namespace app_test
