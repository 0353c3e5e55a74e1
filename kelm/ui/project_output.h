// What a project prints on and writes out of its pages: default page file names, export file
// names, where a page number stands on its finished frame, which pages an export writes, and the
// trim frame and fitted size of a web image. Plain arithmetic over the project model, so the
// project window and its tests share one form of each rule.
#pragma once

#include <string>

#include "dizov/model/vector_prop.h"
#include "kelm/base/rect.h"

namespace kelm {

class CDizovProjectView;
class CDizovPage;

// The default file name of a new page: at least four digits, zeros before a minus sign
// ("0007", "1234", "12345", "000-5").
std::string ProjectPageString(int number);
// An exported page's name without extension: at least three digits, or four when fourDigits.
std::string ProjectExportName(int number, bool fourDigits);

// Where one page number stands, as offsets of its image's top-left corner from the centre of
// the finished frame. pos: 0 centre, 1 outside, 2 inside, 3 hidden (in the binding margin, near
// the vertical middle, adjustments ignored); w, h the number image; fw, fh the finished frame and
// ax, ay the summed adjustments (towards the binding, upward), all in pixels.
struct TNombrePlace {
  int pos = 0;
  bool leftHand = false;
  int w = 0, h = 0;
  double fw = 0, fh = 0;
  double ax = 0, ay = 0;
};
void NombreOffset(const TNombrePlace& place, int* x, int* y);

// The placement of page index's number from the project's and the page's settings; record is
// the page whose settings and template place it (the spread page for both numbers of a spread).
TNombrePlace ProjectNombrePlace(const CDizovProjectView& project, const CDizovPage& record, int index,
                                int dpi, int w, int h);

// The frame centres of a spread's two pages in a document of width W: x of the left-hand and
// of the right-hand page.
void SpreadCentres(const TComicTemplate& t, int dpi, int W, int* left, int* right);

// A page an export writes: not the covered half of its neighbour's spread, and not empty unless
// empty pages are exported.
bool ProjectExportTakesPart(const CDizovProjectView& project, int index, bool exportEmpty);

// The finished frame of a comic page in pixels, at least 1 x 1 (a damaged template may hold zero
// sizes); a spread frame is twice the finished width plus the bleed wide and has *factor 2.
void ProjectTrimFrame(const TComicTemplate& t, int dpi, int* w, int* h, int* factor);
// A web limit as typed, kept within 1..5000.
int ProjectWebLimit(int value);
constexpr int kProjectWebLimitMax = 5000;
// The size a source of srcW x srcH is scaled to: fitted into (factor x limitW) x limitH,
// enlarged when smaller.
NRECT ProjectWebFit(int srcW, int srcH, int limitW, int limitH, int factor);

}  // namespace kelm
