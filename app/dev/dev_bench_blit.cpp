// "Blt Rect", "Blt Copy Tiled", "BltRect Mask", "Inline", "PixelSetBlend" and "Bilinear": the
// raster blits and per-pixel blends on images the tests build, each result opened as a document.
#include <string>

#include "app/dev/dev_bench_draw_runs.h"
#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_copy_tiled.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rect_mt.h"
#include "kelm/pixel/blt_rect_tiled.h"
#include "kelm/pixel/blt_type.h"
#include "kelm/pixel/img_tile_blend.h"
#include "kelm/pixel/pixel_blend.h"

namespace {

using kelm::TBpp32;
using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;
using Tile16 = kelm::CImageTile<kelm::CImage16, 128>;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;

constexpr int kDevBltDpi = 350;

void DevBltOpen(Tile32& img) {
  if (MainForm != nullptr) MainForm->CreateNewChild(nullptr, &img, nullptr, nullptr, kDevBltDpi);
}
// Untiled images go through a CreateNewChild call with one argument fewer. Like the tiled
// overload, this does nothing without a main form, so the timings still work.
void DevBltOpen(kelm::CImage32& img) {
  if (MainForm != nullptr) MainForm->CreateNewChild(&img, nullptr, nullptr, kDevBltDpi);
}

// Every cell flat in c: what Clear() does with another colour.
void DevBltReset(Tile32& img, TBpp32 c) {
  for (int r = 0; r < img.Rows(); ++r)
    for (int col = 0; col < img.Columns(); ++col) img.SetTileColor(col, r, c);
}

// Division by 255 that the written-out blend uses: exact for 0 .. 65534 (and a little beyond).
inline int DevBltDiv255(int v) { return (v + ((v + 1) >> 8) + 1) >> 8; }

// One way of the "Blt Rect" comparison.
enum class DevBltWay { kRect, kTiled, kTiledMT };
struct DevBltMethod {
  const char* label;
  DevBltWay way;
};
const DevBltMethod kDevBltMethods[] = {
    {"BltRect: ", DevBltWay::kRect}, {"BltRectTiled: ", DevBltWay::kTiled}, {"BltRectTiledMT: ", DevBltWay::kTiledMT}};

}  // namespace

// Blends s over *d in place. With both alphas 128, S = D = 32640, T = 65280 - 16384 = 48896 and w
// = 127 * 128 = 16256; a source channel of 200 over 100 becomes (100 * 16256 + 200 * 32640) /
// 48896 = 166, and the alpha becomes 191.
void DevBenchInlineBlend(TBpp32* d, const TBpp32& s) {
  // T = S + D - sa*da (alpha x 255); each differing channel (d*w + s*S) / T with w = (255-sa)*da.
  const int S = s.a * 255, D = d->a * 255;
  const int sa = DevBltDiv255(S), da = DevBltDiv255(D);
  const int T = S + D - sa * da;
  // T is zero only when both alphas are zero. The destination then keeps its colour bytes as they
  // are.
  if (T == 0) return;
  const int w = (255 - sa) * da;
  const auto mix = [&](uint8_t& dc, uint8_t sc) {
    // w + S equals T, so equal channels would average to themselves; skipping them saves a
    // division without changing the result.
    if (dc != sc) dc = static_cast<uint8_t>((dc * w + sc * S) / T);
  };
  mix(d->r, s.r);
  mix(d->g, s.g);
  mix(d->b, s.b);
  d->a = static_cast<uint8_t>(DevBltDiv255(T));
}

void DevBenchBltRect(TFormDevBench& form) {
  const int side = DevBenchConfig().bltRectSide;
  const int inset = DevBenchConfig().bltRectInset;
  form.ClearMemo();
  form.MemoLine = "CImageTile32: " + std::to_string(side) + " * " + std::to_string(side) + " px";
  form.AddMemo(form.MemoLine);
  form.AddMemo(std::string());
  Tile32 src, dst;
  src.Resize(side, side);
  dst.Resize(side, side);
  // The remainders run from 0 to 254, so no source pixel is fully opaque. The alpha follows x * y,
  // multiplied in 64 bits so that a large side cannot overflow: 16 * 16 = 256 gives alpha 1.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      src.PixelSet(x, y, TBpp32{128, uint8_t(y % 255), uint8_t(x % 255), uint8_t(int64_t(x) * y % 255)});
  kelm::CBltInfo<TBpp32> info;
  info.type = kelm::BLT_NORMAL_DA;
  info.opacity = 255;
  // First the whole image, then the same area drawn in by inset on all four sides: a side of 1000
  // with an inset of 100 gives 100,100,800,800. Twice the inset must stay below the side for
  // anything to be left.
  kelm::NRECT rects[2];
  rects[0].Set(0, 0, side, side);
  rects[1].Set(inset, inset, side - 2 * inset, side - 2 * inset);
  for (const kelm::NRECT& r : rects) {
    form.AddMemo("Rect: " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                 std::to_string(r.height));
    for (const DevBltMethod& m : kDevBltMethods) {
      // Every method starts from the same grey image with a red square, rebuilt before the clock
      // starts. Otherwise a later method would blend over the result of an earlier one.
      dst.Clear();
      DevBltReset(dst, TBpp32::FromValue(0xFF808080u));
      kelm::CBltInfo<TBpp32> red;
      red.color = TBpp32::FromValue(0xFFFF0000u);
      dst.Fill(&red, side / 2, side / 2, side / 4, side / 4);
      form.BeforeBench();
      // All three cover the same area at the same place in both images. The plain call spells out
      // origin and size, while the tiled calls take the rectangle by pointer with zero offsets.
      switch (m.way) {
        case DevBltWay::kRect: kelm::BltRect(&info, dst, r.x, r.y, src, r.x, r.y, r.width, r.height); break;
        case DevBltWay::kTiled: kelm::BltRectTiled(&info, dst, 0, 0, src, &r); break;
        case DevBltWay::kTiledMT: kelm::BltRectTiledMT(&info, dst, 0, 0, src, &r); break;
      }
      form.AfterBench();
      form.AddMemo(m.label, form.BenchTick);
      DevBltOpen(dst);
    }
    form.AddMemo(std::string());
  }
  src.Free();
  dst.Free();
}

// Compares two ways to copy an 8-bit image into a 32-bit one, each repeated for the configured
// number of passes. The destination is not reset between them, so the second way writes over the
// first one's result.
void DevBenchBltCopy(TFormDevBench& form) {
  const int side = DevBenchConfig().bltCopySide;
  const int passes = DevBenchConfig().bltCopyPasses;
  const int half = side / 2;
  form.ClearMemo();
  Tile32 dst;
  Tile8 src;
  dst.Resize(side, side);
  src.Resize(side, side);
  struct Quadrant {
    int x, y;
    uint8_t v;
  };
  // Four different values, so swapped or shifted quadrants show in the opened picture. The side
  // should be even: with 1001, half is 500 and the last row and column stay unfilled.
  const Quadrant quadrants[] = {{0, 0, 255}, {half, half, 128}, {half, 0, 64}, {0, half, 32}};
  for (const Quadrant& q : quadrants) {
    kelm::CBltInfo<kelm::TBpp8> fill;
    fill.type = kelm::BLT_COPY;
    fill.color = kelm::TBpp8{q.v};
    src.Fill(&fill, q.x, q.y, half, half);
  }
  // Both images go through OptimizeTile on all their tiles before the clock starts, so this work
  // counts in neither figure.
  for (int r = 0; r < dst.Rows(); ++r)
    for (int c = 0; c < dst.Columns(); ++c) dst.OptimizeTile(c, r, true);
  for (int r = 0; r < src.Rows(); ++r)
    for (int c = 0; c < src.Columns(); ++c) src.OptimizeTile(c, r, true);
  form.BeforeBench();
  for (int i = 0; i < passes; ++i) kelm::BltCopyTiled(dst, src);
  form.AfterBench();
  form.AddMemo("BltCopyTiled: ", form.BenchTick);
  DevBltOpen(dst);
  // The records are built inside the timed loop on purpose: their cost is part of the comparison.
  form.BeforeBench();
  for (int i = 0; i < passes; ++i) {
    kelm::CBltInfo<TBpp32> info;
    info.type = kelm::BLT_COPY;
    kelm::BltRect(&info, dst, 0, 0, src, 0, 0, src.Width(), src.Height());
  }
  form.AfterBench();
  form.AddMemo("BltRect: ", form.BenchTick);
  DevBltOpen(dst);
  dst.Free();
  src.Free();
}

// Blends an opaque red image through a 16-bit mask into a destination that was only resized, which
// shows where the mask lets colour through and how strongly. Nothing is timed.
void DevBenchBltRectMask(TFormDevBench&) {
  constexpr int kSide = 1000;
  Tile32 dst, src;
  dst.Resize(kSide, kSide);
  src.Resize(kSide, kSide);
  DevBltReset(src, TBpp32::FromValue(0xFFFF0000u));
  kelm::CBltInfo<TBpp32> info;
  info.type = kelm::BLT_NORMAL_DA;
  info.opacity = 255;
  Tile16 mask;
  mask.Resize(kSide, kSide);
  struct Area {
    int x, y;
    uint16_t v;
  };
  // The order matters: the areas span 0..499 and 200..699 on both axes, and the second is written
  // last, so the overlap 200..499 takes 0x8000 rather than 0xFFFF.
  for (const Area& a : {Area{0, 0, 0xFFFF}, Area{200, 200, 0x8000}}) {
    kelm::CBltInfo<kelm::TBpp16> fill;
    fill.type = kelm::BLT_COPY;
    fill.opacity = 0xFFFF;
    fill.color = kelm::TBpp16{a.v};
    mask.Fill(&fill, a.x, a.y, 500, 500);
  }
  kelm::CBltRectMask masks;
  // The entry holds the mask's address, so the mask must not be freed before BltRect has returned.
  masks.masks.push_back({&mask, 0, 0});
  kelm::BltRect(&info, dst, 0, 0, src, 0, 0, src.Width(), src.Height(), &masks);
  DevBltOpen(dst);
  dst.Free();
  src.Free();
  mask.Free();
}

void DevBenchInline(TFormDevBench& form) {
  const int side = DevBenchConfig().inlineSide;
  const int passes = DevBenchConfig().inlinePasses;
  form.ClearMemo();
  kelm::CImage32 src, dst;
  src.Resize(side, side);
  dst.Resize(side, side);
  // Refills both images before every stage so that all start from the same pixels. Within a stage
  // the passes build on each other: the second blends over the first one's result.
  const auto stage = [&](const char* label, bool open, auto&& body) {
    src.Fill(TBpp32::FromValue(0x3044FF44u));
    dst.Fill(TBpp32::FromValue(0x10448844u));
    form.BeforeBench();
    for (int i = 0; i < passes; ++i) body();
    form.AfterBench();
    form.AddMemo(label, form.BenchTick);
    if (open) DevBltOpen(dst);
  };
  const auto blits = [&](kelm::TBltType type) {
    // type is captured by value because it is a parameter of blits and is gone by the time the
    // returned lambda runs; the images outlive it and are taken by reference.
    return [&, type] {
      kelm::CBltInfo<TBpp32> info;
      info.type = type;
      info.opacity = 255;
      kelm::BltRect(&info, dst, 0, 0, src, 0, 0, src.Width(), src.Height());
    };
  };
  stage("BltRect(BLT_NORMAL) 10 times: ", false, blits(kelm::BLT_NORMAL));
  form.AddMemo(std::string());
  stage("BltRect(BLT_NORMAL_DA): ", true, blits(kelm::BLT_NORMAL_DA));
  stage("CImage32::PixelSetDA: ", true, [&] {
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) dst.PixelSetDA(x, y, src.PixelGet(x, y), 255);
  });
  // Fetches each row's address once and steps along it by pointer, where the stage before goes
  // through coordinates for every pixel.
  stage("PixelSetDA: ", true, [&] {
    for (int y = 0; y < side; ++y) {
      TBpp32* d = dst.PixelAddressNC(0, y);
      const TBpp32* s = src.PixelAddressNC(0, y);
      for (int x = 0; x < side; ++x) kelm::PixelSetDA(d + x, s + x, 255);
    }
  });
  // With these fill colours red and blue are 0x44 in both images, so DevBenchInlineBlend skips
  // them and divides for green alone. The first pass takes green from 136 to 229 and alpha from 16
  // to 60.
  stage("PixelSetDA_Inline: ", true, [&] {
    for (int y = 0; y < side; ++y) {
      TBpp32* d = dst.PixelAddressNC(0, y);
      const TBpp32* s = src.PixelAddressNC(0, y);
      for (int x = 0; x < side; ++x) DevBenchInlineBlend(d + x, s[x]);
    }
  });
}

void DevBenchPixelSetBlend(TFormDevBench& form) {
  form.ClearMemo();
  kelm::CImage32 img;
  img.Resize(1000, 1000);
  img.Fill(TBpp32::FromValue(0xFF808080u));
  // The squares span 0..299 and 100..399, so the overlap 100..299 is multiplied first and added to
  // afterwards. Swapping the loops would change that part of the picture.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) img.PixelSetBlend(kelm::PixelSetMulDA, x, y, TBpp32::FromValue(0xFFFF0000u), 255);
  for (int y = 100; y < 400; ++y)
    for (int x = 100; x < 400; ++x) img.PixelSetBlend(kelm::PixelSetAddDA, x, y, TBpp32::FromValue(0xFF00FF00u), 255);
  DevBltOpen(img);
}

void DevBenchBilinear(TFormDevBench&) {
  kelm::CImage32 src, dst;
  src.Resize(6, 6);
  src.Fill(TBpp32::FromValue(0xFF404040u));
  src.Fill(3, 0, 3, 6, TBpp32::FromValue(0xFFA0A0A0u));
  dst.Resize(10, 10);
  dst.Fill(TBpp32{});
  // The source is dark for x 0..2 and light for 3..5, so at 10 / 6 the edge falls at x = 5, where
  // the filters can be compared. All kinds stretch over the full 10 by 10 into the same image, so
  // each result is opened before the next overwrites it.
  for (kelm::TStretchType kind : {kelm::STRETCH_BILINEAR, kelm::STRETCH_AREA_COVER, kelm::STRETCH_BICUBIC}) {
    kelm::Stretch(&dst, &src, 0, 0, 10, 10, kind, nullptr);
    DevBltOpen(dst);
  }
}
