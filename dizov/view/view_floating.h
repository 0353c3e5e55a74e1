// The floating selection of a canvas view: the layers a transform or a part move has lifted, with
// the transform parameters and their undo states. Until lifting and committing arrive this holds
// the data and answers the plain queries the compositor asks; a fresh object is not transforming.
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

  // Frees every entry; transformMode and movePart become false.
  void ClearFloatingData();

  bool TransformMode() const { return transformMode; }
  bool MovePart() const { return movePart; }
  bool TypeRotZoom() const { return state.type == 0; }
  bool TypeFree() const { return state.type == 1; }
  bool TypeMesh() const { return state.type == 2; }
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
  bool TransformCenter() const { return state.center; }
  bool Perspective() const { return state.perspective; }
  // floor(offset + 0.5) at zoom 1 or with center set, else the raw offset.
  double TransformOfsX_Align() const { return Align(state.ofsX); }
  double TransformOfsY_Align() const { return Align(state.ofsY); }
  CVector2<double>* FreeV(int i) { return &state.freeV[i]; }
  const CVector2<double>* FreeV(int i) const { return &state.freeV[i]; }
  // Point (x, y) of the mesh, each clamped into the grid.
  CVector2<double>* Mesh(int x, int y);
  const CVector2<double>* Mesh(int x, int y) const;
  // The four corners from the rotate-zoom state (flips not applied).
  void StoreVertexFree();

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
};

}  // namespace kelm
