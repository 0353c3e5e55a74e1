/*
 * Sets a scroll bar's range from content and view lengths, and keeps its position inside that
 * range. The fitting functions enable the bar only when the content is longer than the view, and
 * otherwise send it to 0 and disable it. They do not pull back a position past a shrunken end, so
 * the Force functions follow them.
 */
#include "kelm/ui/scroll_helpers.h"

#include <algorithm>
#include <climits>

#include "kelm/win/scroll_bar.h"

namespace kelm {

namespace {

// Lengths of long lists in 64 bits, held at the largest position a bar can take.
int ScrollLength(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The position is reset here because the Force functions skip a disabled bar.
void ScrollToTopDisabled(IScrollBar* bar) {
  bar->SetPosition(0);
  if (bar->Enabled()) bar->SetEnabled(false);
}

}  // namespace

void FitScrollBar(IScrollBar* bar, int n, int u, int v) {
  if (bar == nullptr) return;
  const long long length = static_cast<long long>(n) * u;
  if (length > v) {
    // Ten rows of 70 in a view of 300 give maximum 700, page 301 and last position 399.
    bar->SetMax(ScrollLength(length));
    bar->SetSmallChange(u / 3);
    bar->SetLargeChange(u);
    // A page one pixel taller than the view: the clamp then stops at n·u - v - 1.
    bar->SetPageSize(ScrollLength(static_cast<long long>(v) + 1));
    if (!bar->Enabled()) bar->SetEnabled(true);
  } else {
    ScrollToTopDisabled(bar);
  }
}

void FitScrollBar(IScrollBar* bar, int v, int c) {
  if (bar == nullptr) return;
  if (c > v) {
    bar->SetMax(c);
    bar->SetSmallChange(16);
    bar->SetLargeChange(32);
    bar->SetPageSize(v);
    bar->SetEnabled(true);
  } else {
    ScrollToTopDisabled(bar);
  }
}

int ScrollBarPos(const IScrollBar* bar) { return bar != nullptr ? bar->Position() : 0; }

int ScrollBarNPage(const IScrollBar* bar) { return bar != nullptr ? bar->PageSize() : 0; }

void ForceScrollBar(IScrollBar* bar) {
  if (bar == nullptr || !bar->Enabled()) return;
  const int last = ScrollLength(static_cast<long long>(bar->Max()) - bar->PageSize());
  if (bar->Position() > last) bar->SetPosition(last);
}

void ForceSetScrollBar(IScrollBar* bar, int p) {
  if (bar == nullptr || !bar->Enabled()) return;
  const int last = ScrollLength(static_cast<long long>(bar->Max()) - bar->PageSize());
  bar->SetPosition(std::min(p, last));
}

}  // namespace kelm
