// Whole documents for the save and open tests: a document over its own settings bundle, one
// holding every kind of layer and document setting, and a comparison of two documents.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "layer_doc.h"
#include "tile_fixture.h"

namespace velmio_test {

struct Doc {
  explicit Doc(int w = 300, int h = 200) : engine(param) {
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    engine.Initialize(w, h);
  }
  kelm::CDizovLayer* Add(kelm::TLayerType kind, int id, const std::wstring& name) {
    using namespace kelm;
    CDizovLayer* l = nullptr;
    switch (kind) {
      case LAYER_64BPP: l = engine.AddLayer64(nullptr, false, false); break;
      case LAYER_8BPP: l = engine.AddLayer8(nullptr, false, false, 0); break;
      case LAYER_1BPP: l = engine.AddLayer1(nullptr, false, false); break;
      case LAYER_FOLDER: l = engine.AddLayerFolder(nullptr, false, false); break;
      case LAYER_VECTOR: l = engine.AddLayerVector(nullptr, false, false); break;
      case LAYER_TEXT: l = engine.AddLayerText(nullptr, false, false); break;
      case LAYER_PEN: l = engine.AddLayerPen(nullptr, false, false); break;
      case LAYER_16BPP: l = engine.AddLayer16(nullptr, false, false, 0); break;
      default: l = engine.AddLayer32(nullptr, false, false); break;
    }
    l->SetID(id);
    l->SetParentID(-1);
    l->SetName(name);
    return l;
  }
  kelm::CDizovLayer* L(int i) { return engine.LayerAt(i); }

  kelm::CDizovEngineParam param;
  kelm::CDizovEngine engine;
};

// Pixels of the layer's own depth, painted from a seed.
inline void Paint(kelm::CDizovLayer& l, uint32_t seed) {
  using namespace kelm;
  switch (l.Type()) {
    case LAYER_64BPP: PaintLike(l.img64, seed); break;
    case LAYER_8BPP: PaintLike(l.img8, seed); break;
    case LAYER_1BPP: PaintLike(l.img1, seed); break;
    default: PaintLike(l.img32, seed); break;
  }
}

// A flat non-zero cell, which the file keeps as one whole tile.
inline void FlatCell(kelm::CDizovLayer& l) {
  using namespace kelm;
  switch (l.Type()) {
    case LAYER_64BPP: l.img64.SetTileColor(1, 1, TBpp64{1, 2, 3, 40000}); break;
    case LAYER_8BPP: l.img8.SetTileColor(1, 1, TBpp8{77}); break;
    case LAYER_1BPP: l.img1.SetTileColor(1, 1, TBpp1{1}); break;
    default: l.img32.SetTileColor(1, 1, TBpp32{9, 8, 7, 200}); break;
  }
}

// Every kind of raster layer with painted pixels, a folder holding two of them, a mask, a
// bitmap material and a frame, and document settings away from their defaults.
void BuildRich(Doc& d);

// Two documents agree in their settings and in every layer's kind, properties and pixels
// (cells compared after the optimisation the writer does).
::testing::AssertionResult SameDocument(kelm::CDizovEngine& a, kelm::CDizovEngine& b);

// Save to folder/name.vli (+ .vlibin) and open into a fresh document.
struct Saved {
  std::wstring vli, bin;
};
inline Saved SaveDoc(kelm::CDizovEngine& doc, const std::wstring& vli, int* error = nullptr) {
  kelm::CVLISaveInfo info;
  Saved s{vli, kelm::ChangeFileExt(vli, L".vlibin")};
  const bool ok = kelm::CDizovFileVLI::Save(doc, vli, info);
  if (error != nullptr) *error = ok ? 0 : info.error;
  return s;
}
inline bool OpenDoc(kelm::CDizovEngine& doc, const Saved& s, kelm::CVLIOpenInfo& info) {
  return kelm::CDizovFileVLI::Open(doc, s.vli, s.bin, 0, int(kelm::GetFileSize(s.bin)), nullptr, info, nullptr);
}

// A rich document (BuildRich, creation time fixed) saved by save(doc) under the C locale named,
// the previous locale restored after; false when that locale is not installed.
template <class Save>
bool SaveRichUnder(const char* locale, Save save) {
  const std::string old = std::setlocale(LC_ALL, nullptr);
  const bool set = std::setlocale(LC_ALL, locale) != nullptr;
  Doc d;
  BuildRich(d);
  d.engine.SetCreateTime(1700000000);
  save(d.engine);
  std::setlocale(LC_ALL, old.c_str());
  return set;
}

// The whole contents of a file; empty when it cannot be read.
inline std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(kelm::unicode_to_utf8(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the file with the bytes.
inline void WriteDocBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(kelm::unicode_to_utf8(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace velmio_test
