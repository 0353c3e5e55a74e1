// The brush file: a packer container of raw entries holding the brush element and the bytes
// of the script, tip images and textures the brush names, so that the brush installs in
// another program's folders. Names carried in the element come from outside: only their last
// part is ever joined to a folder.
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "dizov/file/brush_xml.h"
#include "dizov/file/vli_description.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/packer.h"
#include "kelm/base/str.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

constexpr const char* kVlbVersionEntry = "_Version_";
constexpr const char* kVlbPropertyEntry = "_Property_";
constexpr const char* kVlbScriptEntry = "_BrushScript_";
constexpr const char* kVlbFormatEntry = "_BrushFormat_";

struct VlbFreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};
using VlbEntryData = std::unique_ptr<unsigned char, VlbFreeDeleter>;

struct TVlbEntry {
  VlbEntryData data;
  uint32_t size = 0;
};

bool GetVlbEntry(CPackerDecode& in, const std::string& name, TVlbEntry* entry) {
  TPackerHeader header;
  unsigned char* data = nullptr;
  if (!in.Get(name, header, &data)) return false;
  entry->data.reset(data);
  entry->size = header.unpackedSize;
  return true;
}

// The entry's first four bytes as a little-endian integer; an entry too short to hold them
// counts as missing.
bool GetVlbInt(CPackerDecode& in, const char* name, int32_t* v) {
  TVlbEntry e;
  if (!GetVlbEntry(in, name, &e) || e.size < 4) return false;
  const unsigned char* p = e.data.get();
  *v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  return true;
}

bool AddVlbInt(CPackerEncode& out, const char* name, int32_t v) {
  const unsigned char bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  return out.AddData(bytes, 4, name, kPackerRaw);
}

// The whole file as one entry; a file that cannot be read (no name, missing, empty) is left
// out, as before. False only when the container refuses the entry.
bool AddVlbFile(CPackerEncode& out, const std::wstring& path, const std::string& name) {
  CFileRead file;
  if (!file.Open(path)) return true;
  if (file.Length() > uint64_t(INT32_MAX)) return false;
  return out.AddData(file.Buffer(), int32_t(file.Length()), name, kPackerRaw);
}

// The part of a carried name after its last '/' or '\'; empty for names that are no file.
std::wstring VlbSafeName(const std::wstring& name) {
  const size_t p = name.find_last_of(L"/\\");
  const std::wstring base = p == std::wstring::npos ? name : name.substr(p + 1);
  return base == L"." || base == L".." ? std::wstring() : base;
}

bool VlbSameBytes(const std::wstring& path, const TVlbEntry& e) {
  CFileRead file;
  if (!file.Open(path)) return e.size == 0 && GetFileSize(path) == 0;
  return file.Length() == e.size && std::memcmp(file.Buffer(), e.data.get(), e.size) == 0;
}

// Writes the bytes under a free name in the folder (the name itself when free), through a
// temporary file in that folder that is renamed into place. The written file's name goes to
// *installed, also when the write fails (the brush then names the file it would have had).
bool WriteVlbFresh(const std::wstring& folder, const std::wstring& name, const TVlbEntry& e,
                   std::wstring* installed) {
  const std::wstring target = NoDuplicatePath(folder + name);
  if (target.empty()) return false;
  *installed = GetFileName(target);
  CFileReplace out;
  if (!out.Open(target)) return false;
  out.File().Write(e.data.get(), int64_t(e.size));
  return out.Commit();
}

// A carried tip or texture into its folder: a file of that name with the same bytes is reused,
// and the program's own "preset_" files are never replaced or duplicated.
bool InstallVlbFile(const std::wstring& folder, const TVlbEntry& e, std::wstring* file) {
  const std::wstring name = VlbSafeName(*file);
  if (name.empty()) return true;
  *file = name;
  const std::wstring path = folder + name;
  if (IsFileExists(path) && (name.rfind(L"preset_", 0) == 0 || VlbSameBytes(path, e))) return true;
  return WriteVlbFresh(folder, name, e, file);
}

}  // namespace

std::string CDizovFileVLB::ImageFileStr(int stroke, int tip) {
  if (stroke == 0 && tip == 0) return "_ImageFile_";
  return "_ImageFile_" + IntToString(stroke) + "_" + IntToString(tip) + "_";
}

std::string CDizovFileVLB::TextureFileStr(int stroke) {
  if (stroke == 0) return "_TextureFile_";
  return "_TextureFile_" + IntToString(stroke) + "_";
}

bool CDizovFileVLB::Export(std::wstring path, CBrushInfo* brush, std::wstring bitmapFolder,
                           std::wstring textureFolder) {
  CPackerEncode out;
  if (brush == nullptr || !out.Open(path)) return false;
  bool ok = AddVlbInt(out, kVlbVersionEntry, kFileVersion);

  TiXmlDocument doc;
  doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement element("Brush");
  SetElement(element, *brush, false, true);
  doc.InsertEndChild(element);
  TiXmlPrinter printer;
  doc.Accept(&printer);
  ok = ok && printer.Size() <= kVliMaxDescriptionBytes &&
       out.AddData(printer.CStr(), int32_t(printer.Size()), kVlbPropertyEntry, kPackerRaw);

  if (brush->IsProgram()) {
    ok = ok && AddVlbFile(out, CDizovFolder::GetBrushScript() + brush->property.scriptFile,
                          kVlbScriptEntry);
  }
  // The element holds the switched-on sub-strokes only, and the reader puts them at the front:
  // their files are numbered by that place, so that they meet their sub-stroke on import.
  int s = 0;
  for (const CBrushUnifiedStroke& st : brush->unified.stroke) {
    if (!st.Enabled()) continue;
    if (brush->UseBitmapFile()) {
      for (int t = 0; t < st.TipNum(); ++t) {
        ok = ok && AddVlbFile(out, bitmapFolder + st.tips[size_t(t)].file, ImageFileStr(s, t));
      }
    }
    ++s;
  }
  s = 0;
  for (const CBrushUnifiedStroke& st : brush->unified.stroke) {
    if (!st.Enabled()) continue;
    if (brush->UseTextureFile()) ok = ok && AddVlbFile(out, textureFolder + st.textureFile, TextureFileStr(s));
    ++s;
  }
  ok = ok && AddVlbInt(out, kVlbFormatEntry, kFormatMark);
  if (!ok) {
    out.Abandon();
    return false;
  }
  return out.Save();
}

bool CDizovFileVLB::Import(std::wstring path, CBrushInfo* brush, std::wstring bitmapFolder,
                           std::wstring textureFolder) {
  CPackerDecode in;
  if (brush == nullptr || !in.Open(path)) return false;
  int32_t mark = 0;
  if (GetVlbInt(in, kVlbFormatEntry, &mark) && mark != kFormatMark) return false;
  int32_t version = 0;
  if (!GetVlbInt(in, kVlbVersionEntry, &version)) version = 0;

  TPackerHeader header;
  if (in.GetHeader(kVlbPropertyEntry, header)) {
    // Refused before TinyXML sees it, whose parse would hold several times the text.
    if (header.unpackedSize > kVliMaxDescriptionBytes) return false;
    TVlbEntry text;
    TiXmlDocument doc;
    if (GetVlbEntry(in, kVlbPropertyEntry, &text) && text.size > 0 &&
        VliParseDescription(doc, reinterpret_cast<const char*>(text.data.get()), text.size)) {
      if (TiXmlElement* e = doc.FirstChildElement("Brush")) GetElement(e, *brush, false, version);
    }
  }

  bool ok = true;
  TVlbEntry e;
  if (brush->IsProgram() && GetVlbEntry(in, kVlbScriptEntry, &e)) {
    // Scripts are never compared: a second import leaves a second copy.
    const std::wstring name = VlbSafeName(brush->property.scriptFile);
    if (!name.empty()) ok = WriteVlbFresh(CDizovFolder::GetBrushScript(), name, e, &brush->property.scriptFile);
  }
  const int strokes = brush->unified.StrokeNum();
  if (brush->UseBitmapFile()) {
    for (int s = 0; s < strokes; ++s) {
      CBrushUnifiedStroke& st = brush->unified.stroke[size_t(s)];
      for (int t = 0; t < st.TipNum(); ++t) {
        if (GetVlbEntry(in, ImageFileStr(s, t), &e)) {
          ok = InstallVlbFile(bitmapFolder, e, &st.tips[size_t(t)].file) && ok;
        }
      }
    }
  }
  if (brush->UseTextureFile()) {
    for (int s = 0; s < strokes; ++s) {
      CBrushUnifiedStroke& st = brush->unified.stroke[size_t(s)];
      if (!st.textureFile.empty() && GetVlbEntry(in, TextureFileStr(s), &e)) {
        ok = InstallVlbFile(textureFolder, e, &st.textureFile) && ok;
      }
    }
  }
  return ok;
}

}  // namespace kelm
