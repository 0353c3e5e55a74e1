// The native document file: a description (XML) and its binary part (a packer container of
// records). Whole documents, the layer-level pieces of the description (materials, mask, pen
// strokes, watercolour edge, comic guide) and the records of layer images and masks. Static
// operations only; nothing here shows a message.
#pragma once

#include <string>
#include <vector>

#include "kelm/base/progress.h"

class TiXmlDocument;
class TiXmlElement;

namespace kelm {

class CDizovComicGuide;
class CDizovEngine;
class CFontList;
class CImage32;
class CDizovLayer;
class CPackerDecode;
class CPackerEncode;
class CVLIOpenInfo;
class CVLISaveInfo;

class CDizovFileVLI {
 public:
  // ---- Whole documents ----
  // Writes the description and, unless info.packer names a writer to fill, the binary file.
  // With its own writer both files are made whole under temporary names first and then renamed
  // over the old ones, the binary first, so an interrupted save leaves the previous pair. The
  // revision goes up by one and a missing creation time is set, also when the save fails.
  // False with info.error 300 (binary not created), 301 (binary not completed), 302
  // (description not written) or 500 (a layer's image record failed).
  static bool Save(CDizovEngine& doc, const std::wstring& description, const std::wstring& binary,
                   CVLISaveInfo& info);
  // The binary path is the description's with the extension ".vlibin".
  static bool Save(CDizovEngine& doc, const std::wstring& description, CVLISaveInfo& info);
  // Reads a description and its binary part, whose file must be exactly `length` bytes long
  // with the records from `offset` on; without it the layers come without records. The layers
  // keep the order of their elements. False, with the document untouched, when the description
  // cannot be read or parsed, exceeds the description limits or states a canvas size outside
  // 1..32760, when a record does not fit its layer (a pair whose halves come from two saves, a
  // damaged record), or when a layer would be its own ancestor. A resolution above kDpiMax is
  // read as kDpiMax.
  static bool Open(CDizovEngine& doc, const std::wstring& description, const std::wstring& binary,
                   int offset, int length, CFontList* fonts, CVLIOpenInfo& info,
                   TProgressCallback callback);

  // Tile-stream (binType 2) or line-stream (binType 1) record of the layer's pixels under
  // name: 64-, 32-, 8- and 1-bit layers, and the rendered raster of text layers with binType 2.
  // Other kinds and other binTypes write nothing. True also when the options ask for nothing
  // (no binaries, or edited only and the layer untouched).
  static bool SaveLayerBinary(CPackerEncode& packer, int binType, const std::string& name,
                              CDizovLayer& layer, const CVLISaveInfo& info);
  // The mask's tile stream under name (binType 2 only); true without a mask.
  static bool SaveMaskBinary(CPackerEncode& packer, int binType, const std::string& name,
                             CDizovLayer& layer, const CVLISaveInfo& info);

  // ---- Thumbnail ----
  // The thumbnail of a description file and its binary part, whose file must be exactly
  // `length` bytes long, the entries starting at `offset`. *width and *height receive the
  // canvas size once the root is found. The image changes only when the entry exists and holds
  // exactly width x height x 4 bytes for a size of 1 to 256 a side.
  static bool OpenThumb(CImage32& image, const std::wstring& description,
                        const std::wstring& binary, int offset, int length, int* width,
                        int* height);
  // The same with the description's text in memory (read up to its first NUL) and no length
  // test; `unused` is the binary part's length callers pass.
  static bool OpenThumbFast(CImage32& image, const std::vector<char>& description,
                            const std::wstring& binary, int offset, int unused, int* width,
                            int* height);
  // The same from a description already parsed.
  static bool OpenThumbFast(CImage32& image, TiXmlDocument& description,
                            const std::wstring& binary, int offset, int* width, int* height);

  // ---- Layer sub-elements ----
  // Readers return false at the first malformed number of their element: the caller then
  // drops the rest of the layer's element, as for any malformed number inside a layer.

  // One "Material" child per material; bitmap pixels as line streams under base + index.
  static void SaveLayerOverlay(const CDizovLayer& layer, TiXmlElement& element,
                               CPackerEncode& packer, const std::string& base);
  // The materials back; without a reader (or entry) bitmaps come without pixels.
  static bool OpenLayerOverlay(CDizovLayer& layer, const TiXmlElement* element,
                               CPackerDecode* packer, const std::string& base);
  // "LayerMask" when the layer has a mask, and its record under name.
  static void SaveLayerMask(CDizovLayer& layer, TiXmlElement& element, CPackerEncode& packer,
                            const std::string& name, const CVLISaveInfo& info);
  static bool OpenLayerMask(CDizovLayer& layer, const TiXmlElement* element,
                            CPackerDecode* packer, const std::string& base);
  // One "Obj" child of the "Pen" element per stroke of a pen layer.
  static void SaveLayerPen(const CDizovLayer& layer, TiXmlElement& pen);
  static bool OpenLayerPen(CDizovLayer& layer, const TiXmlElement* element);
  // The attributes of "ComicGuide"; a malformed number takes its attribute's default.
  static void SaveComicGuide(const CDizovComicGuide& guide, TiXmlElement& element);
  static void OpenComicGuide(CDizovComicGuide& guide, const TiXmlElement* element);
  // The watercolour-edge attributes of a "Layer" element: written only when the layer's effect
  // is a watercolour edge; *refresh set when one was read.
  static void SaveLayerEffect(const CDizovLayer& layer, TiXmlElement& element);
  static void LoadLayerEffect(const TiXmlElement* element, CDizovLayer& layer, bool* refresh);
};

}  // namespace kelm
