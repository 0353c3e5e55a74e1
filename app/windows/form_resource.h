// The holder of the interface pictures other windows copy: created at start, never shown. The
// 24 x 24 tool pictures carry their opacity in red and their grey level in green (blue 0); the
// toolbar turns them into icons with real alpha.
#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

#include "platform/form_base.h"

// The button pictures of a window at one size ("Undo" or "Navi"; 16, 32 or 48 pixels), in
// button order; the lists are drawn beside the holder's own pictures.
std::vector<QImage> ButtonPictures(const char* window, int size);
// The button size for the interface magnification: 48 from 3.0, 32 from 2.0, else 16.
int ButtonPictureSize(double mag);

#define VELMIO_TOOL_PICTURES(X)                                                                     \
  X(ImageBrushBrush) X(ImageBrushErase) X(ImageBrushDot) X(ImageBrushStamp) X(ImageBrushLiquify)   \
  X(ImageFillLasso) X(ImageFillRect) X(ImageFillEllipse) X(ImageFillPoly) X(ImageFillLine)         \
  X(ImageFillFrame) X(ImageFillFrameRect) X(ImagePathObject) X(ImageKnife) X(ImageFillBucket)      \
  X(ImageMaterialGrad) X(ImageText) X(ImageMove) X(ImageSelectRect) X(ImageSelectEllipse)          \
  X(ImageSelectPoly) X(ImageSelectNawa) X(ImageSelectWand) X(ImageSelectPen) X(ImageViewSpoit)     \
  X(ImageViewRuler) X(ImageViewMove) X(ImageViewRot)

#define VELMIO_OTHER_PICTURES(X)                                                                    \
  X(ImageViewZoomIn) X(ImageViewZoomOut)                                                            \
  X(ImageAlignBrushOff) X(ImageAlignBrushPara) X(ImageAlignBrushXY) X(ImageAlignBrush3D)           \
  X(ImageAlignBrushFour) X(ImageAlignBrushConcent) X(ImageAlignBrushCircle) X(ImageAlignBrushCurve) \
  X(ImageAlignShapeOff) X(ImageAlignShapeGrid) X(ImageAlignShapeCm) X(ImageAlignShapeMm)           \
  X(ImageCurveClose) X(ImageCurveRotate) X(ImageCurveUpdown) X(ImageCurveMirror)                   \
  X(ImageMaterialRot) X(ImageMaterialUp) X(ImageMaterialDown) X(ImageMaterialDelete)               \
  X(ImageMaterialProp) X(ImageGear12) X(ImageGear18) X(ImageGear10) X(ImageNone)

class TFormResource : public shim::FormBase<QWidget> {
 public:
  explicit TFormResource(QWidget* owner);
#define VELMIO_DECLARE_PICTURE(N) QImage N;
  VELMIO_TOOL_PICTURES(VELMIO_DECLARE_PICTURE)
  VELMIO_OTHER_PICTURES(VELMIO_DECLARE_PICTURE)
#undef VELMIO_DECLARE_PICTURE
  // The two image lists, 16 and 32 pixels.
  std::vector<QImage> ImageList100, ImageList200;
  // The tool pictures in tool order (0 .. 27).
  const QImage* ToolPicture(int index) const;
};
extern TFormResource* FormResource;
