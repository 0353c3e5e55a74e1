// Fitting the scroll bar beside a custom-drawn list to the list's length, and keeping its
// position inside the scrollable range. The lists read the position as their first visible
// pixel row; they fit on resize and when their content changes, then clamp, so that a shorter
// list or a taller window never leaves them scrolled past the end. A null bar is ignored.
#pragma once

namespace kelm {

class IScrollBar;

// n items of u pixels in a view v pixels tall. When they do not fit: max n·u, small step u / 3,
// large step u, page v + 1, enabled. Otherwise the bar goes to 0 and is disabled.
void FitScrollBar(IScrollBar* bar, int n, int u, int v);
// Content c pixels tall in a view v pixels tall. When it does not fit: max c, steps 16 and 32,
// page v, enabled. Otherwise the bar goes to 0 and is disabled.
void FitScrollBar(IScrollBar* bar, int v, int c);

// The position, 0 for no bar.
int ScrollBarPos(const IScrollBar* bar);
// The page as the window system holds it, 0 for no bar.
int ScrollBarNPage(const IScrollBar* bar);

// On an enabled bar: a position past max - page comes back to max - page.
void ForceScrollBar(IScrollBar* bar);
// On an enabled bar: the position becomes min(p, max - page); the bar's own range check handles
// a p below its minimum.
void ForceSetScrollBar(IScrollBar* bar, int p);

}  // namespace kelm
