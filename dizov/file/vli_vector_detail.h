// Helpers the vector-layer XML files share: attribute reads that name the attribute when its
// number does not convert, and the colour forms.
#pragma once

#include <tinyxml.h>

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <cstdint>
#include <string>

namespace kelm {
class CDizovVector;
class CPackerDecode;
class CPackerEncode;
}

namespace kelm::vli_vector_detail {

// A number attribute that does not convert; what() names the attribute and its text.
class CNumberError : public boost::bad_lexical_cast {
 public:
  CNumberError(const std::string& name, const std::string& text);
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

bool Has(const TiXmlElement* e, const char* name);
// Missing or empty: 0; otherwise the whole text must convert (CNumberError when not).
double Num(const TiXmlElement* e, const char* name);
int32_t Int(const TiXmlElement* e, const char* name);
// Six hexadecimal digits of the low 24 bits, lowercase as the object colours are stored.
std::string ColorLower(uint32_t value);

// The scene of a 3D object: its rectangle, flags and the "ObjectCount", "Camera" and "Objects"
// children; the reader rebuilds the scene and renders it.
void Save3D(const CDizovVector& v, TiXmlElement* s);
void Open3D(CDizovVector& v, TiXmlElement* s);

// Adds the pixels of an image or text object, at its bit depth, as a zlib entry named name
// (an empty entry for another depth). A name the packer refuses leaves the entry out.
void SavePixels(const CDizovVector& v, CPackerEncode& packer, const std::string& name);
// Looks the entry up and, when it holds data and "bpp" is "32", "8" or "1", makes v an object
// of that kind holding the image sized by "width" and "height". Sides that are not 1 to
// kMaxImageSide build nothing. False when there is no such entry.
bool OpenPixels(CDizovVector& v, CPackerDecode& packer, const std::string& name,
                const TiXmlElement* s, int kind);

}  // namespace kelm::vli_vector_detail
