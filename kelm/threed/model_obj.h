// Wavefront OBJ exchange: vertex positions with triangles and quads in, vertices with one normal
// each and triangles out.
#pragma once

#include <string>

#include "kelm/threed/mesh3d.h"

namespace kelm {

// Appends the file's "v" positions and its 3- and 4-corner "f" faces (corners 7, 7/2, 7/2/5 or
// 7//5; a negative index counts back from the last vertex read). A face naming a vertex not read
// before it is skipped. False when the file cannot be read or is over 512 MiB, when a "v" line
// has no z or a number read does not convert, or a coordinate is not finite or beyond 1e12; the
// caller then drops the lists.
bool OpenMayaObj(const std::wstring& path, CVertices3D* vertices, CMesh3D* mesh);
// Writes the lists as CRLF text, every vertex with its normal, quads as two triangles; the file
// is replaced whole or not at all. False when it cannot be written.
bool SaveMayaObj(const std::wstring& path, const CVertices3D* vertices, const CMesh3D* mesh);

}  // namespace kelm
