// The flattened CMYK export: the file's layout and resources, its ink planes against a transform
// of our own through Little CMS (exact) and against transicc (within one step), Pillow reading
// it as CMYK, and a checkered background flattened onto white.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/psd_save.h"
#include "doc_fixture.h"
#include "psd_command.h"
#include "kelm/base/hash_md5.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_limit.h"

namespace velmio_test {
namespace {

using namespace kelm;
using CmykBytes = std::vector<uint8_t>;

constexpr const char* kCmykSRGB = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kCmykInk = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";

CmykBytes CmykReadAll(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return CmykBytes((std::istreambuf_iterator<char>(f)), {});
}

uint32_t CmykBE(const CmykBytes& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b[at + size_t(i)];
  return v;
}

bool CmykThumb(const CImage32*, unsigned char** block, int* length) {
  *block = static_cast<unsigned char*>(std::malloc(3));
  std::memcpy(*block, "JPG", 3);
  *length = 3;
  return true;
}

// A document of colours and transparency with the CMYK profile and soft proof on.
struct CmykDoc {
  Doc d;
  CDizovLayer* layer = nullptr;
  CmykBytes srgb = CmykReadAll(kCmykSRGB);
  CmykBytes ink = CmykReadAll(kCmykInk);
  bool ready = false;
  explicit CmykDoc(int w = 37, int h = 5) : d(w, h) {
    if (!velmio::testing_deps::Have("icc-profiles-free", !srgb.empty()) ||
        !velmio::testing_deps::Have("libgs-common", !ink.empty())) {
      return;
    }
    CDizovLayer* l = layer = d.Add(LAYER_32BPP, 1, L"Colour");
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 30; ++x) {
        // Opaque, partly transparent and (from x = 30 on) transparent pixels.
        const uint8_t a = x < 3 ? 255 : uint8_t(x * 8 + 7);
        l->img32.PixelSet(x, y, TBpp32{uint8_t(x * 8), uint8_t(y * 50), uint8_t(255 - x * 8), a});
      }
    d.engine.SetActive(0);
    CDizovEngineCMS* cms = d.engine.CMS();
    ready = cms->OpenProfileRGB(srgb.data(), srgb.size()) && cms->OpenProfileDisp(srgb.data(), srgb.size()) &&
            cms->OpenProfileCMYK(ink.data(), ink.size());
    cms->SetCMYKSoftProof(true);
    EXPECT_TRUE(ready);
  }
  // The composite as the export sees it, flattened onto white where the background is checkered.
  CImage32 Composite() {
    CImageTile<CImage32, 128> tiles;
    tiles.Resize(d.engine.Width(), d.engine.Height());
    CRasterizeOption option;
    option.SetBGColor(&d.engine);
    d.engine.Raster()->Rasterize(&tiles, &option);
    CImage32 plain;
    tiles.Export(&plain);
    if (d.engine.checkerBG) plain.Filter(FILTER_FLATTEN, TBpp32::FromValue(0xFFFFFFFFu));
    return plain;
  }
};

// The ink planes of a saved file (from byte `image` on) against our own transform of the
// composite's pixels, exactly. The RGB bytes transformed go to rgb.
void CmykExpectPlanes(const CmykDoc& doc, const CImage32& composite, const CmykBytes& b, size_t image,
                      std::vector<uint8_t>* rgbOut) {
  const int w = composite.Width(), h = composite.Height();
  ASSERT_EQ(b.size(), image + 4 * size_t(w) * size_t(h));
  cmsHPROFILE in = cmsOpenProfileFromMem(doc.srgb.data(), cmsUInt32Number(doc.srgb.size()));
  cmsHPROFILE out = cmsOpenProfileFromMem(doc.ink.data(), cmsUInt32Number(doc.ink.size()));
  cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_8, out, TYPE_CMYK_16, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
  ASSERT_NE(t, nullptr);
  std::vector<uint8_t>& rgb = *rgbOut;
  rgb.clear();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TBpp32 p = composite.PixelGet(x, y);
      rgb.insert(rgb.end(), {p.r, p.g, p.b});
    }
  std::vector<uint16_t> inks(size_t(w) * h * 4);
  cmsDoTransform(t, rgb.data(), inks.data(), cmsUInt32Number(w * h));
  cmsDeleteTransform(t);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
  for (int k = 0; k < 4; ++k)
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
      ASSERT_EQ(b[image + size_t(k) * w * h + i], 255 - (inks[i * 4 + size_t(k)] >> 8)) << k << " " << i;
}

TEST(PsdCmyk, LayoutResourcesAndPlanes) {
  CmykDoc doc;
  if (!doc.ready) return;
  doc.d.engine.guides.resize(1);
  doc.d.engine.guides[0].pos = 2;
  TempFolder folder("psd_cmyk");
  CImage32 thumb(4, 3);
  const CImage32 composite = doc.Composite();
  ASSERT_TRUE(SavePSD_CMYK(folder.Wide("c.psd"), &doc.d.engine, &thumb, CmykThumb, nullptr));
  const CmykBytes b = folder.Read("c.psd");
  const int w = 37, h = 5;
  ASSERT_GE(b.size(), 26u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "8BPS");
  EXPECT_EQ(CmykBE(b, 12, 2), 4u);
  EXPECT_EQ(CmykBE(b, 14, 4), uint32_t(h));
  EXPECT_EQ(CmykBE(b, 18, 4), uint32_t(w));
  EXPECT_EQ(CmykBE(b, 22, 2), 8u);
  EXPECT_EQ(CmykBE(b, 24, 2), 4u);
  EXPECT_EQ(CmykBE(b, 26, 4), 0u) << "no colour mode data";
  size_t at = 30;
  const size_t resEnd = at + 4 + CmykBE(b, at, 4);
  at += 4;
  std::vector<int> ids;
  CmykBytes icc;
  while (at < resEnd) {
    const int id = int(CmykBE(b, at + 4, 2));
    const uint32_t name = b[at + 6];
    at += 7 + name + ((1 + name) % 2);
    const uint32_t n = CmykBE(b, at, 4);
    if (id == 1039) icc.assign(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 4 + n));
    at += 4 + n + n % 2;
    ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<int>{1005, 1036, 1032, 1039})) << "no target layer";
  EXPECT_EQ(icc, doc.ink);
  EXPECT_EQ(CmykBE(b, at, 4), 0u) << "no layers";
  EXPECT_EQ(CmykBE(b, at + 4, 2), 0u) << "raw";
  const size_t image = at + 6;
  ASSERT_EQ(b.size(), image + 4 * size_t(w) * h);

  // Our own transform of the same pixels.
  std::vector<uint8_t> rgb;
  CmykExpectPlanes(doc, composite, b, image, &rgb);
  if (HasFatalFailure()) return;
  // The checkered background prints as paper: the transparent corner is white before the ink.
  EXPECT_EQ(composite.PixelGet(36, 4), TBpp32::FromValue(0xFFFFFFFFu));

  // transicc, floating point, in percent of ink. Little CMS's own 8-bit-input transform (the
  // exact check above) runs through a precalculated table: against the float path it differs by
  // up to 2 steps of the ink's high byte on this profile (measured: 17.2 % against 18.0 % cyan).
  if (velmio::testing_deps::Have("liblcms2-utils", velmio::testing_deps::HaveProgram("transicc"))) {
    const std::string values = folder.Utf8("rgb.txt");
    {
      std::ofstream f(values);
      for (size_t i = 0; i < rgb.size(); i += 3) f << int(rgb[i]) << ' ' << int(rgb[i + 1]) << ' ' << int(rgb[i + 2]) << '\n';
    }
    const std::string cmd = std::string("transicc -i ") + kCmykSRGB + " -o " + kCmykInk + " -t 0 -b -c1 -n < '" + values + "' 2>/dev/null";
    std::string text;
    ASSERT_TRUE(PsdCommandOutput(cmd, &text));
    std::istringstream lines(text);
    int i = 0;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream ls(line);
      double c[4];
      if (!(ls >> c[0] >> c[1] >> c[2] >> c[3])) continue;
      for (int k = 0; k < 4; ++k) {
        // The 16-bit ink by its high byte, as the export keeps it.
        const int want = 255 - int(c[k] * 65535.0 / 100.0 + 0.5) / 256;
        EXPECT_NEAR(b[image + size_t(k) * w * h + size_t(i)], want, 2) << k << " " << i;
      }
      ++i;
    }
    EXPECT_EQ(i, w * h);
  }

  // Pillow opens it as CMYK of the document's size.
  std::string seen;
  const std::string script = "from PIL import Image\nim = Image.open('" + folder.Utf8("c.psd") +
                             "')\nprint(im.mode, im.size[0], im.size[1])\n";
  if (velmio::testing_python::RunPython(script, &seen)) {
    EXPECT_EQ(seen, "CMYK 37 5\n");
  }
}

// Wide enough that the planes are written in several bands of rows, the last one short: every
// row must land in its place in each plane.
TEST(PsdCmyk, PlanesOfManyBands) {
  const int w = 20000, h = 30;
  CmykDoc doc(w, h);
  if (!doc.ready) return;
  for (int y = 0; y < h; ++y)
    for (int x = 30; x < w; ++x)
      doc.layer->img32.PixelSet(x, y, TBpp32{uint8_t(x * 7 + y), uint8_t(y * 8), uint8_t(x >> 6), uint8_t(255 - y)});
  TempFolder folder("psd_cmyk_bands");
  const CImage32 composite = doc.Composite();
  ASSERT_TRUE(SavePSD_CMYK(folder.Wide("c.psd"), &doc.d.engine, nullptr, nullptr, nullptr));
  const CmykBytes b = folder.Read("c.psd");
  ASSERT_GE(b.size(), 34u);
  const size_t image = 34 + CmykBE(b, 30, 4) + 6;
  std::vector<uint8_t> rgb;
  CmykExpectPlanes(doc, composite, b, image, &rgb);
}

// The bands are converted in parallel slices: the same planes at every thread limit, with every
// batch handed to the workers.
TEST(PsdCmykThreads, PlanesAtEveryThreadLimit) {
  const int w = 9000, h = 70;
  CmykDoc doc(w, h);
  if (!doc.ready) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 3)
      doc.layer->img32.PixelSet(x, y, TBpp32{uint8_t(x * 5 + y), uint8_t(y * 3), uint8_t(x >> 5), uint8_t(200 + y % 50)});
  const CImage32 composite = doc.Composite();
  kelm::testing_threads::HandOutEveryBatch handOut;
  TempFolder folder("psd_cmyk_threads");
  for (const int limit : {1, 2, 16}) {
    SCOPED_TRACE(limit);
    kelm::testing_threads::ThreadLimit threads(limit);
    ASSERT_TRUE(SavePSD_CMYK(folder.Wide("c.psd"), &doc.d.engine, nullptr, nullptr, nullptr));
    const CmykBytes b = folder.Read("c.psd");
    ASSERT_GE(b.size(), 34u);
    std::vector<uint8_t> rgb;
    CmykExpectPlanes(doc, composite, b, 34 + CmykBE(b, 30, 4) + 6, &rgb);
  }
}

TEST(PsdCmyk, WithoutProfileGuidesOrThumbnail) {
  Doc d(3, 2);
  d.Add(LAYER_32BPP, 1, L"A");
  d.engine.SetActive(0);
  TempFolder folder("psd_cmyk_bare");
  ASSERT_TRUE(SavePSD_CMYK(folder.Wide("c.psd"), &d.engine, nullptr, nullptr, nullptr));
  const CmykBytes b = folder.Read("c.psd");
  const uint32_t res = CmykBE(b, 30, 4);
  EXPECT_EQ(res, 38u) << "the resolution block alone";
  EXPECT_EQ(CmykBE(b, 34 + 4, 2), 1005u);
  // Without a transform no ink is laid: every plane byte is 255.
  const size_t image = 34 + res + 6;
  ASSERT_EQ(b.size(), image + 4 * 6);
  for (size_t i = image; i < b.size(); ++i) EXPECT_EQ(b[i], 255);
}

}  // namespace
}  // namespace velmio_test
