// The Dev Bench's memory reports on the active document and its dump of the active layer's
// buffers. They read the document only.
#include <QFileInfo>
#include <QString>

#include <string>
#include <vector>

#include "app/dev/dev_bench_doc_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/windows/brush/form_brush.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/diag/debug_image.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/run.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

std::vector<std::string> DevBenchLayerBytesLines(uint64_t bytes) {
  // Kilobytes read as a signed 32-bit count, as the figures have always been printed.
  const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(bytes >> 10));
  return {std::to_string(k) + " KB", std::to_string(k / 1024) + " MB"};
}

void DevBenchLayerBytes(TFormDevBench& form) {
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (child == nullptr) return;
  const kelm::CDizovLayer* layer = child->ac->Core()->ActiveLayer();
  if (layer == nullptr) return;
  for (const std::string& line : DevBenchLayerBytesLines(layer->Size())) form.AddMemo(line);
}

void DevBenchLayerClip(TFormDevBench& form) {
  form.ClearMemo();
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (child == nullptr) return;
  kelm::CDizovEngine* core = child->ac->Core();
  // Totals in 64 bits: a large document's buffers pass 2 GiB, which 32 bits would wrap.
  int64_t clip = 0, folder = 0;
  int32_t count = 0;
  const auto add = [&count](const kelm::CImage32* image, int64_t* total) {
    if (image == nullptr) return;
    *total += int64_t(image->Height()) * image->BytesPerRow();
    if (image->Width() > 1) ++count;
  };
  for (int i = 0; i < core->LayerNum(); ++i) {
    kelm::CDizovLayer* layer = core->LayerAt(i);
    if (layer == nullptr) continue;
    for (int j = 0; j < kelm::NMaxThread(); ++j) {
      add(layer->ClipBuffer32(j), &clip);
      add(layer->FolderBuffer32(j), &folder);
    }
  }
  form.AddMemo("Clip Size: " + std::to_string(clip / 1048576) + " [MB]");
  form.AddMemo("Folder Size: " + std::to_string(folder / 1048576) + " [MB]");
  form.AddMemo("Layer Num: " + std::to_string(count));
}

void DevBenchDump(TFormDevBench&) {
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (child == nullptr) return;
  kelm::CDizovEngine* core = child->ac->Core();
  kelm::CDizovLayer* layer = core->ActiveLayer();
  if (layer != nullptr) {
    kelm::CDizovDebugImage::Dump(layer->img32, L"img");
    kelm::CDizovDebugImage::Dump(layer->copy32, L"copy");
  }
  kelm::CDizovDebugImage::Dump(core->density.liquify[0], L"liq");
  kelm::CDizovDebugImage::Dump(core->density.liquify[1], L"liq_copy");
  // The map is only worth its document-sized image while the dumper writes.
  if (kelm::CDizovDebugImage::Enabled() && layer != nullptr) {
    kelm::CImage32 map;
    if (map.Resize(core->Width(), core->Height())) {
      map.Fill(kelm::TBpp32::FromValue(0xFF000000));
      const kelm::CDirtyRect& dirty = layer->copyDirty;
      for (int r = 0; r < dirty.TileHeight(); ++r) {
        for (int c = 0; c < dirty.TileWidth(); ++c) {
          const kelm::CDirtyRect::DirtyInfo* cell = dirty.Tile(c, r);
          if (cell != nullptr && cell->dirty)
            map.Fill(c * 128 + 2, r * 128 + 2, 124, 124, kelm::TBpp32::FromValue(0xFFFFFFFF));
        }
      }
      kelm::CDizovDebugImage::Dump(map, L"cd");
    }
  }
  // Only our own folder, and only as a folder: never a shell.
  const QString folder = QString::fromStdWString(MainForm->DebugFolder);
  if (!folder.isEmpty() && QFileInfo(folder).isDir() && TFormBrush::OpenFolderHook())
    TFormBrush::OpenFolderHook()(MainForm->DebugFolder);
}
