/*
 * Builds one small bitmap pattern for each of 256 grey levels and uses them to turn 8-bit values
 * into single printed dots. Create derives a cell side from resolution and line count, a builder
 * fills cells_, and InterporateCells records in runStart_, runNext_ and frac_ which neighbouring
 * levels came out with the same dot count. Dot uses these tables to mix two patterns over
 * neighbouring cells by ordered threshold, so in-between levels survive as an average, and
 * DitherRow packs its answers into bytes. The tables describe cells_, so a change to the patterns
 * needs InterporateCells again before Dot runs.
 */
#include "kelm/filter/halftone_data.h"

#include <cmath>
#include <limits>
#include <vector>

#include "kelm/filter/fill_circle1.h"
#include "kelm/image/img_1.h"

namespace kelm {

namespace {

// Round half away from zero; false when the result is not a finite int.
bool RoundCell(double v, int* out) {
  if (!std::isfinite(v)) return false;
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  // The range test must precede the cast, because converting a double outside int's range is
  // undefined in C++.
  if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max())) {
    return false;
  }
  *out = int(r);
  return true;
}

// A cleared w x h image.
void ResizeClear(CImage1& image, int w, int h) {
  image.Resize(w, h);
  image.Fill(false);
}

int CountSet(const CImage1& image) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += image.PixelGet(x, y).v;
  return n;
}

// The pixel-by-pixel growth of both SetGrowBaseCircle forms: images[i] = images[i - 1] plus the
// first unset pixel whose distance from the centre wins by `better`.
template <class Better>
void Grow(CImage1** images, int w, int h, Better better) {
  const int n = w * h;
  if (n <= 0) return;
  std::vector<double> dist(static_cast<size_t>(n));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Distances run from pixel centres to the cell's middle, so a 3 x 3 cell has exactly 0 at
      // its middle pixel, while all four pixels of a 2 x 2 cell tie at 0.5.
      const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
      dist[size_t(y * w + x)] = dx * dx + dy * dy;
    }
  }
  std::vector<bool> set(static_cast<size_t>(n), false);
  ResizeClear(*images[0], w, h);
  for (int i = 1; i < n; ++i) {
    images[i]->Copy(*images[i - 1]);
    int pick = -1;
    for (int p = 0; p < n; ++p) {
      if (set[size_t(p)]) continue;
      // The -1.0 stands for "no pick yet". Both rules compare strictly, so among equal distances
      // the first pixel in row order wins.
      if (pick < 0 ? better(dist[size_t(p)], -1.0) : better(dist[size_t(p)], dist[size_t(pick)])) {
        pick = p;
      }
    }
    if (pick < 0) continue;
    set[size_t(pick)] = true;
    images[i]->PixelSet(pick % w, pick / w, TBpp1{1});
  }
}

}  // namespace

// The standard 8 x 8 Bayer index matrix.
const int CHalftoneData::kBayer8[64] = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
    12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
    3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
    15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

CHalftoneData::CHalftoneData() = default;

CHalftoneData::CHalftoneData(const CHalftoneData& other) { Copy(other); }

CHalftoneData::~CHalftoneData() = default;

void CHalftoneData::Copy(const CHalftoneData& other) {
  if (&other == this) return;
  type_ = other.type_;
  // A deep copy: a null array stays null, and a null entry becomes an empty image, so the copied
  // array has no null pointers.
  auto copyArray = [](const std::unique_ptr<CellArray>& src) {
    if (!src) return std::unique_ptr<CellArray>();
    auto dst = std::make_unique<CellArray>();
    for (int i = 0; i < kLevels; ++i) {
      (*dst)[size_t(i)] = std::make_unique<CImage1>();
      if ((*src)[size_t(i)]) (*dst)[size_t(i)]->Copy(*(*src)[size_t(i)]);
    }
    return dst;
  };
  cells_ = copyArray(other.cells_);
  baseCells_ = copyArray(other.baseCells_);
  runStart_ = other.runStart_;
  runNext_ = other.runNext_;
  frac_ = other.frac_;
  cellW_ = other.cellW_;
  cellH_ = other.cellH_;
}

// The cell size and run tables keep their old values here, which is why readers test cells_ for
// null first.
void CHalftoneData::Clear() {
  cells_.reset();
  baseCells_.reset();
}

void CHalftoneData::Alloc() {
  auto make = [] {
    auto a = std::make_unique<CellArray>();
    for (auto& c : *a) {
      c = std::make_unique<CImage1>(1, 1);
      c->Fill(false);
    }
    return a;
  };
  cells_ = make();
  baseCells_ = make();
}

const CImage1* CHalftoneData::Cell(int level) const {
  return cells_ ? (*cells_)[size_t(Level(level))].get() : nullptr;
}

void CHalftoneData::Create(THalftoneType type, double lines, int dpi) {
  type_ = type;
  Clear();
  Alloc();
  int s = 0;
  bool ok = false;
  if (type == HALFTONE_CIRCLE) {
    // Dots of one colour sit on every second cell, so their nearest neighbours are a cell diagonal
    // apart. At 600 dpi and 60 lines the side is 600 / 60 / 1.414 = 7.07, rounded to 7, and the
    // diagonal is 9.9 pixels, close to the 10 asked for.
    ok = RoundCell(dpi / lines / std::sqrt(2.0), &s);
  } else if (type == HALFTONE_XLINE || type == HALFTONE_YLINE) {
    ok = RoundCell(dpi / lines, &s);
  }
  // A cell side beyond kMaxCellSide comes only from resolutions no print needs; capped, the
  // screen is finer than asked but stays small and quick to build.
  if (ok && s > kMaxCellSide) s = kMaxCellSide;
  if (ok) {
    if (type == HALFTONE_CIRCLE) CreateCircle(s);
    if (type == HALFTONE_XLINE) CreateXLine(s);
    if (type == HALFTONE_YLINE) CreateYLine(s);
  }
  // Read back from cell 0 because the builders raise sides below 2 to 2. If no side could be
  // computed, these are the blank 1 x 1 cells from Alloc.
  cellW_ = (*cells_)[0]->Width();
  cellH_ = (*cells_)[0]->Height();
}

void CHalftoneData::CreateCircle(int size) {
  if (!cells_) Alloc();
  // True from side 16 up, where a cell has at least one pixel per level. The test for 3 keeps out
  // negative sides, whose square could also reach the limit.
  const bool large = size >= 3 && int64_t{size} * size >= kLevels;
  if (size < 2) size = 2;
  if (large) {
    CreateCircle_1(size);
  } else {
    CreateCircle_2(size);
  }
  for (int i = 0; i < kLevels; ++i) {
    CImage1& cell = *(*cells_)[size_t(i)];
    if (i < 128 || !large) {
      cell.Copy(*(*baseCells_)[size_t(i)]);
    } else {
      // The upper half is the lower half inverted: level 191 inverts base cell 64, giving a white
      // dot that covers about as much as the black dot of level 64.
      cell.Copy(*(*baseCells_)[size_t(255 - i)]);
      for (int y = 0; y < cell.Height(); ++y)
        for (int x = 0; x < cell.Width(); ++x) cell.PixelSet(x, y, TBpp1{uint8_t(cell.PixelGet(x, y).v ^ 1)});
    }
    // A failed copy leaves no dots rather than stale ones.
    if (cell.Width() != size || cell.Height() != size) ResizeClear(cell, size, size);
  }
  InterporateCells();
}

void CHalftoneData::CreateCircle_1(int size) {
  if (!baseCells_) Alloc();
  const double s = size;
  // The two unequal offsets from the middle make mirrored pixels enter the circle at different
  // radii, so coverage grows in finer steps.
  const double cx = s / 2.0 + 0.25, cy = s / 2.0 + 1.0 / 6.0;
  const double area = s * s;
  // Only the best candidate of each level is kept (not all 1024 at once): of equal distances
  // the lowest radius index wins, as the first one found stays.
  std::array<double, 128> best;
  best.fill(std::numeric_limits<double>::infinity());
  CImage1 candidate;
  CCircleInfo<TBpp1> info;
  info.color = TBpp1{1};
  info.sample = 20;
  info.sampleStepX = 1;
  info.sampleStepY = 1;
  for (int k = 0; k < kCircleCandidates; ++k) {
    ResizeClear(candidate, size, size);
    // The largest radius is half the cell diagonal plus 10 percent, enough to reach the corners
    // despite the shifted centre at the sides CreateCircle sends here.
    const CCirclePos pos{cx, cy, k / 1023.0 * 0.5 * std::sqrt(2.0) * 1.1 * s};
    FillCircle1(&info, &candidate, pos);
    const double coverage = CountSet(candidate) / area;
    for (int j = 0; j < 128; ++j) {
      // Base cell j aims at a share of j / 127, so 0 means empty and 127 full. For a 16 x 16 cell,
      // j = 64 looks for about 129 of 256 pixels.
      const double d = std::fabs(coverage - j / 127.0);
      if (d < best[size_t(j)]) {
        best[size_t(j)] = d;
        (*baseCells_)[size_t(j)]->Copy(candidate);
      }
    }
  }
}

// Needs a size of at least 1; CreateCircle passes 2 or more. After growth, image i holds i pixels,
// so the index j / 128 * n stays below n and few pixels are shared by many levels: with n = 4,
// levels 32 to 63 all take image 1.
void CHalftoneData::CreateCircle_2(int size) {
  if (!baseCells_) Alloc();
  const int n = size * size;
  std::vector<std::unique_ptr<CImage1>> owned(static_cast<size_t>(n));
  std::vector<CImage1*> images(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    owned[size_t(i)] = std::make_unique<CImage1>(size, size);
    images[size_t(i)] = owned[size_t(i)].get();
  }
  SetGrowBaseCircle(images.data(), size, size);
  for (int j = 0; j < 128; ++j) (*baseCells_)[size_t(j)]->Copy(*images[size_t(j * (1.0 / 128) * n)]);
  // This overwrites the same images, so the black-dot cells above must already have been copied
  // out.
  SetGrowBaseCircle2(images.data(), size, size);
  for (int k = 0; k < 128; ++k) {
    (*baseCells_)[size_t(128 + k)]->Copy(*images[size_t(k * (1.0 / 128) * n)]);
  }
}

void CHalftoneData::SetGrowBaseCircle(CImage1** images, int w, int h) {
  Grow(images, w, h, [](double d, double best) { return best < 0 || d < best; });
}

void CHalftoneData::SetGrowBaseCircle2(CImage1** images, int w, int h) {
  // The centre pixel (d = 0) never wins: it is the white dot's last pixel.
  Grow(images, w, h, [](double d, double best) { return d > 0 && d > best; });
}

namespace {

// The first K pixels in walking order, K = number of a >= 0 with trunc(a * 100 / N) <= t.
template <class Put>
void LineCell(CImage1& cell, int n, int t, int64_t N, Put put) {
  ResizeClear(cell, n, n);
  int a = 0;
  for (int p = 0; p < n * n; ++p) {
    // With n = 10 and level 128, t is 50 and pixels 0 to 50 pass, 51 in all. Pixel 0 passes for
    // any t of 0 or more, so even level 1 has a dot.
    if (!(t >= int64_t{a} * 100 / N)) break;
    put(cell, p);
    ++a;
  }
}

}  // namespace

void CHalftoneData::CreateLines(int size, bool columns) {
  if (!cells_) Alloc();
  const int n = size < 2 ? 2 : size;
  const int64_t N = size < 3 ? 4 : int64_t{size} * size;
  ResizeClear(*(*cells_)[0], n, n);
  for (int i = 1; i < 255; ++i) {
    // The percentage takes only the values 0 to 99, so neighbouring levels often share a pattern;
    // levels 1 and 2 both give 0. InterporateCells bridges these runs.
    LineCell(*(*cells_)[size_t(i)], n, 100 * i / 256, N, [n, columns](CImage1& c, int p) {
      if (columns) {
        c.PixelSet(p / n, p % n, TBpp1{1});
      } else {
        c.PixelSet(p % n, p / n, TBpp1{1});
      }
    });
  }
  ResizeClear(*(*cells_)[255], n, n);
  (*cells_)[255]->Fill(true);
  InterporateCells();
}

void CHalftoneData::CreateXLine(int size) { CreateLines(size, false); }

void CHalftoneData::CreateYLine(int size) { CreateLines(size, true); }

// Runs are found by dot count alone, so it must follow the filling of all cells. For each level it
// stores the first level of its run, the first level of the next run (at most 255) and how far
// between them the level lies.
void CHalftoneData::InterporateCells() {
  if (!cells_) return;
  std::array<int, kLevels> count{};
  for (int i = 0; i < kLevels; ++i) count[size_t(i)] = CountSet(*(*cells_)[size_t(i)]);
  int start = 0;
  for (int i = 0; i < kLevels; ++i) {
    if (count[size_t(i)] != count[size_t(start)]) start = i;
    runStart_[size_t(i)] = start;
  }
  runNext_.fill(0);
  for (int i = 0; i < kLevels;) {
    int j = i;
    while (j + 1 < kLevels && count[size_t(j + 1)] == count[size_t(i)]) ++j;
    const int next = j + 1 > 255 ? 255 : j + 1;
    for (int k = i; k <= j; ++k) runNext_[size_t(k)] = next;
    // When a run ends at 254, level 255 keeps a next of 0. Its span is then negative and its
    // fraction -1, meaning no mixing.
    if (j >= 254) break;
    i = j + 1;
  }
  for (int i = 0; i < kLevels; ++i) {
    const int span = runNext_[size_t(i)] - runStart_[size_t(i)];
    // Progress through the run in 64ths, to match the 0 to 63 thresholds. In a 2 x 2 circle cell
    // level 40 lies in the run 32 to 63 with next 64, giving (2560 - 2048) / 32 = 16, so
    // thresholds 0 to 16 take the denser cell.
    frac_[size_t(i)] = span >= 2 ? (64 * i - 64 * runStart_[size_t(i)]) / span : -1;
  }
}

// Plain tiling of the level's pattern, without thresholds or the even and odd cell split. Level
// must be a valid index, and x and y not negative.
uint8_t CHalftoneData::CellBit(int level, int x, int y) const {
  if (!cells_ || cellW_ <= 0 || cellH_ <= 0) return 0;
  return (*cells_)[size_t(level)]->PixelGet(x % cellW_, y % cellH_).v;
}

int CHalftoneData::Dot(int cx, int cy, int xx, int yy, int v) const {
  if (!cells_) return 0;
  int level = v;
  const int g = frac_[size_t(v)];
  if (type_ == HALFTONE_CIRCLE) {
    // Even cells grow the black dot and are full from 128; odd cells are empty below 128 and
    // close the white dot above it.
    const bool even = ((cx + cy) & 1) == 0;
    if (even && v >= 128) return 1;
    if (!even && v < 128) return 0;
    if (g > 0) {
      // The cell's place on the 45-degree lattice picks its ordered threshold.
      const int m = (cx + cy) / 2 + cx;
      const int t = kBayer8[(m & 7) + ((cy - m) & 7) * 8];
      const int next = runNext_[size_t(v)];
      // The step past the last pattern of either half is a full cell, returned directly. Stored
      // cell 128 begins the white-dot half, and cell 255 can lack pixels: a 2 x 2 circle cell has
      // only three set.
      if (next == 255 || next == 128) {
        if (g >= t) return 1;
        level = runStart_[size_t(v)];
      } else {
        level = g < t ? runStart_[size_t(v)] : next;
      }
    }
  } else if (g >= 1) {
    const int t = kBayer8[(cy & 7) * 8 + (cx & 7)];
    level = g < t ? runStart_[size_t(v)] : runNext_[size_t(v)];
  }
  // Pixels are packed with the leftmost in bit 0, the same order in which DitherRow builds its
  // bytes.
  const TBpp1* row = (*cells_)[size_t(level)]->PixelAddressY(yy);
  return row != nullptr ? (row[xx >> 3].v >> (xx & 7)) & 1 : 0;
}

void CHalftoneData::DitherPixelOther(int x, int y, int v, TBpp1& dot) const {
  dot.v = uint8_t(DitherPixel(x, y, v));
}

// Only ever sets the dot: a result of 0 leaves the old value, whereas DitherPixelOther overwrites
// it.
void CHalftoneData::DitherPixelCircle(int x, int y, int v, TBpp1& dot) const {
  if (DitherPixel(x, y, v) != 0) dot.v = 1;
}

// Writes n / 8 whole bytes, so n = 20 fills two. Values come from d, or from flat for the whole
// row when d is null. x and y must not be negative, since the remainders index into a cell.
void CHalftoneData::DitherRow(int x, int y, const TBpp8* d, TBpp8 flat, int n, uint8_t* bits) const {
  if (cellW_ <= 0 || cellH_ <= 0) {
    for (int b = 0; b < n / 8; ++b) bits[b] = 0;
    return;
  }
  const int cy = y / cellH_, yy = y % cellH_;
  int cx = x / cellW_, xx = x % cellW_;
  for (int b = 0; b < n / 8; ++b) {
    uint8_t byte = 0;
    for (int k = 0; k < 8; ++k) {
      const int v = d != nullptr ? d[b * 8 + k].v : flat.v;
      // The end values bypass the patterns, so 0 stays blank and 255 solid whatever the cells
      // hold.
      const int dot = v <= 0 ? 0 : (v >= 255 ? 1 : Dot(cx, cy, xx, yy, v));
      byte = uint8_t(byte | (dot << k));
      // Stepping the cell position along avoids a division per pixel; cx must advance with each
      // wrap because Dot chooses its threshold by cell.
      if (++xx == cellW_) {
        xx = 0;
        ++cx;
      }
    }
    bits[b] = byte;
  }
}

int CHalftoneData::Pixel(int x, int y, int v) const {
  if (v <= 0) return 0;
  if (v >= 255) return 1;
  return CellBit(v, x, y);
}

}  // namespace kelm
