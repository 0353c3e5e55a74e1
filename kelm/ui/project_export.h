// Writing a whole project's pages: each page that takes part is loaded into an engine of its
// own, gets its page numbers, is flattened and written as a merged PSD or as a web image (PNG or
// JPEG fitted into a size box, optionally trimmed at the finished frame), then freed before the
// next page. The batch always runs to its end and reports the pages it could not write.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dizov/file/psd_misc.h"
#include "kelm/base/progress.h"

namespace kelm {

class CDizovEngine;
class CDizovPage;
class CDizovProjectView;
class CFontList;

struct TProjectExportOptions {
  enum TFormat { kPsd, kPng, kJpeg };
  TFormat format = kPsd;
  bool grey = true;            // 8-bit grey, else 32-bit colour (JPEG is always colour)
  bool compress = true;        // PSD: PackBits
  bool forceColor = true;      // layer colours forced to black or white
  bool ignoreHalftone = false;
  bool ignoreText = false;     // PSD only
  bool drawNombre = true;      // when the project numbers its pages
  bool trim = false;           // web: cut at the finished frame of a comic page
  int limitWidth = 512, limitHeight = 512;  // web size box, kept within 1..5000
  bool exportEmpty = false;
  bool fourDigits = true;
  int first = 1, last = 1;     // page numbers (begin + index), inclusive
};

class CProjectExport {
 public:
  CProjectExport(const CDizovProjectView& project, const CFontList* fonts) : project_(project), fonts_(fonts) {}

  // The output name of page number n in the chosen format, folder included.
  std::wstring OutputPath(const std::wstring& folder, int number, TProjectExportOptions::TFormat format,
                          bool fourDigits) const;
  // Any page's output already exists (every page, not only the range); the web export checks
  // both PNG and JPEG names.
  bool AnyOutputExists(const std::wstring& folder, const TProjectExportOptions& o) const;

  // Loads the page: an empty page as a blank one-layer document of the project's page size, a
  // ".vlp" page from its file. A page file of any other kind cannot be loaded.
  bool LoadPage(const CDizovPage& page, CDizovEngine* engine) const;

  // The pages of the range that take part, written into folder (ending with "/"); returns the
  // page numbers that failed (loading or writing). psdThumb encodes the PSD thumbnail.
  std::vector<int> Run(const std::wstring& folder, const TProjectExportOptions& o, TPSDThumbEncoder psdThumb,
                       TProgressCallback callback) const;

  // Prints one page: an engine of the page's size and resolution holding its flattened grey
  // picture; false when its job did not start.
  using TPrintPage = std::function<bool(CDizovEngine* page)>;
  // The pages of the range that take part, each numbered, flattened to 8-bit grey and handed to
  // print (a job of its own each); returns the page numbers that failed (loading or printing).
  std::vector<int> Print(const TProjectExportOptions& o, const TPrintPage& print, TProgressCallback callback) const;

  // One loaded page (index) written to path.
  bool WritePage(CDizovEngine* engine, int index, const std::wstring& path, const TProjectExportOptions& o,
                 TPSDThumbEncoder psdThumb, TProgressCallback callback) const;

 private:
  const CDizovProjectView& project_;
  const CFontList* fonts_;
};

}  // namespace kelm
