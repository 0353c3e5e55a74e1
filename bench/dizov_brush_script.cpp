// The cost of a script dab, in one run beside its references: an empty `main` beside one
// radius-8 pen dab drawn by the pen renderer; 100 bs_pixel_set calls beside the same 100 writes
// made from C++; and a script loop with the instruction-count hook beside the same loop without.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_compare.h"
#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_lua_sandbox.h"
#include "dizov/brush/brush_program.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/brush_info.h"

namespace {

using namespace kelm;

// Times script dabs against native drawing by building one Bench per benchmark and drawing
// repeatedly at or near (200, 200). The Bench constructor writes the Lua source to a temporary
// file and names that file in the brush info. Script benchmarks must then call Start once, outside
// the timed loop, so that starting the Lua states is not measured by Dab. The two direct
// benchmarks skip Lua in their loops and call the pen renderer or the pixel setter themselves.
constexpr int kSide = 512;

// A brush engine on a 32-bit layer with a script brush.
struct Bench {
  // The brush receives pointers to the density, layer and info. Members are destroyed in reverse
  // order, so declaring the brush after them keeps those pointers valid until it is gone.
  CDizovBrushDensity density{kSide, kSide};
  CImageTile<CImage32, 128> layer;
  CBrushInfo info;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;
  std::string file;

  explicit Bench(const std::string& script) {
    layer.Resize(kSide, kSide);
    stroke.SetInfo(&info);
    stroke.Add(CStrokePoint(100, 100, 1.0));
    stroke.Add(CStrokePoint(300, 300, 1.0));
    brush.SetCanvas(kSide, kSide, 350, 0, 1);
    brush.Set32(nullptr, &layer, nullptr, nullptr, &density, &info);
    info.SetType(BRUSH_PROGRAM);
    brush.SetType(BRUSH_PROGRAM);
    // The process id keeps two simultaneous runs apart. Two Bench objects alive in one process
    // would share this path, so each benchmark holds just one.
    file = (std::filesystem::temp_directory_path() /
            ("velmio_bench_script_" + std::to_string(::getpid()) + ".bs"))
               .string();
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before a dab can load it.
    std::ofstream(file, std::ios::binary) << script;
    info.property.scriptFile = std::wstring(file.begin(), file.end());
  }
  ~Bench() {
    brush.FreeLua();
    std::filesystem::remove(file);
  }
  CDizovBrushFragment Frag(bool first) {
    CDizovBrushFragment f(&stroke, &update);
    f.x = 200;
    f.y = 200;
    f.radius = 8;
    f.first = first;
    return f;
  }
  // The first dab starts the states; the measured ones follow.
  void Start() {
    CDizovBrushFragment f = Frag(true);
    bool drew = false;
    CDizovBrushDraw::DrawProgram(&brush, &f, drew);
  }
  void Dab() {
    CDizovBrushFragment f = Frag(false);
    bool drew = false;
    CDizovBrushDraw::DrawProgram(&brush, &f, drew);
    benchmark::DoNotOptimize(drew);
  }
};

void BM_ScriptEmptyMain(benchmark::State& state) {
  Bench b("function main(x, y, p) end");
  b.Start();
  for (auto _ : state) b.Dab();
}

void BM_PenDab8(benchmark::State& state) {
  Bench b("");
  b.brush.SetType(BRUSH_PEN);
  b.info.SetType(BRUSH_PEN);
  int k = 0;
  for (auto _ : state) {
    CDizovBrushFragment f = b.Frag(false);
    // Moves in quarter pixels and wraps every 64 dabs: k = 63 gives 215.75, k = 64 gives 200
    // again.
    f.x = 200 + (k & 63) * 0.25;
    ++k;
    bool drew = false;
    CDizovBrushDraw::DrawPen(&b.brush, &f, drew);
    benchmark::DoNotOptimize(drew);
  }
}

// The loop fills a 10 x 10 block: i = 37 gives column 7 and row (37 - 7) / 10 = 3. Subtracting the
// remainder first keeps the row whole, because Lua's / does not truncate.
void BM_Script100PixelSet(benchmark::State& state) {
  Bench b(R"(function main(x, y, p)
    bs_setmode(2)
    for i = 0, 99 do bs_pixel_set(x + i % 10, y + (i - i % 10) / 10, 200, 100, 50, 128) end
  end)");
  b.Start();
  for (auto _ : state) b.Dab();
}

void BM_Cpp100PixelSet(benchmark::State& state) {
  Bench b("function main() end");
  b.Start();
  // Same colour as the script passes: C8, 64 and 32 are 200, 100 and 50.
  const TBpp32 c = TBpp32::FromValue(0xFFC86432u);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) CDizovBrushProgram::ProgPixelSet(&b.brush, 200 + i % 10, 200 + i / 10, c, 128);
  }
}

const char* kLoop = R"(function main(x, y, p)
  local s = 0
  for i = 1, 2000 do s = s + (i * x) % 7 end
  return s
end)";

void BM_ScriptLoopHook(benchmark::State& state) {
  Bench b(kLoop);
  b.Start();
  for (auto _ : state) b.Dab();
}

void BM_ScriptLoopNoHook(benchmark::State& state) {
  Bench b(kLoop);
  b.Start();
  // Must follow Start, since the first dab is what starts the state whose hook is switched off
  // here.
  CLuaSandbox::SetHook(b.brush.Lua(0).state, false);
  for (auto _ : state) b.Dab();
}

}  // namespace

BENCHMARK(BM_ScriptEmptyMain);
BENCHMARK(BM_PenDab8);
BENCHMARK(BM_Script100PixelSet);
BENCHMARK(BM_Cpp100PixelSet);
BENCHMARK(BM_ScriptLoopHook);
BENCHMARK(BM_ScriptLoopNoHook);

VELMIO_COMPARE("BM_ScriptEmptyMain", "BM_PenDab8");
VELMIO_COMPARE("BM_Script100PixelSet", "BM_Cpp100PixelSet");
VELMIO_COMPARE("BM_ScriptLoopHook", "BM_ScriptLoopNoHook");
