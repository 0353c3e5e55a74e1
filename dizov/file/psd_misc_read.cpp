// The read side of the PSD helpers: blend keys into modes, "luni" names, and the CMYK
// conversions of layers and merged images, by formula or through a colour transform.
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "dizov/file/psd_misc.h"
#include "dizov/model/layer.h"
#include "kelm/base/charcode.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

struct TPsdKeyMode {
  const char* key;
  TBlendMode mode;
};

// "norm" and unknown keys leave the mode; no key gives add 2, inverse or linear dodge.
constexpr TPsdKeyMode kPsdKeyModes[] = {
    {"pass", BLEND_THROUGH}, {"mul ", BLEND_MUL},       {"lddg", BLEND_ADD},        {"fsub", BLEND_SUB},
    {"fdiv", BLEND_DIV},     {"over", BLEND_OVERLAY},   {"scrn", BLEND_SCREEN},     {"lite", BLEND_LIGHT},
    {"dark", BLEND_DARK},    {"diff", BLEND_DIFF},      {"smud", BLEND_EXCLUSION},  {"div ", BLEND_DODGE},
    {"idiv", BLEND_BURN},    {"lbrn", BLEND_LBURN},     {"sLit", BLEND_SOFTLIGHT},  {"hLit", BLEND_HARDLIGHT},
    {"hue ", BLEND_HUE},     {"sat ", BLEND_SATURATION}, {"colr", BLEND_COLOR},     {"lum ", BLEND_LUMINOSITY},
    {"hMix", BLEND_HARDMIX},
};

// The formula's channel for a stored ink s and a stored black k (255 = no ink):
// trunc((1 - (255 - s) / 255) * (1 - (255 - k) / 255) * 255), in doubles as written. A table of
// all 65536 pairs gives the same bits as computing it per pixel.
const std::array<uint8_t, 65536>& PsdInkTable() {
  static const std::array<uint8_t, 65536> table = [] {
    std::array<uint8_t, 65536> t{};
    for (int s = 0; s < 256; ++s) {
      for (int k = 0; k < 256; ++k) {
        const double v = (1.0 - (255 - s) / 255.0) * (1.0 - (255 - k) / 255.0) * 255.0;
        t[size_t(s << 8 | k)] = uint8_t(int(v));
      }
    }
    return t;
  }();
  return table;
}

inline uint8_t PsdInk(uint8_t s, uint8_t k) { return PsdInkTable()[size_t(s) << 8 | k]; }

// A packed CMYK pixel (yellow in blue, magenta in green, black in red, cyan in alpha) into RGB.
inline TBpp32 PsdPackedToRGB(TBpp32 p, uint8_t a) {
  return TBpp32{PsdInk(p.b, p.r), PsdInk(p.g, p.r), PsdInk(p.a, p.r), a};
}

}  // namespace

void CPSDMisc::KeyToLayerMode(const char* key, CDizovLayer* layer) {
  if (key == nullptr || layer == nullptr) return;
  for (const TPsdKeyMode& k : kPsdKeyModes) {
    if (std::memcmp(key, k.key, 4) == 0) {
      layer->SetMode(k.mode);
      return;
    }
  }
}

void CPSDMisc::SetLayerNameByUnicode(CDizovLayer* layer, const uint8_t* bytes, int count) {
  if (layer == nullptr) return;
  std::u16string units;
  for (int i = 0; i + 1 < count; i += 2) {
    const char16_t u = char16_t(bytes[i] << 8 | bytes[i + 1]);
    if (u == 0) break;
    units.push_back(u);
  }
  layer->SetName(utf16_to_unicode(units));
}

void CPSDMisc::CMYK2RGB(TBpp32& p) {
  const TBpp32 q = PsdPackedToRGB(p, p.a);
  p.r = q.r;
  p.g = q.g;
  p.b = q.b;
}

void CPSDMisc::CMYK2RGB(CImageTile<CImage32, 128>& packed, CImageTile<CImage8, 128>& alpha) {
  CMYK2RGB_ICC(packed, alpha, nullptr);
}

void CPSDMisc::CMYK2RGB(CImage8& c, CImage8& m, CImage8& y, CImage8& k, CImageTile<CImage32, 128>& dst) {
  CMYK2RGB_ICC(c, m, y, k, dst, nullptr);
}

void CPSDMisc::CMYK2RGB_ICC(CImageTile<CImage32, 128>& packed, CImageTile<CImage8, 128>& alpha,
                            void* transform) {
  const int w = packed.Width();
  std::vector<TBpp32> row(size_t(packed.Columns()) * 128);
  std::vector<TBpp8> arow(size_t(std::max(alpha.Columns(), 1)) * 128);
  std::vector<uint8_t> inks(size_t(w) * 4), rgb(size_t(w) * 3);
  for (int y = 0; y < packed.Height(); ++y) {
    TBpp32* p = packed.CachePush(row.data(), 0, y, w);
    if (p == nullptr) continue;
    // Outside the alpha image a pixel is transparent.
    const TBpp8* a = alpha.CachePush(arow.data(), 0, y, std::min(w, alpha.Width()));
    const int aw = a == nullptr ? 0 : std::min(w, alpha.Width());
    if (transform == nullptr) {
      for (int x = 0; x < w; ++x) p[x] = PsdPackedToRGB(p[x], x < aw ? a[x].v : 0);
    } else {
      // Word-wide, so that the loops vectorise: the packed pixel's bytes (b g r a from the low
      // end) become the inks 255 - a, 255 - g, 255 - b, 255 - r.
      for (int x = 0; x < w; ++x) {
        const uint32_t v = ~p[x].Value();
        const uint32_t i = v >> 24 | (v & 0xFF00u) | (v & 0xFFu) << 16 | (v & 0xFF0000u) << 8;
        std::memcpy(&inks[size_t(x) * 4], &i, 4);
      }
      cmsDoTransform(static_cast<cmsHTRANSFORM>(transform), inks.data(), rgb.data(), cmsUInt32Number(w));
      const auto put = [&](int x, uint32_t alphaValue) {
        const uint8_t* c = &rgb[size_t(x) * 3];
        const uint32_t v = uint32_t(c[2]) | uint32_t(c[1]) << 8 | uint32_t(c[0]) << 16 | alphaValue << 24;
        p[x].SetValue(v);
      };
      for (int x = 0; x < aw; ++x) put(x, a[x].v);
      for (int x = aw; x < w; ++x) put(x, 0);
    }
    packed.CachePop(p, 0, y, w);
  }
}

void CPSDMisc::CMYK2RGB_ICC(CImage8& c, CImage8& m, CImage8& y, CImage8& k, CImageTile<CImage32, 128>& dst,
                            void* transform) {
  const int w = dst.Width();
  std::vector<TBpp32> row(size_t(dst.Columns()) * 128);
  std::vector<uint8_t> inks(size_t(w) * 4), rgb(size_t(w) * 3);
  // Outside a plane a sample reads 0.
  const auto at = [](const CImage8& plane, int x, int yy) -> uint8_t {
    const TBpp8* v = plane.PixelAddress(x, yy);
    return v == nullptr ? 0 : v->v;
  };
  for (int yy = 0; yy < dst.Height(); ++yy) {
    TBpp32* p = dst.CachePush(row.data(), 0, yy, w);
    if (p == nullptr) continue;
    if (transform == nullptr) {
      for (int x = 0; x < w; ++x) {
        const uint8_t kk = at(k, x, yy);
        p[x] = TBpp32{PsdInk(at(y, x, yy), kk), PsdInk(at(m, x, yy), kk), PsdInk(at(c, x, yy), kk), 255};
      }
    } else {
      for (int x = 0; x < w; ++x) {
        uint8_t* i = &inks[size_t(x) * 4];
        i[0] = uint8_t(255 - at(c, x, yy));
        i[1] = uint8_t(255 - at(m, x, yy));
        i[2] = uint8_t(255 - at(y, x, yy));
        i[3] = uint8_t(255 - at(k, x, yy));
      }
      cmsDoTransform(static_cast<cmsHTRANSFORM>(transform), inks.data(), rgb.data(), cmsUInt32Number(w));
      for (int x = 0; x < w; ++x) {
        const uint8_t* v = &rgb[size_t(x) * 3];
        p[x] = TBpp32{v[2], v[1], v[0], 255};
      }
    }
    dst.CachePop(p, 0, yy, w);
  }
}

}  // namespace kelm
