// Reads the geometry of a Metasequoia text model: vertex positions and the triangles and quads
// of every object, merged into one mesh. Everything else in the file is passed over.
#pragma once

#include <string>

#include "kelm/threed/mesh3d.h"

namespace kelm {

// Appends to the two lists (the caller passes empty ones and drops them on false). False when
// the file cannot be read or is over 512 MiB, when a number read does not convert or a
// coordinate is not finite or beyond 1e12, or when a face names a vertex not read before it.
bool OpenMqo(const std::wstring& path, CVertices3D* vertices, CMesh3D* mesh);
// The decimal digits of text in order: "V(12" gives "12", "M(x)" gives "".
std::string getNumberPart(const std::string& text);
// text without its tabs, line feeds and carriage returns.
std::string removeTab(const std::string& text);

}  // namespace kelm
