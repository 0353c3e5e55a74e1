// libmypaint as the peer of our strokes: a brush from its defaults with our radius, hardness 1,
// an opacity and as many dabs per radius as our walk places (none timed by the clock), stroked
// through samples on one of its fixed tiled surfaces.
#pragma once

#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace velmio::bench {

struct MyPaintSample {
  double x, y, pressure;
};

// The caller unrefs it (mypaint_brush_unref).
inline MyPaintBrush* NewMyPaintBrush(double radius, double opaque, double dabsPerRadius, bool eraser) {
  MyPaintBrush* b = mypaint_brush_new();
  mypaint_brush_from_defaults(b);
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, float(std::log(radius)));
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_HARDNESS, 1.0f);
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_OPAQUE, float(opaque));
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, float(dabsPerRadius));
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
  mypaint_brush_set_base_value(b, MYPAINT_BRUSH_SETTING_ERASER, eraser ? 1.0f : 0.0f);
  return b;
}

// One whole stroke, every sample a hundredth of a second after the one before.
inline void MyPaintStrokeOnce(MyPaintBrush* b, MyPaintSurface* s, const std::vector<MyPaintSample>& samples) {
  mypaint_brush_reset(b);
  mypaint_brush_new_stroke(b);
  for (const MyPaintSample& p : samples) {
    MyPaintRectangle roi;
    mypaint_surface_begin_atomic(s);
    mypaint_brush_stroke_to(b, s, float(p.x), float(p.y), float(p.pressure), 0.0f, 0.0f, 0.01);
    mypaint_surface_end_atomic(s, &roi);
    benchmark::DoNotOptimize(roi);
  }
}

}  // namespace velmio::bench
