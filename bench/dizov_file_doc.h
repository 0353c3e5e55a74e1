// The document the file benchmarks share: ten 4000 x 4000 32-bit layers of painting-like
// content, made once per run, and a scratch folder (in /dev/shm where it exists, so the disk
// does not take part) removed at exit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace velmio_bench_file {

using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;

constexpr int kSide = 4000;
constexpr int kLayers = 10;

const std::filesystem::path& Folder();

struct Layers {
  std::vector<std::unique_ptr<kelm::CImage32>> plain;
  std::vector<std::unique_ptr<Tile32>> tiled;
  std::vector<std::vector<unsigned char>> zlibStreams;
  std::vector<std::vector<unsigned char>> pngs;
  Layers();
};
Layers& Data();

// The raw bytes of the ten layers.
int64_t RawBytes();

// The ten layers as one document.
struct Document {
  kelm::CDizovEngineParam param;
  kelm::CDizovEngine engine{param};
  Document();
};
Document& Doc();

}  // namespace velmio_bench_file
