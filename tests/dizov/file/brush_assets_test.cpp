// The built-in brush files: the embedded bytes, writing them out, outside checks of the tips
// (Pillow) and scripts (luac), the scripts' parameters as the script host reads them, the
// texture documents, and that the generator reproduces the committed files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../support/temp_folder.h"
#include "dizov/brush/brush_program.h"
#include "dizov/file/brush_resource_files.h"
#include "dizov/file/brush_texture.h"
#include "dizov/file/resource.h"
#include "dizov/file/vli_document_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/image/img_8.h"
#include "kelm/stroke/brush_info.h"
#include "tests/support/python_oracle.h"
#include "tools/brush_assets/brush_assets_make.h"

namespace {

using namespace velmio_test;
using namespace kelm;

// Checks the built-in brush files from several sides, with the committed asset folder as the
// reference for embedding, writing and generating. Everything() pairs resource names with paths
// under that folder and drives the byte, write and luac checks, while tip sizes, script parameters
// and texture names are compared with tables typed out here. ReadFile and RunCommand turn files
// and outside programs into strings for comparison. The file hook and the script folder and
// language outlive a single test, so the tests that set them put them back at the end.
const std::string kAssets = VELMIO_BRUSH_ASSETS;

// A path that cannot be opened gives an empty string rather than an error, so callers that could
// compare two unreadable files assert that the content is not empty first.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Collects standard output only, so callers add 2>&1 to see error messages too. A nonzero result
// is appended as the raw status from pclose, not the exit code: on Linux a program that exits with
// 1 shows as "(exit 256)". That suffix makes a silent failure differ from the expected text.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "popen failed";
  std::array<char, 512> buf;
  while (fgets(buf.data(), int(buf.size()), p) != nullptr) out += buf.data();
  const int rc = pclose(p);
  return rc == 0 ? out : out + "(exit " + std::to_string(rc) + ")";
}

struct NamedFile {
  const char* resource;
  std::string path;  // under the asset folder
};

// Joins the three tables into one list of resource names and asset paths, then adds two entries by
// hand.
std::vector<NamedFile> Everything() {
  std::vector<NamedFile> all;
  for (const auto* table : {kBuiltinTips, kBuiltinScripts, kBuiltinTextures}) {
    // The loop variable is a plain pointer, so the array length is lost and the matching count has
    // to be picked by comparing addresses. A fourth table needs its own branch here, or it would
    // be walked with the texture count.
    const int n = table == kBuiltinTips      ? kBuiltinTipCount
                  : table == kBuiltinScripts ? kBuiltinScriptCount
                                             : kBuiltinTextureCount;
    for (int i = 0; i < n; ++i) {
      all.push_back({table[i].resource,
                     std::string(table[i].folder) + "/" + unicode_to_utf8(table[i].file)});
    }
  }
  // These two are embedded but not in the tables, so the table-driven writers do not put them on
  // disk. The write test relies on this when it expects 30 files out of the 32 entries listed
  // here.
  all.push_back({"VLI_BMP_WATER", "brush_bitmap/bb_water.png"});
  all.push_back({"VLI_BS_SEAWEED", "brush_script/seaweed.bs"});
  return all;
}

TEST(BrushAssets, EmbeddedBytesAreTheCommittedFiles) {
  const std::vector<NamedFile> all = Everything();
  // Tips, scripts and textures, including the two added by hand. The numbers are typed out rather
  // than taken from the table counts, so an entry gained or lost in a table fails here.
  EXPECT_EQ(all.size(), 14u + 13u + 5u);
  for (const NamedFile& f : all) {
    const TResourceData d = FindResource(f.resource);
    ASSERT_TRUE(d.Found()) << f.resource;
    const std::string want = ReadFile(kAssets + "/" + f.path);
    // Without this, a wrong path would read as empty and could match a resource of size zero.
    ASSERT_FALSE(want.empty()) << f.path;
    // The size is passed explicitly because PNG data contains zero bytes, at which a string built
    // from the pointer alone would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data), d.size), want) << f.resource;
  }
  EXPECT_FALSE(FindResource("VLI_BMP_NONE").Found());
  EXPECT_FALSE(FindResource("").Found());
  // Pins entries by position, so reordering the tables fails even when their contents stay the
  // same.
  EXPECT_STREQ(kBuiltinTips[0].resource, "VLI_BMP_HIRAFUDE");
  EXPECT_STREQ(kBuiltinTips[0].file, L"bb_hirafude_rnd.png");
  EXPECT_STREQ(kBuiltinScripts[11].file, L"stripe_new.bs");
}

TEST(BrushAssets, WrittenIntoTheBrushFolders) {
  TempFolder root("brushwrite");
  // The folders must exist before the writers run; the last checks of this test show that a write
  // into a missing folder fails.
  for (const char* sub : {"brush_bitmap", "brush_script", "brush_texture"}) {
    std::filesystem::create_directories(root.Path(sub));
  }
  // An old file is replaced whole.
  root.Write("brush_texture/preset_canvas.vlp", {'o', 'l', 'd'});
  EXPECT_TRUE(WriteBuiltinBrushTextures(root.WidePrefix()));
  for (const TBuiltinBrushFile& f : kBuiltinTips) EXPECT_TRUE(WriteBuiltinBrushFile(f, root.WidePrefix()));
  for (const TBuiltinBrushFile& f : kBuiltinScripts) EXPECT_TRUE(WriteBuiltinBrushFile(f, root.WidePrefix()));
  size_t files = 0;
  for (const NamedFile& f : Everything()) {
    // Entries that are not written are passed over here, and the count after the loop makes sure
    // that no more than the expected ones were.
    if (!std::filesystem::exists(root.Path(f.path))) continue;
    ++files;
    EXPECT_EQ(ReadFile(root.Utf8(f.path)), ReadFile(kAssets + "/" + f.path)) << f.path;
  }
  EXPECT_EQ(files, size_t(kBuiltinTipCount + kBuiltinScriptCount + kBuiltinTextureCount));
  EXPECT_FALSE(std::filesystem::exists(root.Path("brush_bitmap/bb_water.png")));
  // No temporary leftovers; a missing folder fails.
  size_t entries = 0;
  for (const char* sub : {"brush_bitmap", "brush_script", "brush_texture"}) {
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root.Path(sub))) ++entries;
  }
  // A temporary file left beside the real ones would make this count larger than the number of
  // files found by name.
  EXPECT_EQ(entries, files);
  // Each call has a single reason to fail: here a good table entry with a missing folder, next an
  // existing folder with an unknown resource name.
  EXPECT_FALSE(WriteBuiltinBrushFile(kBuiltinTips[0], root.WidePrefix() + L"nowhere/"));
  EXPECT_FALSE(WriteBuiltinBrushFile({"VLI_NOTHING", "brush_bitmap", L"x.png"}, root.WidePrefix()));
}

// Steps of file writes seen through the save seam.
int gAssetWrites = 0, gAssetSyncs = 0;
// Counts file and folder syncs together and answers true for every step, with which the watched
// writes still succeed. The counters are zeroed by the test before each round.
bool CountAssetSteps(TFileStep step, int64_t) {
  if (step == TFileStep::kWrite) ++gAssetWrites;
  if (step == TFileStep::kSync || step == TFileStep::kSyncFolder) ++gAssetSyncs;
  return true;
}

// The files are the program's own, written again whenever found different: a start flushes
// none of them, and one that already holds them writes nothing.
TEST(BrushAssets, WrittenWithoutSyncsAndOnlyWhenDifferent) {
  TempFolder root("brushsync");
  std::filesystem::create_directories(root.Path("brush_texture"));
  // Kept for the restore at the end. The checks in between are EXPECT rather than ASSERT, so a
  // failing round still reaches that restore.
  const TFileHook previous = NSetFileHook(CountAssetSteps);
  struct Round {
    const char* what;
    bool damage;
    bool writes;
  };
  // The order matters because the rounds share one folder: the second finds the files the first
  // wrote, and the third damages one of them.
  for (const Round& r : {Round{"first start", false, true}, Round{"a later start", false, false},
                         Round{"a damaged file", true, true}}) {
    SCOPED_TRACE(r.what);
    if (r.damage) root.Write("brush_texture/preset_cloth.vlp", {'c', 'u', 't'});
    gAssetWrites = gAssetSyncs = 0;
    EXPECT_TRUE(WriteBuiltinBrushTextures(root.WidePrefix()));
    EXPECT_EQ(gAssetWrites > 0, r.writes);
    EXPECT_EQ(gAssetSyncs, 0);
    // Contents are compared in every round, including the one without writes, so skipping a write
    // cannot hide a file that differs.
    for (const TBuiltinBrushFile& f : kBuiltinTextures) {
      const std::string path = std::string("brush_texture/") + kelm::unicode_to_utf8(f.file);
      EXPECT_EQ(ReadFile(root.Utf8(path)), ReadFile(kAssets + "/" + path)) << path;
    }
  }
  NSetFileHook(previous);
}

TEST(BrushAssets, TipsPassPillow) {
  // Without Pillow the test returns early and counts as passed, not as skipped.
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  const struct {
    const char* file;
    int w, h;
  } tips[] = {
      {"bb_hirafude_rnd.png", 256, 256}, {"bb_flower.png", 256, 256},   {"bb_leaf.png", 230, 230},
      {"bb_leaf2.png", 192, 192},        {"bb_particle.png", 256, 256}, {"bb_arrow.png", 512, 512},
      {"bb_ramen.png", 512, 512},        {"bb_stalk.png", 512, 197},    {"bb_stalk2.png", 512, 111},
      {"bb_stalk3.png", 512, 192},       {"bb_star.png", 256, 256},     {"bb_star2.png", 256, 256},
      {"bb_star3.png", 256, 256},        {"bb_water.png", 256, 256},
  };
  std::string cmd = "/usr/bin/python3 " VELMIO_BRUSH_ORACLE;
  for (const auto& t : tips) {
    // Each argument is path:width:height, ending for example in bb_stalk.png:512:197. The single
    // quotes keep it one shell word, and all tips go to a single run of the checker.
    cmd += " '" + kAssets + "/brush_bitmap/" + t.file + ":" + std::to_string(t.w) + ":" +
           std::to_string(t.h) + "'";
  }
  EXPECT_EQ(RunCommand(cmd + " 2>&1"), "ok\n");
}

TEST(BrushAssets, ScriptsPassLuac) {
  VELMIO_REQUIRE_PACKAGE("lua5.1", velmio::testing_deps::HaveProgram("luac5.1"));
  for (const NamedFile& f : Everything()) {
    // The dot matters: the folder name brush_script contains no ".bs", so only the extension
    // matches.
    if (f.path.find(".bs") == std::string::npos) continue;
    // With -p luac only parses, so no script is run and no output file is written. Syntax errors
    // arrive through 2>&1 and show up in the failed comparison.
    EXPECT_EQ(RunCommand("luac5.1 -p -- '" + kAssets + "/" + f.path + "' 2>&1"), "") << f.path;
  }
}

// What one script must report. Each params tuple is label, minimum, maximum and default, in the
// order the script declares them; for bichu.bs, "Random" runs from 0 to 100 and starts at 5.
struct ScriptCase {
  const char* file;
  const wchar_t* english;
  const wchar_t* japanese;
  double size, sizeMin;
  bool base;
  std::vector<std::tuple<const wchar_t*, int, int, int>> params;
};

const ScriptCase kScripts[] = {
    {"bichu.bs", L"Bichu", L"備中鍬", 50, 1.0, false, {{L"Random", 0, 100, 5}}},
    {"moco.bs", L"Fluffy", L"もこもこ", 20, 0.2, false, {{L"Opacity by Pressure", 0, 1, 0}}},
    {"kakeami.bs", L"Kakeami", L"カケアミ", 50, 0.8, false, {}},
    {"marker.bs", L"Marker", L"マーカー", 10, 0, false,
     {{L"Angle", 0, 100, 0}, {L"Opacity by Pressure", 0, 1, 0}}},
    {"osage.bs", L"Osage", L"Osage", 20, 0.5, false, {{L"Color Random", 0, 100, 40}}},
    {"mizutama.bs", L"Polka Dot", L"水玉", 10, 0, false, {{L"Interval", 10, 100, 36}, {L"Num", 2, 100, 8}}},
    {"symm_rot.bs", L"Symmetry Rotate", L"回転対称", 10, 0, true,
     {{L"Number of Lines", 2, 32, 5}, {L"Opacity by Pressure", 0, 1, 0}}},
    {"symm_rot2.bs", L"Symmetry Rotate 2", L"回転対称 2", 10, 0, true,
     {{L"Number of Lines", 2, 32, 5}, {L"Opacity by Pressure", 0, 1, 0}}},
    {"symm_x.bs", L"Symmetry", L"対称", 10, 0, true, {{L"Opacity by Pressure", 0, 1, 0}}},
    {"thorn.bs", L"Thorn", L"とげ", 50, 0.5, false,
     {{L"Density", 5, 100, 20}, {L"Color Random", 0, 100, 40}, {L"Opacity by Pressure", 0, 1, 1}}},
    {"sphere.bs", L"Sphere", L"球体", 100, 0.8, true,
     {{L"Light", 1, 100, 80}, {L"Diffuse", 0, 100, 40}, {L"Specular", 0, 100, 80},
      {L"Sharpness", 1, 30, 5}, {L"Light Height", 0, 100, 20}, {L"Interval", 3, 20, 10},
      {L"BG Color is Light Source Color", 0, 1, 0}}},
    {"stripe_new.bs", L"Stripe", L"ストライプ", 100, 0.8, false,
     {{L"Width 1", 1, 100, 10}, {L"Width 2", 1, 100, 10}, {L"Vertical Stripe", 0, 1, 0}}},
    {"seaweed.bs", L"Seaweed", L"海藻", 50, 0.5, false,
     {{L"Density", 1, 100, 30}, {L"Color Random", 0, 100, 40}, {L"Curve", 5, 100, 20}}},
};

TEST(BrushAssets, ScriptParametersAsTheHostReadsThem) {
  // Folder and language are static settings of the brush program, so they reach beyond this test
  // and are reset after the loop.
  CDizovBrushProgram::SetScriptFolder(utf8_to_unicode(kAssets + "/brush_script"));
  for (const ScriptCase& c : kScripts) {
    SCOPED_TRACE(c.file);
    for (const char* lang : {"en", "ja"}) {
      CDizovBrushProgram::SetScriptLanguage(lang);
      CBrushInfo b;
      // The name passed in must lose to the one the script supplies, which is why "given" appears
      // in no expected row.
      MakeBuiltinScriptBrush(&b, utf8_to_unicode(c.file), L"given");
      EXPECT_EQ(b.type, BRUSH_PROGRAM);
      EXPECT_EQ(b.name, std::string(lang) == "ja" ? c.japanese : c.english);
      EXPECT_EQ(b.size, c.size);
      // Compared exactly, so a value such as 0.2 or 0.8 that had passed through a float would not
      // match.
      EXPECT_EQ(b.sizeMin, c.sizeMin);
      EXPECT_EQ(b.opacity, 1.0);
      EXPECT_TRUE(b.PressureSize());
      EXPECT_FALSE(b.PressureOpacity());
      EXPECT_EQ(b.property.scriptBase, c.base);
      // Stops the test on a wrong count, since the loop below indexes the property arrays by the
      // expected number. Labels are checked against the same text under both languages; only the
      // brush name changes.
      ASSERT_EQ(b.property.num, int(c.params.size()));
      for (size_t i = 0; i < c.params.size(); ++i) {
        const auto& [label, mn, mx, def] = c.params[i];
        EXPECT_EQ(b.property.label[i], label);
        EXPECT_EQ(b.property.minimum[i], mn);
        EXPECT_EQ(b.property.maximum[i], mx);
        EXPECT_EQ(b.property.value[i], def);
      }
    }
  }
  CDizovBrushProgram::SetScriptLanguage("");
  CDizovBrushProgram::SetScriptFolder(L"");
}

TEST(BrushAssets, TextureDocuments) {
  SetSLocale(SLOCALE_ENGLISH);
  const struct {
    const char* file;
    int side;
    const wchar_t* ja;
    const wchar_t* en;
  } textures[] = {
      {"preset_canvas.vlp", 512, L"キャンバス", L"Canvas"},
      {"preset_cloth.vlp", 746, L"布地", L"Cloth"},
      {"preset_noise.vlp", 512, L"ノイズ", L"Noise"},
      {"preset_noise2.vlp", 512, L"ノイズ2", L"Noise2"},
      {"preset_sketch.vlp", 512, L"スケッチブック", L"Sketchbook"},
  };
  for (const auto& t : textures) {
    SCOPED_TRACE(t.file);
    const std::wstring path = utf8_to_unicode(kAssets + "/brush_texture/" + t.file);
    CImage8 image;
    ASSERT_TRUE(CDizovFileBrushTexture::Open(path, &image));
    EXPECT_EQ(image.Width(), t.side);
    EXPECT_EQ(image.Height(), t.side);
    // A texture, not a flat field.
    int lo = 255, hi = 0;
    // Every third pixel in each direction is enough to find the range: a side of 512 gives 171
    // samples per row, a side of 746 gives 249.
    for (int y = 0; y < t.side; y += 3)
      for (int x = 0; x < t.side; x += 3) {
        lo = std::min(lo, int(image.PixelAddress(x, y)->v));
        hi = std::max(hi, int(image.PixelAddress(x, y)->v));
      }
    EXPECT_GT(hi - lo, 60);
    EXPECT_EQ(CDizovFileBrushTexture::GetName(path, L"ja:", L"en:"), t.ja);
    // No French name is stored, so the lookup has to fall back to the second tag.
    EXPECT_EQ(CDizovFileBrushTexture::GetName(path, L"fr:", L"en:"), t.en);
    CVLIDocumentInfo info;
    ASSERT_TRUE(CDizovFileVLP::OpenDocumentInfo(path, &info));
    EXPECT_EQ(info.dpi, 600);
    EXPECT_EQ(info.layerCount, 4);
  }
}

// The save moment (and its local-time form) is the only thing two saves may differ in.
std::string WithoutTimes(std::string bytes) {
  // The trailing space keeps a longer element name from matching. It is left out of the kept part,
  // so everything from it up to the closing bracket goes: <CreateTime a="1"/> becomes
  // <CreateTime>. Only the first element of each name is cut, and an absent one leaves the bytes
  // unchanged.
  for (const std::string tag : {"<CreateTime ", "<UpdateTime "}) {
    const size_t at = bytes.find(tag);
    const size_t end = at == std::string::npos ? at : bytes.find('>', at);
    if (end != std::string::npos) bytes.erase(at + tag.size() - 1, end - (at + tag.size() - 1));
  }
  return bytes;
}

TEST(BrushAssets, GeneratorReproducesTheCommittedFiles) {
  TempFolder root("brushgen");
  std::filesystem::create_directories(root.Path("brush_bitmap"));
  std::filesystem::create_directories(root.Path("brush_texture"));
  std::string error;
  ASSERT_TRUE(velmio_tools::MakeBrushAssets(root.Utf8(""), &error)) << error;
  // Tips and textures only; the generator's list holds no scripts, so no script folder is created
  // above.
  ASSERT_EQ(velmio_tools::BrushAssets().size(), 14u + 5u);
  for (const velmio_tools::TBrushAsset& a : velmio_tools::BrushAssets()) {
    const std::string rel = std::string(a.folder) + "/" + a.file;
    const std::string made = ReadFile(root.Utf8(rel)), kept = ReadFile(kAssets + "/" + rel);
    ASSERT_FALSE(made.empty()) << rel;
    if (rel.ends_with(".vlp")) {
      // The header's description length follows the time texts; compare past it.
      ASSERT_GT(made.size(), 20u);
      EXPECT_EQ(WithoutTimes(made.substr(20)), WithoutTimes(kept.substr(20))) << rel;
    } else {
      // EXPECT_TRUE on the comparison keeps a mismatch from dumping two binary files into the test
      // log. These files carry no save time and must match byte for byte.
      EXPECT_TRUE(made == kept) << rel;
    }
  }
}

}  // namespace
