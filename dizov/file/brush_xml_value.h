// Attribute readers of the brush and gradient elements. A missing and an empty attribute are
// the same; a present number must be wholly a number, or the reader throws an error that names
// the attribute, and the element's reading stops there.
#pragma once

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "kelm/base/config_file.h"
#include "kelm/base/xml.h"

namespace kelm {

class CVlbValueError : public std::runtime_error {
 public:
  explicit CVlbValueError(const std::string& what) : std::runtime_error(what) {}
};

inline bool VlbPresent(const TiXmlElement* e, const char* name) {
  return !Attribute(e, name).empty();
}

[[noreturn]] inline void VlbThrowNumber(const TiXmlElement* e, const char* name) {
  throw CVlbValueError("\"" + std::string(name) + "\" of <" +
                       (e != nullptr ? e->ValueStr() : std::string()) + "> is not a number");
}

inline int VlbInt(const TiXmlElement* e, const char* name, int def) {
  const std::string s = Attribute(e, name);
  if (s.empty()) return def;
  try {
    return ToInt(s);
  } catch (const std::exception&) {
    VlbThrowNumber(e, name);
  }
}

// A value that is not finite ("nan", "inf") counts as missing.
inline double VlbReal(const TiXmlElement* e, const char* name, double def) {
  const std::string s = Attribute(e, name);
  if (s.empty()) return def;
  double v = 0;
  try {
    v = ToDouble(s);
  } catch (const std::exception&) {
    VlbThrowNumber(e, name);
  }
  return std::isfinite(v) ? v : def;
}

// Clamped into lo..hi; "nan" takes the lower bound, as no comparison would move it.
inline double VlbRanged(const TiXmlElement* e, const char* name, double lo, double hi,
                        double def) {
  const std::string s = Attribute(e, name);
  if (s.empty()) return std::clamp(def, lo, hi);
  double v = 0;
  try {
    v = ToDouble(s);
  } catch (const std::exception&) {
    VlbThrowNumber(e, name);
  }
  return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

// An integer that files hold as a real number: converted as a double, truncated toward zero
// and held inside int32.
inline int VlbTruncated(const TiXmlElement* e, const char* name, int def) {
  const double v = VlbReal(e, name, def);
  return int(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace kelm
