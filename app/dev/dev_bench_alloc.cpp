// The Dev Bench's allocation benchmarks: brush settings copied into a growing vector, the images
// one layer of a large document allocates, the undo ring and records, and stroke materials.
// Everything they make is freed before they return.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/dev/dev_bench_doc_runs.h"
#include "app/dev/dev_bench_win.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"

// Times 1000 default constructions and copies into the vector, plus the moving of existing
// elements whenever it grows. The vector is destroyed after the tick is taken, so its release is
// not in the figure.
void DevBenchBrushInfo(TFormDevBench& form) {
  form.ClearMemo();
  std::vector<kelm::CBrushInfo> brushes;  // never reserved: its growth is part of the cost
  form.BeforeBench();
  for (int i = 0; i < 1000; ++i) {
    kelm::CBrushInfo brush;
    brushes.push_back(brush);
  }
  form.AfterBench();
  form.AddMemo("push_back 1000 CBrushInfo: ", form.BenchTick);
}

namespace {

// An image of one depth and its ten-level pyramid, as a layer keeps them.
template <class Pyramid>
struct DevLayerImage {
  // The pyramid keeps a pointer to this member once Build has run, so the struct must stay where
  // it is from then on.
  typename Pyramid::SourceType image;
  Pyramid pyramid;

  void Make(int side) { image.Resize(side, side); }
  // Needs Make first. Level 1 is reduced from the full image and every further level from the one
  // before it, so the loop has to run upwards: i = 9 fills levels[10] from levels[9]. The ten
  // widths are appended to levelSides, which is not cleared here; null skips them.
  void Build(std::vector<int>* levelSides) {
    pyramid.source = &image;
    pyramid.ResizeLevels();
    Pyramid::CreateMipmapFirst(pyramid.levels[1], &image);
    for (int i = 1; i <= 9; ++i) Pyramid::CreateMipmap(pyramid.levels[i + 1], pyramid.levels[i]);
    if (levelSides != nullptr) {
      for (int i = 1; i <= 10; ++i) levelSides->push_back(pyramid.levels[i]->Width());
    }
  }
};

}  // namespace

// Takes two separate timings: building and freeing images with pyramids in five depths, then
// adding one layer to a scratch engine. If the engine cannot be created, the first figure is still
// reported and the second is left out.
void DevBenchLayerAddSim(TFormDevBench& form, std::vector<int>* levelSides) {
  const int side = DevBenchConfig().layerAddSimSide;
  form.ClearMemo();
  form.BeforeBench();
  {
    DevLayerImage<kelm::CMipmapTile1> i1;
    DevLayerImage<kelm::CMipmapTile8> i8;
    DevLayerImage<kelm::CMipmapTile16> i16;
    DevLayerImage<kelm::CMipmapTile32> i32;
    DevLayerImage<kelm::CMipmapTile64> i64;
    i1.Make(side);
    i8.Make(side);
    i16.Make(side);
    i32.Make(side);
    i64.Make(side);
    // Just one depth reports its sides, so a caller gets ten numbers rather than fifty.
    i1.Build(levelSides);
    i8.Build(nullptr);
    i16.Build(nullptr);
    i32.Build(nullptr);
    i64.Build(nullptr);
    // Pyramids go before the images they point to. The frees and the destructors at the end of
    // this block still fall inside the timing.
    i64.pyramid.FreeMipmap();
    i32.pyramid.FreeMipmap();
    i16.pyramid.FreeMipmap();
    i8.pyramid.FreeMipmap();
    i1.pyramid.FreeMipmap();
    i64.image.Free();
    i32.image.Free();
    i16.image.Free();
    i8.image.Free();
    i1.image.Free();
  }
  form.AfterBench();
  form.AddMemo("LayerAdd Sim: ", form.BenchTick);
  // Creating the engine stays outside the clock; the second figure is for AddLayer32 alone. The
  // unique_ptr deletes the engine on return, after the tick has been reported.
  std::unique_ptr<kelm::CDizovEngine> scratch(kelm::AM()->CreateCore(side, side, kelm::LAYER_32BPP, 600));
  if (scratch == nullptr) return;
  int index = 0;
  form.BeforeBench();
  scratch->AddLayer32(&index, true, false);
  form.AfterBench();
  form.AddMemo("AddLayer32: ", form.BenchTick);
}

void DevBenchDizovUndo(TFormDevBench& form) {
  form.ClearMemo();
  form.BeforeBench();
  delete new kelm::CDizovUndo(nullptr);
  form.AfterBench();
  form.AddMemo("new CDizovUndo: ", form.BenchTick);
  std::array<kelm::CUndoData*, 256> table{};
  form.BeforeBench();
  // All 256 records are alive together before the first delete, so the allocator has to find 256
  // places instead of handing the same block out again and again.
  for (kelm::CUndoData*& data : table) data = new kelm::CUndoData();
  for (kelm::CUndoData* data : table) delete data;
  form.AfterBench();
  form.AddMemo("new CDizovUndoData[256]: ", form.BenchTick);
}

// Takes no time and keeps the memo's earlier text. Each object is deleted before the next is made,
// so memory that climbs during the loop points to something the class does not release.
void DevBenchStrokeMaterial(TFormDevBench& form) {
  for (int i = 0; i < DevBenchConfig().strokeMaterialCycles; ++i) delete new kelm::CStrokeMaterialMulti();
  form.AddMemo("SM Reak done");
}
