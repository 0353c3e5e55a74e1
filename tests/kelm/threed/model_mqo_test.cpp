// Metasequoia files: the reading rules and malformed inputs, and hand-written files read as an
// independent Python reader reads them.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kelm/threed/model_mqo.h"
#include "tests/support/byte_mutation.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"
#include "threed_oracle.h"

namespace kelm {
namespace {

using MqoFaces = std::vector<std::vector<int>>;

// One object of n vertices (i, i, i) and the face lines given.
std::string MqoObject(const std::string& name, int n, const std::string& faces) {
  std::string s = "Object \"" + name + "\" {\n\tdepth 0\n\tvertex " + std::to_string(n) + " {\n";
  for (int i = 0; i < n; ++i) {
    // Vertex 2 is written as 2.5 2.5 -2.5, so each vertex has a position of its own and the
    // decimal point and the sign are both read.
    const std::string c = std::to_string(i) + ".5";
    s += "\t\t" + c + " " + c + " -" + c + "\n";
  }
  // The face chunk always announces 2 faces, whatever the caller passes. Reading therefore has to
  // go by the face lines and the closing brace, not by this number.
  s += "\t}\n\tface 2 {\n" + faces + "\t}\n}\n";
  return s;
}

const std::string kMqoHead =
    "Metasequoia Document\nFormat Text Ver 1.0\n\nScene {\n\tpos 0.0000 0.0000 1500.0000\n"
    "\tlookat 0.0000 0.0000 0.0000\n\tamb 0.250 0.250 0.250\n}\n"
    "Material 1 {\n\t\"mat1\" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600)\n}\n";

std::string MqoCube() {
  std::string s = kMqoHead + "Object \"cube\" {\n\tvertex 8 {\n";
  const char* corners[8] = {"-1 1 1", "1 1 1", "1 1 -1", "-1 1 -1",
                            "-1 -1 1", "1 -1 1", "1 -1 -1", "-1 -1 -1"};
  for (const char* c : corners) s += std::string("\t\t") + c + "\n";
  s += "\t}\n\tface 6 {\n";
  // The reader reverses each face but keeps a quad's first corner, so 0 1 2 3 is expected as 0, 3,
  // 2, 1.
  const char* quads[6] = {"0 1 2 3", "1 5 6 2", "3 2 6 7", "3 7 4 0", "1 0 4 5", "4 7 6 5"};
  for (const char* q : quads) {
    s += std::string("\t\t4 V(") + q + ") M(0) UV(0 0 1 0 1 1 0 1)\n";
  }
  return s + "\t}\n}\nEof\n";
}

struct MqoRow {
  const char* what;
  std::string text;
  // When this is false, the vertex count and the faces of the row are not compared.
  bool ok;
  int vertices;
  MqoFaces faces;
};

// Corner numbers count within their own object. The second object of "two objects" follows 4
// vertices, so its 0 1 2 becomes 4, 5, 6 and, reversed, 6, 5, 4. A bad number or corner refuses
// the whole file, while a face with 2 or 5 corners is just left out. Accepted rows are also given
// to the Python reader, so a new row has to hold there too.
const MqoRow kMqoRows[] = {
    {"cube", MqoCube(), true, 8,
     {{0, 3, 2, 1}, {1, 2, 6, 5}, {3, 7, 6, 2}, {3, 0, 4, 7}, {1, 5, 4, 0}, {4, 5, 6, 7}}},
    {"triangle reversed", MqoObject("t", 3, "\t\t3 V(2 1 0)\n"), true, 3, {{0, 1, 2}}},
    {"two objects", MqoObject("a", 4, "\t\t3 V(0 1 2)\n") + MqoObject("b", 4, "\t\t3 V(0 1 2)\n"),
     true, 8, {{2, 1, 0}, {6, 5, 4}}},
    {"CRLF and tabs", "vertex 2 {\r\n\t1\t.5 2 3\r\n\t4 5 6\r\n}\r\n", true, 2, {}},
    {"tab joins numbers", "vertex 1 {\n1\t2 3 4\n}\n", true, 1, {}},
    {"odd lines", MqoObject("o", 3, "\t\t2 V(0 1)\n\t\t5 V(0 1 2 0 1)\n\t\t4 V(0 1 2)\n") +
                      "vertex 1 {\n1 2 3 4\n1 2\n}\nvertex_other 1 {\n1 2 3\n}\n",
     true, 3, {}},
    {"BVertex chunk", "BVertex 1 {\n\tVector 2 [24] {\n1 2 3\n\t}\n}\n" + MqoObject("z", 3,
                                                                              "3 V(0 1 2)\n"),
     true, 3, {{2, 1, 0}}},
    // No "}" closes the first face chunk: the base stays 0 for the faces after it.
    {"face chunk without its end",
     "vertex 4 {\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n}\nface 1 {\n3 V(0 1 2)\nface 1 {\n3 V(1 2 3)\n}\n",
     true, 4, {{2, 1, 0}, {3, 2, 1}}},
    {"keyword read as a vertex", "vertex 1 {\n1 2 3\nface 1 {\n}\n", false, 0, {}},
    {"NUL ends the text", "vertex 2 {\n1 2 3\n" + std::string(1, '\0') + "4 5 6\n}\n", true, 1, {}},
    {"corner past the vertices", MqoObject("p", 8, "\t\t3 V(0 1 9)\n"), false, 0, {}},
    {"corner past the object's base", MqoObject("a", 3, "") + MqoObject("b", 1, "3 V(0 1 0)\n"),
     false, 0, {}},
    {"coordinate not a number", "vertex 1 {\n1 x 3\n}\n", false, 0, {}},
    {"nan", "vertex 1 {\n1 nan 3\n}\n", false, 0, {}},
    {"beyond 1e12", "vertex 1 {\n1 -2e12 3\n}\n", false, 0, {}},
    {"corner count not a number", "vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\nthree V(0 1 2)\n}\n",
     false, 0, {}},
    {"corner overflows", "vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n3 V(0 1 99999999999)\n}\n",
     false, 0, {}},
    {"empty file", "", false, 0, {}},
};

class ModelMqo : public ::testing::Test {
 protected:
  // The text is written as bytes with its full length, so a NUL inside a row and its CRLF line
  // ends reach the file unchanged.
  std::wstring WriteMqo(const std::string& name, const std::string& text) {
    return dir_.Write(name, velmio_test::TempFolder::Bytes(text.begin(), text.end()));
  }
  void RunRows() {
    for (const MqoRow& row : kMqoRows) {
      CVertices3D v;
      CMesh3D m;
      EXPECT_EQ(OpenMqo(WriteMqo("row.mqo", row.text), &v, &m), row.ok) << row.what;
      // The check runs for refused files as well: whatever a failed read leaves in the lists still
      // has to be a sound mesh.
      threed_test::ExpectSoundMesh(v, m, row.what);
      if (!row.ok) continue;
      EXPECT_EQ(v.Num(), row.vertices) << row.what;
      EXPECT_EQ(threed_test::FacesOf(m), row.faces) << row.what;
    }
  }

  velmio_test::TempFolder dir_{"model_mqo"};
};

TEST_F(ModelMqo, ReadingRulesAndMalformedInput) {
  RunRows();
  CVertices3D v;
  CMesh3D m;
  EXPECT_FALSE(OpenMqo(dir_.Wide("missing.mqo"), &v, &m));
  // Tabs are removed before the numbers are split, so 1, a tab and .5 join into 1.5 and the line
  // has three coordinates.
  ASSERT_TRUE(OpenMqo(WriteMqo("t.mqo", "vertex 2 {\n1\t.5 2 3\r\n4 5 6\n}\n"), &v, &m));
  EXPECT_EQ(v.Vertex(0)->position, CVector3(1.5, 2, 3));
  EXPECT_EQ(v.Vertex(1)->color.Value(), 0xFF808080u);
}

TEST_F(ModelMqo, GermanLocaleReadsTheSame) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  // The name is copied into a string because a later setlocale call may overwrite the buffer it
  // returned.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  RunRows();
  // The locale belongs to the whole process, so tests that run later would inherit the German
  // decimal comma.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(ModelMqo, TextHelpers) {
  const struct {
    const char* in;
    const char* digits;
    const char* untabbed;
  } kRows[] = {
      {"V(12", "12", "V(12"}, {"-3", "3", "-3"}, {"M(x)", "", "M(x)"},
      {"\t1\r\n2\t", "12", "12"}, {"", "", ""},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(getNumberPart(row.in), row.digits) << row.in;
    EXPECT_EQ(removeTab(row.in), row.untabbed) << row.in;
  }
}

TEST_F(ModelMqo, MutatedFilesStaySound) {
  const std::string seed = MqoObject("a", 4, "\t\t3 V(0 1 2)\n\t\t4 V(0 1 2 3)\n") +
                           MqoObject("b", 3, "\t\t3 V(2 1 0)\n");
  // The fixed seed gives the same mutations on each run, so the number in a failure message finds
  // the same file again.
  std::mt19937 rng(107);
  for (int i = 0; i < 400; ++i) {
    const auto bytes = velmio_test::MutatedBytes({seed.begin(), seed.end()}, rng);
    CVertices3D v;
    CMesh3D m;
    // The result is ignored on purpose, since a mutated file may be readable or not; only the
    // state of the lists counts.
    OpenMqo(dir_.Write("m.mqo", bytes), &v, &m);
    threed_test::ExpectSoundMesh(v, m, "mutation " + std::to_string(i));
    // A fatal failure inside the helper ends only the helper, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
}

TEST_F(ModelMqo, HandWrittenFilesReadAsPythonReadsThem) {
  std::vector<std::string> args = {"mqo-read"};
  std::vector<const MqoRow*> rows;
  for (const MqoRow& row : kMqoRows) {
    if (!row.ok) continue;
    // The number is the row's place among the accepted rows, not in the table. That keeps file,
    // row and Python mesh under the same index in the loop below.
    const std::string name = "py" + std::to_string(rows.size()) + ".mqo";
    WriteMqo(name, row.text);
    args.push_back(dir_.Utf8(name));
    rows.push_back(&row);
  }
  // A face that names a missing vertex: Python refuses it too.
  WriteMqo("bad.mqo", MqoObject("p", 8, "\t\t3 V(0 1 9)\n"));
  // The refused file goes last, so its result is meshes.back() and the indices of the good rows
  // are not shifted.
  args.push_back(dir_.Utf8("bad.mqo"));
  std::string out;
  if (!threed_test::RunThreedOracle(args, &out)) return;
  const std::vector<threed_test::OracleMesh> meshes = threed_test::ParseOracleMeshes(out);
  ASSERT_EQ(meshes.size(), rows.size() + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    CVertices3D v;
    CMesh3D m;
    ASSERT_TRUE(OpenMqo(dir_.Wide("py" + std::to_string(i) + ".mqo"), &v, &m)) << rows[i]->what;
    SCOPED_TRACE(rows[i]->what);
    threed_test::ExpectSameMesh(v, m, meshes[i]);
  }
  EXPECT_TRUE(meshes.back().error);
}

}  // namespace
}  // namespace kelm
