// The brush files the program carries (resource.h) and where they go: tips into the
// brush-bitmap folder and scripts into the brush-script folder when the default brush list is
// built (so a user's edits survive later starts), texture documents into the brush-texture
// folder at every start.
#pragma once

#include <string>

namespace kelm {

class CBrushInfo;

struct TBuiltinBrushFile {
  const char* resource;  // name for FindResource
  const char* folder;    // "brush_bitmap", "brush_script" or "brush_texture"
  const wchar_t* file;
};

inline constexpr int kBuiltinTipCount = 13;
inline constexpr int kBuiltinScriptCount = 12;
inline constexpr int kBuiltinTextureCount = 5;
// In the order of the default brush list. The water-blot tip and the seaweed script are
// carried but never written.
extern const TBuiltinBrushFile kBuiltinTips[kBuiltinTipCount];
extern const TBuiltinBrushFile kBuiltinScripts[kBuiltinScriptCount];
extern const TBuiltinBrushFile kBuiltinTextures[kBuiltinTextureCount];

// The resource's bytes, unchanged, as settingsFolder + folder + "/" + file (settingsFolder ends
// with '/', the folder must exist), through a whole-file replacement without syncs (the next
// call writes a file found different again); nothing is written when the file already holds
// them. False when the resource is unknown or the file cannot be written.
bool WriteBuiltinBrushFile(const TBuiltinBrushFile& file, const std::wstring& settingsFolder);
// All five texture documents; true when every one was written.
bool WriteBuiltinBrushTextures(const std::wstring& settingsFolder);

// A script brush as the default list makes it: kind Program, size 15, pressure to size only,
// opacity 1, the given name and script file, then the script's own parameters, defaults and
// name (a script without a default size gets 10 and minimum 0).
void MakeBuiltinScriptBrush(CBrushInfo* brush, const std::wstring& scriptFile,
                            const std::wstring& name);

}  // namespace kelm
