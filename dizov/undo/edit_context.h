// What the shared edit steps and the undo application need of the canvas view and of a document
// window's command context, which live in folders above this one. The view and the command
// context derive from these; tests drive the steps through recording doubles.
#pragma once

#include "kelm/base/rect.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;
class CDizovUndo;
class CUpdateViewState;

// The canvas view as the edit steps see it.
class CDizovViewBase {
 public:
  virtual ~CDizovViewBase() = default;
  // The document the view shows.
  virtual CDizovEngine* Core() = 0;
  // The whole view, or a canvas rectangle, is marked for repainting.
  virtual void AddDirty() = 0;
  virtual void AddDirty(int x, int y, int w, int h) = 0;
  // Rebuilds the whole view with the default update state.
  virtual void UpdateView() = 0;
  // Rebuilds a canvas rectangle, with the default update state or the one given.
  virtual void UpdateViewPart(int x, int y, int w, int h) = 0;
  virtual void UpdateViewPart(int x, int y, int w, int h, const CUpdateViewState& state) = 0;
  // Re-centres the canvas in the view.
  virtual void SetViewCenter() = 0;
  // Refreshes the view's cache of the vector layer at a stack index (-1: none).
  virtual void UpdateVectorCache(int index) = 0;
};

// A document window's command context: its view, its undo ring and its brush-input handler.
class CDizovEventBase {
 public:
  virtual ~CDizovEventBase() = default;
  virtual CDizovViewBase* View() = 0;
  virtual CDizovUndo* Undo() = 0;
  // Brings the engine's edit copy of a layer up to date within a rectangle after a brush edit.
  virtual void SyncCopy(CDizovLayer* layer, const NRECT& r) = 0;
};

}  // namespace kelm
