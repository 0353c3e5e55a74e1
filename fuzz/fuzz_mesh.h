// What the 3D model readers must leave, whatever the input: every face names vertices that
// exist and every coordinate is finite, since the mesh goes to the renderer and the 3D window
// unchecked. Anything else aborts, which libFuzzer reports as a finding.
#pragma once

#include <cmath>
#include <cstdlib>

#include "kelm/threed/mesh3d.h"

namespace fuzz {

inline void CheckMesh(const kelm::CVertices3D& vertices, const kelm::CMesh3D& mesh) {
  for (int i = 0; i < vertices.Num(); ++i) {
    const kelm::CVector3& p = vertices.Vertex(i)->position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
  }
  for (int i = 0; i < mesh.Num(); ++i) {
    const kelm::CFace3D& f = *mesh.Face(i);
    if (f.num != 3 && f.num != 4) std::abort();
    for (int k = 0; k < f.num; ++k) {
      if (vertices.Vertex(f.Index(k)) == nullptr) std::abort();
    }
  }
}

}  // namespace fuzz
