// Reading 3D models from the path to the filled lists, beside assimp's importer without
// post-processing on the same mesh: an OBJ file of 500 000 vertices and 1 000 000 faces (half of
// them quads, every corner in the v/vt/vn form), and the same mesh as a Metasequoia file. The
// files are made once, in a temporary folder removed at exit.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench_compare.h"
#include "bench_failure.h"
#include "kelm/base/charcode.h"
#include "kelm/threed/model_mqo.h"
#include "kelm/threed/model_obj.h"

namespace {

namespace fs = std::filesystem;

constexpr int kModelVertices = 500000;
constexpr int kModelFaces = 1000000;

struct ModelFiles {
  fs::path dir, obj, mqo;

  ModelFiles() {
    dir = fs::temp_directory_path() / ("velmio_bench_threed_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    obj = dir / "mesh.obj";
    mqo = dir / "mesh.mqo";
    Write();
  }
  ~ModelFiles() { fs::remove_all(dir); }

  void Write() const {
    std::FILE* o = std::fopen(obj.c_str(), "wb");
    std::FILE* m = std::fopen(mqo.c_str(), "wb");
    std::fprintf(o, "# bench mesh\nmtllib bench.mtl\no mesh\n");
    std::fprintf(m, "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"mesh\" {\r\n"
                    "\tdepth 0\r\n\tvertex %d {\r\n", kModelVertices);
    std::mt19937 rng(112);
    std::uniform_real_distribution<double> coord(-500, 500);
    for (int i = 0; i < kModelVertices; ++i) {
      const double x = coord(rng), y = coord(rng), z = coord(rng);
      std::fprintf(o, "v %.6f %.6f %.6f\nvt %.4f %.4f\nvn 0.0 1.0 0.0\n", x, y, z,
                   double(i % 100) / 100, double(i % 37) / 37);
      std::fprintf(m, "\t\t%.4f %.4f %.4f\r\n", x, y, z);
    }
    std::fprintf(m, "\t}\r\n\tface %d {\r\n", kModelFaces);
    for (int i = 0; i < kModelFaces; ++i) {
      const int a = int(rng() % kModelVertices), b = (a + 1) % kModelVertices,
                c = (a + 2) % kModelVertices, d = (a + 3) % kModelVertices;
      if (i % 2 == 0) {
        std::fprintf(o, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a + 1, a + 1, a + 1, b + 1, b + 1, b + 1,
                     c + 1, c + 1, c + 1);
        std::fprintf(m, "\t\t3 V(%d %d %d) M(0) UV(0 0 1 0 1 1)\r\n", a, b, c);
      } else {
        std::fprintf(o, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a + 1, a + 1, a + 1, b + 1,
                     b + 1, b + 1, c + 1, c + 1, c + 1, d + 1, d + 1, d + 1);
        std::fprintf(m, "\t\t4 V(%d %d %d %d) M(0) UV(0 0 1 0 1 1 0 1)\r\n", a, b, c, d);
      }
    }
    std::fprintf(m, "\t}\r\n}\r\nEof\r\n");
    std::fclose(o);
    std::fclose(m);
  }
};

const ModelFiles& TheModelFiles() {
  static const ModelFiles files;
  return files;
}

// One of our readers on its file, which must give the whole mesh.
template <bool (*Read)(const std::wstring&, kelm::CVertices3D*, kelm::CMesh3D*)>
void ReadModelBench(benchmark::State& state, const fs::path& file) {
  const std::wstring path = kelm::utf8_to_unicode(file.string());
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    kelm::CVertices3D v;
    kelm::CMesh3D m;
    if (!Read(path, &v, &m) || m.Num() != kModelFaces) {
      failure.Note("the reader failed");
      continue;
    }
    benchmark::DoNotOptimize(v.Vertex(0));
  }
}

void BM_OpenMayaObj(benchmark::State& state) {
  ReadModelBench<kelm::OpenMayaObj>(state, TheModelFiles().obj);
}

void BM_OpenMqo(benchmark::State& state) { ReadModelBench<kelm::OpenMqo>(state, TheModelFiles().mqo); }

// assimp's OBJ importer, no post-processing: its scene holds positions, faces and also the
// texture coordinates and normals it cannot be told to skip.
void BM_AssimpObj(benchmark::State& state) {
  const std::string path = TheModelFiles().obj.string();
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    const aiScene* scene = aiImportFile(path.c_str(), 0);
    if (scene == nullptr || scene->mNumMeshes == 0) {
      failure.Note("aiImportFile failed");
      aiReleaseImport(scene);  // takes a null scene too
      continue;
    }
    benchmark::DoNotOptimize(scene->mMeshes[0]->mVertices);
    aiReleaseImport(scene);
  }
}

BENCHMARK(BM_OpenMayaObj)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_OpenMqo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_AssimpObj)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

VELMIO_COMPARE("BM_OpenMayaObj/min_time:0.500/real_time", "BM_AssimpObj/min_time:0.500/real_time");
VELMIO_COMPARE("BM_OpenMqo/min_time:0.500/real_time", "BM_AssimpObj/min_time:0.500/real_time");

}  // namespace
