// What the dialogs that draw their own bars, histograms and curves share: the handle arrow of
// the bars, drawn in code, the copy of a kelm surface onto the form while it paints, and the
// placement of design-positioned controls that still grow to fit their texts.
#pragma once

#include "kelm/image/img_32.h"

class QPainter;
class QStatusBar;
class QWidget;

namespace kelm {
class CImageViewWin32;
}

// The 9 x 19 handle arrow: an upward triangle, a black outline round a white inside, one pixel
// wide in rows 0 and 1 and one pixel wider on each side every four rows, down to the full black
// base in row 18. Every other pixel is opaque pure blue, which the bars leave out.
kelm::CImage32 HandleArrowPicture();

// Draws the surface with its top-left corner at (x, y) of the painter's device.
void PaintSurface(QPainter& painter, kelm::CImageViewWin32& surface, int x, int y);

// Places OK and Cancel side by side on row y, Cancel ending at right, each at least 75 wide.
void PlaceOkCancel(QWidget* ok, QWidget* cancel, int right, int y);

// A status bar without panels or size grip across the form's bottom at y.
QStatusBar* MakeStatusBar(QWidget* form, int y, int width);

// Places the control at (x, y), at least width wide (more when its text needs it) and its
// design height; the width it takes.
int PlaceControl(QWidget* control, int x, int y, int width, int height);
