// A 30-character label through the label cache: a miss (measure and draw per character into a
// coverage image, glyphs already cached by the font layer), a miss with the glyph cache emptied
// before every call, and a hit; beside a plain FreeType loop over the same glyphs of the same
// file at the same em size (FT_Load_Char, render, copy of the bitmap), the floor of any
// per-character renderer.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "kelm/image/img_8.h"
#include "kelm/text/font.h"
#include "kelm/text/text_render_cache.h"

namespace {

const std::wstring kLabel = L"Layer 12 - Normal 100% (32bpp)";
static_assert(sizeof(L"Layer 12 - Normal 100% (32bpp)") / sizeof(wchar_t) == 31);

kelm::CTextRenderProp Prop() {
  kelm::CTextRenderProp p;
  p.face = L"DejaVu Sans";
  p.charset = 0;
  p.size = 13;
  p.aa = true;
  return p;
}

// Argument 0: a miss with the glyphs already in the font layer's cache; 1: a miss with the glyph
// cache emptied before every call, so every glyph is loaded and rendered again, as on the first
// paint of a label; 2: a hit.
void BM_Label(benchmark::State& state) {
  const int64_t mode = state.range(0);
  kelm::CTextRenderCache cache;
  kelm::CImage8 out;
  bool hit = false;
  const kelm::CTextRenderProp p = Prop();
  cache.GetString(p, out, kLabel, hit);
  for (auto _ : state) {
    if (mode != 2) cache.Clear();
    if (mode == 1) kelm::FontClearGlyphs();
    cache.GetString(p, out, kLabel, hit);
    benchmark::DoNotOptimize(out.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kLabel.size()));
}

void BM_FreeTypeLoop(benchmark::State& state) {
  kelm::CFontRequest r;
  const kelm::CTextRenderProp p = Prop();
  r.face = p.face;
  r.charset = p.charset;
  r.size = p.size;
  auto font = kelm::FontCreate(r);
  FT_Library lib;
  FT_Face face;
  if (font == nullptr || FT_Init_FreeType(&lib) != 0) {
    state.SkipWithError("no font");
    return;
  }
  if (FT_New_Face(lib, font->File().c_str(), 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, FT_UInt(font->Metrics().ppem)) != 0) {
    state.SkipWithError("no face");
    return;
  }
  std::vector<uint8_t> canvas(size_t(64) * 64 * kLabel.size());
  for (auto _ : state) {
    size_t at = 0;
    for (wchar_t c : kLabel) {
      FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      const FT_Bitmap& bm = face->glyph->bitmap;
      for (unsigned y = 0; y < bm.rows && y < 64; ++y) {
        std::memcpy(canvas.data() + at + y * 64, bm.buffer + ptrdiff_t(y) * bm.pitch,
                    std::min<size_t>(bm.width, 64));
      }
      at += 64 * 64;
    }
    benchmark::DoNotOptimize(canvas.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kLabel.size()));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

BENCHMARK(BM_Label)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeLoop)->Unit(benchmark::kMicrosecond);

VELMIO_COMPARE("BM_Label/0", "BM_FreeTypeLoop");
VELMIO_COMPARE("BM_Label/1", "BM_FreeTypeLoop");
VELMIO_COMPARE("BM_Label/2", "BM_Label/0");

}  // namespace
