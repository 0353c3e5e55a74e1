#include "dizov/model/ants.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/row_bits.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

namespace {

constexpr int kCell = 128;

// trunc(v) as an int, saturated: positions of absurd zooms must not be undefined behaviour.
int TruncInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Whether bytes hold a zero (bit 0) and a non-zero value (bit 1).
inline int ByteKinds(const uint8_t* p, int n) {
  int i = 0;
  int kinds = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i zeros = zero, any = zero;
  for (; i + 16 <= n; i += 16) {
    __m128i v;
    std::memcpy(&v, p + i, sizeof v);
    zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(v, zero));
    any = _mm_or_si128(any, v);
  }
  if (_mm_movemask_epi8(zeros) != 0) kinds |= 1;
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) kinds |= 2;
#endif
  for (; i < n; ++i) kinds |= p[i] == 0 ? 1 : 2;
  return kinds;
}

// What the 128 x 128 square of each cell reads as, pixels outside the image counting as 0:
// all outside, all inside or mixed. Edges lie only where a pixel and its left or upper
// neighbour differ, so a cell that is uniform like both those neighbours holds none. Each cell
// is classified once: it is asked as itself, as a left and as an upper neighbour.
class CCellClass {
 public:
  enum : int8_t { kUnknown = 0, kOut = 1, kIn = 2, kMixed = 3 };

  CCellClass(const CImageTile<CImage8, kCell>* img, int c0, int r0, int c1, int r1)
      : img_(img), c0_(c0), r0_(r0), cols_(c1 - c0 + 1),
        state_(size_t(cols_) * size_t(r1 - r0 + 1), kUnknown) {}

  int8_t Of(int c, int r) {
    if (c < c0_ || r < r0_) return Compute(c, r);
    int8_t& s = state_[size_t(r - r0_) * size_t(cols_) + size_t(c - c0_)];
    if (s == kUnknown) s = Compute(c, r);
    return s;
  }

 private:
  int8_t Compute(int c, int r) const {
    if (img_->CellIndex(c, r) < 0) return kOut;
    const int w = std::min(kCell, img_->Width() - c * kCell);
    const int h = std::min(kCell, img_->Height() - r * kCell);
    const bool partial = w < kCell || h < kCell;
    const CImage8* t = img_->Tile(c, r);
    int kinds = 0;
    if (t == nullptr) {
      kinds = img_->Color(c, r).v != 0 ? 2 : 1;
    } else {
      const uint8_t* px = reinterpret_cast<const uint8_t*>(t->Pixels());
      if (!partial) {
        kinds = ByteKinds(px, kCell * kCell);
      } else {
        for (int y = 0; y < h && kinds != 3; ++y) kinds |= ByteKinds(px + size_t(y) * kCell, w);
      }
    }
    if (kinds == 1) return kOut;
    if (kinds == 2 && !partial) return kIn;
    return kMixed;
  }

  const CImageTile<CImage8, kCell>* img_;
  int c0_, r0_, cols_;
  std::vector<int8_t> state_;
};

}  // namespace

template <class I>
void CAnts<I>::GetRegion(const I* img) {
  segments.clear();
  if (img == nullptr) {
    width = height = 0;
    return;
  }
  width = img->Width();
  height = img->Height();
  const NRECT c = img->ColoredRect();
  if (c.IsNull()) return;

  auto inside = [img](int x, int y) { return img->PixelGet(x, y).v != 0; };
  auto push = [this](int x, int y, bool vertical) { segments.push_back(TAntsData{x, y, vertical}); };
  // Pixel (x, y) against its left and its upper neighbour.
  auto compare = [&](int x, int y) {
    const bool p = inside(x, y);
    if (p != inside(x - 1, y)) push(x, y, true);
    if (p != inside(x, y - 1)) push(x, y, false);
  };

  // One cell beyond the content on the right and below reaches its right and bottom edges.
  const int col0 = c.x / kCell, col1 = c.x / kCell + c.width / kCell + 1;
  const int row0 = c.y / kCell, row1 = c.y / kCell + c.height / kCell + 1;
  CCellClass cells(img, col0, row0, col1, row1);
  for (int row = row0; row <= row1; ++row) {
    for (int col = col0; col <= col1; ++col) {
      // A cell like its left and upper neighbours holds no edge: this skips the empty cells
      // around the content and the cells inside it.
      const int8_t k = cells.Of(col, row);
      if (k != CCellClass::kMixed && k == cells.Of(col - 1, row) && k == cells.Of(col, row - 1)) continue;
      const int x0 = col * kCell, y0 = row * kCell;
      // The interior compares only pixels of the tile itself; it has edges only when mixed.
      const CImage8* t = img->Tile(col, row);
      if (t != nullptr && k == CCellClass::kMixed) {
        const int xmax = std::min(kCell - 1, width - 1 - x0);
        const int ymax = std::min(kCell - 1, height - 1 - y0);
        // Local columns 1..xmax.
        uint64_t keep[2] = {0, 0};
        for (int i = 1; i <= xmax; ++i) keep[i >> 6] |= uint64_t{1} << (i & 63);
        const uint8_t* pixels = reinterpret_cast<const uint8_t*>(t->Pixels());
        uint64_t up[2];
        NonZeroBits128(pixels, up);
        for (int ly = 1; ly <= ymax; ++ly) {
          uint64_t cur[2];
          NonZeroBits128(pixels + size_t(ly) * kCell, cur);
          const uint64_t left[2] = {cur[0] << 1, (cur[1] << 1) | (cur[0] >> 63)};
          for (int half = 0; half < 2; ++half) {
            const uint64_t v = (cur[half] ^ left[half]) & keep[half];
            const uint64_t h = (cur[half] ^ up[half]) & keep[half];
            uint64_t any = v | h;
            while (any != 0) {
              const int i = std::countr_zero(any);
              any &= any - 1;
              const int x = x0 + half * 64 + i;
              if ((v >> i) & 1) push(x, y0 + ly, true);
              if ((h >> i) & 1) push(x, y0 + ly, false);
            }
          }
          up[0] = cur[0];
          up[1] = cur[1];
        }
      }
      for (int y = y0; y < y0 + kCell; ++y) compare(x0, y);
      for (int x = x0 + 1; x < x0 + kCell; ++x) compare(x, y0);
    }
  }

  // The image border counts as outside.
  for (int x = 0; x < width; ++x) {
    if (inside(x, 0)) push(x, 0, false);
    if (inside(x, height - 1)) push(x, height, false);
  }
  for (int y = 0; y < height; ++y) {
    if (inside(0, y)) push(0, y, true);
    if (inside(width - 1, y)) push(width, y, true);
  }
}

template <class I>
void CAnts<I>::PutRegionFast(CImage32* dst, unsigned long phase, TBpp32 colour1, TBpp32 colour2,
                             int ox, int oy) {
  if (dst == nullptr) return;
  constexpr double kPi = std::numbers::pi;
  double theta = angle;
  bool normalised = false;
  if (theta < 0) {
    theta += 2 * kPi;
    normalised = true;
  }
  if (theta >= 2 * kPi) {
    theta -= 2 * kPi;
    normalised = true;
  }
  if (normalised) angle = theta;
  const int deg = TruncInt(theta / kPi * 180);
  const int r = deg % 360;
  const bool steep = (r >= 45 && r <= 135) || (r >= 225 && r <= 315);
  const double s = scale;
  const int n = TruncInt(std::ceil(s));
  const int64_t k = TruncInt(65536 * s);
  const double cs = std::cos(theta), sn = std::sin(theta);
  const bool rotated = theta != 0;

  const int64_t dw = dst->Width(), dh = dst->Height();
  // Runs may leave the clip and the image: only pixels inside the image are written.
  auto put = [&](int64_t x, int64_t y, bool vertical) {
    if (x < 0 || y < 0 || x >= dw || y >= dh) return;
    int64_t c = vertical ? y : x;
    if (steep) c = vertical ? x : y;
    const bool second = ((static_cast<unsigned long>(c) + phase) & 4) != 0;
    dst->PixelSet(int(x), int(y), second ? colour2 : colour1);
  };

  for (const TAntsData& e : segments) {
    int tx, ty;
    if (rotated) {
      tx = TruncInt(e.x * s * cs - e.y * s * sn);
      ty = TruncInt(e.x * s * sn + e.y * s * cs);
    } else if (s <= 1.0) {
      // 64-bit products: at scale 1 a 32-bit product would wrap beyond column 32767.
      tx = static_cast<int>((e.x * k) >> 16);
      ty = static_cast<int>((e.y * k) >> 16);
    } else {
      tx = TruncInt(e.x * s);
      ty = TruncInt(e.y * s);
    }
    const int64_t px = int64_t{posX} + ox + (mirror ? -int64_t{tx} : tx);
    const int64_t py = int64_t{posY} + oy + ty;
    if (px < clipX || px >= int64_t{clipX} + clipWidth || py < clipY ||
        py >= int64_t{clipY} + clipHeight) {
      continue;
    }
    // The right and bottom borders are drawn on the last column and row.
    const int u = (e.vertical ? e.x == width : e.y == height) ? -1 : 0;
    if (s < 1.0) {
      if (e.vertical) {
        put(px + u, py, true);
      } else {
        put(px, py + u, false);
      }
      continue;
    }
    for (int j = 0; j < n; ++j) {
      const int a = e.vertical ? u : j;
      const int b = e.vertical ? j : u;
      int dx, dy;
      if (rotated) {
        double ra = a * cs - b * sn;
        const double rb = a * sn + b * cs;
        if (mirror) ra = -ra;
        dx = TruncInt(ra);
        dy = TruncInt(rb);
      } else {
        dx = e.vertical ? a : (mirror ? -a : a);
        dy = b;
      }
      put(px + dx, py + dy, e.vertical);
    }
  }
}

template class CAnts<CImageTile<CImage8, 128>>;

void CDizovAnts::Copy(const CDizovAnts& src) {
  if (&src == this) return;
  for (int i = 0; i < kLevels; ++i) ants[size_t(i)].segments = src.ants[size_t(i)].segments;
}

bool CDizovAnts::Enabled() const {
  if (mipmap == nullptr || mipmap->source == nullptr) return false;
  const CImageTile<CImage8, 128>* img = mipmap->source;
  for (int i = 0; i < img->Count(); ++i)
    if (img->TileAt(i) != nullptr || img->ColorAt(i).v != 0) return true;
  return false;
}

void CDizovAnts::Clear() {
  for (CAnts8& a : ants) a.segments.clear();
  level = -1;
}

int CDizovAnts::ZoomLevel(double z, double* relative) {
  double f = 0.5;
  if (z > f) {
    if (relative != nullptr) *relative = z;
    return 0;
  }
  for (int l = 1; l < kLevels; ++l) {
    const double base = f;  // 0.5^l
    f *= 0.5;
    if (z > f) {
      if (relative != nullptr) *relative = z / base;
      return l;
    }
  }
  return -1;
}

bool CDizovAnts::NeedWaitCursor(double z) {
  level = ZoomLevel(z, nullptr);
  return level >= 0 && !valid[size_t(level)];
}

void CDizovAnts::SetPosition(int x, int y, double rotation, double z, bool mirrored) {
  zoom = z;
  double relative = 1.0;
  const int l = ZoomLevel(z, &relative);
  level = l;
  if (l < 0) return;
  CAnts8& a = ants[size_t(l)];
  a.posX = x;
  a.posY = y;
  a.angle = rotation;
  a.scale = relative;
  a.mirror = mirrored;
  if (!valid[size_t(l)]) {
    const CImageTile<CImage8, 128>* img = nullptr;
    if (mipmap != nullptr) img = l == 0 ? mipmap->source : mipmap->levels[l];
    if (img != nullptr) a.GetRegion(img);
    valid[size_t(l)] = true;
  }
}

void CDizovAnts::SetClip(int w, int h) {
  for (CAnts8& a : ants) {
    a.clipWidth = w;
    a.clipHeight = h;
  }
}

void CDizovAnts::SetClip(int x, int y, int w, int h) {
  for (CAnts8& a : ants) {
    a.clipX = x;
    a.clipY = y;
    a.clipWidth = w;
    a.clipHeight = h;
  }
}

void CDizovAnts::PutRegionFast(CImage32* dst, unsigned long phase, TBpp32 colour1, TBpp32 colour2,
                               int x, int y) {
  if (level < 0 || level >= kLevels || !valid[size_t(level)]) return;
  ants[size_t(level)].PutRegionFast(dst, phase, colour1, colour2, x, y);
}

}  // namespace kelm
