// OBJ files: the reading rules and the malformed inputs, the exact text written, round trips
// through an independent Python reader and writer, and assimp as a third-party reader and writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/base/config_file.h"
#include "kelm/base/file.h"
#include "kelm/base/str.h"
#include "kelm/threed/model_obj.h"
#include "tests/support/byte_mutation.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"
#include "threed_oracle.h"

namespace kelm {
namespace {

using ObjFaces = std::vector<std::vector<int>>;

// Reads OBJ text into vertex and face lists, writes such lists back, and checks both directions
// against a row table, exact bytes, a Python program and the assimp tool. The table serves three
// tests: plain reading, reading under a German locale and the comparison with Python. Round trips
// build their mesh from a seed and build it again for the comparison, so the same seed has to give
// the same mesh. The locale and the file hook belong to the whole process and are put back before
// the results are asserted.
std::wstring WriteObjText(const velmio_test::TempFolder& dir, const std::string& name,
                          const std::string& text) {
  return dir.Write(name, velmio_test::TempFolder::Bytes(text.begin(), text.end()));
}

class ModelObj : public ::testing::Test {
 protected:
  velmio_test::TempFolder dir_{"model_obj"};
};

const std::string kObjTriangle = "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n";
// Four vertices and no face, so rows can append their own face lines; 5 is the first index with no
// vertex behind it.
const std::string kObjQuadBase = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

struct ObjRow {
  const char* what;
  std::string text;
  // When this is false, the vertices and faces of the row are not compared.
  bool ok;
  int vertices;
  ObjFaces faces;
};

// Only the part of a corner before the first slash counts, so "4/9 1 2/5/" is 3, 0, 1 after the
// change to zero-based indices. A negative index counts back from the vertices read so far: with
// four of them, -1 is 3 and -4 is 0. Index 0, an empty index or one without a vertex drops just
// that face, and so does a fifth corner. A part that is not a number, or does not fit, refuses the
// whole file.
const ObjRow kObjRows[] = {
    {"triangle", kObjTriangle, true, 3, {{0, 1, 2}}},
    {"CRLF", "v 1 2 3\r\nv 4 5 6\r\nv 7 8 9\r\nf 1 2 3\r\n", true, 3, {{0, 1, 2}}},
    {"corner forms", kObjQuadBase + "f 1/1/1 2/2/2 3/3/3 4/4/4\nf 1//1 2//2 3//3\nf 4/9 1 2/5/\n",
     true, 4, {{0, 1, 2, 3}, {0, 1, 2}, {3, 0, 1}}},
    {"past the vertices", kObjQuadBase + "f 1 2 5\nf 2 3 4\n", true, 4, {{1, 2, 3}}},
    {"pentagon", kObjQuadBase + "v 2 2 2\nf 1 2 3 4 5\n", true, 5, {}},
    {"face before its vertex", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\nf 1 2 3\n", true, 3, {{0, 1, 2}}},
    {"index 0", kObjQuadBase + "f 0 1 2\nf 1 2 3\n", true, 4, {{0, 1, 2}}},
    {"negative counts back", kObjQuadBase + "f -1 -2 -3\nf -4 1 -1/2\n", true, 4,
     {{3, 2, 1}, {0, 0, 3}}},
    {"negative before the first", kObjQuadBase + "f -5 1 2\n", true, 4, {}},
    {"empty index part", kObjQuadBase + "f /1 2 3\n", true, 4, {}},
    {"other lines", "# c\nmtllib a.mtl\no x\ng y\nusemtl m\ns 1\nvt 0.5 0.5\nvn 0 1 0\n" +
                        kObjTriangle + "l 1 2\nfo 1 2 3\n",
     true, 3, {{0, 1, 2}}},
    {"w and double spaces", "v  1  2 3 1\nv 4 5 6\nv 7 8 9\nf  1 2  3 \n", true, 3, {{0, 1, 2}}},
    {"tab in the keyword", "v\t1 2 3\n" + kObjTriangle, true, 3, {{0, 1, 2}}},
    {"NUL ends the text", "v 1 2 3\nv 4 5 6\n" + std::string(1, '\0') + "v 7 8 9\n", true, 2, {}},
    {"largest coordinate", "v 1e12 -1e12 0\n", true, 1, {}},
    {"v without z", "v 1 2\n" + kObjTriangle, false, 0, {}},
    {"tab between numbers", "v 1\t2 3 4\n", false, 0, {}},
    {"coordinate not a number", "v 1 x 3\n", false, 0, {}},
    {"comma decimal", "v 1,5 2 3\n", false, 0, {}},
    {"nan", "v nan 0 0\n", false, 0, {}},
    {"infinity", "v 0 inf 0\n", false, 0, {}},
    {"beyond 1e12", "v 0 0 1.0000001e12\n", false, 0, {}},
    {"overflowing double", "v 1e400 0 0\n", false, 0, {}},
    {"index not a number", kObjTriangle + "f 1 a 2\n", false, 3, {}},
    {"index overflows", kObjTriangle + "f 1 2 99999999999\n", false, 3, {}},
    {"empty file", "", false, 0, {}},
};

void RunObjRows(const velmio_test::TempFolder& dir) {
  for (const ObjRow& row : kObjRows) {
    const std::wstring path = WriteObjText(dir, "row.obj", row.text);
    CVertices3D v;
    CMesh3D m;
    EXPECT_EQ(OpenMayaObj(path, &v, &m), row.ok) << row.what;
    // Refused files are checked too, because vertices read before the bad line may still be in the
    // lists.
    threed_test::ExpectSoundMesh(v, m, row.what);
    if (!row.ok) continue;
    EXPECT_EQ(v.Num(), row.vertices) << row.what;
    EXPECT_EQ(threed_test::FacesOf(m), row.faces) << row.what;
    // Every accepted row has at least one vertex, so index 0 exists here. The file gives no color,
    // and the vertices get the same gray as from Add with three coordinates.
    EXPECT_EQ(v.Vertex(0)->color.Value(), 0xFF808080u) << row.what;
  }
}

TEST_F(ModelObj, ReadingRulesAndMalformedInput) {
  RunObjRows(dir_);
  CVertices3D v;
  CMesh3D m;
  EXPECT_FALSE(OpenMayaObj(dir_.Wide("missing.obj"), &v, &m));
  const std::wstring path = WriteObjText(dir_, "t.obj", kObjTriangle);
  ASSERT_TRUE(OpenMayaObj(path, &v, &m));
  EXPECT_EQ(v.Vertex(2)->position, CVector3(7, 8, 9));
  // Appends to what the lists hold.
  ASSERT_TRUE(OpenMayaObj(path, &v, &m));
  EXPECT_EQ(v.Num(), 6);
  EXPECT_EQ(m.Face(1)->idx0, 0);  // indices count within the lists' own vertices
}

TEST_F(ModelObj, GermanLocaleReadsTheSame) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  RunObjRows(dir_);
  CVertices3D v;
  CMesh3D m;
  // The result is kept rather than asserted at once, because a failed assertion would leave the
  // test with the German locale still set.
  const bool ok = OpenMayaObj(WriteObjText(dir_, "de.obj", "v 0.5 -1.25 2e-3\n"), &v, &m);
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(ok);
  EXPECT_EQ(v.Vertex(0)->position, CVector3(0.5, -1.25, 0.002));
}

TEST_F(ModelObj, FilesOverTheLimitAreRefused) {
  const std::filesystem::path p = dir_.Path("big.obj");
  {
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The file starts with a valid vertex, and a NUL merely ends the text, so only its size can be
    // the reason for the refusal. The empty vertex list below shows that the first line was not
    // taken either.
    std::fputs("v 1 2 3\n", f);
    std::fclose(f);
  }
  std::filesystem::resize_file(p, (uint64_t(512) << 20) + 1);  // sparse: no disk is written
  CVertices3D v;
  CMesh3D m;
  EXPECT_FALSE(OpenMayaObj(dir_.Wide("big.obj"), &v, &m));
  EXPECT_EQ(v.Num(), 0);
}

TEST_F(ModelObj, MutatedFilesStaySound) {
  // The seed mixes plain, negative and both slash forms of corners, so that mutations reach each
  // way of reading an index.
  const std::string seed = kObjQuadBase + "vt 0 1\nf 1/1 2/2 3/3 4/4\nf -1 -2 -3\nf 1//1 3//3 4//4\n";
  std::mt19937 rng(112);
  for (int i = 0; i < 400; ++i) {
    const auto bytes = velmio_test::MutatedBytes({seed.begin(), seed.end()}, rng);
    CVertices3D v;
    CMesh3D m;
    OpenMayaObj(dir_.Write("m.obj", bytes), &v, &m);
    threed_test::ExpectSoundMesh(v, m, "mutation " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

TEST_F(ModelObj, WritesTheExactText) {
  CVertices3D v;
  CMesh3D m;
  const std::wstring path = dir_.Wide("out.obj");
  // Empty lists still give a valid file with its header and group line, and saving them succeeds.
  ASSERT_TRUE(SaveMayaObj(path, &v, &m));
  // The file is read again at each call, so the lambda shows what the latest save wrote.
  auto text = [&] {
    const auto bytes = dir_.Read("out.obj");
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(text(), "# exported by open_obj\r\no \r\ng Mesh-0\r\n");
  v.Add(0, 0, 0);
  v.Add(1, 0, 0);
  v.Add(0, 1, 0);
  m.Add(0, 1, 2);
  ASSERT_TRUE(SaveMayaObj(path, &v, &m));
  EXPECT_EQ(text(),
            "# exported by open_obj\r\no \r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 0\r\n"
            "vn 1 0 0\r\nvn 0 1 0\r\ng Mesh-0\r\nf 1//1 2//2 3//3\r\n");
  // A quad is both its triangles; numbers are %g with six digits and a '.' in any locale.
  v.Clear();
  m.Clear();
  // The values cover the forms of %g: 1/3 is cut to 0.333333, 1e-7 needs an exponent, and 1234567
  // is rounded to 1.23457e+06.
  v.Add(50, -25, 1.0 / 3);
  v.Add(1e-7, 1234567, 0.5);
  v.Add(0, 0, 1);
  v.Add(0, 2, 0);
  m.Add(0, 1, 2, 3);
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // Without the German locale the save still runs in the current one, so the number format is
  // checked either way.
  if (velmio::testing_deps::HaveLocale("de_DE.UTF-8")) std::setlocale(LC_ALL, "de_DE.UTF-8");
  const bool ok = SaveMayaObj(path, &v, &m);
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(ok);
  const std::string t = text();
  EXPECT_NE(t.find("\r\nv 50 -25 0.333333\r\nv 1e-07 1.23457e+06 0.5\r\n"), std::string::npos) << t;
  // The quad 0, 1, 2, 3 is split from its first corner into 1 2 3 and 1 3 4, in the file's
  // one-based indices. The normal index equals the vertex index, since one normal is written per
  // vertex.
  EXPECT_NE(t.find("\r\ng Mesh-0\r\nf 1//1 2//2 3//3\r\nf 1//1 3//3 4//4\r\n"), std::string::npos)
      << t;
  EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
}

TEST_F(ModelObj, FailedWritesLeaveTheOldFile) {
  CVertices3D v;
  CMesh3D m;
  v.Add(1, 2, 3);
  const std::wstring path = WriteObjText(dir_, "keep.obj", "old");
  // The hook returns false for the write step alone, which makes that step fail as a full disk
  // might. The former hook is returned here and set again right after the save.
  const TFileHook before = NSetFileHook([](TFileStep step, int64_t) { return step != TFileStep::kWrite; });
  const bool written = SaveMayaObj(path, &v, &m);
  NSetFileHook(before);
  EXPECT_FALSE(written);
  const auto bytes = dir_.Read("keep.obj");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"keep.obj"});  // no temporary left
  EXPECT_FALSE(SaveMayaObj(dir_.Wide("no/such/folder.obj"), &v, &m));
}

TEST_F(ModelObj, HandFixturesReadAsPythonReadsThem) {
  std::vector<std::string> args = {"obj-read"};
  std::vector<const ObjRow*> rows;
  for (const ObjRow& row : kObjRows) {
    if (!row.ok) continue;
    // The name uses the count of accepted rows so far, which is also the index of the row and of
    // its mesh in the Python output.
    const std::string name = "py" + std::to_string(rows.size()) + ".obj";
    WriteObjText(dir_, name, row.text);
    args.push_back(dir_.Utf8(name));
    rows.push_back(&row);
  }
  std::string out;
  if (!threed_test::RunThreedOracle(args, &out)) return;
  const std::vector<threed_test::OracleMesh> meshes = threed_test::ParseOracleMeshes(out);
  ASSERT_EQ(meshes.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    CVertices3D v;
    CMesh3D m;
    ASSERT_TRUE(OpenMayaObj(dir_.Wide("py" + std::to_string(i) + ".obj"), &v, &m)) << rows[i]->what;
    SCOPED_TRACE(rows[i]->what);
    threed_test::ExpectSameMesh(v, m, meshes[i]);
  }
}

TEST_F(ModelObj, PythonWrittenFilesReadBack) {
  std::vector<std::string> args = {"obj-write"};
  for (int seed = 1; seed <= 12; ++seed) {
    // Arguments go in pairs of path and seed. Python writes each file and also prints the mesh it
    // holds, which is what our reader is compared with.
    args.push_back(dir_.Utf8("seed" + std::to_string(seed) + ".obj"));
    args.push_back(std::to_string(seed));
  }
  std::string out;
  if (!threed_test::RunThreedOracle(args, &out)) return;
  const std::vector<threed_test::OracleMesh> meshes = threed_test::ParseOracleMeshes(out);
  ASSERT_EQ(meshes.size(), 12u);
  for (int seed = 1; seed <= 12; ++seed) {
    CVertices3D v;
    CMesh3D m;
    ASSERT_TRUE(OpenMayaObj(dir_.Wide("seed" + std::to_string(seed) + ".obj"), &v, &m)) << seed;
    SCOPED_TRACE(seed);
    threed_test::ExpectSameMesh(v, m, meshes[size_t(seed - 1)]);
  }
}

// A seeded mesh of triangles and quads over coordinates of every size.
void SeededObjMesh(int seed, CVertices3D* v, CMesh3D* m) {
  std::mt19937 rng{uint32_t(seed)};
  std::uniform_real_distribution<double> coord(-1000, 1000);
  // Between 4 and 53 vertices. At least four are needed, because each face below draws four
  // different corners.
  const int n = 4 + int(rng() % 50);
  for (int i = 0; i < n; ++i) {
    // The factor runs from 1e-4 to 1e4, so x covers many magnitudes, up to about 1e7, and is
    // written both with and without an exponent. The first vertex has a z of exactly 0.
    const double scale = std::pow(10.0, int(rng() % 9) - 4);
    v->Add(coord(rng) * scale, coord(rng), i == 0 ? 0.0 : coord(rng) / 7);
  }
  for (int i = 0, faces = 1 + int(rng() % 40); i < faces; ++i) {
    // Four different corners: no degenerate face for a third-party reader to drop.
    int k[4];
    for (int j = 0; j < 4; ++j) {
      // The draw is a place among the vertices not yet used, so the range shrinks by one for each
      // corner. With n at least 4, the divisor is never below 1.
      k[j] = int(rng() % uint32_t(n - j));
      // Skip the corners drawn before, in increasing order, so that all four differ.
      std::sort(k, k + j);
      // With corners 1 and 3 taken, a draw of 1 passes 1 and becomes 2, then stays below 3, so the
      // result is 2. The earlier corners have to be sorted, or a step up could land on one already
      // passed.
      for (int q = 0; q < j; ++q) k[j] += k[j] >= k[q] ? 1 : 0;
    }
    // A triangle uses the first three corners and drops the fourth, which is drawn in either case.
    if (rng() % 2) {
      m->Add(k[0], k[1], k[2]);
    } else {
      m->Add(k[0], k[1], k[2], k[3]);
    }
  }
}

TEST_F(ModelObj, WrittenMeshesReadBackInPython) {
  constexpr int kSeeds = 12;
  std::vector<std::string> args = {"obj-read"};
  for (int seed = 1; seed <= kSeeds; ++seed) {
    CVertices3D v;
    CMesh3D m;
    SeededObjMesh(seed, &v, &m);
    const std::string name = "ours" + std::to_string(seed) + ".obj";
    ASSERT_TRUE(SaveMayaObj(dir_.Wide(name), &v, &m));
    args.push_back(dir_.Utf8(name));
  }
  std::string out;
  if (!threed_test::RunThreedOracle(args, &out)) return;
  const std::vector<threed_test::OracleMesh> meshes = threed_test::ParseOracleMeshes(out);
  ASSERT_EQ(meshes.size(), size_t(kSeeds));
  for (int seed = 1; seed <= kSeeds; ++seed) {
    CVertices3D v;
    CMesh3D m;
    // The same seed builds the mesh again in full precision, as the one saved above is gone.
    SeededObjMesh(seed, &v, &m);
    const threed_test::OracleMesh& back = meshes[size_t(seed - 1)];
    SCOPED_TRACE(seed);
    ASSERT_EQ(back.coords.size(), size_t(v.Num()) * 3);
    EXPECT_EQ(back.normals, v.Num());  // one normal per vertex
    for (int i = 0; i < v.Num(); ++i) {
      const CVector3& p = v.Vertex(i)->position;
      // Six significant digits, as %g writes them.
      for (int k = 0; k < 3; ++k) {
        const double want = k == 0 ? p.x : k == 1 ? p.y : p.z;
        // The expected value takes the same path through text as the written one. Compared
        // directly, 1234567 would differ from the 1234570 that comes back.
        EXPECT_EQ(back.coords[size_t(i) * 3 + size_t(k)], ToDouble(DoubleToString(want)));
      }
    }
    ObjFaces triangles;
    for (const auto& f : threed_test::FacesOf(m)) {
      // The writer splits quads from their first corner, so 0, 1, 2, 3 is expected back as 0, 1, 2
      // and 0, 2, 3, in the order of the faces.
      triangles.push_back({f[0], f[1], f[2]});
      if (f.size() == 4) triangles.push_back({f[0], f[2], f[3]});
    }
    EXPECT_EQ(back.faces, triangles);
    // And our reader takes back what our writer wrote.
    CVertices3D v2;
    CMesh3D m2;
    ASSERT_TRUE(OpenMayaObj(dir_.Wide("ours" + std::to_string(seed) + ".obj"), &v2, &m2));
    EXPECT_EQ(threed_test::FacesOf(m2), triangles);
  }
}

// The corner positions of every triangle, rounded to the writer's digits, as a sorted list: the
// mesh as assimp may renumber or split its vertices.
std::multiset<std::vector<std::string>> ObjTriangleSet(const CVertices3D& v, const CMesh3D& m) {
  // A multiset keeps repeated triangles, so a lost or doubled one changes the result. The corner
  // order within a triangle is kept, so a face turned to the other side counts as different.
  std::multiset<std::vector<std::string>> out;
  for (const auto& f : threed_test::FacesOf(m)) {
    std::vector<std::string> corners;
    for (int k : f) {
      const CVector3& p = v.Vertex(k)->position;
      // Positions are compared as text, which rounds both meshes alike: ours still has full
      // precision, while the other has already been through a file.
      corners.push_back(DoubleToString(p.x) + " " + DoubleToString(p.y) + " " + DoubleToString(p.z));
    }
    out.insert(corners);
  }
  return out;
}

TEST_F(ModelObj, AssimpReadsOurFilesAndWeReadItsOwn) {
  VELMIO_REQUIRE_PACKAGE("assimp-utils", velmio::testing_deps::HaveProgram("assimp"));
  for (int seed = 1; seed <= 4; ++seed) {
    CVertices3D v;
    CMesh3D m;
    SeededObjMesh(seed, &v, &m);
    // Triangles only, so that both sides compare the same faces.
    CMesh3D tri;
    for (const auto& f : threed_test::FacesOf(m)) {
      tri.Add(f[0], f[1], f[2]);
      if (f.size() == 4) tri.Add(f[0], f[2], f[3]);
    }
    ASSERT_TRUE(SaveMayaObj(dir_.Wide("ours.obj"), &v, &tri));
    // The paths are quoted for the shell and the tool's output is discarded, so only its exit
    // status tells whether the export worked.
    const std::string cmd = "assimp export '" + dir_.Utf8("ours.obj") + "' '" +
                            dir_.Utf8("theirs.obj") + "' -fobj >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    CVertices3D v2;
    CMesh3D m2;
    ASSERT_TRUE(OpenMayaObj(dir_.Wide("theirs.obj"), &v2, &m2)) << seed;
    // The other program's file goes through the same soundness check before its triangles are
    // compared, since the set looks up vertices by the indices read from it.
    threed_test::ExpectSoundMesh(v2, m2, "assimp's file");
    EXPECT_EQ(ObjTriangleSet(v2, m2), ObjTriangleSet(v, tri)) << seed;
  }
}

}  // namespace
}  // namespace kelm
