// The OBJ model reader, and what its mesh must hold after any input (fuzz_mesh.h).
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_mesh.h"
#include "kelm/threed/model_obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteInput(data, size)) return 0;
  kelm::CVertices3D vertices;
  kelm::CMesh3D mesh;
  kelm::OpenMayaObj(fuzz::InputPath(), &vertices, &mesh);
  fuzz::CheckMesh(vertices, mesh);
  return 0;
}
