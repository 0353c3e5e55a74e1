// The process-wide owner of what all open documents share (tool, snapping, editing and engine
// settings, the tablet), the 32 reference-counted document slots, the internal clipboard, the
// touch switches and the default settings of each host the program runs as.
#pragma once

#include <array>
#include <cstdint>

#include "dizov/model/layer_prop.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CBrushInfo;
class CDizovAlign;
class CDizovControl;
class CDizovEngine;
class CDizovEvent;
class CDizovSystem;
class CDizovTool;
class CDizovUndo;
class CTablet;
class CorvanCanvas;
class CorvanManager;

// One open document: its engine and its undo ring.
class CorvanData {
 public:
  explicit CorvanData(CorvanManager* manager);
  ~CorvanData();
  CorvanData(const CorvanData&) = delete;
  CorvanData& operator=(const CorvanData&) = delete;

  // Frees the engine held, takes this one and rebinds the undo ring to it.
  void SetCore(CDizovEngine* engine);
  CDizovEngine* Core() const { return engine; }
  CDizovUndo* Undo() const { return undo; }

  CDizovEngine* engine = nullptr;
  CDizovUndo* undo = nullptr;
  int64_t created = 0;  // calendar seconds; set by the window that creates a new document
  // Read from a file its reader could not finish: a plain save must not write the partial
  // picture over that file without asking for a name first.
  bool incompleteSource = false;
};

// The internal clipboard: a copy of the selected layers and where they lay.
class CorvanClipboard {
 public:
  CorvanClipboard() = default;
  ~CorvanClipboard() { Clear(); }
  CorvanClipboard(const CorvanClipboard&) = delete;
  CorvanClipboard& operator=(const CorvanClipboard&) = delete;

  void Copy(CorvanManager* manager, CorvanData* source);
  void Cut(CorvanManager* manager, CorvanData* source) { Copy(manager, source); }
  void Clear();
  // With both clipboards filled: whether the system image can carry what the internal one holds.
  bool SystemDataPreferred() const;

  CorvanData* data = nullptr;
  NRECT rect;
};

class CorvanManager {
 public:
  static constexpr int kSlots = 32;
  static constexpr uint64_t kSaveHeapMin = 67108864;  // 64 MiB
  static constexpr uint64_t kMouseMoveThinMs = 10;

  CorvanManager();
  ~CorvanManager();
  CorvanManager(const CorvanManager&) = delete;
  CorvanManager& operator=(const CorvanManager&) = delete;

  // ---- Engines and documents ----
  CDizovEngine* CreateCore();
  CDizovEngine* CreateCore(int width, int height, TLayerType type, int dpi);
  // From whichever images are given, in the order 64, 32, 8, 1 bits.
  CDizovEngine* CreateCore(CImageTile<CImage64, 128>* i64, CImageTile<CImage32, 128>* i32,
                           CImageTile<CImage8, 128>* i8, CImageTile<CImage1, 128>* i1, int dpi);
  CDizovEngine* CreateCore(CImage32* i32, CImage8* i8, CImage1* i1, int dpi);
  bool CanCreateData() const;
  // The lowest free slot; null when all are taken.
  CorvanData* CreateData();
  // One more holder; null (and nothing changed) for a document in no slot.
  CorvanData* ReferenceData(CorvanData* data);
  int ReferenceCount(const CorvanData* data) const;
  // One holder less; the last deletes the document and frees the slot.
  void FreeData(CorvanData* data);
  // The slot holding the document, -1 for none.
  int SlotOf(const CorvanData* data) const;

  // ---- Switches and host defaults ----
  void SetSingleTouchPaint(bool on) { singleTouchPaint = on; }
  bool GetSingleTouchPaint() const { return singleTouchPaint; }
  void SetMultiTouchRotate(bool on) { multiTouchRotate = on; }
  bool GetMultiTouchRotate() const { return multiTouchRotate; }
  void SetMipmapTest(bool on) { mipmapTest = on; }
  bool GetMipmapTest() const { return mipmapTest; }
  void SetMipmapTestMode(int mode) { mipmapTestMode = mode; }
  int GetMipmapTestMode() const { return mipmapTestMode; }
  // The desktop program's defaults: the stroke worker is the default road.
  void SetVelmioDefault();
  // A pen-display host.
  void SetSorvelDefault();
  // Tablet, phone and other mobile hosts: the pen-display set, then their own rows.
  void SetTabletHostDefault();
  void SetPhoneHostDefault();
  void SetMobileHostDefault();
  void SetSketchOption();
  // The brush set for the current tool goes to the editing state; true for the dot brush.
  bool SetBrushInfo(CBrushInfo* brush);
  // Thins mouse moves outside strokes to one per 10 ms.
  bool IgnoreMouseMove();
  bool IgnoreMouseMove(bool brushing);
  bool IgnoreMouseMove(const CorvanCanvas* canvas);
  // needed = max(largest layer image, 64 MiB); always true.
  bool HeapTestForSave(CDizovEngine* engine, unsigned long long* needed) const;

  // ---- Clipboard ----
  int EventCopy(CorvanCanvas* canvas);
  int EventCut(CorvanCanvas* canvas);
  int EventPaste(CorvanCanvas* canvas, int kind);
  // The same over a dispatcher and a document, for callers without a canvas.
  int EventCopy(CDizovEvent* event, CorvanData* data);
  int EventCut(CDizovEvent* event, CorvanData* data);
  int EventPaste(CDizovEvent* event, CorvanData* target, int kind);
  bool HasClipboardSystem() const;
  bool HasClipboardOwn() const { return clipboard.data != nullptr; }
  bool HasClipboard() const { return HasClipboardSystem() || HasClipboardOwn(); }
  bool HasClipboardBoth() const { return HasClipboardSystem() && HasClipboardOwn(); }

  CDizovTool* tool;
  CDizovAlign* align;
  CDizovControl* control;
  CDizovSystem* system;
  CTablet* tablet;
  CorvanClipboard clipboard;
  bool singleTouchPaint = false;
  bool multiTouchRotate = false;
  bool mipmapTest = false;
  int32_t mipmapTestMode = 0;
  std::array<CorvanData*, kSlots> documents{};
  std::array<int32_t, kSlots> references{};

 private:
  void SetMobileRows();
  uint64_t lastMouseMove_ = 0;
};

// The process manager, made by the first call of either.
CorvanManager* AM();
CorvanManager* GetCorvanManager();

}  // namespace kelm
