// How one stroke is repeated while it is drawn: mirrored about a line, rotated about a centre
// (optionally with mirrored copies), or repeated over a grid of tiles. A plain value: the
// editing state keeps the user's settings and the brush engine copies them in.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/line.h"
#include "kelm/base/vector2.h"

namespace kelm {

class CDizovBrushSymmetry {
 public:
  enum TType : int32_t { TYPE_NONE = 0, TYPE_LINE = 1, TYPE_ROTATE = 2, TYPE_TILE = 3 };
  static constexpr int kTileNumMax = 16;

  CDizovBrushSymmetry() = default;

  TType Type() const { return type; }
  void SetType(TType t) { type = t; }
  bool TypeNone() const { return type == TYPE_NONE; }
  bool TypeLine() const { return type == TYPE_LINE; }
  bool TypeRotate() const { return type == TYPE_ROTATE; }
  bool TypeTile() const { return type == TYPE_TILE; }

  int& LineType() { return lineType; }
  const int& LineType() const { return lineType; }
  bool LineTypeCenterX() const { return lineType == 0; }
  bool LineTypeCenterY() const { return lineType == 1; }
  bool LineTypeFree() const { return lineType == 2; }
  CLine& LineAxis() { return lineAxis; }
  const CLine& LineAxis() const { return lineAxis; }

  int& RotateType() { return rotateType; }
  const int& RotateType() const { return rotateType; }
  CVector2<double>& RotateOfs() { return rotateOfs; }
  const CVector2<double>& RotateOfs() const { return rotateOfs; }
  // Writable (settings windows, stored settings); a count below 1 maps as 1.
  int& RotateNum() { return rotateNum; }
  const int& RotateNum() const { return rotateNum; }
  bool& RotateMirror() { return rotateMirror; }
  const bool& RotateMirror() const { return rotateMirror; }

  int TileNumX() const { return tileNumX; }
  int TileNumY() const { return tileNumY; }
  // Each count clamped to 1..kTileNumMax.
  void SetTileNum(int x, int y);
  bool HalfDrop() const { return halfDrop; }
  void SetHalfDrop(bool on) { halfDrop = on; }
  CVector2<double>& CenterOfs() { return centerOfs; }
  const CVector2<double>& CenterOfs() const { return centerOfs; }

  bool OffsetEnabled() const { return type != TYPE_TILE; }
  // Copies of a stroke, the stroke itself included; never 0.
  int StrokeNum() const;

  // Maps the point (canvas coordinates) to symmetry copy `copy` (0 <= copy < StrokeNum()) on a
  // width x height canvas; start is the stroke's first point and matters only for tiles.
  void Apply(double& x, double& y, int copy, int width, int height, const CVector2<double>& start) const;
  void Apply(std::vector<CVector2<double>>& points, int copy, int width, int height,
             const CVector2<double>& start) const;
  void Apply(std::vector<std::vector<CVector2<double>>>& lists, int copy, int width, int height,
             const CVector2<double>& start) const;
  // The same for a point in layer coordinates of a layer at (ofsX, ofsY) on the canvas.
  void GetSymmetricPos(int copy, double* x, double* y, int ofsX, int ofsY, int width, int height,
                       const CVector2<double>& start) const;

  TType type = TYPE_NONE;
  int32_t lineType = 0;    // 0 vertical axis through the centre, 1 horizontal, 2 lineAxis
  int32_t rotateType = 0;  // kept for the settings windows
  CVector2<double> rotateOfs;
  int32_t rotateNum = 2;
  bool rotateMirror = false;
  int32_t tileNumX = 2, tileNumY = 2;
  bool halfDrop = false;
  CVector2<double> centerOfs;  // centre relative to the canvas centre
  CLine lineAxis{0, 0, 100, 100};
  bool flag = false;  // kept for the settings windows; mapping does not read it

 private:
  int RotateCount() const { return rotateNum < 1 ? 1 : rotateNum; }
};

}  // namespace kelm
