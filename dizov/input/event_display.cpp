#include "dizov/input/event_display.h"

namespace kelm {

void CDizovEventDisplay::DisplayBrushStraight() {}
void CDizovEventDisplay::DisplayRect() {}
void CDizovEventDisplay::DisplayRectPath() {}
void CDizovEventDisplay::DisplayEllipse(bool) {}
void CDizovEventDisplay::DisplayPolygon(bool) {}
void CDizovEventDisplay::DisplayLine() {}
void CDizovEventDisplay::DisplayCurve() {}
void CDizovEventDisplay::Begin() {}
void CDizovEventDisplay::End() {}
void CDizovEventDisplay::DrawImagePolygon(std::vector<CVector2<double>>&, bool) {}

}  // namespace kelm
