// The document window as the frame's autosave sees it: its flags, its stroke worker, the
// controller's button state, the view's transform and filter preview, and the document's
// engine, undo ring, autosave object and creation stamp. One adapter serves whichever window
// the frame points it at; it holds no state of its own.
#pragma once

#include "app/frame/autosave_frame.h"

class TMDIChild;

class CMDIChildAutoSave : public IAutoSaveChild {
 public:
  explicit CMDIChildAutoSave(TMDIChild* child = nullptr) : child_(child) {}

  // The window answered for; null for none.
  void Attach(TMDIChild* child) { child_ = child; }
  TMDIChild* Child() const { return child_; }
  // Whether the window still has its controller and document (false once it released them).
  static bool HasDocument(const TMDIChild* child);

  bool Initialised() const override;
  bool Closing() const override;
  bool WorkerProcessing() const override;
  bool MouseDown() const override;
  bool FloatingTransform() const override;
  bool FilterPreview() const override;
  kelm::CDizovEngine& Engine() override;
  kelm::CDizovUndo& Undo() override;
  kelm::CDizovAutoSave& AutoSaveObject() override;
  int64_t CreationStamp() const override;
  void SetCreationStamp(int64_t stamp) override;
  void SetChangedOutsideUndo() override;

 private:
  TMDIChild* child_;
};
