// The floating selection of a canvas view: the layers a transform or a part move has lifted, with
// the transform parameters and their undo states.
//
// A lift copies, per affected layer and depth, the pixels inside the floating rectangle twice:
// an untouched backup (what a cancel or a commit restores) and the floating image, which is the
// backup cut out by the selection's coverage and carries a ten-level pyramid for the display.
// Optionally the lifted part leaves the layers. Nothing here writes the transformed result: the
// compositor draws the floating images through the parameters every frame, and the transform
// command restores the backups and renders the floating images into the layers itself.
//
// One thread (the canvas controller's) drives the object; the pyramid builds inside a lift run
// on the job runner and are joined before CreateFloating returns.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovView;
class CDizovLayer;
template <class TL, class TS, int N>
class CMipmapTile;

// The transform parameters; copied whole into and out of the undo stack.
struct CDizovViewFloatingState {
  // type 0, no flips, no offset or rotation, zoom 1; center, perspective, corners, mesh and
  // anchor stay.
  void Init();

  int32_t type = 0;  // 0 rotate-and-zoom, 1 free four-point, 2 mesh
  bool center = false;
  bool flipX = false, flipY = false;
  double ofsX = 0.0, ofsY = 0.0;
  double rot = 0.0;  // radians, 0 .. 2 pi
  double zoomX = 1.0, zoomY = 1.0;
  bool symmX = false, symmY = false;
  std::vector<CVector2<double>> anchor;
  double ofsTmpX = 0.0, ofsTmpY = 0.0;
  bool perspective = false;
  CVector2<double> freeV[4];  // clockwise from the top left
  std::vector<CVector2<double>> mesh;  // row-major, meshW x meshH
  int32_t meshW = 0, meshH = 0;
  bool meshSymmX = false, meshSymmY = false;
};

class CDizovViewFloating {
 public:
  using TMip64 = CMipmapTile<CImageTile<CImage64, 128>, CImageTile<CImage64, 128>, 10>;
  using TMip32 = CMipmapTile<CImageTile<CImage32, 128>, CImageTile<CImage32, 128>, 10>;
  using TMip16 = CMipmapTile<CImageTile<CImage16, 128>, CImageTile<CImage16, 128>, 10>;
  using TMip8 = CMipmapTile<CImageTile<CImage8, 128>, CImageTile<CImage8, 128>, 10>;
  using TMip1 = CMipmapTile<CImageTile<CImage1, 128>, CImageTile<CImage8, 128>, 10>;

  // One lifted layer; every image, pyramid and child copy is owned.
  struct Data {
    Data();
    ~Data();
    Data(Data&&) noexcept;
    Data& operator=(Data&&) noexcept;

    int32_t layerIndex = -1;
    std::unique_ptr<CImageTile<CImage64, 128>> backup64;
    std::unique_ptr<CImageTile<CImage32, 128>> backup32;
    std::unique_ptr<CImageTile<CImage8, 128>> backup8;
    std::unique_ptr<CImageTile<CImage1, 128>> backup1;
    std::unique_ptr<CImageTile<CImage16, 128>> backupMask;
    // A lifted folder: full copies of its members and of itself, the folder last.
    std::vector<std::unique_ptr<CDizovLayer>> children;
    std::unique_ptr<CImageTile<CImage64, 128>> floating64;
    std::unique_ptr<CImageTile<CImage32, 128>> floating32;
    std::unique_ptr<CImageTile<CImage8, 128>> floating8;
    std::unique_ptr<CImageTile<CImage1, 128>> floating1;
    std::unique_ptr<CImageTile<CImage16, 128>> floatingMask;
    // Levels 1..10 over the floating image of the same entry (its level 0).
    std::unique_ptr<TMip64> mip64;
    std::unique_ptr<TMip32> mip32;
    std::unique_ptr<TMip8> mip8;
    std::unique_ptr<TMip16> mipMask;
    std::unique_ptr<TMip1> mip1;
  };

  explicit CDizovViewFloating(CDizovView* view);
  ~CDizovViewFloating();
  CDizovViewFloating(const CDizovViewFloating&) = delete;
  CDizovViewFloating& operator=(const CDizovViewFloating&) = delete;

  // ---- Starting and ending ----
  // Lift with cut, undo stack = the state after the lift (its bottom entry).
  void BeginTransform();
  // BeginTransform, then type 1 with the corners from the rotate-zoom state; the bottom undo
  // entry keeps type 0.
  void BeginTransformFree();
  // BeginTransform, then type 2 with the mesh from the rotate-zoom state.
  void BeginTransformMesh();
  void BeginMovePart(bool cut);
  // The backups back into the layers, then everything lifted freed.
  void CancelMovePart();
  void EndTransform() { ClearFloatingData(); }
  // Lifts every selected layer that a transform may move (view_floating_lift.cpp). Appends to
  // `data`, which the caller has emptied.
  void CreateFloating(bool cut);
  // Writes every backup back where it was taken; the lifted data stays.
  void RestoreFloating();
  // RestoreFloating then EndTransform, with the backups' tiles moved into the layers where they
  // line up with the layer's cells instead of copied: the layers, their pyramids, masks and
  // change counts come out as after the copy.
  void RestoreAndEnd();
  // Frees every entry; transformMode and movePart become false. The undo stack, the rectangle,
  // `cut` and the parameters stay.
  void ClearFloatingData();
  void PushUndo() { undoStack.push_back(state); }
  // Pops the newest saved state into `state`; the bottom entry is never popped: nothing comes
  // back true then and the caller cancels the transform.
  void Undo(bool& nothing);

  // ---- Queries and setters ----
  bool TransformMode() const { return transformMode; }
  bool MovePart() const { return movePart; }
  // Any parameter away from the identity; the symmetry flags do not count.
  bool Transformed() const;
  bool TypeRotZoom() const { return state.type == 0; }
  bool TypeFree() const { return state.type == 1; }
  bool TypeMesh() const { return state.type == 2; }
  void SetTransformFree() { state.type = 1; }
  void SetTransformMesh() { state.type = 2; }
  int Num() const { return int(data.size()); }
  int LayerIndex(int i) const { return data[i].layerIndex; }
  int IndexByLayerIndex(int layer) const;
  Data* Entry(int i) { return i >= 0 && i < Num() ? &data[i] : nullptr; }
  const Data* Entry(int i) const { return i >= 0 && i < Num() ? &data[i] : nullptr; }

  bool TransformFlipX() const { return state.flipX; }
  bool TransformFlipY() const { return state.flipY; }
  double TransformOfsX() const { return state.ofsX; }
  double TransformOfsY() const { return state.ofsY; }
  double TransformRot() const { return state.rot; }
  double TransformZoomX() const { return state.zoomX; }
  double TransformZoomY() const { return state.zoomY; }
  bool TransformSymmX() const { return state.symmX; }
  bool TransformSymmY() const { return state.symmY; }
  bool TransformCenter() const { return state.center; }
  void SetTransformFlipX(bool v) { state.flipX = v; }
  void SetTransformFlipY(bool v) { state.flipY = v; }
  void SetTransformOfsX(double v) { state.ofsX = v; }
  void SetTransformOfsY(double v) { state.ofsY = v; }
  // Wrapped into 0 .. 2 pi (2 pi itself stays).
  void SetTransformRot(double r);
  void SetTransformZoomX(double v) { state.zoomX = v; }
  void SetTransformZoomY(double v) { state.zoomY = v; }
  void SetTransformSymmX(bool v) { state.symmX = v; }
  void SetTransformSymmY(bool v) { state.symmY = v; }
  void SetTransformCenter(bool v) { state.center = v; }
  bool Perspective() const { return state.perspective; }
  void SetPerspective(bool v) { state.perspective = v; }
  // floor(offset + 0.5) at zoom 1 or with center set, else the raw offset.
  double TransformOfsX_Align() const { return Align(state.ofsX); }
  double TransformOfsY_Align() const { return Align(state.ofsY); }
  std::vector<CVector2<double>>& TransformAnchor() { return state.anchor; }
  const std::vector<CVector2<double>>& TransformAnchor() const { return state.anchor; }
  double TransformOfsTmpX() const { return state.ofsTmpX; }
  double TransformOfsTmpY() const { return state.ofsTmpY; }
  void SetTransformOfsTmpX(double v) { state.ofsTmpX = v; }
  void SetTransformOfsTmpY(double v) { state.ofsTmpY = v; }

  // ---- Free corners ----
  CVector2<double>* FreeV(int i) { return &state.freeV[i]; }
  const CVector2<double>* FreeV(int i) const { return &state.freeV[i]; }
  // The corner a left-right / top-bottom mirrored drag moves along with corner i (clamped).
  int FreeIndexSymmX(int i) const;
  int FreeIndexSymmY(int i) const;
  // Mean diagonal of the corners over the rectangle's integer diagonal; 1.0 when either is 0.
  double FreeZoom() const;
  void FreeCenter(double* x, double* y) const;
  void FreeRotate(double cx, double cy, double angle);
  // The four corners from the rotate-zoom state (flips not applied).
  void StoreVertexFree();

  // ---- Mesh ----
  // Point (x, y) of the mesh, each clamped into the grid.
  CVector2<double>* Mesh(int x, int y);
  const CVector2<double>* Mesh(int x, int y) const;
  // A w x h point grid (callers pass at least 2 per side), type 2, rebuilt from the
  // rotate-zoom state.
  void MeshResize(int w, int h);
  double MeshZoom() const { return 1.0; }
  void MeshMove(double dx, double dy);
  void MeshCenter(double* x, double* y) const;
  void MeshRotate(double cx, double cy, double angle);
  bool MeshSymmX() const { return state.meshSymmX; }
  bool MeshSymmY() const { return state.meshSymmY; }
  void SetMeshSymmX(bool v) { state.meshSymmX = v; }
  void SetMeshSymmY(bool v) { state.meshSymmY = v; }
  // The bilinear grid over the corners of the rotate-zoom state.
  void StoreVertexMesh();

  // Moves the four corners and every mesh point; the rotate-zoom offsets stay.
  void MoveOffset(double dx, double dy);
  // The eight rotate-zoom handles, clockwise from the top left (corners and edge midpoints).
  void GetTransformAnchor8(std::vector<CVector2<double>>& out) const;
  // The four free corners in order.
  void GetTransformAnchor4(std::vector<CVector2<double>>& out) const;

  CDizovView* view;  // not owned
  bool transformMode = false;
  NRECT rect;
  bool movePart = false;
  bool cut = false;
  CDizovViewFloatingState state;
  std::vector<CDizovViewFloatingState> undoStack;
  std::vector<Data> data;

 private:
  double Align(double ofs) const;
  void BeginCommon(bool cut);
  // RestoreFloating; with move, the backups and member copies give up their tiles.
  void Restore(bool move);
};

}  // namespace kelm
