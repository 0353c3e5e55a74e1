#include "kelm/threed/model_obj.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelm/base/file.h"
#include "kelm/base/str.h"
#include "kelm/threed/model_input.h"

namespace kelm {

namespace {

// The 1-based vertex a corner token names, counted back from the end when negative; false when
// it does not convert. 0 when it names no vertex of the count read so far.
bool ObjCorner(std::string_view token, int count, int64_t* index) {
  int32_t i = 0;
  if (!model_detail::ParseIndex(token.substr(0, token.find('/')), &i)) return false;
  *index = i < 0 ? int64_t(count) + 1 + i : int64_t(i);
  if (*index < 1 || *index > count) *index = 0;
  return true;
}

void AppendObjTriple(std::string* out, const char* key, const CVector3& p) {
  *out += key;
  *out += DoubleToString(p.x);
  *out += ' ';
  *out += DoubleToString(p.y);
  *out += ' ';
  *out += DoubleToString(p.z);
  *out += "\r\n";
}

void AppendObjFace(std::string* out, int a, int b, int c) {
  *out += "f";
  for (int i : {a, b, c}) {
    const std::string k = std::to_string(int64_t(i) + 1);  // "%d" of the 1-based index
    *out += ' ';
    *out += k;
    *out += "//";
    *out += k;
  }
  *out += "\r\n";
}

}  // namespace

bool OpenMayaObj(const std::wstring& path, CVertices3D* vertices, CMesh3D* mesh) {
  CFileRead file;
  std::string_view text;
  if (!model_detail::ReadModelText(path, &file, &text)) return false;
  std::vector<std::string_view> tokens;
  return model_detail::ForEachLine(text, [&](std::string_view line) {
    if (line.back() == '\r') line.remove_suffix(1);
    // Normals, texture coordinates and the rest are passed over unsplit.
    const std::string_view kind = model_detail::FirstToken(line);
    if (kind != "v" && kind != "f") return true;
    model_detail::SplitSpaces(line, &tokens);
    if (tokens[0] == "v") {
      // A vertex without z would shift every later face onto the wrong corners.
      if (tokens.size() < 4) return false;
      double p[3];
      for (int k = 0; k < 3; ++k) {
        if (!model_detail::ParseCoordinate(tokens[size_t(k + 1)], &p[k])) return false;
      }
      vertices->Add(p[0], p[1], p[2]);
    } else if (tokens[0] == "f" && (tokens.size() == 4 || tokens.size() == 5)) {
      const int n = int(tokens.size()) - 1;
      int64_t c[4] = {0, 0, 0, 0};
      bool inside = true;
      for (int k = 0; k < n; ++k) {
        if (!ObjCorner(tokens[size_t(k + 1)], vertices->Num(), &c[k])) return false;
        inside = inside && c[k] != 0;
      }
      if (!inside) return true;
      if (n == 3) mesh->Add(int(c[0] - 1), int(c[1] - 1), int(c[2] - 1));
      if (n == 4) mesh->Add(int(c[0] - 1), int(c[1] - 1), int(c[2] - 1), int(c[3] - 1));
    }
    return true;
  });
}

bool SaveMayaObj(const std::wstring& path, const CVertices3D* vertices, const CMesh3D* mesh) {
  std::string text = "# exported by open_obj\r\no \r\n";
  for (int i = 0; i < vertices->Num(); ++i) AppendObjTriple(&text, "v ", vertices->Vertex(i)->position);
  for (int i = 0; i < vertices->Num(); ++i) AppendObjTriple(&text, "vn ", vertices->Vertex(i)->normal);
  text += "g Mesh-0\r\n";
  for (int i = 0; i < mesh->Num(); ++i) {
    const CFace3D& f = *mesh->Face(i);
    AppendObjFace(&text, f.idx0, f.idx1, f.idx2);
    // The second half of a quad, which a plain triangle list would lose.
    if (f.num == 4) AppendObjFace(&text, f.idx0, f.idx2, f.idx3);
  }
  CFileReplace out;
  if (!out.Open(path)) return false;
  out.File().Write(text.data(), int64_t(text.size()));
  return out.Commit();
}

}  // namespace kelm
