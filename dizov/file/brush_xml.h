// The brush element: every setting of one brush as the attributes and children of one XML
// element, shared by the brush lists ("Brush"), the brush file (.vlb) and the pen layers of
// native documents ("Info"); and the brush file around it, which carries the brush's script,
// tip images and textures so that it installs elsewhere.
#pragma once

#include <string>

#include "kelm/stroke/brush_type.h"

class TiXmlElement;

namespace kelm {

class CBrushInfo;
class CBrushInputControl;
class CBrushUnifiedStroke;

class CDizovFileVLB {
 public:
  CDizovFileVLB() = delete;

  // ---- The brush element ----
  // Writes the brush into an element the caller created and named; `group` and `name` say
  // whether the group index and the name are written.
  static void SetElement(TiXmlElement& element, const CBrushInfo& brush, bool group, bool name);
  // Resets the brush (CBrushInfo::Initialize) and reads the element into it; version 0 converts
  // the rows of old bitmap and scatter brushes. False when a value cannot be converted or the
  // element is out of bounds: the values read before it stay, and *error (when given) says why.
  static bool GetElement(TiXmlElement* element, CBrushInfo& brush, bool group, int version,
                         std::string* error = nullptr);

  // ---- One sub-stroke of a unified brush ----
  static void SetUnifiedStroke(const CBrushUnifiedStroke& stroke, TiXmlElement& element);
  // Throws on a number that does not convert or a list past its bounds.
  static void GetUnifiedStroke(CBrushUnifiedStroke& stroke, TiXmlElement* element);

  // ---- Input controls ----
  // Appends one "uInput" per switched-on input; false when none is on (nothing appended).
  // `alwaysPoints` writes the points also for the identity line.
  static bool SetBrushInput(const CBrushInputControl& control, TiXmlElement& element,
                            bool alwaysPoints = false);
  // Switches on and fills the inputs the element lists; turns none off. Throws as
  // GetUnifiedStroke.
  static void GetBrushInput(CBrushInputControl& control, TiXmlElement* element);

  // ---- Words ----
  static std::string TypeToString(TBrushType type);
  static TBrushType StringToType(const std::string& word);
  static std::string TextureOpToString(int op);
  static int StringToTextureOp(const std::string& word);
  static std::string ColorSpaceToString(int space);
  static int StringToColorSpace(const std::string& word);

  // ---- The brush file ----
  // Folders end with '/'; the script folder comes from the program's folder settings. True
  // when the whole file was written (it replaces the old one only then).
  static bool Export(std::wstring path, CBrushInfo* brush, std::wstring bitmapFolder,
                     std::wstring textureFolder);
  // Reads the brush and installs the files it carries into the script, bitmap and texture
  // folders. False, with the brush untouched and nothing written, when the file cannot be
  // opened, its format mark is wrong or its brush text is oversized.
  static bool Import(std::wstring path, CBrushInfo* brush, std::wstring bitmapFolder,
                     std::wstring textureFolder);
  static std::string ImageFileStr(int stroke, int tip);
  static std::string TextureFileStr(int stroke);

  static constexpr int kFileVersion = 1;
  static constexpr int kFormatMark = 12345;
  // Points of one input curve read at most: editors make a handful.
  static constexpr int kMaxCurvePoints = 1024;
};

}  // namespace kelm
