// The layered PSD reader over files that psd_fixture.py writes from the published layout (struct
// and zlib, not our writer): header and resources, layer records, folders, every compression of
// layer channels at 8 and 16 bits, grey and CMYK layers, masks, offsets, flattened files, and a
// table of malformed files, each refused cleanly or read as far as it is sound. psd-tools, which
// we did not write, checks the layer pixels of the files it can read.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/python_oracle.h"
#include "../../support/temp_folder.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/psd_open.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/message_text.h"
#include "kelm/base/hash_md5.h"
#include "kelm/base/numeric.h"
#include "kelm/format/open_psd.h"
#include "psd_command.h"
#include "tests/support/fresh_pattern.h"

namespace {

using kelm::COpenPSD;
using kelm::TBpp32;

// The fixture files, written once for the suite.
class PsdOpen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new velmio_test::TempFolder("psd_open");
    const std::string cmd = "/usr/bin/python3 '" VELMIO_TEST_DIR "/psd_fixture.py' '" + dir_->Utf8("") + "'";
    written_ = std::system(cmd.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!velmio::testing_python::PythonHas({})) GTEST_SKIP();
    ASSERT_TRUE(written_);
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  }
  static std::wstring File(const std::string& name) { return dir_->Wide(name + ".psd"); }

  // A fresh document read from the fixture.
  struct Read {
    kelm::CDizovEngineParam param;
    kelm::CDizovEngine engine{param};
    COpenPSD reader;
    bool ok = false;
    kelm::CDizovLayer* L(int i) { return engine.LayerAt(i); }
  };
  static std::unique_ptr<Read> Open(const std::string& name, bool optimize = false) {
    auto r = std::make_unique<Read>();
    r->engine.Initialize(8, 8);
    r->reader.optimizeLayer = optimize;
    r->ok = r->reader.Open(File(name), &r->engine, nullptr);
    return r;
  }

  static velmio_test::TempFolder* dir_;
  static bool written_;
};
velmio_test::TempFolder* PsdOpen::dir_ = nullptr;
bool PsdOpen::written_ = false;

// The fixture writer's sample at (x, y) of a channel seeded s (8 bits; 16 bits big-endian).
int PsdRamp(int x, int y, int s) { return (x * 7 + y * 13 + s * 31) & 0xFF; }
int PsdRamp16(int x, int y, int s) { return (x * 4099 + y * 257 + s * 977) & 0xFFFF; }
// A layer keeps no colour under full transparency.
TBpp32 PsdKept(TBpp32 p) { return p.a == 0 ? TBpp32{} : p; }
// An RGB layer of the writer at layer pixel (x, y): channels seeded s, s+1, s+2 and alpha s+3.
TBpp32 PsdRgb(int x, int y, int s, bool alpha = true) {
  return PsdKept(TBpp32{uint8_t(PsdRamp(x, y, s + 2)), uint8_t(PsdRamp(x, y, s + 1)),
                        uint8_t(PsdRamp(x, y, s)), uint8_t(alpha ? PsdRamp(x, y, s + 3) : 255)});
}
// The formula's colour channel of a stored ink s and black k (255 = no ink).
uint8_t PsdInk(int s, int k) {
  return uint8_t(int((1.0 - (255 - s) / 255.0) * (1.0 - (255 - k) / 255.0) * 255.0));
}

std::string PsdOpenedLayerMd5(const kelm::CDizovLayer* layer, int w, int h) {
  std::vector<uint8_t> bytes;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const TBpp32 p = layer->img32.PixelGet(x, y);
      bytes.insert(bytes.end(), {p.b, p.g, p.r, p.a});
    }
  }
  kelm::CMD5Hash md5;
  md5.Set(bytes.data(), int64_t(bytes.size()));
  std::string s = md5.GetMD5String();
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST_F(PsdOpen, HeaderDecidesWhatOpens) {
  struct Case {
    const char* file;
    bool ok, valid;
    int width, height, layers;
  };
  const Case cases[] = {
      {"res", true, true, 40, 30, 2},
      {"version2", true, true, 40, 30, 1},
      // The merged image after layers is skipped by its row counts: rows ending in a no-op too.
      {"layers_rle_noop", true, true, 40, 30, 1},
      {"badsig", false, false, 256, 256, 1},
      {"lab", false, false, 40, 30, 1},
      {"cmyk16", false, false, 40, 30, 1},
      {"grey16", false, false, 40, 30, 1},
      {"bitmap1", false, false, 40, 30, 1},
      // A side of 0 or past the limit is refused before anything is allocated for it.
      {"bad_size0", false, false, 256, 256, 1},
      {"bad_size_big", false, false, 256, 256, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = Open(c.file);
    EXPECT_EQ(r->ok, c.ok);
    EXPECT_EQ(r->reader.Valid(), c.valid);
    EXPECT_EQ(r->engine.Width(), c.width);
    EXPECT_EQ(r->engine.Height(), c.height);
    EXPECT_EQ(r->engine.LayerNum(), c.layers);
  }
  // A file that cannot be opened leaves the engine alone.
  Read r;
  r.engine.Initialize(8, 8);
  EXPECT_FALSE(r.reader.Open(File("missing"), &r.engine, nullptr));
  EXPECT_EQ(r.engine.Width(), 8);
}

TEST_F(PsdOpen, ResourcesGiveDpiGuidesAndTarget) {
  struct Case {
    const char* file;
    int dpi;
    std::vector<std::pair<double, int>> guides;
    int active;
  };
  const Case cases[] = {
      {"res", 84, {{100.0, 0}, {10.5, 1}}, 0},
      {"res_zero_dpi", 600, {}, 0},
      // h + v in 64 bits: 0xFFFF0000 twice is 65535 dpi, not a wrapped sum.
      {"big_dpi", 65535, {}, 0},
      // A block past its section stops the walk and the layer section is still found.
      {"bad_res_past_end", 600, {}, 0},
      {"bad_res_short", 600, {}, 0},
      // The guide count is bounded by the bytes that hold guides.
      {"bad_guide_count", 600, {{10.0, 1}}, 0},
      // Without a target the top layer is active.
      {"comp", 600, {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = Open(c.file);
    ASSERT_TRUE(r->ok);
    EXPECT_TRUE(r->reader.Valid());
    EXPECT_EQ(r->engine.Dpi(), c.dpi);
    ASSERT_EQ(r->engine.guides.size(), c.guides.size());
    for (size_t i = 0; i < c.guides.size(); ++i) {
      EXPECT_EQ(r->engine.guides[i].pos, c.guides[i].first);
      EXPECT_EQ(r->engine.guides[i].dir, c.guides[i].second);
    }
    EXPECT_EQ(r->engine.ActiveIndex(), c.active);
  }
}

TEST_F(PsdOpen, BlendKeysPropertiesAndNames) {
  using namespace kelm;
  auto r = Open("keys");
  ASSERT_TRUE(r->ok);
  const TBlendMode modes[] = {BLEND_NORMAL,    BLEND_THROUGH,  BLEND_MUL,        BLEND_ADD,       BLEND_SUB,
                              BLEND_DIV,       BLEND_OVERLAY,  BLEND_SCREEN,     BLEND_LIGHT,     BLEND_DARK,
                              BLEND_DIFF,      BLEND_EXCLUSION, BLEND_DODGE,     BLEND_BURN,      BLEND_LBURN,
                              BLEND_SOFTLIGHT, BLEND_HARDLIGHT, BLEND_HUE,       BLEND_SATURATION, BLEND_COLOR,
                              BLEND_LUMINOSITY, BLEND_HARDMIX, BLEND_NORMAL,     BLEND_NORMAL};
  ASSERT_EQ(r->engine.LayerNum(), int(std::size(modes)));
  for (int i = 0; i < r->engine.LayerNum(); ++i) EXPECT_EQ(r->L(i)->Mode(), modes[i]) << i;

  auto p = Open("props");
  ASSERT_TRUE(p->ok);
  ASSERT_EQ(p->engine.LayerNum(), 4);
  EXPECT_FALSE(p->L(0)->Visible());
  EXPECT_FALSE(p->L(0)->ProtectAlpha());
  EXPECT_EQ(p->L(0)->Alpha(), 128);
  EXPECT_TRUE(p->L(0)->Clipping());
  EXPECT_EQ(p->L(0)->Name(), L"hidden");
  EXPECT_TRUE(p->L(1)->Visible());
  EXPECT_TRUE(p->L(1)->ProtectAlpha());
  EXPECT_FALSE(p->L(1)->Clipping());
  EXPECT_EQ(p->L(1)->Name(), L"\u30c6\u30b9\u30c8");
  // "luni" replaces the Pascal name, outside the BMP too; its trailing bytes are skipped.
  EXPECT_EQ(p->L(2)->Name(), L"\u00e9t\u00e9 \U0001F58C");
  EXPECT_EQ(p->L(3)->Name(), std::wstring(300, L'L'));
}

TEST_F(PsdOpen, SectionDividersBecomeFolders) {
  using namespace kelm;
  auto r = Open("folders");
  ASSERT_TRUE(r->ok);
  ASSERT_EQ(r->engine.LayerNum(), 4);
  const wchar_t* names[] = {L"A", L"B", L"F", L"C"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r->L(i)->Name(), names[i]);
  EXPECT_EQ(r->L(2)->Type(), LAYER_FOLDER);
  EXPECT_TRUE(r->L(2)->OpenFolder());
  EXPECT_EQ(r->L(0)->ParentID(), r->L(2)->ID());
  EXPECT_EQ(r->L(1)->ParentID(), r->L(2)->ID());
  EXPECT_EQ(r->L(2)->ParentID(), -1);
  EXPECT_EQ(r->L(3)->ParentID(), -1);

  auto n = Open("nested");
  ASSERT_TRUE(n->ok);
  ASSERT_EQ(n->engine.LayerNum(), 4);
  // A, F1, B, F2: F2 at the top holding F1 (closed) and B; F1 holding A; F2 passes through.
  EXPECT_EQ(n->L(0)->ParentID(), n->L(1)->ID());
  EXPECT_EQ(n->L(1)->ParentID(), n->L(3)->ID());
  EXPECT_EQ(n->L(2)->ParentID(), n->L(3)->ID());
  EXPECT_EQ(n->L(3)->ParentID(), -1);
  EXPECT_FALSE(n->L(1)->OpenFolder());
  EXPECT_EQ(n->L(3)->Mode(), BLEND_THROUGH);
  EXPECT_EQ(n->L(1)->Type(), LAYER_FOLDER);
}

TEST_F(PsdOpen, LayerPixelsOfEveryCompressionAndOffset) {
  auto r = Open("comp");
  ASSERT_TRUE(r->ok);
  EXPECT_TRUE(r->reader.Valid());
  ASSERT_EQ(r->engine.LayerNum(), 6);
  // Raw, PackBits, deflate and deflate with prediction: the same pixels.
  for (int k = 0; k < 4; ++k) {
    for (int y = 0; y < 30; y += 7) {
      for (int x = 0; x < 40; x += 3) ASSERT_EQ(r->L(k)->img32.PixelGet(x, y), PsdRgb(x, y, k)) << k;
    }
  }
  // Rectangle (-10, -5) to (20, 30): the part inside the document, shifted; nothing else.
  // Rectangle (3, 7) without transparency: opaque inside, empty outside.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const TBpp32 shifted = x < 30 && y < 20 ? PsdRgb(x + 5, y + 10, 9) : TBpp32{};
      ASSERT_EQ(r->L(4)->img32.PixelGet(x, y), shifted) << x << "," << y;
      const TBpp32 inset = x >= 7 && y >= 3 ? PsdRgb(x - 7, y - 3, 11, false) : TBpp32{};
      ASSERT_EQ(r->L(5)->img32.PixelGet(x, y), inset) << x << "," << y;
    }
  }
  EXPECT_EQ(r->L(4)->OfsX(), 0);
  EXPECT_EQ(r->L(4)->OfsY(), 0);
}

TEST_F(PsdOpen, GreyAndCmykLayersAreAssembledByChannelIds) {
  auto g = Open("grey_layers");
  ASSERT_TRUE(g->ok);
  ASSERT_EQ(g->engine.LayerNum(), 3);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const uint8_t v = uint8_t(PsdRamp(x, y, 5));
      EXPECT_EQ(g->L(0)->img32.PixelGet(x, y), (TBpp32{v, v, v, 255}));
      const TBpp32 withAlpha = PsdKept(TBpp32{v, v, v, uint8_t(PsdRamp(x, y, 6))});
      EXPECT_EQ(g->L(1)->img32.PixelGet(x, y), withAlpha);
      // Grey, transparency and a mask: still grey with its transparency.
      EXPECT_EQ(g->L(2)->img32.PixelGet(x, y), withAlpha);
    }
  }
  ASSERT_TRUE(g->L(2)->HasMask());

  auto c = Open("cmyk_layers");
  ASSERT_TRUE(c->ok);
  EXPECT_EQ(c->reader.CmsFlags(), COpenPSD::kCmsNoProfile);
  ASSERT_EQ(c->engine.LayerNum(), 3);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const int k = PsdRamp(x, y, 3);
      const TBpp32 rgb{PsdInk(PsdRamp(x, y, 2), k), PsdInk(PsdRamp(x, y, 1), k), PsdInk(PsdRamp(x, y, 0), k),
                       uint8_t(PsdRamp(x, y, 4))};
      EXPECT_EQ(c->L(0)->img32.PixelGet(x, y), PsdKept(rgb));
      // Without a transparency channel: opaque, and black is not lost.
      EXPECT_EQ(c->L(1)->img32.PixelGet(x, y), (TBpp32{rgb.b, rgb.g, rgb.r, 255}));
    }
  }
  EXPECT_EQ(c->L(2)->img32.PixelGet(0, 0), (TBpp32{255, 255, 255, 255}));
  EXPECT_EQ(c->L(2)->img32.PixelGet(1, 0), (TBpp32{255, 255, 0, 255}));
}

// The embedded profile against a transform made here from the same profile with Little CMS
// (perceptual, 8-bit CMYK to 8-bit RGB): the same bits. Aimed at sRGB without a display profile
// (and noted), at the display profile when one is set (and the document takes both profiles).
TEST_F(PsdOpen, CmykThroughTheEmbeddedProfile) {
  const std::string icc = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
  const std::string display = "/usr/share/color/icc/sRGB.icc";
  VELMIO_REQUIRE_PACKAGE("libgs-common", std::filesystem::exists(icc));
  VELMIO_REQUIRE_PACKAGE("icc-profiles-free", std::filesystem::exists(display));
  cmsHPROFILE cmyk = cmsOpenProfileFromFile(icc.c_str(), "r");
  ASSERT_NE(cmyk, nullptr);
  for (bool toDisplay : {false, true}) {
    SCOPED_TRACE(toDisplay ? "display profile" : "sRGB");
    kelm::NSetDisplayProfilePath(toDisplay ? kelm::utf8_to_unicode(display) : L"");
    cmsHPROFILE rgb = toDisplay ? cmsOpenProfileFromFile(display.c_str(), "r") : cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_8, rgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(t, nullptr);
    const auto expect = [&](int c, int m, int y, int k, int a) {
      const uint8_t in[4] = {uint8_t(255 - c), uint8_t(255 - m), uint8_t(255 - y), uint8_t(255 - k)};
      uint8_t out[3];
      cmsDoTransform(t, in, out, 1);
      return TBpp32{out[2], out[1], out[0], uint8_t(a)};
    };
    auto r = Open("cmyk_profile");
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->reader.CmsFlags(), toDisplay ? 0 : COpenPSD::kCmsNotOnDisplay);
    kelm::CDizovEngineCMS* cms = r->engine.CMS();
    ASSERT_NE(cms, nullptr);
    EXPECT_TRUE(cms->HasProfileCMYK());
    EXPECT_EQ(cms->Enabled(), toDisplay);
    EXPECT_EQ(cms->CMYKSoftProof(), toDisplay);
    EXPECT_EQ(cms->HasProfileRGB(), toDisplay);
    auto f = Open("cmyk_profile_flat");
    ASSERT_TRUE(f->ok);
    EXPECT_TRUE(f->reader.Valid());
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 20; ++x) {
        const int c = PsdRamp(x, y, 0), m = PsdRamp(x, y, 1), ye = PsdRamp(x, y, 2), k = PsdRamp(x, y, 3);
        ASSERT_EQ(r->L(0)->img32.PixelGet(x, y), PsdKept(expect(c, m, ye, k, PsdRamp(x, y, 4)))) << x << "," << y;
        ASSERT_EQ(f->L(0)->img32.PixelGet(x, y), expect(c, m, ye, k, 255)) << x << "," << y;
      }
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(rgb);
  }
  kelm::NSetDisplayProfilePath(L"");
  cmsCloseProfile(cmyk);
}

TEST_F(PsdOpen, UserMasksAreInvertedWithTheirDefaultAndFlags) {
  auto r = Open("masks");
  ASSERT_TRUE(r->ok);
  ASSERT_EQ(r->engine.LayerNum(), 5);
  struct Case {
    int top, left, fallback;
    bool linked, enabled;
  };
  // Default colour 0 hides everything outside the mask's rectangle; flags bit 0 unlinks, bit 1
  // disables.
  const Case cases[] = {{2, 3, 65535, true, true}, {2, 3, 0, false, true}, {-2, -3, 0, true, false},
                        {2, 3, 65535, false, false}, {2, 3, 0, true, true}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const kelm::CDizovLayer* layer = r->L(i);
    ASSERT_TRUE(layer->HasMask());
    EXPECT_EQ(layer->Prop().maskLinked, c.linked);
    EXPECT_EQ(layer->Mask()->Enabled(), c.enabled);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 20; ++x) {
        const int mx = x - c.left, my = y - c.top;
        int want = c.fallback;
        if (mx >= 0 && mx < 8 && my >= 0 && my < 4) {
          const int inv = 255 - ((mx * 32 + my * 8) & 0xFF);
          want = inv == 255 ? 65535 : inv * 256;
        }
        ASSERT_EQ(layer->Mask()->image.PixelGet(x, y).v, want) << x << "," << y;
      }
    }
  }
  // An RGB layer with a mask and no transparency channel is opaque.
  EXPECT_EQ(r->L(4)->img32.PixelGet(0, 0), PsdRgb(0, 0, 5, false));
}

TEST_F(PsdOpen, SixteenBitLayersByTheirHighByte) {
  auto r = Open("lr16");
  ASSERT_TRUE(r->ok);
  EXPECT_TRUE(r->reader.Valid());
  ASSERT_EQ(r->engine.LayerNum(), 4);
  // Raw, PackBits and deflate with prediction; channels -1, 0, 1, 2 seeded 0 to 3.
  for (int k = 0; k < 3; ++k) {
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 20; ++x) {
        const TBpp32 want{uint8_t(PsdRamp16(x, y, 3) >> 8), uint8_t(PsdRamp16(x, y, 2) >> 8),
                          uint8_t(PsdRamp16(x, y, 1) >> 8), uint8_t(PsdRamp16(x, y, 0) >> 8)};
        ASSERT_EQ(r->L(k)->img32.PixelGet(x, y), PsdKept(want)) << k << ": " << x << "," << y;
      }
    }
  }
  // Deflate at an offset, with a 16-bit mask kept whole (inverted).
  EXPECT_EQ(r->L(3)->img32.PixelGet(3, 1).r, PsdRamp16(1, 0, 1) >> 8);
  ASSERT_TRUE(r->L(3)->HasMask());
  EXPECT_EQ(r->L(3)->Mask()->image.PixelGet(1, 1).v, 65535 - PsdRamp16(1, 1, 7));
  EXPECT_EQ(r->L(3)->Mask()->image.PixelGet(10, 5).v, 65535);
}

// A 16-bit file is valid whether its merged image is deflated as one stream for all channels (as
// the published layout has it) or one stream a channel: layered, the skip cannot size that data;
// flat, the merged image is read whole either way.
TEST_F(PsdOpen, SixteenBitFilesAreValidWhateverTheirMergedImage) {
  const auto merged = [](int x, int y) {
    return TBpp32{uint8_t(PsdRamp16(x, y, 2) >> 8), uint8_t(PsdRamp16(x, y, 1) >> 8),
                  uint8_t(PsdRamp16(x, y, 0) >> 8), 255};
  };
  for (const char* prefix : {"lr16_", "flat16_"}) {
    for (const char* kind : {"zip2_one", "zip2_per", "zip3_one", "zip3_per"}) {
      const std::string name = std::string(prefix) + kind;
      SCOPED_TRACE(name);
      auto r = Open(name);
      ASSERT_TRUE(r->ok);
      EXPECT_TRUE(r->reader.Valid());
      if (name[0] == 'f') {
        ASSERT_EQ(r->engine.LayerNum(), 1);
        for (int y = 0; y < 10; ++y) {
          for (int x = 0; x < 20; ++x) ASSERT_EQ(r->L(0)->img32.PixelGet(x, y), merged(x, y)) << x << "," << y;
        }
        continue;
      }
      // Raw and PackBits layer channels: -1, 0, 1, 2 seeded 4k to 4k + 3.
      ASSERT_EQ(r->engine.LayerNum(), 2);
      for (int k = 0; k < 2; ++k) {
        for (int y = 0; y < 10; ++y) {
          for (int x = 0; x < 20; ++x) {
            const auto at = [&](int s) { return uint8_t(PsdRamp16(x, y, 4 * k + s) >> 8); };
            ASSERT_EQ(r->L(k)->img32.PixelGet(x, y), PsdKept(TBpp32{at(3), at(2), at(1), at(0)}))
                << k << ": " << x << "," << y;
          }
        }
      }
    }
  }
  // A complete layered file whose merged image is no deflate stream at all: valid as well, as any
  // 16-bit file the reader accepted, with its layers read.
  auto bad = Open("lr16_zip2_bad");
  ASSERT_TRUE(bad->ok);
  EXPECT_TRUE(bad->reader.Valid());
  EXPECT_EQ(bad->engine.LayerNum(), 2);
  // The same one stream at 8 bits fills the layer too.
  auto r = Open("flat8_zip2_one");
  ASSERT_TRUE(r->ok);
  EXPECT_TRUE(r->reader.Valid());
  EXPECT_EQ(r->L(0)->img32.PixelGet(3, 2),
            (TBpp32{uint8_t(PsdRamp(3, 2, 2)), uint8_t(PsdRamp(3, 2, 1)), uint8_t(PsdRamp(3, 2, 0)), 255}));
}

// A 16-bit layered file cut inside its merged image is not valid where the merged data's own
// sizes show that it runs past the end of the file: PackBits by its row-count table and the rows
// it counts, deflate by the least its samples pack into. Its layers still open. Complete files
// stay valid, also the one whose PackBits rows the skip cannot walk.
TEST_F(PsdOpen, SixteenBitFilesCutInTheirMergedImageAreNotValid) {
  struct Case {
    const char* file;
    bool valid;
  };
  const Case cases[] = {
      {"lr16_rle", true},
      {"lr16_rle_half_rows", true},
      {"lr16_blank_zip2_one", true},
      {"lr16_blank_zip3_per", true},
      // PackBits, named by the merged bytes kept: none, in the table of 60, at its end, in the rows.
      {"lr16_rle_cut0", false},
      {"lr16_rle_cut1", false},
      {"lr16_rle_cut30", false},
      {"lr16_rle_cut59", false},
      {"lr16_rle_cut60", false},
      {"lr16_rle_cut160", false},
      {"lr16_rle_cut1289", false},  // one byte short
      // Deflate, one stream for all channels and one a channel, cut where the stream need not yet
      // have met the end of the file.
      {"lr16_blank_zip2_one_cut0", false},
      {"lr16_blank_zip2_one_cut5", false},
      {"lr16_blank_zip2_one_cut202", false},
      {"lr16_blank_zip2_one_cut304", false},
      {"lr16_blank_zip3_per_cut0", false},
      {"lr16_blank_zip3_per_cut5", false},
      {"lr16_blank_zip3_per_cut223", false},
      {"lr16_blank_zip3_per_cut347", false},  // in the last channel's stream
      // One stream a channel, the earlier ones whole and long enough for all samples: only the
      // last channel's own bound sees that its stream runs past the end.
      {"lr16_ramps_zip2_per", true},
      {"lr16_ramps_zip2_per_cut_last20", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = Open(c.file);
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->reader.Valid(), c.valid);
    // The layers come before the merged image: raw channels seeded 0 to 3 in the first.
    ASSERT_EQ(r->engine.LayerNum(), 2);
    const auto at = [](int s) { return uint8_t(PsdRamp16(7, 4, s) >> 8); };
    EXPECT_EQ(r->L(0)->img32.PixelGet(7, 4), PsdKept(TBpp32{at(3), at(2), at(1), at(0)}));
  }
}

TEST_F(PsdOpen, RecordsThePixelPassMustGetPast) {
  auto r = Open("skips");
  ASSERT_TRUE(r->ok);
  ASSERT_EQ(r->engine.LayerNum(), 3);
  // No channels: an empty layer, and the records after it still get their pixels.
  EXPECT_EQ(r->L(0)->img32.PixelGet(3, 3), TBpp32{});
  EXPECT_EQ(r->L(0)->Name(), L"empty");
  // A real user mask of its own size and a spot channel are skipped by their lengths.
  EXPECT_EQ(r->L(1)->img32.PixelGet(4, 5), PsdRgb(4, 5, 1));
  EXPECT_FALSE(r->L(1)->HasMask());
  EXPECT_EQ(r->L(2)->img32.PixelGet(19, 9), PsdRgb(19, 9, 2));

  // 1100 records: the document holds 1024 layers.
  auto m = Open("many");
  ASSERT_TRUE(m->ok);
  EXPECT_EQ(m->engine.LayerNum(), 1024);
  EXPECT_EQ(m->L(1023)->Name(), L"n1023");
}

TEST_F(PsdOpen, FlattenedFilesBecomeOneLayer) {
  using namespace kelm;
  struct Case {
    const char* file;
    bool valid;
    TLayerType type;
  };
  const Case cases[] = {
      // Channels past the fourth are not read: the pass ends away from the end of the file.
      {"flat_rgb5", false, LAYER_32BPP},   {"flat_rgb_rle", true, LAYER_32BPP},
      // PackBits rows ending in a no-op: a channel ends where its row counts say.
      {"flat_rgb_rle_noop", true, LAYER_32BPP}, {"flat_grey", true, LAYER_8BPP},
      {"flat_bitmap", true, LAYER_1BPP},   {"flat_indexed", true, LAYER_32BPP}, {"flat_cmyk", true, LAYER_32BPP},
      {"flat_rgb16_rle", true, LAYER_32BPP}, {"flat_missing", false, LAYER_32BPP}, {"flat_cmyk3", true, LAYER_32BPP},
      {"bad_palette_long", true, LAYER_32BPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = Open(c.file);
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->reader.Valid(), c.valid);
    ASSERT_EQ(r->engine.LayerNum(), 1);
    const CDizovLayer* l = r->L(0);
    EXPECT_EQ(l->Type(), c.type);
    const std::string f = c.file;
    for (int y = 0; y < 30; y += 3) {
      for (int x = 0; x < 40; x += 5) {
        const uint8_t v0 = uint8_t(PsdRamp(x, y, 0)), v1 = uint8_t(PsdRamp(x, y, 1)), v2 = uint8_t(PsdRamp(x, y, 2));
        if (f == "flat_rgb5" || f == "flat_rgb_rle" || f == "flat_rgb_rle_noop" || f == "flat_missing") {
          ASSERT_EQ(l->img32.PixelGet(x, y), (TBpp32{v2, v1, v0, 255}));
        } else if (f == "flat_grey") {
          ASSERT_EQ(l->img8.PixelGet(x, y).v, 255 - v0);
        } else if (f == "flat_bitmap") {
          const int byte = (x / 8 * 37 + y) & 0xFF;
          ASSERT_EQ(l->img1.PixelGet(x, y).v, (byte >> (7 - x % 8)) & 1);
        } else if (f == "flat_indexed" || f == "bad_palette_long") {
          ASSERT_EQ(l->img32.PixelGet(x, y), (TBpp32{uint8_t(v0 * 3), uint8_t(255 - v0), v0, 255}));
        } else if (f == "flat_cmyk") {
          const int k = PsdRamp(x, y, 3);
          ASSERT_EQ(l->img32.PixelGet(x, y), (TBpp32{PsdInk(v2, k), PsdInk(v1, k), PsdInk(v0, k), 255}));
        } else if (f == "flat_cmyk3") {
          // The missing black reads as no ink.
          ASSERT_EQ(l->img32.PixelGet(x, y), (TBpp32{PsdInk(v2, 255), PsdInk(v1, 255), PsdInk(v0, 255), 255}));
        } else if (f == "flat_rgb16_rle") {
          ASSERT_EQ(l->img32.PixelGet(x, y),
                    (TBpp32{uint8_t(PsdRamp16(x, y, 2) >> 8), uint8_t(PsdRamp16(x, y, 1) >> 8),
                            uint8_t(PsdRamp16(x, y, 0) >> 8), 255}));
        }
      }
    }
  }
}

// Each malformed file opens what is sound in it and nothing else; the sanitizer build checks that
// no read or allocation goes astray.
TEST_F(PsdOpen, MalformedFilesAreReadOnlyAsFarAsTheyAreSound) {
  struct Case {
    const char* file;
    bool valid;
    std::vector<std::wstring> names;   // the layers, bottom first
    std::vector<bool> pixels;          // whether each has its pixels
  };
  const Case cases[] = {
      // A block passing the end of the extra data, a broken block, a "luni" count past its block.
      {"bad_additional", true, {L"first", L"second", L"ab"}, {true, true, true}},
      // A negative and a vast rectangle get no pixels and allocate nothing; the next layer reads.
      {"bad_rects", true, {L"negative", L"huge", L"after"}, {false, false, true}},
      // A channel length past the section ends the pass there.
      {"bad_channel_length", true, {L"before", L"lying"}, {true, false}},
      // A damaged deflate channel leaves its layer empty; its length still finds the next.
      {"bad_zip", true, {L"damaged", L"after"}, {false, true}},
      // A mask record is left by its declared size.
      {"bad_mask_size", true, {L"masked"}, {true}},
      // A layer count that lies stops where the records do.
      {"bad_layer_count", true, {L"only"}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = Open(c.file);
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->reader.Valid(), c.valid);
    ASSERT_EQ(r->engine.LayerNum(), int(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(r->L(int(i))->Name(), c.names[i]);
      const bool has = r->L(int(i))->img32.PixelGet(19, 9).a != 0 || r->L(int(i))->img32.PixelGet(0, 0).a != 0;
      EXPECT_EQ(has, c.pixels[i]) << i;
    }
  }
  // A layer section past the end of the file: the document opens, the read is not complete.
  auto r = Open("bad_section_past_end");
  EXPECT_TRUE(r->ok);
  EXPECT_FALSE(r->reader.Valid());

  // Every fixture cut short at many lengths: nothing crashes, and the read is never complete.
  for (const char* name : {"res", "comp", "masks", "lr16", "cmyk_layers", "flat_rgb_rle", "folders", "props",
                           "lr16_zip2_one", "lr16_zip3_per", "flat16_zip2_one", "lr16_rle", "lr16_blank_zip3_per"}) {
    const std::vector<uint8_t> whole = dir_->Read(std::string(name) + ".psd");
    for (size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 25) {
      const std::wstring path =
          dir_->Write("cut.psd", std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(cut)));
      Read cutRead;
      cutRead.engine.Initialize(8, 8);
      cutRead.reader.Open(path, &cutRead.engine, nullptr);
      EXPECT_FALSE(cutRead.reader.Valid()) << name << " cut at " << cut;
    }
  }
}

// A merged image cut short, raw or PackBits, at any depth and colour mode, opens the same
// whatever fresh pixel memory held (tests/support/fresh_pattern.h): the channel it ends in keeps
// what it decoded and reads zero past it, so no byte nobody wrote reaches the layer.
TEST_F(PsdOpen, CutMergedImagesShowNoFreshMemory) {
  const auto layerPixels = [](kelm::CDizovLayer* l) {
    if (l->Is1Bpp()) return kelm::fresh_pattern::Pixels(l->img1);
    if (l->Is8Bpp()) return kelm::fresh_pattern::Pixels(l->img8);
    return kelm::fresh_pattern::Pixels(l->img32);
  };
  for (const char* name : {"flat_rgb_rle", "flat_rgb5", "flat_grey", "flat_bitmap", "flat_indexed", "flat_cmyk",
                           "flat_cmyk3", "flat_rgb16_rle"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> whole = dir_->Read(std::string(name) + ".psd");
    const auto whole1 = Open(name);
    ASSERT_EQ(whole1->engine.LayerNum(), 1);
    const uint64_t first = layerPixels(whole1->L(0)).front();
    // Cuts through the image data, which fills the second half of these files, down to one byte short.
    for (size_t cut = whole.size() / 2; cut < whole.size(); cut += 1 + whole.size() / 12) {
      SCOPED_TRACE(cut);
      const std::wstring path =
          dir_->Write("cut_merged.psd", std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(cut)));
      kelm::fresh_pattern::SameUnderEveryPattern(
          [&] {
            Read r;
            r.engine.Initialize(8, 8);
            r.reader.Open(path, &r.engine, nullptr);
            EXPECT_FALSE(r.reader.Valid());
            return r.engine.LayerNum() == 1 ? layerPixels(r.L(0)) : std::vector<uint64_t>{};
          },
          name);
    }
    // One byte short: only the last sample is missing, the first is read.
    const std::wstring path =
        dir_->Write("cut_merged.psd", std::vector<uint8_t>(whole.begin(), whole.end() - 1));
    Read r;
    r.engine.Initialize(8, 8);
    r.reader.Open(path, &r.engine, nullptr);
    ASSERT_EQ(r.engine.LayerNum(), 1);
    EXPECT_EQ(layerPixels(r.L(0)).front(), first);
  }
}

// ImageMagick writes layered files (labels, offsets, a compose mode; PackBits, raw and 16 bits a
// channel); each of our layers equals what ImageMagick reads back as 'f.psd[i]' at its offset
// (16 bits: the high byte).
TEST_F(PsdOpen, ImageMagickLayersReadAsImageMagickReadsThem) {
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("/usr/bin/convert"));
  const std::string d = dir_->Utf8("");
  const std::string pics = "/usr/bin/python3 -c \"\nfrom PIL import Image\n"
                           "a = Image.new('RGBA', (40, 30))\n"
                           "a.putdata([((x * 7) % 256, (y * 9) % 256, (x * y) % 256, 255) for y in range(30) for x in range(40)])\n"
                           "a.save('" + d + "/im_a.png')\n"
                           "b = Image.new('RGBA', (20, 10))\n"
                           "b.putdata([((x * 11) % 256, 200, (y * 20) % 256, (x * 12) % 256) for y in range(10) for x in range(20)])\n"
                           "b.save('" + d + "/im_b.png')\n\"";
  ASSERT_EQ(std::system(pics.c_str()), 0);
  struct Case {
    const char* name;
    const char* options;
    int bytes;  // a sample's bytes as ImageMagick dumps them
  };
  const Case cases[] = {{"im_rle", "", 1}, {"im_raw", "-compress None", 1}, {"im_16", "-depth 16", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = d + "/" + c.name + ".psd";
    const std::string make = std::string("/usr/bin/convert '") + d + "/im_a.png' \\( '" + d +
                             "/im_a.png' -set label first \\) \\( '" + d +
                             "/im_b.png' -set label second -repage +7+5 -set compose Multiply \\) " + c.options +
                             " '" + file + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    auto r = Open(c.name);
    ASSERT_TRUE(r->ok);
    ASSERT_EQ(r->engine.LayerNum(), 2);
    EXPECT_EQ(r->L(0)->Name(), L"first");
    EXPECT_EQ(r->L(1)->Name(), L"second");
    EXPECT_EQ(r->L(1)->Mode(), kelm::BLEND_MUL);
    const int offsets[2][4] = {{0, 0, 40, 30}, {7, 5, 20, 10}};
    for (int i = 0; i < 2; ++i) {
      const std::string dump = d + "/dump.rgba";
      const std::string cmd = "/usr/bin/convert '" + file + "[" + std::to_string(i + 1) + "]' -endian MSB -depth " +
                              std::to_string(8 * c.bytes) + " 'rgba:" + dump + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      const std::vector<uint8_t> px = dir_->Read("dump.rgba");
      const int ox = offsets[i][0], oy = offsets[i][1], w = offsets[i][2], h = offsets[i][3];
      ASSERT_EQ(px.size(), size_t(w) * h * 4 * c.bytes);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = &px[(size_t(y) * w + x) * 4 * c.bytes];
          const int b = c.bytes;  // the high byte comes first
          const TBpp32 want = PsdKept(TBpp32{p[2 * b], p[b], p[0], p[3 * b]});
          ASSERT_EQ(r->L(i)->img32.PixelGet(ox + x, oy + y), want) << i << ": " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(PsdOpen, LayerPixelsAgreeWithPsdTools) {
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  VELMIO_REQUIRE_PACKAGE("python3-psd-tools", velmio::testing_python::Imports("psd_tools"));
  for (const char* name : {"comp", "grey_layers", "masks", "folders", "res"}) {
    SCOPED_TRACE(name);
    auto r = Open(name);
    ASSERT_TRUE(r->ok);
    const int w = r->engine.Width(), h = r->engine.Height();
    const std::string out = dir_->Utf8(std::string(name) + ".txt");
    const std::string cmd = "/usr/bin/python3 '" VELMIO_TEST_DIR "/psd_fixture.py' describe '" +
                            dir_->Utf8(std::string(name) + ".psd") + "' " + std::to_string(w) + " " +
                            std::to_string(h) + " > '" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> lines;
    {
      const std::vector<uint8_t> text = dir_->Read(std::string(name) + ".txt");
      std::string line;
      for (uint8_t ch : text) {
        if (ch == '\n') {
          lines.push_back(line);
          line.clear();
        } else {
          line.push_back(char(ch));
        }
      }
    }
    std::vector<const kelm::CDizovLayer*> plain;
    for (int i = 0; i < r->engine.LayerNum(); ++i)
      if (!r->L(i)->IsFolder()) plain.push_back(r->L(i));
    ASSERT_EQ(lines.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      const std::string& l = lines[i];
      const std::vector<std::string> f = [&] {
        std::vector<std::string> parts;
        size_t at = 0;
        for (size_t bar; (bar = l.find('|', at)) != std::string::npos; at = bar + 1) parts.push_back(l.substr(at, bar - at));
        parts.push_back(l.substr(at));
        return parts;
      }();
      ASSERT_EQ(f.size(), 6u) << l;
      EXPECT_EQ(std::stoi(f[2]), plain[i]->Alpha()) << i;
      EXPECT_EQ(std::stoi(f[3]) == 1, plain[i]->Clipping()) << i;
      EXPECT_EQ(std::stoi(f[4]) == 1, plain[i]->Visible()) << i;
      EXPECT_EQ(f[5], PsdOpenedLayerMd5(plain[i], w, h)) << i;
    }
  }
}

// A one-image file as ImageMagick writes it (one layer beside the merged image), or with its layer
// section cut out so that only the merged image is left.
std::vector<uint8_t> PsdMergedOnly(std::vector<uint8_t> b) {
  const auto be32 = [&](size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]
                              : 0u;
  };
  size_t at = 26;
  at += 4 + be32(at);
  at += 4 + be32(at);
  const uint32_t layers = be32(at);
  b.erase(b.begin() + ptrdiff_t(at + 4), b.begin() + ptrdiff_t(at + 4 + layers));
  b[at] = b[at + 1] = b[at + 2] = b[at + 3] = 0;
  return b;
}

// What a layer shows at (x, y): grey layers hold density, bitmap layers ink.
TBpp32 PsdShown(const kelm::CDizovLayer* l, int x, int y) {
  if (l->Is1Bpp()) return TBpp32::FromValue(l->img1.PixelGet(x, y).v ? 0xFF000000u : 0xFFFFFFFFu);
  if (l->Is8Bpp()) {
    const uint8_t g = uint8_t(255 - l->img8.PixelGet(x, y).v);
    return TBpp32{g, g, g, 255};
  }
  return l->img32.PixelGet(x, y);
}

std::vector<uint8_t> PsdHexBytes(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Single-image files ImageMagick writes (CMYK with and without an embedded profile, grey, indexed,
// bitmap, RGB), opened as written and with only their merged image: every pixel as ImageMagick
// decodes the file ('f.psd[0]', its merged image, or '[1]', its layer). CMYK is checked on the
// ink planes ImageMagick reads: by formula exactly, against ImageMagick's own conversion within
// one step (it rounds where the formula truncates); by profile exactly against a Little CMS
// transform made here and within one step of transicc's floating point. ImageMagick cannot read
// back its own indexed files: there Pillow's merged image is the oracle. The composite reader
// (OpenPSD) on the same files equals Pillow's merged image.
TEST_F(PsdOpen, ImageMagickSingleImagesReadAsImageMagickAndPillowDecodeThem) {
  namespace deps = velmio::testing_deps;
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  VELMIO_REQUIRE_PACKAGE("imagemagick", deps::HaveProgram("/usr/bin/convert"));
  VELMIO_REQUIRE_PACKAGE("liblcms2-utils", deps::HaveProgram("transicc"));
  const std::string icc = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
  VELMIO_REQUIRE_PACKAGE("libgs-common", std::filesystem::exists(icc));
  kelm::NSetDisplayProfilePath(L"");
  const std::string d = dir_->Utf8("");
  const std::string pic = "/usr/bin/python3 -c \"\nfrom PIL import Image\n"
                          "a = Image.new('RGB', (40, 30))\n"
                          "a.putdata([((x * 7) % 256, (y * 9) % 256, (x * y) % 256) for y in range(30) for x in range(40)])\n"
                          "a.save('" + d + "/single.png')\n\"";
  ASSERT_EQ(std::system(pic.c_str()), 0);

  enum Kind { kRgb, kGrey, kIndexed, kBitmap, kCmyk, kCmykProfile };
  struct Case {
    const char* name;
    std::string options;
    Kind kind;
    kelm::TLayerType merged;  // the layer the merged image alone becomes
    bool opens = true;        // by the layered reader
  };
  const Case cases[] = {
      {"im1_rgb", "", kRgb, kelm::LAYER_32BPP},
      {"im1_rgb_raw", "-compress None", kRgb, kelm::LAYER_32BPP},
      {"im1_grey", "-colorspace Gray", kGrey, kelm::LAYER_8BPP},
      {"im1_indexed", "-colors 16 -type Palette", kIndexed, kelm::LAYER_32BPP},
      // One bit a sample: the layered reader takes bitmap files of 8 bits only, the composite reader both.
      {"im1_bitmap", "-monochrome -depth 1", kBitmap, kelm::LAYER_1BPP, false},
      {"im1_cmyk", "-colorspace CMYK", kCmyk, kelm::LAYER_32BPP},
      {"im1_cmyk_raw", "-colorspace CMYK -compress None", kCmyk, kelm::LAYER_32BPP},
      {"im1_cmyk_icc", "-colorspace CMYK -profile '" + icc + "'", kCmykProfile, kelm::LAYER_32BPP},
  };
  const int w = 40, h = 30;
  cmsHPROFILE cmyk = cmsOpenProfileFromFile(icc.c_str(), "r");
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(t, nullptr);
  std::string pillowScript = "from PIL import Image\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = d + "/" + c.name + ".psd";
    const std::string make = "/usr/bin/convert '" + d + "/single.png' " + c.options + " '" + file + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    dir_->Write(std::string(c.name) + "_merged.psd", PsdMergedOnly(dir_->Read(std::string(c.name) + ".psd")));
    pillowScript += "print(Image.open('" + file + "').convert('RGBA').tobytes().hex())\n";

    // ImageMagick's decode of the file: ink planes for CMYK, RGBA otherwise.
    const bool isCmyk = c.kind == kCmyk || c.kind == kCmykProfile;
    const auto decode = [&](const std::string& format, int i) {
      const std::string dump = d + "/single.dump";
      const std::string cmd = "/usr/bin/convert '" + file + "[" + std::to_string(i) + "]' -depth 8 '" + format + ":" +
                              dump + "' 2>/dev/null";
      return std::system(cmd.c_str()) == 0 ? dir_->Read("single.dump") : std::vector<uint8_t>{};
    };
    for (const bool mergedOnly : {false, true}) {
      SCOPED_TRACE(mergedOnly ? "merged image only" : "as written");
      auto r = Open(std::string(c.name) + (mergedOnly ? "_merged" : ""));
      if (!c.opens) {
        EXPECT_FALSE(r->ok);
        // The composite reader takes it: as ImageMagick decodes it.
        kelm::CImage32 image;
        ASSERT_TRUE(kelm::OpenPSD(File(c.name), &image));
        const std::vector<uint8_t> rgba = decode("rgba", 0);
        ASSERT_EQ(rgba.size(), size_t(w) * h * 4);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            ASSERT_EQ(image.PixelGet(x, y), (TBpp32{p[2], p[1], p[0], p[3]})) << x << "," << y;
          }
        }
        continue;
      }
      ASSERT_TRUE(r->ok);
      EXPECT_TRUE(r->reader.Valid());
      ASSERT_EQ(r->engine.LayerNum(), 1);
      const kelm::CDizovLayer* l = r->L(0);
      if (mergedOnly) {
        EXPECT_EQ(l->Type(), c.merged);
      }
      if (c.kind == kIndexed) continue;  // Pillow's turn, below
      const int image = mergedOnly ? 0 : 1;
      const std::vector<uint8_t> rgba = decode("rgba", image);
      ASSERT_EQ(rgba.size(), size_t(w) * h * 4);
      const std::vector<uint8_t> ink = isCmyk ? decode("cmyk", image) : std::vector<uint8_t>{};
      ASSERT_EQ(ink.size(), isCmyk ? size_t(w) * h * 4 : 0u);
      std::string transicc;
      if (c.kind == kCmykProfile) {
        std::string percent;
        for (size_t i = 0; i < ink.size(); ++i) percent += std::to_string(ink[i] * 100.0 / 255.0) + (i % 4 == 3 ? "\n" : " ");
        dir_->Write("single.ink", std::vector<uint8_t>(percent.begin(), percent.end()));
        const std::string cmd = "transicc -i '" + icc + "' -o '*sRGB' -t 0 -n < '" + d + "/single.ink' 2>/dev/null";
        ASSERT_TRUE(velmio_test::PsdCommandOutput(cmd, &transicc));
      }
      std::istringstream floats(transicc);
      long offMost = 0, offSum = 0, offCount = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const size_t at = (size_t(y) * w + x) * 4;
          const TBpp32 got = PsdShown(l, x, y);
          const TBpp32 theirs{rgba[at + 2], rgba[at + 1], rgba[at], rgba[at + 3]};
          if (!isCmyk) {
            ASSERT_EQ(got, theirs) << x << "," << y;
            continue;
          }
          // The file's samples: 255 is no ink.
          const int s[4] = {255 - ink[at], 255 - ink[at + 1], 255 - ink[at + 2], 255 - ink[at + 3]};
          TBpp32 want{PsdInk(s[2], s[3]), PsdInk(s[1], s[3]), PsdInk(s[0], s[3]), 255};
          if (c.kind == kCmyk) {
            ASSERT_NEAR(got.r, theirs.r, 1) << x << "," << y;
            ASSERT_NEAR(got.g, theirs.g, 1) << x << "," << y;
            ASSERT_NEAR(got.b, theirs.b, 1) << x << "," << y;
          } else {
            uint8_t out[3];
            cmsDoTransform(t, &ink[at], out, 1);
            want = TBpp32{out[2], out[1], out[0], 255};
            double f[3] = {};
            ASSERT_TRUE(floats >> f[0] >> f[1] >> f[2]);
            const uint8_t* g = &got.b;  // b, g, r
            for (int k = 0; k < 3; ++k) {
              const long off = std::labs(g[2 - k] - std::clamp(std::lround(f[k]), 0L, 255L));
              offMost = std::max(offMost, off);
              offSum += off;
              offCount += 1;
            }
          }
          ASSERT_EQ(got, want) << x << "," << y;
        }
      }
      // transicc computes in floating point; the transform (no flags) is Little CMS's 8-bit
      // precalculated one, whose grid strays in the deep shadows of this profile (measured: most
      // values equal, mean 0.81, at most 24 steps; without optimisation the two agree exactly).
      if (c.kind == kCmykProfile) {
        EXPECT_LE(offMost, 24);
        EXPECT_LE(double(offSum) / double(offCount), 1.0);
      }
    }
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  cmsCloseProfile(cmyk);

  // The composite reader against Pillow's merged image; CMYK it refuses.
  std::string pillow;
  ASSERT_TRUE(velmio::testing_python::RunPython(pillowScript, &pillow));
  std::istringstream lines(pillow);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const std::vector<uint8_t> merged = PsdHexBytes(line);
    ASSERT_EQ(merged.size(), size_t(w) * h * 4);
    kelm::CImage32 image;
    const std::wstring path = File(c.name);
    if (c.kind == kCmyk || c.kind == kCmykProfile) {
      EXPECT_FALSE(kelm::OpenPSD(path, &image));
      continue;
    }
    ASSERT_TRUE(kelm::OpenPSD(path, &image));
    // The layered reader on the indexed file's merged image: its only other oracle. (The layer
    // ImageMagick adds to an indexed file holds palette indices, which the layer pass does not
    // look up: layers come from programs that keep indexed files flat.)
    std::unique_ptr<Read> layered[1];
    if (c.kind == kIndexed) layered[0] = Open(std::string(c.name) + "_merged");
    kelm::CImage8 density;
    kelm::CImage1 inkBits;
    if (c.kind == kGrey) {
      ASSERT_TRUE(kelm::OpenPSD(path, &density, nullptr));
    }
    if (c.kind == kBitmap) {
      ASSERT_TRUE(kelm::OpenPSD(path, nullptr, &inkBits));
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &merged[(size_t(y) * w + x) * 4];
        TBpp32 want{p[2], p[1], p[0], p[3]};
        // Pillow takes a set bit of a bitmap file as white; the format, ImageMagick and we as black.
        if (c.kind == kBitmap) want = TBpp32{uint8_t(~p[2]), uint8_t(~p[1]), uint8_t(~p[0]), p[3]};
        ASSERT_EQ(image.PixelGet(x, y), want) << x << "," << y;
        if (c.kind == kGrey) {
          ASSERT_EQ(density.PixelGet(x, y).v, 255 - p[0]) << x << "," << y;
        }
        if (c.kind == kBitmap) {
          ASSERT_EQ(inkBits.PixelGet(x, y).v, p[0] == 0 ? 0 : 1) << x << "," << y;
        }
        for (const auto& r : layered) {
          if (r) {
            ASSERT_EQ(PsdShown(r->L(0), x, y), want) << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
