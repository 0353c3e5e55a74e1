// Small view functions other parts call with a view at hand: straight-line snapping to 45-degree
// steps as seen in the window, the blit record of the coloured selection display, whether the
// selection outline shows beside a floating selection, and the preview fields of a filter
// record.
#pragma once

namespace kelm {

class CDizovView;
class CDizovViewFloating;
class CDizovLayer;
class CDizovSystem;
class CFilterInfo;
struct TBpp32;
template <class T>
struct CBltInfo;

// Pulls (x1, y1) onto the nearest multiple of 45 degrees from (x0, y0) when within 5 degrees,
// keeping the length. Client coordinates.
void SnapStraightClient(double x0, double y0, double& x1, double& y1);
// The same in image coordinates, snapped as the window shows them.
void SnapStraightImage(CDizovView* view, double x0, double y0, double& x1, double& y1);
void ShiftSnap(bool on, CDizovView* view, double x0, double y0, double& x1, double& y1);
// Integer forms: the snapped end point is truncated toward zero. NoShiftSnap snaps when on is
// false.
void ShiftSnap(bool on, CDizovView* view, int x0, int y0, int& x1, int& y1);
void NoShiftSnap(bool on, CDizovView* view, int x0, int y0, int& x1, int& y1);
// The record that draws the selection mask in colour; the quick mask wins over the selection
// colour; with neither flag the record is untouched.
void SetMaskBltInfo(CBltInfo<TBpp32>& info, const CDizovSystem* system, bool selectColor,
                    bool quickMask);
// The selection region shows only while no transform runs.
bool ShowSelectRegion(const CDizovViewFloating* floating);
// The rectangle, selection mask and mask offset of a filter running on the preview.
void SetFilterInfoPreview(CDizovView* view, CDizovLayer* layer, CFilterInfo* info);

}  // namespace kelm
