/*
 * Reads number attributes so that a failed conversion reports which attribute and which text
 * caused it, and writes colours as lowercase hexadecimal. Num and Int hand their converter to one
 * template, which rethrows the failure as CNumberError; that derives from boost::bad_lexical_cast,
 * so a handler for the base type catches it too.
 */
#include "dizov/file/vli_vector_detail.h"

#include "kelm/base/config_file.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"

namespace kelm::vli_vector_detail {

CNumberError::CNumberError(const std::string& name, const std::string& text)
    : message_("the attribute \"" + name + "\" holds \"" + text + "\", which is not a number") {}

bool Has(const TiXmlElement* e, const char* name) {
  return e != nullptr && e->Attribute(name) != nullptr;
}

namespace {
template <class T>
T Convert(const TiXmlElement* e, const char* name, T (*convert)(const std::string&)) {
  const std::string text = Attribute(e, name);
  try {
    return convert(text);
  } catch (const boost::bad_lexical_cast&) {
    throw CNumberError(name, text);
  }
}
}  // namespace

double Num(const TiXmlElement* e, const char* name) { return Convert(e, name, &ToDouble); }
int32_t Int(const TiXmlElement* e, const char* name) { return Convert(e, name, &ToInt); }

std::string ColorLower(uint32_t value) {
  // The shared hexadecimal writer is uppercase; these attributes have always been lowercase.
  std::string s = NumToHexStr(value & 0xFFFFFFu, 6);
  for (char& c : s) {
    if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
  }
  return s;
}

}  // namespace kelm::vli_vector_detail
