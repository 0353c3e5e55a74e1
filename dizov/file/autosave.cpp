/*
 * Runs the autosave as a small state machine that moves one step per Process call. Due decides
 * whether a call may work at all; the call then begins a pass, writes the next layer into packer_,
 * or writes the description and closes the pair, so a document of three layers takes five working
 * calls. passPosition_ ties the pass to one undo position, and a different position makes the next
 * working call start again from layer 0. A failed step sets disabled_, which nothing in the class
 * clears.
 */
#include "dizov/file/autosave.h"

#include <tinyxml.h>

#include "dizov/engine/engine.h"
#include "dizov/file/vli_description.h"
#include "dizov/file/vli_document_common.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_value.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/packer.h"
#include "kelm/base/sys.h"

namespace kelm {

CDizovAutoSave::CDizovAutoSave()
    : firstChangeTick_(NTick()), postponementTick_(firstChangeTick_), passStartTick_(firstChangeTick_) {}

// Defined here because unique_ptr needs the complete CPackerEncode type to delete it, and the
// header only declares that type.
CDizovAutoSave::~CDizovAutoSave() = default;

bool CDizovAutoSave::Due(CDizovEngine& doc, int position) {
  if (disabled_ || (saved_ && savedPosition_ == position)) return false;
  const uint64_t now = NTick();
  if (!timerStarted_) {
    timerStarted_ = true;
    firstChangeTick_ = now;
  }
  // Both waits must be over. With the first change at tick 100000 and a release at 158000, tick
  // 160000 is refused, since only 2000 of the 5000 ms have passed, and tick 163000 is accepted.
  if (!urgent_ && (now - firstChangeTick_ < kWaitMs || now - postponementTick_ < kPostponeMs)) return false;
  if (doc.IsEdit()) return true;
  // Forgetting the pass makes a later edit begin a new binary file instead of adding layers to
  // this one.
  passPosition_ = -1;
  return false;
}

bool CDizovAutoSave::NeedProcess(CDizovEngine& doc, const CDizovUndo& undo) { return Due(doc, undo.position); }

void CDizovAutoSave::Postponement() { postponementTick_ = NTick(); }

bool CDizovAutoSave::InitPacker(const std::wstring& binary) {
  packer_ = std::make_unique<CPackerEncode>();
  return packer_->Open(binary);
}

int CDizovAutoSave::Process(CDizovEngine& doc, const CDizovUndo& undo, const std::wstring& description,
                            const std::wstring& binary, bool zlib) {
  const int position = undo.position;
  if (!Due(doc, position)) return kStatusIdle;
  if (passPosition_ != position) {
    // A description left from an earlier pass would pair with the new binary part.
    NRemoveFile(description);
    if (!InitPacker(binary)) {
      disabled_ = true;
      return kStatusFailed;
    }
    passPosition_ = position;
    saved_ = false;
    savedPosition_ = 0;
    nextLayer_ = 0;
    writeTime_ = 0;
    passStartTick_ = NTick();
    return kStatusBegun;
  }
  if (nextLayer_ < doc.LayerNum()) {
    CDizovLayer* layer = nextLayer_ >= 0 ? doc.LayerAt(nextLayer_) : nullptr;
    if (layer == nullptr) return kStatusLayer;
    const uint64_t start = NTick();
    CVLISaveInfo info;
    info.zlib = zlib;
    const std::string index = std::to_string(nextLayer_);
    if (!CDizovFileVLI::SaveLayerBinary(*packer_, 2, "layer" + index + "img", *layer, info) ||
        !CDizovFileVLI::SaveMaskBinary(*packer_, 2, "layer" + index + "mask", *layer, info)) {
      disabled_ = true;
      return kStatusFailed;
    }
    ++nextLayer_;
    // Only layer writing is counted, not the beginning or the completion of the pass.
    writeTime_ += NTick() - start;
    return kStatusLayer;
  }
  CVLISaveInfo info;
  info.zlib = zlib;
  info.packer = packer_.get();
  // The earlier calls already put the layer records into packer_, so only the description is left
  // to write.
  info.writeBinaries = false;
  // The pass's binary part must be whole too, or the recovery file would be faulty.
  if (!CDizovFileVLI::Save(doc, description, binary, info) || !packer_->Save()) {
    packer_.reset();
    disabled_ = true;
    return kStatusFailed;
  }
  packer_.reset();
  passPosition_ = savedPosition_ = position;
  saved_ = true;
  timerStarted_ = false;
  nextLayer_ = -1;
  firstChangeTick_ = postponementTick_ = NTick();
  return kStatusComplete;
}

void CDizovAutoSave::ProcessDone(const std::wstring& infoPath, const std::wstring& documentPath) {
  TiXmlDocument xml;
  xml.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement root(kVliRoot);
  // TinyXML stores a copy on InsertEndChild, so the path must be set before root is inserted.
  root.SetAttribute("path", unicode_to_utf8(documentPath).c_str());
  xml.InsertEndChild(root);
  TiXmlPrinter printer;
  xml.Accept(&printer);
  CFileReplace out;
  if (out.Open(infoPath)) {
    out.File().Write(printer.CStr(), int64_t(printer.Size()));
    out.Commit();
  }
}

void CDizovAutoSave::Merge(const std::wstring& description, const std::wstring& binary,
                           const std::wstring& packed) {
  CDizovFileVLP::Merge(description, binary, packed);
}

std::wstring CDizovAutoSave::Fullpath(const std::wstring& infoPath) {
  TiXmlDocument xml;
  const TiXmlElement* root = VliLoadDescription(xml, infoPath) ? xml.FirstChildElement(kVliRoot) : nullptr;
  if (root == nullptr) return L"Untitled";
  return utf8_to_unicode(VliGetText(root, "path"));
}

}  // namespace kelm
