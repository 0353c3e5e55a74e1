/*
 * Builds the pixel content the file benchmarks work on and keeps it for the whole run. Data()
 * paints the layers and holds each one flat and tiled, and Doc() copies the tiled form into an
 * engine document. Both are built on first call, so a benchmark should call them before its timed
 * loop. Folder() supplies the scratch directory in the same lazy way.
 */
#include "dizov_file_doc.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"

namespace velmio_bench_file {

namespace fs = std::filesystem;

namespace {

// Painting-like layer k: a transparent canvas with a soft radial gradient, a flat block, brush
// strokes of varying width and opacity, and an erased hole.
void Paint(kelm::CImage32& img, int k) {
  // The seed depends only on k, so a layer has the same pixels in each run. The draws below share
  // this one generator, so adding or removing one changes everything painted after it.
  std::mt19937 rng(uint32_t(k * 7919 + 1));
  for (int y = 0; y < kSide; ++y) {
    auto* row = img.PixelAddressNC(0, y);
    for (int x = 0; x < kSide; ++x) row[x] = kelm::TBpp32{};
  }
  const int cx = int(rng() % kSide), cy = int(rng() % kSide), r = 800 + int(rng() % 800);
  for (int y = std::max(0, cy - r); y < std::min(kSide, cy + r); ++y) {
    auto* row = img.PixelAddressNC(0, y);
    for (int x = std::max(0, cx - r); x < std::min(kSide, cx + r); ++x) {
      const double d = std::hypot(x - cx, y - cy) / r;
      // Skipping d >= 1 keeps 1 - d positive for the casts below; at d = 0.5 alpha is 127.
      if (d >= 1) continue;
      row[x] = kelm::TBpp32{uint8_t(40 + k * 10), uint8_t(120 * (1 - d)), uint8_t(200 - k), uint8_t(255 * (1 - d))};
    }
  }
  // bx is at most 2999, so the block ends by column 3999 and needs no clamping; by + 900 stays
  // inside too.
  const int bx = int(rng() % 3000), by = int(rng() % 3000);
  for (int y = by; y < by + 900; ++y) {
    auto* row = img.PixelAddressNC(0, y);
    for (int x = bx; x < bx + 1000; ++x) row[x] = kelm::TBpp32{30, 60, uint8_t(90 + k), 255};
  }
  for (int s = 0; s < 60; ++s) {
    double x = rng() % kSide, y = rng() % kSide, a = (rng() % 628) / 100.0;
    const int w = 3 + int(rng() % 40);
    const kelm::TBpp32 c{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(128 + rng() % 128)};
    for (int step = 0; step < 1500; ++step) {
      a += ((rng() % 200) - 100) / 2000.0;
      x += std::cos(a) * 2;
      y += std::sin(a) * 2;
      for (int dy = -w / 2; dy <= w / 2; ++dy)
        for (int dx = -w / 2; dx <= w / 2; ++dx) {
          const int px = int(x) + dx, py = int(y) + dy;
          // Strokes may leave the canvas, so each pixel is tested. The dot overwrites what is
          // there instead of blending.
          if (px >= 0 && py >= 0 && px < kSide && py < kSide && dx * dx + dy * dy <= w * w / 4) *img.PixelAddressNC(px, py) = c;
        }
    }
  }
  const int hx = int(rng() % 3500), hy = int(rng() % 3500);
  for (int y = hy; y < hy + 300; ++y) {
    auto* row = img.PixelAddressNC(0, y);
    for (int x = hx; x < hx + 400; ++x) row[x] = kelm::TBpp32{};
  }
}

}  // namespace

// Made on first use and removed at exit (the path is never destroyed, so the removal can use it).
const fs::path& Folder() {
  static const fs::path* dir = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    auto* d = new fs::path(base / ("velmio_bench_file_" + std::to_string(::getpid())));
    fs::create_directories(*d);
    // By exit the static is set, so this call to Folder() just returns the stored path.
    std::atexit([] { fs::remove_all(Folder()); });
    return d;
  }();
  return *dir;
}

Layers::Layers() {
  for (int k = 0; k < kLayers; ++k) {
    plain.push_back(std::make_unique<kelm::CImage32>(kSide, kSide));
    Paint(*plain.back(), k);
    tiled.push_back(std::make_unique<Tile32>());
    tiled.back()->Copy(plain.back().get());
    tiled.back()->Optimize(0, 0, kSide, kSide);
  }
}

Layers& Data() {
  static Layers layers;
  return layers;
}

int64_t RawBytes() { return int64_t(kLayers) * kSide * kSide * 4; }

Document::Document() {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  engine.Initialize(kSide, kSide);
  for (auto& t : Data().tiled) {
    kelm::CDizovLayer* l = engine.AddLayer32(nullptr, false, false);
    for (int r = 0; r < t->Rows(); ++r)
      for (int c = 0; c < t->Columns(); ++c) l->img32.CopyTile(c, r, *t);
  }
}

// The constructor calls Data(), so the layers are complete before the document is and are
// destroyed after it.
Document& Doc() {
  static Document doc;
  return doc;
}

}  // namespace velmio_bench_file
