/*
 * Turns attribute text into numbers and back. The getters fetch the text with VliGetText, then
 * hand it to the strict parsers, whose bool becomes kRead or kMalformed.
 */
#include "dizov/file/vli_value.h"

#include <tinyxml.h>

#include <charconv>
#include <cmath>

#include "kelm/base/str.h"

namespace kelm {

bool VliParseInt(const std::string& s, int32_t* v) {
  if (s.empty()) return false;
  // Parsed into a local, so that a text like "12px", which converts to 12 but stops at the p,
  // leaves *v alone.
  int32_t out = 0;
  // from_chars skips no leading space and takes no plus sign, so " 5" and "+5" both fail.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  *v = out;
  return true;
}

bool VliParseDouble(const std::string& s, double* v) {
  if (s.empty()) return false;
  double out = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Infinities and NaN are no coordinates of a document.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(out)) return false;
  *v = out;
  return true;
}

// A null element, a missing attribute and an empty one all give empty text, which the numeric
// getters report as kAbsent.
std::string VliGetText(const TiXmlElement* e, const char* name) {
  const char* text = e != nullptr ? e->Attribute(name) : nullptr;
  return text != nullptr ? std::string(text) : std::string();
}

TVliValue VliGetInt(const TiXmlElement* e, const char* name, int32_t* v) {
  const std::string text = VliGetText(e, name);
  if (text.empty()) return TVliValue::kAbsent;
  return VliParseInt(text, v) ? TVliValue::kRead : TVliValue::kMalformed;
}

TVliValue VliGetDouble(const TiXmlElement* e, const char* name, double* v) {
  const std::string text = VliGetText(e, name);
  if (text.empty()) return TVliValue::kAbsent;
  return VliParseDouble(text, v) ? TVliValue::kRead : TVliValue::kMalformed;
}

bool VliGetBool(const TiXmlElement* e, const char* name, bool def) {
  return ToBool(VliGetText(e, name), def);
}

void VliSetInt(TiXmlElement& e, const char* name, int v) {
  e.SetAttribute(name, IntToString(v).c_str());
}

void VliSetDouble(TiXmlElement& e, const char* name, double v) {
  e.SetAttribute(name, DoubleToString(v).c_str());
}

void VliSetBool(TiXmlElement& e, const char* name, bool v) {
  e.SetAttribute(name, BoolToString(v).c_str());
}

}  // namespace kelm
