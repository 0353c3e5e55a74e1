#include "dizov/file/vlp_fast.h"

#include <memory>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vlp_names.h"
#include "dizov/model/layer.h"
#include "kelm/base/file.h"
#include "kelm/base/packer.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

// Removed when the save ends, however it ends.
struct WorkFile {
  std::wstring path;
  ~WorkFile() {
    if (!path.empty()) NRemoveFile(path);
  }
};

std::string FastEntryName(int index, const char* kind) { return "layer" + std::to_string(index) + kind; }

// The previous file's structure, without pixels, in an engine over the document's own settings
// objects; an engine without layers when the file is damaged or belongs to another document
// (then every layer is written, which is always right).
std::unique_ptr<CDizovEngine> ReadPrevious(CDizovEngine& doc, CDizovFileVLPFast::SaveInfo& info,
                                           const std::wstring& previous) {
  auto old = std::make_unique<CDizovEngine>(doc.tool, doc.control, doc.align, doc.system);
  info.openInfo.loadPixels = false;
  // A file that fails the strict test may lack the very entries the copy would take.
  if (CDizovFileVLP::IsValidStrict(previous) &&
      CDizovFileVLP::Open(old.get(), previous, nullptr, &info.openInfo, info.callback) &&
      old->CreateTime() == doc.CreateTime() && doc.CreateTime() != 0) {
    return old;
  }
  return std::make_unique<CDizovEngine>(doc.tool, doc.control, doc.align, doc.system);
}

// Step 6: the stored entries of every unchanged layer, renamed to its present index, appended
// to the binary file. False when a write fell short.
bool CopyUnchanged(CDizovEngine& doc, CDizovEngine& old, CDizovFileVLPFast::SaveInfo& info,
                   const std::wstring& previous, const std::wstring& binary) {
  if (old.LayerNum() == 0) return true;
  std::vector<char> text;
  int start = 0, end = 0;
  if (!CDizovFileVLP::OpenPrepareMem(previous, text, &start, &end)) return false;
  CPackerDecode packer;
  if (!packer.Open(previous)) return false;
  packer.SetOffset(start);
  CFileSeek out;
  if (!out.OpenWriteAdd(binary)) return false;
  for (int j = 0; j < doc.LayerNum(); ++j) {
    const CDizovLayer* layer = doc.LayerAt(j);
    // The writer gate: what it wrote is not copied again.
    if (layer->IsVector() || layer->IsEditedOrNew()) continue;
    const int p = old.FindLayerIndexByID(layer->ID());
    if (p < 0) continue;
    const uint64_t tick = NTick();
    // An entry the previous file does not hold (a layer without a mask) is not copied.
    packer.Get(FastEntryName(p, "img"), FastEntryName(j, "img"), out);
    packer.Get(FastEntryName(p, "mask"), FastEntryName(j, "mask"), out);
    info.layerTimes.push_back(NTick() - tick);
  }
  out.Close();
  return !out.WriteFailed();
}

// Steps 3 to 10, the result replacing `output` only when whole.
bool SaveCore(CDizovEngine& doc, CDizovFileVLPFast::SaveInfo& info, const std::wstring& previous,
              const std::wstring& description, const std::wstring& binary, const std::wstring& output) {
  WorkFile d{description}, bin{binary};
  uint64_t tick = NTick();
  std::unique_ptr<CDizovEngine> old = ReadPrevious(doc, info, previous);
  info.stepTimes.push_back(NTick() - tick);

  for (int j = 0; j < doc.LayerNum(); ++j) {
    CDizovLayer* layer = doc.LayerAt(j);
    if (old->FindLayerByID(layer->ID()) == nullptr) layer->Edit();
  }

  CVLISaveInfo written(info.callback);
  written.editedOnly = true;
  tick = NTick();
  const bool ok = CDizovFileVLI::Save(doc, description, binary, written);
  info.stepTimes.push_back(NTick() - tick);
  if (!ok) return false;

  const bool copied = CopyUnchanged(doc, *old, info, previous, binary);
  old.reset();
  if (!copied) return false;

  uint64_t mergeMs = 0, checkMs = 0;
  const int error = CDizovFileVLP::MergeStrict(description, binary, output, &mergeMs, &checkMs);
  info.stepTimes.push_back(mergeMs);
  if (error == CVLISaveInfo::kErrorMerge) return false;
  info.stepTimes.push_back(checkMs);
  if (error != 0) return false;
  // Only now does the file hold every layer: a failed save keeps the marks, so the next fast
  // save writes those layers again instead of copying entries older than the edits.
  doc.ClearLayerEdited();
  return true;
}

std::wstring BaseName() {
  return L"tmp_" + std::to_wstring(int64_t(NTick())) + L"_" + VlpRandomText();
}

bool PlainSave(CDizovEngine& doc, CDizovFileVLPFast::SaveInfo& info, const std::wstring& output) {
  CVLISaveInfo plain(info.callback);
  return CDizovFileVLP::Save(&doc, output, &plain);
}

}  // namespace

bool CDizovFileVLPFast::Save(CDizovEngine* doc, SaveInfo* info, const std::wstring& previous,
                             const std::wstring& folder, std::wstring* output) {
  if (output == nullptr) return false;
  const std::wstring base = folder + BaseName();
  *output = base + L".vlp";
  return Save(doc, info, previous, base + L".vli", base + L".vlibin", *output);
}

bool CDizovFileVLPFast::Save(CDizovEngine* doc, SaveInfo* info, const std::wstring& previous,
                             const std::wstring& description, const std::wstring& binary,
                             const std::wstring& output) {
  if (doc == nullptr || info == nullptr || previous == output) return false;
  if (!IsFileExists(previous)) return PlainSave(*doc, *info, output);
  return SaveCore(*doc, *info, previous, description, binary, output);
}

bool CDizovFileVLPFast::SaveOver(CDizovEngine* doc, SaveInfo* info, const std::wstring& path) {
  if (doc == nullptr || info == nullptr) return false;
  if (!IsFileExists(path)) return PlainSave(*doc, *info, path);
  const std::wstring base = CDizovFileVLP::TempFolder() + BaseName();
  return SaveCore(*doc, *info, path, base + L".vli", base + L".vlibin", path);
}

}  // namespace kelm
