// Colour management: profiles, settings, transforms and the display conversion, checked against
// Pillow's ImageCms and against Little CMS transforms made here, over profiles shipped by
// Debian (icc-profiles-free and Ghostscript's CMYK profile).
#include "dizov/engine/engine_cms.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "dizov/model/dizov_control.h"
#include "kelm/image/img_32.h"
#include "tests/kelm/format/icc_embedded_cases.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace kelm {
namespace {

using Bytes = std::vector<uint8_t>;
using CMS = CDizovEngineCMS;
using velmio_test::TempFolder;

// Each path has a fixed role in the tests: the Adobe RGB file is normally the working profile,
// sRGB the monitor and Ghostscript's file the CMYK side. The same strings are pasted into the
// Python and ImageMagick commands, so both sides read the same files.
constexpr const char* kSRGB = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kAdobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
constexpr const char* kCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// A file that can't be opened gives an empty vector and no error, because the stream iterator then
// equals the end iterator, written here as {}. Binary mode keeps the bytes exact for the later
// comparisons with ProfileData.
Bytes ReadAll(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), {});
}

// The profile files, read once.
struct Profiles {
  Bytes srgb = ReadAll(kSRGB);
  Bytes adobe = ReadAll(kAdobe);
  Bytes cmyk = ReadAll(kCMYK);
};
// The static is filled on the first call, not at program start, and lives until exit. Test tables
// can therefore hold pointers such as &Files().srgb.
const Profiles& Files() {
  static const Profiles p;
  return p;
}

// Takes over the handle and closes it, so callers must not use h afterwards. The first save has no
// buffer and yields just the size in n; the second fills the buffer of that size.
Bytes SaveToMem(cmsHPROFILE h) {
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(h, nullptr, &n);
  Bytes b(n);
  cmsSaveProfileToMem(h, b.data(), &n);
  cmsCloseProfile(h);
  return b;
}

// A well-formed profile whose colour space is neither RGB nor CMYK, for the cases that must be
// refused for their kind and not for damage. Little CMS copies the curve into the profile, so it
// can be freed before the profile is saved.
Bytes GrayProfile() {
  cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE h = cmsCreateGrayProfile(cmsD50_xyY(), g);
  cmsFreeToneCurve(g);
  return SaveToMem(h);
}

// Random colours with random alpha, seeded.
void EngineCmsFillRandom(CImage32* img, uint32_t seed) {
  for (int y = 0; y < img->Height(); ++y) {
    for (int x = 0; x < img->Width(); ++x) {
      // A linear congruential step that wraps modulo 2^32, so the same seed and size give the same
      // pixels; seed 42 starts with 42 * 1664525 + 1013904223 = 1083814273. All 32 bits go into
      // the pixel, which makes alpha vary along with the colours.
      seed = seed * 1664525u + 1013904223u;
      img->PixelSetNC(x, y, TBpp32::FromValue(seed));
    }
  }
}

// Packs the pixels row by row as r, g, b without padding, the layout of both TYPE_RGB_8 and
// Pillow's raw 'RGB' bytes. A 61 by 7 image gives 1281 bytes. Alpha is left out since neither
// reference carries it; AlphaOf checks it separately.
Bytes RGBOf(const CImage32& img) {
  Bytes b;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const TBpp32 p = img.PixelGetNC(x, y);
      b.insert(b.end(), {p.r, p.g, p.b});
    }
  }
  return b;
}

// Same pixel order as RGBOf, one byte per pixel. Tests compare it before and after a conversion to
// show that alpha is not touched.
Bytes AlphaOf(const CImage32& img) {
  Bytes b;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) b.push_back(img.PixelGetNC(x, y).a);
  }
  return b;
}

bool Same(const CImage32& a, const CImage32& b) {
  // The sizes are compared first, so the loops below read b only at positions it has.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (!(a.PixelGetNC(x, y) == b.PixelGetNC(x, y))) return false;
    }
  }
  return true;
}

// A Little CMS transform made here from profile bytes, as the reference.
struct Ref {
  // An empty out selects Little CMS's built-in sRGB as the destination. The formats fin and fout
  // fix the layout of the buffers later passed to cmsDoTransform. If the transform can't be made,
  // t is null, which most users of Ref assert on before running it.
  Ref(const Bytes& in, cmsUInt32Number fin, const Bytes& out, cmsUInt32Number fout, int intent,
      cmsUInt32Number flags) {
    pin = cmsOpenProfileFromMem(in.data(), cmsUInt32Number(in.size()));
    pout = out.empty() ? cmsCreate_sRGBProfile()
                       : cmsOpenProfileFromMem(out.data(), cmsUInt32Number(out.size()));
    t = cmsCreateTransform(pin, fin, pout, fout, cmsUInt32Number(intent), flags);
  }
  ~Ref() {
    // The null check covers a transform that failed to build. The profiles belong to this object
    // too and are closed last.
    if (t) cmsDeleteTransform(t);
    cmsCloseProfile(pin);
    cmsCloseProfile(pout);
  }
  cmsHPROFILE pin, pout;
  cmsHTRANSFORM t;
};

class EngineCMS : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace deps = velmio::testing_deps;
    // The CMYK package is asked about only when both RGB profiles have been found.
    if (!deps::Have("icc-profiles-free", deps::HaveFile(kSRGB) && deps::HaveFile(kAdobe))) return;
    deps::Have("libgs-common", deps::HaveFile(kCMYK));
  }
  // Adobe RGB as the working space, sRGB as the monitor, Ghostscript's CMYK.
  static void LoadAll(CMS& c) {
    // ASSERT_ macros return without a value, which is why this helper is void and passes failures
    // through the test result. Opening the profiles builds no transform; that is left to
    // RefreshTransform, PrepareTransformAuto or the first conversion.
    ASSERT_TRUE(c.OpenProfileRGB(Files().adobe.data(), Files().adobe.size()));
    ASSERT_TRUE(c.OpenProfileDisp(Files().srgb.data(), Files().srgb.size()));
    ASSERT_TRUE(c.OpenProfileCMYK(Files().cmyk.data(), Files().cmyk.size()));
  }
};

TEST_F(EngineCMS, NewObjectShowsThroughTheBuiltInSRGB) {
  CMS c;
  EXPECT_FALSE(c.Enabled());
  EXPECT_FALSE(c.CMYKSoftProof());
  EXPECT_EQ(c.Intent(), CMS::INTENTTYPE_PERCEPTUAL);
  EXPECT_TRUE(c.BlackPoint());
  EXPECT_TRUE(c.UseMonitorProfile());
  EXPECT_TRUE(c.HasProfileDisp());
  EXPECT_FALSE(c.HasProfileRGB());
  EXPECT_FALSE(c.HasProfileCMYK());
  ASSERT_NE(c.profile[CMS::PROFILE_SRGB], nullptr);
  // With no monitor profile loaded, the display side resolves to the built-in slot, so
  // HasProfileDisp is true from the start.
  EXPECT_EQ(c.ProfileDisp(), c.profile[CMS::PROFILE_SRGB]);
  // The built-in profile is created as a handle and has no file bytes. Empty data therefore
  // doesn't mean that the slot is empty.
  EXPECT_TRUE(c.profileData[CMS::PROFILE_SRGB].empty());
  // Little CMS names its built-in profile; the display reports it while no monitor is loaded.
  cmsHPROFILE own = cmsCreate_sRGBProfile();
  EXPECT_EQ(c.ProfileNameDisp(), CMS::GetProfileName(own));
  EXPECT_FALSE(c.ProfileNameDisp().empty());
  cmsCloseProfile(own);
  // Null and not marked bad means "not tried yet", the state from which a transform may be built
  // on demand. Null and marked means that a build failed.
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(c.transform[t], nullptr);
    EXPECT_FALSE(c.badTransform[t]);
  }
  EXPECT_TRUE(c.ProfileDataDisp().empty());
}

TEST_F(EngineCMS, IntentsAndFlagsMapToLittleCMS) {
  struct Case {
    int32_t intent;
    int32_t lcms;
  };
  // Values 1 and 2 trade places: 1 becomes Little CMS's saturation intent (2), and 2 becomes
  // relative colorimetric (1). Values outside 0 to 3, here 7, -1 and 4, fall back to perceptual
  // (0).
  for (const Case c :
       {Case{0, 0}, Case{1, 2}, Case{2, 1}, Case{3, 3}, Case{7, 0}, Case{-1, 0}, Case{4, 0}}) {
    CMS cms;
    cms.SetIntent(CMS::IntentType(c.intent));
    EXPECT_EQ(cms.IntentLCMS(), c.lcms) << "intent " << c.intent;
  }
  CMS cms;
  // 0x2000 is cmsFLAGS_BLACKPOINTCOMPENSATION. It is set here without any call because black-point
  // compensation is on by default.
  EXPECT_EQ(cms.TransformFlagLCMS(), 0x2000u);
  cms.SetBlackPoint(false);
  EXPECT_EQ(cms.TransformFlagLCMS(), 0u);
}

// The working-to-display conversion against Pillow's ImageCms for every intent with and
// without black-point compensation, through the monitor profile and through the built-in one.
TEST_F(EngineCMS, DisplayConversionMatchesPillowForEveryIntentAndBlackPoint) {
  constexpr int W = 61, H = 7;
  CImage32 src(W, H);
  EngineCmsFillRandom(&src, 42);
  TempFolder dir("cms_pillow");
  dir.Write("in.rgb", RGBOf(src));
  // The script writes 16 files: two destinations, four intents, two flag values. The names carry
  // the Little CMS intent and the flags in decimal, so 0x2000 appears as 8192, as in
  // mon_2_8192.rgb.
  std::string script =
      "from PIL import Image, ImageCms\n"
      "im = Image.frombytes('RGB', (" +
      std::to_string(W) + ", " + std::to_string(H) + "), open(r'''" + dir.Utf8("in.rgb") +
      "''', 'rb').read())\n"
      "src = ImageCms.getOpenProfile(r'''" +
      kAdobe +
      "''')\n"
      "outs = {'mon': ImageCms.getOpenProfile(r'''" +
      kSRGB +
      "'''),\n"
      "        'own': ImageCms.createProfile('sRGB')}\n"
      "for name, dst in outs.items():\n"
      "    for intent in range(4):\n"
      "        for flags in (0, 0x2000):\n"
      "            o = ImageCms.profileToProfile(im, src, dst, renderingIntent=intent,\n"
      "                                          outputMode='RGB', flags=flags)\n"
      "            open(r'''" +
      dir.Utf8("") +
      "''' + '%s_%d_%d.rgb' % (name, intent, flags),\n"
      "                 'wb').write(o.tobytes())\n";
  std::string out;
  // Without a successful Python run there are no reference files to compare with, so the test ends
  // here.
  if (!velmio::testing_python::RunPython(script, &out)) return;

  // Our intent numbers, and the Little CMS intent each must reach.
  const std::pair<int, int> intents[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
  // A fresh object for each of the 16 combinations keeps transforms built under one setting from
  // being used under the next.
  for (bool monitor : {true, false}) {
    for (const auto& [ours, lcms] : intents) {
      for (bool bpc : {false, true}) {
        SCOPED_TRACE(std::to_string(ours) + (bpc ? " bpc" : "") + (monitor ? " mon" : " own"));
        CMS c;
        LoadAll(c);
        c.SetUseMonitorProfile(monitor);
        c.SetIntent(CMS::IntentType(ours));
        c.SetBlackPoint(bpc);
        c.SetEnabled(true);
        // Comes after all the settings, so that the transforms are built with the intent, flags
        // and display profile chosen above.
        c.RefreshTransform();
        CImage32 img(src);
        c.TransformAuto(&img);
        // Builds the name the script used. Our intent 1 with compensation through the monitor
        // gives mon_2_8192.rgb, since the file is named after the Little CMS number.
        const std::string file = std::string(monitor ? "mon" : "own") + "_" + std::to_string(lcms) +
                                 "_" + (bpc ? "8192" : "0") + ".rgb";
        EXPECT_EQ(RGBOf(img), dir.Read(file));
        EXPECT_EQ(AlphaOf(img), AlphaOf(src));
      }
    }
  }
}

// A setup in which the display conversion must change nothing, or must equal the plain one.
TEST_F(EngineCMS, DisplayConversionFallsBackAsTheSettingsSay) {
  CImage32 src(33, 5);
  EngineCmsFillRandom(&src, 7);
  // Through the monitor profile, and through the built-in one.
  CImage32 plain(src);
  CImage32 own(src);
  {
    // One object makes both references, first through the loaded monitor profile and then through
    // the built-in one. No RefreshTransform is needed before the first pass, which builds its
    // transform itself.
    CMS c;
    LoadAll(c);
    c.SetEnabled(true);
    c.TransformAuto(&plain);
    // Guards the table below: if the conversion left the pixels as they were, the kUnchanged cases
    // could not be told from the converted ones.
    ASSERT_FALSE(Same(plain, src));
    c.SetUseMonitorProfile(false);
    // The first pass built its transform for the monitor profile; this rebuilds it for the
    // built-in profile before the second pass.
    c.RefreshTransform();
    c.TransformAuto(&own);
    ASSERT_FALSE(Same(own, src));
  }
  enum Expect { kUnchanged, kPlain, kOwn };
  struct Case {
    const char* label;
    bool rgb, disp, cmyk, enabled, softProof;
    Expect expect;
  };
  // The cases rank the settings. Being switched off or lacking a working profile leaves the image
  // alone, whatever soft proof says. Soft proof without a CMYK profile drops to the plain
  // conversion, and a missing monitor profile is replaced by the built-in one.
  const Case cases[] = {
      {"off", true, true, true, false, false, kUnchanged},
      {"off under soft proof", true, true, true, false, true, kUnchanged},
      {"no working profile", false, true, true, true, false, kUnchanged},
      {"no working profile, soft proof", false, true, true, true, true, kUnchanged},
      {"soft proof without CMYK", true, true, false, true, true, kPlain},
      {"no monitor profile", true, false, false, true, false, kOwn},
      {"no monitor profile, soft proof without CMYK", true, false, false, true, true, kOwn},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    CMS c;
    if (k.rgb) c.OpenProfileRGB(Files().adobe.data(), Files().adobe.size());
    if (k.disp) c.OpenProfileDisp(Files().srgb.data(), Files().srgb.size());
    if (k.cmyk) c.OpenProfileCMYK(Files().cmyk.data(), Files().cmyk.size());
    c.SetEnabled(k.enabled);
    c.SetCMYKSoftProof(k.softProof);
    CImage32 img(src);
    // The transforms are built on demand here, so the fallbacks are checked on the path without
    // RefreshTransform.
    c.TransformAuto(&img);
    EXPECT_TRUE(Same(img, k.expect == kPlain ? plain : k.expect == kOwn ? own : src));
  }
}

TEST_F(EngineCMS, MonitorUseWithoutAMonitorProfileNamesTheBuiltInOne) {
  CMS c;
  // Taken while no monitor is loaded, so this is the name of the built-in profile, the yardstick
  // for the checks below.
  const std::string own = c.ProfileNameDisp();
  c.SetUseMonitorProfile(true);
  EXPECT_EQ(c.ProfileDisp(), c.profile[CMS::PROFILE_SRGB]);
  // Adobe RGB plays the monitor here because its name has to differ from that of the built-in
  // sRGB.
  ASSERT_TRUE(c.OpenProfileDisp(Files().adobe.data(), Files().adobe.size()));
  EXPECT_EQ(c.ProfileDisp(), c.profile[CMS::PROFILE_DISP]);
  EXPECT_NE(c.ProfileNameDisp(), own);
  EXPECT_EQ(c.ProfileNameDisp(), c.profileName[CMS::PROFILE_DISP]);
  // Switching the monitor off changes which profile is reported and used, but unloads nothing: the
  // name goes back to the built-in one while the loaded bytes stay.
  c.SetUseMonitorProfile(false);
  EXPECT_EQ(c.ProfileNameDisp(), own);
  EXPECT_EQ(c.ProfileDataDisp(), Files().adobe) << "slot 1's bytes also while unused";
}

// Rectangles: clipped to the image; outside pixels and every alpha untouched; inside equal to
// the whole-image conversion.
TEST_F(EngineCMS, RectangleIsClippedAndOnlyItsColoursChange) {
  constexpr int W = 40, H = 30;
  CImage32 src(W, H);
  EngineCmsFillRandom(&src, 99);
  for (bool softProof : {false, true}) {
    CMS c;
    LoadAll(c);
    c.SetEnabled(true);
    c.SetCMYKSoftProof(softProof);
    CImage32 whole(src);
    c.TransformAuto(&whole);
    // The first covers the whole image. The second clips to x 0 to 14 and y 10 to 29, the third to
    // x 35 to 39 and y 0 to 4. The last three touch no pixel: one starts at the right edge, one
    // has zero width, one ends at -5 before the image begins.
    const NRECT rects[] = {{0, 0, W, H},   {-5, 10, 20, 100}, {35, -3, 50, 8},
                           {W, 0, 10, 10}, {3, 4, 0, 5},      {-10, -10, 5, 5}};
    for (const NRECT& r : rects) {
      SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) +
                   "x" + std::to_string(r.height) + (softProof ? " proof" : ""));
      CImage32 img(src);
      c.TransformAuto(&img, r);
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
          // Right and bottom edges are exclusive, and the test uses the unclipped rectangle
          // because x and y already stay inside the image. For {-5, 10, 20, 100}, x = 14 is inside
          // and x = 15 is outside.
          const bool in = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
          // Outside pixels are compared with the source and inside ones with the full conversion,
          // so both a missed pixel and one changed too many fail at their exact position.
          ASSERT_EQ(img.PixelGetNC(x, y), (in ? whole : src).PixelGetNC(x, y)) << x << "," << y;
        }
      }
    }
  }
}

// Soft proof is the working space taken to 16-bit CMYK and from there to the display, each
// step a Little CMS transform with the same intent and flags.
TEST_F(EngineCMS, SoftProofEqualsTwoChainedTransformsThroughCMYK16) {
  constexpr int W = 57, H = 6;
  CImage32 src(W, H);
  EngineCmsFillRandom(&src, 5);
  const Bytes rgb = RGBOf(src);
  for (int ours = 0; ours < 4; ++ours) {
    for (bool bpc : {false, true}) {
      SCOPED_TRACE(std::to_string(ours) + (bpc ? " bpc" : ""));
      CMS c;
      LoadAll(c);
      c.SetIntent(CMS::IntentType(ours));
      c.SetBlackPoint(bpc);
      c.SetEnabled(true);
      c.SetCMYKSoftProof(true);
      c.RefreshTransform();
      CImage32 img(src);
      c.TransformAuto(&img);

      // Takes the intent from the object, so both reference transforms use the mapped number, for
      // example 2 when ours is 1. The mapping itself is checked in IntentsAndFlagsMapToLittleCMS.
      const int lcms = c.IntentLCMS();
      const cmsUInt32Number flags = bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0;
      // The two steps meet in TYPE_CMYK_16. An 8-bit step between them would round the CMYK values
      // and could change the final bytes, so the format must be the same on both sides.
      Ref toCmyk(Files().adobe, TYPE_RGB_8, Files().cmyk, TYPE_CMYK_16, lcms, flags);
      Ref toDisp(Files().cmyk, TYPE_CMYK_16, Files().srgb, TYPE_RGB_8, lcms, flags);
      ASSERT_TRUE(toCmyk.t && toDisp.t);
      // Four 16-bit channels per pixel: 57 * 6 * 4 = 1368 values. The counts given to
      // cmsDoTransform are in pixels, not in bytes or channels.
      std::vector<uint16_t> cmyk(size_t(W) * H * 4);
      Bytes back(rgb.size());
      cmsDoTransform(toCmyk.t, rgb.data(), cmyk.data(), W * H);
      cmsDoTransform(toDisp.t, cmyk.data(), back.data(), W * H);
      EXPECT_EQ(RGBOf(img), back);
      EXPECT_EQ(AlphaOf(img), AlphaOf(src));

      // The CMYK rows of the export are the first of the two steps.
      std::vector<uint16_t> row(size_t(W) * 4, 0xABCD);
      // Converts the first image row only, 57 pixels or 228 values, and compares it with the first
      // 228 of the reference. The 0xABCD filling makes values that were not written stand out.
      c.RGB8_To_CMYK16(rgb.data(), row.data(), W);
      EXPECT_TRUE(std::equal(row.begin(), row.end(), cmyk.begin()));
    }
  }
}

TEST_F(EngineCMS, CMYKRowsAreWrittenOnlyWhenTheExportCouldRun) {
  // Three RGB pixels, which become 3 * 4 = 12 CMYK values in the row below.
  const Bytes rgb{255, 0, 0, 0, 255, 0, 10, 20, 30};
  struct Case {
    const char* label;
    bool rgb, cmyk, softProof;
    bool written;
  };
  // Colour management is never switched on in these cases, and the first one still writes: the
  // export depends on soft proof and the two profiles, not on Enabled.
  const Case cases[] = {
      {"all there", true, true, true, true},
      {"soft proof off", true, true, false, false},
      {"no working profile", false, true, true, false},
      {"no CMYK profile", true, false, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    CMS c;
    if (k.rgb) c.OpenProfileRGB(Files().adobe.data(), Files().adobe.size());
    if (k.cmyk) c.OpenProfileCMYK(Files().cmyk.data(), Files().cmyk.size());
    c.SetCMYKSoftProof(k.softProof);
    // The filling doubles as a marker. A row still equal to it after the call was not written,
    // which is how a void function's refusal can be seen.
    std::vector<uint16_t> row(12, 0x5A5A);
    c.RGB8_To_CMYK16(rgb.data(), row.data(), 3);
    EXPECT_EQ(row != std::vector<uint16_t>(12, 0x5A5A), k.written);
    // Without a CMYK profile the failed build is marked and not tried again.
    EXPECT_EQ(bool(c.badTransform[CMS::TRANSFORM_RGB_CMYK]), k.rgb && !k.cmyk && k.softProof);
  }
}

// A failed build marks its transform; the mark holds even once the build could succeed, until
// the marks are cleared.
TEST_F(EngineCMS, BadMarksStopRetriesUntilCleared) {
  CMS c;
  ASSERT_TRUE(c.OpenProfileRGB(Files().adobe.data(), Files().adobe.size()));
  const Bytes rgb{1, 2, 3};
  uint16_t cmyk[4] = {};
  // The working profile is there but the CMYK one is not, so the build fails and leaves its mark.
  EXPECT_FALSE(c.Transform(CMS::TRANSFORM_RGB_CMYK, rgb.data(), cmyk, 1));
  EXPECT_TRUE(c.badTransform[CMS::TRANSFORM_RGB_CMYK]);
  // Put a CMYK profile in without clearing the marks.
  c.profile[CMS::PROFILE_CMYK] =
      cmsOpenProfileFromMem(Files().cmyk.data(), cmsUInt32Number(Files().cmyk.size()));
  // The handle was put straight into the slot, bypassing OpenProfile, which would have cleared the
  // marks. Both profiles are now present, so it is the mark alone that makes this call fail.
  EXPECT_FALSE(c.Transform(CMS::TRANSFORM_RGB_CMYK, rgb.data(), cmyk, 1));
  EXPECT_EQ(c.transform[CMS::TRANSFORM_RGB_CMYK], nullptr) << "no build while marked";
  c.InitBadTransform();
  // With the mark gone the same call builds the transform, runs it and keeps it in its slot.
  EXPECT_TRUE(c.Transform(CMS::TRANSFORM_RGB_CMYK, rgb.data(), cmyk, 1));
  EXPECT_NE(c.transform[CMS::TRANSFORM_RGB_CMYK], nullptr);

  // Types above 2 are refused; OpenProfile clears every mark.
  EXPECT_FALSE(c.Transform(CMS::TransformType(3), rgb.data(), cmyk, 1));
  EXPECT_FALSE(c.CanTransform(CMS::TransformType(3)));
  // Marks are set by hand on transforms 0 and 2. Opening a display profile must clear the whole
  // set, not just the marks of transforms that use the display.
  c.badTransform[0] = true;
  c.badTransform[2] = true;
  ASSERT_TRUE(c.OpenProfileDisp(Files().srgb.data(), Files().srgb.size()));
  for (int t = 0; t < 3; ++t) EXPECT_FALSE(c.badTransform[t]);
}

TEST_F(EngineCMS, TransformsAreBuiltWhereTheirProfilesAreAndKeptUntilRefreshed) {
  struct Case {
    const char* label;
    bool rgb, cmyk;
    // Index 0 is working space to display, 1 is working space to CMYK, 2 is CMYK to display.
    bool built[3];
  };
  // No monitor profile is opened in these cases, so transforms 0 and 2 end in the built-in one.
  // That is why a CMYK profile alone is enough for transform 2, while transform 1 needs both
  // loaded profiles.
  const Case cases[] = {
      {"nothing", false, false, {false, false, false}},
      {"working only", true, false, {true, false, false}},
      {"CMYK only", false, true, {false, false, true}},
      {"both", true, true, {true, true, true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    CMS c;
    if (k.rgb) c.OpenProfileRGB(Files().adobe.data(), Files().adobe.size());
    if (k.cmyk) c.OpenProfileCMYK(Files().cmyk.data(), Files().cmyk.size());
    for (int t = 0; t < 3; ++t) EXPECT_EQ(c.transform[t], nullptr) << "opening builds nothing";
    c.RefreshTransform();
    for (int t = 0; t < 3; ++t) EXPECT_EQ(c.transform[t] != nullptr, k.built[t]) << t;
    EXPECT_EQ(c.CanTransformDisp(), k.built[0]);
    // Soft proof runs through both CMYK transforms, so having one of them is not enough.
    EXPECT_EQ(c.CanTransformCMYK(), k.built[1] && k.built[2]);
    c.FreeTransform();
    for (int t = 0; t < 3; ++t) EXPECT_EQ(c.transform[t], nullptr);
    // FreeTransform drops the transforms but not the profiles, so they can all be built again
    // without opening anything.
    c.CreateTransformAll();
    for (int t = 0; t < 3; ++t) EXPECT_EQ(c.transform[t] != nullptr, k.built[t]) << t;
  }
  // A built transform stays after its profile is cleared, until RefreshTransform.
  CMS c;
  LoadAll(c);
  c.RefreshTransform();
  // A Little CMS transform doesn't need its profiles once it has been created. Clearing the
  // profile leaves the old conversion usable, and code that changes profiles has to refresh for
  // the change to show.
  c.ClearProfileRGB();
  EXPECT_NE(c.transform[0], nullptr);
  EXPECT_TRUE(c.CanTransformDisp());
  // The refresh frees the old transform and can't build a new one without a working profile.
  c.RefreshTransform();
  EXPECT_FALSE(c.CanTransformDisp());
}

TEST_F(EngineCMS, TransformRunsTheLittleCMSTransformOverTheCount) {
  CMS c;
  LoadAll(c);
  c.SetIntent(CMS::INTENTTYPE_RELATIVE);
  Bytes in(3 * 50);
  // Wraps modulo 256, so i = 7 gives 259 - 256 = 3. As 37 is odd, the 150 bytes are all different.
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 37);
  // One pixel longer than the 50 converted, filled with 0xEE so that writing too far would show at
  // the end.
  Bytes ours(in.size() + 3, 0xEE);
  ASSERT_TRUE(c.Transform(CMS::TRANSFORM_RGB_DISP, in.data(), ours.data(), 50));
  EXPECT_EQ(ours.back(), 0xEE) << "nothing past the count";
  // The black-point flag belongs to the reference because the object has compensation on by
  // default and this test changes only the intent.
  Ref ref(Files().adobe, TYPE_RGB_8, Files().srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
          cmsFLAGS_BLACKPOINTCOMPENSATION);
  Bytes theirs(in.size());
  cmsDoTransform(ref.t, in.data(), theirs.data(), 50);
  EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), ours.begin()));
}

TEST_F(EngineCMS, OpenAndClearProfiles) {
  CMS c;
  ASSERT_TRUE(c.OpenProfileRGB(Files().adobe.data(), Files().adobe.size()));
  EXPECT_EQ(c.ProfileDataRGB(), Files().adobe);
  EXPECT_FALSE(c.ProfileNameRGB().empty());
  EXPECT_EQ(c.ProfileNameRGB(), CMS::GetProfileName(c.ProfileRGB()));

  // Garbage empties the slot that held a valid profile.
  const Bytes garbage(500, 0x41);
  // A failed open is not a no-op: handle, bytes and name of the earlier profile all go. Callers
  // that want to keep the old profile must check the new bytes first, for which CheckICCProfile
  // exists.
  EXPECT_FALSE(c.OpenProfileRGB(garbage.data(), garbage.size()));
  EXPECT_FALSE(c.HasProfileRGB());
  EXPECT_TRUE(c.ProfileDataRGB().empty());
  EXPECT_TRUE(c.ProfileNameRGB().empty());

  // The bytes are valid here; it is the slot number 4 that is refused. The next call has a valid
  // slot but no data.
  EXPECT_FALSE(c.OpenProfile(CMS::Profile(4), Files().srgb.data(), Files().srgb.size()));
  EXPECT_FALSE(c.OpenProfileCMYK(nullptr, 0));

  ASSERT_TRUE(c.OpenProfileCMYK(Files().cmyk.data(), Files().cmyk.size()));
  EXPECT_TRUE(c.HasProfileCMYK());
  c.ClearProfileCMYK();
  EXPECT_FALSE(c.HasProfileCMYK());
  EXPECT_TRUE(c.ProfileDataCMYK().empty());
  EXPECT_TRUE(c.ProfileNameCMYK().empty());
  c.ClearProfile(CMS::Profile(9));  // ignored
  // No monitor profile was loaded in this test, so this also shows that clearing an empty slot
  // does no harm to the built-in one.
  c.ClearProfileDisp();
  EXPECT_TRUE(c.HasProfileDisp()) << "the built-in profile remains";

  c.InitProfileDispSRGB();
  EXPECT_NE(c.profile[0], nullptr);
  // Only the first four characters count, so the differing tails "xyz" and "abc" are ignored. Case
  // matters, since PNG chunk names give it a meaning.
  EXPECT_TRUE(CMS::CheckPngChunkType("iCCPxyz", "iCCPabc"));
  EXPECT_FALSE(CMS::CheckPngChunkType("iCCP", "iCCp"));
}

TEST_F(EngineCMS, CheckICCProfileAcceptsRGBAndCMYKOnly) {
  const Bytes gray = GrayProfile();
  const Bytes garbage(400, 7);
  struct Case {
    const char* label;
    const Bytes* bytes;
    bool ok;
    int mode;  // -1: unchanged
    bool named;
  };
  // The gray profile is refused, yet its name is still handed back, so a caller can say which
  // profile it was. The mode is written only on success, and bytes that are no profile leave both
  // outputs alone.
  const Case cases[] = {
      {"sRGB", &Files().srgb, true, 0, true},  {"Adobe RGB", &Files().adobe, true, 0, true},
      {"CMYK", &Files().cmyk, true, 1, true},  {"gray", &gray, false, -1, true},
      {"garbage", &garbage, false, -1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    // 77 is no real mode, so an output that was left alone can be told from one set to RGB (0) or
    // CMYK (1).
    CMS::ColorMode mode = CMS::ColorMode(77);
    std::string name = "before";
    EXPECT_EQ(CMS::CheckICCProfile(k.bytes->data(), k.bytes->size(), &mode, &name), k.ok);
    EXPECT_EQ(int(mode), k.mode < 0 ? 77 : k.mode);
    if (k.named) {
      EXPECT_NE(name, "before");
    } else {
      EXPECT_EQ(name, "before");
    }
  }
  CMS::ColorMode mode = CMS::COLOR_CMYK;
  std::string name;
  EXPECT_FALSE(CMS::CheckICCProfile(nullptr, 0, &mode, &name));
  // Both outputs are optional; with null pointers the function just answers whether the profile is
  // acceptable.
  EXPECT_TRUE(CMS::CheckICCProfile(Files().srgb.data(), Files().srgb.size(), nullptr, nullptr));
}

TEST_F(EngineCMS, CopyCarriesProfilesAndSettings) {
  CMS from;
  LoadAll(from);
  // Each of the five settings is moved away from its default, so one that Copy forgot would show
  // up in the new object.
  from.SetEnabled(true);
  from.SetCMYKSoftProof(true);
  from.SetIntent(CMS::INTENTTYPE_ABSOLUTE);
  from.SetBlackPoint(false);
  from.SetUseMonitorProfile(false);
  CMS to;
  // Copy also builds the transforms in the target, which is why all three exist below without a
  // refresh.
  to.Copy(from);
  EXPECT_EQ(to.ProfileDataDisp(), Files().srgb);
  EXPECT_EQ(to.ProfileDataRGB(), Files().adobe);
  EXPECT_EQ(to.ProfileDataCMYK(), Files().cmyk);
  EXPECT_TRUE(to.Enabled());
  EXPECT_TRUE(to.CMYKSoftProof());
  EXPECT_EQ(to.Intent(), CMS::INTENTTYPE_ABSOLUTE);
  EXPECT_FALSE(to.BlackPoint());
  EXPECT_FALSE(to.UseMonitorProfile());
  for (int t = 0; t < 3; ++t) EXPECT_NE(to.transform[t], nullptr) << "rebuilt";
  // Same pixels as the source gives.
  CImage32 a(20, 4), b(20, 4);
  // The same seed gives both images identical pixels, so any difference afterwards comes from the
  // two objects.
  EngineCmsFillRandom(&a, 3);
  EngineCmsFillRandom(&b, 3);
  from.TransformAuto(&a);
  to.TransformAuto(&b);
  EXPECT_TRUE(Same(a, b));

  // A source showing through the built-in profile only leaves the target's monitor in place;
  // so do its missing working and CMYK profiles.
  CMS bare;
  CMS kept;
  LoadAll(kept);
  // Profiles are copied only where the source has them, so copying from a bare object is no way to
  // reset the target's profiles. The settings are taken over regardless.
  kept.Copy(bare);
  EXPECT_EQ(kept.ProfileDataDisp(), Files().srgb);
  EXPECT_EQ(kept.ProfileDataRGB(), Files().adobe);
  EXPECT_EQ(kept.ProfileDataCMYK(), Files().cmyk);
  EXPECT_FALSE(kept.Enabled());
  EXPECT_TRUE(kept.UseMonitorProfile());

  // Copying an object to itself must not free the profiles it is about to read.
  kept.Copy(kept);  // itself: keeps everything
  EXPECT_EQ(kept.ProfileDataRGB(), Files().adobe);
  EXPECT_NE(kept.transform[0], nullptr);
}

// The profile folder follows the XDG base directories; paths outside the BMP survive.
TEST_F(EngineCMS, ICCDirectoryIsTheFirstExistingCandidate) {
  TempFolder dir("cms_icc_dir");
  namespace fs = std::filesystem;
  const fs::path home = dir.Path("home");
  const fs::path data = dir.Path("data");
  const fs::path sys1 = dir.Path("sys1");
  const fs::path sys2 = dir.Path("sys2");
  struct Env {
    const char* name;
    std::string saved;
    bool had;
  };
  // The environment belongs to the whole process, so the old values are kept for the tests that
  // run later. The flag had tells a variable that was unset from one that was empty.
  std::vector<Env> env;
  for (const char* n : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
    const char* v = getenv(n);
    // The value is copied into a string at once, because the pointer from getenv may not survive
    // the setenv calls below.
    env.push_back({n, v ? v : "", v != nullptr});
  }
  struct Case {
    const char* label;
    std::vector<fs::path> make;
    std::string dataHome;  // "" unset
    fs::path expect;       // empty: nothing found
  };
  // Read together, the cases give the search order: icc under XDG_DATA_HOME, or under
  // ~/.local/share when that is unset or relative, then ~/.color/icc, then color/icc under each
  // XDG_DATA_DIRS entry from left to right. The first folder that exists wins.
  const Case cases[] = {
      {"data home",
       {data / "icc", home / ".color/icc", sys1 / "color/icc"},
       data.string(),
       data / "icc"},
      {"default data home",
       {home / ".local/share/icc", home / ".color/icc"},
       "",
       home / ".local/share/icc"},
      {"relative data home ignored",
       {home / ".local/share/icc"},
       "rel/dir",
       home / ".local/share/icc"},
      {"old per-user folder",
       {home / ".color/icc", sys1 / "color/icc"},
       data.string(),
       home / ".color/icc"},
      {"second data dir", {sys2 / "color/icc"}, data.string(), sys2 / "color/icc"},
      {"none", {}, data.string(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // All four roots go before each case. A folder left from an earlier case could come sooner in
    // the search and win.
    fs::remove_all(home);
    fs::remove_all(data);
    fs::remove_all(sys1);
    fs::remove_all(sys2);
    for (const fs::path& p : c.make) fs::create_directories(p);
    setenv("HOME", home.c_str(), 1);
    if (c.dataHome.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", c.dataHome.c_str(), 1);
    }
    // Both system roots are listed each time, even when they don't exist, so "second data dir"
    // also shows that a missing entry is passed over.
    setenv("XDG_DATA_DIRS", (sys1.string() + ":" + sys2.string()).c_str(), 1);
    const std::wstring got = CMS::GetICCDirectory();
    EXPECT_EQ(got, c.expect.empty() ? std::wstring() : utf8_to_unicode(c.expect.string()));
  }
  // The check in the loop is an EXPECT, so a mismatch doesn't leave the test early and the
  // variables are still put back here.
  for (const Env& e : env) {
    if (e.had) {
      setenv(e.name, e.saved.c_str(), 1);
    } else {
      unsetenv(e.name);
    }
  }
}

// ---- Profiles embedded in image files ----

// A profile above 64 KiB made with Little CMS: Adobe RGB with a large colour table added.
Bytes LargeRGBProfile() {
  cmsHPROFILE h =
      cmsOpenProfileFromMem(Files().adobe.data(), cmsUInt32Number(Files().adobe.size()));
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
  // 25 grid points in each of three dimensions with three 16-bit outputs take 25 * 25 * 25 * 3 * 2
  // = 93750 bytes, which alone is beyond 65536.
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 25, 3, 3, nullptr);
  // The pipeline owns the stage from here on, so the stage is not freed on its own. Writing the
  // tag stores a copy, which allows the pipeline to be freed before the profile is saved.
  cmsPipelineInsertStage(lut, cmsAT_BEGIN, clut);
  cmsWriteTag(h, cmsSigAToB0Tag, lut);
  cmsPipelineFree(lut);
  return SaveToMem(h);
}

TEST_F(EngineCMS, ProfileFromAPngWrittenByImageMagickTurnsColourManagementOn) {
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("/usr/bin/convert"));
  TempFolder dir("cms_png");
  const std::string png = dir.Utf8("m.png");
  const std::string cmd =
      std::string("/usr/bin/convert -size 3x3 xc:'#804020' -profile ") + kAdobe + " '" + png + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  CMS c;
  // A single call loads the embedded profile into the working slot, switches colour management on
  // and builds the transforms, as the checks below show.
  EXPECT_TRUE(c.OpenProfilePNG(dir.Wide("m.png")));
  EXPECT_EQ(c.ProfileDataRGB(), Files().adobe);
  EXPECT_TRUE(c.Enabled());
  EXPECT_NE(c.transform[0], nullptr);

  // Without iCCP: false, nothing loaded; compression 1: true, nothing loaded.
  struct Case {
    const char* label;
    Bytes file;
    bool result;
  };
  // The result tells whether an iCCP chunk was found, not whether a profile was loaded. PNG
  // defines only compression method 0, so a chunk with method 1 is found but not used.
  const Case cases[] = {
      {"no iCCP", icc_files::Png({}), false},
      {"compression 1", icc_files::Png({{"iCCP", icc_files::IccpBody(Files().adobe, 1)}}), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    CMS d;
    EXPECT_EQ(d.OpenProfilePNG(dir.Write("k.png", k.file)), k.result);
    EXPECT_FALSE(d.HasProfileRGB());
    EXPECT_FALSE(d.Enabled());
  }
}

TEST_F(EngineCMS, ProfileOver64KiBFromAJpegSplitOverSeveralSegments) {
  const Bytes large = LargeRGBProfile();
  // A JPEG segment holds less than 64 KiB, since its length field has 16 bits. A larger profile
  // must be split, and this makes sure the test really covers that.
  ASSERT_GT(large.size(), size_t(65536));
  TempFolder dir("cms_jpeg");
  // Pillow cuts the profile into APP2 segments itself.
  dir.Write("large.icc", large);
  std::string out;
  if (!velmio::testing_python::RunPython("from PIL import Image\n"
                                        "p = open(r'''" +
                                            dir.Utf8("large.icc") +
                                            "''', 'rb').read()\n"
                                            "Image.new('RGB', (4, 4), (1, 2, 3)).save(r'''" +
                                            dir.Utf8("l.jpg") + "''', icc_profile=p)\n",
                                        &out)) return;
  CMS c;
  // The result is false even though the profile is loaded and switched on. Success has to be read
  // from the object's state, as the next lines do.
  EXPECT_FALSE(c.OpenProfileJpeg(dir.Wide("l.jpg")));
  // The comparison covers every byte, so a lost, repeated or misplaced segment would be noticed.
  EXPECT_EQ(c.ProfileDataRGB(), large);
  EXPECT_TRUE(c.Enabled());
  EXPECT_NE(c.transform[0], nullptr);

  // Two segments by hand: one profile made of both payloads in file order.
  CMS d;
  EXPECT_FALSE(d.OpenProfileJpeg(
      dir.Write("two.jpg", icc_files::Jpeg(icc_files::IccSegments(Files().srgb, 2000)))));
  EXPECT_EQ(d.ProfileDataRGB(), Files().srgb);
}

// No broken file, nor a well-formed one carrying bytes that are no RGB or CMYK profile,
// replaces the working profile or switches colour management on.
TEST_F(EngineCMS, BrokenEmbeddedProfilesKeepTheWorkingProfile) {
  TempFolder dir("cms_broken");
  // The damaged files are made from sRGB while the working profile is Adobe RGB, so data wrongly
  // taken from one would differ from what the test expects to keep.
  std::vector<icc_files::Broken> table = icc_files::BrokenFiles(Files().srgb);
  // These two pass through the file parsing and must be stopped by the profile check instead.
  // Unlike OpenProfileRGB with bad bytes, the file readers leave the loaded profile in place.
  const Bytes gray = GrayProfile();
  const Bytes garbage(3000, 0x33);
  table.push_back(
      {"png gray profile", true, icc_files::Png({{"iCCP", icc_files::IccpBody(gray)}})});
  table.push_back({"png garbage", true, icc_files::Png({{"iCCP", icc_files::IccpBody(garbage)}})});
  table.push_back({"jpeg gray profile", false, icc_files::Jpeg(icc_files::IccSegments(gray, 100))});
  table.push_back({"jpeg garbage", false, icc_files::Jpeg(icc_files::IccSegments(garbage, 1000))});
  for (const icc_files::Broken& b : table) {
    SCOPED_TRACE(b.label);
    CMS c;
    ASSERT_TRUE(c.OpenProfileRGB(Files().adobe.data(), Files().adobe.size()));
    const std::wstring path = dir.Write(b.png ? "b.png" : "b.jpg", b.file);
    if (b.png) {
      // The result is not checked, because for PNG it may be true although nothing was loaded.
      c.OpenProfilePNG(path);
    } else {
      EXPECT_FALSE(c.OpenProfileJpeg(path));
    }
    EXPECT_EQ(c.ProfileDataRGB(), Files().adobe);
    EXPECT_FALSE(c.Enabled());
  }
}

// ---- Several colour passes at once ----

// Slice jobs run the colour pass concurrently: with the transforms prepared on the calling
// thread, and also when the first passes find them missing and build them at once. Every strip
// must come out as the serial pass makes it.
class EngineCMSThreads : public EngineCMS {};

TEST_F(EngineCMSThreads, ColourPassesMatchTheSerialPass) {
  constexpr int kStrips = 16, W = 300, H = 16;
  std::vector<CImage32> src;
  for (int i = 0; i < kStrips; ++i) {
    src.emplace_back(W, H);
    // Seeds 1000 to 1015 give each strip its own pixels, so strips mixed up between threads would
    // not match.
    EngineCmsFillRandom(&src.back(), uint32_t(1000 + i));
  }
  for (bool softProof : {false, true}) {
    CMS serial;
    LoadAll(serial);
    serial.SetEnabled(true);
    serial.SetCMYKSoftProof(softProof);
    std::vector<CImage32> expect;
    for (const CImage32& s : src) {
      expect.emplace_back(s);
      serial.TransformAuto(&expect.back());
    }
    // One thread is the base case, two share the strips as even and odd, and sixteen get one strip
    // each, which brings the most first passes together.
    for (int threads : {1, 2, 16}) {
      for (bool prepare : {true, false}) {
        SCOPED_TRACE(std::to_string(threads) + (prepare ? " prepared" : " lazy") +
                     (softProof ? " proof" : ""));
        // A new object for each combination, so the lazy runs really start without transforms.
        CMS c;
        LoadAll(c);
        c.SetEnabled(true);
        c.SetCMYKSoftProof(softProof);
        if (prepare) {
          c.PrepareTransformAuto();
          EXPECT_NE(c.transform[0], nullptr);
          // Preparing builds only what the current settings will use: the two CMYK transforms are
          // made under soft proof and left out otherwise.
          EXPECT_EQ(c.transform[1] != nullptr, softProof);
          EXPECT_EQ(c.transform[2] != nullptr, softProof);
        }
        std::vector<CImage32> got;
        // All strips are in the vector before the first thread starts. Adding more later could
        // move the images while threads work on them.
        for (const CImage32& s : src) got.emplace_back(s);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
          // t is captured by value because the loop changes it while threads run. The rest is
          // captured by reference, which holds because all threads are joined before c and got go
          // out of scope.
          pool.emplace_back([&, t] {
            // Each thread takes every threads-th strip: with two threads, t = 1 does 1, 3, 5 up to
            // 15. No strip is shared, so the colour object is the only thing the threads have in
            // common.
            for (int i = t; i < kStrips; i += threads) c.TransformAuto(&got[size_t(i)]);
          });
        }
        for (std::thread& th : pool) th.join();
        for (int i = 0; i < kStrips; ++i) EXPECT_TRUE(Same(got[size_t(i)], expect[size_t(i)])) << i;
      }
    }
  }
}

TEST_F(EngineCMS, PrepareBuildsNothingWhileOff) {
  CMS c;
  LoadAll(c);
  // Profiles are loaded but management is off, so no conversion would run and no transform is
  // made. The second call, after switching on, builds the display transform alone, as soft proof
  // is still off.
  c.PrepareTransformAuto();
  for (int t = 0; t < 3; ++t) EXPECT_EQ(c.transform[t], nullptr);
  c.SetEnabled(true);
  c.PrepareTransformAuto();
  EXPECT_NE(c.transform[0], nullptr);
  EXPECT_EQ(c.transform[1], nullptr);
}

// The swatch conversion of the shared control: the document's display conversion while its
// colour management is on (plain and soft proof, against Little CMS transforms made here), the
// image untouched while it is off, without a working profile or without colour management.
TEST_F(EngineCMS, ControlApplyCMSConvertsSwatchesOnlyWhileOn) {
  constexpr int W = 21, H = 4;
  CImage32 src(W, H);
  EngineCmsFillRandom(&src, 31);
  const Bytes rgb = RGBOf(src);
  // Perceptual intent with black-point compensation matches the defaults of a new object, which
  // the cases below don't change.
  const cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION;
  Bytes plain(rgb.size()), proof(rgb.size());
  {
    Ref disp(Files().adobe, TYPE_RGB_8, Files().srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, flags);
    Ref toCmyk(Files().adobe, TYPE_RGB_8, Files().cmyk, TYPE_CMYK_16, INTENT_PERCEPTUAL, flags);
    Ref toDisp(Files().cmyk, TYPE_CMYK_16, Files().srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, flags);
    ASSERT_TRUE(disp.t && toCmyk.t && toDisp.t);
    std::vector<uint16_t> cmyk(size_t(W) * H * 4);
    cmsDoTransform(disp.t, rgb.data(), plain.data(), W * H);
    cmsDoTransform(toCmyk.t, rgb.data(), cmyk.data(), W * H);
    cmsDoTransform(toDisp.t, cmyk.data(), proof.data(), W * H);
    // The three possible results have to differ in pairs that matter; otherwise a case could pass
    // with the wrong conversion.
    ASSERT_NE(plain, rgb);
    ASSERT_NE(proof, plain);
  }
  struct Case {
    const char* label;
    bool cms, working, enabled, softProof;
    // Points to one of the three buffers above, which outlive the table.
    const Bytes* expect;
  };
  const Case cases[] = {
      {"no colour management", false, true, true, false, &rgb},
      {"off", true, true, false, false, &rgb},
      {"off under soft proof", true, true, false, true, &rgb},
      {"on without a working profile", true, false, true, false, &rgb},
      {"on", true, true, true, false, &plain},
      {"on under soft proof", true, true, true, true, &proof},
  };
  // One control serves all cases, so a conversion done for one object must not carry over to the
  // next.
  CDizovControl control;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    CMS c;
    LoadAll(c);
    if (!k.working) c.ClearProfileRGB();
    c.SetEnabled(k.enabled);
    c.SetCMYKSoftProof(k.softProof);
    c.RefreshTransform();
    CImage32 img(src);
    // A null colour object stands for a document without colour management and must leave the
    // image as it is.
    control.ApplyCMS(k.cms ? &c : nullptr, &img);
    EXPECT_EQ(RGBOf(img), *k.expect);
    EXPECT_EQ(AlphaOf(img), AlphaOf(src));
    control.ApplyCMS(&c, nullptr);  // no image: nothing to do
  }
}

}  // namespace
}  // namespace kelm
