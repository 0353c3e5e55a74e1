// The one way the model reaches the brush engine, which sits above it: the engine registers an
// implementation at start. Unregistered (headless tools and tests of the model), no engine
// object is made and the editing state's engine pointer stays null.
//
// A pen layer redraws its strokes with an engine of its own through the second group of
// operations. Their defaults stand for an engine that draws nothing: no dabs, and every slice
// finishes its stroke at once.
#pragma once

#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/brush_type.h"

namespace kelm {

class CBrushInfo;
class CBrushStroke;
class CDirtyRect;
class CDizovBrush;
class CDizovAlign;
class CDizovGrid;
class CDizovBrushDensity;
class CDizovBrushResource;
struct CDizovBrushFragment;
struct CDizovBrushUpdateInfo;

class IDizovBrushEngine {
 public:
  virtual ~IDizovBrushEngine() = default;
  // A default brush engine instance, owned by the caller until given to Destroy.
  virtual CDizovBrush* Create() = 0;
  virtual void Destroy(CDizovBrush* brush) = 0;
  // Snaps (x, y) to the active canvas shape of the snapping state (grid, centimetre or
  // millimetre lines); without one the point comes back unchanged.
  virtual void SnapShape(const CDizovAlign* align, const CDizovGrid* grid, double scale,
                         int width, int height, int mode, double x, double y, double* outX,
                         double* outY) {
    (void)align, (void)grid, (void)scale, (void)width, (void)height, (void)mode;
    *outX = x;
    *outY = y;
  }
  // Whether the 3D ruler is the active brush ruler.
  virtual bool Brush3D(const CDizovAlign* align) const {
    (void)align;
    return false;
  }

  // ---- Pen layers ----
  virtual TBrushType Type(const CDizovBrush*) const { return TBrushType(0); }
  virtual void SetType(CDizovBrush*, TBrushType) {}
  virtual CDizovBrushSymmetry Symmetry(const CDizovBrush*) const { return CDizovBrushSymmetry(); }
  virtual void SetSymmetry(CDizovBrush*, const CDizovBrushSymmetry&) {}
  virtual void SetTmpEraser(CDizovBrush*, bool) {}
  // The dabs of the stroke with its update record, appended to fragments; the cells they touch
  // are marked in dirty. Random dab variation draws from the caller-seeded generator.
  virtual void GetFragList(CDizovBrush*, CBrushStroke*, CDizovBrushUpdateInfo*,
                           std::vector<CDizovBrushFragment>*, CDirtyRect*) {}
  // Canvas of layer's size at dpi, view angle 0, zoom 1; 32-bit drawing into layer with copy as
  // the picture before the stroke, density as work buffers, no selection.
  virtual void BindPen32(CDizovBrush*, CImageTile<CImage32, 128>* /*layer*/,
                         CImageTile<CImage32, 128>* /*copy*/, CDizovBrushDensity*, int /*dpi*/) {}
  // Draws the dabs from *index on for at most ms milliseconds (at least one dab); *index
  // advances and returns to 0 after the last dab. True when anything was drawn.
  virtual bool DrawFragList(CDizovBrush*, std::vector<CDizovBrushFragment>*, int* index,
                            int /*ms*/) {
    *index = 0;
    return false;
  }
  // Re-attaches the brush's tip and texture images cached in the resource holder.
  virtual void AttachBrushFiles(CDizovBrush*, CDizovBrushResource*, CBrushInfo*) {}
  // Tile-by-tile drawing: the tile of the bound layer is rebuilt from empty. These must touch
  // only the data of the tile they are given, since tiles are drawn on several threads at once.
  virtual void ClearUnifiedTile(CDizovBrush*, const NRECT& /*tile*/) {}
  virtual NRECT FragmentRect(CDizovBrush*, const CDizovBrushFragment&) { return NRECT(); }
  virtual void DrawUnifiedTile(CDizovBrush*, const CDizovBrushFragment&, const NRECT& /*tile*/) {}
  virtual void MergeUnifiedTile(CDizovBrush*, const NRECT& /*tile*/,
                                const CDizovBrushFragment& /*first*/) {}
};

// Not owned; must outlive every object made through it. Null unregisters.
void RegisterDizovBrushEngine(IDizovBrushEngine* engine);
IDizovBrushEngine* DizovBrushEngine();

// Through the registered engine; unregistered: the point unchanged, and false.
void DizovSnapShape(const CDizovAlign* align, const CDizovGrid* grid, double scale, int width,
                    int height, int mode, double x, double y, double* outX, double* outY);
bool DizovBrush3D(const CDizovAlign* align);

// Owning pointer to a brush engine made through the registered interface; it remembers the
// interface that made it, so a later registration does not change who destroys it.
class CDizovBrushPtr {
 public:
  CDizovBrushPtr();  // made through the registered interface, null when none
  ~CDizovBrushPtr();
  CDizovBrushPtr(const CDizovBrushPtr&) = delete;
  CDizovBrushPtr& operator=(const CDizovBrushPtr&) = delete;

  CDizovBrush* get() const { return brush_; }
  CDizovBrush* operator->() const { return brush_; }
  explicit operator bool() const { return brush_ != nullptr; }
  // The interface that made the brush; null when none was registered.
  IDizovBrushEngine* engine() const { return engine_; }

 private:
  IDizovBrushEngine* engine_ = nullptr;
  CDizovBrush* brush_ = nullptr;
};

}  // namespace kelm
