/*
 * Sizes, empties and measures the canvas-sized tiled images that one stroke paints into. The
 * images form groups that are handled separately: the Gauss buffers have their own resize and
 * clear, while the edge and liquify pairs are cleared with the densities only on request. Resizing
 * is wrapped in nested trace sections, so a failed allocation can be placed in the log.
 */
#include "kelm/stroke/brush_density.h"

#include <string>

#include "dizov/diag/trace_log.h"
#include "kelm/image/img_tile_bytes.h"

namespace kelm {

namespace {

// One trace section around fn.
template <class Fn>
void Section(const std::string& name, Fn fn) {
  CDizovLog::Begin(name);
  fn();
  CDizovLog::End();
}

// A section opened and closed at once: a single marked line.
void Mark(const std::string& name) {
  CDizovLog::Begin(name);
  CDizovLog::End();
}

}  // namespace

CDizovBrushDensity::CDizovBrushDensity(int width, int height) {
  ResizeDensity(width, height);
  ResizeGauss(width, height);
}

void CDizovBrushDensity::ResizeDensity(int width, int height) {
  Section("Dens", [&] {
    dens8.Resize(width, height);
    dens32.Resize(width, height);
  });
  Section("Edge", [&] {
    edge[0].Resize(width, height);
    edge[1].Resize(width, height);
  });
  Section("DensU", [&] {
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      Section("DensU " + n, [&] {
        // The resize runs while the argument is built, so the mark is written after it and carries
        // its result. A failure is only logged; the loop goes on.
        Mark((densU16[i].Resize(width, height) ? "Dens16 Success: " : "Dens16 Failed: ") + n);
        if (!densU64[i].Resize(width, height)) Mark("Dens64 Failed: " + n);
      });
    }
  });
  Section("DensUG", [&] { densUG.Resize(width, height); });
  Section("Uni", [&] {
    uni1.Resize(width, height);
    uni8.Resize(width, height);
    uni16.Resize(width, height);
    uni32.Resize(width, height);
    uni64.Resize(width, height);
  });
  Section("Liq", [&] {
    // Same size: the liquify displacements survive.
    if (width != liquify[0].Width() || height != liquify[0].Height()) {
      // Only the first image's size was compared, so the two must always be resized together.
      liquify[0].Resize(width, height);
      liquify[1].Resize(width, height);
    }
  });
}

void CDizovBrushDensity::ResizeGauss(int width, int height) {
  gauss64.Resize(width, height);
  gauss32.Resize(width, height);
  gauss8.Resize(width, height);
}

// The Gauss buffers are not touched, so emptying everything takes both flags plus ClearGauss.
void CDizovBrushDensity::ClearDensity(bool edges, bool liquifyToo) {
  dens8.Clear();
  dens32.Clear();
  for (int i = 0; i < 3; ++i) {
    densU16[i].Clear();
    densU64[i].Clear();
  }
  densUG.Clear();
  uni1.Clear();
  uni8.Clear();
  uni16.Clear();
  uni32.Clear();
  uni64.Clear();
  if (liquifyToo) {
    liquify[0].Clear();
    liquify[1].Clear();
  }
  if (edges) ClearEdge();
}

void CDizovBrushDensity::ClearEdge() {
  edge[0].Clear();
  edge[1].Clear();
}

void CDizovBrushDensity::ClearGauss() {
  gauss64.Clear();
  gauss32.Clear();
  gauss8.Clear();
}

// An image added to the class must be added here too, or its tiles go uncounted.
uint64_t CDizovBrushDensity::Size() const {
  uint64_t n = TiledBytes(dens8) + TiledBytes(dens32) + TiledBytes(densUG);
  for (const auto& e : edge) n += TiledBytes(e);
  for (const auto& l : liquify) n += TiledBytes(l);
  for (int i = 0; i < 3; ++i) n += TiledBytes(densU16[i]) + TiledBytes(densU64[i]);
  n += TiledBytes(uni1) + TiledBytes(uni8) + TiledBytes(uni16) + TiledBytes(uni32) + TiledBytes(uni64);
  n += TiledBytes(gauss64) + TiledBytes(gauss32) + TiledBytes(gauss8);
  return n;
}

}  // namespace kelm
