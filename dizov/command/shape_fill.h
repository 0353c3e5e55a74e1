// The shape fills: a rectangle, ellipse, elliptical ring, super ellipse, rectangular frame,
// polygon, thick polyline or polygon frame painted into the current layer, or its mask while the
// mask is edited, as one undo step; on a vector layer the shape becomes a new object instead.
//
// On a raster target the shape (and its shape-symmetry copies) is scan-converted into a
// canvas-sized 8-bit coverage holding the opacity, and the colour is filled through that
// coverage. The all-zero colour erases. A busy context, a missing, hidden or locked layer and a
// layer kind neither path takes change nothing.
//
// Box arguments: x, y, width, height of the dragged box in canvas pixels, and vw, vh, the same
// box along the view's axes (equal to width and height on an unturned view); on a turned view
// the shape is vw x vh turned by the view angle about the box centre.
#pragma once

#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEvent;
class CDizovLayer;

namespace command {

using TFillPoints = std::vector<CVector2<double>>;

void EventFillRect(CDizovEvent* ev, double x, double y, double w, double h, double vw, double vh,
                   TBpp32 colour, int opacity);
void EventFillEllipse(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                      double vh, TBpp32 colour, int opacity);
// A ring of the frame width inside the ellipse; a filled ellipse where the ring would close.
// On a vector layer a filled ellipse object.
void EventFillFrameEllipse(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                           double vh, TBpp32 colour, int opacity);
// exponent 2 is the ellipse; larger values approach the rectangle. No vector object.
void EventFillSuperEllipse(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                           double vh, TBpp32 colour, int opacity, double exponent);
// Ignores the busy flag and takes the box as given (its callers pass non-negative sizes); the
// object is added even for an empty box.
void EventFillFrameRect(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                        double vh, TBpp32 colour, int opacity);

// The point-list shapes change the caller's list: a closing point that repeats the first is
// dropped (polygon and frame), and the list is emptied once the command got past the busy and
// layer tests, or when it has too few points (polygon and frame 3, line 2).
// aa: hard edges when false (coverage at least 128 becomes full).
void EventFillPolygon(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity, bool aa);
// With the fill tool's anti-aliasing setting.
void EventFillPolygon(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity);
void EventFillLine(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity);
void EventFillFrame(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity);

// The shared last step: the colour through a canvas-sized coverage into the layer's pixels
// ("Fill Shape (Layer)") or its mask ("Fill Shape (Mask)"), then the after-edit step. A 16-bit
// layer gets no pixels and no undo step; its after-edit step runs with an empty rectangle.
void FillThroughCoverage(CDizovEvent* ev, CDizovLayer* layer, CImageTile<CImage8, 128>& coverage,
                         TBpp32 colour);

// Whether the shape fills can run: always, whatever the context.
bool _CanEventFill(const CDizovEvent* ev);

}  // namespace command
}  // namespace kelm
