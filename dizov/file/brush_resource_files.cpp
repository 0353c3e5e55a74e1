/*
 * Holds the tables of brush files built into the program and writes them out under the settings
 * folder. Each row names a resource, a subfolder and a file name, and WriteBuiltinBrushFile turns
 * one row into one file, skipping it when the bytes on disk already match. MakeBuiltinScriptBrush
 * is separate: it sets up a brush that names a script file and writes nothing to disk.
 */
#include "dizov/file/brush_resource_files.h"

#include <cstring>

#include "dizov/brush/brush_program.h"
#include "dizov/file/resource.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

// The array bound is a declared count: a row too many does not compile, while a row too few leaves
// an empty entry at the end, so change both together.
const TBuiltinBrushFile kBuiltinTips[kBuiltinTipCount] = {
    {"VLI_BMP_HIRAFUDE", "brush_bitmap", L"bb_hirafude_rnd.png"},
    {"VLI_BMP_FLOWER", "brush_bitmap", L"bb_flower.png"},
    {"VLI_BMP_LEAF", "brush_bitmap", L"bb_leaf.png"},
    {"VLI_BMP_LEAF2", "brush_bitmap", L"bb_leaf2.png"},
    {"VLI_BMP_PARTICLE", "brush_bitmap", L"bb_particle.png"},
    {"VLI_BMP_ARROW", "brush_bitmap", L"bb_arrow.png"},
    {"VLI_BMP_RAMEN", "brush_bitmap", L"bb_ramen.png"},
    {"VLI_BMP_STALK", "brush_bitmap", L"bb_stalk.png"},
    {"VLI_BMP_STALK2", "brush_bitmap", L"bb_stalk2.png"},
    {"VLI_BMP_STALK3", "brush_bitmap", L"bb_stalk3.png"},
    {"VLI_BMP_STAR", "brush_bitmap", L"bb_star.png"},
    {"VLI_BMP_STAR2", "brush_bitmap", L"bb_star2.png"},
    {"VLI_BMP_STAR3", "brush_bitmap", L"bb_star3.png"},
};

const TBuiltinBrushFile kBuiltinScripts[kBuiltinScriptCount] = {
    {"VLI_BS_BICHU", "brush_script", L"bichu.bs"},
    {"VLI_BS_MOCO", "brush_script", L"moco.bs"},
    {"VLI_BS_KAKEAMI", "brush_script", L"kakeami.bs"},
    {"VLI_BS_MARKER", "brush_script", L"marker.bs"},
    {"VLI_BS_OSAGE", "brush_script", L"osage.bs"},
    {"VLI_BS_MIZUTAMA", "brush_script", L"mizutama.bs"},
    {"VLI_BS_SYMMROT", "brush_script", L"symm_rot.bs"},
    {"VLI_BS_SYMMROT2", "brush_script", L"symm_rot2.bs"},
    {"VLI_BS_SYMMX", "brush_script", L"symm_x.bs"},
    {"VLI_BS_THORN", "brush_script", L"thorn.bs"},
    {"VLI_BS_SPHERE", "brush_script", L"sphere.bs"},
    {"VLI_BS_STRIPE", "brush_script", L"stripe_new.bs"},
};

// The "preset_" prefix matters to brush import, which keeps an existing file with such a name even
// when the carried bytes differ.
const TBuiltinBrushFile kBuiltinTextures[kBuiltinTextureCount] = {
    {"VLI_TEX_CANVAS", "brush_texture", L"preset_canvas.vlp"},
    {"VLI_TEX_CLOTH", "brush_texture", L"preset_cloth.vlp"},
    {"VLI_TEX_NOISE", "brush_texture", L"preset_noise.vlp"},
    {"VLI_TEX_NOISE2", "brush_texture", L"preset_noise2.vlp"},
    {"VLI_TEX_SKETCH", "brush_texture", L"preset_sketch.vlp"},
};

bool WriteBuiltinBrushFile(const TBuiltinBrushFile& f, const std::wstring& settingsFolder) {
  const TResourceData data = FindResource(f.resource);
  if (!data.Found()) return false;
  const std::wstring path = settingsFolder + utf8_to_unicode(f.folder) + L"/" + f.file;
  // A file that already holds the resource is left alone: a start writes nothing it wrote before.
  CFileRead current;
  // Comparing sizes first avoids reading a file that must differ, and keeps memcmp within both
  // buffers.
  if (GetFileSize(path) == uint64_t(data.size) && current.Open(path) &&
      std::memcmp(current.Buffer(), data.data, size_t(data.size)) == 0) {
    return true;
  }
  CFileReplace out;
  // The bytes can be had again from the resource, so a file lost or damaged on disk is simply
  // rewritten by the next call.
  out.SetDurable(false);
  if (!out.Open(path)) return false;
  out.File().Write(data.data, int64_t(data.size));
  return out.Commit();
}

bool WriteBuiltinBrushTextures(const std::wstring& settingsFolder) {
  bool ok = true;
  // The call stands before ok, so one failed texture does not stop the others from being written.
  for (const TBuiltinBrushFile& f : kBuiltinTextures) ok = WriteBuiltinBrushFile(f, settingsFolder) && ok;
  return ok;
}

void MakeBuiltinScriptBrush(CBrushInfo* b, const std::wstring& scriptFile, const std::wstring& name) {
  if (b == nullptr) return;
  b->SetProgram();
  b->SetStatus(15, true, false, 0);
  b->opacity = 1.0;
  b->name = name;
  b->property.scriptFile = scriptFile;
  // Comes last, when the brush already names its script.
  CDizovBrushProgram::SetParam(b, true, true);
}

}  // namespace kelm
