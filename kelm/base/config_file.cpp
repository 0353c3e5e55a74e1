/*
 * Holds settings as named folders of typed values and carries them to and from XML. All writes end
 * in SetValue and all reads in the const GetValue, which find a folder and then a key by linear
 * search over two parallel vectors, `folders` and `values`. Open feeds each element it reads
 * through SetValue too, so loading merges with what is already held, and Save walks the same
 * vectors in order. The typed free functions wrap these calls, adding the type check on reading
 * and the text conversion for CP932 and wide strings. The number parsers at the end serve Open and
 * outside callers alike.
 */
#include "kelm/base/config_file.h"

#include <tinyxml.h>

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"

namespace kelm {

// ---- CConfigValue ----

void CConfigValue::SetBool(const std::string& key, bool v) {
  // Here and in the setters below only the type, the name and the type's own field change. Fields
  // filled under an earlier type keep their old contents, so readers must look at `type` first.
  type = kConfigBool;
  name = key;
  valueBool = v;
}

void CConfigValue::SetNum(const std::string& key, int32_t v) {
  type = kConfigNum;
  name = key;
  valueNum = v;
}

void CConfigValue::SetReal(const std::string& key, double v) {
  type = kConfigReal;
  name = key;
  valueReal = v;
}

void CConfigValue::SetStr(const std::string& key, const std::string& utf8) {
  type = kConfigStr;
  name = key;
  valueStr = utf8;
}

void CConfigValue::SetBin(const std::string& key, const std::vector<uint8_t>& bytes) {
  type = kConfigBin;
  name = key;
  valueBin = bytes;
}

void CConfigValue::SetStrSJIS(const std::string& key, const std::string& legacy) {
  // Strings are held as UTF-8 whatever form they arrive in, under the one type kConfigStr. A value
  // set from CP932 can therefore be read back as UTF-8 or wide text, and the other way round.
  SetStr(key, sjis_to_utf8(legacy));
}

void CConfigValue::SetStrW(const std::string& key, const std::wstring& text) {
  SetStr(key, unicode_to_utf8(text));
}

// ---- CConfigFile: folders and values ----

bool CConfigFile::FolderExists(const std::string& name, int& index) const {
  // Names compare byte for byte, so case matters. When nothing matches, `index` keeps the caller's
  // value and must not be used.
  for (size_t i = 0; i < folders.size(); ++i) {
    if (folders[i] == name) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool CConfigFile::ValueExists(const std::vector<CConfigValue>& list, const std::string& key,
                              int& index) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == key) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void CConfigFile::SetFolder(const std::string& name, int& index) {
  if (FolderExists(name, index)) return;
  folders.push_back(name);
  // folders[i] names the list values[i], so both vectors have to grow together. With two folders
  // held, a new one gets index 2 in both.
  values.emplace_back();
  index = static_cast<int>(folders.size()) - 1;
}

bool CConfigFile::RemoveFolder(const std::string& name) {
  int index = 0;
  if (!FolderExists(name, index)) return false;
  // Both erases use the same index, or every later folder name would point at another folder's
  // values. Indices above the removed one drop by one, so an index kept from an earlier lookup may
  // no longer fit.
  folders.erase(folders.begin() + index);
  values.erase(values.begin() + index);
  return true;
}

bool CConfigFile::GetValue(const std::string& folder, const std::string& key,
                           CConfigValue** value) {
  const CConfigValue* found = nullptr;
  // The cast selects the const overload; without it this function would call itself. Casting the
  // result back is allowed because the object here is not const.
  if (!static_cast<const CConfigFile*>(this)->GetValue(folder, key, &found)) return false;
  *value = const_cast<CConfigValue*>(found);
  return true;
}

bool CConfigFile::GetValue(const std::string& folder, const std::string& key,
                           const CConfigValue** value) const {
  int f = 0;
  int v = 0;
  // The order of the tests matters: values[f] may be touched only once the folder is known to
  // exist, since f stays 0 on a miss and there may be no folder at all.
  if (!FolderExists(folder, f) || !ValueExists(values[f], key, v)) return false;
  *value = &values[f][v];
  return true;
}

bool CConfigFile::SetValue(const std::string& folder, const CConfigValue& value) {
  int f = 0;
  // Runs first so that values[f] exists for the lookup below, even for a folder never seen before.
  SetFolder(folder, f);
  int v = 0;
  if (ValueExists(values[f], value.name, v)) {
    // The whole value is replaced, its type and any kept raw attributes included, while its place
    // in the folder, and so in the saved file, stays the same.
    values[f][v].Copy(value);
    return false;
  }
  values[f].push_back(value);
  return true;
}

bool CConfigFile::RemoveValue(const std::string& folder, const std::string& key) {
  int f = 0;
  int v = 0;
  if (!FolderExists(folder, f) || !ValueExists(values[f], key, v)) return false;
  values[f].erase(values[f].begin() + v);
  return true;
}

// ---- CConfigFile: the file ----

namespace {

// A value element as read; false when its type word is unknown or its number does not read.
bool ReadValue(const TiXmlElement* element, CConfigValue& value) {
  // The name is stored first and then handed back to the setters as their key, which leaves it
  // unchanged.
  value.name = element->Value();
  const std::string type = Attribute(element, "type");
  const std::string text = Attribute(element, "value");
  if (type == "bool") {
    // Only the exact text "true" gives true. Any other text, such as "1" or "True", reads as false
    // and still counts as a good value.
    value.SetBool(value.name, text == "true");
  } else if (type == "str") {
    value.SetStr(value.name, text);
  } else if (type == "real" || type == "num") {
    // A damaged number must not stop the program from starting: keep the key untyped.
    try {
      if (type == "real") {
        value.SetReal(value.name, ToDouble(text));
      } else {
        // The conversion runs before the setter is entered, so a throw leaves the value still
        // untyped. Empty text does not throw; it reads as 0.
        value.SetNum(value.name, ToInt(text));
      }
    } catch (const boost::bad_lexical_cast&) {
      return false;
    }
  } else {
    return false;
  }
  return true;
}

// These words must match the ones ReadValue tests for. A new saved type needs a case here, in
// ValueText and in ReadValue. Null means the value has no typed form in the file, as for
// kConfigNone and kConfigBin.
const char* TypeWord(int32_t type) {
  switch (type) {
    case kConfigBool: return "bool";
    case kConfigStr: return "str";
    case kConfigReal: return "real";
    case kConfigNum: return "num";
    default: return nullptr;
  }
}

std::string ValueText(const CConfigValue& value) {
  switch (value.type) {
    case kConfigBool: return BoolToString(value.valueBool);
    case kConfigStr: return value.valueStr;
    case kConfigReal: return DoubleToString(value.valueReal);
    case kConfigNum: return IntToString(value.valueNum);
    default: return std::string();
  }
}

}  // namespace

bool CConfigFile::Open(const std::wstring& path) {
  // A missing or unreadable file, or one that is not UTF-8, is an empty document; of a file that
  // is not well-formed XML the document keeps what the loader built before the error.
  TiXmlDocument doc;
  TiLoadFile(doc, path);
  // Nothing here asks whether loading succeeded; finding the root element alone decides whether
  // there is something to merge.
  const TiXmlElement* rootElement = doc.FirstChildElement(root.c_str());
  if (rootElement == nullptr) return true;

  bool result = true;
  for (const TiXmlElement* folder = rootElement->FirstChildElement(); folder != nullptr;
       folder = folder->NextSiblingElement()) {
    const std::string folderName = folder->Value();
    int index = 0;
    // SetValue would create the folder as well, but only for a folder with values. Doing it here
    // keeps an empty folder through a load and a save.
    SetFolder(folderName, index);
    for (const TiXmlElement* element = folder->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
      CConfigValue value;
      if (!ReadValue(element, value)) {
        value = CConfigValue();
        value.name = element->Value();
        const char* type = element->Attribute("type");
        const char* text = element->Attribute("value");
        // The flags tell a missing attribute from an empty one, so Save writes back an empty
        // attribute but does not invent a missing one.
        value.hasRawType = type != nullptr;
        value.hasRawValue = text != nullptr;
        if (type != nullptr) value.rawType = type;
        if (text != nullptr) value.rawValue = text;
        result = false;
      }
      // A key already held, from memory or from earlier in the same file, is overwritten: with
      // Left at 100 in memory and 200 in the file, Left becomes 200 in its old position.
      SetValue(folderName, value);
    }
  }
  return result;
}

bool CConfigFile::Save(const std::wstring& path) const {
  TiXmlDocument doc;
  // An XML declaration has to come before everything else in the document, so it is linked ahead
  // of the root.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* rootElement = new TiXmlElement(root.c_str());
  // LinkEndChild hands the node to its parent, which deletes it with the tree; that is why no node
  // made by `new` is deleted in this function.
  doc.LinkEndChild(rootElement);
  for (size_t f = 0; f < folders.size(); ++f) {
    TiXmlElement* folder = new TiXmlElement(folders[f].c_str());
    rootElement->LinkEndChild(folder);
    for (const CConfigValue& value : values[f]) {
      TiXmlElement* element = new TiXmlElement(value.name.c_str());
      // Three outcomes: a typed value gets its word and text, an untyped one gets back the
      // attributes it was read with, and a kConfigBin value matches neither branch and is saved as
      // a bare element.
      if (const char* word = TypeWord(value.type)) {
        element->SetAttribute("type", word);
        element->SetAttribute("value", ValueText(value).c_str());
      } else if (value.type == kConfigNone) {
        if (value.hasRawType) element->SetAttribute("type", value.rawType.c_str());
        if (value.hasRawValue) element->SetAttribute("value", value.rawValue.c_str());
      }
      folder->LinkEndChild(element);
    }
  }

  // Replaces the old file only when complete, so a crash or a full disk never leaves a
  // settings file cut short.
  CFileReplace out;
  // The tests run left to right, so a failed open or write returns before Commit and the
  // replacement never takes place.
  if (!out.Open(path) || !doc.SaveFile(out.File().File())) return false;
  return out.Commit();
}

// ---- Free functions ----

namespace {

template <typename Setter>
void SetWith(CConfigFile& file, const std::string& folder, const std::string& key, Setter set) {
  // Starts from a fresh value each time, so nothing of the stored value it replaces, raw
  // attributes included, survives the call.
  CConfigValue value;
  set(value, key);
  file.SetValue(folder, value);
}

const CConfigValue* Find(const CConfigFile& file, const std::string& folder,
                         const std::string& key, int32_t type) {
  const CConfigValue* value = nullptr;
  // The type must match exactly and numbers are not converted: a key saved as num 5 is not found
  // by ConfigGetReal.
  if (!file.GetValue(folder, key, &value) || value->type != type) return nullptr;
  return value;
}

}  // namespace

void ConfigSetBool(CConfigFile& file, const std::string& folder, const std::string& key,
                   bool v) {
  SetWith(file, folder, key, [&](CConfigValue& c, const std::string& k) { c.SetBool(k, v); });
}

void ConfigSetNum(CConfigFile& file, const std::string& folder, const std::string& key,
                  int32_t v) {
  SetWith(file, folder, key, [&](CConfigValue& c, const std::string& k) { c.SetNum(k, v); });
}

void ConfigSetReal(CConfigFile& file, const std::string& folder, const std::string& key,
                   double v) {
  SetWith(file, folder, key, [&](CConfigValue& c, const std::string& k) { c.SetReal(k, v); });
}

void ConfigSetStr(CConfigFile& file, const std::string& folder, const std::string& key,
                  const std::string& utf8) {
  SetWith(file, folder, key, [&](CConfigValue& c, const std::string& k) { c.SetStr(k, utf8); });
}

void ConfigSetStrSJIS(CConfigFile& file, const std::string& folder, const std::string& key,
                      const std::string& legacy) {
  SetWith(file, folder, key,
          [&](CConfigValue& c, const std::string& k) { c.SetStrSJIS(k, legacy); });
}

void ConfigSetStrW(CConfigFile& file, const std::string& folder, const std::string& key,
                   const std::wstring& text) {
  SetWith(file, folder, key, [&](CConfigValue& c, const std::string& k) { c.SetStrW(k, text); });
}

void ConfigSetStrN(CConfigFile& file, const std::string& folder, const std::string& key,
                   const std::wstring& text) {
  ConfigSetStrW(file, folder, key, text);
}

bool ConfigGetBool(const CConfigFile& file, const std::string& folder, const std::string& key,
                   bool& v) {
  const CConfigValue* value = Find(file, folder, key, kConfigBool);
  if (value == nullptr) return false;
  v = value->valueBool;
  return true;
}

bool ConfigGetNum(const CConfigFile& file, const std::string& folder, const std::string& key,
                  int32_t& v) {
  const CConfigValue* value = Find(file, folder, key, kConfigNum);
  if (value == nullptr) return false;
  v = value->valueNum;
  return true;
}

bool ConfigGetReal(const CConfigFile& file, const std::string& folder, const std::string& key,
                   double& v) {
  const CConfigValue* value = Find(file, folder, key, kConfigReal);
  if (value == nullptr) return false;
  v = value->valueReal;
  return true;
}

bool ConfigGetStr(const CConfigFile& file, const std::string& folder, const std::string& key,
                  std::string& v) {
  const CConfigValue* value = Find(file, folder, key, kConfigStr);
  if (value == nullptr) return false;
  v = value->valueStr;
  return true;
}

bool ConfigGetStrSJIS(const CConfigFile& file, const std::string& folder,
                      const std::string& key, std::string& v) {
  const CConfigValue* value = Find(file, folder, key, kConfigStr);
  if (value == nullptr) return false;
  // Converts a copy for the caller; the stored text stays UTF-8, so characters that CP932 lacks
  // are lost only in `v`.
  v = utf8_to_sjis(value->valueStr);
  return true;
}

bool ConfigGetStrW(const CConfigFile& file, const std::string& folder, const std::string& key,
                   std::wstring& v) {
  const CConfigValue* value = Find(file, folder, key, kConfigStr);
  if (value == nullptr) return false;
  v = utf8_to_unicode(value->valueStr);
  return true;
}

bool ConfigGetStrN(const CConfigFile& file, const std::string& folder, const std::string& key,
                   std::wstring& v) {
  return ConfigGetStrW(file, folder, key, v);
}

bool ConfigRemoveValue(CConfigFile& file, const std::string& folder, const std::string& key) {
  return file.RemoveValue(folder, key);
}

bool ConfigRemoveFolder(CConfigFile& file, const std::string& folder) {
  return file.RemoveFolder(folder);
}

namespace {

// lexical_cast reads through a stream that takes the global C++ locale, so a program that set a
// German one would refuse "0.5" and read "0,5": numbers in files must not depend on it.
template <class T>
bool ParseWhole(std::string_view s, T* v) {
  // Blank text counts as a successful zero, so a caller that must tell "" from "0" has to test for
  // it beforehand.
  if (s.empty()) {
    *v = T{};
    return true;
  }
  const char* first = s.data();
  const char* last = first + s.size();
  // lexical_cast accepts one leading plus sign; from_chars does not.
  if (first != last && *first == '+' && first + 1 != last && *(first + 1) != '-' &&
      *(first + 1) != '+') {
    // "+5" is read as 5. A lone "+", "+-5" and "++5" keep their plus sign, which from_chars then
    // refuses.
    ++first;
  }
  const auto [end, ec] = std::from_chars(first, last, *v);
  // from_chars stops at the first character that does not fit and still reports success, so "12px"
  // is refused only because `end` falls short of `last`. A value too large for the type, such as
  // 3000000000 for int32_t, is refused through `ec`.
  return ec == std::errc() && end == last;
}

}  // namespace

double ToDouble(const std::string& s) {
  double v = 0;
  // ReadValue relies on this exception type to recognise a damaged number, so both throwing
  // converters must keep raising it.
  if (!ParseWhole(s, &v)) throw boost::bad_lexical_cast();
  return v;
}

int32_t ToInt(const std::string& s) {
  int32_t v = 0;
  if (!ParseWhole(s, &v)) throw boost::bad_lexical_cast();
  return v;
}

bool TryToDouble(std::string_view s, double* v) { return ParseWhole(s, v); }

bool TryToInt(std::string_view s, int32_t* v) { return ParseWhole(s, v); }

}  // namespace kelm
