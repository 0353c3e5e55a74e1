// Settings files (config.xml, label.xml): folders of typed values held in memory and written as
// XML of one fixed form:
//
//   <?xml version="1.0" encoding="UTF-8" ?>
//   <Config>
//       <MainWindow>
//           <Left type="num" value="100" />
//       </MainWindow>
//   </Config>
//
// Getters leave the caller's variable untouched when the key is missing or holds another type,
// so callers put the default in first and then ask. Numbers as text never depend on the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelm {

// Value types; only the field of a value's own type has meaning.
constexpr int32_t kConfigNone = 0;
constexpr int32_t kConfigBool = 1;
constexpr int32_t kConfigStr = 2;
constexpr int32_t kConfigReal = 3;
constexpr int32_t kConfigNum = 4;
constexpr int32_t kConfigBin = 5;  // memory only: saved as an element without attributes

class CConfigValue {
 public:
  CConfigValue() = default;
  CConfigValue(const CConfigValue&) = default;
  CConfigValue& operator=(const CConfigValue&) = default;
  void Copy(const CConfigValue& other) { *this = other; }

  void SetBool(const std::string& key, bool v);
  void SetNum(const std::string& key, int32_t v);
  void SetReal(const std::string& key, double v);
  void SetStr(const std::string& key, const std::string& utf8);
  void SetBin(const std::string& key, const std::vector<uint8_t>& bytes);
  void SetStrSJIS(const std::string& key, const std::string& legacy);  // CP932 text
  void SetStrW(const std::string& key, const std::wstring& text);

  std::string name;
  int32_t type = kConfigNone;
  bool valueBool = false;
  std::string valueStr;
  double valueReal = 0.0;
  int32_t valueNum = 0;
  std::vector<uint8_t> valueBin;
  // An untyped value read from a file keeps its attributes as they were (a type word of a later
  // version, a number this one cannot read), so that writing the settings back loses nothing.
  // Set only by reading; any setter replaces the whole value.
  bool hasRawType = false, hasRawValue = false;
  std::string rawType, rawValue;
};

class CConfigFile {
 public:
  CConfigFile() = default;

  void SetRootStr(const std::string& name) { root = name; }

  bool FolderExists(const std::string& name, int& index) const;
  static bool ValueExists(const std::vector<CConfigValue>& list, const std::string& key,
                          int& index);
  // Appends an empty folder unless one of that name exists; its index goes to `index`.
  void SetFolder(const std::string& name, int& index);
  bool RemoveFolder(const std::string& name);

  // A pointer to the stored value, valid until the file changes.
  bool GetValue(const std::string& folder, const std::string& key, CConfigValue** value);
  bool GetValue(const std::string& folder, const std::string& key,
                const CConfigValue** value) const;
  // Creates the folder when missing; overwrites a value of the same key in place (false) or
  // appends a copy at the end of the folder (true).
  bool SetValue(const std::string& folder, const CConfigValue& value);
  bool RemoveValue(const std::string& folder, const std::string& key);

  // Reads a file and merges it into what the object holds. A missing or unreadable file, or one
  // without the root element, changes nothing and gives true. False when some value element had
  // no known type or a number that does not read; such values are kept untyped, with their
  // attributes' text for Save to write back, and reading goes on, so a damaged file never stops
  // the program.
  bool Open(const std::wstring& path);

  // Writes the whole object, through a temporary file in the same folder that replaces the old
  // file only once it is completely written. False when anything could not be written; the old
  // file is then left as it was.
  bool Save(const std::wstring& path) const;

  std::string root = "Config";
  std::vector<std::string> folders;
  std::vector<std::vector<CConfigValue>> values;
};

// Setters: build a value of their type and hand it to SetValue, replacing an earlier value of the
// key whatever its type.
void ConfigSetBool(CConfigFile& file, const std::string& folder, const std::string& key, bool v);
void ConfigSetNum(CConfigFile& file, const std::string& folder, const std::string& key,
                  int32_t v);
void ConfigSetReal(CConfigFile& file, const std::string& folder, const std::string& key,
                   double v);
void ConfigSetStr(CConfigFile& file, const std::string& folder, const std::string& key,
                  const std::string& utf8);
void ConfigSetStrSJIS(CConfigFile& file, const std::string& folder, const std::string& key,
                      const std::string& legacy);
void ConfigSetStrW(CConfigFile& file, const std::string& folder, const std::string& key,
                   const std::wstring& text);
void ConfigSetStrN(CConfigFile& file, const std::string& folder, const std::string& key,
                   const std::wstring& text);

// Getters: true and the value only when the key exists with exactly the getter's type.
bool ConfigGetBool(const CConfigFile& file, const std::string& folder, const std::string& key,
                   bool& v);
bool ConfigGetNum(const CConfigFile& file, const std::string& folder, const std::string& key,
                  int32_t& v);
bool ConfigGetReal(const CConfigFile& file, const std::string& folder, const std::string& key,
                   double& v);
bool ConfigGetStr(const CConfigFile& file, const std::string& folder, const std::string& key,
                  std::string& v);
bool ConfigGetStrSJIS(const CConfigFile& file, const std::string& folder, const std::string& key,
                      std::string& v);
bool ConfigGetStrW(const CConfigFile& file, const std::string& folder, const std::string& key,
                   std::wstring& v);
bool ConfigGetStrN(const CConfigFile& file, const std::string& folder, const std::string& key,
                   std::wstring& v);

bool ConfigRemoveValue(CConfigFile& file, const std::string& folder, const std::string& key);
bool ConfigRemoveFolder(CConfigFile& file, const std::string& folder);

// Text to number by boost::lexical_cast rules (the whole text must be the number, no blanks; an
// int out of range fails) but always with a '.' decimal point, whatever the global locale; the
// empty string gives 0. Other text raises boost::bad_lexical_cast.
double ToDouble(const std::string& s);
int32_t ToInt(const std::string& s);
// The same conversions without the exception, for readers of text that is mostly numbers: false
// for text that is not one (*v is then undefined).
bool TryToDouble(std::string_view s, double* v);
bool TryToInt(std::string_view s, int32_t* v);

}  // namespace kelm
