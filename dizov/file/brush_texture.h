// Brush textures and layered tips kept as packed native documents: a texture is a document's
// first layer, which must be 8-bit; every drawn layer of a tip document is one tip. Also the
// reader the brush resource loaders reach files through, and the loading of all tips and
// textures of a unified brush at once.
#pragma once

#include <functional>
#include <string>

#include "kelm/stroke/brush_resource.h"
#include "kelm/stroke/brush_type.h"

namespace kelm {

class CBrushInfo;
class CImage8;
class CImage32;
class CStrokeMaterialMulti;

class CDizovFileBrushTexture {
 public:
  CDizovFileBrushTexture() = delete;
  // The first layer's densities at the layer's size; false (image untouched) when the file
  // cannot be read, has no layer or its first layer is not 8-bit.
  static bool Open(const std::wstring& path, CImage8* image);
  // The display name: the text after key1 in the layers' names (the last layer carrying it),
  // else after key2, else the first layer's whole name; empty when the file is unreadable.
  static std::wstring GetName(const std::wstring& path, const std::wstring& key1,
                              const std::wstring& key2);
  // Sub-stroke k's texture file from the folder into t, attached with t2 and t2i; true also
  // when the kind or the sub-stroke has no texture file.
  static bool Apply(CBrushInfo* brush, int k, CImage8* t, CImage8* t2, CImage8* t2i,
                    const std::wstring& folder);
};

// Each drawn 1-, 8- or 32-bit layer of the document as one tip, from slot 0 on; empty layers
// count for a Roller, which also keeps whole layers where other kinds crop to the drawing.
bool LoadBrushMaterialVLP(CStrokeMaterialMulti* set, const std::wstring& path, TBrushType type);
// The textures of all three sub-strokes, enabled or not, into the resource's images.
bool _LoadBrushTextureUnified(CDizovBrushResource* resource, CBrushInfo* brush);
// The tips of all three sub-strokes, then their textures; false when a tip failed.
bool LoadBrushMaterialUnified(CDizovBrushResource* resource, CBrushInfo* brush);

// The reader the application installs for the brush resource loaders: documents through the
// native file code, scripts through the script host, image files through the given opener.
class CDizovFileBrushReader : public CDizovBrushReader {
 public:
  using TOpenImage =
      std::function<bool(CImage32* image, const std::wstring& path, const std::wstring& ext)>;

  // Folders end with '/'.
  CDizovFileBrushReader(std::wstring bitmapFolder, std::wstring textureFolder, TOpenImage open)
      : bitmap_(std::move(bitmapFolder)), texture_(std::move(textureFolder)), open_(std::move(open)) {}

  std::wstring BrushBitmapFolder() const override { return bitmap_; }
  std::wstring BrushTextureFolder() const override { return texture_; }
  bool OpenImageExt(CImage32* image, const std::wstring& path, const std::wstring& ext) override;
  bool LoadBrushMaterialVLP(CStrokeMaterialMulti* set, const std::wstring& path,
                            TBrushType type) override;
  bool ApplyTexture(CBrushInfo* brush, int k, CImage8* t, CImage8* t2, CImage8* t2i,
                    const std::wstring& folder) override;
  bool OpenLayer(CImage32* image, const std::wstring& path, int index, int* count) override;
  void SetParam(CBrushInfo* brush) override;

 private:
  std::wstring bitmap_, texture_;
  TOpenImage open_;
};

}  // namespace kelm
