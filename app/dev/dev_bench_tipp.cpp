// "Tipp ->": the tile-parallel pipeline against the same figures drawn directly, each pass opened
// as a document; and the pipeline's own leak test.
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QProgressBar>

#include "app/dev/dev_bench_draw_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "kelm/base/progress.h"
#include "kelm/base/random.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/polygon_info.h"
#include "kelm/fill/tipp.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_type.h"
#include "kelm/pixel/img_tile_blend.h"

namespace {

using kelm::TBpp32;
using TippTile32 = kelm::CImageTile<kelm::CImage32, 128>;

// Each test draws into one DevTippDest image and wraps every variant in a DevTippPass, which
// prints its time and opens the result. For the pipeline, an instruction is taken from CreateFunc,
// given its figure, handed over with Push, and run by Execute or ExecuteEx. The direct variants
// call the drawing functions in a plain loop. Where figures are random, both sides reseed with 0
// and draw the numbers in the same order, so they work on identical figures. ButtonTippClick picks
// the test from the combo box.
constexpr int kDevTippDpi = 350;

// One pass: its instructions are built and run (or its figures drawn) inside the timing.
class DevTippPass {
 public:
  // The clock starts on construction, so a pipeline declared after the pass has its construction
  // timed as well.
  explicit DevTippPass(TFormDevBench& form) : form_(form), start_(kelm::NTick()) {}
  void End(const char* label, TippTile32& dst) {
    // The elapsed time is taken while the argument is evaluated, before the memo is written and
    // the document opened, so neither is counted.
    form_.AddMemo(label, kelm::NTick() - start_);
    if (MainForm != nullptr) MainForm->CreateNewChild(nullptr, &dst, nullptr, nullptr, kDevTippDpi);
  }

 private:
  TFormDevBench& form_;
  uint64_t start_;
};

// The status word of a time-limited run.
const char* DevTippStatus(int status) {
  // Status 0 means that work is left and ExecuteEx can be called again, which the loop in Tipp4
  // relies on. Every value other than 0 and 1 reads as DONE.
  switch (status) {
    case 0: return "RESUME";
    case 1: return "CANCELED";
    default: return "DONE";
  }
}

// The random figures of tests 3, 4 and 5, drawn in the order the generator hands them out.
struct DevTippQuad {
  kelm::TPolygon points;
  TBpp32 colour;
};
DevTippQuad DevTippNextQuad(int side, int spread) {
  DevTippQuad q;
  // Position, corners and colour are drawn in separate statements, because reordering the
  // generator calls would change all later figures. Corners may lie outside the image: with side
  // 1000 and spread 100, a base of 990 plus 99 gives 1089.
  const int bx = kelm::NRand() % side;
  const int by = kelm::NRand() % side;
  for (int k = 0; k < 4; ++k) {
    const int x = bx + kelm::NRand() % spread;
    const int y = by + kelm::NRand() % spread;
    q.points.push_back({double(x), double(y)});
  }
  q.colour.r = uint8_t(kelm::NRand() % 255);
  q.colour.g = uint8_t(kelm::NRand() % 255);
  q.colour.b = uint8_t(kelm::NRand() % 255);
  q.colour.a = 255;
  return q;
}
void DevTippNextCircle(int side, double radius, kelm::CCircleInfo<TBpp32>& info, kelm::CCirclePos& pos) {
  // Colour comes before position here, the reverse of the quadrilaterals. Both variants of Tipp5
  // use this function, so they stay in step whatever the order.
  info.color.r = uint8_t(kelm::NRand() % 255);
  info.color.g = uint8_t(kelm::NRand() % 255);
  info.color.b = uint8_t(kelm::NRand() % 255);
  info.color.a = 255;
  pos.x = kelm::NRand() % side;
  pos.y = kelm::NRand() % side;
  pos.r = radius;
}

kelm::CCircleInfo<TBpp32> DevTippCircleInfo(uint32_t colour) {
  kelm::CCircleInfo<TBpp32> info;
  // Only opacity and colour are set; the other fields keep the defaults of CCircleInfo.
  info.alpha = 255;
  info.color = TBpp32::FromValue(colour);
  return info;
}

// Every test draws into one destination of the configured side, freed at the end with the bar
// back at 0.
struct DevTippDest {
  TFormDevBench& form;
  TippTile32 img;
  // Declared first in each test, this object is destroyed last, after the pipelines that were
  // given the address of img.
  explicit DevTippDest(TFormDevBench& f) : form(f) { img.Resize(DevBenchConfig().tippSide, DevBenchConfig().tippSide); }
  ~DevTippDest() {
    img.Free();
    form.ProgressBar->setValue(0);
  }
};

}  // namespace

void TFormDevBench::Tipp1() {
  AddMemo(std::string());
  DevTippDest d(*this);
  {
    DevTippPass pass(*this);
    kelm::Tipp tipp(&d.img);
    // 51 instructions covering the whole image make the heavy case; the single 10 by 10 one below
    // shows what a run costs with hardly any pixels, and it reports no progress.
    for (int i = 0; i < 51; ++i) {
      kelm::TippFunc* f = tipp.CreateFunc();
      f->FillTest(0, 0, d.img.Width(), d.img.Height());
      tipp.Push(f);
    }
    tipp.Execute(DevBenchProgress);
    pass.End("Test: ", d.img);
  }
  d.img.Clear();
  {
    DevTippPass pass(*this);
    kelm::Tipp tipp(&d.img);
    kelm::TippFunc* f = tipp.CreateFunc();
    f->FillTest(200, 200, 10, 10);
    tipp.Push(f);
    tipp.Execute();
    pass.End("Min: ", d.img);
  }
}

void TFormDevBench::Tipp2() {
  AddMemo(std::string());
  DevTippDest d(*this);
  // Ten less than the image in both directions, so that a rectangle starting at 5, 5 leaves a
  // margin of 5 on every side.
  const int w = d.img.Width() - 10, h = d.img.Height() - 10;
  // Instruction 0 is an opaque green ground, and the 25 after it lay blue over it at opacity 16.
  // The result depends on that order, and both variants take their records from here.
  const auto record = [](int k) {
    kelm::CBltInfo<TBpp32> info;
    info.type = kelm::BLT_NORMAL_DA;
    info.opacity = k == 0 ? 255 : 16;
    info.color = TBpp32::FromValue(k == 0 ? 0xFF00FF00u : 0xFF0000FFu);
    return info;
  };
  {
    DevTippPass pass(*this);
    kelm::Tipp tipp(&d.img);
    for (int k = 0; k < 26; ++k) {
      kelm::TippFunc* f = tipp.CreateFunc();
      f->FillRect(record(k), 5, 5, w, h);
      tipp.Push(f);
    }
    tipp.Execute(DevBenchProgress);
    pass.End("MT: ", d.img);
  }
  DevTippPass pass(*this);
  for (int k = 0; k < 26; ++k) {
    const kelm::CBltInfo<TBpp32> info = record(k);
    d.img.Fill(&info, 5, 5, w, h);
    // The ground is left out of the progress: k = 1 to 25 reports 0 to 24 of 25.
    if (k > 0) kelm::CallbackPercent(DevBenchProgress, k - 1, 25);
  }
  pass.End("ST: ", d.img);
}

void TFormDevBench::Tipp3() {
  const DevBenchSizes& cfg = DevBenchConfig();
  AddMemo(std::string());
  DevTippDest d(*this);
  const int side = d.img.Width();
  kelm::CPolygonInfo poly;
  {
    DevTippPass pass(*this);
    // Seeding again before each variant is what makes them comparable; a second variant without it
    // would continue the sequence and draw other polygons.
    kelm::NRandSeed(0);
    kelm::Tipp tipp(&d.img);
    for (int i = 0; i < cfg.tippPolygons; ++i) {
      const DevTippQuad q = DevTippNextQuad(side, cfg.tippPolygonSpread);
      kelm::TippFunc* f = tipp.CreateFunc();
      f->FillPolygon(poly, q.points, q.colour, 64);
      tipp.Push(f);
    }
    tipp.Execute(DevBenchProgress);
    pass.End("MT: ", d.img);
  }
  DevTippPass pass(*this);
  kelm::NRandSeed(0);
  for (int j = 0; j < cfg.tippPolygons; ++j) {
    const DevTippQuad q = DevTippNextQuad(side, cfg.tippPolygonSpread);
    kelm::FillPolygon(&poly, &d.img, q.points, q.colour, 64);
    // Progress is reported once per 100 polygons, starting with the first, which keeps the
    // callback's share of the time small.
    if (j % 100 == 0) kelm::CallbackPercent(DevBenchProgress, j, cfg.tippPolygons);
  }
  pass.End("ST: ", d.img);
}

void TFormDevBench::Tipp4() {
  const DevBenchSizes& cfg = DevBenchConfig();
  AddMemo(std::string());
  DevTippDest d(*this);
  const int side = d.img.Width();
  // The black square's margin scales with the source: 512 gives 50 and an inner side of 412, while
  // 256 gives 25 and 206.
  const int s = cfg.tippBltSource, inset = s * 50 / 512;
  kelm::CImage32 src;
  src.Resize(s, s);
  src.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  src.Fill(inset, inset, s - 2 * inset, s - 2 * inset, TBpp32::FromValue(0xFF000000u));
  kelm::CBltInfo<TBpp32> info;
  info.type = kelm::BLT_NORMAL_DA;
  info.opacity = 128;
  // A pipeline holding the blits, placed by the generator seeded with 0.
  const auto fill = [&](kelm::Tipp& tipp) {
    kelm::NRandSeed(0);
    for (int i = 0; i < cfg.tippBlits; ++i) {
      const int x = kelm::NRand() % side;
      const int y = kelm::NRand() % side;
      kelm::TippFunc* f = tipp.CreateFunc();
      // The instruction receives the address of src, which is declared ahead of every pipeline and
      // so outlives them.
      f->BltRect(info, x, y, &src);
      tipp.Push(f);
    }
  };
  {
    DevTippPass pass(*this);
    kelm::Tipp tipp(&d.img);
    fill(tipp);
    tipp.Execute(DevBenchProgress);
    pass.End("MT: ", d.img);
  }
  {
    DevTippPass pass(*this);
    kelm::NRunInfo run(kelm::TippThread::Func, DevBenchProgress);
    run.timeLimit = cfg.tippLimitMs;
    {
      // The inner scope destroys the pipeline before End, so its teardown is timed here, unlike in
      // the first pass. The run object stays outside because its status is printed afterwards.
      kelm::Tipp tipp(&d.img);
      fill(tipp);
      tipp.ExecuteEx(&run);
    }
    pass.End("MT (1s): ", d.img);
    AddMemo(DevTippStatus(run.status));
  }
  {
    DevTippPass pass(*this);
    kelm::NRunInfo run(kelm::TippThread::Func, DevBenchProgress);
    run.timeLimit = cfg.tippLoopLimitMs;
    {
      kelm::Tipp tipp(&d.img);
      fill(tipp);
      // A cancelled run would never finish: it ends the loop too.
      do {
        // The same pipeline and run object are passed again each time, so work continues where the
        // time limit stopped it. Filling a new pipeline inside the loop would start over every
        // time.
        tipp.ExecuteEx(&run);
      } while (run.status == 0);
    }
    pass.End("MT (loop): ", d.img);
    AddMemo(DevTippStatus(run.status));
  }
  DevTippPass pass(*this);
  kelm::NRandSeed(0);
  for (int j = 0; j < cfg.tippBlits; ++j) {
    const int x = kelm::NRand() % side;
    const int y = kelm::NRand() % side;
    kelm::BltRect(&info, d.img, x, y, src, 0, 0, s, s);
    if (j % 100 == 0) kelm::CallbackPercent(DevBenchProgress, j, cfg.tippBlits);
  }
  pass.End("ST: ", d.img);
}

void TFormDevBench::Tipp5() {
  const DevBenchSizes& cfg = DevBenchConfig();
  AddMemo(std::string());
  DevTippDest d(*this);
  const int side = d.img.Width();
  {
    DevTippPass pass(*this);
    kelm::NRandSeed(0);
    kelm::Tipp tipp(&d.img);
    for (int i = 0; i < cfg.tippCircles; ++i) {
      // The colour 0 is a placeholder that DevTippNextCircle replaces.
      kelm::CCircleInfo<TBpp32> info = DevTippCircleInfo(0);
      kelm::CCirclePos pos;
      DevTippNextCircle(side, cfg.tippCircleRadius, info, pos);
      kelm::TippFunc* f = tipp.CreateFunc();
      f->FillCircle(info, pos);
      tipp.Push(f);
    }
    tipp.Execute(DevBenchProgress);
    pass.End("MT: ", d.img);
  }
  DevTippPass pass(*this);
  kelm::NRandSeed(0);
  for (int j = 0; j < cfg.tippCircles; ++j) {
    kelm::CCircleInfo<TBpp32> info = DevTippCircleInfo(0);
    kelm::CCirclePos pos;
    DevTippNextCircle(side, cfg.tippCircleRadius, info, pos);
    kelm::FillCircle(&info, &d.img, pos);
    if (j % 100 == 0) kelm::CallbackPercent(DevBenchProgress, j, cfg.tippCircles);
  }
  pass.End("ST: ", d.img);
}

void TFormDevBench::Tipp6() {
  AddMemo(std::string());
  DevTippDest d(*this);
  // Dividing by 2.0 keeps the half pixel when the side is odd: 1001 gives 500.5.
  const kelm::CCirclePos pos{d.img.Width() / 2.0, d.img.Height() / 2.0, DevBenchConfig().tippCircle2Radius};
  // This pipeline lives to the end of the test.
  kelm::Tipp tipp(&d.img);
  {
    // The pipeline already exists when this pass starts, so its construction is not part of the
    // time, as it is in the other tests.
    DevTippPass pass(*this);
    kelm::TippFunc* f = tipp.CreateFunc();
    f->FillCircle(DevTippCircleInfo(0xFF00FF00u), pos);
    tipp.Push(f);
    tipp.Execute(DevBenchProgress);
    pass.End("Tipp: ", d.img);
  }
  // The image is cleared between the passes, outside the timing, and each pass has its own colour:
  // green, cyan, then yellow.
  d.img.Clear();
  {
    DevTippPass pass(*this);
    kelm::CCircleInfo<TBpp32> info = DevTippCircleInfo(0xFF00FFFFu);
    kelm::FillCircle(&info, &d.img, pos);
    pass.End("ST: ", d.img);
  }
  d.img.Clear();
  DevTippPass pass(*this);
  kelm::CCircleInfo<TBpp32> info = DevTippCircleInfo(0xFFFFFF00u);
  // The mask is created after the pass has started, so its setup counts towards the MT time.
  kelm::CMaskTexture8 mask;
  kelm::FillCircle_MT(&info, &d.img, pos, mask);
  pass.End("MT: ", d.img);
}

void TFormDevBench::Tipp7() {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // Needs no destination image and prints no figures; the memo gets a single line once all rounds
  // have returned.
  for (int i = 0; i < DevBenchConfig().tippLeakRuns; ++i) {
    kelm::TippLeakTest(32);
    kelm::TippLeakTest(8);
    kelm::TippLeakTest(1);
  }
  kelm::EndWaitCursor(cursor);
  AddMemo("Leak Test Done");
}

void TFormDevBench::ButtonTippClick() {
  // The cases follow the order of the entries in the combo box, so both have to change together.
  // With nothing selected Qt returns -1, which ends in default and does nothing.
  switch (ComboBoxTipp->currentIndex()) {
    case 0: Tipp1(); break;
    case 1: Tipp2(); break;
    case 2: Tipp3(); break;
    case 3: Tipp4(); break;
    case 4: Tipp5(); break;
    case 5: Tipp6(); break;
    case 6: Tipp7(); break;
    default: break;
  }
}
