// The system clipboard on Qt behind the core's clipboard of typed blocks (kelm/win/util_clipboard.h).
//
// Written: the bitmap block as "image/bmp" (a 14-byte file header before it) and as an image Qt
// offers other programs in its own formats (PNG among them); the own block under a private type;
// text as UTF-8. Read: the private type; "image/bmp" through our bitmap reader; else any image
// Qt can decode, as straight-alpha 32 bits; text as UTF-8. Missing data reads as false.
//
// Under X11 the clipboard's contents stay with the program that wrote them: what we copy can be
// pasted elsewhere only while we run, unless a clipboard manager takes it over.
#pragma once

#include "kelm/win/util_clipboard.h"

namespace velmio {

inline constexpr const char* kClipMimeOwn = "application/x-velmio-kelm";
inline constexpr const char* kClipMimeBmp = "image/bmp";

class CClipboardQt : public kelm::IClipboard {
 public:
  bool Replace(kelm::TClipContents contents) override;
  bool Add(kelm::TClipFormat format, const kelm::TClipBytes& bytes) override;
  bool Read(kelm::TClipFormat format, kelm::TClipBytes* out) override;
  bool Has(kelm::TClipFormat format) override;
};

// Points the core's clipboard at Qt's. Needs a QGuiApplication; call on the interface thread.
void InstallQtClipboard();

}  // namespace velmio
