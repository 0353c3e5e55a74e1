// The one way the model reaches the brush engine, which sits above it: the engine registers an
// implementation at start. Unregistered (headless tools and tests of the model), no engine
// object is made and the editing state's engine pointer stays null.
#pragma once

namespace kelm {

class CDizovBrush;

class IDizovBrushEngine {
 public:
  virtual ~IDizovBrushEngine() = default;
  // A default brush engine instance, owned by the caller until given to Destroy.
  virtual CDizovBrush* Create() = 0;
  virtual void Destroy(CDizovBrush* brush) = 0;
};

// Not owned; must outlive every object made through it. Null unregisters.
void RegisterDizovBrushEngine(IDizovBrushEngine* engine);
IDizovBrushEngine* DizovBrushEngine();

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
