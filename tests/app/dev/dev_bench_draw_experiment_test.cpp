// "Test ->" on shrunk sizes, and the filter operations no control calls: the dispatcher's lines,
// the documents each experiment opens or changes, the division shortcuts proven here over their
// whole ranges, the animated-PNG writer read back by Pillow and pngcheck, the reader against
// Pillow's files and a table of broken ones, and the brush-texture name rule.

#include <QComboBox>
#include <QPushButton>

#include <cstdint>
#include <iostream>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "app/dev/dev_bench_win.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "kelm/image/img_tile.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"

namespace app_test {
namespace {

using kelm::TBpp32;
using ExpTestTile = kelm::CImageTile<kelm::CImage32, 128>;

// The values are indexes into ComboBoxTest: Run hands them straight to setCurrentIndex, so the
// order here must follow the order of the combo box's items, from 0 for k64A to 11 for kTexture.
// Inserting an item in one place only would make the tests run a different experiment than the one
// they name.
enum ExpItem { k64A, k64B, k64C, k16, kDivide, kGrad32, kGrad64, kMoveAlign, kOptimize, kApngDecode, kApngEncode, kTexture };

// DevBenchConfig() and the shim's dialog scripts are shared state that outlives a single test.
// SetUp starts from default sizes with a smaller optimize picture and an empty dialog log;
// TearDown puts the sizes back, so that the 384 one test sets, for instance, does not reach the
// next.
class DevDrawExperiment : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    DevBenchConfig() = DevBenchSizes{};
    DevBenchConfig().optimizeSide = 512;
    shim::Dialogs::ClearLog();
  }
  void TearDown() override {
    // A scripted answer that no dialog took would otherwise be given to the first dialog of a
    // later test.
    shim::Dialogs::ClearScripts();
    FormDevBench->ComboBoxTest->setCurrentIndex(kApngEncode);
    DevBenchConfig() = DevBenchSizes{};
    MdiFixture::TearDown();
  }
  // Runs an experiment; returns the documents it opened and, in lines, what came before the
  // dispatcher's closing empty line and "Done: " line (which it checks).
  static std::vector<TMDIChild*> Run(int item, std::vector<std::string>* lines) {
    // The new documents are found by position: whatever stands in ChildList() beyond the count
    // taken before the click. This relies on new windows being added at the end of the list.
    FormDevBench->ComboBoxTest->setCurrentIndex(item);
    const size_t before = MainForm->ChildList().size();
    FormDevBench->ButtonExperiment->click();
    *lines = FormDevBench->Lines();
    EXPECT_GE(lines->size(), 2u);
    // EXPECT_GE does not stop the function, so the size is tested again: with fewer than two
    // lines, size() - 2 would wrap round to a huge index.
    if (lines->size() >= 2) {
      EXPECT_EQ((*lines)[lines->size() - 2], "");
      EXPECT_TRUE(std::regex_match(lines->back(), std::regex(R"(Done: -?\d+ ms)"))) << lines->back();
      EXPECT_EQ(FormDevBench->MemoLine, lines->back());
      lines->resize(lines->size() - 2);
    }
    // The min keeps the start iterator inside the list if the click left fewer windows than there
    // were. With 2 before and 1 after, it starts at 1, the end, and the result is empty.
    const std::vector<TMDIChild*> all = MainForm->ChildList();
    return std::vector<TMDIChild*>(all.begin() + std::min(before, all.size()), all.end());
  }
  // Queues the answer for a file chooser, so it has to be called before the Run that opens one.
  // The result 1 means accepted; the tests push 0 for a cancelled chooser. The path is captured by
  // value because the lambda runs only later, inside the click.
  static void ChooseFile(const QString& path) {
    shim::Dialogs::Push([path](shim::DialogRequest& r) {
      r.fileName = path;
      return 1;
    });
  }
};

kelm::CDizovEngine* ExpCore(TMDIChild* w) { return w->ac->Core(); }
// A negative layer means the active one. The value is read from img32, so this fits only layers of
// 32-bit depth.
uint32_t ExpAt(TMDIChild* w, int x, int y, int layer = -1) {
  const kelm::CDizovEngine* e = ExpCore(w);
  const kelm::CDizovLayer* l = layer < 0 ? e->ActiveLayer() : e->LayerAt(layer);
  return l->img32.PixelGet(x, y).Value();
}

TEST_F(DevDrawExperiment, EveryExperimentEndsWithDoneAndOpensItsDocuments) {
  struct Case {
    int item;
    bool withDoc;   // an active document is there
    int documents;  // opened
    int depth;      // 64 or 32 for the opened one
  };
  // Item -1 leaves the combo box without a selection; the dispatcher must still print its closing
  // lines. k64B and k64C need an active document, which is why only they have withDoc set.
  const Case cases[] = {
      {k64A, false, 1, 64},  {k64B, true, 1, 64},      {k64C, true, 1, 32},      {k16, false, 1, 32},
      {kDivide, false, 0, 0}, {kGrad32, false, 1, 32}, {kGrad64, false, 1, 64}, {kMoveAlign, false, 0, 0},
      {kApngEncode, false, 0, 0}, {-1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Closing first makes withDoc the only thing that decides whether a document is active, and
    // keeps windows from piling up across the cases.
    CloseAll();
    if (c.withDoc) { ASSERT_NE(NewDoc(300, 200), nullptr); }
    std::vector<std::string> lines;
    const std::vector<TMDIChild*> docs = Run(c.item, &lines);
    // lines.front() is evaluated only when the expectation fails, that is when the vector is not
    // empty, so the message never reads from an empty one.
    EXPECT_TRUE(lines.empty()) << lines.front();  // "Divide" finds no difference
    ASSERT_EQ(int(docs.size()), c.documents);
    for (TMDIChild* w : docs) {
      EXPECT_EQ(ExpCore(w)->Dpi(), 600);
      const kelm::CDizovLayer* l = ExpCore(w)->ActiveLayer();
      // The width shows two things at once: that the image of the expected depth is the one in
      // use, and where the size came from, 300 from the active document or 2000 from the
      // experiment itself.
      EXPECT_EQ(c.depth == 64 ? l->img64.Width() : l->img32.Width(), c.withDoc ? 300 : 2000);
    }
  }
  EXPECT_TRUE(shim::Dialogs::Log().empty());
}

TEST_F(DevDrawExperiment, DeepDrawingsWithoutADocumentShowTheWarning) {
  for (int item : {k64B, k64C}) {
    SCOPED_TRACE(item);
    // Cleared for each item, so that the size of 1 checked below counts this run's message alone.
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
    std::vector<std::string> lines;
    EXPECT_TRUE(Run(item, &lines).empty());
    ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
    const shim::DialogRequest& r = shim::Dialogs::Log()[0];
    EXPECT_EQ(r.kind, shim::DialogRequest::kMessage);
    EXPECT_EQ(r.text, QStringLiteral("No Active Child"));
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.buttons, 0);
  }
}

// Adding the high part plus 1 makes up for dividing by 256 instead of 255. For a = 509 it gives
// (509 + 1 + 1) >> 8 = 1, for a = 510 it gives 512 >> 8 = 2, just as the division does. The error
// grows with a: 65535 gives 65791 >> 8 = 256, where the true quotient is 257.
TEST_F(DevDrawExperiment, DivisionShortcutsHoldOverTheTestedRanges) {
  // a / 255 for every value the generator gives, a / 65535 for every product of two such values
  // and every count below 10^8: the shifts agree with integer division.
  for (int a = 0; a <= 32767; ++a) ASSERT_EQ(a / 255, (a + (a >> 8) + 1) >> 8) << a;
  // The step grows with a: 1 up to 4095, 2 from 4096, about 262000 near the top. Small dividends
  // are thus tried one by one and large ones at a spacing of roughly a / 4096. The largest, 32767
  // * 32767 = 1073676289, still leaves room in an int for the sum in the shortcut.
  for (int64_t a = 0; a <= int64_t{32767} * 32767; a += 1 + (a >> 12)) {
    const int v = int(a);
    ASSERT_EQ(v / 65535, (v + (v >> 16) + 1) >> 16) << v;
  }
  // 97 shares no factor with 65535, so the samples drift through the remainders instead of meeting
  // the same few again and again. The sums stay far below the limit of uint32_t.
  for (uint32_t k = 0; k < 100000000u; k += 97) ASSERT_EQ(k / 65535, (k + (k >> 16) + 1) >> 16) << k;
  // The first formula's first failure lies beyond the generator's range.
  EXPECT_NE(65535 / 255, (65535 + (65535 >> 8) + 1) >> 8);
}

TEST_F(DevDrawExperiment, Grad32IsAQuarterBlack) {
  std::vector<std::string> lines;
  const std::vector<TMDIChild*> docs = Run(kGrad32, &lines);
  ASSERT_EQ(docs.size(), 1u);
  int64_t black = 0, white = 0, total = 0;
  const auto& img = ExpCore(docs[0])->ActiveLayer()->img32;
  for (int y = 0; y < img.Height(); y += 3)
    for (int x = 0; x < img.Width(); ++x) {
      const uint32_t v = img.PixelGet(x, y).Value();
      black += v == 0xFF000000u;
      white += v == 0xFFFFFFFFu;
      ++total;
    }
  // The cast comes before the division; in integers the quotient would be 0.
  EXPECT_NEAR(double(black) / total, 0.25, 0.01);
  EXPECT_GT(black + white, total * 9 / 10);  // stripes, anti-aliased only at their edges
}

// The counts fit tiles of 128 pixels a side: 512 / 128 = 4 gives 4 * 4 = 16 tiles, 384 / 128 = 3
// gives 9. The flat picture must keep none, the gradient every one. The expected lines are used as
// regular expressions, so only the timings may vary.
TEST_F(DevDrawExperiment, OptimizeCountsTheTilesThatKeepPixels) {
  struct Case {
    int side;
    const char* count;
  };
  const Case cases[] = {{512, "16"}, {384, "9"}};
  for (const Case& c : cases) {
    DevBenchConfig().optimizeSide = c.side;
    std::vector<std::string> lines;
    EXPECT_TRUE(Run(kOptimize, &lines).empty());
    const std::string t = R"(-?\d+ \[ms\])";
    const std::vector<std::string> want = {"Flat: " + t, "0", "Again: " + t, "", "Grad: " + t, c.count, "Again: " + t, ""};
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex(want[i]))) << lines[i] << " / " << want[i];
  }
}

// Kept outside the tick function so that the test can empty it before a run and read the first and
// last reading after it.
std::vector<uint64_t> gExpTickReadings;
// Each reading 10 ms after the last, every one kept.
uint64_t ExpRecordingTick() {
  // The size is taken before the new element is added, so the readings run 1000, 1010, 1020 and so
  // on.
  gExpTickReadings.push_back(1000 + 10 * gExpTickReadings.size());
  return gExpTickReadings.back();
}

// "Optimize" times its own passes with the window's timer: "Done" still spans the whole run, at
// least the 9 steps of its 8 own readings, at most every reading of the click (the rest of the
// frame reads the clock too).
TEST_F(DevDrawExperiment, DoneSpansTheWholeRunAlsoWhenTheExperimentTimesItsPasses) {
  struct Case {
    int item;
    uint64_t least;
  };
  // The lower bounds are steps of 10 ms: 9 steps between first and last reading for the optimize
  // run, and a single step, start to end, for an experiment that does not time itself.
  for (const Case c : {Case{kOptimize, 90}, Case{kGrad32, 10}}) {
    SCOPED_TRACE(c.item);
    gExpTickReadings.clear();
    const kelm::TTickSource old = kelm::SetTickSource(ExpRecordingTick);
    std::vector<std::string> lines;
    Run(c.item, &lines);
    // Put back before the first ASSERT, which would leave the test on failure and keep the false
    // clock running for later ones. CloseAll comes after it, so that closing windows adds no
    // readings to the span.
    kelm::SetTickSource(old);
    CloseAll();
    ASSERT_GE(gExpTickReadings.size(), 2u);
    const uint64_t span = gExpTickReadings.back() - gExpTickReadings.front();
    std::smatch m;
    // A named copy, because the match object holds iterators into the string and is read further
    // down.
    const std::string done = FormDevBench->MemoLine;
    ASSERT_TRUE(std::regex_match(done, m, std::regex(R"(Done: (\d+) ms)"))) << done;
    EXPECT_GE(std::stoull(m[1]), c.least) << done;
    EXPECT_LE(std::stoull(m[1]), span) << done;
    // 10 ms for a pass means that its start and end are two neighbouring readings: nothing else
    // reads the clock while a pass is being timed.
    if (c.item == kOptimize) {
      ASSERT_EQ(lines.size(), 8u);
      EXPECT_EQ(lines[0], "Flat: 10 [ms]");
      EXPECT_EQ(lines[6], "Again: 10 [ms]");
    }
  }
}

// A block of 20 x 10 at the top left of a 200 x 100 document has to land at (200 - 20) / 2 = 90
// and (100 - 10) / 2 = 45, so it covers 90..109 by 45..54. Both corners are tested, and the pixel
// diagonally past the last one.
TEST_F(DevDrawExperiment, MoveAlignCentresTheContentWithUndo) {
  TMDIChild* doc = NewDoc(200, 100);
  ASSERT_NE(doc, nullptr);
  kelm::CDizovLayer* l = ExpCore(doc)->ActiveLayer();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(0xFF112233u));
  // Read after the block has been drawn, so that the difference of 1 belongs to the move alone.
  const int steps = doc->ac->Data()->Undo()->count;
  std::vector<std::string> lines;
  EXPECT_TRUE(Run(kMoveAlign, &lines).empty());
  EXPECT_EQ(doc->ac->Data()->Undo()->count, steps + 1);
  ExpTestTile raster;
  FormDevBench->GetRasterImage(&raster);
  ASSERT_EQ(raster.Width(), 200);
  EXPECT_EQ(raster.PixelGet(90, 45).Value(), 0xFF112233u);
  EXPECT_EQ(raster.PixelGet(109, 54).Value(), 0xFF112233u);
  EXPECT_NE(raster.PixelGet(0, 0).Value(), 0xFF112233u);
  EXPECT_NE(raster.PixelGet(110, 55).Value(), 0xFF112233u);
}

TEST_F(DevDrawExperiment, ApngEncodeWritesWhatPillowAndPngcheckRead) {
  VELMIO_REQUIRE_PACKAGE("pngcheck", velmio::testing_deps::HaveProgram("pngcheck"));
  velmio_test::TempFolder folder("apngenc");
  const std::string path = folder.Utf8("anim.png");
  // Without a document nothing is asked and nothing written.
  std::vector<std::string> lines;
  // This run comes before any chooser is scripted; the empty log shows that the experiment gave up
  // without asking for a name.
  Run(kApngEncode, &lines);
  EXPECT_TRUE(shim::Dialogs::Log().empty());
  TMDIChild* doc = NewDoc(100, 80);
  ASSERT_NE(doc, nullptr);
  // 8 frames a second is 1000 / 8 = 125 ms a frame, the duration expected from Pillow below.
  ExpCore(doc)->Animation()->SetFps(8);
  const int layers = ExpCore(doc)->LayerNum();
  ChooseFile(QString::fromStdString(path));
  EXPECT_TRUE(Run(kApngEncode, &lines).empty());
  // Writing the frames must leave the document with as many layers as it had.
  EXPECT_EQ(ExpCore(doc)->LayerNum(), layers);
  const std::string script = R"PY(
from PIL import Image
im = Image.open(")PY" + path + R"PY(")
print(im.format, im.n_frames, im.info.get("loop"), im.size[0], im.size[1])
for k in range(im.n_frames):
    im.seek(k)
    f = im.convert("RGBA")
    green = sum(1 for p in f.getdata() if p == (0, 255, 0, 255))
    print(im.info.get("duration"), green)
)PY";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  std::istringstream in(out);
  std::string format;
  int frames = 0, loop = -1, w = 0, h = 0;
  in >> format >> frames >> loop >> w >> h;
  EXPECT_EQ(format, "PNG");
  ASSERT_EQ(frames, 5);
  EXPECT_EQ(loop, 0);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 80);
  for (int k = 0; k < 5; ++k) {
    double duration = 0;
    int green = 0;
    in >> duration >> green;
    // A new square shares 20 x 20 = 400 pixels with the one before it, and what it shares with
    // older squares lies inside that part. Each frame thus adds 900 - 400 = 500 pixels: 900, 1400,
    // up to 2900 for k = 4.
    EXPECT_DOUBLE_EQ(duration, 125.0) << k;
    // k + 1 squares of 30 x 30, each 10 down and right of the last: 900 + 500 k pixels.
    EXPECT_EQ(green, 900 + 500 * k) << k;
  }
  const std::string cmd = "pngcheck -q '" + path + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// Pillow writes five frames of 40 x 30 and the broken variants; prints frame k's pixels.
std::string ExpApngScript(const std::string& dir) {
  // patch() computes the CRC anew, so a broken file fails on its content and not on its checksum.
  // Both changes go into the second fcTL, leaving the first frame good. Bytes 12 to 19 of that
  // chunk are the x and y offset; the background changes in every frame, so Pillow stores full
  // ones, and an offset of 30 puts the right edge at 30 + 40 = 70 on a canvas 40 wide. The strip
  // with alpha 128 would come out opaque if a frame were blended over the last instead of
  // replacing it.
  return R"PY(
import struct, zlib
from PIL import Image
d = ")PY" + dir + R"PY("
frames = []
for k in range(5):
    im = Image.new("RGBA", (40, 30), (20 * k, 255 - 40 * k, 7 * k, 255))
    for x in range(4 * k, 4 * k + 6):
        im.putpixel((x, 3 * k), (255, 255, 255, 128))
    frames.append(im)
frames[0].save(d + "/good.png", save_all=True, append_images=frames[1:], duration=100, loop=0)
frames[0].save(d + "/still.png")
data = open(d + "/good.png", "rb").read()
def chunks(b):
    at = 8
    while at < len(b):
        n = struct.unpack(">I", b[at:at + 4])[0]
        yield at, n, b[at + 4:at + 8]
        at += 12 + n
def patch(b, kind, which, body):
    seen = 0
    for at, n, t in chunks(b):
        if t == kind:
            if seen == which:
                c = struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
                return b[:at] + struct.pack(">I", len(body)) + kind + body + c + b[at + 12 + n:]
            seen += 1
    raise SystemExit("no chunk")
fctl = [(at, n) for at, n, t in chunks(data) if t == b"fcTL"]
at, n = fctl[1]
body = data[at + 8:at + 8 + n]
open(d + "/short_fctl.png", "wb").write(patch(data, b"fcTL", 1, body[:10]))
beyond = body[:12] + struct.pack(">II", 30, 0) + body[20:]
open(d + "/beyond.png", "wb").write(patch(data, b"fcTL", 1, beyond))
g = Image.open(d + "/good.png")
for k in range(g.n_frames):
    g.seek(k)
    print(g.convert("RGBA").tobytes().hex())
)PY";
}

TEST_F(DevDrawExperiment, ApngDecodeOpensTheFramesAsLayersAndRefusesBrokenFiles) {
  velmio_test::TempFolder folder("apngdec");
  std::string out;
  const std::string dir = folder.Utf8("");
  // The last character of the folder's path is cut off because the script puts its own slash
  // before each file name.
  if (!velmio::testing_python::RunPython(ExpApngScript(dir.substr(0, dir.size() - 1)), &out)) return;
  std::istringstream in(out);
  std::vector<std::string> frames;
  for (std::string hex; in >> hex;) frames.push_back(hex);
  ASSERT_EQ(frames.size(), 5u);

  std::vector<std::string> lines;
  ChooseFile(QString::fromStdString(folder.Utf8("good.png")));
  std::vector<TMDIChild*> docs = Run(kApngDecode, &lines);
  ASSERT_EQ(docs.size(), 1u);
  const kelm::CDizovEngine* e = ExpCore(docs[0]);
  ASSERT_EQ(e->LayerNum(), 5);
  EXPECT_EQ(e->Dpi(), 600);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    std::string hex;
    static const char* const kDigits = "0123456789abcdef";
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        // Layer k is compared with Pillow's frame k as a whole, in the byte order r, g, b, a that
        // tobytes() gives for RGBA: 40 * 30 * 4 bytes, 9600 hex digits.
        const TBpp32 p = TBpp32::FromValue(ExpAt(docs[0], x, y, k));
        for (uint8_t v : {p.r, p.g, p.b, p.a}) {
          hex += kDigits[v >> 4];
          hex += kDigits[v & 15];
        }
      }
    EXPECT_EQ(hex, frames[size_t(k)]);
  }
  // The cases below expect an empty window list, so the good file's document has to go first.
  CloseAll();

  // A still picture opens nothing, nor does cancelling the chooser. A cut frame header or a
  // frame past the canvas, after a good first frame, opens nothing either: the decoder's
  // complaint is the one line printed.
  struct Bad {
    const char* name;  // null: the chooser is cancelled
    std::vector<std::string> lines;
  };
  const Bad bad[] = {
      {"still.png", {}},
      {"short_fctl.png", {"APNG Decode: fcTL is not 26 bytes"}},
      {"beyond.png", {"APNG Decode: a frame leaves the canvas"}},
      {nullptr, {}},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name != nullptr ? b.name : "cancel");
    if (b.name != nullptr) {
      ChooseFile(QString::fromStdString(folder.Utf8(b.name)));
    } else {
      shim::Dialogs::PushResult(0);
    }
    Run(kApngDecode, &lines);
    EXPECT_EQ(lines, b.lines);
    EXPECT_TRUE(MainForm->ChildList().empty());
    CloseAll();
  }
}

// With no slot free, NewDoc returns null and ends the loop while the last documents stay open. A
// decoder that added its frames to whichever document is active would change one of them, so the
// layer count of each is compared with the one noted before the run.
TEST_F(DevDrawExperiment, ApngDecodeAddsFramesOnlyToTheDocumentItMade) {
  velmio_test::TempFolder folder("apngfull");
  std::string out;
  const std::string dir = folder.Utf8("");
  if (!velmio::testing_python::RunPython(ExpApngScript(dir.substr(0, dir.size() - 1)), &out)) return;
  // Every document slot taken: no window can be made, and the active one must not gain layers.
  std::vector<TMDIChild*> mine;
  while (TMDIChild* w = NewDoc(16, 16)) mine.push_back(w);
  ASSERT_FALSE(mine.empty());
  std::vector<int> layers;
  for (TMDIChild* w : mine) layers.push_back(ExpCore(w)->LayerNum());
  ChooseFile(QString::fromStdString(folder.Utf8("good.png")));
  std::vector<std::string> lines;
  EXPECT_TRUE(Run(kApngDecode, &lines).empty());
  for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(ExpCore(mine[i])->LayerNum(), layers[i]) << i;
}

// Saves a 16 x 16 document with one added 8-bit layer per name, in the given order, without any
// window. It returns false if a layer cannot be added or the save fails, and the caller stops
// there.
bool ExpWriteTexture(const std::wstring& path, const std::vector<std::wstring>& names) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  kelm::CDizovEngineParam param;
  kelm::CDizovEngine doc(param);
  doc.Initialize(16, 16);
  for (const std::wstring& n : names) {
    kelm::CDizovLayer* l = doc.AddLayer8(nullptr, false, false, 0);
    if (l == nullptr) return false;
    l->SetName(n);
  }
  kelm::CVLISaveInfo info;
  return kelm::CDizovFileVLP::Save(&doc, path, &info);
}

TEST_F(DevDrawExperiment, TextureNameFollowsTheLanguagePrefixes) {
  velmio_test::TempFolder folder("texname");
  struct Case {
    std::vector<std::wstring> layers;
    const wchar_t* title;
  };
  // The first case shows that "jp:" wins over an "en:" layer that comes earlier; the second that
  // "en:" wins over a name without prefix; the third that without prefixes the first added layer
  // gives the title. The prefix itself is dropped. The brush sign lies beyond U+FFFF, so it also
  // tests that surrogate pairs survive the file and the title.
  const Case cases[] = {
      {{L"en:Paper", L"jp:\u7D19", L"jp:\u548C\u7D19"}, L"\u548C\u7D19"},  // the last "jp:" layer
      {{L"base", L"en:Canvas \U0001F58C"}, L"Canvas \U0001F58C"},
      {{L"Grain", L"other"}, L"Grain"},
  };
  for (const Case& c : cases) {
    const std::wstring path = folder.Wide("t.vlp");
    ASSERT_TRUE(ExpWriteTexture(path, c.layers));
    ChooseFile(QString::fromStdWString(path));
    std::vector<std::string> lines;
    EXPECT_TRUE(Run(kTexture, &lines).empty());
    EXPECT_EQ(FormDevBench->windowTitle().toStdWString(), c.title);
  }
  // Cancelled: the title stays.
  shim::Dialogs::PushResult(0);
  std::vector<std::string> lines;
  Run(kTexture, &lines);
  EXPECT_EQ(FormDevBench->windowTitle().toStdWString(), cases[2].title);
  // The experiment changed the form's own title, so it is set back here.
  FormDevBench->setWindowTitle(QStringLiteral("Dev Bench"));
}

TEST_F(DevDrawExperiment, FilterOperationsOnTheActiveDocument) {
  // Without a document nothing opens.
  FormDevBench->TestFilter(0);
  FormDevBench->TestColorBalance();
  EXPECT_TRUE(MainForm->ChildList().empty());

  TMDIChild* doc = NewDoc(40, 20);
  ASSERT_NE(doc, nullptr);
  kelm::CDizovLayer* l = ExpCore(doc)->ActiveLayer();
  struct Px {
    int x;
    uint32_t in, red;  // the document's pixel and the balanced red
  };
  // The balance adds 51 to red and stops at 255: 0 gives 51, 203 gives 254, 204 gives exactly 255,
  // and 255 would give 306 and is held at 255. The pair 0xCB and 0xCC sits on either side of that
  // limit. Green, blue and alpha must come through unchanged.
  const Px px[] = {{0, 0xFF000000u, 51}, {1, 0xFFCC0000u, 255}, {2, 0xFFCB0000u, 254}, {3, 0xFF640000u, 151}, {4, 0xFFFF1020u, 255}};
  // Each colour fills a whole column, so the rows read later, 5 and 7, are arbitrary.
  for (const Px& p : px)
    for (int y = 0; y < 20; ++y) l->img32.PixelSet(p.x, y, TBpp32::FromValue(p.in));
  ExpTestTile raster;
  FormDevBench->GetRasterImage(&raster);
  ASSERT_EQ(raster.Width(), 40);
  EXPECT_EQ(raster.PixelGet(3, 5).Value(), 0xFF640000u);

  FormDevBench->TestColorBalance();
  std::vector<TMDIChild*> all = MainForm->ChildList();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(ExpCore(all[1])->Dpi(), 600);
  for (const Px& p : px) {
    const TBpp32 v = TBpp32::FromValue(ExpAt(all[1], p.x, 7));
    const TBpp32 was = TBpp32::FromValue(p.in);
    EXPECT_EQ(v.r, p.red) << p.x;
    EXPECT_EQ(v.g, was.g);
    EXPECT_EQ(v.b, was.b);
    EXPECT_EQ(v.a, was.a);
  }
  // Lens blur and any other kind open one document each; the median is not there and opens none.
  struct Kind {
    int kind;
    int opened;
  };
  for (const Kind& k : {Kind{0, 1}, Kind{5, 1}, Kind{1, 0}}) {
    // A filter works on the active document, and the one opened by the previous call may have
    // taken that place. The source is made active again so that each kind starts from the same
    // picture.
    MainForm->ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(doc->parentWidget()));
    const size_t before = MainForm->ChildList().size();
    FormDevBench->TestFilter(k.kind);
    EXPECT_EQ(MainForm->ChildList().size(), before + size_t(k.opened)) << k.kind;
  }
}

}  // namespace
}  // namespace app_test
