// The plain-Python references of the 3D tests (threed_oracle.py), the meshes they print, and
// what the model readers' results must hold.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/threed/mesh3d.h"
#include "tests/support/python_oracle.h"

namespace threed_test {

// Runs threed_oracle.py with the arguments; false (a skip or failure reported) as RunPython.
inline bool RunThreedOracle(const std::vector<std::string>& args, std::string* out) {
  std::string script = "import runpy, sys\nsys.argv = ['threed_oracle.py'";
  for (const std::string& a : args) script += ", r'''" + a + "'''";
  script += "]\nrunpy.run_path('" VELMIO_TEST_DIR "/threed_oracle.py', run_name='__main__')\n";
  return velmio::testing_python::RunPython(script, out);
}

// A mesh as the oracle prints it: the vertex count and coordinates, the face count, one line
// per face (corner count, corners), for an OBJ file the count of its normals, then "end"; or
// "error" for a file the reader refuses.
struct OracleMesh {
  std::vector<double> coords;
  std::vector<std::vector<int>> faces;
  int normals = -1;
  bool error = false;
};

inline OracleMesh ParseOracleMesh(const std::string& text) {
  OracleMesh m;
  if (text.rfind("error", 0) == 0) {
    m.error = true;
    return m;
  }
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  std::string line;
  std::getline(in, line);
  std::vector<double> first = velmio::testing_python::ParseNumbers(line);
  if (first.empty()) return m;
  m.coords.assign(first.begin() + 1, first.end());
  int faces = 0;
  in >> faces;
  for (int i = 0; i < faces; ++i) {
    int n = 0;
    in >> n;
    std::vector<int> f(size_t(n), 0);
    for (int& c : f) in >> c;
    m.faces.push_back(f);
  }
  if (!(in >> m.normals)) m.normals = -1;
  return m;
}

// The meshes of one oracle run, in the order of its files.
inline std::vector<OracleMesh> ParseOracleMeshes(const std::string& text) {
  std::vector<OracleMesh> out;
  size_t start = 0;
  for (size_t end = text.find("end\n"); end != std::string::npos; end = text.find("end\n", start)) {
    out.push_back(ParseOracleMesh(text.substr(start, end - start)));
    start = end + 4;
  }
  return out;
}

// Expects the lists to hold what the oracle read: the same vertices (exactly) and faces.
inline void ExpectSameMesh(const kelm::CVertices3D& v, const kelm::CMesh3D& m,
                           const OracleMesh& want) {
  ASSERT_EQ(size_t(v.Num()) * 3, want.coords.size());
  for (int i = 0; i < v.Num(); ++i) {
    const kelm::CVector3& p = v.Vertex(i)->position;
    EXPECT_EQ(p, kelm::CVector3(want.coords[size_t(i) * 3], want.coords[size_t(i) * 3 + 1],
                                want.coords[size_t(i) * 3 + 2]))
        << "vertex " << i;
  }
  ASSERT_EQ(size_t(m.Num()), want.faces.size());
  for (int i = 0; i < m.Num(); ++i) {
    const kelm::CFace3D& f = *m.Face(i);
    std::vector<int> got;
    for (int k = 0; k < f.num; ++k) got.push_back(f.Index(k));
    EXPECT_EQ(got, want.faces[size_t(i)]) << "face " << i;
  }
}

// The faces as lists of their corners.
inline std::vector<std::vector<int>> FacesOf(const kelm::CMesh3D& m) {
  std::vector<std::vector<int>> out;
  for (int i = 0; i < m.Num(); ++i) {
    std::vector<int> f;
    for (int k = 0; k < m.Face(i)->num; ++k) f.push_back(m.Face(i)->Index(k));
    out.push_back(f);
  }
  return out;
}

// What every reader result must hold, whatever the input: triangles and quads naming existing
// vertices, and finite coordinates.
inline void ExpectSoundMesh(const kelm::CVertices3D& v, const kelm::CMesh3D& m,
                            const std::string& what) {
  for (int i = 0; i < v.Num(); ++i) {
    const kelm::CVector3& p = v.Vertex(i)->position;
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << what;
  }
  for (int i = 0; i < m.Num(); ++i) {
    const kelm::CFace3D& f = *m.Face(i);
    ASSERT_TRUE(f.num == 3 || f.num == 4) << what;
    for (int k = 0; k < f.num; ++k) {
      ASSERT_NE(v.Vertex(f.Index(k)), nullptr) << what << " face " << i;
    }
  }
}

}  // namespace threed_test
