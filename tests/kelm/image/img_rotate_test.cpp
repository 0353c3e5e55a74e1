// Quarter and half turns of plain and tiled images, and the in-place flips of tiled images of
// every depth, against a brute-force map of every pixel, over odd sizes and sizes that cross cell
// borders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_rotate.h"
#include "kelm/image/img_tile.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

enum class Turn { kRight, kLeft, kHalf, kMirror, kUpsideDown };
constexpr Turn kTurns[] = {Turn::kRight, Turn::kLeft, Turn::kHalf};
constexpr Turn kFlips[] = {Turn::kMirror, Turn::kUpsideDown};
bool KeepsSize(Turn t) { return t != Turn::kRight && t != Turn::kLeft; }

// Distinct values per position (opaque for 32-bit, so tile caches keep the colour).
uint32_t Hash(int x, int y) {
  uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
  v ^= v >> 13;
  return v * 0x9E3779B1u;
}
TBpp32 Make(TBpp32*, uint32_t v) { return TBpp32::FromValue(0xFF000000u | (v & 0xFFFFFFu)); }
TBpp8 Make(TBpp8*, uint32_t v) { return TBpp8{uint8_t(v >> 8)}; }
TBpp1 Make(TBpp1*, uint32_t v) { return TBpp1{uint8_t((v >> 9) & 1)}; }
TBpp16 Make(TBpp16*, uint32_t v) { return TBpp16{uint16_t(v >> 7)}; }
TBpp64 Make(TBpp64*, uint32_t v) {
  return TBpp64::FromValue((uint64_t(v) * 0x9E3779B97F4A7C15ull) | 0xFFFF000000000000ull);
}
template <class P>
P Pat(int x, int y) {
  return Make(static_cast<P*>(nullptr), Hash(x, y));
}

// The unrotated position that destination (x, y) takes, for a source of w x h.
void Source(Turn t, int w, int h, int x, int y, int* sx, int* sy) {
  *sx = *sy = -1;
  switch (t) {
    case Turn::kRight: *sx = y, *sy = h - 1 - x; break;
    case Turn::kLeft: *sx = w - 1 - y, *sy = x; break;
    case Turn::kHalf: *sx = w - 1 - x, *sy = h - 1 - y; break;
    case Turn::kMirror: *sx = w - 1 - x, *sy = y; break;
    case Turn::kUpsideDown: *sx = x, *sy = h - 1 - y; break;
  }
}

bool False(CCallbackInfo) { return false; }

template <class Img>
void Apply(Turn t, Img& a, Img& s, TProgressCallback cb = nullptr) {
  if constexpr (requires { a.Columns(); }) {
    if (t == Turn::kRight) RotRightTile(a, s, cb);
    if (t == Turn::kLeft) RotLeftTile(a, s, cb);
    if (t == Turn::kHalf) Rot180Tile(a, s, cb);
    if (t == Turn::kMirror) MirrorTile(a, cb);
    if (t == Turn::kUpsideDown) UpsideDownTile(a, cb);
  } else {
    if (t == Turn::kRight) RotRight(&a, &s, cb);
    if (t == Turn::kLeft) RotLeft(&a, &s, cb);
    if (t == Turn::kHalf) Rot180(&a, &s, cb);
  }
}

template <class Img>
using PixelOf = std::remove_cvref_t<decltype(std::declval<const Img&>().PixelGet(0, 0))>;

template <class Img>
void FillPattern(Img& a, int w, int h) {
  a.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a.PixelSet(x, y, Pat<PixelOf<Img>>(x, y));
}

// Every pixel of a equals the pattern pixel of a w x h source under turn t.
template <class Img>
::testing::AssertionResult MatchesTurn(const Img& a, Turn t, int w, int h) {
  const int nw = KeepsSize(t) ? w : h, nh = KeepsSize(t) ? h : w;
  if (a.Width() != nw || a.Height() != nh)
    return ::testing::AssertionFailure() << "size " << a.Width() << "x" << a.Height();
  for (int y = 0; y < nh; ++y) {
    for (int x = 0; x < nw; ++x) {
      int sx, sy;
      Source(t, w, h, x, y, &sx, &sy);
      if (!(a.PixelGet(x, y) == Pat<PixelOf<Img>>(sx, sy)))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  }
  return ::testing::AssertionSuccess();
}

template <class Img>
::testing::AssertionResult SamePixels(const Img& a, const Img& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelGet(x, y) == b.PixelGet(x, y)))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{5, 3}, {3, 2}, {1, 1}, {130, 7}, {7, 130}, {129, 257}};

template <class Img>
class Rotation : public ::testing::Test {};
using Kinds = ::testing::Types<CImage32, CImage8, CImageTile<CImage64, 128>,
                               CImageTile<CImage32, 128>, CImageTile<CImage16, 128>,
                               CImageTile<CImage8, 128>, CImageTile<CImage1, 128>>;
TYPED_TEST_SUITE(Rotation, Kinds);

TYPED_TEST(Rotation, EveryPixelGoesWhereTheTurnMapsIt) {
  for (const Size& z : kSizes) {
    for (Turn t : kTurns) {
      SCOPED_TRACE(::testing::Message() << z.w << "x" << z.h << " turn " << int(t));
      TypeParam a, s, orig;
      s.Resize(4, 9);  // previous scratch content is replaced
      FillPattern(a, z.w, z.h);
      FillPattern(orig, z.w, z.h);
      // A cancelling callback must not stop the turn.
      Apply(t, a, s, &False);
      EXPECT_TRUE(MatchesTurn(a, t, z.w, z.h));
      EXPECT_TRUE(SamePixels(s, orig)) << "scratch holds the unrotated picture";
    }
  }
}

TYPED_TEST(Rotation, TurnsCompose) {
  for (const Size& z : kSizes) {
    SCOPED_TRACE(::testing::Message() << z.w << "x" << z.h);
    TypeParam a, b, s, orig;
    FillPattern(orig, z.w, z.h);
    FillPattern(a, z.w, z.h);
    for (int i = 0; i < 4; ++i) Apply(Turn::kRight, a, s);
    EXPECT_TRUE(SamePixels(a, orig)) << "four right turns";
    Apply(Turn::kRight, a, s);
    Apply(Turn::kLeft, a, s);
    EXPECT_TRUE(SamePixels(a, orig)) << "right then left";
    FillPattern(b, z.w, z.h);
    Apply(Turn::kRight, a, s);
    Apply(Turn::kRight, a, s);
    Apply(Turn::kHalf, b, s);
    EXPECT_TRUE(SamePixels(a, b)) << "two right turns against a half turn";
  }
}

template <class Img>
class TileFlip : public ::testing::Test {};
using TileKinds = ::testing::Types<CImageTile<CImage64, 128>, CImageTile<CImage32, 128>,
                                   CImageTile<CImage16, 128>, CImageTile<CImage8, 128>,
                                   CImageTile<CImage1, 128>>;
TYPED_TEST_SUITE(TileFlip, TileKinds);

TYPED_TEST(TileFlip, EveryPixelGoesToItsReflectionAndTwiceIsNothing) {
  for (const Size& z : kSizes) {
    for (Turn t : kFlips) {
      SCOPED_TRACE(::testing::Message() << z.w << "x" << z.h << " flip " << int(t));
      TypeParam a, s, orig;
      FillPattern(a, z.w, z.h);
      FillPattern(orig, z.w, z.h);
      Apply(t, a, s, &False);
      EXPECT_TRUE(MatchesTurn(a, t, z.w, z.h));
      Apply(t, a, s);
      EXPECT_TRUE(SamePixels(a, orig));
    }
  }
}

TYPED_TEST(TileFlip, MirrorThenUpsideDownIsAHalfTurn) {
  TypeParam a, b, s;
  FillPattern(a, 129, 257);
  FillPattern(b, 129, 257);
  MirrorTile(a, nullptr);
  UpsideDownTile(a, nullptr);
  Rot180Tile(b, s, nullptr);
  EXPECT_TRUE(SamePixels(a, b));
}

TYPED_TEST(TileFlip, InPlaceTurnsMapEveryPixelAndCompose) {
  for (const Size& z : kSizes) {
    SCOPED_TRACE(::testing::Message() << z.w << "x" << z.h);
    TypeParam a, orig;
    FillPattern(a, z.w, z.h);
    FillPattern(orig, z.w, z.h);
    RotRightTile(a, &False);
    EXPECT_TRUE(MatchesTurn(a, Turn::kRight, z.w, z.h));
    RotLeftTile(a, nullptr);
    EXPECT_TRUE(SamePixels(a, orig)) << "right then left";
    RotLeftTile(a, nullptr);
    EXPECT_TRUE(MatchesTurn(a, Turn::kLeft, z.w, z.h));
    RotRightTile(a, nullptr);
    Rot180Tile(a, nullptr);
    EXPECT_TRUE(MatchesTurn(a, Turn::kHalf, z.w, z.h));
  }
}

TEST(RotationPlain, NullOrSelfScratchLeavesImageAlone) {
  CImage8 a;
  FillPattern(a, 5, 3);
  RotRight<CImage8>(&a, nullptr, nullptr);
  RotLeft(&a, &a, nullptr);
  CImage8 orig;
  FillPattern(orig, 5, 3);
  EXPECT_TRUE(SamePixels(a, orig));
}

TEST(RotationTiled, EmptyCellsStayWithoutTilesAndFlatCellsTurn) {
  using Tile = CImageTile<CImage32, 128>;
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u);
  Tile a, s;
  a.Resize(300, 100);
  a.SetTileColor(1, 0, red);          // x 128..255, flat
  a.PixelSet(10, 20, Make((TBpp32*)nullptr, 5));  // one tile at cell (0, 0)
  RotRightTile(a, s, nullptr);
  ASSERT_EQ(a.Width(), 100);
  ASSERT_EQ(a.Height(), 300);
  // Source x 0..127 -> rows 0..127, x 128..255 -> rows 128..255, x 256..299 (empty) -> rows 256+.
  EXPECT_EQ(a.Tile(0, 2), nullptr);
  EXPECT_TRUE(a.Color(0, 2) == TBpp32{});
  for (int y = 128; y < 256; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_TRUE(a.PixelGet(x, y) == red) << x << "," << y;
  // The flat cell lands whole on cell (0, 1) and stays flat; the tile stays a tile.
  EXPECT_EQ(a.Tile(0, 1), nullptr);
  EXPECT_TRUE(a.Color(0, 1) == red);
  EXPECT_NE(a.Tile(0, 0), nullptr);
  EXPECT_TRUE(a.PixelGet(100 - 1 - 20, 10) == Make((TBpp32*)nullptr, 5));
  EXPECT_TRUE(a.PixelGet(0, 0) == TBpp32{});
}

// Cells move block by block: a destination cell becomes a tile exactly when one of its pixels is
// not clear, so tiles that are allocated but clear, or clear where they land across a cell
// border (300 x 200 puts every footprint across one), make no tiles.
template <class Tile>
void CheckTilesOnlyWhereSomethingLands() {
  using P = PixelOf<Tile>;
  const struct {
    int x, y;
  } marks[] = {{5, 6}, {140, 70}, {299, 199}, {260, 3}};
  for (Turn t : {Turn::kRight, Turn::kLeft, Turn::kHalf, Turn::kMirror, Turn::kUpsideDown}) {
    Tile a, s;
    a.Resize(300, 200);
    a.TileAlloc(0, 0);  // clear tiles
    a.TileAlloc(2, 1);
    for (const auto& m : marks) a.PixelSet(m.x, m.y, Pat<P>(m.x, m.y + 1));
    Apply(t, a, s);
    const int nw = KeepsSize(t) ? 300 : 200, nh = KeepsSize(t) ? 200 : 300;
    ASSERT_EQ(a.Width(), nw);
    ASSERT_EQ(a.Height(), nh);
    for (int r = 0; r < a.Rows(); ++r) {
      for (int c = 0; c < a.Columns(); ++c) {
        bool set = false;
        for (int y = r * 128; y < std::min(nh, r * 128 + 128); ++y) {
          for (int x = c * 128; x < std::min(nw, c * 128 + 128); ++x) {
            int sx, sy;
            Source(t, 300, 200, x, y, &sx, &sy);
            P want{};
            for (const auto& m : marks) {
              if (m.x == sx && m.y == sy) want = Pat<P>(m.x, m.y + 1);
            }
            ASSERT_TRUE(a.PixelGet(x, y) == want) << x << "," << y;
            set = set || !(want == P{});
          }
        }
        EXPECT_EQ(a.Tile(c, r) != nullptr, set) << "cell " << c << "," << r;
      }
    }
  }
}

TEST(RotationTiled, TilesOnlyWhereSomethingLands) {
  CheckTilesOnlyWhereSomethingLands<CImageTile<CImage64, 128>>();
  CheckTilesOnlyWhereSomethingLands<CImageTile<CImage32, 128>>();
  CheckTilesOnlyWhereSomethingLands<CImageTile<CImage16, 128>>();
  CheckTilesOnlyWhereSomethingLands<CImageTile<CImage8, 128>>();
  CheckTilesOnlyWhereSomethingLands<CImageTile<CImage1, 128>>();
}

// Flat cells move as colours: a destination cell that only flat cells of one colour reach stays
// flat, also where the footprints cross cell borders (300 x 200); where two colours meet it
// becomes a tile with both.
template <class Tile>
void CheckFlatCellsStayFlat() {
  using P = PixelOf<Tile>;
  const P one = Pat<P>(1, 2), two = Pat<P>(7, 3);
  ASSERT_FALSE(one == two);
  for (Turn t : {Turn::kRight, Turn::kLeft, Turn::kHalf, Turn::kMirror, Turn::kUpsideDown}) {
    for (const Size& z : {Size{256, 384}, Size{300, 200}}) {
      SCOPED_TRACE(::testing::Message() << z.w << "x" << z.h << " turn " << int(t));
      for (bool twoColours : {false, true}) {
        Tile a, s;
        a.Resize(z.w, z.h);
        for (int r = 0; r < a.Rows(); ++r)
          for (int c = 0; c < a.Columns(); ++c) {
            a.SetTileColor(c, r, twoColours && c == 0 ? two : one);
          }
        Apply(t, a, s);
        const int nw = KeepsSize(t) ? z.w : z.h, nh = KeepsSize(t) ? z.h : z.w;
        ASSERT_EQ(a.Width(), nw);
        ASSERT_EQ(a.Height(), nh);
        for (int r = 0; r < a.Rows(); ++r) {
          for (int c = 0; c < a.Columns(); ++c) {
            bool mixed = false, first = true;
            P seen{};
            for (int y = r * 128; y < std::min(nh, r * 128 + 128); ++y) {
              for (int x = c * 128; x < std::min(nw, c * 128 + 128); ++x) {
                int sx, sy;
                Source(t, z.w, z.h, x, y, &sx, &sy);
                const P want = twoColours && sx < 128 ? two : one;
                ASSERT_TRUE(a.PixelGet(x, y) == want) << x << "," << y;
                mixed = mixed || (!first && !(want == seen));
                seen = want, first = false;
              }
            }
            EXPECT_EQ(a.Tile(c, r) != nullptr, mixed) << "cell " << c << "," << r;
            if (!mixed) {
              EXPECT_TRUE(a.Color(c, r) == seen) << "cell " << c << "," << r;
            }
          }
        }
      }
    }
  }
}

TEST(RotationTiled, FlatCellsStayFlat) {
  CheckFlatCellsStayFlat<CImageTile<CImage64, 128>>();
  CheckFlatCellsStayFlat<CImageTile<CImage32, 128>>();
  CheckFlatCellsStayFlat<CImageTile<CImage16, 128>>();
  CheckFlatCellsStayFlat<CImageTile<CImage8, 128>>();
  CheckFlatCellsStayFlat<CImageTile<CImage1, 128>>();
}

// The turn reuses the tiles a scratch held before. Every byte of a turned tile, the pixels beyond
// the image's edge included, equals what a fresh scratch gives: old pixels never show through.
template <class Tile>
void CheckReusedScratchTilesAreRewritten() {
  using P = PixelOf<Tile>;
  for (Turn t : {Turn::kRight, Turn::kLeft, Turn::kHalf}) {
    for (const Size& z : {Size{300, 200}, Size{129, 257}, Size{256, 128}}) {
      SCOPED_TRACE(::testing::Message() << z.w << "x" << z.h << " turn " << int(t));
      Tile a, b, fresh, used;
      // Tiles of every cell, full of a pattern that is nowhere zero.
      used.Resize(400, 400);
      for (int r = 0; r < used.Rows(); ++r) {
        for (int c = 0; c < used.Columns(); ++c) {
          auto* u = used.TileAlloc(c, r);
          ASSERT_NE(u, nullptr);
          for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
              const P p = Pat<P>(c * 128 + x + 1000, r * 128 + y);
              u->PixelSetNC(x, y, p == P{} ? Make(static_cast<P*>(nullptr), 1u << 9) : p);
            }
          }
        }
      }
      // Some pixels, one flat cell, an empty cell.
      for (Tile* im : {&a, &b}) {
        im->Resize(z.w, z.h);
        for (int y = 0; y < z.h; y += 3)
          for (int x = 0; x < z.w; x += 2) im->PixelSet(x, y, Pat<P>(x, y));
        im->SetTileColor(0, 0, Pat<P>(5, 5));
        if (im->Rows() > 1) im->ClearTile(0, 1);
      }
      Apply(t, a, fresh);
      Apply(t, b, used);
      ASSERT_EQ(a.Width(), b.Width());
      ASSERT_EQ(a.Height(), b.Height());
      for (int r = 0; r < a.Rows(); ++r) {
        for (int c = 0; c < a.Columns(); ++c) {
          const auto *ta = a.Tile(c, r), *tb = b.Tile(c, r);
          ASSERT_EQ(ta != nullptr, tb != nullptr) << "cell " << c << "," << r;
          if (ta == nullptr) {
            EXPECT_TRUE(a.Color(c, r) == b.Color(c, r));
            continue;
          }
          for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
              ASSERT_TRUE(ta->PixelGet(x, y) == tb->PixelGet(x, y))
                  << "cell " << c << "," << r << " pixel " << x << "," << y;
            }
          }
        }
      }
      EXPECT_TRUE(SamePixels(fresh, used)) << "both scratches hold the unrotated picture";
    }
  }
}

TEST(RotationTiled, ReusedScratchTilesAreRewritten) {
  CheckReusedScratchTilesAreRewritten<CImageTile<CImage64, 128>>();
  CheckReusedScratchTilesAreRewritten<CImageTile<CImage32, 128>>();
  CheckReusedScratchTilesAreRewritten<CImageTile<CImage16, 128>>();
  CheckReusedScratchTilesAreRewritten<CImageTile<CImage8, 128>>();
  CheckReusedScratchTilesAreRewritten<CImageTile<CImage1, 128>>();
}

// Tiles made for the turn are not filled before it writes them, so memory that held other
// pixels must never show: every byte of every turned tile equals the source pixel it maps to, or
// zero beyond the image edge. Freed tiles full of a pattern come first, so the allocator hands
// such memory back (sanitizer builds fill fresh blocks with a pattern of their own). Cells that
// are empty or flat sit beside tiled ones, so destination tiles take zero and flat blocks too.
template <class Tile>
void CheckNewTilesHoldNoOldMemory() {
  using P = PixelOf<Tile>;
  const P odd = Make(static_cast<P*>(nullptr), 0xFFFFFFFFu);
  for (Turn t : {Turn::kRight, Turn::kLeft, Turn::kHalf, Turn::kMirror, Turn::kUpsideDown}) {
    for (const Size& z : {Size{300, 200}, Size{129, 257}}) {
      SCOPED_TRACE(::testing::Message() << z.w << "x" << z.h << " turn " << int(t));
      Tile a, scratch;
      FillPattern(a, z.w, z.h);
      a.ClearTile(1, 0);
      a.ClearTile(0, 1);
      if (a.Columns() > 2) a.SetTileColor(2, 1, Pat<P>(7, 7));
      const Tile before(&a);
      {
        Tile junk;
        junk.Resize(1024, 1024);
        for (int r = 0; r < junk.Rows(); ++r) {
          for (int c = 0; c < junk.Columns(); ++c) {
            if (auto* u = junk.TileAlloc(c, r)) u->Fill(odd);
          }
        }
      }
      Apply(t, a, scratch);
      const int nw = a.Width(), nh = a.Height();
      ASSERT_EQ(nw, KeepsSize(t) ? z.w : z.h);
      for (int r = 0; r < a.Rows(); ++r) {
        for (int c = 0; c < a.Columns(); ++c) {
          const auto* tile = a.Tile(c, r);
          if (tile == nullptr) continue;
          for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
              const int dx = c * 128 + x, dy = r * 128 + y;
              P want{};
              if (dx < nw && dy < nh) {
                int sx, sy;
                Source(t, z.w, z.h, dx, dy, &sx, &sy);
                want = before.PixelGet(sx, sy);
              }
              ASSERT_TRUE(tile->PixelGet(x, y) == want)
                  << "cell " << c << "," << r << " pixel " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(RotationTiled, NewTilesHoldNoOldMemory) {
  CheckNewTilesHoldNoOldMemory<CImageTile<CImage64, 128>>();
  CheckNewTilesHoldNoOldMemory<CImageTile<CImage32, 128>>();
  CheckNewTilesHoldNoOldMemory<CImageTile<CImage16, 128>>();
  CheckNewTilesHoldNoOldMemory<CImageTile<CImage8, 128>>();
  CheckNewTilesHoldNoOldMemory<CImageTile<CImage1, 128>>();
}

TEST(RotationTiled, CornersOfARightTurn) {
  CImageTile<CImage8, 128> a, s;
  a.Resize(4, 3);
  a.PixelSet(0, 0, TBpp8{1});
  a.PixelSet(0, 2, TBpp8{2});
  RotRightTile(a, s, nullptr);
  EXPECT_EQ(a.PixelGet(2, 0).v, 1);  // former top-left at (H - 1, 0)
  EXPECT_EQ(a.PixelGet(0, 0).v, 2);  // former bottom-left at (0, 0)
}

// The turn plans and copies groups of destination cells on the job runner: at every thread
// limit the cells (tiles, flat colours, empty cells) and pixels are those of the serial turn,
// over more rows of cells than one group, with flat and zero source cells and a scratch that
// holds old tiles to reuse.
template <class Img>
void CheckTurnsAtEveryLimit() {
  using P = PixelOf<Img>;
  Img src;
  FillPattern(src, 1030, 1160);
  src.SetTileColor(2, 3, Pat<P>(1, 2));
  src.SetTileColor(3, 3, Pat<P>(1, 2));
  src.SetTileColor(5, 7, P{});
  for (int y = 128 * 6; y < 128 * 6 + 150; ++y)
    for (int x = 0; x < 1030; ++x) src.PixelSet(x, y, P{});
  auto turned = [&src](Turn t, int limit) {
    kelm::testing_threads::ThreadLimit guard(limit);
    auto a = std::make_unique<Img>(&src);
    Img s;
    FillPattern(s, 300, 400);
    Apply(t, *a, s);
    return a;
  };
  for (const Turn t : kTurns) {
    SCOPED_TRACE(int(t));
    const auto serial = turned(t, 1);
    for (const int limit : {2, 16}) {
      const auto par = turned(t, limit);
      ASSERT_EQ(par->Columns(), serial->Columns());
      ASSERT_EQ(par->Rows(), serial->Rows());
      for (int r = 0; r < serial->Rows(); ++r)
        for (int c = 0; c < serial->Columns(); ++c) {
          ASSERT_EQ(par->Tile(c, r) == nullptr, serial->Tile(c, r) == nullptr) << c << "," << r;
          if (serial->Tile(c, r) == nullptr) {
            ASSERT_TRUE(par->Color(c, r) == serial->Color(c, r)) << c << "," << r;
          } else {
            ASSERT_EQ(std::memcmp(par->Tile(c, r)->Pixels(), serial->Tile(c, r)->Pixels(),
                                  128 * 128 * sizeof(P)),
                      0)
                << "limit " << limit << " cell " << c << "," << r;
          }
        }
    }
  }
}

TEST(RotationTiledThreads, CellsAndPixelsEqualTheSerialTurn) {
  CheckTurnsAtEveryLimit<CImageTile<CImage32, 128>>();
  CheckTurnsAtEveryLimit<CImageTile<CImage8, 128>>();
}

}  // namespace
}  // namespace kelm
