// The Dev Bench tests that measure the open document (views, composites, memory, the packed
// file), the library's self-tests and the allocation benchmarks. One function per button; each
// prints through the window's memo and frees what it made before it returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TFormDevBench;

// The job of "Thread 10000": stores its job code into its parameter, nothing else.
struct CNothingThread {
  using Param = int32_t;
  static void Func(void* job);
};

// "UpdateView M", "UpdateView SC", "Thread 10000".
void DevBenchUpdateViewMerged(TFormDevBench& form);
void DevBenchUpdateViewSwitch(TFormDevBench& form);
void DevBenchThread(TFormDevBench& form);

// "Rasterize2", "Raster Bench", "GetViewCache", "UpdateView", "UpdateView Dirty", "Update Vector".
void DevBenchRaster2(TFormDevBench& form);
void DevBenchRasterBench(TFormDevBench& form);
void DevBenchViewCache(TFormDevBench& form);
void DevBenchUpdateView(TFormDevBench& form, bool dirty);
void DevBenchVectorBuffer(TFormDevBench& form);

// "Layer Bytes", "Layer Clip Folder", "Debug Dump".
void DevBenchLayerBytes(TFormDevBench& form);
void DevBenchLayerClip(TFormDevBench& form);
void DevBenchDump(TFormDevBench& form);
// The two lines of "Layer Bytes" for a byte count.
std::vector<std::string> DevBenchLayerBytesLines(uint64_t bytes);

// "Valid Vlp", "VLP Test" and the four items of its menu.
void DevBenchValidVlp(TFormDevBench& form);
void DevBenchVlpMenu(TFormDevBench& form);
void DevBenchVlpExport(TFormDevBench& form, bool editedOnly);
void DevBenchVlpImportDiff(TFormDevBench& form);
void DevBenchVlpSaveFast(TFormDevBench& form);

// "String Test", "ACO", "BrushPreview", "NTick times", "Weight Rand", "Stroke", "TileEditCount".
void DevBenchString(TFormDevBench& form);
void DevBenchAco(TFormDevBench& form);
void DevBenchBrushPreview(TFormDevBench& form);
void DevBenchNTick(TFormDevBench& form);
void DevBenchWeightRand(TFormDevBench& form);
void DevBenchStroke(TFormDevBench& form);
void DevBenchTileEditCount(TFormDevBench& form);

// "CBrushInfo push", "LayerAdd Sim", "CDizovUndo", "SM Reak".
void DevBenchBrushInfo(TFormDevBench& form);
// levelSides, when given, receives the widths of the 1-bit pyramid's ten levels.
void DevBenchLayerAddSim(TFormDevBench& form, std::vector<int>* levelSides = nullptr);
void DevBenchDizovUndo(TFormDevBench& form);
void DevBenchStrokeMaterial(TFormDevBench& form);
