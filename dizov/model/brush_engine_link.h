// The one way the model reaches the brush engine, which sits above it: the engine registers an
// implementation at start. Unregistered (headless tools and tests of the model), no engine
// object is made and the editing state's engine pointer stays null.
#pragma once

namespace kelm {

class CDizovBrush;
class CDizovAlign;
class CDizovGrid;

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

 private:
  IDizovBrushEngine* engine_ = nullptr;
  CDizovBrush* brush_ = nullptr;
};

}  // namespace kelm
