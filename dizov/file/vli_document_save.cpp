// Saving a whole document: the description and its binary part, made whole under temporary
// names and renamed binary first, so that a save cut short at any byte leaves the old pair.
#include <tinyxml.h>

#include <ctime>
#include <string>

#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/file/vli_document_common.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_thumb.h"
#include "dizov/file/vli_time_hash.h"
#include "dizov/file/vli_value.h"
#include "dizov/file/vli_vector.h"
#include "dizov/model/layer.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/packer.h"
#include "kelm/base/str.h"
#include "kelm/base/time_string.h"

namespace kelm {

namespace {

const char* const kHexDigits = "0123456789ABCDEF";

// Fills the text from the right, one hex digit per four bits, so short values keep leading zeros
// and bits beyond the width are dropped: Hex(0x1A2B, 6) gives "001A2B" and Hex(0x12345, 4) gives
// "2345".
std::string Hex(uint32_t v, int digits) {
  std::string s(size_t(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) s[size_t(i)] = kHexDigits[v & 15];
  return s;
}

// The stored form of a time: the 64-bit seconds truncated to 32 bits, written signed.
std::string TimeText(unsigned long long t) { return IntToString(int32_t(uint32_t(t))); }

// The hash is taken over the stored text, not over t, so it can be recomputed from the "time"
// attribute alone. The readable string uses the full 64-bit value. For t = 2147483648 the text is
// "-2147483648", and that text is what gets hashed.
void SetTime(TiXmlElement& e, unsigned long long t) {
  const std::string text = TimeText(t);
  e.SetAttribute("time", text.c_str());
  // The same moment as local time, "YYYY-MM-DDThh:mm:ss".
  e.SetAttribute("timeString", DayClockString(int64_t(t)).c_str());
  e.SetAttribute("timeHash", DizovTimeHash(text).c_str());
}

// TinyXML attributes are narrow strings, so wide names are converted to UTF-8, the encoding the
// XML declaration announces.
void SetName(TiXmlElement& e, const char* name, const std::wstring& text) {
  e.SetAttribute(name, unicode_to_utf8(text).c_str());
}

void SaveSnaps(const CDizovEngine& doc, TiXmlElement& root) {
  // An empty snap list still yields an empty "Snaps" element.
  TiXmlElement snaps("Snaps");
  for (const CSnapData& s : doc.snaps) {
    TiXmlElement e("Snap");
    e.SetAttribute("type", VliSnapWord(s.type));
    SetName(e, "name", s.name);
    auto point = [&](double x, double y) {
      TiXmlElement p("point");
      VliSetDouble(p, "x", x);
      VliSetDouble(p, "y", y);
      // InsertEndChild stores a copy of the node, here and in the rest of the file. An element
      // must therefore be complete before it is inserted; a later change to the local object would
      // not reach the tree.
      e.InsertEndChild(p);
    };
    // The type decides which fields are stored: an integer centre, a list of points, or, for each
    // type not named here, just the angle.
    switch (s.type) {
      case CSnapData::TYPE_RADIAL:
      case CSnapData::TYPE_CIRCLE:
        VliSetInt(e, "x", s.centerX);
        VliSetInt(e, "y", s.centerY);
        break;
      case CSnapData::TYPE_CURVE:
        VliSetBool(e, "ellipse", s.closed);
        for (const CVector2<double>& p : s.curve) point(p.x, p.y);
        break;
      case CSnapData::TYPE_VANISH:
        // All four stored points, whatever the point count says.
        for (const CVector2<double>& p : s.vanishPos) point(p.x, p.y);
        break;
      default:
        VliSetDouble(e, "rad", s.angle);
        break;
    }
    snaps.InsertEndChild(e);
  }
  root.InsertEndChild(snaps);
}

void SaveGuides(const CDizovEngine& doc, TiXmlElement& root) {
  TiXmlElement guides("Guides");
  for (const CDizovGuideData& g : doc.guides) {
    TiXmlElement e("Guide");
    VliSetInt(e, "dir", g.dir);
    VliSetDouble(e, "pos", g.pos);
    VliSetInt(e, "colorR", g.color.r);
    VliSetInt(e, "colorG", g.color.g);
    VliSetInt(e, "colorB", g.color.b);
    guides.InsertEndChild(e);
  }
  root.InsertEndChild(guides);
}

void SaveProfiles(CDizovEngine& doc, TiXmlElement& root, CPackerEncode& packer) {
  const CDizovEngineCMS& cms = *doc.CMS();
  TiXmlElement e("ICCProfiles");
  VliSetBool(e, "enabled", cms.Enabled());
  VliSetBool(e, "cmykView", cms.CMYKSoftProof());
  VliSetBool(e, "blackPoint", cms.BlackPoint());
  e.SetAttribute("renderingIntent", VliIntentWord(cms.Intent()));
  // Keeps record and element in step: an empty profile gets neither, so an "ICCProfile" element
  // appears only after its bytes went to the packer under the name in "bin".
  auto profile = [&](const std::vector<uint8_t>& body, const char* type, const char* bin) {
    if (body.empty()) return;
    packer.AddData(body.data(), int32_t(body.size()), bin, kPackerZlib);
    TiXmlElement p("ICCProfile");
    p.SetAttribute("type", type);
    p.SetAttribute("bin", bin);
    e.InsertEndChild(p);
  };
  profile(cms.ProfileDataRGB(), "rgb", kVliProfileRGB);
  profile(cms.ProfileDataCMYK(), "cmyk", kVliProfileCMYK);
  root.InsertEndChild(e);
}

void SaveAnimation(CDizovEngine& doc, TiXmlElement& root) {
  const CDizovEngineAnimation& a = *doc.Animation();
  TiXmlElement e("Animation");
  VliSetBool(e, "enabled", a.enabled);
  VliSetBool(e, "showNextPrev", a.showNextPrev);
  VliSetBool(e, "showNextPrevLoop", a.showNextPrevLoop);
  VliSetBool(e, "baseLayer", a.baseLayer);
  VliSetInt(e, "fps", a.fps);
  root.InsertEndChild(e);
}

void SaveThumb(CDizovEngine& doc, TiXmlElement& root, CPackerEncode& packer) {
  const NRECT size = VliThumbSize(doc.Width(), doc.Height());
  CImage32 thumb;
  TiXmlElement e("Thumb");
  // When the thumbnail image cannot be allocated the save goes on, with a "Thumb" element that has
  // no content and no record.
  if (thumb.Resize(size.width, size.height)) {
    CDizovViewMisc::DrawThumbnail(&doc, &thumb);
    VliSaveThumb(thumb, e, packer);
  }
  root.InsertEndChild(e);
}

// A template because the four raster kinds keep their tiles in differently typed images with the
// same interface. Note that OptimizeTile takes the column first, although the loop runs row by
// row.
template <class Tiled>
void OptimizeAll(Tiled& image) {
  for (int r = 0; r < image.Rows(); ++r)
    for (int c = 0; c < image.Columns(); ++c) image.OptimizeTile(c, r, true);
}

bool SaveImageRecord(CPackerEncode& packer, const std::string& name, CDizovLayer& layer,
                     const CVLISaveInfo& info) {
  DizovBench()->Begin(BENCH_VLP_SAVE_LAYER);
  // The result is held rather than returned at once, so that End matches Begin on success and on
  // failure.
  const bool ok = CDizovFileVLI::SaveLayerBinary(packer, 2, name, layer, info);
  DizovBench()->End(BENCH_VLP_SAVE_LAYER);
  return ok;
}

// One "Layer" element and the layer's records; false when its image record failed.
bool SaveLayer(CDizovLayer& layer, int i, TiXmlElement& layers, CPackerEncode& packer,
               const CVLISaveInfo& info) {
  const CDizovLayerProp& p = layer.Prop();
  // Record names: "layer" + index + kind.
  auto record = [i](const char* kind) {
    // The number is the layer's position in the document, not its id, so names are unique within
    // one save but change when layers are reordered. With i = 3, record("img") gives "layer3img".
    std::string name = "layer";
    name += std::to_string(i);
    name += kind;
    return name;
  };
  TiXmlElement e("Layer");
  SetName(e, "name", p.name);
  VliSetInt(e, "width", layer.Width());
  VliSetInt(e, "height", layer.Height());
  e.SetAttribute("mode", ModeString(p.mode).c_str());
  VliSetInt(e, "alpha", p.alpha);
  VliSetInt(e, "id", p.id);
  VliSetInt(e, "parentId", p.parentId);
  // From here on, many attributes are written only when they depart from the usual value. A
  // visible layer at offset 0,0 with one frame carries none of visible, ofsx, ofsy and frameNum,
  // so whatever reads the file has to take absence as that usual value.
  if (!p.visible) VliSetBool(e, "visible", false);
  if (p.ofsx != 0) VliSetInt(e, "ofsx", p.ofsx);
  if (p.ofsy != 0) VliSetInt(e, "ofsy", p.ofsy);
  if (p.protectAlpha) VliSetBool(e, "protectAlpha", true);
  if (p.locked) VliSetBool(e, "locked", true);
  if (p.clipping) VliSetBool(e, "clipping", true);
  if (p.masking) {
    VliSetBool(e, "masking", true);
    VliSetInt(e, "maskingType", p.maskingType);
  }
  if (p.draft) VliSetBool(e, "draft", true);
  if (p.mode == BLEND_ADD) VliSetBool(e, "lumi", p.lumi);
  if (p.frameNum != 1) VliSetInt(e, "frameNum", p.frameNum);
  // Written for a folder in both states, unlike the flags above, since its absence would otherwise
  // have to stand for one of them.
  if (layer.IsFolder()) VliSetBool(e, "folderOpen", p.folderOpen);
  if (layer.TypeEffect()) CDizovFileVLI::SaveLayerEffect(layer, e);
  if (layer.IsVector()) {
    VliSetInt(e, "vectorCount", layer.Vector().Count());
    e.SetAttribute("aa", AAString(p.aa));
  }
  if (layer.Overlay().Exists()) CDizovFileVLI::SaveLayerOverlay(layer, e, packer, record("overlay"));
  if (layer.HasMask()) CDizovFileVLI::SaveLayerMask(layer, e, packer, record("mask"), info);
  // Zero means no colour and leaves the attribute out. The test looks at the whole value but only
  // the low 24 bits are stored: 0xFF3366CC becomes "#3366CC", and 0xFF000000 is still written, as
  // "#000000".
  if (p.uiColor.Value() != 0) {
    std::string code = "#";
    code += Hex(p.uiColor.Value() & 0xFFFFFFu, 6);
    e.SetAttribute("uiColor", code.c_str());
  }
  // Name and type are set for every layer, including vector, pen and folder layers, for which no
  // image record is saved below. The attribute alone is thus no proof that the record exists.
  const std::string bin = record("img");
  e.SetAttribute("binType", "2");
  e.SetAttribute("bin", bin.c_str());

  bool ok = true;
  // Only the image record can turn ok false. Even then the element is finished and inserted;
  // BuildDescription throws the whole tree away.
  switch (layer.Type()) {
    case LAYER_64BPP:
      OptimizeAll(layer.img64);
      ok = SaveImageRecord(packer, bin, layer, info);
      break;
    case LAYER_32BPP:
      OptimizeAll(layer.img32);
      ok = SaveImageRecord(packer, bin, layer, info);
      break;
    case LAYER_8BPP:
      OptimizeAll(layer.img8);
      ok = SaveImageRecord(packer, bin, layer, info);
      // All 32 bits are kept here as eight digits without "#", unlike uiColor.
      e.SetAttribute("color", Hex(p.color.Value(), 8).c_str());
      e.SetAttribute("halftoneType", HalftoneTypeWord(p.halftoneType));
      VliSetInt(e, "halftoneLine", p.halftoneLine);
      if (p.halftoneDensityType == 1) {
        e.SetAttribute("halftoneDensityType", "fixed");
        VliSetInt(e, "halftoneDensityValue", p.halftoneDensityValue);
      }
      break;
    case LAYER_1BPP:
      OptimizeAll(layer.img1);
      ok = SaveImageRecord(packer, bin, layer, info);
      e.SetAttribute("color", Hex(p.color.Value(), 8).c_str());
      break;
    case LAYER_VECTOR:
      // Vector data goes under its own record name, not the one in "bin".
      CDizovFileVLIVector::Save(&layer, e, true, &packer, record("vector"));
      break;
    case LAYER_TEXT:
      CDizovFileVLIVector::SetTextProperty(&e, layer.Text().TB());
      VliSetInt(e, "tofsx", layer.Text().OfsX());
      VliSetInt(e, "tofsy", layer.Text().OfsY());
      VliSetBool(e, "taa", layer.Text().TB().aa);
      e.SetAttribute("color", Hex(p.color.Value(), 8).c_str());
      // A text layer stores both its text properties and an image record, and its tiles are not
      // run through OptimizeAll first.
      ok = SaveImageRecord(packer, bin, layer, info);
      break;
    // The braces limit the scope of pen; without them the jump to default would cross its
    // initialisation, which C++ rejects.
    case LAYER_PEN: {
      TiXmlElement pen("Pen");
      CDizovFileVLI::SaveLayerPen(layer, pen);
      e.InsertEndChild(pen);
      break;
    }
    default:
      break;
  }
  e.SetAttribute("type", VliLayerTypeWord(layer.Type()));
  layers.InsertEndChild(e);
  return ok;
}

// The description text of the document; false when a layer's image record failed.
bool BuildDescription(CDizovEngine& doc, CPackerEncode& packer, const CVLISaveInfo& info,
                      std::string* text) {
  // Builds the tree and fills the packer in the same pass, so on failure the packer already holds
  // records and the caller must discard them. The text is assigned only on success.
  TiXmlDocument xml;
  xml.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement root(kVliRoot);
  VliSetInt(root, "width", doc.Width());
  VliSetInt(root, "height", doc.Height());
  VliSetInt(root, "dpi", doc.Dpi());
  VliSetBool(root, "checkerBG", doc.checkerBG);
  if (doc.checkerDark) VliSetBool(root, "checkerDark", true);
  VliSetInt(root, "bgColorR", doc.bgColor.r);
  VliSetInt(root, "bgColorG", doc.bgColor.g);
  VliSetInt(root, "bgColorB", doc.bgColor.b);

  // Both counters change before anything can fail, and stay changed when the save fails.
  const unsigned long long now = static_cast<unsigned long long>(std::time(nullptr));
  // Zero means the document was never saved. One clock reading serves both elements, so a first
  // save stores equal creation and update times.
  if (doc.CreateTime() == 0) doc.SetCreateTime(now);
  TiXmlElement created("CreateTime");
  SetTime(created, doc.CreateTime());
  root.InsertEndChild(created);
  TiXmlElement updated("UpdateTime");
  SetTime(updated, now);
  // Raised before it is read, so the file carries the new revision: a document at 4 is stored as
  // "5".
  doc.IncRev();
  updated.SetAttribute("rev", IntToString(int32_t(uint32_t(doc.Rev()))).c_str());
  root.InsertEndChild(updated);

  SaveThumb(doc, root, packer);
  SaveSnaps(doc, root);
  SaveGuides(doc, root);
  SaveProfiles(doc, root, packer);
  if (doc.comicGuide.reserved) {
    TiXmlElement guide("ComicGuide");
    CDizovFileVLI::SaveComicGuide(doc.comicGuide, guide);
    root.InsertEndChild(guide);
  }
  SaveAnimation(doc, root);

  TiXmlElement layers("Layers");
  VliSetInt(layers, "active", doc.ActiveIndex());
  bool ok = true;
  const int n = doc.LayerNum();
  for (int i = 0; i < n; ++i) {
    // Reported before the layer is saved, so four layers give steps 0 to 3 and never 4 of 4.
    CallbackStep(info.callback, i, n);
    CDizovLayer* layer = doc.LayerAt(i);
    // An empty slot is skipped but still uses up its index. A failed layer does not end the loop;
    // ok stays false and the remaining layers are still processed.
    if (layer != nullptr && !SaveLayer(*layer, i, layers, packer, info)) ok = false;
  }
  root.InsertEndChild(layers);
  if (!ok) return false;
  // Inserted last because the document takes a copy: root must already hold all its children.
  xml.InsertEndChild(root);
  TiXmlPrinter printer;
  printer.SetIndent("  ");
  xml.Accept(&printer);
  text->assign(printer.CStr(), printer.Size());
  return true;
}

}  // namespace

bool CDizovFileVLI::Save(CDizovEngine& doc, const std::wstring& description, const std::wstring& binary,
                         CVLISaveInfo& info) {
  CPackerEncode own;
  // Records go either to the caller's packer or to own. With a caller's packer the binary path is
  // not used, own is never opened, and finishing that packer is left to the caller.
  CPackerEncode* packer = info.packer;
  if (packer == nullptr) {
    if (!own.Open(binary)) {
      // The counters move on every save, also one that writes nothing.
      if (doc.CreateTime() == 0) doc.SetCreateTime(static_cast<unsigned long long>(std::time(nullptr)));
      doc.IncRev();
      info.error = CVLISaveInfo::kErrorBinaryCreate;
      return false;
    }
    packer = &own;
  }
  std::string text;
  if (!BuildDescription(doc, *packer, info, &text)) {
    // The old pair stays: neither file is replaced.
    own.Abandon();
    info.error = CVLISaveInfo::kErrorLayer;
    return false;
  }
  CFileReplace out;
  // The chain stops at the first step that fails. Finish completes the temporary file only; the
  // old description stays in place until Commit.
  const bool written = out.Open(description) && out.File().Write(text.data(), int64_t(text.size())) &&
                       out.Finish();
  if (!written) {
    own.Abandon();
    out.Abandon();
    info.error = CVLISaveInfo::kErrorDescription;
    return false;
  }
  if (packer == &own) {
    // Both files are whole on disk before either replaces its old one; the binary goes first,
    // so a crash between the renames leaves a new binary beside the old description, which the
    // opener refuses where the records do not fit.
    if (!own.Finish() || !own.Commit()) {
      // Drops the finished description too, so the old one remains.
      out.Abandon();
      info.error = CVLISaveInfo::kErrorBinaryWrite;
      return false;
    }
  }
  // With own in use, the new binary is already in place at this point. The error code is the same
  // as for a failed write above, so it does not tell the two cases apart.
  if (!out.Commit()) {
    info.error = CVLISaveInfo::kErrorDescription;
    return false;
  }
  // info.error is not touched on success, so it has meaning only after a false return.
  return true;
}

// Derives the binary's path from the description's: "art.vli" gives "art.vlibin". A description
// itself called "art.vlibin" would map to the same path, so it gets "art.vlibin.vlibin".
bool CDizovFileVLI::Save(CDizovEngine& doc, const std::wstring& description, CVLISaveInfo& info) {
  std::wstring binary = ChangeFileExt(description, L".vlibin");
  // A name without an extension keeps its name: the binary must never land on the description.
  if (binary == description) binary += L".vlibin";
  return Save(doc, description, binary, info);
}

}  // namespace kelm
