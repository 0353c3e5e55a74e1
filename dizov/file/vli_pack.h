// The packed native document (".vlp"): a 20-byte header ("vlipack\0", a reserved 0, the two
// lengths, little-endian) followed by the description and the binary container, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/progress.h"

namespace kelm {

class CDizovEngine;
class CFontList;
class CImage32;
class CVLIDocumentInfo;
class CVLIOpenInfo;
class CVLISaveInfo;

class CDizovFileVLP {
 public:
  struct TVLIPack {
    char magic[8];
    uint32_t reserved;
    uint32_t descriptionLength;
    uint32_t binaryLength;
  };
  static constexpr int kHeaderSize = 20;

  static void InitVLIPack(TVLIPack& pack);
  // The file exists and is exactly as long as its header says (lengths added in 64 bits, so a
  // header cannot wrap into a match); below 2 GiB.
  static bool IsValid(const std::wstring& path);
  // IsValid, the description parses, and every "64bpp", "32bpp", "8bpp", "1bpp" and "text"
  // layer's "bin" entry is in the binary part.
  static bool IsValidStrict(const std::wstring& path);
  // The same test, except that the entries named in leftOut may be missing: those of the layers
  // an edited-only save does not write. Every other tested layer's entry must be there.
  static bool IsValidStrict(const std::wstring& path, const std::vector<std::string>& leftOut);
  // Joins a description file and a binary file (a missing one counts as empty) into the packed
  // file, through a replacement of the output: the old output stays until the new one is whole.
  static bool Merge(const std::wstring& description, const std::wstring& binary,
                    const std::wstring& output);
  // Merge, then the strict test of the joined file while it still lies under its temporary
  // name: only a file that passes replaces the output. 0, kErrorMerge (100: joining or the
  // replacement failed) or kErrorMergeCheck (200: the joined file failed the test); on failure
  // the output is left as it was. The two steps' milliseconds go to the optional outs. The
  // entries named in leftOut may be missing (see IsValidStrict).
  static int MergeStrict(const std::wstring& description, const std::wstring& binary,
                         const std::wstring& output, uint64_t* mergeMs = nullptr,
                         uint64_t* checkMs = nullptr, const std::vector<std::string>& leftOut = {});
  // The folder of the temporary description and binary files of Save, Open and
  // OpenDocumentInfo, ending with '/': the frame sets the settings folder's "tmp" at start.
  // Until then, or with an empty folder, the system's temporary folder.
  static void SetTempFolder(const std::wstring& folder);
  static std::wstring TempFolder();
  // The description followed by one zero byte, and the binary part's byte range; false for a
  // file that is not a whole packed document (magic, reserved field, lengths). Only the header
  // and the description are read: the binary part stays on disk.
  static bool OpenPrepareMem(const std::wstring& path, std::vector<char>& description,
                             int* binaryStart, int* binaryEnd);
  // The stored thumbnail and the document size.
  static bool OpenThumb(CImage32* image, const std::wstring& path, int* width, int* height);
  // OpenThumb's result, and from the same read of the file the header information exactly as
  // OpenDocumentInfo gives it (*infoRead its result): a page of a project needs both.
  static bool OpenThumb(CImage32* image, const std::wstring& path, int* width, int* height,
                        CVLIDocumentInfo* info, bool* infoRead);

  // Writes the document as a pair under temporary names (unique per call, in TempFolder) and
  // joins them with MergeStrict, so the file at path is replaced only by a whole one that
  // passed the strict test. An edited-only save is whole without the image entries of the layers
  // it leaves out on purpose, and only those. False with info->error: the pair's codes (300, 301, 302, 500), 100
  // when the join failed, 200 when the result fails the check. The layers' edited marks are
  // cleared only when the save succeeded: after a failure they still tell what the file lacks.
  static bool Save(CDizovEngine* doc, const std::wstring& path, CVLISaveInfo* info);
  // The description copied into a temporary file (*description names it, set first so the
  // caller can always remove it) and the binary part's byte range.
  static bool OpenPrepare(const std::wstring& path, std::wstring* description, int* binaryStart,
                          int* binaryEnd);
  // Reads the packed document; the records are read inside the packed file.
  static bool Open(CDizovEngine* doc, const std::wstring& path, CFontList* fonts, CVLIOpenInfo* info,
                   TProgressCallback callback);
  // The structure, settings and layers without pixels.
  static bool OpenInfo(CDizovEngine* doc, const std::wstring& path);
  static bool OpenDocumentInfo(const std::wstring& path, CVLIDocumentInfo* info);
  // Layer `index` as a 32-bit image (64-, 8- and 1-bit layers converted by the engine first;
  // other kinds are refused) and the layer count. False, changing nothing, for an index outside.
  static bool OpenLayer(CImage32* image, const std::wstring& path, int index, int* count);
  // Every layer's pixels composited over a transparent background, at the document's size.
  static bool OpenMerged(CImage32* image, const std::wstring& path);
};

}  // namespace kelm
