// Opening a whole document. The description is parsed and its canvas size checked before the
// document changes. Layer records are fetched first and decoded in parallel, one job per layer,
// into images of their own; the elements are then worked through in file order, into a scratch
// document, and each layer takes its decoded cells when its turn comes. Only an open that
// succeeded changes the document.
#include <tinyxml.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/file/vli_description.h"
#include "dizov/file/vli_document_common.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_line_stream.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_tile_stream.h"
#include "dizov/file/vli_value.h"
#include "dizov/file/vli_vector.h"
#include "dizov/model/layer.h"
#include "kelm/base/charcode.h"
#include "kelm/base/dpi_limits.h"
#include "kelm/base/packer.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

// Canvas and layer sides a description may state; larger ones come only from damaged files.
constexpr int32_t kMaxSide = 32760;

struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};
using Entry = std::unique_ptr<unsigned char, FreeDeleter>;

bool SideOk(int32_t v) { return v >= 1 && v <= kMaxSide; }

// A number outside the layers takes its default when absent or malformed.
int32_t IntOr(const TiXmlElement* e, const char* name, int32_t def) {
  int32_t v = def;
  return VliGetInt(e, name, &v) == TVliValue::kRead ? v : def;
}
double RealOr(const TiXmlElement* e, const char* name, double def) {
  double v = def;
  return VliGetDouble(e, name, &v) == TVliValue::kRead ? v : def;
}

bool HexDigit(char c, uint32_t* d) {
  if (c >= '0' && c <= '9') *d = uint32_t(c - '0');
  else if (c >= 'a' && c <= 'f') *d = uint32_t(c - 'a' + 10);
  else if (c >= 'A' && c <= 'F') *d = uint32_t(c - 'A' + 10);
  else return false;
  return true;
}

// Hexadecimal digits of a colour, either case; empty gives 0. False for any other text.
bool ParseHex(const std::string& s, uint32_t* v) {
  if (s.size() > 8) return false;
  uint32_t out = 0, d = 0;
  for (char c : s) {
    if (!HexDigit(c, &d)) return false;
    out = out << 4 | d;
  }
  *v = out;
  return true;
}

// "#RRGGBB" or six digits; anything else is opaque black.
TBpp32 ColorCode(const std::string& s) {
  const std::string digits = s.size() == 7 ? s.substr(1) : s;
  uint32_t v = 0;
  if (digits.size() != 6 || !ParseHex(digits, &v)) return TBpp32::FromValue(0xFF000000u);
  return TBpp32::FromValue(0xFF000000u | v);
}

// ---- Document settings ----

void OpenSnaps(CDizovEngine& doc, const TiXmlElement* root) {
  doc.snaps.clear();
  const TiXmlElement* snaps = root->FirstChildElement("Snaps");
  int count = 0;
  for (const TiXmlElement* e = snaps != nullptr ? snaps->FirstChildElement("Snap") : nullptr;
       e != nullptr && count < kVliMaxSnaps; e = e->NextSiblingElement("Snap"), ++count) {
    CSnapData s;
    s.name = utf8_to_unicode(VliGetText(e, "name"));
    const int type = VliSnapFromWord(VliGetText(e, "type"));
    switch (type) {
      case CSnapData::TYPE_PARALLEL:
        s.angle = RealOr(e, "rad", 0);
        break;
      case CSnapData::TYPE_RADIAL:
      case CSnapData::TYPE_CIRCLE:
        s.centerX = int32_t(RealOr(e, "x", 0));
        s.centerY = int32_t(RealOr(e, "y", 0));
        break;
      case CSnapData::TYPE_CURVE:
        s.closed = VliGetText(e, "ellipse") == "true";
        for (const TiXmlElement* p = e->FirstChildElement("point"); p != nullptr; p = p->NextSiblingElement("point"))
          s.curve.push_back(CVector2<double>(RealOr(p, "x", 0), RealOr(p, "y", 0)));
        break;
      case CSnapData::TYPE_VANISH: {
        int k = 0;
        for (const TiXmlElement* p = e->FirstChildElement("point"); p != nullptr && k < 4;
             p = p->NextSiblingElement("point"), ++k)
          s.vanishPos[size_t(k)] = CVector2<double>(RealOr(p, "x", 0), RealOr(p, "y", 0));
        s.vanishNum = k;
        break;
      }
      default:
        break;  // unknown or missing: a new ruler of kind 0
    }
    if (type > 0) s.type = type;
    doc.snaps.push_back(s);
  }
}

void OpenGuides(CDizovEngine& doc, const TiXmlElement* root) {
  doc.guides.clear();
  const TiXmlElement* guides = root->FirstChildElement("Guides");
  for (const TiXmlElement* e = guides != nullptr ? guides->FirstChildElement("Guide") : nullptr; e != nullptr;
       e = e->NextSiblingElement("Guide")) {
    CDizovGuideData g;
    g.dir = IntOr(e, "dir", 0);
    g.pos = RealOr(e, "pos", 0);
    g.color.r = uint8_t(int32_t(RealOr(e, "colorR", g.color.r)));
    g.color.g = uint8_t(int32_t(RealOr(e, "colorG", g.color.g)));
    g.color.b = uint8_t(int32_t(RealOr(e, "colorB", g.color.b)));
    doc.guides.push_back(g);
  }
}

void OpenProfiles(CDizovEngine& doc, const TiXmlElement* root, CPackerDecode* packer) {
  const TiXmlElement* e = root->FirstChildElement("ICCProfiles");
  if (e == nullptr) return;
  CDizovEngineCMS& cms = *doc.CMS();
  cms.SetEnabled(VliGetBool(e, "enabled", false));
  cms.SetCMYKSoftProof(VliGetBool(e, "cmykView", false));
  cms.SetBlackPoint(VliGetBool(e, "blackPoint", true));
  const int intent = VliIntentFromWord(VliGetText(e, "renderingIntent"));
  if (intent >= 0) cms.SetIntent(CDizovEngineCMS::IntentType(intent));
  if (packer == nullptr) return;
  for (const TiXmlElement* p = e->FirstChildElement("ICCProfile"); p != nullptr; p = p->NextSiblingElement("ICCProfile")) {
    const std::string type = VliGetText(p, "type");
    if (type != "rgb" && type != "cmyk") continue;
    TPackerHeader header;
    unsigned char* data = nullptr;
    if (!packer->Get(VliGetText(p, "bin"), header, &data) || data == nullptr) continue;
    Entry entry(data);
    // Colour management decides whether the bytes make a profile.
    if (type == "rgb") {
      cms.OpenProfileRGB(data, header.unpackedSize);
    } else {
      cms.OpenProfileCMYK(data, header.unpackedSize);
    }
  }
}

void OpenAnimation(CDizovEngine& doc, const TiXmlElement* root) {
  const TiXmlElement* e = root->FirstChildElement("Animation");
  if (e == nullptr) return;
  CDizovEngineAnimation& a = *doc.Animation();
  // "onionSkin" is the older name of "enabled", which wins when both are there.
  a.enabled = VliGetBool(e, "enabled", VliGetBool(e, "onionSkin", false));
  a.showNextPrev = VliGetBool(e, "showNextPrev", true);
  a.showNextPrevLoop = VliGetBool(e, "showNextPrevLoop", false);
  a.baseLayer = VliGetBool(e, "baseLayer", false);
  a.fps = IntOr(e, "fps", 24);
}

void OpenSettings(CDizovEngine& doc, const TiXmlElement* root, int32_t w, int32_t h, CPackerDecode* packer) {
  doc.Initialize(w, h);
  doc.SetDpi(BoundDpi(IntOr(root, "dpi", 0)));
  doc.checkerBG = VliGetBool(root, "checkerBG", true);
  doc.checkerDark = VliGetBool(root, "checkerDark", false);
  int32_t v = 0;
  if (VliGetInt(root, "bgColorR", &v) == TVliValue::kRead) doc.bgColor.r = uint8_t(v);
  if (VliGetInt(root, "bgColorG", &v) == TVliValue::kRead) doc.bgColor.g = uint8_t(v);
  if (VliGetInt(root, "bgColorB", &v) == TVliValue::kRead) doc.bgColor.b = uint8_t(v);
  // Times are stored in 32 bits and widened with their sign.
  doc.SetCreateTime((unsigned long long)(int64_t(IntOr(root->FirstChildElement("CreateTime"), "time", 0))));
  doc.SetRev((unsigned long long)(int64_t(IntOr(root->FirstChildElement("UpdateTime"), "rev", 0))));
  OpenSnaps(doc, root);
  OpenGuides(doc, root);
  OpenProfiles(doc, root, packer);
  if (const TiXmlElement* guide = root->FirstChildElement("ComicGuide")) {
    doc.comicGuide.reserved = true;
    CDizovFileVLI::OpenComicGuide(doc.comicGuide, guide);
  }
  OpenAnimation(doc, root);
}

// ---- Layer records, fetched and decoded ahead ----

struct TDecode {
  TLayerType type = LAYER_32BPP;
  int32_t w = 0, h = 0;
  bool v2 = true;
  Entry data;
  int length = 0;
  bool tried = false;  // looked up ahead
  bool fetched = false;
  bool ok = false;
  std::unique_ptr<CImageTile<CImage64, 128>> i64;
  std::unique_ptr<CImageTile<CImage32, 128>> i32;
  std::unique_ptr<CImageTile<CImage8, 128>> i8;
  std::unique_ptr<CImageTile<CImage1, 128>> i1;
};

template <class Tiled>
bool DecodeInto(std::unique_ptr<Tiled>& image, TDecode& d) {
  image = std::make_unique<Tiled>();
  if (!image->Resize(d.w, d.h)) return false;
  return d.v2 ? ExtractPackedTile2_Old(*image, d.data.get(), d.length)
              : ExtractPackedTile_Old(*image, d.data.get(), d.length);
}

void Decode(TDecode& d) {
  switch (d.type) {
    case LAYER_64BPP: d.ok = DecodeInto(d.i64, d); break;
    case LAYER_8BPP: d.ok = DecodeInto(d.i8, d); break;
    case LAYER_1BPP: d.ok = DecodeInto(d.i1, d); break;
    default: d.ok = DecodeInto(d.i32, d); break;
  }
  d.data.reset();
}

void DecodeJob(void* job) { Decode(*static_cast<TDecode*>(GetTaskFuncParam(job))); }

// The decoded cells become the layer's (both images have the same grid).
template <class Tiled>
void TakeCells(Tiled& to, Tiled& from) {
  for (int r = 0; r < to.Rows(); ++r)
    for (int c = 0; c < to.Columns(); ++c) to.SwapTile(c, r, from, c, r);
}

bool RasterKind(TLayerType t) {
  return t == LAYER_64BPP || t == LAYER_32BPP || t == LAYER_8BPP || t == LAYER_1BPP || t == LAYER_TEXT;
}

// What the elements' attributes say about their records, read before any layer is made.
struct TElementPlan {
  const TiXmlElement* e = nullptr;
  int32_t w = 0, h = 0;
  TLayerType type = LAYER_32BPP;
  bool known = false;
  bool pixels = false;
};

bool GetsPixels(const TiXmlElement* e, int i, const CVLIOpenInfo& info) {
  const bool s = info.pixelLayerIndex == -1 ? info.loadPixels : (i == info.pixelLayerIndex && info.loadPixels);
  const bool hidden = !VliGetBool(e, "visible", true);
  return s && !(hidden && info.skipHiddenPixels);
}

// Fetches an element's record into d; false when there is none (or it is empty).
bool Fetch(const TElementPlan& p, TDecode& d, CPackerDecode& packer) {
  TPackerHeader header;
  unsigned char* data = nullptr;
  if (!packer.Get(VliGetText(p.e, "bin"), header, &data) || data == nullptr) return false;
  d.data.reset(data);
  d.length = int(header.unpackedSize);
  d.type = p.type;
  d.w = p.w;
  d.h = p.h;
  // Text layers have only the tile stream.
  d.v2 = p.type == LAYER_TEXT || VliGetText(p.e, "binType") == "2";
  d.fetched = true;
  return true;
}

bool WantsRecord(const TElementPlan& p) {
  return p.known && p.pixels && RasterKind(p.type) && SideOk(p.w) && SideOk(p.h);
}

void Prefetch(std::vector<TElementPlan>& plans, std::vector<TDecode>& decodes, CPackerDecode* packer) {
  decodes.resize(plans.size());
  std::vector<void*> jobs;
  // No more records ahead than a stack holds layers: elements past that seldom make a layer,
  // and are read at their turn if they do.
  for (size_t i = 0; i < plans.size() && jobs.size() < size_t(CDizovEngine::kMaxLayers); ++i) {
    if (packer == nullptr || !WantsRecord(plans[i])) continue;
    if (Fetch(plans[i], decodes[i], *packer)) jobs.push_back(&decodes[i]);
    decodes[i].tried = true;
  }
  DizovBench()->Begin(BENCH_VLP_DECODE);
  NRunInfo run(DecodeJob);
  NRun(&run, jobs);
  DizovBench()->End(BENCH_VLP_DECODE);
}

// ---- One layer element ----

class CLayerReader {
 public:
  // capacity: the most layers the reader adds. A trial reader checks the records and the tree
  // on stand-in layers and leaves the decoded cells for the reader that follows it.
  CLayerReader(CDizovEngine& doc, CPackerDecode* packer, CFontList* fonts, CVLIOpenInfo& info,
               TProgressCallback callback, int idBase, int capacity, bool trial)
      : doc_(doc), packer_(packer), fonts_(fonts), info_(info), callback_(callback), idBase_(idBase),
        capacity_(capacity), trial_(trial) {}

  // False when a record does not fit its layer: the open fails.
  bool Read(const TElementPlan& plan, TDecode& decode, int i);
  // Parent ids are given once every element is read: a new layer goes above the top-level entry
  // of the layer added before it, so the stack keeps the file's order only while no layer has a
  // parent yet.
  void SetParents() {
    for (const auto& [layer, parent] : parents_) layer->SetParentID(parent);
  }
  int lastInserted = -1;

 private:
  // The attributes of a layer element; false when one is malformed.
  struct TAttr {
    int32_t alpha = 255, id = 0, parentId = -1, ofsx = 0, ofsy = 0, maskingType = 0, frameNum = 1;
    int32_t vectorCount = 0, tofsx = 0, tofsy = 0;
    bool hasVectorCount = false;
    uint32_t color = 0;
    bool hasColor = false;
  };
  static bool ReadAttr(const TiXmlElement* e, int32_t w, int32_t h, TAttr* a);
  CDizovLayer* MakeLayer(TLayerType type, int id);
  // The decoded record becomes the layer's pixels; a missing one is listed. False when the
  // record did not decode.
  bool Pixels(CDizovLayer& layer, const TElementPlan& plan, TDecode& decode);
  // The steps after the kind's own ones; false when a malformed number drops the rest.
  bool Finish(CDizovLayer& layer, const TElementPlan& plan, const TAttr& a, int i);

  CDizovEngine& doc_;
  CPackerDecode* packer_;
  CFontList* fonts_;
  CVLIOpenInfo& info_;
  TProgressCallback callback_;
  int idBase_;
  int capacity_;
  bool trial_;
  int added_ = 0;
  std::vector<std::pair<CDizovLayer*, int>> parents_;
};

bool CLayerReader::ReadAttr(const TiXmlElement* e, int32_t w, int32_t h, TAttr* a) {
  auto get = [&](const char* name, int32_t* v) { return VliGetInt(e, name, v) != TVliValue::kMalformed; };
  if (!get("alpha", &a->alpha) || !get("id", &a->id) || !get("parentId", &a->parentId) ||
      !get("ofsx", &a->ofsx) || !get("ofsy", &a->ofsy) || !get("maskingType", &a->maskingType) ||
      !get("frameNum", &a->frameNum) || !get("tofsx", &a->tofsx) || !get("tofsy", &a->tofsy)) {
    return false;
  }
  switch (VliGetInt(e, "vectorCount", &a->vectorCount)) {
    case TVliValue::kMalformed: return false;
    case TVliValue::kRead: a->hasVectorCount = true; break;
    case TVliValue::kAbsent: break;
  }
  const char* color = e->Attribute("color");
  if (color != nullptr) {
    if (!ParseHex(color, &a->color)) return false;
    a->hasColor = true;
  }
  // Offset plus size must stay within 32 bits, or the layer's rectangle would wrap.
  const int64_t right = int64_t(a->ofsx) + w, bottom = int64_t(a->ofsy) + h;
  return right <= INT32_MAX && bottom <= INT32_MAX;
}

CDizovLayer* CLayerReader::MakeLayer(TLayerType type, int id) {
  if (info_.updateLayers) return doc_.FindLayerByID(id);
  if (added_ >= capacity_) return nullptr;
  ++added_;
  switch (type) {
    case LAYER_64BPP: return doc_.AddLayer64(nullptr, false, false);
    case LAYER_32BPP: return doc_.AddLayer32(nullptr, false, false);
    case LAYER_8BPP: return doc_.AddLayer8(nullptr, false, false, 0);
    case LAYER_1BPP: return doc_.AddLayer1(nullptr, false, false);
    case LAYER_TEXT: return doc_.AddLayerText(nullptr, false, false);
    case LAYER_VECTOR: return doc_.AddLayerVector(nullptr, false, false);
    case LAYER_FOLDER: return doc_.AddLayerFolder(nullptr, false, false);
    case LAYER_PEN: return doc_.AddLayerPen(nullptr, false, false);
    default: return nullptr;
  }
}

bool CLayerReader::Pixels(CDizovLayer& layer, const TElementPlan& plan, TDecode& decode) {
  if (!decode.tried && packer_ != nullptr) {
    decode.tried = true;
    if (Fetch(plan, decode, *packer_)) {
      DizovBench()->Begin(BENCH_VLP_DECODE);
      Decode(decode);
      DizovBench()->End(BENCH_VLP_DECODE);
    }
  }
  if (!decode.fetched) {
    info_.missingLayers.push_back(utf8_to_unicode(VliGetText(plan.e, "name")));
    return true;
  }
  if (info_.updateLayers) layer.Resize(plan.w, plan.h);
  // A record that does not fit the layer its element describes: the halves of the pair come
  // from different saves, or the record is damaged.
  if (!decode.ok) return false;
  if (trial_) return true;
  switch (plan.type) {
    case LAYER_64BPP: TakeCells(layer.img64, *decode.i64); break;
    case LAYER_8BPP: TakeCells(layer.img8, *decode.i8); break;
    case LAYER_1BPP: TakeCells(layer.img1, *decode.i1); break;
    default: TakeCells(layer.img32, *decode.i32); break;
  }
  decode = TDecode();
  return true;
}

bool CLayerReader::Read(const TElementPlan& plan, TDecode& decode, int i) {
  const TiXmlElement* e = plan.e;
  const uint64_t start = NTick();
  const bool gets = plan.pixels;
  if (plan.w == 0 || plan.h == 0) return true;
  // Sizes no canvas has are refused with the element, like a size of 0.
  if (!SideOk(plan.w) || !SideOk(plan.h)) return true;
  TAttr a;
  bool failed = false;
  auto done = [&] {
    info_.layerTimes.push_back({int32_t(NTick() - start), utf8_to_unicode(VliGetText(e, "name"))});
    return !failed;
  };
  if (!ReadAttr(e, plan.w, plan.h, &a)) return done();
  CDizovLayer* layer = plan.known ? MakeLayer(plan.type, a.id) : nullptr;
  if (layer == nullptr) return done();
  CDizovLayerProp& p = layer->Prop();

  switch (plan.type) {
    case LAYER_64BPP:
    case LAYER_32BPP:
    case LAYER_8BPP:
    case LAYER_1BPP: {
      if (!info_.updateLayers) layer->Resize(plan.w, plan.h);
      if (gets && !Pixels(*layer, plan, decode)) {
        failed = true;
        return done();
      }
      bool refresh = false;
      if (layer->TypeEffect()) CDizovFileVLI::LoadLayerEffect(e, *layer, &refresh);
      if (gets) {
        layer->ResizeMipmap();
        DizovBench()->Begin(BENCH_VLP_MIPMAP);
        if (info_.refreshLayers || refresh) layer->OnUpdate();
        DizovBench()->End(BENCH_VLP_MIPMAP);
      }
      if (plan.type == LAYER_8BPP) {
        if (a.hasColor) p.color = TBpp32::FromValue(a.color);
        const std::string word = VliGetText(e, "halftoneType");
        if (word == "none" || word == "circle" || word == "xline" || word == "yline") {
          int32_t lines = 0;
          // An unreadable line count is a 60-line screen.
          if (VliGetInt(e, "halftoneLine", &lines) == TVliValue::kMalformed) lines = 60;
          layer->SetHalftone(HalftoneTypeFromWord(word), lines, true);
        }
        const std::string density = VliGetText(e, "halftoneDensityType");
        if (density == "fixed" || density == "step") {
          int32_t value = 10;
          if (VliGetInt(e, "halftoneDensityValue", &value) == TVliValue::kMalformed) value = 10;
          p.halftoneDensityType = 1;
          p.halftoneDensityValue = value;
        }
        layer->UpdateHalftone();
      } else if (plan.type == LAYER_1BPP && a.hasColor) {
        p.color = TBpp32::FromValue(a.color);
      }
      break;
    }
    case LAYER_TEXT: {
      if (!info_.updateLayers) layer->Resize(plan.w, plan.h);
      if (gets && !Pixels(*layer, plan, decode)) {
        failed = true;
        return done();
      }
      if (gets) {
        layer->ResizeMipmap();
        DizovBench()->Begin(BENCH_VLP_MIPMAP);
        if (info_.refreshLayers) layer->OnUpdate();
        DizovBench()->End(BENCH_VLP_MIPMAP);
      }
      CDizovFileVLIVector::GetTextProperty(const_cast<TiXmlElement*>(e), layer->Text().TB(), fonts_);
      if (a.hasColor) p.color = TBpp32::FromValue(a.color);
      if (packer_ == nullptr) layer->UpdateText();
      break;
    }
    case LAYER_VECTOR: {
      const int before = layer->Vector().Num();
      const bool ok = CDizovFileVLIVector::Open(layer, const_cast<TiXmlElement*>(e), packer_,
                                                "layer" + std::to_string(i) + "vector", fonts_, callback_);
      layer->Vector().SetCount(a.hasVectorCount ? a.vectorCount : layer->Vector().Num() - before);
      layer->OnUpdate();
      if (!ok) return done();
      break;
    }
    case LAYER_FOLDER:
      p.folderOpen = VliGetBool(e, "folderOpen", true);
      break;
    case LAYER_PEN:
      if (!CDizovFileVLI::OpenLayerPen(*layer, e)) return done();
      break;
    default:
      break;
  }
  if (Finish(*layer, plan, a, i)) {
    // Ids: shifted above the document's own when inserting.
    if (info_.insertLayers) {
      layer->SetID(a.id + idBase_);
      parents_.emplace_back(layer, a.parentId == -1 ? -1 : a.parentId + idBase_);
      layer->AdjustSize(doc_.Width(), doc_.Height());
      lastInserted = layer->ID();
    } else {
      layer->SetID(a.id);
      parents_.emplace_back(layer, a.parentId);
    }
    layer->SetNeedHistUpdate(true);
  }
  return done();
}

bool CLayerReader::Finish(CDizovLayer& layer, const TElementPlan& plan, const TAttr& a, int i) {
  const TiXmlElement* e = plan.e;
  const std::string index = std::to_string(i);
  if (packer_ != nullptr) {
    if (!CDizovFileVLI::OpenLayerOverlay(layer, e, packer_, "layer" + index + "overlay")) return false;
    if (!CDizovFileVLI::OpenLayerMask(layer, e, packer_, "layer" + index + "mask")) return false;
  }
  CDizovLayerProp& p = layer.Prop();
  layer.SetOffset(a.ofsx, a.ofsy);
  // Off the tile grid: re-laid by a move of nothing.
  if (a.ofsx % 128 != 0 || a.ofsy % 128 != 0) layer.Move(0, 0);
  p.name = utf8_to_unicode(VliGetText(e, "name"));
  p.mode = StringMode(VliGetText(e, "mode"));
  p.alpha = uint8_t(a.alpha);
  p.visible = VliGetBool(e, "visible", true);
  p.protectAlpha = VliGetBool(e, "protectAlpha", false);
  p.locked = VliGetBool(e, "locked", false);
  p.aa = StringAA(VliGetText(e, "aa"));
  p.clipping = VliGetBool(e, "clipping", false);
  p.masking = VliGetBool(e, "masking", false);
  p.maskingType = a.maskingType;
  p.draft = VliGetBool(e, "draft", false);
  p.frameNum = a.frameNum;
  if (e->Attribute("uiColor") != nullptr) p.uiColor = ColorCode(VliGetText(e, "uiColor"));
  if (p.mode == BLEND_ADD) p.lumi = VliGetBool(e, "lumi", true);
  if (!info_.insertLayers && !info_.updateLayers) layer.SetNew(false);
  if (plan.type == LAYER_TEXT) {
    layer.Text().SetOffset(a.tofsx, a.tofsy);
    layer.Text().TB().aa = VliGetBool(e, "taa", true);
    if (a.hasColor) p.color = TBpp32::FromValue(a.color);
  }
  return true;
}

// A layer that is its own ancestor: no stack can hold such a tree, and every walk up from it
// would go round for ever. Each layer is walked once (ids are unique by now).
bool HasParentCycle(const CDizovEngine& doc) {
  const int n = doc.LayerNum();
  std::unordered_map<int, int> index;
  for (int i = 0; i < n; ++i) index.emplace(doc.LayerAt(i)->ID(), i);
  // 0 not walked, 1 on the walk under way, 2 known to reach the top level.
  std::vector<uint8_t> state(size_t(n), 0);
  std::vector<int> walk;
  for (int i = 0; i < n; ++i) {
    walk.clear();
    int k = i;
    while (k >= 0 && state[size_t(k)] == 0) {
      state[size_t(k)] = 1;
      walk.push_back(k);
      const CDizovLayer* l = doc.LayerAt(k);
      const auto up = l->NoParent() ? index.end() : index.find(l->ParentID());
      k = up == index.end() ? -1 : up->second;
    }
    if (k >= 0 && state[size_t(k)] == 1) return true;
    for (const int w : walk) state[size_t(w)] = 2;
  }
  return false;
}

// A trial stand-in for each layer of the document: its kind, size and properties, no content.
void StandIns(CDizovEngine& trial, const CDizovEngine& doc) {
  trial.CDizovCore::Copy(doc);
  trial.Initialize(doc.Width(), doc.Height());
  for (int i = 0; i < doc.LayerNum(); ++i) {
    const CDizovLayer* from = doc.LayerAt(i);
    int at = 0;
    CDizovLayer* l = trial.layers.add(&at);
    if (l == nullptr) break;
    l->Initialize(from->Type(), from->Width(), from->Height(), &trial);
    l->prop = from->prop;
  }
}

// The layers of the scratch document join doc in their order from stack slot at on, each
// taking the place of a blank one that goes back to the scratch document to be freed.
void MoveLayers(CDizovEngine& scratch, CDizovEngine& doc, int at) {
  bool vector = false;
  for (int k = 0; k < scratch.LayerNum(); ++k) {
    if (doc.layers.add(at + k) == nullptr) break;
    const int slot = doc.layers.index;
    std::swap(doc.layers.items[slot], scratch.layers.items[k]);
    doc.layers.items[slot]->BindCore(&doc);
    vector = vector || doc.layers.items[slot]->IsVector();
  }
  // Vector layers render their previews at the document's preview scale.
  if (vector) doc.ResizePreview(doc.previewCache->Width(), doc.previewCache->Height());
}

}  // namespace

bool CDizovFileVLI::Open(CDizovEngine& doc, const std::wstring& description, const std::wstring& binary,
                         int offset, int length, CFontList* fonts, CVLIOpenInfo& info,
                         TProgressCallback callback) {
  CPackerDecode reader;
  const bool available = reader.Open(binary) && reader.Length() == length && offset >= 0;
  if (available) reader.SetOffset(offset);
  CPackerDecode* packer = available ? &reader : nullptr;

  TiXmlDocument xml;
  if (!VliLoadDescription(xml, description)) return false;
  const TiXmlElement* root = xml.FirstChildElement(kVliRoot);
  const bool plain = !info.insertLayers && !info.updateLayers;
  int32_t w = 0, h = 0;
  if (root != nullptr && plain) {
    // A canvas size no document can have refuses the description before anything changes.
    if (VliGetInt(root, "width", &w) != TVliValue::kRead || VliGetInt(root, "height", &h) != TVliValue::kRead ||
        !SideOk(w) || !SideOk(h)) {
      return false;
    }
  }
  const int idBase = doc.NextLayerID();
  const TiXmlElement* list = root != nullptr ? root->FirstChildElement("Layers") : nullptr;
  const int32_t activeRead = list != nullptr ? IntOr(list, "active", 0) : 0;
  std::vector<TElementPlan> plans;
  int i = 0;
  for (const TiXmlElement* e = list != nullptr ? list->FirstChildElement("Layer") : nullptr; e != nullptr;
       e = e->NextSiblingElement("Layer"), ++i) {
    TElementPlan p;
    p.e = e;
    // Malformed sizes count as 0: the element is skipped.
    if (VliGetInt(e, "width", &p.w) == TVliValue::kMalformed) p.w = 0;
    if (VliGetInt(e, "height", &p.h) == TVliValue::kMalformed) p.h = 0;
    const int type = VliLayerTypeFromWord(VliGetText(e, "type"));
    p.known = type != 0;
    p.type = p.known ? TLayerType(type) : LAYER_32BPP;
    p.pixels = GetsPixels(e, i, info);
    plans.push_back(p);
  }
  std::vector<TDecode> decodes;
  Prefetch(plans, decodes, packer);
  const int n = int(plans.size());
  auto readAll = [&](CLayerReader& reader) {
    bool ok = true;
    for (int k = 0; k < n && ok; ++k) {
      CallbackStep(callback, k, n);
      ok = reader.Read(plans[size_t(k)], decodes[size_t(k)], k);
    }
    reader.SetParents();
    return ok;
  };

  // The elements are read into a scratch document, so that a record that does not decode or a
  // tree that cannot be leaves the document as it was. New layers then move over; an update in
  // place is tried on stand-ins of the document's layers first and then done for real.
  CDizovEngine scratch(doc.tool, doc.control, doc.align, doc.system);
  const size_t missingBefore = info.missingLayers.size(), timesBefore = info.layerTimes.size();
  if (info.updateLayers) {
    StandIns(scratch, doc);
  } else if (plain && root != nullptr) {
    OpenSettings(scratch, root, w, h, nullptr);
  } else {
    scratch.CDizovCore::Copy(doc);
    scratch.Initialize(doc.Width(), doc.Height());
  }
  scratch.SetLC(doc.LC());
  const int capacity = CDizovEngine::kMaxLayers - (info.insertLayers ? doc.LayerNum() : 0);
  CLayerReader layers(scratch, packer, fonts, info, callback, idBase, capacity, info.updateLayers);
  if (!readAll(layers)) return false;
  scratch.SanitizeLayerID();
  if (HasParentCycle(scratch)) return false;

  int32_t active = activeRead;
  if (info.updateLayers) {
    info.missingLayers.resize(missingBefore);
    info.layerTimes.resize(timesBefore);
    CLayerReader update(doc, packer, fonts, info, callback, idBase, 0, false);
    readAll(update);
  } else if (info.insertLayers) {
    int at = 0;
    if (doc.LayerNum() > 0) doc.GetAddLayerPosition(nullptr, nullptr, false, false, &at);
    MoveLayers(scratch, doc, at);
    if (layers.lastInserted != -1) active = doc.FindLayerIndexByID(layers.lastInserted);
  } else if (root != nullptr) {
    OpenSettings(doc, root, w, h, packer);
    MoveLayers(scratch, doc, 0);
  }
  if (doc.LayerNum() == 0) doc.AddLayer32(nullptr, false, false);
  if (active < 0) active = 0;
  if (active >= doc.LayerNum()) active = doc.LayerNum() - 1;
  doc.SanitizeLayerID();
  doc.SetActive(active);
  doc.Merged()->DirtyRect() = NRECT(0, 0, doc.Width(), doc.Height());
  return true;
}

}  // namespace kelm
