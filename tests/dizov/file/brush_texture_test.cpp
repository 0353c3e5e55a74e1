// Texture documents, their display names, applying a sub-stroke's texture file and tips from
// layered documents; documents that are no texture are refused without harm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "brush_file_fixture.h"
#include "dizov/file/brush_texture.h"
#include "kelm/base/file.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"

namespace {

using namespace velmio_test;
using namespace kelm;

// Reads raw bytes in binary mode, with no skipping of white space. A file that cannot be opened
// gives an empty vector.
std::vector<char> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

// Opening for output empties an existing file, so a short case leaves no tail of a longer one
// before it. The stream closes on return, so the bytes are written before the file is read back.
void WriteAll(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

// The texture takes the size of the document, 40 by 30, and the layer is placed at its offset. The
// refused documents must leave the caller's 3 by 3 image and its value 9 alone.
TEST(BrushTextureOpen, FirstLayerMustBe8Bit) {
  TempFolder folder("brushtex");
  struct Case {
    const char* label;
    std::vector<LayerSpec> layers;
    bool ok;
  } const cases[] = {
      {"8-bit first", {{LAYER_8BPP, 2, 3, 5, 4, L"ja:a"}, {LAYER_8BPP, 0, 0, 0, 0, L"en:a"}}, true},
      {"32-bit first, 8-bit second", {{LAYER_32BPP, 0, 0, 4, 4}, {LAYER_8BPP, 0, 0, 4, 4}}, false},
      {"1-bit first", {{LAYER_1BPP, 0, 0, 4, 4}}, false},
      {"folder first", {{LAYER_FOLDER}, {LAYER_8BPP, 0, 0, 4, 4}}, false},
      {"no layer", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::wstring path = folder.Wide("t.vlp");
    ASSERT_TRUE(WriteDocument(path, 40, 30, c.layers));
    CImage8 image;
    image.Resize(3, 3);
    image.Fill(TBpp8{9});
    EXPECT_EQ(CDizovFileBrushTexture::Open(path, &image), c.ok);
    if (c.ok) {
      ASSERT_EQ(image.Width(), 40);
      ASSERT_EQ(image.Height(), 30);
      EXPECT_EQ(image.PixelAddress(0, 0)->v, 0);
      // The fixture's layer pixels hold 50 + x + y in document coordinates. The layer starts at
      // (2, 3) and is 5 by 4, so (2, 3) is its first pixel with 55 and (6, 6) its last with 62.
      // Outside it the value is 0.
      EXPECT_EQ(image.PixelAddress(2, 3)->v, 50 + 5);
      EXPECT_EQ(image.PixelAddress(6, 6)->v, 50 + 12);
    } else {
      EXPECT_EQ(image.Width(), 3);  // left as it was
      EXPECT_EQ(image.PixelAddress(0, 0)->v, 9);
    }
  }
}

// Makes each damaged file from one good document by a single change, then expects the four readers
// to refuse it and leave their outputs alone.
TEST(BrushTextureOpen, MalformedFilesAreRefused) {
  TempFolder folder("brushbad");
  const std::string good = folder.Utf8("good.vlp");
  ASSERT_TRUE(WriteDocument(folder.Wide("good.vlp"), 64, 64, {{LAYER_8BPP, 0, 0, 64, 64}}));
  const std::vector<char> bytes = ReadAll(good);
  // The changes below touch bytes up to index 19 and cut the file to 20 bytes or by 10, so the
  // document has to be longer than that.
  ASSERT_GT(bytes.size(), 100u);
  // Works on a copy, so the damage of one case never carries over to the next.
  auto with = [&](auto change) {
    std::vector<char> b = bytes;
    change(b);
    return b;
  };
  struct Case {
    const char* label;
    std::vector<char> bytes;
  } const cases[] = {
      {"not vlipack", with([](std::vector<char>& b) { b[0] = 'X'; })},
      {"truncated", with([](std::vector<char>& b) { b.resize(b.size() - 10); })},
      {"header only", with([](std::vector<char>& b) { b.resize(20); })},
      {"empty", {}},
      {"description length lies", with([](std::vector<char>& b) { b[12] = char(0xFF); b[13] = char(0x7F); })},
      {"binary length lies", with([](std::vector<char>& b) { b[19] = char(0x40); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteAll(folder.Utf8("bad.vlp"), c.bytes);
    CImage8 image;
    image.Resize(3, 2);
    EXPECT_FALSE(CDizovFileBrushTexture::Open(folder.Wide("bad.vlp"), &image));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(CDizovFileBrushTexture::GetName(folder.Wide("bad.vlp"), L"ja:", L"en:"), L"");
    CStrokeMaterialMulti set;
    EXPECT_FALSE(LoadBrushMaterialVLP(&set, folder.Wide("bad.vlp"), BRUSH_BITMAP));
    // One slot is what an untouched set reports, so nothing was added.
    EXPECT_EQ(set.Num(), 1);
    CImage32 layer;
    int count = -1;
    EXPECT_FALSE(CDizovFileVLP::OpenLayer(&layer, folder.Wide("bad.vlp"), 0, &count));
    // The layer count is written on success alone. The -1 put in before the call must still be
    // there.
    EXPECT_EQ(count, -1);
  }
  // An index that names no layer.
  CImage32 layer;
  int count = -1;
  // The document has one layer, so 0 is its sole valid index and 1 is the first one past the end.
  for (int bad : {-1, 1, 1000}) {
    EXPECT_FALSE(CDizovFileVLP::OpenLayer(&layer, folder.Wide("good.vlp"), bad, &count)) << bad;
  }
  EXPECT_EQ(count, -1);
  CImage8 missing;
  EXPECT_FALSE(CDizovFileBrushTexture::Open(folder.Wide("missing.vlp"), &missing));
  // A null image is refused even though the file itself is good.
  EXPECT_FALSE(CDizovFileBrushTexture::Open(folder.Wide("good.vlp"), nullptr));
}

// Layer names carry a key in front, such as "en:Canvas". The first key is looked for, then the
// second, and the match is returned without its key. If neither is found, the first layer's name
// comes back whole, as in "ja:キャンバス" for the keys "fr:" and "de:".
TEST(BrushTextureName, KeysAndFallbacks) {
  TempFolder folder("brushname");
  const std::wstring four = folder.Wide("four.vlp"), plain = folder.Wide("plain.vlp");
  ASSERT_TRUE(WriteDocument(four, 8, 8,
                            {{LAYER_8BPP, 0, 0, 1, 1, L"ja:キャンバス"},
                             {LAYER_8BPP, 0, 0, 0, 0, L"en:Canvas"},
                             {LAYER_8BPP, 0, 0, 0, 0, L"zh_Hans:帆布"},
                             {LAYER_8BPP, 0, 0, 0, 0, L"ko:캔버스 \U0001F58C"}}));
  ASSERT_TRUE(WriteDocument(plain, 8, 8, {{LAYER_8BPP, 0, 0, 1, 1, L"Plain paper"}}));
  struct Case {
    std::wstring path, k1, k2, want;
  } const cases[] = {
      {four, L"ja:", L"en:", L"キャンバス"},
      {four, L"fr:", L"en:", L"Canvas"},
      {four, L"ko:", L"en:", L"캔버스 \U0001F58C"},
      {four, L"fr:", L"de:", L"ja:キャンバス"},
      {four, L"", L"en:", L"ko:캔버스 \U0001F58C"},  // an empty key takes the last layer's name
      {plain, L"ja:", L"en:", L"Plain paper"},
      {plain, L"fr:", L"xx:", L"Plain paper"},
      {folder.Wide("missing.vlp"), L"ja:", L"en:", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDizovFileBrushTexture::GetName(c.path, c.k1, c.k2), c.want) << c.k1 << " " << c.k2;
  }
}

// Four threads ask for names from two documents at the same time. A temporary file shared between
// calls would show up as a wrong name or as a leftover file.
TEST(BrushTextureNameThreads, NoTemporaryFileAndNoCollision) {
  TempFolder folder("brushnamethreads");
  const std::wstring a = folder.Wide("a.vlp"), b = folder.Wide("b.vlp");
  ASSERT_TRUE(WriteDocument(a, 8, 8, {{LAYER_8BPP, 0, 0, 1, 1, L"ja:甲"}, {LAYER_8BPP, 0, 0, 0, 0, L"en:A"}}));
  ASSERT_TRUE(WriteDocument(b, 8, 8, {{LAYER_8BPP, 0, 0, 1, 1, L"ja:乙"}, {LAYER_8BPP, 0, 0, 0, 0, L"en:B"}}));
  // Temporary files of this process only: other processes share the folder.
  const std::wstring tmp = NTempPath();
  // The process id between underscores keeps the match exact, so that a longer id containing the
  // same digits is not counted.
  const std::string mine = "_tmp_" + std::to_string(::getpid()) + "_";
  auto count = [&] {
    int n = 0;
    if (tmp.empty()) return 0;
    for (const auto& e : std::filesystem::directory_iterator(unicode_to_utf8(tmp))) {
      n += e.path().filename().string().find(mine) != std::string::npos;
    }
    return n;
  };
  // Compared with the later counts instead of with zero, as files of this process may already be
  // there.
  const int before = count();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is copied because the loop variable changes while the threads run. The
    // rest is taken by reference, which holds because the threads are joined before those locals
    // go out of scope.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // At the same step, neighbouring threads read different documents, so a name taken from
        // the other thread's file gives B where A is wanted.
        const bool first = (t + i) % 2 == 0;
        const std::wstring want = first ? L"A" : L"B";
        if (CDizovFileBrushTexture::GetName(first ? a : b, L"fr:", L"en:") != want) ++wrong;
      }
    });
  }
  // The joins come before wrong and the folder are read, so no call is still running when they are
  // checked.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(count(), before);
  // Failing calls leave nothing either.
  EXPECT_EQ(CDizovFileBrushTexture::GetName(folder.Wide("none.vlp"), L"ja:", L"en:"), L"");
  EXPECT_EQ(count(), before);
}

// Texture names are relative to the prefix. A blur brush ignores its file and succeeds without a
// texture, while a missing or 32-bit document fails. In both situations the texture attached
// earlier must be gone.
TEST(BrushTextureApply, KindsAndFiles) {
  TempFolder folder("brushapply");
  const std::wstring prefix = folder.WidePrefix();
  ASSERT_TRUE(WriteDocument(folder.Wide("tex.vlp"), 16, 8, {{LAYER_8BPP, 0, 0, 16, 8}}));
  ASSERT_TRUE(WriteDocument(folder.Wide("rgb.vlp"), 16, 8, {{LAYER_32BPP, 0, 0, 16, 8}}));
  struct Case {
    const char* label;
    TBrushType kind;
    const wchar_t* file;
    bool ok, attached;
  } const cases[] = {
      {"pen without file", BRUSH_PEN, L"", true, false},
      {"blur ignores its file", BRUSH_BLUR, L"tex.vlp", true, false},
      {"air with texture", BRUSH_AIR, L"tex.vlp", true, true},
      {"unified with texture", BRUSH_UNIFIED, L"tex.vlp", true, true},
      {"missing file", BRUSH_PEN, L"none.vlp", false, false},
      {"32-bit document", BRUSH_PEN, L"rgb.vlp", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CBrushInfo b;
    b.SetType(c.kind);
    CImage8 t, t2, t2i, old;
    old.Fill(TBpp8{90});  // the texture before: its pixels are read when it is attached
    // Attaches an old texture first, so that a null pointer afterwards proves that Apply detached
    // it and not that it was never set.
    b.unified.stroke[1].SetTexture(&old, &old, &old);
    b.unified.stroke[1].textureFile = c.file;
    EXPECT_EQ(CDizovFileBrushTexture::Apply(&b, 1, &t, &t2, &t2i, prefix), c.ok);
    EXPECT_EQ(b.unified.stroke[1].texture, c.attached ? &t : nullptr);
    if (c.attached) {
      EXPECT_EQ(t.Width(), 16);
      EXPECT_EQ(t2.Width(), 16);  // derived by SetTexture
      EXPECT_EQ(t2i.Height(), 8);
    }
  }
}

// A bitmap brush takes the layers that have pixels, 1, 2 and 4. A roller also takes the empty
// layer 0 and reads layers at the document size of 100 by 80. The folder at 3 gives no tip for
// either.
TEST(BrushTipDocument, LayersBecomeTips) {
  TempFolder folder("brushtips");
  const std::wstring path = folder.Wide("tips.vlp");
  ASSERT_TRUE(WriteDocument(path, 100, 80,
                            {{LAYER_32BPP}, {LAYER_32BPP, 10, 20, 6, 4}, {LAYER_8BPP, 50, 5, 3, 7},
                             {LAYER_FOLDER}, {LAYER_1BPP, 0, 0, 2, 2}}));
  struct Case {
    TBrushType kind;
    std::vector<int> layers;
    int w1, h1;  // size of the tip from layer 1
  } const cases[] = {
      {BRUSH_BITMAP, {1, 2, 4}, 6, 4},
      {BRUSH_ROLLER, {0, 1, 2, 4}, 100, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    CStrokeMaterialMulti set;
    ASSERT_TRUE(LoadBrushMaterialVLP(&set, path, c.kind));
    ASSERT_EQ(set.Num(), int(c.layers.size()));
    for (size_t i = 0; i < c.layers.size(); ++i) {
      // layerIndex is the position in the document with folders counted, so the last tip says 4
      // although it sits in slot 2 or 3.
      EXPECT_EQ(set.SM(int(i))->layerIndex, c.layers[i]) << i;
      EXPECT_EQ(set.SM(int(i))->file, path);
    }
    // For a roller the empty layer 0 fills slot 0, which moves layer 1 to slot 1.
    const CStrokeMaterial* tip1 = set.SM(c.kind == BRUSH_ROLLER ? 1 : 0);
    EXPECT_EQ(tip1->image.Width(), c.w1);
    EXPECT_EQ(tip1->image.Height(), c.h1);
  }
  // The set is not emptied first: an extra slot stays.
  CStrokeMaterialMulti set;
  CImage32 dot = Solid(1, 1, TBpp32{0, 0, 0, 255});
  // Fills a slot that the document does not reach. Its three tips plus this one make the four
  // counted below.
  set.Set(&dot, 10, 0);
  ASSERT_TRUE(LoadBrushMaterialVLP(&set, path, BRUSH_BITMAP));
  EXPECT_EQ(set.Num(), 4);
  // Only empty layers: no tip.
  ASSERT_TRUE(WriteDocument(folder.Wide("empty.vlp"), 10, 10, {{LAYER_32BPP}, {LAYER_8BPP}}));
  CStrokeMaterialMulti none;
  EXPECT_FALSE(LoadBrushMaterialVLP(&none, folder.Wide("empty.vlp"), BRUSH_BITMAP));
}

}  // namespace
