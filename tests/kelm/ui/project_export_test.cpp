// Whole-project exports read back by programs we did not write: merged PSD files by ImageMagick's
// identify and Pillow, PNG by pngcheck and Pillow, JPEG by djpeg and Pillow; output names, the
// pages that take part, trimmed comic pages, and the pages a batch could not write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/python_oracle.h"
#include "../../support/requires.h"
#include "../../support/temp_folder.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_prop.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/file.h"
#include "kelm/base/numeric.h"
#include "kelm/base/run.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/ui/project_export.h"
#include "kelm/ui/project_output.h"
#include "kelm/ui/project_view.h"

namespace kelm {
namespace {

using velmio_test::TempFolder;

// A page document of w x h at 300 dpi: a 32-bit layer with a grey ramp over its left half;
// with comic, a comic page object of an A5 frame (a spread frame when spread).
bool ExportTestPage(const std::wstring& path, int w, int h, bool comic = false, bool spread = false) {
  CDizovEngineParam param;
  CDizovEngine engine(param);
  engine.Initialize(w, h);
  engine.SetDpiAndUpdate(300);
  int index = 0;
  CDizovLayer* layer = engine.AddLayer32(&index, false, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) {
      const uint8_t v = uint8_t((x + y) & 0xFF);
      layer->img32.PixelSet(x, y, TBpp32{v, v, v, 255});
    }
  layer->OnUpdate();
  if (comic) {
    CDizovLayer* vector = engine.AddLayerVector(nullptr, false, false);
    CDizovVector* v = vector->Vector().list.add(static_cast<int*>(nullptr));
    v->core = &engine;
    v->SetComic(L"page");
    v->prop.comic.SetA5();
    v->prop.comic.open = spread;
  }
  CVLISaveInfo info;
  return CDizovFileVLP::Save(&engine, path, &info);
}

bool ExportTestThumb(const CImage32* image, unsigned char** block, int* length) {
  return SaveJpegStream(image, 90, block, length);
}

// The file hook of the interrupted exports: counts writes; the write numbered exportStopAt (or,
// with exportStopAtSync, the sync before a replacement's rename) fails as a full disk would, or
// kills the process there when exportStopKills; with exportStopStep set, that commit step fails.
std::atomic<int> exportWrites{0};
int exportStopAt = 0;
bool exportStopAtSync = false;
bool exportStopKills = false;
TFileStep exportStopStep = TFileStep::kWrite;
bool ExportStopHook(TFileStep step, int64_t) {
  if (exportStopStep != TFileStep::kWrite) return step != exportStopStep;
  const bool stop = exportStopAtSync ? step == TFileStep::kSync && exportStopAt != 0
                                     : step == TFileStep::kWrite && ++exportWrites == exportStopAt;
  if (!stop) return true;
  if (exportStopKills) ::raise(SIGKILL);
  return false;
}

class ProjectExportTest : public ::testing::Test {
 protected:
  // Pages 1..5: 0001 (400 x 600), 0002 a spread (800 x 600) covering page 3, page 4 empty,
  // 0005 a comic page.
  void SetUp() override {
    ASSERT_TRUE(ExportTestPage(folder_.Wide("0001.vlp"), 400, 600));
    ASSERT_TRUE(ExportTestPage(folder_.Wide("0002.vlp"), 800, 600));
    ASSERT_TRUE(ExportTestPage(folder_.Wide("0005.vlp"), 1000, 1300, true));
    std::filesystem::create_directories(folder_.Path("out"));
    p_.InitProject();
    p_.SetPageNum(5);
    p_.width = 300;
    p_.height = 500;
    p_.nombre = false;
    p_.path = folder_.Wide("book.vlps");
    const wchar_t* names[] = {L"0001.vlp", L"0002.vlp", L"", L"", L"0005.vlp"};
    for (int i = 0; i < 5; ++i) p_.pages[size_t(i)].filename = names[i];
    p_.pages[1].spread = true;
    bool missing = false;
    p_.UpdateThumbnail(&missing);
    ASSERT_FALSE(missing);
    ASSERT_TRUE(p_.pages[4].comic);
    out_ = folder_.WidePrefix() + L"out/";
  }

  std::vector<int> Run(const TProjectExportOptions& o) {
    return CProjectExport(p_, nullptr).Run(out_, o, ExportTestThumb, TProgressCallback());
  }

  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_.Path("out")))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A Python script's standard output, with out set to the output folder.
  std::string Oracle(const std::string& body) {
    std::string out;
    const std::string script = "import subprocess, sys\nfrom PIL import Image\nout = '" + folder_.Utf8("out") +
                               "/'\n" + body;
    if (!velmio::testing_python::RunPython(script, &out)) return "failed";
    return out;
  }

  TempFolder folder_{"project_export"};
  CDizovProjectView p_;
  std::wstring out_;
};

TEST_F(ProjectExportTest, GreyPngPagesFittedAndNamed) {
  VELMIO_REQUIRE_PACKAGE("pngcheck", velmio::testing_deps::HaveProgram("pngcheck"));
  TProjectExportOptions o;
  o.format = TProjectExportOptions::kPng;
  o.grey = true;
  o.limitWidth = o.limitHeight = 800;
  o.first = 1;
  o.last = 5;
  EXPECT_TRUE(Run(o).empty());
  // The covered page 3 and the empty page 4 are not written.
  EXPECT_EQ(Written(), (std::vector<std::string>{"0001.png", "0002.png", "0005.png"}));
  const std::string sizes = Oracle(R"(
for n in ('0001', '0002', '0005'):
    subprocess.run(['pngcheck', '-q', out + n + '.png'], check=True)
    im = Image.open(out + n + '.png')
    print(n, im.mode, im.size[0], im.size[1])
)");
  // 400 x 600 is enlarged to 533 x 800; 1000 x 1300 untrimmed fits to 615 x 800.
  EXPECT_EQ(sizes, "0001 L 533 800\n0002 L 800 600\n0005 L 615 800\n");

  // Empty pages too, three-digit names: the empty page is blank at the project's page size.
  std::filesystem::remove_all(folder_.Path("out"));
  std::filesystem::create_directories(folder_.Path("out"));
  o.exportEmpty = true;
  o.fourDigits = false;
  o.first = 4;
  o.last = 4;
  EXPECT_TRUE(Run(o).empty());
  EXPECT_EQ(Written(), (std::vector<std::string>{"004.png"}));
  EXPECT_EQ(Oracle("im = Image.open(out + '004.png')\nprint(im.size, im.getextrema())\n"), "(480, 800) (255, 255)\n");
}

TEST_F(ProjectExportTest, ColourJpegAndTrimmedComicPages) {
  VELMIO_REQUIRE_PACKAGE("libjpeg-turbo-progs", velmio::testing_deps::HaveProgram("djpeg"));
  TProjectExportOptions o;
  o.format = TProjectExportOptions::kJpeg;
  o.grey = false;
  o.trim = true;
  o.limitWidth = o.limitHeight = 800;
  o.first = o.last = 5;
  EXPECT_TRUE(Run(o).empty());
  int fw = 0, fh = 0, factor = 0;
  TComicTemplate a5;
  a5.SetA5();
  ProjectTrimFrame(a5, 300, &fw, &fh, &factor);
  const NRECT fit = ProjectWebFit(fw, fh, 800, 800, factor);
  const std::string got = Oracle(R"(
subprocess.run(['djpeg', '-outfile', '/dev/null', out + '0005.jpg'], check=True)
im = Image.open(out + '0005.jpg')
print(im.format, im.mode, im.size[0], im.size[1])
)");
  EXPECT_EQ(got, "JPEG RGB " + std::to_string(fit.width) + " " + std::to_string(fit.height) + "\n");
  EXPECT_EQ(fit.height, 800);
  EXPECT_LT(fit.width, 615);  // the frame is narrower than the whole page
}

TEST_F(ProjectExportTest, MergedPsdPagesReadByOutsideTools) {
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("identify"));
  TProjectExportOptions o;
  o.format = TProjectExportOptions::kPsd;
  o.first = o.last = 1;
  for (bool grey : {true, false}) {
    SCOPED_TRACE(grey);
    o.grey = grey;
    EXPECT_TRUE(Run(o).empty());
    // The same page at its own size as PNG: both are the flattened page.
    TProjectExportOptions png = o;
    png.format = TProjectExportOptions::kPng;
    png.limitWidth = 400;
    png.limitHeight = 600;
    EXPECT_TRUE(Run(png).empty());
    const std::string got = Oracle(R"(
r = subprocess.run(['identify', '-format', '%w %h %[colorspace] %x\n', out + '0001.psd'], check=True,
                   capture_output=True, text=True).stdout.split('\n')
print(r[0].split()[0], r[0].split()[1], r[0].split()[2], round(float(r[0].split()[3])))
psd = Image.open(out + '0001.psd')
flat = Image.open(out + '0001.png').convert(psd.mode)
print(psd.mode, psd.size, psd.tobytes() == flat.tobytes())
)");
    const std::string mode = grey ? "L" : "RGB";
    EXPECT_EQ(got, std::string("400 600 ") + (grey ? "Gray" : "sRGB") + " 300\n" + mode + " (400, 600) True\n");
  }
}

TEST_F(ProjectExportTest, PagesThatFailAreReportedAfterTheBatch) {
  // Page 1 names a file that is not a page document, page 2 one that is damaged.
  std::filesystem::copy_file(folder_.Path("0001.vlp"), folder_.Path("notes.txt"));
  p_.pages[0].filename = L"notes.txt";
  {
    std::ofstream f(folder_.Path("0002.vlp"), std::ios::binary | std::ios::trunc);
    f << "not a document";
  }
  TProjectExportOptions o;
  o.format = TProjectExportOptions::kPng;
  o.first = 1;
  o.last = 5;
  EXPECT_EQ(Run(o), (std::vector<int>{1, 2}));
  EXPECT_EQ(Written(), (std::vector<std::string>{"0005.png"}));  // the batch went on
  // A folder that cannot be written fails every page and leaves no partial file behind.
  out_ = folder_.WidePrefix() + L"missing/";
  EXPECT_EQ(Run(o), (std::vector<int>{1, 2, 5}));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("missing")));
}

TEST_F(ProjectExportTest, InterruptedExportKeepsThePreviousFile) {
  // Each format writes page 1 once (the previous file), then again with other settings and is
  // stopped half-way: by a failing write, by a failing rename, and by a kill of the process.
  struct Case {
    const char* name;
    TProjectExportOptions::TFormat format;
    const char* file;
    bool atSync;  // libjpeg writes its own stream: stopped after its data, before the rename
  };
  const Case cases[] = {{"png", TProjectExportOptions::kPng, "0001.png", false},
                        {"jpeg", TProjectExportOptions::kJpeg, "0001.jpg", true},
                        {"psd", TProjectExportOptions::kPsd, "0001.psd", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.Path("out"));
    std::filesystem::create_directories(folder_.Path("out"));
    TProjectExportOptions o;
    o.format = c.format;
    o.first = o.last = 1;
    o.grey = false;
    o.limitWidth = o.limitHeight = 200;
    ASSERT_TRUE(Run(o).empty());
    const TempFolder::Bytes previous = folder_.Read(std::string("out/") + c.file);
    ASSERT_GT(previous.size(), 100u);
    o.grey = c.format != TProjectExportOptions::kJpeg;
    o.limitWidth = o.limitHeight = 800;
    exportWrites = 0;
    exportStopAt = 0;
    exportStopStep = TFileStep::kWrite;
    exportStopAtSync = c.atSync;
    const TFileHook kept = NSetFileHook(ExportStopHook);
    EXPECT_TRUE(Run(o).empty());  // counts the writes of a whole export
    const int whole = exportWrites.load();
    ASSERT_TRUE(c.atSync || whole > 1);
    // Restores the previous file for the next way of stopping.
    folder_.Write(std::string("out/") + c.file, previous);

    for (TFileStep step : {TFileStep::kWrite, TFileStep::kRename}) {
      exportWrites = 0;
      exportStopAt = c.atSync ? 1 : whole / 2;
      exportStopKills = false;
      exportStopStep = step;
      EXPECT_EQ(Run(o), (std::vector<int>{1}));
      EXPECT_EQ(folder_.Read(std::string("out/") + c.file), previous);
      EXPECT_EQ(Written(), (std::vector<std::string>{c.file}));  // no temporary behind
    }

    // Killed in the middle of its writes: only the killed process's temporary stays beside it.
    exportStopStep = TFileStep::kWrite;
    exportWrites = 0;
    exportStopKills = true;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      NSetMultiThread(false);
      Run(o);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    exportStopKills = false;
    exportStopAtSync = false;
    NSetFileHook(kept);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(folder_.Read(std::string("out/") + c.file), previous);
    const std::vector<std::string> names = Written();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], c.file);
    EXPECT_EQ(names[1].rfind(std::string(c.file) + ".tmp" + std::to_string(child) + "-", 0), 0u) << names[1];
    // The next export replaces the file whole.
    EXPECT_TRUE(Run(o).empty());
    EXPECT_NE(folder_.Read(std::string("out/") + c.file), previous);
  }
}

TEST_F(ProjectExportTest, PrintHandsEachPageOverAsOneGreyLayer) {
  // Each page that takes part comes as an engine of its size and resolution with one 8-bit
  // layer of densities: page 1's ramp pixel (x + y) & 255 at (10, 20) is grey 30, density 225;
  // its right half is white paper, density 0. A job that does not start fails its page.
  struct Seen {
    int w, h, dpi, layers, type, ramp, paper;
  };
  std::vector<Seen> seen;
  TProjectExportOptions o;
  o.first = 1;
  o.last = 5;
  const std::vector<int> failed = CProjectExport(p_, nullptr).Print(
      o,
      [&](CDizovEngine* e) {
        const CDizovLayer* l = e->LayerAt(0);
        seen.push_back({e->Width(), e->Height(), e->Dpi(), e->LayerNum(), int(l->Type()),
                        l->img8.PixelGet(10, 20).v, l->img8.PixelGet(e->Width() - 1, 20).v});
        return seen.size() != 2;
      },
      TProgressCallback());
  EXPECT_EQ(failed, (std::vector<int>{2}));
  ASSERT_EQ(seen.size(), 3u);  // pages 1, 2 and 5: the covered page 3 and the empty page 4 not
  const int w[3] = {400, 800, 1000}, h[3] = {600, 600, 1300};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(seen[k].w, w[k]);
    EXPECT_EQ(seen[k].h, h[k]);
    EXPECT_EQ(seen[k].dpi, 300);
    EXPECT_EQ(seen[k].layers, 1);
    EXPECT_EQ(seen[k].type, int(LAYER_8BPP));
    EXPECT_EQ(seen[k].ramp, 225);
    EXPECT_EQ(seen[k].paper, 0);
  }
}

TEST_F(ProjectExportTest, OverwriteQuestionLooksAtEveryPage) {
  TProjectExportOptions o;
  o.format = TProjectExportOptions::kPng;
  o.first = o.last = 1;
  const CProjectExport e(p_, nullptr);
  EXPECT_FALSE(e.AnyOutputExists(out_, o));
  // A JPEG of page 5, outside the range, counts for a web export but not for PSD.
  std::ofstream(folder_.Path("out/0005.jpg")) << "x";
  EXPECT_TRUE(e.AnyOutputExists(out_, o));
  o.format = TProjectExportOptions::kPsd;
  EXPECT_FALSE(e.AnyOutputExists(out_, o));
  o.fourDigits = false;
  std::ofstream(folder_.Path("out/003.psd")) << "x";
  EXPECT_TRUE(e.AnyOutputExists(out_, o));
  EXPECT_EQ(e.OutputPath(L"/o/", 7, TProjectExportOptions::kJpeg, true), L"/o/0007.jpg");
}

}  // namespace
}  // namespace kelm
