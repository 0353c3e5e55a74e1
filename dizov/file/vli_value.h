// Attribute values of native descriptions as text: integers as "%d", reals in the general
// notation with 6 significant digits, "true"/"false"; never through the C locale. Readers are
// strict: the whole text must be the number.
#pragma once

#include <cstdint>
#include <string>

class TiXmlElement;

namespace kelm {

enum class TVliValue { kAbsent, kRead, kMalformed };

// An absent or empty attribute is kAbsent and leaves *v alone; a text that is not wholly a
// number (or an integer outside int32) is kMalformed and leaves *v alone.
TVliValue VliGetInt(const TiXmlElement* e, const char* name, int32_t* v);
TVliValue VliGetDouble(const TiXmlElement* e, const char* name, double* v);
// Exactly "true" or "false", else def.
bool VliGetBool(const TiXmlElement* e, const char* name, bool def);
std::string VliGetText(const TiXmlElement* e, const char* name);

// Strict conversions of a whole text.
bool VliParseInt(const std::string& s, int32_t* v);
bool VliParseDouble(const std::string& s, double* v);

void VliSetInt(TiXmlElement& e, const char* name, int v);
void VliSetDouble(TiXmlElement& e, const char* name, double v);
void VliSetBool(TiXmlElement& e, const char* name, bool v);

}  // namespace kelm
