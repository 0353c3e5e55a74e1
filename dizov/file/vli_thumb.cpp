/*
 * Writes a document's thumbnail as a packer entry plus an XML element describing it, and reads it
 * back. The readers differ in where the description comes from and how the entry is fetched; all
 * of them end in ReadThumb, which takes the fetch step as a callable. It reports the document size
 * before it looks for the thumbnail, then checks the announced size against the entry before
 * copying any pixels.
 */
#include "dizov/file/vli_thumb.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "dizov/file/vli_description.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_value.h"
#include "kelm/base/packer.h"
#include "kelm/image/img_32.h"
#include "kelm/image/page_prefault.h"

namespace kelm {

namespace {

struct ThumbFreeDeleter {
  // The entry buffers are released with free, so a plain unique_ptr, which uses delete, would not
  // match them.
  void operator()(unsigned char* p) const { std::free(p); }
};

// Root size into the out-parameters, then the thumbnail through fetch(name, header, data).
template <class Fetch>
bool ReadThumb(CImage32& image, TiXmlDocument& doc, int* width, int* height, Fetch&& fetch) {
  TiXmlElement* root = doc.FirstChildElement("Velmio");
  if (root == nullptr) return false;
  int32_t w = 0, h = 0;
  // An unreadable size becomes 0 and is no failure. Both sizes are handed out before the thumbnail
  // is looked for, so a caller can get the document size along with a false result.
  if (VliGetInt(root, "width", &w) != TVliValue::kRead) w = 0;
  if (VliGetInt(root, "height", &h) != TVliValue::kRead) h = 0;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  const TiXmlElement* thumb = root->FirstChildElement("Thumb");
  if (thumb == nullptr) return false;
  int32_t tw = 0, th = 0;
  if (VliGetInt(thumb, "width", &tw) != TVliValue::kRead || VliGetInt(thumb, "height", &th) != TVliValue::kRead) {
    return false;
  }
  // Bounds the product below: at most 256 x 256 x 4 = 262144 bytes.
  if (tw < 1 || th < 1 || tw > kVliThumbSide || th > kVliThumbSide) return false;
  TPackerHeader header;
  unsigned char* data = nullptr;
  if (!fetch(VliGetText(thumb, "bin"), header, &data)) {
    // A failed fetch may already have set data; free accepts null when it has not.
    std::free(data);
    return false;
  }
  std::unique_ptr<unsigned char, ThumbFreeDeleter> entry(data);
  // Exactly the pixels the element announces: a shorter entry would be read past its end, a
  // longer one belongs to another thumbnail.
  if (entry == nullptr || uint64_t(header.unpackedSize) != uint64_t(tw) * uint64_t(th) * 4) return false;
  if (!image.Resize(tw, th)) return false;
  // Every page of the block is written next: a new block gets them in one request, not a fault
  // a page (a project keeps hundreds of these).
  NPrefaultForWrite(image.Pixels(), size_t(tw) * size_t(th) * 4);
  for (int y = 0; y < th; ++y)
    std::memcpy(image.PixelAddressNC(0, y), entry.get() + size_t(y) * size_t(tw) * 4, size_t(tw) * 4);
  return true;
}

}  // namespace

NRECT VliThumbSize(int w, int h) {
  NRECT r = FitRect(kVliThumbSide, kVliThumbSide, w, h);
  // A very flat canvas would lose a side: 1000 x 1 scales to a height of 0.256, which is held at
  // 1.
  if (r.width < 1) r.width = 1;
  if (r.height < 1) r.height = 1;
  return r;
}

bool VliSaveThumb(const CImage32& thumb, TiXmlElement& element, CPackerEncode& packer) {
  const int w = thumb.Width(), h = thumb.Height();
  VliSetInt(element, "width", w);
  VliSetInt(element, "height", h);
  element.SetAttribute("bin", kVliThumbEntry);
  // Rows are packed without gaps, as ReadThumb expects them. The attributes are already set by
  // now, so a false result leaves them in the element.
  std::vector<unsigned char> bytes(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    std::memcpy(bytes.data() + size_t(y) * size_t(w) * 4, thumb.PixelAddressNC(0, y), size_t(w) * 4);
  return packer.AddData(bytes.data(), int32_t(bytes.size()), kVliThumbEntry, kPackerZlib);
}

bool CDizovFileVLI::OpenThumb(CImage32& image, const std::wstring& description,
                              const std::wstring& binary, int offset, int length, int* width,
                              int* height) {
  CPackerDecode packer;
  if (!packer.Open(binary)) return false;
  // The binary file must have exactly the length the caller expects; a mismatch returns before
  // width and height are touched.
  if (packer.Length() != length) return false;
  TiXmlDocument doc;
  if (!VliLoadDescription(doc, description)) return false;
  packer.SetOffset(offset);
  return ReadThumb(image, doc, width, height, [&](const std::string& name, TPackerHeader& h, unsigned char** d) {
    return packer.Get(name, h, d);
  });
}

bool CDizovFileVLI::OpenThumbFast(CImage32& image, const std::vector<char>& description,
                                  const std::wstring& binary, int offset, int /*unused*/,
                                  int* width, int* height) {
  // Stops at the first zero or at the end of the vector, so text without a closing zero is not
  // read past its end.
  const size_t length = strnlen(description.data(), description.size());
  TiXmlDocument doc;
  if (!VliParseDescription(doc, description.data(), length)) return false;
  return OpenThumbFast(image, doc, binary, offset, width, height);
}

bool CDizovFileVLI::OpenThumbFast(CImage32& image, TiXmlDocument& description,
                                  const std::wstring& binary, int offset, int* width, int* height) {
  return ReadThumb(image, description, width, height,
                   [&](const std::string& name, TPackerHeader& h, unsigned char** d) {
                     return CPackerDecode::GetDirect(binary, offset, name, h, d);
                   });
}

}  // namespace kelm
