// The companion files of a native save: dated backups (names, same-second saves, the configured
// folder name checked again, a copy failure, a kill in the middle), the thumbnail's size (read
// back by Pillow) and the text file's exact bytes.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

#include "tests/dizov/file/doc_fixture.h"
#include "tests/dizov/file/kill_rounds.h"
#include "tests/support/python_oracle.h"
#include "app/frame/main_config.h"
#include "app/document/save_companions.h"
#include "tests/app/autosave_fixture.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/file.h"
#include "kelm/image/img_32.h"

namespace {

using namespace velmio_test;

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

class Companions : public ::testing::Test {
 protected:
  TempFolder dir{"companions"};
  FrameScript script;
  CSaveCompanions c;
  std::tm now = At(2026, 1, 31, 9, 5, 7);
  void SetUp() override {
    c.localTime = [this] { return now; };
    c.settings.autoBackup = true;
  }
  std::wstring P(const std::string& name) const { return dir.Wide(name); }
};

TEST(CompanionNames, DateStamp) {
  struct Row {
    std::tm t;
    const wchar_t* stamp;
  } rows[] = {
      {At(2026, 1, 31, 9, 5, 7), L"20260131-0905-07"},
      {At(2026, 12, 1, 23, 59, 59), L"20261201-2359-59"},
      {At(987, 10, 10, 0, 0, 0), L"9871010-0000-00"},  // the year without leading zeros
  };
  for (const Row& r : rows) EXPECT_EQ(DayTimeFilename(r.t), r.stamp);
}

TEST(CompanionNames, FolderNamesFromTheConfigurationCheckedAgain) {
  struct Row {
    std::wstring name;
    std::wstring used;
  } rows[] = {
      {L"_backup_", L"_backup_"}, {L"old copies \U0001F600", L"old copies \U0001F600"},
      {L"", L"_backup_"},         {L"..", L"_backup_"},
      {L".", L"_backup_"},        {L"../../etc", L"_backup_"},
      {L"/tmp/x", L"_backup_"},   {L"a\\b", L"_backup_"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CompanionFolderName(r.name, kDefaultBackupFolder), r.used);
    CSaveCompanions c;
    c.settings.autoBackupFolderName = r.name;
    c.settings.thumbFolderName = r.name;
    EXPECT_EQ(c.BackupPath(L"/d/doc.v1.vlp", L"S", L".vlp"), L"/d/" + r.used + L"/doc.v1_S.vlp");
    const std::wstring thumb = r.used == r.name ? r.name : L"_thumb_";
    EXPECT_EQ(c.ThumbPath(L"/d/doc.v1.vlp"), L"/d/" + thumb + L"/doc.v1.png");
  }
  CSaveCompanions c;
  c.settings.thumbFolder = false;
  EXPECT_EQ(c.ThumbPath(L"/d/doc.vli"), L"/d/doc_t.png");
  EXPECT_EQ(CSaveCompanions::TextPath(L"/d/doc.vli"), L"/d/doc_t.txt");
}

TEST_F(Companions, BackupOfTheFileAboutToBeOverwritten) {
  // The first save of a new file has nothing to back up.
  EXPECT_FALSE(c.BackupAuto(P("doc.vlp"), L".vlp", nullptr));
  EXPECT_FALSE(Exists(P("_backup_")));
  WriteBytes(P("doc.vlp"), "first save");
  EXPECT_TRUE(c.BackupAuto(P("doc.vlp"), L".vlp", nullptr));
  EXPECT_EQ(FileBytes(P("_backup_/doc_20260131-0905-07.vlp")), "first save");
  // A save within the same second: the same name, the later copy wins.
  WriteBytes(P("doc.vlp"), "second save");
  EXPECT_TRUE(c.BackupAuto(P("doc.vlp"), L".vlp", nullptr));
  EXPECT_EQ(FileBytes(P("_backup_/doc_20260131-0905-07.vlp")), "second save");
  // One second later: a new copy; none is ever deleted.
  now.tm_sec = 8;
  EXPECT_TRUE(c.BackupAuto(P("doc.vlp"), L".vlp", nullptr));
  EXPECT_EQ(FileBytes(P("_backup_/doc_20260131-0905-08.vlp")), "second save");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("_backup_")), {}), 2);
  // The two-file document takes its binary part along.
  WriteBytes(P("pair.vli"), "description");
  WriteBytes(P("pair.vlibin"), "binary");
  EXPECT_TRUE(c.BackupAuto(P("pair.vli"), L".vli", nullptr));
  EXPECT_EQ(FileBytes(P("_backup_/pair_20260131-0905-08.vli")), "description");
  EXPECT_EQ(FileBytes(P("_backup_/pair_20260131-0905-08.vlibin")), "binary");
  // Other formats and the switch off: nothing.
  WriteBytes(P("pic.png"), "png");
  EXPECT_FALSE(c.BackupAuto(P("pic.png"), L".png", nullptr));
  c.settings.autoBackup = false;
  now.tm_sec = 9;
  EXPECT_FALSE(c.BackupAuto(P("doc.vlp"), L".vlp", nullptr));
  EXPECT_FALSE(Exists(P("_backup_/doc_20260131-0905-09.vlp")));
  EXPECT_TRUE(script.shown.empty());
}

TEST_F(Companions, FailedBackupWarnsOnce) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  WriteBytes(P("doc.vlp"), "content");
  WriteBytes(P("_backup_"), "a file where the folder should be");
  script.answers = {kelm::NDialog::RESULT_OK};
  EXPECT_FALSE(c.BackupAuto(P("doc.vlp"), L".vlp", nullptr));
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0].text,
            L"Failed to backup.\n\nDisk capacity may be insufficient, or a disk may be write-protected.");
  EXPECT_EQ(script.shown[0].type, kelm::NDialog::TYPE_WARNING);
  EXPECT_EQ(script.shown[0].button, kelm::NDialog::BUTTON_OK);
  // A ".vli" whose binary part is missing: its description is copied, the warning shows.
  std::filesystem::remove(dir.Path("_backup_"));
  WriteBytes(P("pair.vli"), "description");
  script.answers = {kelm::NDialog::RESULT_OK};
  EXPECT_FALSE(c.BackupAuto(P("pair.vli"), L".vli", nullptr));
  EXPECT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(FileBytes(P("_backup_/pair_20260131-0905-07.vli")), "description");
}

// Version v of a document: a 4-byte number and 256 KiB of one byte.
std::string Version(uint32_t v) {
  std::string s(reinterpret_cast<const char*>(&v), 4);
  s.append(size_t(256 * 1024 + v % 977), char(v & 0xFF));
  return s;
}

bool WholeVersion(const std::string& s) {
  if (s.size() < 4) return false;
  uint32_t v;
  std::memcpy(&v, s.data(), 4);
  return s == Version(v);
}

// A child saving and backing up again and again under one stamp is killed at random: the
// backup under the name is always one whole earlier file.
TEST_F(Companions, BackupWholeAcrossKills) {
  WriteBytes(P("doc.vlp"), Version(1));
  ASSERT_TRUE(c.BackupAuto(P("doc.vlp"), L".vlp", nullptr));
  const std::wstring backup = P("_backup_/doc_20260131-0905-07.vlp");
  const auto base = [](int round) { return 1000 * uint32_t(round + 1); };
  // The backup's version, or 0 when it is not one whole version.
  const auto backed = [&] {
    const std::string now = FileBytes(backup);
    uint32_t v = 0;
    if (WholeVersion(now)) std::memcpy(&v, now.data(), 4);
    return v;
  };
  int newer = 0;
  KillRounds(
      6, 11, 60, 360,
      [&](int round) {
        for (uint32_t v = base(round);; ++v) {
          kelm::CFileReplace out;
          const std::string bytes = Version(v);
          if (out.Open(P("doc.vlp"))) {
            out.File().Write(bytes.data(), int64_t(bytes.size()));
            out.Commit();
          }
          c.BackupAuto(P("doc.vlp"), L".vlp", nullptr);
        }
      },
      [&](int round) {
        const std::string now = FileBytes(backup);
        ASSERT_TRUE(WholeVersion(now)) << "round " << round << ", " << now.size() << " bytes";
        newer += backed() >= base(round);
      },
      [&](int round) { return backed() >= base(round); });
  // The child backed up a version of its round before each delay began (a loaded machine can
  // hold it back longer than the delay), so the kills fell inside later saves and backups.
  EXPECT_EQ(newer, 6);
}

// The image a test writer received, written as a 24-bit PNG through Qt for Pillow to read.
bool WriteThroughQt(const kelm::CImage32& image, const std::wstring& path) {
  QImage q(image.Width(), image.Height(), QImage::Format_RGB888);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const kelm::TBpp32 p = *image.PixelAddress(x, y);
      q.setPixel(x, y, qRgb(p.r, p.g, p.b));
    }
  }
  return q.save(QString::fromStdWString(path), "PNG");
}

TEST_F(Companions, ThumbnailFitsTheLongestSideWithoutEnlarging) {
  struct Row {
    int w, h, side;
    int tw, th;
  } rows[] = {
      {4000, 1000, 256, 256, 64}, {100, 50, 256, 100, 50},   {1000, 4000, 256, 64, 256},
      {4000, 1000, 1024, 1024, 256}, {3000, 3000, 128, 128, 128}, {5, 3000, 128, 1, 128},
  };
  for (const Row& r : rows) {
    c.settings.thumbWidth = r.side;
    int w = 0, h = 0;
    c.ThumbSize(r.w, r.h, &w, &h);
    EXPECT_EQ(w, r.tw) << r.w << "x" << r.h;
    EXPECT_EQ(h, r.th) << r.w << "x" << r.h;
  }
}

TEST_F(Companions, ThumbnailWrittenThroughTheInstalledWriter) {
  Doc d(4000, 1000);
  Paint(*d.Add(kelm::LAYER_32BPP, 1, L"L"), 5);
  c.settings.thumbSave = true;
  // Without a PNG writer nothing is written.
  c.pngWriter = nullptr;
  EXPECT_FALSE(c.SaveThumbAuto(d.engine, P("doc.vlp")));
  EXPECT_FALSE(Exists(P("_thumb_")));
  c.pngWriter = &WriteThroughQt;
  EXPECT_TRUE(c.SaveThumbAuto(d.engine, P("doc.vlp")));
  c.settings.thumbFolder = false;
  EXPECT_TRUE(c.SaveThumbAuto(d.engine, P("doc.vlp")));
  std::string out;
  if (!velmio::testing_python::RunPython(
      "from PIL import Image\n"
      "for p in ['" + dir.Utf8("_thumb_/doc.png") + "', '" + dir.Utf8("doc_t.png") + "']:\n"
      "  i = Image.open(p); i.load(); print(i.size[0], i.size[1], i.mode)\n",
      &out)) return;
  EXPECT_EQ(out, "256 64 RGB\n256 64 RGB\n");
  c.settings.thumbSave = false;
  EXPECT_FALSE(c.SaveThumbAuto(d.engine, P("other.vlp")));
  EXPECT_FALSE(Exists(P("other_t.png")));
}

kelm::CDizovVector* TextObject(kelm::CDizovLayer& layer, std::vector<std::wstring> lines) {
  kelm::CDizovVector* v = layer.Vector().List().add(-1);
  v->SetText(L"");
  for (const std::wstring& l : lines) v->Text().AddLine(l);
  return v;
}

std::string Utf16(const std::u16string& s) {
  std::string b;
  for (char16_t u : s) {
    b.push_back(char(u & 0xFF));
    b.push_back(char(u >> 8));
  }
  return b;
}

TEST_F(Companions, TextFileBytes) {
  struct Row {
    const char* what;
    std::vector<std::vector<std::vector<std::wstring>>> layers;  // per vector layer, its text objects
    std::string bytes;  // empty: no file
  } rows[] = {
      {"Hello, an empty line, World", {{{L"Hello", L"", L"World"}}}, "\xFF\xFE" + Utf16(u"Hello\nWorld\n\n")},
      {"no text objects", {{}}, ""},
      {"only empty lines", {{{L"", L""}}}, ""},
      {"objects and layers in order, an empty object keeps its line feed",
       {{{L"a"}, {L""}}, {{L"\U0001F600b"}}},
       "\xFF\xFE" + Utf16(u"a\n\n\n\U0001F600b\n\n")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Doc d;
    d.Add(kelm::LAYER_32BPP, 1, L"raster");
    int id = 2;
    for (const auto& objects : r.layers) {
      kelm::CDizovLayer* layer = d.Add(kelm::LAYER_VECTOR, id++, L"vector");
      layer->Vector().List().add(-1)->SetRect(0, 0, 10, 10);  // not a text object
      for (const auto& lines : objects) TextObject(*layer, lines);
    }
    EXPECT_EQ(CompanionTextBytes(d.engine), r.bytes);
    // Written whole, or an older file left in place.
    WriteBytes(P("doc_t.txt"), "older");
    c.settings.textSave = true;
    EXPECT_EQ(c.SaveTextAuto(d.engine, P("doc.vlp")), !r.bytes.empty());
    EXPECT_EQ(FileBytes(P("doc_t.txt")), r.bytes.empty() ? "older" : r.bytes);
    c.settings.textSave = false;
    std::filesystem::remove(dir.Path("doc_t.txt"));
    EXPECT_FALSE(c.SaveTextAuto(d.engine, P("doc.vlp")));
    EXPECT_FALSE(Exists(P("doc_t.txt")));
  }
}

}  // namespace

namespace {

// Every switch and name is taken from the main configuration as it stands.
TEST(CompanionNames, SettingsFromTheMainConfiguration) {
  CMainConfig config;
  config.autoBackup = true;
  config.autoBackupFolderName = L"old";
  config.thumbSave = true;
  config.thumbFolder = false;
  config.thumbFolderName = L"small";
  config.thumbWidth = 128;
  config.textFile = true;
  const TCompanionSettings s = CompanionSettings(config);
  EXPECT_TRUE(s.autoBackup);
  EXPECT_EQ(s.autoBackupFolderName, L"old");
  EXPECT_TRUE(s.thumbSave);
  EXPECT_FALSE(s.thumbFolder);
  EXPECT_EQ(s.thumbFolderName, L"small");
  EXPECT_EQ(s.thumbWidth, 128);
  EXPECT_TRUE(s.textSave);
  config.autoBackup = config.thumbSave = config.textFile = false;
  config.thumbFolder = true;
  const TCompanionSettings off = CompanionSettings(config);
  EXPECT_FALSE(off.autoBackup || off.thumbSave || off.textSave);
  EXPECT_TRUE(off.thumbFolder);
}

}  // namespace
