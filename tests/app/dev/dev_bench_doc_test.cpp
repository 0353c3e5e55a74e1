// The Dev Bench buttons that measure the open document, save and import packed documents, run
// the library's self-tests and time large allocations: what each prints without and with a
// document, what it opens, what it leaves as it found it, and the packed files checked by a
// small reader of our own in Python.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/dev/dev_bench_doc_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/windows/brush/form_brush.h"
#include "dizov/diag/debug_image.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/charcode.h"
#include "kelm/base/filepath.h"
#include "kelm/base/random.h"
#include "kelm/base/release_freed_memory.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/one_layer_doc.h"
#include "tests/support/requires.h"
#include "tests/support/resident_memory.h"

namespace app_test {
namespace {

// Runs the bench's buttons with small workloads. The sizes in DevBenchConfig(), the tick source
// and the dumper are state outside the fixture object, so what a test or SetUp changes there has
// to be undone before the next test.
class DevBenchDoc : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    DevBenchConfig().threadJobs = 40;
    DevBenchConfig().layerAddSimSide = 1000;
    DevBenchConfig().strokeMaterialCycles = 1000;
  }
  // A failed ASSERT leaves the test body before its own restoring lines, so the tick source, the
  // dumper and the bench sizes are put back here as well, ahead of the base class taking the
  // windows down.
  void TearDown() override {
    kelm::SetTickSource(nullptr);
    kelm::CDizovDebugImage::SetEnabled(false);
    DevBenchConfig() = DevBenchSizes{};
    MdiFixture::TearDown();
  }
  // Returns the whole memo after the press, not just what the press added. click() runs the
  // handler before it returns, so the lines are complete. Tests put a line "left" in first:
  // whether it is still there tells a button that clears the memo from one that appends.
  static std::vector<std::string> Click(QPushButton* b) {
    b->click();
    return FormDevBench->Lines();
  }
  // The result is UTF-8, so calls that take a wide path convert it with utf8_to_unicode.
  static std::string Path(const QString& name) {
    return (QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(name)).toStdString();
  }
  // The next chooser answers with path (an open or save chooser alike).
  static void Choose(const std::string& path) {
    // The answer waits in the queue until a button opens a dialog, by when the caller's string may
    // be gone, hence the capture by value. Returning 1 accepts the chooser; the cancelled cases
    // push 0 instead.
    shim::Dialogs::Push([path](shim::DialogRequest& r) {
      r.fileName = QString::fromStdString(path);
      return 1;
    });
  }
};

// A document of every kind the compositor treats apart, made through the engine's own calls:
// 32-, 8- and 1-bit layers, a folder holding a layer, a clipping layer, multiply and screen
// layers, a hidden layer and (when asked) a vector layer with one visible object.
TMDIChild* DevDocRich(int w, int h, bool withVector) {
  // The bottom layer is asked for as 32-bit because DevDocPixels reads layer 0 through img32. A
  // null result is passed on, and the tests stop on it with ASSERT_NE.
  TMDIChild* doc = MainForm->CreateDocument(w, h, 350, kelm::LAYER_32BPP, false, 0, -1);
  if (doc == nullptr) return nullptr;
  kelm::CDizovEngine* e = doc->ac->Core();
  AddOnlyLayer(e, 8, 5, 5, w / 2, h / 2);
  AddOnlyLayer(e, 1, 20, 10, w / 2, h / 3);
  kelm::CDizovLayer* member = AddOnlyLayer(e, 32, 0, 0, w, h / 2);
  // The folder is made after the layer it will hold and has no area of its own. The link goes by
  // ID, so it can be set only once both exist, and the parent indexes are updated after that.
  kelm::CDizovLayer* folder = AddOnlyLayer(e, 0, 0, 0, 0, 0);
  member->SetParentID(folder->ID());
  e->UpdateLayerParentIndex();
  AddOnlyLayer(e, 32, 10, 30, w / 3, h / 3)->SetClipping(true);
  AddOnlyLayer(e, 32, 40, 0, w / 2, h)->SetMode(kelm::BLEND_MUL);
  AddOnlyLayer(e, 32, 0, 60, w, h / 4)->SetMode(kelm::BLEND_SCREEN);
  AddOnlyLayer(e, 32, 0, 0, w, h)->SetVisible(false);
  if (withVector) {
    int index = 0;
    kelm::CDizovLayer* v = e->AddLayerVector(&index, false, false);
    kelm::CDizovVector* o = e->AddVector(v, v->Vector().AddIndex());
    // The rectangle is set before the buffer is updated, so the update works from the object at
    // its final place.
    o->SetRect(4, 4, 30, 20);
    v->UpdateVectorBuffer();
  }
  AddOnlyLayer(e, 32, 3, 3, w - 6, h - 6);
  return doc;
}

// The document buttons act on the active child, so a test that has opened other windows calls this
// before the next press. Events are drained so that whatever follows an activation has run by
// then. A document whose parent is no QMdiSubWindow would give a null cast, and
// setActiveSubWindow(nullptr) leaves no window active.
void DevDocActivate(TMDIChild* doc) {
  MainForm->ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(doc->parentWidget()));
  QCoreApplication::processEvents();
}

// Closes every document window but doc, without their questions, and makes doc active again.
void DevDocOnly(TMDIChild* doc) {
  for (TMDIChild* c : MainForm->ChildList()) {
    if (c == doc) continue;
    // Both signs of unsaved work, the flag and the undo change count, are cleared before the
    // close. A save question here would otherwise take an answer queued for the test's own dialog.
    c->changedOutsideUndo = false;
    c->ac->Data()->Undo()->changeCount = 0;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(c->parentWidget())) sub->close();
  }
  // processEvents() does not by itself deliver deferred deletions posted at this loop level, so
  // they are sent explicitly. After this the closed windows are gone from the counts the next step
  // of a test makes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  DevDocActivate(doc);
}

// The index of the first layer of a kind.
int DevDocFirst(const kelm::CDizovEngine* e, kelm::TLayerType type) {
  for (int i = 0; i < e->LayerNum(); ++i)
    if (e->LayerAt(i)->Type() == type) return i;
  // No layer of that kind; the caller has to check for -1 before it indexes with the result.
  return -1;
}

// Layer 0's pixels row by row as 32-bit values. The list does not carry width and height, so equal
// lists mean equal pictures only where the sizes are known to agree.
std::vector<uint32_t> DevDocPixels(TMDIChild* doc) {
  const kelm::CDizovLayer* l = doc->ac->Core()->LayerAt(0);
  std::vector<uint32_t> all;
  for (int y = 0; y < l->Height(); ++y)
    for (int x = 0; x < l->Width(); ++x) all.push_back(l->img32.PixelGet(x, y).Value());
  return all;
}

// Runs a Python program on /usr/bin/python3 (where Pillow lives); its output, or "FAILED: ...".
std::string DevDocPython(const char* program, const QStringList& args) {
  QProcess py;
  // Standard error is joined to the output, so a Python traceback ends up in the text returned and
  // in the failure message of the test.
  py.setProcessChannelMode(QProcess::MergedChannels);
  py.start("/usr/bin/python3", QStringList{"-c", program} + args);
  // waitForFinished() is false after 60 seconds and also when the interpreter could not be
  // started; a failed Python assert ends with a non-zero exit code. All three therefore come back
  // as "FAILED: " and what was printed.
  if (!py.waitForFinished(60000) || py.exitCode() != 0)
    return "FAILED: " + QString::fromLocal8Bit(py.readAll()).toStdString();
  return QString::fromLocal8Bit(py.readAll()).toStdString();
}

// The packed file read by our own rules: the 20-byte header, then "PAC " entries to the end,
// each 132 bytes of header and its stored bytes; prints the entry names, one a line.
const char* const kDevVlpReader = R"PY(
import struct, sys, zlib
d = open(sys.argv[1], 'rb').read()
assert d[:8] == b'vlipack\0', 'magic'
reserved, dlen, blen = struct.unpack('<III', d[8:20])
assert reserved == 0 and 20 + dlen + blen == len(d), 'lengths'
p = 20 + dlen
while p < len(d):
    assert d[p:p+4] == b'PAC ', 'entry tag'
    es, st, ss, us = struct.unpack('<IIII', d[p+4:p+20])
    assert es == 132 + ss and p + es <= len(d), 'entry size'
    data = d[p+132:p+132+ss]
    assert len(zlib.decompress(data)) == us if st == 1 else (st == 0 and us == ss), 'storage'
    print(d[p+68:p+132].split(b'\0')[0].decode())
    p += es
)PY";

std::set<std::string> DevVlpEntries(const std::string& path) {
  const std::string out = DevDocPython(kDevVlpReader, {QString::fromStdString(path)});
  // The check does not stop the function: after a failure the error text is split into lines like
  // a list of names, and the caller's comparison fails too.
  EXPECT_EQ(out.rfind("FAILED", 0), std::string::npos) << out;
  std::set<std::string> names;
  size_t at = 0;
  // Splits at line ends: "a\nb\n" gives "a" at 0 and "b" at 2, then at is 4, the size, and the
  // loop ends. A last line without its newline makes end npos; the break is needed there, because
  // npos + 1 wraps to 0 and the loop would start over.
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    names.insert(out.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return names;
}

// The entries that hold a layer's pixels.
std::set<std::string> DevVlpImages(const std::set<std::string>& names) {
  // regex_match takes the whole name: "layer3img" is kept, while a name with anything before or
  // after that pattern is not.
  std::set<std::string> images;
  for (const std::string& n : names)
    if (std::regex_match(n, std::regex("layer\\d+img"))) images.insert(n);
  return images;
}

// Each button is pressed with "left" in the memo and no document open. An empty list means the
// button cleared the memo and printed nothing, {"left"} that it did not touch the memo, and the
// two UV buttons replace the line by their message.
TEST_F(DevBenchDoc, WithoutADocumentEachButtonDoesWhatItsTestSays) {
  struct Case {
    QPushButton* TFormDevBench::*button;
    std::vector<std::string> lines;  // "left" stands for the line left from before
  };
  const Case cases[] = {
      {&TFormDevBench::ButtonUV, {"No Active Child"}},
      {&TFormDevBench::ButtonUV2, {"No Active Child"}},
      {&TFormDevBench::ButtonRaster2, {}},
      {&TFormDevBench::ButtonRasterBench, {}},
      {&TFormDevBench::ButtonViewCache, {}},
      {&TFormDevBench::ButtonUpdateView, {}},
      {&TFormDevBench::ButtonUpdateViewDirty, {}},
      {&TFormDevBench::ButtonVectorBuffer, {}},
      {&TFormDevBench::ButtonLayerClip, {}},
      {&TFormDevBench::ButtonLayerBytes, {"left"}},
      {&TFormDevBench::ButtonDump, {"left"}},
  };
  int opened = 0;
  auto saved = TFormBrush::OpenFolderHook();
  // Counts the requests to open a folder in place of opening one. The dump button makes such a
  // request when a document is open, so the count of 0 at the end shows that it stops before that
  // without one.
  TFormBrush::OpenFolderHook() = [&opened](const std::wstring&) { ++opened; };
  for (const Case& c : cases) {
    QPushButton* b = FormDevBench->*c.button;
    SCOPED_TRACE(b->text().toStdString());
    FormDevBench->ClearMemo();
    FormDevBench->AppendLine("left");
    EXPECT_EQ(Click(b), c.lines);
    EXPECT_TRUE(MainForm->ChildList().empty());
  }
  // The packed tests need a document before they ask for a file.
  for (QAction* item : {FormDevBench->ItemVlpSaveAll, FormDevBench->ItemVlpSaveDiff, FormDevBench->ItemVlpImportDiff,
                        FormDevBench->ItemVlpSaveFast}) {
    FormDevBench->ClearMemo();
    FormDevBench->AppendLine("left");
    shim::Dialogs::ClearLog();
    item->trigger();
    EXPECT_TRUE(shim::Dialogs::Log().empty()) << item->text().toStdString();
    // ItemVlpSaveFast clears the memo before it looks for a document, so "left" is gone; the other
    // three return with the line still there.
    EXPECT_EQ(FormDevBench->Lines().size(), item == FormDevBench->ItemVlpSaveFast ? 0u : 1u);
  }
  // The hook outlives this test and holds a reference to the local counter, so it must be put back
  // before the function returns.
  TFormBrush::OpenFolderHook() = saved;
  EXPECT_EQ(opened, 0);
}

// The lines are patterns, since the times differ at each run, and windows is the number of result
// documents a press opens. After each button the source document must have its layers and empty
// undo list as before; its bottom layer's pixels are compared once at the end.
TEST_F(DevBenchDoc, DocumentButtonsPrintTheirLinesAndOpenTheirResults) {
  const std::string t = "(-?\\d+) \\[ms\\]";
  struct Case {
    QPushButton* TFormDevBench::*button;
    std::vector<std::string> lines;
    size_t windows;
  };
  // The pattern accepts any of the three sizes on each line, so the order of the sizes is not
  // proved by the text; the check of the windows' sides further down covers it.
  const std::string cache = "GetViewCache (2048|1024|512): " + t;
  // "Bad Test Data" for ButtonUV2 depends on the vector layer asked for below.
  // SwitchesComeBackAsTheyWere presses the same button on a document without one and gets its two
  // labelled steps.
  const Case cases[] = {
      {&TFormDevBench::ButtonRaster2, {"Rasterize2: " + t}, 1},
      {&TFormDevBench::ButtonRasterBench,
       {"Rasterize: " + t, "Rasterize Fast: " + t, "Rasterize2: " + t, "ViewDraw Rasterize: " + t},
       4},
      {&TFormDevBench::ButtonViewCache,
       {"Multi Thread", cache, cache, cache, "", "Single Thread", cache, cache, cache, ""},
       6},
      {&TFormDevBench::ButtonUpdateView, {"UpdateView: " + t}, 0},
      {&TFormDevBench::ButtonUpdateViewDirty, {"UpdateViewDirty: " + t}, 0},
      {&TFormDevBench::ButtonVectorBuffer, {"UpdateVectorBuffer: " + t, "UpdateVectorBuffer Old: " + t}, 0},
      {&TFormDevBench::ButtonLayerClip,
       {"Clip Size: \\d+ \\[MB\\]", "Folder Size: \\d+ \\[MB\\]", "Layer Num: \\d+"},
       0},
      {&TFormDevBench::ButtonUV,
       {"merged: -?\\d+ ms", "no cache: -?\\d+ ms", "cached: -?\\d+ ms", "no cache \\(MT\\): -?\\d+ ms",
        "cached \\(MT\\): -?\\d+ ms"},
       0},
      {&TFormDevBench::ButtonUV2, {"Bad Test Data"}, 0},
  };
  TMDIChild* doc = DevDocRich(300, 200, true);
  ASSERT_NE(doc, nullptr);
  const int layers = doc->ac->Core()->LayerNum();
  const std::vector<uint32_t> pixels = DevDocPixels(doc);
  for (const Case& c : cases) {
    QPushButton* b = FormDevBench->*c.button;
    SCOPED_TRACE(b->text().toStdString());
    // None of the expected lists contains "left", so the count of lines also proves that each of
    // these buttons clears the memo first.
    FormDevBench->AppendLine("left");
    DevDocActivate(doc);
    const std::vector<std::string> lines = Click(b);
    // Must stop the test on a mismatch, since the loop after it indexes c.lines by the position in
    // lines.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex(c.lines[i]))) << lines[i];
    std::vector<TMDIChild*> children = MainForm->ChildList();
    // The extra one is the source document itself, which stays open beside the results.
    EXPECT_EQ(children.size(), c.windows + 1);
    if (c.button == &TFormDevBench::ButtonViewCache) {
      // Each window shows a copy of one render, within the size asked for.
      const int sides[] = {2048, 1024, 512, 2048, 1024, 512};
      // Child 0 is the source, so child i belongs to the size at i - 1. The six windows are the
      // three sizes with threads and then the three without: child 4 is checked against sides[3],
      // 2048 again.
      for (size_t i = 1; i < children.size(); ++i) {
        const kelm::CDizovEngine* e = children[i]->ac->Core();
        EXPECT_LE(std::max(e->Width(), e->Height()), sides[i - 1]);
        EXPECT_GT(e->Width(), 0);
      }
    }
    // Closes the results before the next button, so that its window count starts from the source
    // document alone.
    DevDocOnly(doc);
    EXPECT_EQ(doc->ac->Core()->LayerNum(), layers);
    EXPECT_EQ(doc->ac->Data()->Undo()->count, 0);
  }
  EXPECT_TRUE(DevDocPixels(doc) == pixels);
}

// The buttons measured here work with threads and cache both on and off. Running them from all
// four starting states catches one that leaves a fixed value behind, because that value is wrong
// in at least one of the states.
TEST_F(DevBenchDoc, SwitchesComeBackAsTheyWere) {
  TMDIChild* doc = DevDocRich(260, 140, false);
  ASSERT_NE(doc, nullptr);
  kelm::CDizovEngineMerged* merged = doc->ac->Core()->Merged();
  for (const bool threads : {true, false}) {
    for (const bool cache : {true, false}) {
      SCOPED_TRACE(std::to_string(threads) + std::to_string(cache));
      kelm::NSetMultiThread(threads);
      // The cache switch belongs to this document's merged image, whereas the thread switch set
      // beside it is global; the two are restored apart, so each is checked apart.
      merged->cacheEnabled = cache;
      EXPECT_EQ(Click(FormDevBench->ButtonUV).size(), 5u);
      EXPECT_EQ(kelm::NMultiThread(), threads);
      EXPECT_EQ(merged->cacheEnabled, cache);
      // The merged image was built whole, whatever the switch is now.
      merged->cacheEnabled = true;
      EXPECT_TRUE(merged->MergedReady());
      // Puts the switch back to the state under test, as it was turned on just for the question
      // above.
      merged->cacheEnabled = cache;
      // Without a vector object: the two labelled steps only.
      EXPECT_EQ(Click(FormDevBench->ButtonUV2), (std::vector<std::string>{"Single Thread", "", "Multi Thread"}));
      EXPECT_EQ(kelm::NMultiThread(), threads);
      FormDevBench->ButtonViewCache->click();
      EXPECT_EQ(kelm::NMultiThread(), threads);
      DevDocOnly(doc);
    }
  }
  // The last round runs with threads off, and the switch is global, so it is turned on again for
  // the tests that follow.
  kelm::NSetMultiThread(true);
}

// Presses the raster bench with at most 1, 2 and 16 threads and compares the pictures it opens.
// The round with one thread supplies the reference, so a result that depends on how the work is
// divided shows up in a later round.
TEST_F(DevBenchDoc, CompositesAgreeAtEveryThreadLimit) {
  TMDIChild* doc = DevDocRich(300, 260, false);
  ASSERT_NE(doc, nullptr);
  const int limitWas = kelm::NMaxThread();
  std::vector<uint32_t> first, firstSimple;
  for (const int limit : {1, 2, 16}) {
    SCOPED_TRACE(limit);
    kelm::NSetMaxThread(limit);
    DevDocActivate(doc);
    FormDevBench->ButtonRasterBench->click();
    const std::vector<TMDIChild*> children = MainForm->ChildList();
    // The source and the four results, in the order of the printed lines: 1 is Rasterize, 2
    // Rasterize Fast, 3 Rasterize2, 4 ViewDraw Rasterize. The last one is counted but its pixels
    // are not compared. The indexes below need all of them, so a wrong count stops the test.
    ASSERT_EQ(children.size(), 5u);
    const std::vector<uint32_t> serial = DevDocPixels(children[1]);
    if (first.empty()) first = serial;
    EXPECT_TRUE(serial == first);
    // Without this, empty pictures in every round would agree with each other and pass.
    EXPECT_TRUE(std::any_of(serial.begin(), serial.end(), [](uint32_t v) { return v != 0; }));
    // Rasterize and RasterizeFast make the same picture; Rasterize2 the same at every limit.
    EXPECT_TRUE(DevDocPixels(children[2]) == serial);
    // Rasterize2 is compared with its own first result and not with Rasterize, so a difference
    // between those two methods does not fail the test.
    const std::vector<uint32_t> simple = DevDocPixels(children[3]);
    if (firstSimple.empty()) firstSimple = simple;
    EXPECT_TRUE(simple == firstSimple);
    DevDocOnly(doc);
  }
  kelm::NSetMaxThread(limitWas);
}

TEST_F(DevBenchDoc, LayerBytesAndClipTotals) {
  struct Case {
    uint64_t bytes;
    std::vector<std::string> lines;
  };
  // Kilobytes are bytes / 1024, cut to 32 signed bits, and megabytes are taken from that figure.
  // So 1047552 bytes are 1023 KB and 0 MB. For 3 * 2^40 bytes the kilobytes are 3221225472, which
  // reads as -1073741824, and dividing by 1024 gives -1048576 MB.
  const Case cases[] = {
      {1048576, {"1024 KB", "1 MB"}},
      {1047552, {"1023 KB", "0 MB"}},
      {1023, {"0 KB", "0 MB"}},
      // Kilobytes past 2^31 read negative in 32 bits, as the figures always did.
      {uint64_t{1} << 41, {"-2147483648 KB", "-2097152 MB"}},
      {uint64_t{3} << 40, {"-1073741824 KB", "-1048576 MB"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DevBenchLayerBytesLines(c.bytes), c.lines) << c.bytes;

  TMDIChild* doc = DevDocRich(300, 200, false);
  ASSERT_NE(doc, nullptr);
  FormDevBench->ClearMemo();
  FormDevBench->AppendLine("left");
  std::vector<std::string> want{"left"};
  // The expected lines come from the function checked against fixed figures above, so this part
  // tests that the button passes it the active layer's size and appends to the memo without
  // clearing it.
  for (const std::string& l : DevBenchLayerBytesLines(doc->ac->Core()->ActiveLayer()->Size())) want.push_back(l);
  EXPECT_EQ(Click(FormDevBench->ButtonLayerBytes), want);

  // Buffers of 1 x 1 are counted in the totals but not in the count.
  DevDocOnly(doc);
  // The rich document has to go, since the totals below are worked out for a single layer with two
  // buffers of known size.
  CloseAll();
  TMDIChild* plain = NewDoc(64, 48);
  ASSERT_NE(plain, nullptr);
  kelm::CDizovLayer* l = plain->ac->Core()->LayerAt(0);
  // 1024 x 1024 pixels of 4 bytes are 4194304 bytes, the 4 MB expected. The 1 x 1 folder buffer
  // adds 4 bytes, which come out as 0 MB.
  ASSERT_TRUE(l->ClipBuffer32(0)->Resize(1024, 1024));
  ASSERT_TRUE(l->FolderBuffer32(0)->Resize(1, 1));
  const std::vector<std::string> lines = Click(FormDevBench->ButtonLayerClip);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Clip Size: 4 [MB]");
  EXPECT_EQ(lines[1], "Folder Size: 0 [MB]");
  EXPECT_EQ(lines[2], "Layer Num: 1");
}

TEST_F(DevBenchDoc, DebugDumpWritesFivePicturesOnlyWhileTheDumperIsOn) {
  TMDIChild* doc = DevDocRich(300, 200, false);
  ASSERT_NE(doc, nullptr);
  kelm::CDizovLayer* layer = doc->ac->Core()->ActiveLayer();
  // Cells of 128 pixels over 300 x 200 make 3 columns and 2 rows, the last of each cut short by
  // the edge. One whole cell, (1, 0), and one cut cell, (2, 1), are marked, so both shapes appear
  // in the map.
  layer->copyDirty.Resize(300, 200, 128, true);
  layer->copyDirty.SetDirty(1, 0, nullptr);
  layer->copyDirty.SetDirty(2, 1, nullptr);
  std::vector<std::wstring> opened;
  auto saved = TFormBrush::OpenFolderHook();
  TFormBrush::OpenFolderHook() = [&opened](const std::wstring& f) { opened.push_back(f); };
  const QString dumps = QString::fromStdString(Path("dumps/"));
  QDir().mkpath(dumps);
  kelm::CDizovDebugImage::SetFolder(dumps.toStdWString());

  kelm::CDizovDebugImage::SetEnabled(false);
  FormDevBench->ClearMemo();
  FormDevBench->ButtonDump->click();
  EXPECT_TRUE(FormDevBench->Lines().empty());
  EXPECT_TRUE(QDir(dumps).entryList(QDir::Files).isEmpty());
  // With the dumper off the press still opens the debug folder; what it leaves out is the
  // pictures.
  EXPECT_EQ(opened, std::vector<std::wstring>{MainForm->DebugFolder});

  kelm::CDizovDebugImage::SetEnabled(true);
  FormDevBench->ButtonDump->click();
  // Turned off and, with the hook, put back straight after the press, because the ASSERT on the
  // file count below can leave the test early.
  kelm::CDizovDebugImage::SetEnabled(false);
  TFormBrush::OpenFolderHook() = saved;
  EXPECT_EQ(opened.size(), 2u);
  QStringList files = QDir(dumps).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 5);
  const char* names[] = {"_img.bmp", "_copy.bmp", "_liq.bmp", "_liq_copy.bmp", "_cd.bmp"};
  // The suffixes stand in the order expected of the dump, which is not alphabetical. Sorting by
  // file name gives this order only if the part before the suffix sorts that way too. The dirty
  // map comes last, and the Python check relies on that when it takes its last argument as the
  // map.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(files[i].endsWith(names[i])) << files[i].toStdString();

  VELMIO_REQUIRE_PACKAGE("python3-pil", velmio::testing_deps::HaveFile("/usr/lib/python3/dist-packages/PIL/Image.py"));
  // Every file opens; the map shows each dirty cell as a white square inside a 2-pixel margin.
  const char* check = R"PY(
import sys
from PIL import Image
for p in sys.argv[1:]:
    Image.open(p).load()
m = Image.open(sys.argv[-1]).convert('RGB')
w, h = m.size
print(w, h)
for r in range(2):
    for c in range(3):
        x, y = c * 128, r * 128
        print(c, r, m.getpixel((x + 1, y + 1)), m.getpixel((x + 2, y + 2)), m.getpixel((min(x + 125, w - 1), min(y + 125, h - 1))), m.getpixel((min(x + 126, w - 1), min(y + 126, h - 1))))
)PY";
  QStringList args;
  for (const QString& f : files) args << QDir(dumps).filePath(f);
  const std::string out = DevDocPython(check, args);
  const std::string black = "(0, 0, 0)", white = "(255, 255, 255)";
  std::string want = "300 200\n";
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      // The four points per cell are margin, first inside, last inside and margin again. Cell (1,
      // 0) starts at x = 128: (129, 1) is black, (130, 2) and (253, 125) are white, (254, 126) is
      // black. For cell (2, 1) both far points are clipped to (299, 199), inside the square, so
      // the fourth is white as well.
      const bool dirty = (c == 1 && r == 0) || (c == 2 && r == 1);
      // Cell (2, 1) is cut by the picture's edge at 199: its last row is inside the square.
      const std::string far = dirty && r == 1 ? white : black;
      want += std::to_string(c) + " " + std::to_string(r) + " " + black + " " + (dirty ? white : black) + " " +
              (dirty ? white : black) + " " + far + "\n";
    }
  }
  EXPECT_EQ(out, want);
}

TEST_F(DevBenchDoc, ThreadJobsStoreTheirJobCodes) {
  std::vector<CNothingThread::Param> params(300);
  // Preset to a value no job stores, so a job that was skipped is found by its index.
  for (size_t i = 0; i < params.size(); ++i) params[i] = -1;
  kelm::NSetMultiThread(false);
  kelm::NRun<CNothingThread>(params, nullptr);
  // Threads go back on before the checks, since the first ASSERT that fails ends the test.
  kelm::NSetMultiThread(true);
  for (size_t i = 0; i < params.size(); ++i) ASSERT_EQ(params[i], int32_t(2000000 + i)) << i;
  const std::vector<std::string> lines = Click(FormDevBench->ButtonThread);
  ASSERT_EQ(lines.size(), 3u);
  // The labels say 10,000 whatever DevBenchConfig().threadJobs holds; here the fixture set it to
  // 40.
  const char* labels[] = {"10,000 treads \\(Nothing\\): ", "10,000 direct \\(Nothing\\): ",
                          "10,000 treads \\(Small Fill\\): "};
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex(labels[i] + std::string("\\d+ ms"))));
}

// ---- Packed documents ----

TEST_F(DevBenchDoc, SaveAllWritesAFileOurReaderAcceptsAndThatReopensTheSame) {
  VELMIO_REQUIRE_PACKAGE("python3", velmio::testing_deps::HaveFile("/usr/bin/python3"));
  TMDIChild* doc = DevDocRich(300, 200, true);
  ASSERT_NE(doc, nullptr);
  kelm::CDizovEngine* e = doc->ac->Core();
  const std::string path = Path("all.vlp");
  Choose(path);
  // Clears the record of past dialogs; the answer queued by Choose just before stays and is taken
  // by the save chooser.
  shim::Dialogs::ClearLog();
  FormDevBench->ClearMemo();
  FormDevBench->ItemVlpSaveAll->trigger();
  const auto asked = std::find_if(shim::Dialogs::Log().begin(), shim::Dialogs::Log().end(),
                                  [](const shim::DialogRequest& q) { return q.kind == shim::DialogRequest::kSaveFile; });
  ASSERT_NE(asked, shim::Dialogs::Log().end());
  const shim::DialogRequest& r = *asked;
  EXPECT_EQ(r.filter.toStdString(), "test export (*.vlp)");
  EXPECT_TRUE(r.confirmOverwrite);
  ASSERT_EQ(FormDevBench->Lines().size(), 1u);
  EXPECT_TRUE(std::regex_match(FormDevBench->Lines()[0], std::regex("Export: \\d+ ms")));
  EXPECT_EQ(FormDevBench->MemoLine, FormDevBench->Lines()[0]);

  // Folders and vector layers have no image entry of their own in the packed file. The number in
  // an entry name is the layer's index in the document, so a skipped layer leaves a gap in the
  // numbers.
  std::set<std::string> want;
  for (int i = 0; i < e->LayerNum(); ++i)
    if (!e->LayerAt(i)->IsFolder() && !e->LayerAt(i)->IsVector()) want.insert("layer" + std::to_string(i) + "img");
  EXPECT_EQ(DevVlpImages(DevVlpEntries(path)), want);

  // A second engine without a window, sharing the tool, control, align and system objects of the
  // open one, receives the file. The document stays as it was and serves as the reference.
  kelm::CDizovEngine back(e->tool, e->control, e->align, e->system);
  kelm::CVLIOpenInfo info;
  ASSERT_TRUE(kelm::CDizovFileVLP::Open(&back, kelm::utf8_to_unicode(path), nullptr, &info, nullptr));
  // Has to hold before the loop, which uses the same index on both engines.
  ASSERT_EQ(back.LayerNum(), e->LayerNum());
  for (int i = 0; i < e->LayerNum(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.LayerAt(i)->Type(), e->LayerAt(i)->Type());
    EXPECT_TRUE(LayerPixelList(back.LayerAt(i)) == LayerPixelList(e->LayerAt(i)));
  }
}

TEST_F(DevBenchDoc, SaveDiffHoldsEditedLayersAndImportBringsBackExactlyThose) {
  VELMIO_REQUIRE_PACKAGE("python3", velmio::testing_deps::HaveFile("/usr/bin/python3"));
  TMDIChild* doc = DevDocRich(300, 200, false);
  ASSERT_NE(doc, nullptr);
  kelm::CDizovEngine* e = doc->ac->Core();
  // Takes off both marks, new and edited, so the document stands as if just saved and the layer
  // edited below is the one difference the file should hold.
  for (int i = 0; i < e->LayerNum(); ++i) e->LayerAt(i)->SetNew(false);
  e->ClearLayerEdited();
  // The 8-bit layer edited since the last save; the 1-bit one not.
  const int editedAt = DevDocFirst(e, kelm::LAYER_8BPP), keptAt = DevDocFirst(e, kelm::LAYER_1BPP);
  ASSERT_GE(editedAt, 0);
  ASSERT_GE(keptAt, 0);
  kelm::CDizovLayer* edited = e->LayerAt(editedAt);
  kelm::CDizovLayer* kept = e->LayerAt(keptAt);
  edited->img8.PixelSet(7, 7, kelm::TBpp8{201});
  // The pixel is written straight into the image, so the layer is marked edited by hand for the
  // diff to pick it up.
  edited->SetEdited(true);
  const std::vector<uint64_t> savedPixels = LayerPixelList(edited);
  const std::string path = Path("diff.vlp");
  Choose(path);
  FormDevBench->ItemVlpSaveDiff->trigger();
  // The entry keeps the layer's index in the full document although it is the single image in the
  // file; the import can place it by that.
  EXPECT_EQ(DevVlpImages(DevVlpEntries(path)), std::set<std::string>{"layer" + std::to_string(editedAt) + "img"});

  // Both layers change afterwards; the import restores the one the file holds.
  edited->img8.Clear();
  kept->img1.PixelSet(1, 1, kelm::TBpp1{1});
  // Taken after the later change to the 1-bit layer: the import must leave that change alone, not
  // return the layer to its state at the save.
  const std::vector<uint64_t> keptPixels = LayerPixelList(kept);
  const int layers = e->LayerNum(), undo = doc->ac->Data()->Undo()->count;
  // Cleared first, so that this flag, if left over from an earlier step, cannot be what makes the
  // close ask below.
  doc->changedOutsideUndo = false;
  Choose(path);
  FormDevBench->ItemVlpImportDiff->trigger();
  EXPECT_TRUE(LayerPixelList(e->LayerAt(editedAt)) == savedPixels);
  EXPECT_TRUE(LayerPixelList(e->LayerAt(keptAt)) == keptPixels);
  EXPECT_EQ(e->LayerNum(), layers);
  EXPECT_EQ(e->Width(), 300);
  EXPECT_EQ(doc->ac->Data()->Undo()->count, undo);
  // The document is marked changed, so closing it asks first (answered: cancel).
  EXPECT_TRUE(e->IsEdit());
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_CANCEL);
  bool canClose = true;
  doc->FormCloseQuery(doc, canClose);
  EXPECT_FALSE(canClose);
  // The cancel was used up, so the close did show its question; canClose alone would not tell a
  // refusal made without asking.
  EXPECT_EQ(shim::Dialogs::Pending(), 0);

  // A cancelled chooser reads nothing.
  shim::Dialogs::PushResult(0);
  doc->changedOutsideUndo = false;
  FormDevBench->ItemVlpImportDiff->trigger();
  EXPECT_FALSE(doc->changedOutsideUndo);
}

TEST_F(DevBenchDoc, SaveFastReportsItsStagesInEachCase) {
  TMDIChild* doc = DevDocRich(300, 200, false);
  ASSERT_NE(doc, nullptr);
  kelm::CDizovEngine* e = doc->ac->Core();
  const std::string first = Path("fast.vlp");
  const std::string t = " -?\\d+ ms";
  // Saves to the target and returns the memo. The first dialog recorded must be the packed file
  // chooser; at(0) throws if no dialog came up at all.
  const auto run = [&](const std::string& target) {
    Choose(target);
    shim::Dialogs::ClearLog();
    FormDevBench->ItemVlpSaveFast->trigger();
    EXPECT_EQ(shim::Dialogs::Log().at(0).filter.toStdString(), "VLP (*.vlp)");
    return FormDevBench->Lines();
  };
  const auto expect = [](const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex(want[i]))) << lines[i];
  };
  // Never saved: the plain packed save, no stages.
  e->SetFileName(kelm::utf8_to_unicode(Path("never.vlp")));
  // The document's name here points to a file that was not written, so there is nothing to copy
  // unchanged layers from. The lines are the time, the outcome and three blanks where the stage
  // and layer lists would be.
  expect(run(first), {"SaveFast:" + t, "Save Success", "", "", ""});
  EXPECT_TRUE(kelm::CDizovFileVLP::IsValidStrict(kelm::utf8_to_unicode(first)));
  // The document's own file as the target: refused at once.
  e->SetFileName(kelm::utf8_to_unicode(first));
  expect(run(first), {"SaveFast:" + t, "Save Failed", "", "", ""});
  // One layer changed: four stages, a copy line per unchanged layer that is not a vector layer
  // (a folder too: it is looked up though it holds no image), a read line per layer.
  e->ClearLayerEdited();
  // With the new and edited marks off, and the document's name set to the file saved above, every
  // layer but the one edited next can be copied from that file.
  for (int i = 0; i < e->LayerNum(); ++i) e->LayerAt(i)->SetNew(false);
  e->LayerAt(1)->img32.PixelSet(2, 2, kelm::TBpp32::FromValue(0xFF123456));
  e->LayerAt(1)->SetEdited(true);
  std::vector<std::string> want{"SaveFast:" + t,
                                "Save Success",
                                "",
                                "Bench \\(Read Core Info\\):" + t,
                                "Bench \\(Save Edited\\):" + t,
                                "Bench \\(Merge\\):" + t,
                                "Bench \\(Valid\\):" + t,
                                ""};
  // After the stages come the copied layers, a blank line and the layers read. For a document of n
  // layers without a vector layer this gives n - 1 export lines, as layer 1 was edited, and n read
  // lines.
  for (int i = 0; i < e->LayerNum(); ++i)
    if (i != 1 && !e->LayerAt(i)->IsVector()) want.push_back("Bench Layer \\(Export\\):" + t);
  want.push_back("");
  for (int i = 0; i < e->LayerNum(); ++i) want.push_back("Bench Layer \\(Read Core Info\\): \\[[^\\]]*\\]" + t);
  expect(run(Path("fast2.vlp")), want);
  // A target whose folder cannot take the file: no validation stage.
  const std::vector<std::string> failed = run(Path("missing/fast3.vlp"));
  ASSERT_GE(failed.size(), 2u);
  EXPECT_EQ(failed[1], "Save Failed");
  // Searched as plain text, so the brackets are not escaped here as they are in the patterns
  // above.
  for (const std::string& l : failed) EXPECT_EQ(l.find("Bench (Valid)"), std::string::npos);
  // The work files in the settings folder are gone after every case.
  const QString settings = QString::fromStdWString(MainForm->SettingFolder);
  EXPECT_FALSE(QFileInfo::exists(settings + "save_fast_tmp.vli"));
  EXPECT_FALSE(QFileInfo::exists(settings + "save_fast_tmp.vlibin"));
}

TEST_F(DevBenchDoc, ValidVlpChecksGoodAndMalformedFiles) {
  TMDIChild* doc = DevDocRich(200, 150, false);
  ASSERT_NE(doc, nullptr);
  const std::string good = Path("good.vlp");
  Choose(good);
  FormDevBench->ItemVlpSaveAll->trigger();
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Keeps the cuts and patches below inside the data: the shortest case still needs 20 header
  // bytes to alter and 100 bytes to drop from the end.
  ASSERT_GT(bytes.size(), 400u);
  // Works on its own copy and returns it, so every case starts from the unchanged file. The value
  // is stored low byte first: 0x0102 becomes the bytes 02 01 00 00.
  const auto put32 = [](std::string s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
    return s;
  };
  // The description's length sits at offset 12 and that of the binary part at 16, after eight
  // bytes of magic and four reserved.
  uint32_t dlen = 0;
  for (int i = 0; i < 4; ++i) dlen |= uint32_t(uint8_t(bytes[12 + size_t(i)])) << (8 * i);
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  // The good file satisfies 20 + description + binary = file size. Setting the binary length to
  // the whole file size makes the sum too large, and taking 10 off the description length makes it
  // 10 too small. The cut files end inside the 20-byte header, or 100 bytes before the end of the
  // last entry.
  const Case cases[] = {
      {"good", bytes, true},
      {"header cut", bytes.substr(0, 12), false},
      {"entry cut", bytes.substr(0, bytes.size() - 100), false},
      {"binary past the end", put32(bytes, 16, uint32_t(bytes.size())), false},
      {"description lies", put32(bytes, 12, dlen - 10), false},
      {"empty", std::string(), false},
  };
  FormDevBench->ClearMemo();
  std::vector<std::string> want;
  for (const Case& c : cases) {
    const std::string path = Path(QString("check-%1.vlp").arg(c.name));
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the button reads the file.
    std::ofstream(path, std::ios::binary) << c.bytes;
    Choose(path);
    FormDevBench->ButtonValidVlp->click();
    // The button adds three lines and does not clear the memo, so the expected list grows with
    // each case and is compared once after the loop.
    want.insert(want.end(), {"", path, c.valid ? "Valid VLP" : "Invalid VLP"});
  }
  EXPECT_EQ(FormDevBench->Lines(), want);
  // A cancelled chooser adds nothing.
  shim::Dialogs::PushResult(0);
  FormDevBench->ButtonValidVlp->click();
  EXPECT_EQ(FormDevBench->Lines(), want);
}

TEST_F(DevBenchDoc, VlpTestOnlyPopsTheMenuAtTheButton) {
  // Answers the menu with no choice. No chooser opens after it, as the log holds this one request,
  // so the button itself starts none of the packed tests.
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kMenu);
    return -1;
  });
  shim::Dialogs::ClearLog();
  FormDevBench->ButtonVlpTest->click();
  ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
  EXPECT_EQ(shim::Dialogs::Log()[0].form, FormDevBench->PopupMenuVlp);
  EXPECT_TRUE(MainForm->ChildList().empty());
}

// ---- Self-tests ----

TEST_F(DevBenchDoc, AcoPrintsOneLinePerSwatchOfAReadableFile) {
  VELMIO_REQUIRE_PACKAGE("python3", velmio::testing_deps::HaveFile("/usr/bin/python3"));
  // Swatch files written apart from our writer: version, count, then 10-byte records.
  const char* writer = R"PY(
import struct, sys
def rec(space, a, b, c): return struct.pack('>HHHHH', space, a, b, c, 0)
good = struct.pack('>HH', 1, 3) + rec(0, 17*257, 34*257, 51*257) + rec(0, 65535, 0, 256) + rec(8, 10000, 0, 0)
open(sys.argv[1] + 'good.aco', 'wb').write(good)
open(sys.argv[1] + 'v2.aco', 'wb').write(struct.pack('>HH', 2, 1) + rec(0, 1, 2, 3) + b'\0\0\0\2a\0\0')
open(sys.argv[1] + 'cut.aco', 'wb').write(struct.pack('>H', 1))
open(sys.argv[1] + 'lying.aco', 'wb').write(struct.pack('>HH', 1, 9) + rec(0, 1, 2, 3))
)PY";
  const std::string dir = Path("");
  // The writer prints nothing when it succeeds, so any text here is its error.
  ASSERT_EQ(DevDocPython(writer, {QString::fromStdString(dir)}), "");
  struct Case {
    const char* file;  // null: the chooser is cancelled
    std::vector<std::string> lines;
  };
  // The printed figures are the high bytes of the 16-bit parts: 17 * 257 = 4369 gives 17, 65535
  // gives 255 and 256 gives 1. The record with colour space 8 is printed as black. Version 2, a
  // file without a count, and a count of 9 over a single record each leave the memo as it was.
  const Case cases[] = {
      {"good.aco", {"17, 34, 51", "255, 0, 1", "0, 0, 0"}},
      {"v2.aco", {"left"}},
      {"cut.aco", {"left"}},
      {"lying.aco", {"left"}},
      {nullptr, {"left"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file != nullptr ? c.file : "cancel");
    FormDevBench->ClearMemo();
    FormDevBench->AppendLine("left");
    if (c.file != nullptr) {
      Choose(dir + c.file);
    } else {
      shim::Dialogs::PushResult(0);
    }
    EXPECT_EQ(Click(FormDevBench->ButtonAco), c.lines);
    // Shows that the chooser was opened in each case, the refused files included.
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
  }
}

// The tick source is a plain function without captures, so its clock is kept in these two globals,
// and each case sets both before its press.
uint64_t gDevTickNow = 0;
uint64_t gDevTickStep = 1;
uint64_t DevSteppingTick() {
  // Hands out the current value and then moves on, so the first read returns the start itself and
  // the n-th read after it start + n * step.
  const uint64_t now = gDevTickNow;
  gDevTickNow += gDevTickStep;
  return now;
}

TEST_F(DevBenchDoc, NTickCountsReadsWithinOneSecond) {
  struct Case {
    uint64_t start, step;
    std::vector<std::string> lines;
  };
  // The press sums the elapsed time at each read, up to the first that reaches 1000, and counts
  // the reads below that. With step 1 it counts 1 to 999, and the sum of 1 to 1000 is 500500. With
  // step 3000 the first read is already past the second, so nothing is counted and the sum is
  // 3000.
  const Case cases[] = {
      {5000, 1, {"NTick: 999 times/sec", "Sum: 500500"}},
      {5000, 1000, {"NTick: 0 times/sec", "Sum: 1000"}},
      {0, 3000, {"NTick: 0 times/sec", "Sum: 3000"}},
      // 250 ms per read: 250, 500, 750 counted, 1000 only summed.
      {77, 250, {"NTick: 3 times/sec", "Sum: 2500"}},
  };
  for (const Case& c : cases) {
    gDevTickNow = c.start;
    gDevTickStep = c.step;
    kelm::SetTickSource(DevSteppingTick);
    FormDevBench->ClearMemo();
    FormDevBench->AppendLine("left");
    std::vector<std::string> want{"left"};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Click(FormDevBench->ButtonNTick), want) << c.step;
    // Reset in every round, so the lines between two cases do not move the stepping clock.
    kelm::SetTickSource(nullptr);
  }
}

// Wider than 32 bits, so the sequence expected below starts from its low half, 0x34567890.
uint64_t DevFixedTick() { return 0x1234567890ULL; }

TEST_F(DevBenchDoc, WeightRandDrawsTheSeededSequence) {
  kelm::SetTickSource(DevFixedTick);
  const std::vector<std::string> lines = Click(FormDevBench->ButtonWeightRand);
  kelm::SetTickSource(nullptr);
  // Each experiment prints a blank line, its label, the draws and one count per weight: 5 + 7 + 7
  // = 19. The reads through at++ below depend on this total.
  ASSERT_EQ(lines.size(), 19u);
  // The generator by its own rule: state * 22695477 + 1, bits 16..30; seeded, then advanced once.
  uint32_t state = uint32_t(DevFixedTick());
  state = state * 22695477u + 1u;
  const auto next = [&state] {
    state = state * 22695477u + 1u;
    return (state >> 16) & 0x7FFF;
  };
  struct Experiment {
    const char* label;
    std::vector<uint32_t> weights;
  };
  const Experiment experiments[] = {
      {"10 : 90", {10, 90}}, {"1 : 2 : 3 : 4", {1, 2, 3, 4}}, {"10 : 20 : 30 : 40", {10, 20, 30, 40}}};
  // One generator runs through all three experiments without a new seed, so they have to be
  // checked in the order they are printed.
  size_t at = 0;
  for (const Experiment& x : experiments) {
    SCOPED_TRACE(x.label);
    EXPECT_EQ(lines[at++], "");
    EXPECT_EQ(lines[at++], x.label);
    uint32_t total = 0;
    for (uint32_t w : x.weights) total += w;
    std::vector<int> counts(x.weights.size());
    std::string text;
    for (int i = 0; i < 100; ++i) {
      uint32_t v = next() % total;
      // Walks along the weights, taking each off the draw until it fits. For 1 : 2 : 3 : 4 the
      // total is 10; a draw of 4 becomes 3, then 1, which is below 3, so the index is 2. As the
      // draw is below the total, the walk ends within the weights.
      size_t k = 0;
      while (v >= x.weights[k]) v -= x.weights[k++];
      ++counts[k];
      text += std::to_string(k) + ", ";
    }
    EXPECT_EQ(lines[at++], text);
    int sum = 0;
    for (int n : counts) {
      EXPECT_EQ(lines[at++], std::to_string(n) + " times");
      sum += n;
    }
    EXPECT_EQ(sum, 100);
  }
}

TEST_F(DevBenchDoc, StringAndTileEditCountAndBrushPreview) {
  std::vector<std::string> want;
  // The expected lines come from the library's own self-test, so this checks that the button
  // prints them all in order, not that the path rules are right.
  for (const std::wstring& l : kelm::CFilePathMisc::Test()) want.push_back(kelm::unicode_to_utf8(l));
  EXPECT_EQ(Click(FormDevBench->ButtonString), want);

  const std::vector<std::string> counts = Click(FormDevBench->ButtonTileEditCount);
  ASSERT_EQ(counts.size(), 4u);
  // The four counters in printed order. The first three are compared below; the fourth just has to
  // be a number.
  std::vector<long> n;
  for (const std::string& l : counts) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, std::regex("EditCount: (-?\\d+)"))) << l;
    n.push_back(std::stol(m[1].str()));
  }
  // Resetting to green changes the first tile, so its counter rises above the resized image's.
  EXPECT_GT(n[2], n[1]);
  EXPECT_GE(n[1], n[0]);

  FormDevBench->ClearMemo();
  FormDevBench->AppendLine("left");
  const std::vector<std::string> preview = Click(FormDevBench->ButtonBrushPreview);
  // "left" is still the first line, as this button appends, so its own line is at index 1.
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_TRUE(std::regex_match(preview[1], std::regex("CBrushPreview::Draw 100 times: \\d+ \\[ms\\]")));
}

// ---- Allocation ----

// Resident bytes of this process once a pass of the release has run: it runs on a thread of its
// own, and a reading in the middle of it says nothing. The pass is asked for here: the button's
// layers are below the size whose free asks for one, and what they leave in the heap depends on
// what earlier tests left there.
int64_t DevResident() {
  kelm::ReleaseFreedMemory();
  kelm::ReleaseFreedMemoryWait();
  // Signed, so that a later reading below the earlier one gives a negative difference and not a
  // huge positive one.
  return int64_t(kelm::testing_resident::ResidentBytes());
}

TEST_F(DevBenchDoc, AllocationButtonsPrintTheirLinesAndGiveTheMemoryBack) {
  const std::string t = " \\d+ \\[ms\\]";
  struct Case {
    QPushButton* TFormDevBench::*button;
    std::vector<std::string> lines;
  };
  // The first three buttons clear the memo before printing, while ButtonSM appends, which is why
  // its list begins with "left".
  const Case cases[] = {
      {&TFormDevBench::ButtonBrushInfo, {"push_back 1000 CBrushInfo:" + t}},
      {&TFormDevBench::ButtonLayerAddSim, {"LayerAdd Sim:" + t, "AddLayer32:" + t}},
      {&TFormDevBench::ButtonDizovUndo, {"new CDizovUndo:" + t, "new CDizovUndoData\\[256\\]:" + t}},
      {&TFormDevBench::ButtonSM, {"left", "SM Reak done"}},
  };
  for (const Case& c : cases) {
    QPushButton* b = FormDevBench->*c.button;
    SCOPED_TRACE(b->text().toStdString());
    FormDevBench->ClearMemo();
    FormDevBench->AppendLine("left");
    const std::vector<std::string> lines = Click(b);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex(c.lines[i]))) << lines[i];
  }
  EXPECT_TRUE(MainForm->ChildList().empty());

  // The pyramid's levels round each side up to even.
  DevBenchConfig().layerAddSimSide = 10000;
  std::vector<int> sides;
  DevBenchLayerAddSim(*FormDevBench, &sides);
  // The halving goes on from the unrounded size, and the rounding applies to each level alone:
  // 10000 / 16 = 625 becomes 626, yet the next level is 625 / 2 = 312 and not half of 626. In the
  // same way 39, 19 and 9 become 40, 20 and 10.
  EXPECT_EQ(sides, (std::vector<int>{5000, 2500, 1250, 626, 312, 156, 78, 40, 20, 10}));
  // The first full-size press warms the allocator's caches; later ones must give back what they take.
  FormDevBench->ButtonLayerAddSim->click();
  const int64_t before = DevResident();
  // Three presses, so that memory lost at each one adds up against the limit of 16 << 20 =
  // 16777216 bytes, while small differences in the heap stay under it.
  for (int i = 0; i < 3; ++i) FormDevBench->ButtonLayerAddSim->click();
#if !defined(__SANITIZE_ADDRESS__)
  // The address sanitizer holds freed blocks in its quarantine, so resident memory only tells
  // with the allocator users run.
  EXPECT_LT(DevResident() - before, int64_t{16} << 20);
#else
  (void)before;
#endif
}

}  // namespace
}  // namespace app_test
