// Pixels nobody wrote never reach a composite: new layers of every kind, a canvas made larger or
// smaller and a resampled or turned canvas composite the same whatever fresh image memory holds
// (tests/support/fresh_pattern.h), and show the background where nothing was painted.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/engine/fresh_pattern_doc.h"
#include "tests/support/fresh_pattern.h"

namespace kelm {
namespace {

using engine_test::Doc;
using engine_test::FreshComposites;
using engine_test::FreshPaintedDoc;

using engine_test::kFreshH;
using engine_test::kFreshW;
using engine_test::kFreshWhite;

// Builds documents inside closures and hands them to a helper that runs each closure under
// different fill patterns for fresh image memory and requires the same pixels from every run. A
// closure has to create whatever it reads, since an image allocated outside would not see the
// pattern. The layer test walks a table of named add functions, so a new kind of layer is covered
// by adding a row. Where the right answer is known, the returned pixels are then also compared
// with the background or with zero.
struct FreshAdder {
  const char* name;
  std::function<CDizovLayer*(CDizovEngine&)> add;
};

const std::vector<FreshAdder>& FreshAdders() {
  // The last argument of AddLayer8 selects a plain layer, a mask or a stencil (0, 1, 2). The name
  // in each row labels both the trace and the pattern comparison.
  static const std::vector<FreshAdder> all = {
      {"1-bit", [](CDizovEngine& e) { return e.AddLayer1(nullptr, false, false); }},
      {"8-bit", [](CDizovEngine& e) { return e.AddLayer8(nullptr, false, false, 0); }},
      {"8-bit mask", [](CDizovEngine& e) { return e.AddLayer8(nullptr, false, false, 1); }},
      {"8-bit stencil", [](CDizovEngine& e) { return e.AddLayer8(nullptr, false, false, 2); }},
      {"16-bit", [](CDizovEngine& e) { return e.AddLayer16(nullptr, false, false, 0); }},
      {"32-bit", [](CDizovEngine& e) { return e.AddLayer32(nullptr, false, false); }},
      {"64-bit", [](CDizovEngine& e) { return e.AddLayer64(nullptr, false, false); }},
      {"32-bit with a layer mask",
       [](CDizovEngine& e) {
         CDizovLayer* l = e.AddLayer32(nullptr, false, false);
         // AddLayerLM takes no layer and works on the active one, so the new layer is activated
         // first; SetActive wants a stack index, hence the lookup by ID.
         e.SetActive(e.FindLayerIndexByID(l->ID()));
         e.AddLayerLM();
         return l;
       }},
      {"folder", [](CDizovEngine& e) { return e.AddLayerFolder(nullptr, false, false); }},
      {"vector", [](CDizovEngine& e) { return e.AddLayerVector(nullptr, false, false); }},
      {"text", [](CDizovEngine& e) { return e.AddLayerText(nullptr, false, false); }},
      {"pen", [](CDizovEngine& e) { return e.AddLayerPen(nullptr, false, false); }},
  };
  return all;
}

// The thumbnail of the layer's own depth, as the layers window shows it.
std::vector<uint64_t> FreshThumb(const CDizovLayer& l) {
  if (l.TypeThumb64()) return fresh_pattern::Pixels(l.thumb64);
  if (l.TypeThumb32()) return fresh_pattern::Pixels(l.thumb32);
  if (l.TypeThumb16()) return fresh_pattern::Pixels(l.thumb16);
  // 1-bit layers have no thumbnail of their own depth and share the 8-bit one. A kind that matches
  // none of these tests yields an empty list, which adds nothing to the comparison.
  if (l.TypeThumb8() || l.TypeThumb1()) return fresh_pattern::Pixels(l.thumb8);
  return {};
}

TEST(EngineFreshPattern, NewLayerOfEveryKindCompositesToTheBackground) {
  for (const FreshAdder& a : FreshAdders()) {
    SCOPED_TRACE(a.name);
    // Returns the composites first and the thumbnail behind them, so the fixed positions checked
    // below do not depend on the kind of layer.
    const auto run = [&] {
      Doc d(kFreshW, kFreshH);
      CDizovLayer* l = a.add(d.engine);
      // A fatal assertion cannot be used in a lambda that returns a value, so a null layer is
      // reported here and skipped below.
      EXPECT_NE(l, nullptr);
      std::vector<uint64_t> out = FreshComposites(d.engine);
      if (l != nullptr) {
        const auto thumb = FreshThumb(*l);
        out.insert(out.end(), thumb.begin(), thumb.end());
      }
      return out;
    };
    const std::vector<uint64_t> out = fresh_pattern::SameUnderEveryPattern(run, a.name);
    // Nothing was painted: white, transparent, and white in 16 bits a channel.
    const size_t n = size_t(kFreshW) * kFreshH;
    // The result holds three composites of n pixels each; the thumbnail follows, so the size may
    // be larger. Checking it first keeps the indexing below in bounds.
    ASSERT_GE(out.size(), 3 * n);
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(out[i], kFreshWhite) << "32-bit pixel " << i;
      ASSERT_EQ(out[n + i], 0u) << "transparent pixel " << i;
      // Opaque white has its four 16-bit channels at 0xFFFF, which is a word of ones. The
      // thumbnail values behind this block are compared between patterns but not with a fixed
      // value.
      ASSERT_EQ(out[2 * n + i], ~uint64_t{0}) << "64-bit pixel " << i;
    }
  }
}

// The navigator shows the preview caches before their first draw (a new document's first frame):
// they hold no pixel nobody wrote.
TEST(EngineFreshPattern, PreviewCachesStartClear) {
  // The main cache is read at its initial size and again after a resize, because both allocate
  // pixels that nothing has drawn yet; the small one is read after the resize.
  const auto caches = fresh_pattern::SameUnderEveryPattern(
      [] {
        Doc d(kFreshW, kFreshH);
        auto all = fresh_pattern::Pixels(*d.engine.previewCache);
        d.engine.ResizePreview(37, 23);
        for (const CImage32* c : {d.engine.previewCache.get(), d.engine.previewCacheSmall.get()}) {
          const auto px = fresh_pattern::Pixels(*c);
          all.insert(all.end(), px.begin(), px.end());
        }
        return all;
      },
      "preview caches");
  // Agreement between patterns alone would accept any constant fill; this also demands fully
  // transparent pixels.
  for (const uint64_t v : caches) ASSERT_EQ(v, 0u);
}

// The object lists draw a vector object's thumbnails before its first render makes them.
TEST(EngineFreshPattern, NewVectorObjectThumbnailsStartEmpty) {
  const auto thumbs = fresh_pattern::SameUnderEveryPattern(
      [] {
        // No engine or render is involved: the constructor alone must leave both thumbnails
        // cleared.
        CDizovVector v;
        auto all = fresh_pattern::Pixels(v.thumb32);
        const auto eight = fresh_pattern::Pixels(v.thumb8);
        all.insert(all.end(), eight.begin(), eight.end());
        return all;
      },
      "vector thumbnails");
  for (const uint64_t v : thumbs) ASSERT_EQ(v, 0u);
}

TEST(EngineFreshPattern, CanvasResizeShowsTheBackgroundInNewArea) {
  struct Case {
    int w, h, anchor;
    bool crop;
  };
  // The sizes grow, shrink and land one pixel past a multiple of 128 (129 and 257), where the last
  // cell column and row are a single pixel wide. Crop and anchor vary along with them.
  const Case cases[] = {{460, 330, 4, false}, {460, 330, 8, true}, {120, 90, 4, true},
                        {120, 90, 0, false}, {129, 257, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " anchor " +
                 std::to_string(c.anchor) + (c.crop ? " crop" : ""));
    const auto out = fresh_pattern::SameUnderEveryPattern(
        [&] {
          Doc d(kFreshW, kFreshH);
          FreshPaintedDoc(d);
          d.engine.Resize(c.w, c.h, c.anchor, c.crop, nullptr);
          // Catches a resize that did nothing, which would otherwise agree under each pattern.
          EXPECT_EQ(d.engine.Width(), c.w);
          return FreshComposites(d.engine);
        },
        "canvas resize");
    // Paint covers old rows 20..149 only: a taller canvas shows white in its first and last
    // rows whatever the anchor.
    if (c.h <= kFreshH) continue;
    // The 32-bit composite comes first in the result and is the part indexed here.
    ASSERT_GE(out.size(), size_t(c.w) * c.h);
    for (int x = 0; x < c.w; ++x) {
      ASSERT_EQ(out[size_t(x)], kFreshWhite) << x;
      // The last row starts at (h - 1) * w, for 460 x 330 at 329 * 460 = 151340.
      ASSERT_EQ(out[size_t(c.h - 1) * c.w + x], kFreshWhite) << x;
    }
  }
}

TEST(EngineFreshPattern, ResampledAndTurnedCanvasesCompositeTheSame) {
  // No expected pixels are given, since resampling and turning move the paint around; what counts
  // is that the outcome does not depend on the fill pattern.
  const std::function<void(CDizovEngine&)> changes[] = {
      [](CDizovEngine& e) { e.Resample(451, 123, RESAMPLE_AREA, nullptr); },
      [](CDizovEngine& e) { e.Resample(97, 260, RESAMPLE_AREA, nullptr); },
      [](CDizovEngine& e) { e.RotateRight(nullptr); },
      [](CDizovEngine& e) { e.RotateMirror(nullptr); },
      [](CDizovEngine& e) { e.Rotate180(nullptr); },
  };
  int i = 0;
  for (const auto& change : changes) {
    SCOPED_TRACE(i++);
    // The comparison and its failure report happen inside the helper, so the returned pixels are
    // not needed.
    fresh_pattern::SameUnderEveryPattern(
        [&] {
          Doc d(kFreshW, kFreshH);
          FreshPaintedDoc(d);
          change(d.engine);
          return FreshComposites(d.engine);
        },
        "canvas change");
  }
}

}  // namespace
}  // namespace kelm
