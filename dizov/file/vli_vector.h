// The XML form of a vector layer's objects, shared by the native description and the
// standalone vector-layer file (.rvl): one "S" element per object with its properties as
// attributes, the children of a 3D scene, the text-balloon attributes and "Line" children of a
// text object and the paper template of a comic page. With a packer, image and text objects
// also carry their pixels in an entry named prefix + the object's index.
//
// Numbers are written and read without the C locale. Reading appends to the layer's objects;
// a number that does not convert ends the reading with false and an error text, keeping the
// objects read so far (the object being read keeps what it had received).
#pragma once

#include <string>

#include "kelm/base/progress.h"

class TiXmlDocument;
class TiXmlElement;

namespace kelm {

class CDizovCore;
class CDizovEngine;
class CDizovLayer;
class CDizovLayerVector;
class CFontList;
class CPackerDecode;
class CPackerEncode;
class CTextBalloon;
struct TComicTemplate;

class CDizovFileVLIVector {
 public:
  // Image sides read from a file beyond this are refused before anything is allocated.
  static constexpr int kMaxImageSide = 32760;

  // ---- Objects of a layer inside a parent element ----
  // Appends one "S" per object to parent; the packer may be null (then no "bin" and no pixel
  // entries). The flag changes nothing. Always true.
  static bool Save(CDizovLayer* layer, TiXmlElement& parent, bool flag, CPackerEncode* packer,
                   const std::string& prefix);
  static bool Save(const CDizovLayerVector& objects, TiXmlElement& parent,
                   CPackerEncode* packer, const std::string& prefix);
  // Appends the objects of parent's "S" children (at most up to 1024 objects in all), binding
  // them to the layer's document, then refreshes the layer's thumbnail. Packer, fonts,
  // progress and error may be null. The progress answer is not used: reading cannot be
  // cancelled. False, with *error set, when a number does not convert.
  static bool Open(CDizovLayer* layer, TiXmlElement* parent, CPackerDecode* packer,
                   const std::string& prefix, CFontList* fonts, TProgressCallback progress,
                   std::string* error = nullptr);
  static bool Open(CDizovLayerVector& objects, CDizovCore* core, TiXmlElement* parent,
                   CPackerDecode* packer, const std::string& prefix, CFontList* fonts,
                   TProgressCallback progress, std::string* error = nullptr);

  // ---- The standalone vector-layer file ----
  // Writes the declaration and a root "VL" with "w" and "h", holding the objects without
  // pixels. The file form replaces the file only once it is written completely; false when it
  // cannot be created or written. The flag changes nothing.
  static bool Save(int width, int height, CDizovLayer* layer, const std::wstring& path,
                   bool flag);
  static bool Save(int width, int height, CDizovLayer* layer, TiXmlDocument& doc, bool flag);
  // Reads the "S" children of the document's first top-level "VL" into the layer. False,
  // changing nothing, when the file cannot be read, is not well-formed or has no "VL"; false
  // with *error set when a number does not convert.
  static bool Open(CDizovLayer* layer, const std::wstring& path, CFontList* fonts,
                   TProgressCallback progress, std::string* error = nullptr);
  static bool Open(CDizovLayer* layer, TiXmlDocument& doc, CFontList* fonts,
                   TProgressCallback progress, std::string* error = nullptr);
  // The file as a document of its own: a vector layer on a canvas of the file's "w" x "h"
  // (10 x 10 when the file states neither) at 300 dpi, holding the file's objects. False when
  // Open(layer, doc) is, or when a size is malformed, given alone or outside
  // 1..kMaxImageSide: then the engine is not reset.
  static bool OpenDocument(CDizovEngine& engine, const std::wstring& path, CFontList* fonts,
                           TProgressCallback progress, std::string* error = nullptr);

  // ---- Text balloons and comic templates ----
  // Sets the balloon's attributes on e (replacing any of the same name) and appends one "Line"
  // per line.
  static void SetTextProperty(TiXmlElement* e, const CTextBalloon& balloon);
  // Fills a balloon from e; never fails. The character set comes from the font list (0 without
  // one). A number that does not convert ends the group of numbers silently.
  static void GetTextProperty(TiXmlElement* e, CTextBalloon& balloon, CFontList* fonts);
  // Fills the template from e's seven attributes, in their order. A length that does not
  // convert throws boost::bad_lexical_cast, leaving it and the fields after it unchanged.
  static void GetComicTemplateInfo(TiXmlElement* e, TComicTemplate& t);

  // ---- Number forms ----
  // Integral values as integers, others with at most three decimals; values beyond the 32-bit
  // range always with three.
  static std::string ToString(double x);
  // v truncated toward zero to a multiple of 1/8, 1/128 or 1/1024 (stored and returned).
  static double PrecLimit1(double& v);
  static double PrecLimit2(double& v);
  static double PrecLimit3(double& v);
};

}  // namespace kelm
