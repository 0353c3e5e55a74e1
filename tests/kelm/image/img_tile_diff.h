// A differential harness for the tiled image of every depth: one seeded random sequence of
// operations is applied to a tiled image and, written independently, to a plain image of its tile
// type and size; after every step the tiled image, drawn cell by cell into a plain image, must
// equal the plain one (and so must its Export, at the depths that have one). A second pair serves
// as the source of copies. The harness also checks the change counters the way undo relies on them:
// a counter never goes down, and a cell whose pixels changed has a higher counter than before.
//
// The operations here need no compositing kernel; a test linking the kernels adds its own
// through AddOp.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kelm/base/dirty_rect.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm::testing_tile {

using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

// Per depth: a palette with 0, the extremes and (with alpha) a colour of alpha 0 that is not 0,
// which optimisation cleans.
inline TBpp1 PaletteColour(TBpp1*, int k) { return TBpp1{uint8_t(k & 1)}; }
inline TBpp8 PaletteColour(TBpp8*, int k) {
  static constexpr uint8_t kValues[] = {0, 255, 1, 128, 127, 0, 200, 64};
  return TBpp8{kValues[k]};
}
inline TBpp16 PaletteColour(TBpp16*, int k) {
  static constexpr uint16_t kValues[] = {0, 65535, 1, 32768, 32767, 0, 256, 255};
  return TBpp16{kValues[k]};
}
inline TBpp32 PaletteColour(TBpp32*, int k) {
  static constexpr uint32_t kPalette[] = {0x00000000u, 0xFFFF0000u, 0xFF00FF00u, 0x800000FFu,
                                          0xFFFFFFFFu, 0x01020304u, 0x7F7F7F7Fu, 0x00FFFFFFu};
  return TBpp32::FromValue(kPalette[k]);
}
inline TBpp64 PaletteColour(TBpp64*, int k) {
  static constexpr uint64_t kPalette[] = {0, 0xFFFF'FFFF'0000'0000u, 0xFFFF'0000'FFFF'0000u,
                                          0x8000'0000'0000'FFFFu, 0xFFFF'FFFF'FFFF'FFFFu,
                                          0x0001'0002'0003'0004u, 0x7FFF'7FFF'7FFF'7FFFu,
                                          0x0000'FFFF'FFFF'FFFFu};
  return TBpp64::FromValue(kPalette[k]);
}

// Whether row y of a and b agrees over the n pixels from x (x a multiple of 8).
template <class P>
bool SameRun(const P& a, const P& b, int x, int y, int n) {
  using Px = typename P::Pixel;
  const auto* ra = reinterpret_cast<const uint8_t*>(a.PixelAddress(0, y));
  const auto* rb = reinterpret_cast<const uint8_t*>(b.PixelAddress(0, y));
  if constexpr (std::is_same_v<Px, TBpp1>) {
    // Padding bits past the width belong to no pixel.
    if (std::memcmp(ra + x / 8, rb + x / 8, size_t(n / 8)) != 0) return false;
    if (n % 8 == 0) return true;
    const uint8_t mask = uint8_t((1u << (n % 8)) - 1);
    return ((ra[(x + n) / 8] ^ rb[(x + n) / 8]) & mask) == 0;
  } else {
    return std::memcmp(ra + size_t(x) * sizeof(Px), rb + size_t(x) * sizeof(Px),
                       size_t(n) * sizeof(Px)) == 0;
  }
}
template <class P>
bool SameImage(const P& a, const P& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    if (!SameRun(a, b, 0, y, a.Width())) return false;
  }
  return true;
}

// The tiled image drawn into p cell by cell from its tiles and flat colours, without Export
// (which only some depths have).
template <class Tile>
void DrawCells(const Tile& t, typename Tile::TileType* p) {
  p->Resize(t.Width(), t.Height());
  for (int r = 0; r < t.Rows(); ++r) {
    for (int c = 0; c < t.Columns(); ++c) {
      if (const auto* tile = t.Tile(c, r)) {
        p->Blt(c * 128, r * 128, tile);
      } else {
        p->Fill(c * 128, r * 128, 128, 128, t.Color(c, r));
      }
    }
  }
}

template <class Tile>
class TileDifferT {
 public:
  using Plain = typename Tile::TileType;
  using Pixel = typename Tile::PixelType;
  using Opacity = typename Tile::Opacity;
  static constexpr bool kAlpha = std::is_same_v<Pixel, TBpp32> || std::is_same_v<Pixel, TBpp64>;
  static constexpr int kBits = Tile::kBitsPerPixel;
  using TileDiffer = TileDifferT;
  using Op = std::function<void(TileDifferT&)>;

  TileDifferT(int width, int height, uint32_t seed) : rng(seed) {
    Reset(tiled, plain, width, height);
    Reset(tiledSrc, plainSrc, width, height);
    // Some content in the source pair from the start.
    for (int k = 0; k < 40; ++k) ScribbleSource();
    AddCoreOps();
  }

  // uncounted: the operation may change pixels without counting (optimisation zeroes pixels of
  // alpha 0, which changes nothing visible); counters must still never go down.
  void AddOp(std::string name, int weight, Op op, bool uncounted = false) {
    ops.push_back({std::move(name), weight, std::move(op), uncounted});
  }

  // Runs steps random operations, checking after each; stops at the first mismatch.
  void Run(int steps) {
    int total = 0;
    for (const auto& o : ops) total += o.weight;
    for (int s = 0; s < steps; ++s) {
      int pick = Uniform(0, total - 1);
      size_t k = 0;
      while (pick >= ops[k].weight) pick -= ops[k].weight, ++k;
      const std::vector<uint64_t> before = Counters();
      snapshot.Copy(plain);
      const int gridBefore = tiled.Count();
      ops[k].op(*this);
      if (!Same()) {
        ADD_FAILURE() << "step " << s << ": " << ops[k].name << " left different pixels"
                      << FirstDifference();
        return;
      }
      if (tiled.Count() == gridBefore && !CountersFollowChanges(before, ops[k].uncounted)) {
        ADD_FAILURE() << "step " << s << ": " << ops[k].name << " broke the change counters";
        return;
      }
      ++ran[ops[k].name];
      if (s % 7 == 0) ScribbleSource();
    }
  }

  // ---- Random values ----
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  Pixel Colour() { return PaletteColour(static_cast<Pixel*>(nullptr), Uniform(0, 7)); }
  Opacity Opac() {
    return static_cast<Opacity>(Uniform(0, 1) == 0 ? Uniform(0, 255)
                                                   : Uniform(0, int(Opacity(~Opacity{0}))));
  }
  // A rectangle that may reach outside the image, sometimes cell-aligned.
  NRECT Rect() {
    if (Uniform(0, 3) == 0) {
      return NRECT(Uniform(-1, 3) * 128, Uniform(-1, 2) * 128, Uniform(1, 3) * 128,
                   Uniform(1, 2) * 128);
    }
    return NRECT(Uniform(-40, plain.Width() + 10), Uniform(-40, plain.Height() + 10),
                 Uniform(0, 300), Uniform(0, 200));
  }
  int X() { return Uniform(-3, plain.Width() + 2); }
  int Y() { return Uniform(-3, plain.Height() + 2); }

  bool Same() {
    DrawCells(tiled, &exported);
    if (!SameImage(exported, plain)) return false;
    if constexpr (kBits == 8 || kBits == 16 || kBits == 32) {
      if (Uniform(0, 7) == 0) {
        tiled.Export(&exported);
        if (!SameImage(exported, plain)) return false;
      }
    }
    for (int k = 0; k < 8; ++k) {
      const int x = X(), y = Y();
      if (!(tiled.PixelGet(x, y) == plain.PixelGet(x, y))) return false;
    }
    return true;
  }

  // Where the tiled image first reads differently from the reference.
  std::string FirstDifference() const {
    for (int y = 0; y < plain.Height(); ++y) {
      for (int x = 0; x < plain.Width(); ++x) {
        const uint64_t a = tile_detail::Value(tiled.PixelGet(x, y));
        const uint64_t b = tile_detail::Value(plain.PixelGet(x, y));
        if (a != b) {
          return " at (" + std::to_string(x) + ", " + std::to_string(y) + "): tiled " +
                 std::to_string(a) + ", plain " + std::to_string(b);
        }
      }
    }
    return " (Export only)";
  }

  // ---- Plain reference helpers ----
  static void Reset(Tile& t, Plain& p, int w, int h) {
    t.Resize(w, h);
    p.Resize(w, h);
    p.Fill(Pixel{});
  }
  // The part of r inside the image of plain p, or null.
  static NRECT Inside(const Plain& p, const NRECT& r) {
    const NRECT all(0, 0, p.Width(), p.Height());
    return NRECT::And(&all, &r);
  }
  // Calls fn(col, row) for the cells of the pixel rectangle, clipped to the grid.
  void ForCells(NRECT r, const std::function<void(int, int)>& fn) const {
    if (r.IsNull()) return;
    r.AlignDiv(128);
    for (int row = std::max(r.y, 0); row < std::min(r.y + r.height, tiled.Rows()); ++row) {
      for (int c = std::max(r.x, 0); c < std::min(r.x + r.width, tiled.Columns()); ++c) {
        fn(c, row);
      }
    }
  }
  void CleanTiledCells(const NRECT& r) {
    if constexpr (kAlpha) {
      ForCells(r, [&](int c, int row) {
        if (tiled.Tile(c, row) == nullptr) return;
        const NRECT cell = CellRect(c, row);
        for (int y = cell.y; y < cell.Bottom(); ++y) {
          for (int x = cell.x; x < cell.Right(); ++x) {
            if (plain.PixelGet(x, y).a == 0) plain.PixelSet(x, y, Pixel{});
          }
        }
      });
    }
  }
  NRECT CellRect(int c, int r) const {
    return Inside(plain, NRECT(c * 128, r * 128, 128, 128));
  }

  Tile tiled, tiledSrc;
  Plain plain, plainSrc, exported, snapshot;
  std::mt19937 rng;
  std::map<std::string, int> ran;

 private:
  struct Entry {
    std::string name;
    int weight;
    Op op;
    bool uncounted;
  };

  void ScribbleSource() {
    const int x = Uniform(0, plainSrc.Width() - 1), y = Uniform(0, plainSrc.Height() - 1);
    const Pixel c = Colour();
    if (Uniform(0, 3) == 0) {
      const int col = x / 128, row = y / 128;
      tiledSrc.SetTileColor(col, row, c);
      const NRECT cell = Inside(plainSrc, NRECT(col * 128, row * 128, 128, 128));
      plainSrc.Fill(cell.x, cell.y, cell.width, cell.height, c);
    } else {
      tiledSrc.PixelSet(x, y, c);
      plainSrc.PixelSet(x, y, c);
    }
  }

  std::vector<uint64_t> Counters() const {
    std::vector<uint64_t> out;
    for (const TileCounter& k : tiled.Counters()) out.push_back(k.count);
    return out;
  }
  // Which cells of the reference differ from the snapshot (whole-row segments compared).
  std::vector<bool> ChangedCells(const Plain& snapshot) const {
    std::vector<bool> out(size_t(tiled.Count()), false);
    if (snapshot.Width() != plain.Width() || snapshot.Height() != plain.Height()) return out;
    const int w = plain.Width();
    for (int y = 0; y < plain.Height(); ++y) {
      for (int x = 0; x < w; x += 128) {
        if (!SameRun(plain, snapshot, x, y, std::min(128, w - x))) {
          out[size_t(x / 128 + (y / 128) * tiled.Columns())] = true;
        }
      }
    }
    return out;
  }
  bool CountersFollowChanges(const std::vector<uint64_t>& before, bool uncounted) const {
    const std::vector<uint64_t> after = Counters();
    const std::vector<bool> changed = ChangedCells(snapshot);
    if (after.size() != before.size() || changed.size() != before.size()) return false;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] < before[i]) return false;
      if (changed[i] && after[i] == before[i] && !uncounted) return false;
    }
    return true;
  }

  void AddCoreOps() {
    AddOp("PixelSet", 6, [](TileDiffer& d) {
      const int x = d.X(), y = d.Y();
      const Pixel c = d.Colour();
      d.tiled.PixelSet(x, y, c);
      d.plain.PixelSet(x, y, c);
    });
    // The 64-bit image's blends with opacity live with the kernels; its tests add this one.
    if constexpr (kBits != 64) {
      AddOp("PixelSetAbove", 3, [](TileDiffer& d) {
        const int x = d.X(), y = d.Y();
        const Pixel c = d.Colour();
        const Opacity o = d.Opac();
        d.tiled.PixelSetAbove(x, y, c, o);
        d.plain.PixelSetAbove(x, y, c, o);
      });
    }
    if constexpr (kBits <= 16) {
      AddOp("PixelSetAboveBelow", 3, [](TileDiffer& d) {
        const int x = d.X(), y = d.Y();
        const Pixel c = d.Colour();
        if constexpr (kBits <= 8) {
          if (d.Uniform(0, 1) == 0) {
            d.tiled.PixelSetBelow(x, y, c);
            d.plain.PixelSetBelow(x, y, c);
            return;
          }
        }
        d.tiled.PixelSetAbove(x, y, c);
        d.plain.PixelSetAbove(x, y, c);
      });
    }
    if constexpr (kBits == 1) {
      // Whole bytes of eight pixels, as the readers of 1-bit files store them.
      AddOp("PixelSet8", 3, [](TileDiffer& d) {
        const int x = d.X(), y = d.Y();
        const TBpp1 c{uint8_t(d.Uniform(0, 2) == 0 ? 0 : d.Uniform(0, 255))};
        // A zero byte never makes a tile, whatever the flat colour: the files' readers write
        // into fresh images that are flat 0.
        const bool skipped = c.v == 0 && d.plain.PixelAddress(x, y) != nullptr &&
                             d.tiled.Tile(x / 128, y / 128) == nullptr;
        d.tiled.PixelSet8(x, y, c);
        if (!skipped) d.plain.PixelSet8(x, y, c);
      });
    }
    // A row written through the row cache, as every row kernel does.
    AddOp("RowSpan", 6, [](TileDiffer& d) {
      const int x = d.Uniform(-50, d.plain.Width() + 10), y = d.Y(), w = d.Uniform(0, 400);
      const Pixel c = d.Colour();
      Pixel* buf = d.tiled.CacheMT(-1, y);
      const int from = std::max(x, 0), to = std::min(x + w, d.plain.Width());
      if (d.tiled.CachePush(buf, x, y, w) != nullptr) {
        for (int i = from; i < to; ++i) {
          if constexpr (kBits == 1) {
            uint8_t& b = buf[i / 8].v;
            b = (c.v & 1) != 0 ? uint8_t(b | (1u << (i % 8))) : uint8_t(b & ~(1u << (i % 8)));
          } else {
            buf[i] = c;
          }
        }
        d.tiled.CachePop(buf, x, y, w);
      }
      if (y >= 0 && y < d.plain.Height() && to > from) d.plain.Fill(from, y, to - from, 1, c);
    });
    AddOp("CopyRect", 4, [](TileDiffer& d) {
      const NRECT r = d.Rect();
      d.tiled.Copy(d.tiledSrc, &r);
      const NRECT in = Inside(d.plain, r);
      if (!in.IsNull()) d.plain.Blt(&d.plainSrc, &in);
    });
    AddOp("SyncRect", 3, [](TileDiffer& d) {
      const NRECT r = d.Rect();
      d.tiled.Sync(d.tiledSrc, &r);
      d.ForCells(r, [&](int c, int row) {
        const NRECT cell = d.CellRect(c, row);
        d.plain.Blt(&d.plainSrc, &cell);
      });
    });
    if constexpr (kBits == 32) AddOp("SyncDirty", 2, [](TileDiffer& d) {
      CDirtyRect grid(d.plain.Width(), d.plain.Height(), 128);
      for (int k = d.Uniform(0, 3); k > 0; --k) {
        const NRECT r = d.Rect();
        grid.Add(&r);
      }
      d.tiled.Sync(d.tiledSrc, &grid);
      std::vector<NRECT> squares;
      grid.GetRects(squares);
      for (const NRECT& s : squares) {
        const NRECT cell = Inside(d.plain, s);
        d.plain.Blt(&d.plainSrc, &cell);
      }
    });
    AddOp("SetTileColor", 2, [](TileDiffer& d) {
      const int c = d.Uniform(-1, d.tiled.Columns()), r = d.Uniform(-1, d.tiled.Rows());
      const Pixel v = d.Colour();
      d.tiled.SetTileColor(c, r, v);
      if (d.tiled.CellIndex(c, r) >= 0) {
        const NRECT cell = d.CellRect(c, r);
        d.plain.Fill(cell.x, cell.y, cell.width, cell.height, v);
      }
    });
    if constexpr (kBits == 32 || kBits == 64) {
      AddOp("TileAllocRect", 1, [](TileDiffer& d) {
        const NRECT r = d.Rect();
        d.tiled.TileAllocRect(&r);
      });
    }
    // Optimising zeroes the pixels of alpha 0 in every tiled cell it visits; flat cells keep
    // their colour.
    AddOp("Optimize", 3, [](TileDiffer& d) {
      const NRECT r = d.Rect();
      d.CleanTiledCells(r);
      d.tiled.Optimize(r.x, r.y, r.width, r.height);
    }, true);
    AddOp("OptimizeAll", 1, [](TileDiffer& d) {
      const NRECT all(0, 0, d.tiled.Width(), d.tiled.Height());
      d.CleanTiledCells(all);
      d.tiled.Optimize(0, 0, d.tiled.Width(), d.tiled.Height());
    }, true);
    AddOp("CopyPlain", 1, [](TileDiffer& d) {
      d.tiled.Copy(&d.plainSrc);
      d.plain.Copy(d.plainSrc);
    });
    AddOp("CopyConstruct", 1, [](TileDiffer& d) {
      const Tile copy(&d.tiledSrc);
      d.tiled.Clear();
      const NRECT all(0, 0, d.tiled.Width(), d.tiled.Height());
      d.tiled.Copy(copy, &all);
      d.plain.Copy(d.plainSrc);
    });
    // Cells move whole, with the pixels they store past the image edge; the reference knows
    // those only when the grid has no partial cells.
    if (plain.Width() % 128 == 0 && plain.Height() % 128 == 0) {
      AddOp("CopyAligned", 2, [](TileDiffer& d) {
        const int x = d.Uniform(-2, 2) * 128 + d.Uniform(-1, 1) * d.Uniform(0, 127);
        const int y = d.Uniform(-1, 1) * 128 + d.Uniform(-1, 1) * d.Uniform(0, 127);
        d.tiled.CopyAligned(x, y, d.tiledSrc);
        d.plain.Fill(Pixel{});
        d.plain.Blt((x / 128) * 128, (y / 128) * 128, &d.plainSrc);
      });
    }
  }

  std::vector<Entry> ops;
};

using TileDiffer = TileDifferT<Tile32>;

}  // namespace kelm::testing_tile
