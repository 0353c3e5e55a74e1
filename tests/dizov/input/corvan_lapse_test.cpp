// The time-lapse recorder on a real canvas, its recordings read back by Pillow: which offers
// become frames, how long each plays, the frame size and the last picture with its bars.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_lapse.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "kelm/base/sys.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace kelm {
namespace {

// The tests drive a time-lapse recorder with a hand-moved clock, so the gap between two offered
// frames is exactly what the test adds to this counter. Each recording follows one path: paint the
// canvas, Begin, move the clock, Add, End, then replay the finished file through a Python script
// and compare what it reports. End has to come before the replay. The counter is shared by the
// tests and is not reset, so only differences between its values matter. Without Pillow the tests
// return early and check nothing.
std::atomic<uint64_t> gLapseNow{100000};
uint64_t LapseTick() { return gLapseNow.load(); }

// The member initialiser installs the fake clock and keeps the previous source, which the
// destructor puts back. Tests declare it ahead of the recorder and canvas, so those are destroyed
// while the fake clock is still in place.
struct LapseClock {
  TTickSource saved = SetTickSource(LapseTick);
  ~LapseClock() { SetTickSource(saved); }
};

struct LapsePlayed {
  int frames = 0, width = 0, height = 0;
  std::vector<int> durations;
  std::vector<std::string> pixels;  // "r,g,b,a" per asked point
};

// Runs lapse_oracle.py on the recording with the points as its arguments.
LapsePlayed LapsePlay(const std::string& path, const std::vector<std::pair<int, int>>& points) {
  // The script file is run as text, not as a program, so its arguments are supplied by a prologue
  // that assigns sys.argv. The raw string literal keeps backslashes in a path from being read as
  // escapes.
  std::string script = "import sys\nsys.argv = ['lapse_oracle.py', r'" + path + "'";
  for (const auto& [x, y] : points) script += ", '" + std::to_string(x) + "," + std::to_string(y) + "'";
  script += "]\n";
  std::ifstream oracle(VELMIO_TEST_DIR "/lapse_oracle.py");
  script.append(std::istreambuf_iterator<char>(oracle), std::istreambuf_iterator<char>());
  std::string out;
  velmio::testing_python::RunPython(script, &out);
  // If the script prints nothing, the counts stay zero and the vectors empty, so the comparisons
  // in the tests fail instead of reading stale values.
  LapsePlayed r;
  std::istringstream in(out);
  std::string word;
  while (in >> word) {
    if (word == "frames") in >> r.frames;
    if (word == "size") in >> r.width >> r.height;
    // The frame count bounds this loop, so the script has to print "frames" before "durations". A
    // short list ends the loop early through the failed read.
    if (word == "durations")
      for (int i = 0, d = 0; i < r.frames && in >> d; ++i) r.durations.push_back(d);
    if (word == "pixel") {
      int x, y;
      std::string c;
      in >> x >> y >> c;
      r.pixels.push_back(c);
    }
  }
  return r;
}

// Fills the half-open rectangle from (x0, y0) up to but not including (x1, y1), so 0, 0, 240, 160
// covers a 240 by 160 layer exactly. Colours are alpha, red, green, blue from the high byte down:
// 0xFFFF0000 is opaque red.
void LapsePaint(CorvanCanvas& c, int x0, int y0, int x1, int y1, uint32_t colour) {
  CDizovLayer* l = c.Core()->ActiveLayer();
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(colour));
  l->OnUpdate();
  c.Core()->PushEditID();
}

TEST(CorvanLapse, FramesOnlyForChangesAtMostFpsASecond) {
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  LapseClock clock;
  CorvanManager m;
  CorvanCanvas c(&m);
  c.Initialize(240, 160, 72);
  c.OnResize(240, 160);
  velmio_test::TempFolder dir("lapse_frames");
  CorvanLapse lapse;
  lapse.Begin(dir.Wide("rec.apng"), 100, 100, 5, true, false, true);
  gLapseNow += 1000;
  EXPECT_TRUE(lapse.Add(&c));
  LapsePaint(c, 0, 0, 240, 160, 0xFFFF0000u);
  // Five frames a second means one per 200 ms, so this offer is too early although the canvas has
  // changed.
  gLapseNow += 100;
  EXPECT_FALSE(lapse.Add(&c)) << "100 ms after a frame at 5 a second";
  // Exactly 200 ms after the last accepted frame is enough. The refused offer in between did not
  // restart the interval.
  gLapseNow += 100;
  EXPECT_TRUE(lapse.Add(&c));
  gLapseNow += 1000;
  EXPECT_FALSE(lapse.Add(&c)) << "an unchanged canvas adds no frame, whatever the interval";
  LapsePaint(c, 0, 0, 120, 160, 0xFF0000FFu);
  // Ten milliseconds is far below the interval, so only the force argument can get this frame in.
  gLapseNow += 10;
  EXPECT_TRUE(lapse.Add(&c, true, 1)) << "forced";
  EXPECT_TRUE(lapse.Add(&c, true, 2)) << "forced, nothing changed";
  lapse.End();
  const uint64_t size = lapse.Size();
  EXPECT_GT(size, 0u);
  lapse.End();
  EXPECT_EQ(lapse.Size(), size) << "a second end writes nothing";
  // A landscape canvas in a square frame: 100 x 66 centred, dark grey bars above and below.
  const LapsePlayed p = LapsePlay(dir.Utf8("rec.apng"), {{50, 5}, {50, 95}, {25, 50}, {75, 50}});
  EXPECT_EQ(p.frames, 5);
  EXPECT_EQ(p.width, 100);
  EXPECT_EQ(p.height, 100);
  // Four offers were accepted, and the recording holds one frame more, the last, shown for 1000
  // ms. The number passed with a forced frame multiplies the 200 ms interval: 1 gives 200 and 2
  // gives 400.
  EXPECT_EQ(p.durations, (std::vector<int>{200, 200, 200, 400, 1000}));
  ASSERT_EQ(p.pixels.size(), 4u);
  EXPECT_EQ(p.pixels[0], "32,32,32,255");
  EXPECT_EQ(p.pixels[1], "32,32,32,255");
  // The second paint covered canvas columns 0 to 119, half of 240, so the left half of the frame
  // is blue and the right half keeps the earlier red.
  EXPECT_EQ(p.pixels[2], "0,0,255,255");
  EXPECT_EQ(p.pixels[3], "255,0,0,255");
}

// The quality flag is the render's draft switch: a draft layer is recorded only with it.
TEST(CorvanLapse, QualityDecidesWhetherDraftLayersAreRecorded) {
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  LapseClock clock;
  velmio_test::TempFolder dir("lapse_quality");
  const struct {
    bool quality;
    const char* centre;
  } cases[] = {{true, "255,0,0,255"}, {false, "240,240,240,255"}};  // else the transparent paper's grey
  // Each case has its own canvas, recorder and file, and differs only in the last argument of
  // Begin. Canvas and frame are both square, so there are no bars and the point (8, 8) lies in the
  // picture.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.quality);
    CorvanManager m;
    CorvanCanvas canvas(&m);
    canvas.Initialize(32, 32, 72);
    canvas.OnResize(64, 64);
    LapsePaint(canvas, 0, 0, 32, 32, 0xFFFF0000u);
    canvas.Core()->ActiveLayer()->SetDraft(true);
    canvas.Core()->PushEditID();
    const std::string name = k.quality ? "hq.apng" : "lq.apng";
    CorvanLapse lapse;
    lapse.Begin(dir.Wide(name), 16, 16, 10, true, false, k.quality);
    gLapseNow += 1000;
    EXPECT_TRUE(lapse.Add(&canvas));
    lapse.End();
    const LapsePlayed p = LapsePlay(dir.Utf8(name), {{8, 8}});
    ASSERT_EQ(p.pixels.size(), 1u);
    EXPECT_EQ(p.pixels[0], k.centre);
  }
}

// One recorder makes all the recordings here, so the test also covers Begin after an earlier End.
TEST(CorvanLapse, SizesBarsAndAFileThatCannotOpen) {
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  LapseClock clock;
  CorvanLapse lapse;
  velmio_test::TempFolder dir("lapse_sizes");
  struct Case {
    int w, h, cw, ch;
    int frameW, frameH;
    std::pair<int, int> bar, picture;
  };
  // Requested sizes are held to the range 1 to 2048, so 4000 by 0 becomes 2048 by 1. In the second
  // case an 80 by 160 canvas scales to 30 by 60 inside 120 by 60, leaving 45 columns on each side.
  // A bar point of -1 means that no bar is checked.
  const Case cases[] = {
      {4000, 0, 64, 64, 2048, 1, {-1, -1}, {1024, 0}},
      {120, 60, 80, 160, 120, 60, {10, 30}, {60, 30}},   // portrait canvas: bars left and right
      {60, 120, 160, 80, 60, 120, {30, 10}, {30, 60}},   // landscape canvas: bars above and below
  };
  int k = 0;
  for (const Case& c : cases) {
    CorvanManager m;
    CorvanCanvas canvas(&m);
    canvas.Initialize(c.cw, c.ch, 72);
    canvas.OnResize(200, 200);
    LapsePaint(canvas, 0, 0, c.cw, c.ch, 0xFF00FF00u);
    const std::string name = "s" + std::to_string(k++) + ".apng";
    lapse.Begin(dir.Wide(name), c.w, c.h, 10, true, false, true);
    EXPECT_EQ(lapse.Width(), c.frameW);
    EXPECT_EQ(lapse.Height(), c.frameH);
    gLapseNow += 1000;
    EXPECT_TRUE(lapse.Add(&canvas));
    lapse.End();
    // The picture point goes first, so it is pixels[0] whether or not a bar point follows.
    std::vector<std::pair<int, int>> points = {c.picture};
    if (c.bar.first >= 0) points.push_back(c.bar);
    const LapsePlayed p = LapsePlay(dir.Utf8(name), points);
    EXPECT_EQ(p.frames, 2);
    EXPECT_EQ(p.width, c.frameW);
    EXPECT_EQ(p.height, c.frameH);
    EXPECT_EQ(p.durations, (std::vector<int>{100, 1000}));
    ASSERT_EQ(p.pixels.size(), points.size());
    EXPECT_EQ(p.pixels[0], "0,255,0,255");
    if (c.bar.first >= 0) {
      EXPECT_EQ(p.pixels[1], "32,32,32,255");
    }
  }
  // A file that cannot be created takes no frames, and its end writes nothing.
  CorvanManager m;
  CorvanCanvas canvas(&m);
  canvas.Initialize(32, 32, 72);
  lapse.Begin(dir.Wide("missing/folder/x.apng"), 50, 50, 5, true, false, true);
  gLapseNow += 1000;
  EXPECT_FALSE(lapse.Add(&canvas));
  // Forcing a frame overrides the interval and the change check, but not a file that failed to
  // open.
  EXPECT_FALSE(lapse.Add(&canvas, true, 1));
  lapse.End();
  // The same recorder has just finished three recordings, so zero also shows that their size does
  // not carry over.
  EXPECT_EQ(lapse.Size(), 0u);
}

}  // namespace
}  // namespace kelm
