// The objects of a vector layer (kind 7): up to 1024 vector objects in drawing order with a
// selection flag each, the counter new objects take their numbers from, the questions asked of
// the objects as a group, and the render of all of them into the layer's 32-bit tiles, in
// parallel bands of 128 rows or serially.
#pragma once

#include <cstdint>
#include <vector>

#include "dizov/model/layer_aa.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/class_array.h"
#include "kelm/base/run.h"

namespace kelm {

class CDizovLayerVector;

// One band of the parallel render: rows 128·b .. 128·b + 127 of the target.
class CRenderObjectsTread {
 public:
  struct Param {
    CImageTile<CImage32, 128>* target = nullptr;
    CDizovLayerVector* layer = nullptr;
    int32_t rowShift = 0;  // -128·b
    int32_t width = 0, height = 0;  // document size
    TLayerAA aa = LAYER_AA_OBJECT;
    int32_t dx = 0, dy = 0;  // drag offset of the selected objects
    // Per object, the rows y0 .. y1 - 1 of the target it may draw in (y0, y1 at 2i, 2i + 1);
    // null: every object is drawn into every band.
    const int32_t* rows = nullptr;
  };
  using ParamOnce = NRunOnceGroup<Param>;

  // k is the running thread's index: its row-cache slot in every shared image.
  static void Execute(Param* p, int k);
  static void Func(void* job);
  static void FuncOnce(void* job) { NRunOnceFunc<CRenderObjectsTread>(job); }
};

class CDizovLayerVector {
 public:
  using TList = class_array_sel<CDizovVector, 1024>;

  CDizovLayerVector() = default;
  CDizovLayerVector(const CDizovLayerVector&) = delete;
  CDizovLayerVector& operator=(const CDizovLayerVector&) = delete;

  TList& List() { return list; }
  const TList& List() const { return list; }
  int Count() const { return count; }
  void SetCount(int c) { count = c; }
  int IncCount() { return ++count; }

  int Num() const { return list.num; }
  CDizovVector* Object(int i) const { return i >= 0 && i < list.num ? list.items[i] : nullptr; }
  bool Selected(int i) const { return i >= 0 && i < list.sel.num && *list.sel.items[i]; }

  void MoveOffset(int dx, int dy);
  // Mean region centre of the selected objects that may be rotated; how many took part.
  int Center(double* x, double* y) const;
  // The same over the listed objects that exist, selected or not.
  int Center(const std::vector<int>& indices, double* x, double* y) const;
  bool HasVisibleObject() const;
  bool HasTextObject() const;
  // True when every selected object has one kind (written to *type; nothing written when none
  // is selected).
  bool SelectedType(TVectorType* type) const;
  // Where a new object goes.
  int AddIndex() const;
  void Select(const std::vector<int>& indices);
  void Delete(const std::vector<CDizovVector*>& objects);
  void Delete();

  // The description each object is drawn under into a target of the given size for a w x h
  // document: selected objects displaced by the drag offset.
  CRenderVectorInfo RenderInfo(int i, int w, int h, const CImageTile<CImage32, 128>& target,
                               TLayerAA aa, int dx, int dy) const;
  // Renders every visible object into target, which the caller cleared: outlines built here,
  // then 128-row bands on the job runner, each OR-ed into place when it holds anything.
  void RenderObjects(int w, int h, CImageTile<CImage32, 128>* target, TLayerAA aa, int dx,
                     int dy);
  void RenderObjects(int w, int h, CImageTile<CImage32, 128>* target, TLayerAA aa) {
    RenderObjects(w, h, target, aa, 0, 0);
  }
  // The same, one object after another straight into target, without margin guides.
  void RenderObjectsOld(int w, int h, CImageTile<CImage32, 128>* target, TLayerAA aa, int dx,
                        int dy);

  TList list;
  int32_t count = 0;

 private:
  int IndexOf(const CDizovVector* v) const;
};

}  // namespace kelm
