/*
 * Packs a document's description and binary container into one file behind a 20-byte header, and
 * reads such files back. Saving writes the two parts to temporary files, joins them into a
 * replacement of the target, tests that and only then commits it. Reading checks the header, takes
 * out the description alone and passes the packed file itself on with the byte range of its binary
 * part, so that records are read in place. Calls share the temporary folder, guarded by a mutex,
 * and an atomic counter for temporary names.
 */
#include "dizov/file/vli_pack.h"

#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/vli_description.h"
#include "dizov/file/vli_document_info.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_value.h"
#include "dizov/file/vlp_names.h"
#include "dizov/model/layer.h"
#include "kelm/base/file.h"
#include "kelm/base/packer.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

// The closing zero is one of the eight bytes, so a memcmp over 8 tests it too.
constexpr char kMagic[8] = {'v', 'l', 'i', 'p', 'a', 'c', 'k', '\0'};
constexpr int64_t kCopyBuffer = 65536;
constexpr int64_t kMaxPackedSize = INT32_MAX;

// Built byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of p: the bytes 2C 01 00 00 give 44 + 256 = 300.
uint32_t PackLe32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadHeader(CFileSeek& file, CDizovFileVLP::TVLIPack& h) {
  // The fields are picked out by offset instead of reading over the struct, so struct padding
  // plays no part in the file format.
  unsigned char b[CDizovFileVLP::kHeaderSize];
  if (!file.Read(b, sizeof b)) return false;
  std::memcpy(h.magic, b, 8);
  h.reserved = PackLe32(b + 8);
  h.descriptionLength = PackLe32(b + 12);
  h.binaryLength = PackLe32(b + 16);
  return true;
}

// A whole packed file: magic, reserved 0 and the lengths within the bytes.
bool HeaderFits(const unsigned char* b, uint64_t size, CDizovFileVLP::TVLIPack& h) {
  // size is the length of the file; b needs to hold only the 20 header bytes. The sum may be
  // smaller than size, so bytes after the binary part are accepted here, while IsValid wants an
  // exact match: with lengths 300 and 680, a size of 1000 passes both and 1010 passes only this
  // one.
  if (size < uint64_t(CDizovFileVLP::kHeaderSize)) return false;
  std::memcpy(h.magic, b, 8);
  h.reserved = PackLe32(b + 8);
  h.descriptionLength = PackLe32(b + 12);
  h.binaryLength = PackLe32(b + 16);
  return std::memcmp(h.magic, kMagic, 8) == 0 && h.reserved == 0 &&
         uint64_t(CDizovFileVLP::kHeaderSize) + h.descriptionLength + h.binaryLength <= size;
}

// Function-local statics are built on first use, so a call made while other globals are still
// being constructed finds the lock and the folder ready.
std::mutex& TempFolderLock() {
  static std::mutex lock;
  return lock;
}
std::wstring& TempFolderPath() {
  static std::wstring folder;
  return folder;
}

// Temporary files of one operation: unique per process and call, so that two operations never
// share one, with a random part so that no name can be guessed ahead.
std::wstring TempName(const wchar_t* ext) {
  static std::atomic<int> counter{0};
  return CDizovFileVLP::TempFolder() + L"_velmio_vli_tmp_" + IntToStringN(int(::getpid())) + L"_" +
         IntToStringN(counter.fetch_add(1)) + L"_" + VlpRandomText() + ext;
}

// The header, then the description file and the binary file: copied inside the kernel where it
// can, else through one 64 KiB buffer; never a whole part in memory.
bool JoinInto(CFileSeek& file, const std::wstring& description, const std::wstring& binary) {
  CDizovFileVLP::TVLIPack h;
  CDizovFileVLP::InitVLIPack(h);
  const uint64_t d = GetFileSize(description), b = GetFileSize(binary);
  // Capped before the sizes are narrowed to the header's 32-bit fields. The same cap lets the
  // readers hold each offset in an int.
  if (uint64_t(CDizovFileVLP::kHeaderSize) + d + b > uint64_t(kMaxPackedSize)) return false;
  h.descriptionLength = uint32_t(d);
  h.binaryLength = uint32_t(b);
  CFileSeek in[2];
  if ((d > 0 && !in[0].OpenRead(description)) || (b > 0 && !in[1].OpenRead(binary))) return false;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyBuffer]);
  if (!buffer) return false;
  // The results of the single writes are not looked at; WriteFailed at the end answers for all of
  // them.
  file.Write(h.magic, 8);
  file.WriteDWORD(h.reserved);
  file.WriteDWORD(h.descriptionLength);
  file.WriteDWORD(h.binaryLength);
  if (d > 0) CFileSeek::ReadAndWrite(file, in[0], buffer.get(), kCopyBuffer, int64_t(d));
  if (b > 0) CFileSeek::ReadAndWrite(file, in[1], buffer.get(), kCopyBuffer, int64_t(b));
  // Every byte the header counts was read: a file that shrank meanwhile fails the join.
  return !(d > 0 && in[0].ReadFailed()) && !(b > 0 && in[1].ReadFailed()) && !file.WriteFailed();
}

// Removes its file when the scope ends, so each early return cleans up as well. An empty path
// means that no file has been named yet.
struct TempFile {
  std::wstring path;
  ~TempFile() {
    if (!path.empty()) NRemoveFile(path);
  }
};

}  // namespace

void CDizovFileVLP::InitVLIPack(TVLIPack& pack) {
  std::memcpy(pack.magic, kMagic, 8);
  pack.reserved = 0;
  pack.descriptionLength = 0;
  pack.binaryLength = 0;
}

bool CDizovFileVLP::IsValid(const std::wstring& path) {
  if (!IsFileExists(path)) return false;
  const uint64_t size = GetFileSize(path);
  if (size < uint64_t(kHeaderSize) || size > uint64_t(kMaxPackedSize)) return false;
  CFileSeek file;
  if (!file.OpenRead(path)) return false;
  TVLIPack h;
  if (!ReadHeader(file, h)) return false;
  return uint64_t(kHeaderSize) + h.descriptionLength + h.binaryLength == size;
}

bool CDizovFileVLP::IsValidStrict(const std::wstring& path) { return IsValidStrict(path, {}); }

bool CDizovFileVLP::IsValidStrict(const std::wstring& path, const std::vector<std::string>& leftOut) {
  if (!IsValid(path)) return false;
  TVLIPack h;
  std::vector<char> text;
  {
    CFileSeek file;
    if (!file.OpenRead(path) || !ReadHeader(file, h)) return false;
    if (h.descriptionLength == 0) return false;  // an empty text is no description
    text.resize(h.descriptionLength);
    if (!file.Read(text.data(), h.descriptionLength)) return false;
  }
  TiXmlDocument doc;
  if (!VliParseDescription(doc, text.data(), text.size())) return false;
  CPackerDecode packer;
  if (!packer.Open(path)) return false;
  // The container starts behind the header and the description, at 320 for a 300-byte description.
  // The narrowing cannot overflow, because IsValid has already limited the whole file to
  // INT32_MAX.
  packer.SetOffset(int32_t(kHeaderSize + h.descriptionLength));
  const TiXmlElement* root = doc.FirstChildElement("Velmio");
  const TiXmlElement* layers = root != nullptr ? root->FirstChildElement("Layers") : nullptr;
  // Without a Layers element there is nothing to look up and the loop does not run. Layers of
  // other types are skipped, whatever their "bin" says.
  for (const TiXmlElement* l = layers != nullptr ? layers->FirstChildElement("Layer") : nullptr; l != nullptr;
       l = l->NextSiblingElement("Layer")) {
    const std::string type = VliGetText(l, "type");
    if (type != "64bpp" && type != "32bpp" && type != "8bpp" && type != "1bpp" && type != "text") continue;
    const std::string bin = VliGetText(l, "bin");
    TPackerHeader header;
    // leftOut is searched only after the lookup fails, so it excuses a missing entry, while an
    // entry that is named there and present passes as well.
    if (!packer.GetHeader(bin, header) && std::find(leftOut.begin(), leftOut.end(), bin) == leftOut.end()) return false;
  }
  return true;
}

bool CDizovFileVLP::Merge(const std::wstring& description, const std::wstring& binary,
                          const std::wstring& output) {
  // Commits without testing the joined file; MergeStrict is the variant that tests it first.
  CFileReplace out;
  if (!out.Open(output)) return false;
  // A failed join leaves the old output in place (the replacement drops its temporary).
  if (!JoinInto(out.File(), description, binary)) return false;
  return out.Commit();
}

int CDizovFileVLP::MergeStrict(const std::wstring& description, const std::wstring& binary,
                               const std::wstring& output, uint64_t* mergeMs, uint64_t* checkMs,
                               const std::vector<std::string>& leftOut) {
  uint64_t tick = NTick();
  CFileReplace out;
  // The short-circuit keeps the order: nothing is joined unless the replacement opened, and Finish
  // runs only after a complete join.
  const bool joined = out.Open(output) && JoinInto(out.File(), description, binary) && out.Finish();
  if (mergeMs != nullptr) *mergeMs = NTick() - tick;
  // *mergeMs is set by now even for a failed join, but *checkMs is left untouched, because no test
  // took place.
  if (!joined) return CVLISaveInfo::kErrorMerge;
  tick = NTick();
  // The test opens the joined file by its temporary path, so it has to come after Finish and
  // before Commit. The time Commit takes is counted in neither of the two outputs.
  const bool whole = IsValidStrict(out.TempPath(), leftOut);
  if (checkMs != nullptr) *checkMs = NTick() - tick;
  if (!whole) return CVLISaveInfo::kErrorMergeCheck;
  return out.Commit() ? 0 : CVLISaveInfo::kErrorMerge;
}

void CDizovFileVLP::SetTempFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> hold(TempFolderLock());
  // TempName appends the file name directly, so the folder must end with a slash: "/data/tmp" is
  // kept as "/data/tmp/". An empty folder stays empty, which TempFolder takes as the sign to use
  // the system's folder.
  TempFolderPath() = folder.empty() || folder.back() == L'/' ? folder : folder + L"/";
}

std::wstring CDizovFileVLP::TempFolder() {
  {
    std::lock_guard<std::mutex> hold(TempFolderLock());
    // Returned by value while the lock is held, so a SetTempFolder on another thread cannot change
    // the string during the copy.
    if (!TempFolderPath().empty()) return TempFolderPath();
  }
  return NTempPath();
}

bool CDizovFileVLP::OpenPrepareMem(const std::wstring& path, std::vector<char>& description,
                                   int* binaryStart, int* binaryEnd) {
  // Header and description only: the binary part, nearly all of the file, is read in place
  // by whoever needs its entries.
  const uint64_t size = GetFileSize(path);
  // Together with HeaderFits this bounds 20 + description + binary by INT32_MAX, so the int
  // arithmetic for start and end below cannot overflow.
  if (size > uint64_t(kMaxPackedSize)) return false;
  CFileSeek file;
  unsigned char b[kHeaderSize];
  if (!file.OpenRead(path) || !file.Read(b, kHeaderSize)) return false;
  TVLIPack h;
  if (!HeaderFits(b, size, h)) return false;
  // One byte more than the text and zero-filled, so the result has at least one element and ends
  // in a zero even when the description is empty.
  std::vector<char> text(size_t(h.descriptionLength) + 1, '\0');
  if (h.descriptionLength > 0 && !file.Read(text.data(), h.descriptionLength)) return false;
  const int start = kHeaderSize + int(h.descriptionLength);
  if (binaryStart != nullptr) *binaryStart = start;
  if (binaryEnd != nullptr) *binaryEnd = start + int(h.binaryLength);
  // Handed over last, so description keeps its former content when any step above fails.
  description = std::move(text);
  return true;
}

bool CDizovFileVLP::OpenThumb(CImage32* image, const std::wstring& path, int* width, int* height) {
  std::vector<char> description;
  int start = 0, end = 0;
  // A null image fails before the file is read. The overload with info goes on without an image,
  // since its caller may still want the information.
  if (image == nullptr || !OpenPrepareMem(path, description, &start, &end)) return false;
  return CDizovFileVLI::OpenThumbFast(*image, description, path, start, end, width, height);
}

bool CDizovFileVLP::OpenThumb(CImage32* image, const std::wstring& path, int* width, int* height,
                              CVLIDocumentInfo* info, bool* infoRead) {
  // Set first, so that the early return for an unreadable file does not leave the caller's old
  // value standing.
  if (infoRead != nullptr) *infoRead = false;
  std::vector<char> description;
  int start = 0, end = 0;
  if (!OpenPrepareMem(path, description, &start, &end)) return false;
  // The thumbnail reader stops at the description's first zero; the information reader sees
  // every byte, as OpenDocumentInfo's copy in a file does. One parse serves both unless the
  // text holds a zero.
  const size_t whole = description.size() - 1;
  // OpenPrepareMem's closing zero guarantees a hit, so text is at most whole. If a 300-byte
  // description holds a zero at offset 120, text is 120 and whole is 300: the thumbnail uses 120
  // bytes and the information reader parses all 300 for itself.
  const size_t text = strnlen(description.data(), description.size());
  TiXmlDocument doc;
  const bool parsed = VliParseDescription(doc, description.data(), text);
  const bool thumb =
      image != nullptr && parsed && CDizovFileVLI::OpenThumbFast(*image, doc, path, start, width, height);
  if (info != nullptr) {
    // When both lengths agree and the shared parse failed, the reader gets an empty input instead
    // of a second parse of the same text.
    const bool read = text == whole ? (parsed ? info->Read(doc) : info->Open(nullptr, 0))
                                    : info->Open(description.data(), whole);
    if (infoRead != nullptr) *infoRead = read;
  }
  return thumb;
}

bool CDizovFileVLP::Save(CDizovEngine* doc, const std::wstring& path, CVLISaveInfo* info) {
  if (doc == nullptr || info == nullptr) return false;
  // The image entries an edited-only save leaves out on purpose, named as the writer names them.
  std::vector<std::string> leftOut;
  if (info->editedOnly) {
    // The number in the name is the layer's position in the document, so the layer at index 3
    // gives "layer3img". If the writer's naming changes, this must change with it, or the strict
    // test rejects edited-only saves.
    for (int i = 0; i < doc->LayerNum(); ++i)
      if (!doc->LayerAt(i)->IsEditedOrNew()) leftOut.push_back("layer" + std::to_string(i) + "img");
  }
  // Both files are removed when Save returns, whichever step ended it.
  TempFile description{TempName(L".vli")}, binary{TempName(L".vlibin")};
  if (!CDizovFileVLI::Save(*doc, description.path, binary.path, *info)) return false;
  const int error = MergeStrict(description.path, binary.path, path, nullptr, nullptr, leftOut);
  if (error != 0) {
    info->error = error;
    return false;
  }
  doc->ClearLayerEdited();
  return true;
}

bool CDizovFileVLP::OpenPrepare(const std::wstring& path, std::wstring* description, int* binaryStart,
                                int* binaryEnd) {
  if (description == nullptr) return false;
  *description = TempName(L".vli");
  std::vector<char> text;
  if (!OpenPrepareMem(path, text, binaryStart, binaryEnd)) return false;
  CFileSeek out;
  if (!out.OpenWrite(*description)) return false;
  // Without the zero OpenPrepareMem puts behind the text.
  if (text.size() > 1) out.Write(text.data(), int64_t(text.size() - 1));
  // Closed before the result is taken and before the caller opens the same path for reading.
  out.Close();
  return !out.WriteFailed();
}

bool CDizovFileVLP::Open(CDizovEngine* doc, const std::wstring& path, CFontList* fonts, CVLIOpenInfo* info,
                         TProgressCallback callback) {
  if (doc == nullptr || info == nullptr) return false;
  // Declared before the call that creates the file and destroyed after the reader has returned, so
  // the description exists for the whole read.
  TempFile description;
  int start = 0, end = 0;
  if (!OpenPrepare(path, &description.path, &start, &end)) return false;
  // The packed file itself is passed as the binary file, with start and end marking the container
  // inside it; only the description was copied out.
  return CDizovFileVLI::Open(*doc, description.path, path, start, end, fonts, *info, callback);
}

bool CDizovFileVLP::OpenInfo(CDizovEngine* doc, const std::wstring& path) {
  CVLIOpenInfo info;
  info.refreshLayers = true;
  info.loadPixels = false;
  return Open(doc, path, nullptr, &info, nullptr);
}

bool CDizovFileVLP::OpenDocumentInfo(const std::wstring& path, CVLIDocumentInfo* info) {
  if (info == nullptr) return false;
  TempFile description;
  int start = 0, end = 0;
  if (!OpenPrepare(path, &description.path, &start, &end)) return false;
  return info->Open(description.path);
}

bool CDizovFileVLP::OpenLayer(CImage32* image, const std::wstring& path, int index, int* count) {
  if (image == nullptr) return false;
  CDizovEngineParam param;
  CDizovEngine doc(param);
  CVLIOpenInfo info;
  // Limits pixel loading to one layer. The document still receives its other layers, so LayerNum
  // below is the full count.
  info.pixelLayerIndex = index;
  if (!Open(&doc, path, nullptr, &info, nullptr)) return false;
  CDizovLayer* layer = doc.LayerAt(index);
  if (layer == nullptr) return false;
  // Any kind is a tip: its pixels, rendering or nothing at all, as a 32-bit layer shows them.
  doc.ConvertLayerTo32bpp(layer, nullptr);
  layer->img32.Export(image);
  // image and *count are written only after the layer has been found, so a failed call leaves both
  // as they were.
  if (count != nullptr) *count = doc.LayerNum();
  return true;
}

}  // namespace kelm

namespace kelm {

bool CDizovFileVLP::OpenMerged(CImage32* image, const std::wstring& path) {
  if (image == nullptr) return false;
  CDizovEngineParam param;
  CDizovEngine doc(param);
  // The defaults fit this purpose: loadPixels is on and pixelLayerIndex is -1, so pixels are not
  // restricted to a single layer element.
  CVLIOpenInfo info;
  if (!Open(&doc, path, nullptr, &info, nullptr)) return false;
  CImageTile<CImage32, 128> merged;
  // The target gets the document's size before rasterizing, so the exported image matches the
  // canvas and not the extent of the layers.
  merged.Resize(doc.Width(), doc.Height());
  CRasterizeOption option;
  option.bgColor = TBpp32{};
  RasterizeFast(&merged, nullptr, &doc, &option, nullptr);
  // Export leaves absent tiles in their flat colour, as the merged image keeps them.
  merged.Export(image);
  return true;
}

}  // namespace kelm
