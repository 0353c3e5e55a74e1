// The Dev Bench's view and composite timings on the active document, and the job runner's cost.
// They read the document and redraw its view; they record no undo and leave its pixels alone.
#include <memory>
#include <string>
#include <vector>

#include "app/dev/dev_bench_doc_runs.h"
#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

// The job body is one integer store, so a timed run measures mostly what it costs to hand out and
// finish jobs. The code received for the job goes into that job's own parameter, so no two jobs
// write the same element.
void CNothingThread::Func(void* job) {
  int threadIndex = 0, threadNum = 0, jobCode = 0;
  auto* p = static_cast<Param*>(kelm::GetParallelFuncParam(job, threadIndex, threadNum, jobCode));
  *p = jobCode;
}

namespace {

// Null when there is no main form yet or when it reports no active document; the runs test for it
// before touching the child.
TMDIChild* DevViewChild() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

// label + the 32-bit difference of two tick reads + " ms", appended directly.
void DevViewTickLine(TFormDevBench& form, const char* label, uint64_t start) {
  // Both ticks are cut to 32 bits before the subtraction, which keeps the difference right across
  // a wrap: a start of 0xFFFFFFF0 and an end of 0x00000010 give 32.
  const uint32_t ms = static_cast<uint32_t>(kelm::NTick()) - static_cast<uint32_t>(start);
  form.AppendLine(label + std::to_string(static_cast<int32_t>(ms)) + " ms");
}

// One redraw of the whole view and the window's repaint, with the merged cache on or off.
void DevViewRedraw(TMDIChild* child, kelm::CDizovEngineMerged* merged, bool cache) {
  // The switch has to be set before UpdateView, which is the redraw being compared. CheckRepaint
  // is part of the step, so the callers' times include the window's repaint.
  merged->cacheEnabled = cache;
  child->ac->View()->UpdateView();
  child->CheckRepaint();
}

// A timed composite into target (emptied first), its line, and a window on the result.
template <class Run>
void DevViewComposite(TFormDevBench& form, kelm::CImageTile<kelm::CImage32, 128>& target, const char* label, Run run) {
  // Clearing comes before the clock starts and the new window after it stops, so only run() is
  // timed. AfterBench leaves the elapsed time in BenchTick, where AddMemo picks it up.
  target.Clear();
  form.BeforeBench();
  run();
  form.AfterBench();
  form.AddMemo(label, form.BenchTick);
  MainForm->CreateNewChild(nullptr, &target, nullptr, nullptr, 350);
}

}  // namespace

// Times the building of the merged cache once, then four redraws covering both thread settings
// with and without the cache. Both switches outlive this call, so their old values are kept and
// put back at the end.
void DevBenchUpdateViewMerged(TFormDevBench& form) {
  form.ClearMemo();
  TMDIChild* child = DevViewChild();
  if (child == nullptr) {
    form.AppendLine("No Active Child");
    return;
  }
  kelm::CDizovEngineMerged* merged = child->ac->Core()->Merged();
  const bool cacheWas = merged->cacheEnabled;
  const bool threadsWere = kelm::NMultiThread();
  merged->cacheEnabled = true;
  uint64_t start = kelm::NTick();
  int progress = 0;
  // BuildMerged is called again until it returns true, with progress carried from call to call.
  // Finishing it here puts the build on its own line and keeps it out of the redraw times below.
  while (!merged->BuildMerged(&progress)) {
  }
  DevViewTickLine(form, "merged: ", start);
  struct Pass {
    bool threads;
    bool cache;
    const char* label;
  };
  static const Pass kPasses[] = {{false, false, "no cache: "},
                                 {false, true, "cached: "},
                                 {true, false, "no cache (MT): "},
                                 {true, true, "cached (MT): "}};
  // The clock is read after the thread switch and before the cache switch; each pass sets both, so
  // no pass depends on what the one before it left.
  for (const Pass& p : kPasses) {
    kelm::NSetMultiThread(p.threads);
    start = kelm::NTick();
    DevViewRedraw(child, merged, p.cache);
    DevViewTickLine(form, p.label, start);
  }
  merged->cacheEnabled = cacheWas;
  kelm::NSetMultiThread(threadsWere);
  // The last pass drew with its own settings; this redraw, which is not timed, shows the view
  // under the restored ones.
  child->ac->View()->UpdateView();
  child->CheckRepaint();
}

void DevBenchUpdateViewSwitch(TFormDevBench& form) {
  form.ClearMemo();
  TMDIChild* child = DevViewChild();
  if (child == nullptr) {
    form.AppendLine("No Active Child");
    return;
  }
  // This test stands before the thread switch is touched, so leaving here has nothing to restore.
  if (child->ac->Core()->VisibleVectorObjectNum() > 0) {
    form.AppendLine("Bad Test Data");
    return;
  }
  const bool threadsWere = kelm::NMultiThread();
  kelm::NSetMultiThread(false);
  form.AppendLine("Single Thread");
  form.AppendLine(std::string());
  kelm::NSetMultiThread(true);
  form.AppendLine("Multi Thread");
  kelm::NSetMultiThread(threadsWere);
}

void DevBenchThread(TFormDevBench& form) {
  // The number of jobs is the configured threadJobs, one parameter per job; the figure in the
  // labels is fixed text and does not follow it.
  std::vector<CNothingThread::Param> params(DevBenchConfig().threadJobs);
  for (size_t i = 0; i < params.size(); ++i) params[i] = static_cast<int32_t>(i);
  form.ClearMemo();
  // The three runs do the same work; the labels are those the figures have always carried.
  for (const char* label : {"10,000 treads (Nothing): ", "10,000 direct (Nothing): ", "10,000 treads (Small Fill): "}) {
    form.BeforeBench();
    kelm::NRun<CNothingThread>(params, nullptr);
    form.AfterBench();
    form.AddMemo(label + DevBenchLow32(form.BenchTick) + " ms");
  }
}

// The target takes the document's full size before the composite runs. The lambda captures by
// reference, which holds because DevViewComposite calls it before returning.
void DevBenchRaster2(TFormDevBench& form) {
  form.ClearMemo();
  TMDIChild* child = DevViewChild();
  if (child == nullptr) return;
  kelm::CDizovEngine* core = child->ac->Core();
  kelm::CImageTile<kelm::CImage32, 128> target;
  target.Resize(core->Width(), core->Height());
  const kelm::CRasterizeOption option;
  DevViewComposite(form, target, "Rasterize2: ", [&] { core->Raster()->Rasterize2(&target, &option); });
}

// Runs four ways of compositing the same document through one shared target. DevViewComposite
// empties it before each run, so no result is drawn over the previous one, and each gets a time
// and a window.
void DevBenchRasterBench(TFormDevBench& form) {
  form.ClearMemo();
  TMDIChild* child = DevViewChild();
  if (child == nullptr) return;
  kelm::CDizovEngine* core = child->ac->Core();
  kelm::CImageTile<kelm::CImage32, 128> target;
  target.Resize(core->Width(), core->Height());
  kelm::CRasterizeOption option;
  DevViewComposite(form, target, "Rasterize: ", [&] { core->Raster()->Rasterize(&target, &option); });
  DevViewComposite(form, target, "Rasterize Fast: ",
                   [&] { kelm::RasterizeFast(&target, nullptr, core, &option, nullptr); });
  DevViewComposite(form, target, "Rasterize2: ", [&] { core->Raster()->Rasterize2(&target, &option); });
  DevViewComposite(form, target, "ViewDraw Rasterize: ", [&] { child->ac->View()->Draw()->Rasterize(&target); });
}

// Two thread settings times three sizes give six timings, largest size first. The thread switch is
// global and is restored after the loops.
void DevBenchViewCache(TFormDevBench& form) {
  form.ClearMemo();
  TMDIChild* child = DevViewChild();
  if (child == nullptr) return;
  const bool threadsWere = kelm::NMultiThread();
  for (const bool threads : {true, false}) {
    form.AddMemo(threads ? "Multi Thread" : "Single Thread");
    kelm::NSetMultiThread(threads);
    for (const int side : {2048, 1024, 512}) {
      form.BeforeBench();
      // The image belongs to the controller: the window gets a copy, and it is never freed here.
      kelm::CImage32* cache = child->ac->GetViewCache(side, side, false);
      form.AfterBench();
      form.AddMemo("GetViewCache " + std::to_string(side) + ": ", form.BenchTick);
      // A null or empty image still has its time in the memo but opens no window.
      if (cache != nullptr && cache->Width() > 0 && cache->Height() > 0)
        MainForm->CreateNewChild(cache, nullptr, nullptr, 350);
    }
    form.AddMemo(std::string());
  }
  kelm::NSetMultiThread(threadsWere);
}

void DevBenchUpdateView(TFormDevBench& form, bool dirty) {
  form.ClearMemo();
  TMDIChild* child = DevViewChild();
  if (child == nullptr) return;
  form.BeforeBench();
  if (dirty) {
    child->UpdateViewDirty();
  } else {
    child->UpdateView();
  }
  form.AfterBench();
  form.AddMemo(dirty ? "UpdateViewDirty: " : "UpdateView: ", form.BenchTick);
}

// Times two implementations on the active layer, and does nothing without one. The first time is
// printed before the second BeforeBench, which reuses BenchTick for its start.
void DevBenchVectorBuffer(TFormDevBench& form) {
  form.ClearMemo();
  TMDIChild* child = DevViewChild();
  if (child == nullptr) return;
  kelm::CDizovLayer* layer = child->ac->Core()->ActiveLayer();
  if (layer == nullptr) return;
  form.BeforeBench();
  layer->UpdateVectorBuffer();
  form.AfterBench();
  form.AddMemo("UpdateVectorBuffer: ", form.BenchTick);
  form.BeforeBench();
  layer->UpdateVectorBufferOld();
  form.AfterBench();
  form.AddMemo("UpdateVectorBuffer Old: ", form.BenchTick);
}
