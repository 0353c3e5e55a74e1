// The images a brush's files turn into, for one user of brushes (the current brush, a preview,
// a pen layer's redraw): tip sets and textures of the three sub-strokes, loaded from the brush
// folders and attached to the brush, which only points to them.
//
// The loaders sit below the document and script code; they reach image files, texture and tip
// documents and script parameters through one reader the application installs at start.
// Without a reader every load fails cleanly and leaves the slots and textures reset.
#pragma once

#include <array>
#include <string>

#include "kelm/image/img_8.h"
#include "kelm/stroke/brush_type.h"
#include "kelm/stroke/stroke_material.h"

namespace kelm {

class CBrushInfo;
class CImage32;

class CDizovBrushReader {
 public:
  virtual ~CDizovBrushReader() = default;
  // The brush-bitmap and brush-texture folders, each ending with '/'.
  virtual std::wstring BrushBitmapFolder() const = 0;
  virtual std::wstring BrushTextureFolder() const = 0;
  // An image file read by its lower-case extension (".png", ".bmp", ...).
  virtual bool OpenImageExt(CImage32* image, const std::wstring& path, const std::wstring& ext) = 0;
  // Every drawn layer of a tip document into the set, from slot 0 on (the set is not emptied).
  virtual bool LoadBrushMaterialVLP(CStrokeMaterialMulti* set, const std::wstring& path,
                                    TBrushType type) = 0;
  // Sub-stroke k's texture document from the folder into t, attached with t2 and t2i.
  virtual bool ApplyTexture(CBrushInfo* brush, int k, CImage8* t, CImage8* t2, CImage8* t2i,
                            const std::wstring& folder) = 0;
  // One layer of a document as a 32-bit image, and the document's layer count.
  virtual bool OpenLayer(CImage32* image, const std::wstring& path, int index, int* count) = 0;
  // The script parameters of a script brush refreshed (no defaults, no name).
  virtual void SetParam(CBrushInfo* brush) = 0;
};

// The reader every resource object uses; null uninstalls. Installed once at start, before any
// load; the object must outlive its use.
void SetBrushReader(CDizovBrushReader* reader);
CDizovBrushReader* BrushReader();

class CDizovBrushResource {
 public:
  static constexpr int kStrokes = 3;
  static constexpr int kResetSide = 32;
  static constexpr uint8_t kResetValue = 128;

  CDizovBrushResource() = default;
  CDizovBrushResource(const CDizovBrushResource&) = delete;
  CDizovBrushResource& operator=(const CDizovBrushResource&) = delete;

  // Unified: the tips of every enabled sub-stroke, no textures; otherwise LoadBrushFilesOld.
  void LoadBrushFiles(CBrushInfo* brush);
  // Unified: LoadBrushFilesNew with textures; otherwise LoadBrushFilesOld. True when all loaded.
  bool LoadBrushFiles2(CBrushInfo* brush);
  // Tips (and textures when asked) of each enabled sub-stroke; the AND of the results.
  bool LoadBrushFilesNew(CBrushInfo* brush, bool textures);
  bool LoadBrushFilesOld(CBrushInfo* brush);
  // Set `set` (0..2) emptied and filled from one file: a tip document or an image.
  bool LoadBrushTipOld(const std::wstring& path, TBrushType type, int set);
  // Set k from sub-stroke k's image tips, attached to it; false when a tip file could not be
  // read (the other tips still load). Without k: all three sub-strokes, the AND.
  bool LoadBrushTipUnified(CBrushInfo* brush, int k);
  bool LoadBrushTipUnified(CBrushInfo* brush);
  bool LoadBrushTextureUnified(CBrushInfo* brush, int k);
  bool LoadBrushTextureUnified(CBrushInfo* brush);
  // Always true: an unreadable document leaves the texture reset and detached.
  bool LoadBrushTextureVLP(CBrushInfo* brush, int k);
  bool LoadBrushTexturePNG(CBrushInfo* brush, int k);
  void ClearBrushTexture(CBrushInfo* brush, int k);

  std::array<CStrokeMaterialMulti, kStrokes> materials;
  std::array<CImage8, kStrokes> texture;
  std::array<CImage8, kStrokes> texture2;
  std::array<CImage8, kStrokes> texture2Inv;

 private:
  void ResetTexture(CBrushInfo* brush, int k);
};

// Colour to density, as the blit kernels copy it: alpha * (255 - luma) / 255, rounded. dst
// takes src's size.
void ColorToDensity(CImage8* dst, const CImage32& src);

}  // namespace kelm
