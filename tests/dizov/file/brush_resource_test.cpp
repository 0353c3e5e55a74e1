// The brush resource loaders: tips and textures of old-style and unified brushes from the brush
// folders, through the installed reader, and what stays when a file fails.
#include <gtest/gtest.h>

#include "brush_file_fixture.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_resource.h"

namespace {

using namespace velmio_test;
using namespace kelm;

const TBpp32 kBlack{0, 0, 0, 255};

// The loader and the brush share one fixture because a loaded brush holds plain pointers into
// res.materials and res.texture. The brush is declared after res and so is destroyed first, and
// the folders in the base class outlast both.
struct BrushResourceRig : BrushFolders {
  CDizovBrushResource res;
  CBrushInfo brush;

  // ASSERT_TRUE leaves just this helper, not the test that called it. It also needs a function
  // that returns void.
  void Png(const std::string& file, int w, int h, TBpp32 c = kBlack) {
    ASSERT_TRUE(WritePng(Solid(w, h, c), BitmapUtf8(file)));
  }
  void TexturePng(const std::string& file, const CImage32& image) {
    ASSERT_TRUE(WritePng(image, TextureUtf8(file)));
  }
  // Width of the image in one slot of set k. A slot that was left empty reads as slot 0, so this
  // may report the image of slot 0.
  int Width(int k, int slot) { return res.materials[size_t(k)].SM(slot)->image.Width(); }
};

// A cleared texture is 32 by 32 with the middle value 128 in each pixel. The size is tested first
// so that the loops stay inside the image.
bool IsReset(const CImage8& t) {
  if (t.Width() != 32 || t.Height() != 32) return false;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (t.PixelAddress(x, y)->v != 128) return false;
    }
  }
  return true;
}

// The cases share one loader and depend on their order. The second loads the 7-pixel-wide tip.png,
// and the failing ones after it expect that image to be still in slot 0.
TEST(BrushResourceOld, TipFileAndTexture) {
  BrushResourceRig r;
  r.Png("tip.png", 7, 5);
  ASSERT_TRUE(WriteDocument(r.Texture() + L"paper.vlp", 20, 10, {{LAYER_8BPP, 0, 0, 20, 10}}));
  struct Case {
    const char* label;
    TBrushType kind;
    const wchar_t* tip;
    const wchar_t* texture;
    // Covers the tip and the texture together, yet one does not hold up the other: "none.png" with
    // "paper.vlp" returns false and still attaches the texture.
    bool ok;
    int width;  // of slot 0 after the load; 0: no material attached
    bool textured;
  } const cases[] = {
      {"pen: no tip file", BRUSH_PEN, L"", L"paper.vlp", true, 0, true},
      {"bitmap png", BRUSH_BITMAP, L"tip.png", L"", true, 7, false},
      {"bitmap file named in another case", BRUSH_BITMAP, L"TIP.PNG", L"", false, 7, false},
      {"bitmap missing", BRUSH_BITMAP, L"none.png", L"paper.vlp", false, 7, true},
      {"scatter unknown kind of file", BRUSH_SCATTER, L"tip.gif", L"", false, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The brush starts afresh in each case, while r.res keeps what earlier cases loaded.
    r.brush = CBrushInfo();
    r.brush.SetType(c.kind);
    r.brush.unified.stroke[0].tips[0].file = c.tip;
    r.brush.unified.stroke[0].textureFile = c.texture;
    EXPECT_EQ(r.res.LoadBrushFilesOld(&r.brush), c.ok);
    const CBrushUnifiedStroke& s0 = r.brush.unified.stroke[0];
    if (c.width == 0) {
      EXPECT_EQ(s0.material, nullptr);
    } else {
      // The material set is attached even when the tip file failed, so a material pointer says
      // nothing about whether the load succeeded.
      EXPECT_EQ(s0.material, &r.res.materials[0]);
      // A failed file leaves slot 0 as Clear left it: the image loaded before.
      EXPECT_EQ(r.Width(0, 0), c.width);
    }
    // Old-style textures are always documents.
    EXPECT_EQ(s0.texture, c.textured ? &r.res.texture[0] : nullptr);
    // A brush without a texture must also clear what the last one loaded: the pen case fills
    // texture[0] from paper.vlp, and the bitmap case after it has to find it reset.
    if (!c.textured) {
      EXPECT_TRUE(IsReset(r.res.texture[0]));
    }
  }
}

// The extension ".PNG" is accepted like ".png". The file on disk has the same upper-case name, so
// the outcome rests on the extension test and not on how the file system treats case.
TEST(BrushResourceOld, UpperCaseExtensionIsCompared) {
  BrushResourceRig r;
  r.Png("UP.PNG", 3, 9);
  EXPECT_TRUE(r.res.LoadBrushTipOld(r.Bitmap() + L"UP.PNG", BRUSH_BITMAP, 2));
  EXPECT_EQ(r.Width(2, 0), 3);
  // The material remembers the full path it was loaded from, not just the file name.
  EXPECT_EQ(r.res.materials[2].SM(0)->file, r.Bitmap() + L"UP.PNG");
  EXPECT_FALSE(r.res.LoadBrushTipOld(r.Bitmap() + L"UP.PNG", BRUSH_BITMAP, 3));  // no set 3
}

// The document has an empty layer 0, a 4 by 4 layer 1 and a 5 by 3 layer 2. A bitmap brush skips
// the empty one, so slots 0 and 1 come from layers 1 and 2, and slot 1 is 5 wide.
TEST(BrushResourceOld, TipDocumentFillsTheSet) {
  BrushResourceRig r;
  ASSERT_TRUE(WriteDocument(r.Bitmap() + L"multi.VLP", 30, 30,
                            {{LAYER_32BPP}, {LAYER_32BPP, 1, 1, 4, 4}, {LAYER_8BPP, 2, 2, 5, 3}}));
  r.brush.SetType(BRUSH_BITMAP);
  r.brush.unified.stroke[0].tips[0].file = L"multi.VLP";
  EXPECT_TRUE(r.res.LoadBrushFilesOld(&r.brush));
  EXPECT_EQ(r.res.materials[0].Num(), 2);
  EXPECT_EQ(r.res.materials[0].SM(0)->layerIndex, 1);
  EXPECT_EQ(r.res.materials[0].SM(1)->layerIndex, 2);
  EXPECT_EQ(r.Width(0, 1), 5);
  // A unified roller reads the same file as a roller: whole layers, empty ones too.
  CBrushInfo roller;
  roller.SetUnified();
  roller.unified.stroke[0].SetDraw(CBrushUnifiedStroke::DRAW_ROLLER);
  roller.unified.stroke[0].tips[0].file = L"multi.VLP";
  EXPECT_TRUE(r.res.LoadBrushFilesOld(&roller));
  EXPECT_EQ(r.res.materials[0].Num(), 3);
  // Slot 1 now holds layer 1 at the full document width of 30, since a roller takes whole layers
  // and the empty layer 0 fills slot 0.
  EXPECT_EQ(r.Width(0, 1), 30);
}

TEST(BrushResourceOld, WithoutReaderEveryLoadFailsCleanly) {
  CDizovBrushResource res;
  // The reader is set through a free function and not on res, so it has to be gone before the
  // first load below.
  SetBrushReader(nullptr);
  CBrushInfo b;
  b.SetBitmap();
  b.unified.stroke[0].tips[0].file = L"tip.png";
  b.unified.stroke[0].textureFile = L"paper.vlp";
  EXPECT_FALSE(res.LoadBrushFilesOld(&b));
  EXPECT_EQ(b.unified.stroke[0].texture, nullptr);
  EXPECT_TRUE(IsReset(res.texture[0]));
  EXPECT_FALSE(res.LoadBrushTexturePNG(&b, 0));
  // Texture documents and PNG files report failure differently: a document that cannot be read
  // still returns true and leaves the texture detached, while a PNG returns false.
  EXPECT_TRUE(res.LoadBrushTextureVLP(&b, 0));
  // A set that nothing was loaded into still counts one slot.
  EXPECT_EQ(res.materials[0].Num(), 1);
}

// Each tip owns the material slot with its own number: the circle is tip 0, and the six tips of
// the table become 1 to 6. One load then shows what each type does with its slot.
TEST(BrushResourceUnified, TipsByType) {
  BrushResourceRig r;
  r.Png("a.png", 4, 4);
  r.Png("b.png", 6, 6);
  r.Png("prev.png", 9, 9);
  ASSERT_TRUE(WriteDocument(r.Bitmap() + L"doc.vlp", 12, 12,
                            {{LAYER_32BPP, 0, 0, 2, 2}, {LAYER_8BPP, 0, 0, 12, 12}}));
  // The previous brush leaves its image in slot 0.
  ASSERT_TRUE(r.res.LoadBrushTipOld(r.Bitmap() + L"prev.png", BRUSH_BITMAP, 1));
  r.brush.SetUnified();
  CBrushUnifiedStroke& s1 = r.brush.unified.stroke[1];
  s1.SetEnabled(true);
  s1.tips[0].SetType(CBrushUnifiedTip::TYPE_CIRCLE);
  // By slot: 1 and 2 are images, 3 has no file, 4 is missing, 5 is layer 1 of a document and 6 is
  // a path tip whose file must not be loaded.
  const struct {
    CBrushUnifiedTip::TType type;
    const wchar_t* file;
    int layer;
  } tips[] = {
      {CBrushUnifiedTip::TYPE_BMP, L"a.png", 0},    {CBrushUnifiedTip::TYPE_BMP, L"b.png", 0},
      {CBrushUnifiedTip::TYPE_BMP, L"", 0},         {CBrushUnifiedTip::TYPE_BMP, L"none.png", 0},
      {CBrushUnifiedTip::TYPE_BMP, L"doc.vlp", 1},  {CBrushUnifiedTip::TYPE_PATH, L"a.png", 0},
  };
  for (const auto& t : tips) {
    CBrushUnifiedTip* tip = s1.TipAdd();
    tip->SetType(t.type);
    tip->file = t.file;
    tip->layerIndex = t.layer;
    // An arbitrary value, so that a loader that changed the opacity would be noticed.
    tip->opacity = 37;
  }
  // The counters are shared through DizovBench(), so they are cleared first to hold this load
  // alone, and timing is switched off again right after it.
  DizovBench()->SetEnabled(true);
  DizovBench()->ClearLoadTip();
  // "none.png" is missing: reported, while the other tips still load.
  EXPECT_FALSE(r.res.LoadBrushTipUnified(&r.brush, 1));
  DizovBench()->SetEnabled(false);
  // Image and document reads and the materials built from them are timed apart.
  for (int counter = BENCH_LOADTIP_READ; counter <= BENCH_LOADTIP_MATERIAL_VLP; ++counter) {
    EXPECT_GT(DizovBench()->Clock(counter), 0) << counter;
  }
  CStrokeMaterialMulti& m = r.res.materials[1];
  EXPECT_EQ(s1.material, &m);
  EXPECT_EQ(r.Width(1, 0), 9);  // circle: slot 0 keeps the previous image
  EXPECT_EQ(r.Width(1, 1), 4);
  EXPECT_EQ(r.Width(1, 2), 6);
  EXPECT_EQ(m.SM(1)->layerIndex, 0);
  EXPECT_TRUE(m.SM(3)->file.empty());  // no file: an empty material of its own
  // A tip without a file gets a fresh empty material, unlike a failed one, whose slot is not
  // filled and therefore reads as slot 0.
  EXPECT_NE(m.SM(3), m.SM(0));
  EXPECT_EQ(m.SM(4), m.SM(0));            // failed: left empty (reads as slot 0)
  EXPECT_EQ(r.Width(1, 5), 12);           // layer 1 of the document
  // The material holds one picked layer and records 0, while the tip itself keeps its layerIndex
  // of 1. The old-style loader instead stores the document's layer number in the material.
  EXPECT_EQ(m.SM(5)->layerIndex, 0);
  EXPECT_EQ(m.SM(6), m.SM(0));            // a path tip leaves its slot alone
  // Loading a tip from a document does not touch the tip's opacity.
  EXPECT_EQ(s1.tips[5].opacity, 37);
  EXPECT_EQ(s1.tips[5].layerIndex, 1);
}

// A tip file that cannot be read is a failure of every unified loader, so the brush list marks
// the brush; tips without a file and tips of other types are not.
TEST(BrushResourceUnified, MissingTipIsReported) {
  BrushResourceRig r;
  r.Png("a.png", 4, 4);
  ASSERT_TRUE(WriteDocument(r.Bitmap() + L"doc.vlp", 12, 12, {{LAYER_32BPP, 0, 0, 2, 2}}));
  struct Case {
    const char* label;
    CBrushUnifiedTip::TType type;
    const wchar_t* file;
    int layer;
    bool ok;
  } const cases[] = {
      {"image", CBrushUnifiedTip::TYPE_BMP, L"a.png", 0, true},
      {"document layer", CBrushUnifiedTip::TYPE_BMP, L"doc.vlp", 0, true},
      {"no file", CBrushUnifiedTip::TYPE_BMP, L"", 0, true},
      {"path tip naming a missing file", CBrushUnifiedTip::TYPE_PATH, L"gone.png", 0, true},
      {"missing image", CBrushUnifiedTip::TYPE_BMP, L"gone.png", 0, false},
      {"missing document", CBrushUnifiedTip::TYPE_BMP, L"gone.vlp", 0, false},
      {"document without that layer", CBrushUnifiedTip::TYPE_BMP, L"doc.vlp", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new brush each time, so that the tip added by the case before is gone.
    r.brush = CBrushInfo();
    r.brush.SetUnified();
    for (int k = 0; k < 3; ++k) {
      CBrushUnifiedStroke& s = r.brush.unified.stroke[size_t(k)];
      // Just sub-stroke 2 is enabled, but the others get a readable tip too, because
      // LoadBrushMaterialUnified also loads disabled sub-strokes and would otherwise fail for a
      // reason outside the case.
      s.SetEnabled(k == 2);
      s.tips[0].SetType(CBrushUnifiedTip::TYPE_BMP);
      s.tips[0].file = L"a.png";
    }
    // Becomes tip 1 of sub-stroke 2. Tip 0 is the good image that is checked below.
    CBrushUnifiedTip* tip = r.brush.unified.stroke[2].TipAdd();
    tip->SetType(c.type);
    tip->file = c.file;
    tip->layerIndex = c.layer;
    EXPECT_EQ(r.res.LoadBrushTipUnified(&r.brush, 2), c.ok);
    EXPECT_EQ(r.Width(2, 0), 4);  // the good tip beside it still loads
    EXPECT_EQ(r.res.LoadBrushTipUnified(&r.brush), c.ok);
    EXPECT_EQ(r.res.LoadBrushFiles2(&r.brush), c.ok);
    CDizovBrushResource all;
    EXPECT_EQ(LoadBrushMaterialUnified(&all, &r.brush), c.ok);
  }
}

// Result and attachment are separate answers. An unknown extension, an empty name or a missing
// document returns true without a texture, and a missing PNG returns false.
TEST(BrushResourceUnified, TexturesByExtension) {
  BrushResourceRig r;
  CImage32 tex;
  tex.Resize(3, 1);
  tex.PixelSet(0, 0, TBpp32{0, 0, 0, 255});        // opaque black
  tex.PixelSet(1, 0, TBpp32{255, 255, 255, 255});  // opaque white
  tex.PixelSet(2, 0, TBpp32{0, 0, 0, 0});          // transparent
  r.TexturePng("t.PNG", tex);
  r.TexturePng("t.png", tex);
  ASSERT_TRUE(WriteDocument(r.Texture() + L"d.vlp", 5, 5, {{LAYER_8BPP, 0, 0, 5, 5}}));
  struct Case {
    const wchar_t* file;
    bool ok;
    bool attached;
    // 32 is the width of a reset texture. It follows the 5-wide document in the table, so the next
    // case also proves that the old image was removed.
    int width;
  } const cases[] = {
      {L"t.PNG", true, true, 3}, {L"t.png", true, true, 3},   {L"d.vlp", true, true, 5},
      {L"t.jpg", true, false, 32}, {L"", true, false, 32},    {L"gone.png", false, false, 32},
      {L"gone.vlp", true, false, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(unicode_to_utf8(c.file));
    r.brush.SetUnified();
    r.brush.unified.stroke[2].textureFile = c.file;
    EXPECT_EQ(r.res.LoadBrushTextureUnified(&r.brush, 2), c.ok);
    EXPECT_EQ(r.brush.unified.stroke[2].texture, c.attached ? &r.res.texture[2] : nullptr);
    EXPECT_EQ(r.res.texture[2].Width(), c.width);
  }
  r.brush.unified.stroke[2].textureFile = L"t.png";
  ASSERT_TRUE(r.res.LoadBrushTexturePNG(&r.brush, 2));
  // The PNG becomes an 8-bit mask of darkness and opacity: opaque black gives 255, while opaque
  // white and transparent black both give 0.
  EXPECT_EQ(r.res.texture[2].PixelAddress(0, 0)->v, 255);
  EXPECT_EQ(r.res.texture[2].PixelAddress(1, 0)->v, 0);
  EXPECT_EQ(r.res.texture[2].PixelAddress(2, 0)->v, 0);
  // Clearing resets the derived texture2 along with the texture and detaches it from the brush.
  r.res.ClearBrushTexture(&r.brush, 2);
  EXPECT_TRUE(IsReset(r.res.texture[2]));
  EXPECT_TRUE(IsReset(r.res.texture2[2]));
  EXPECT_EQ(r.brush.unified.stroke[2].texture, nullptr);
}

// Sub-strokes 0 and 2 are enabled and 1 is not, which separates the loaders that respect the flag
// from LoadBrushMaterialUnified, which loads all three.
TEST(BrushResourceUnified, WholeBrush) {
  BrushResourceRig r;
  r.Png("a.png", 4, 4);
  ASSERT_TRUE(WriteDocument(r.Texture() + L"d.vlp", 5, 5, {{LAYER_8BPP, 0, 0, 5, 5}}));
  r.brush.SetUnified();
  for (int k = 0; k < 3; ++k) {
    CBrushUnifiedStroke& s = r.brush.unified.stroke[size_t(k)];
    s.SetEnabled(k != 1);
    s.tips[0].SetType(CBrushUnifiedTip::TYPE_BMP);
    s.tips[0].file = L"a.png";
    s.textureFile = L"d.vlp";
  }
  EXPECT_TRUE(r.res.LoadBrushFiles2(&r.brush));
  EXPECT_EQ(r.brush.unified.stroke[0].texture, &r.res.texture[0]);
  EXPECT_EQ(r.brush.unified.stroke[1].material, nullptr);  // disabled: untouched
  EXPECT_EQ(r.brush.unified.stroke[2].material, &r.res.materials[2]);
  // LoadBrushFiles: tips only.
  CDizovBrushResource other;
  CBrushInfo copy = r.brush;
  // The copy still points at the textures of r.res. They are detached first, so that a null
  // texture after LoadBrushFiles proves that it loads tips alone.
  for (auto& s : copy.unified.stroke) s.SetTexture(nullptr, nullptr, nullptr);
  other.LoadBrushFiles(&copy);
  // The material pointer has moved from r.res to other: a brush refers to the loader that served
  // it last, and that loader must outlive its use.
  EXPECT_EQ(copy.unified.stroke[0].material, &other.materials[0]);
  EXPECT_EQ(copy.unified.stroke[0].texture, nullptr);
  // Disabled sub-strokes have their textures reset.
  EXPECT_TRUE(other.LoadBrushTextureUnified(&copy));
  EXPECT_EQ(copy.unified.stroke[1].texture, nullptr);
  EXPECT_EQ(copy.unified.stroke[2].texture, &other.texture[2]);
  // All three sub-strokes at once, enabled or not.
  CDizovBrushResource all;
  EXPECT_TRUE(LoadBrushMaterialUnified(&all, &copy));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(copy.unified.stroke[size_t(k)].material, &all.materials[size_t(k)]) << k;
    EXPECT_EQ(copy.unified.stroke[size_t(k)].texture, &all.texture[size_t(k)]) << k;
  }
  // A missing file detaches.
  copy.unified.stroke[0].textureFile = L"gone.vlp";
  // Returns true although the document is missing, as for other texture documents, so the null
  // pointer is the one sign that the texture was not loaded.
  EXPECT_TRUE(_LoadBrushTextureUnified(&all, &copy));
  EXPECT_EQ(copy.unified.stroke[0].texture, nullptr);
}

}  // namespace
