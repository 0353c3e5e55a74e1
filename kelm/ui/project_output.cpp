#include "kelm/ui/project_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kelm/base/numeric.h"
#include "kelm/ui/project_view.h"

namespace kelm {
namespace {

// Digits of number with zeros put in front until it has digits characters; a minus sign counts
// as a character and the zeros go before it, as the old names of existing exports have them.
std::string ProjectZeroPadded(int number, int digits) {
  std::string s = std::to_string(number);
  // Thresholds rather than the length: -5 is below every threshold and so gets every zero.
  int zeros = 0;
  for (int limit = 10, i = 1; i < digits; ++i, limit *= 10)
    if (number < limit) ++zeros;
  return std::string(size_t(zeros), '0') + s;
}

// Toward zero, kept within int (a damaged template can give any size).
int ProjectTruncate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int(v);
}

}  // namespace

std::string ProjectPageString(int number) { return ProjectZeroPadded(number, 4); }

std::string ProjectExportName(int number, bool fourDigits) {
  return ProjectZeroPadded(number, fourDigits ? 4 : 3);
}

void NombreOffset(const TNombrePlace& p, int* x, int* y) {
  const double dx = p.leftHand ? p.ax : -p.ax;
  const double dy = -p.ay;
  const double bottom = dy + p.fh * 0.5 - p.h;
  double fx = dx, fy = dy;
  switch (p.pos) {
    case 0:
      fx = dx - p.w / 2;
      fy = bottom;
      break;
    case 1:
      fx = p.leftHand ? dx - p.fw * 0.5 : dx + p.fw * 0.5 - p.w;
      fy = bottom;
      break;
    case 2:
      fx = p.leftHand ? dx + p.fw * 0.5 - p.w : dx - p.fw * 0.5;
      fy = bottom;
      break;
    case 3:
      // Against the binding; the vertical offset is half the width, the number standing turned.
      fx = p.leftHand ? p.fw * 0.5 - p.w : -p.fw * 0.5;
      fy = -(p.w / 2);
      break;
    default:
      break;
  }
  *x = ProjectTruncate(fx);
  *y = ProjectTruncate(fy);
}

TNombrePlace ProjectNombrePlace(const CDizovProjectView& project, const CDizovPage& record, int index,
                                int dpi, int w, int h) {
  const CDizovNombreInfo& info = project.nombreInfo;
  TNombrePlace p;
  p.pos = record.nombrePos == -1 ? info.nombrePos : record.nombrePos;
  p.leftHand = project.Side(index) == 1;
  p.w = w;
  p.h = h;
  p.fw = Cm2Pixel(record.comicTemplate.outerWidth, dpi);
  p.fh = Cm2Pixel(record.comicTemplate.outerHeight, dpi);
  p.ax = Cm2Pixel(info.nombreAdjustX * 0.1, dpi) + Cm2Pixel(record.nombreAdjustX * 0.1, dpi);
  p.ay = Cm2Pixel(info.nombreAdjustY * 0.1, dpi) + Cm2Pixel(record.nombreAdjustY * 0.1, dpi);
  return p;
}

void SpreadCentres(const TComicTemplate& t, int dpi, int W, int* left, int* right) {
  const int half = ProjectTruncate(Cm2Pixel(t.outerWidth, dpi) * 0.5);
  const int off = ProjectTruncate(Cm2Pixel(t.openOffset, dpi));
  *left = W / 2 - (half + off);
  *right = W / 2 + half + off;
}

bool ProjectExportTakesPart(const CDizovProjectView& project, int index, bool exportEmpty) {
  const CDizovPage* page = project.Page(index);
  if (page == nullptr) return false;
  const CDizovPage* neighbour = project.Page(project.NeighborIndex(index));
  if (neighbour != nullptr && neighbour->spread) return false;
  return page->Exists() || exportEmpty;
}

void ProjectTrimFrame(const TComicTemplate& t, int dpi, int* w, int* h, int* factor) {
  const double cmW = t.open ? t.outerWidth * 2 + t.cutSize : t.outerWidth;
  *factor = t.open ? 2 : 1;
  *w = std::max(1, Cm2PixelI(cmW, dpi));
  *h = std::max(1, Cm2PixelI(t.outerHeight, dpi));
}

int ProjectWebLimit(int value) { return std::clamp(value, 1, kProjectWebLimitMax); }

NRECT ProjectWebFit(int srcW, int srcH, int limitW, int limitH, int factor) {
  NRECT r = FitRect(factor * ProjectWebLimit(limitW), ProjectWebLimit(limitH), srcW, srcH);
  // A sliver of a page still makes a one-pixel image rather than an empty one.
  r.width = std::max(1, r.width);
  r.height = std::max(1, r.height);
  return r;
}

}  // namespace kelm
