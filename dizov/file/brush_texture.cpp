/*
 * Turns packed native documents into brush images: one layer's densities for a texture, a run of
 * layers for a set of tips. Each load opens the document in an engine of its own that dies with
 * the call, so just the copied pixels outlive it. LoadBrushMaterialUnified loads the tips first,
 * then walks the sub-strokes, picks a loader by file extension and attaches the resource's images
 * to the stroke. The strokes hold pointers to these images, so the resource has to outlive their
 * use. The reader class at the end forwards the loaders' virtual calls to the same functions.
 */
#include "dizov/file/brush_texture.h"

#include <tinyxml.h>

#include <vector>

#include "dizov/brush/brush_program.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/model/layer.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"

namespace kelm {

namespace {

// A whole document, pixels included, into a private engine.
bool OpenDocument(CDizovEngine& doc, const std::wstring& path) {
  CVLIOpenInfo info;
  return CDizovFileVLP::Open(&doc, path, nullptr, &info, nullptr);
}

// The name is taken by value, so the brush keeps its stored spelling while the copy gets forward
// slashes: "paper\a.vlp" in "t/" gives "t/paper/a.vlp". No separator is added, hence the folder
// must end with one.
std::wstring Join(const std::wstring& folder, std::wstring file) {
  for (wchar_t& c : file) {
    if (c == L'\\') c = L'/';
  }
  return folder + file;
}

void Detach(CBrushUnifiedStroke& s) { s.SetTexture(nullptr, nullptr, nullptr); }

}  // namespace

bool CDizovFileBrushTexture::Open(const std::wstring& path, CImage8* image) {
  if (image == nullptr) return false;
  CDizovEngineParam param;
  CDizovEngine doc(param);
  if (!OpenDocument(doc, path) || doc.LayerNum() == 0) return false;
  const CDizovLayer* first = doc.LayerAt(0);
  if (first == nullptr || first->Type() != LAYER_8BPP) return false;
  const auto& tiles = first->img8;
  // The checks that can refuse the document come before this line, so a refused one leaves the
  // caller's image as it was.
  if (!image->Resize(tiles.Width(), tiles.Height())) return false;
  tiles.Export(image);
  return true;
}

std::wstring CDizovFileBrushTexture::GetName(const std::wstring& path, const std::wstring& key1,
                                             const std::wstring& key2) {
  // The description is read in memory: no temporary file to leave behind or to be swapped.
  std::vector<char> text;
  if (!CDizovFileVLP::OpenPrepareMem(path, text, nullptr, nullptr)) return std::wstring();
  TiXmlDocument xml;
  // Parse gets no length and stops at a zero character, so the buffer must end with one.
  xml.Parse(text.data(), nullptr, TIXML_ENCODING_UTF8);
  if (xml.Error()) return std::wstring();
  const TiXmlElement* root = xml.RootElement();
  if (root == nullptr || root->ValueStr() != "Velmio") return std::wstring();
  const TiXmlElement* layers = root->FirstChildElement("Layers");
  std::wstring first, r1, r2;
  bool haveFirst = false;
  // Later layers overwrite earlier matches. The key may stand anywhere in the name and the text
  // before it is dropped: key "@" turns "a@Paper" into "Paper". An empty key takes the whole name.
  const auto match = [](const std::wstring& name, const std::wstring& key, std::wstring& out) {
    if (key.empty()) {
      out = name;
      return;
    }
    const size_t at = name.find(key);
    if (at != std::wstring::npos) out = name.substr(at + key.size());
  };
  for (const TiXmlElement* e = layers != nullptr ? layers->FirstChildElement("Layer") : nullptr;
       e != nullptr; e = e->NextSiblingElement("Layer")) {
    const char* raw = e->Attribute("name");
    const std::wstring name = utf8_to_unicode(raw != nullptr ? raw : "");
    if (!haveFirst) {
      first = name;
      haveFirst = true;
    }
    match(name, key1, r1);
    match(name, key2, r2);
  }
  if (!r1.empty()) return r1;
  if (!r2.empty()) return r2;
  return first;
}

bool CDizovFileBrushTexture::Apply(CBrushInfo* brush, int k, CImage8* t, CImage8* t2, CImage8* t2i,
                                   const std::wstring& folder) {
  if (brush == nullptr || k < 0 || k > 2) return false;
  CBrushUnifiedStroke& s = brush->unified.stroke[size_t(k)];
  // Detached before anything can fail, so a texture that does not load leaves the stroke without
  // one instead of with the previous image.
  Detach(s);
  if (!brush->UseTextureFile() || s.textureFile.empty()) return true;
  if (!Open(Join(folder, s.textureFile), t)) return false;
  s.SetTexture(t, t2, t2i);
  return true;
}

bool LoadBrushMaterialVLP(CStrokeMaterialMulti* set, const std::wstring& path, TBrushType type) {
  if (set == nullptr) return false;
  CDizovEngineParam param;
  CDizovEngine doc(param);
  if (!OpenDocument(doc, path)) return false;
  const bool roller = type == BRUSH_ROLLER;
  int slot = 0;
  CImage32 image;
  for (int j = 0; j < doc.LayerNum(); ++j) {
    CDizovLayer* layer = doc.LayerAt(j);
    if (layer == nullptr) continue;
    bool drawn = layer->GetMultiBrushImage(image, !roller);
    // A roller keeps empty layers of the tip kinds too, at their full size.
    if (!drawn && roller) {
      const TLayerType kind = layer->Type();
      if (kind == LAYER_32BPP || kind == LAYER_8BPP || kind == LAYER_1BPP) {
        drawn = image.Resize(doc.Width(), doc.Height());
        if (drawn) image.Fill(TBpp32{});
      }
    }
    if (!drawn) continue;
    // The slot counts kept layers while j is the layer's place in the document: with layer 1
    // skipped, layers 0 and 2 become slots 0 and 1.
    set->Set(&image, path, slot, j);
    ++slot;
  }
  return slot > 0;
}

bool _LoadBrushTextureUnified(CDizovBrushResource* r, CBrushInfo* brush) {
  if (r == nullptr || brush == nullptr) return false;
  CDizovBrushReader* reader = BrushReader();
  const std::wstring folder = reader != nullptr ? reader->BrushTextureFolder() : std::wstring();
  for (int k = 0; k < CDizovBrushResource::kStrokes; ++k) {
    CBrushUnifiedStroke& s = brush->unified.stroke[size_t(k)];
    const size_t i = size_t(k);
    if (s.textureFile.empty()) {
      Detach(s);
      continue;
    }
    const std::wstring path = Join(folder, s.textureFile);
    if (!IsFileExists(path)) {
      Detach(s);
      continue;
    }
    if (GetFileExtLower(path) == L".vlp") {
      // The result can be dropped here, since Apply has already detached the stroke when it fails.
      CDizovFileBrushTexture::Apply(brush, k, &r->texture[i], &r->texture2[i], &r->texture2Inv[i],
                                    folder);
      continue;
    }
    CImage32 image;
    if (reader == nullptr || !reader->OpenImageExt(&image, path, GetFileExtLower(path))) continue;
    ColorToDensity(&r->texture[i], image);
    s.SetTexture(&r->texture[i], &r->texture2[i], &r->texture2Inv[i]);
  }
  return true;
}

bool LoadBrushMaterialUnified(CDizovBrushResource* r, CBrushInfo* brush) {
  if (r == nullptr || brush == nullptr) return false;
  const bool tips = r->LoadBrushTipUnified(brush);
  // The texture call stands on the left of && so that textures load even when a tip failed;
  // swapped, a false tips would skip it.
  return _LoadBrushTextureUnified(r, brush) && tips;
}

// ---- The reader ----

bool CDizovFileBrushReader::OpenImageExt(CImage32* image, const std::wstring& path,
                                         const std::wstring& ext) {
  // The opener is tested first because calling an empty std::function throws.
  return image != nullptr && open_ && open_(image, path, ext);
}

bool CDizovFileBrushReader::LoadBrushMaterialVLP(CStrokeMaterialMulti* set,
                                                 const std::wstring& path, TBrushType type) {
  // Without the kelm:: qualifier the name would find this member and call itself without end.
  return kelm::LoadBrushMaterialVLP(set, path, type);
}

bool CDizovFileBrushReader::ApplyTexture(CBrushInfo* brush, int k, CImage8* t, CImage8* t2,
                                         CImage8* t2i, const std::wstring& folder) {
  return CDizovFileBrushTexture::Apply(brush, k, t, t2, t2i, folder);
}

bool CDizovFileBrushReader::OpenLayer(CImage32* image, const std::wstring& path, int index,
                                      int* count) {
  return CDizovFileVLP::OpenLayer(image, path, index, count);
}

void CDizovFileBrushReader::SetParam(CBrushInfo* brush) {
  CDizovBrushProgram::SetParam(brush, false, false);
}

}  // namespace kelm
