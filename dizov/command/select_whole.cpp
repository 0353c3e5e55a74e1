// The commands that change the current selection as a whole: select all, deselect, invert,
// grow, shrink, blur, bounding rectangle and move. Each records the whole mask.
#include "dizov/command/select_commands.h"

#include "dizov/command/busy_hold.h"
#include "dizov/command/select_frame.h"
#include "dizov/undo/act.h"
#include "kelm/base/sys.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/gauss_blur.h"
#include "kelm/image/img_filter.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"
#include "kelm/pixel/mask_grow.h"

namespace kelm::command {

using namespace select_frame;

namespace {

// A stopped grow, shrink or blur must leave the mask as it was, but the kernels do not all
// promise that (the blur even ignores the answer), so the work runs on a copy that replaces the
// mask only when it completed. The caller's callback runs behind a listener that remembers a
// false answer.
thread_local TProgressCallback tWholeCallback = nullptr;
thread_local bool tWholeStopped = false;

// The stop is sticky: once the callback has answered false, each later call answers false as well,
// even if the callback itself would say true again.
bool WholeStopListener(CCallbackInfo info) {
  if (tWholeCallback != nullptr && !tWholeCallback(info)) tWholeStopped = true;
  return !tWholeStopped;
}

// The callback and the flag are thread-local, so work has to call its listener on the thread that
// entered here. It must not start another WorkOnCopy either, because the inner call would replace
// the callback and reset the flag.
template <class Work>
void WorkOnCopy(CImageTile<CImage8, 128>& mask, TProgressCallback callback, Work work) {
  CImageTile<CImage8, 128> copy(&mask);
  tWholeCallback = callback;
  tWholeStopped = false;
  // Without a callback the kernel gets no listener at all, and its return value alone decides
  // whether the copy is kept.
  const bool done = work(copy, callback != nullptr ? WholeStopListener : nullptr);
  tWholeCallback = nullptr;
  // Either sign of a stop discards the copy: a kernel may report failure itself, or finish with
  // true although the listener answered false.
  if (!done || tWholeStopped) return;
  const NRECT whole(0, 0, mask.Width(), mask.Height());
  mask.Sync(copy, &whole);
}

}  // namespace

void EventSelectAll(CDizovEvent* ev) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select == nullptr) return;
  CDizovSelect* s = t.select;
  Record(ev, t, Whole(s), "Select (All)");
  CImageTile<CImage8, 128>& m = s->mask;
  for (int r = 0; r < m.Rows(); ++r) {
    for (int c = 0; c < m.Columns(); ++c) {
      // A cell without a tile whose flat colour is already 255 is skipped. A cell that has a tile
      // is set to the flat colour whatever its pixels hold.
      if (m.Tile(c, r) != nullptr || m.Color(c, r).v != 255) m.SetTileColor(c, r, TBpp8{255});
    }
  }
  s->type = CDizovSelect::TYPE_ALL;
  CDizovAct::SelectEditFill(ev->View(), s);
  s->ants.GetRegionAll(&s->mask);
}

void EventSelectDeselect(CDizovEvent* ev) {
  const CSelectTarget t = Begin(ev, true);
  // An empty selection ends here, before Record, so deselecting twice adds one undo step and not
  // two.
  if (t.select == nullptr || CDizovAct::SelectEmpty(t.select)) return;
  CDizovSelect* s = t.select;
  Record(ev, t, Whole(s), "Select (Clear)");
  s->Clear();
  s->type = CDizovSelect::TYPE_NONE;
  CDizovAct::SelectEditClear(ev->View(), s);
}

void EventSelectInverse(CDizovEvent* ev) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select == nullptr) return;
  CDizovSelect* s = t.select;
  Record(ev, t, Whole(s), "Select (Inverse)");
  s->mask.Filter(FILTER_NOT, TBpp8{0});
  s->ants.GetRegion(&s->mask);
  s->type = CDizovSelect::TYPE_SHAPE;
  // No rectangle is passed, since inverting also changes the pixels outside the old selection.
  CDizovAct::SelectEdit(ev->View(), s);
}

void EventSelectExtend(CDizovEvent* ev, int amount, bool rounding, TProgressCallback callback) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select == nullptr) return;
  CBusyHold busy(ev);
  CDizovSelect* s = t.select;
  Record(ev, t, Whole(s), "Select (Extend)");
  WorkOnCopy(s->mask, callback, [&](CImageTile<CImage8, 128>& m, TProgressCallback listener) {
    return rounding ? ExtendRound(&m, amount, listener) : Extend(&m, amount, listener);
  });
  s->ants.GetRegion(&s->mask);
  s->type = CDizovSelect::TYPE_SHAPE;
  // Measured after the work, because growing can reach beyond the old bounds.
  const NRECT r = s->mask.ColoredRect();
  CDizovAct::SelectEdit(ev->View(), s, &r);
}

void EventSelectShrink(CDizovEvent* ev, int amount, bool rounding, TProgressCallback callback) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select == nullptr) return;
  CBusyHold busy(ev);
  CDizovSelect* s = t.select;
  Record(ev, t, Whole(s), "Select (Shrink)");
  // It has to be read before the work: a selection 100 pixels wide shrunk by 10 on each side ends
  // 80 wide, and the new bounds would miss the cleared border.
  const NRECT r = s->mask.ColoredRect();  // shrinking stays inside it
  WorkOnCopy(s->mask, callback, [&](CImageTile<CImage8, 128>& m, TProgressCallback listener) {
    return rounding ? _ShrinkRound(&m, amount, 1, listener) : Shrink(&m, amount, listener);
  });
  s->ants.GetRegion(&s->mask);
  s->type = CDizovSelect::TYPE_SHAPE;
  CDizovAct::SelectEdit(ev->View(), s, &r);
}

void EventSelectGauss(CDizovEvent* ev, int radius, TProgressCallback callback) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select == nullptr) return;
  CBusyHold busy(ev);
  CDizovSelect* s = t.select;
  Record(ev, t, Whole(s), "Select (Gauss)");
  WorkOnCopy(s->mask, callback, [&](CImageTile<CImage8, 128>& m, TProgressCallback listener) {
    CFilterInfo info;
    info.Set(m, listener);  // the whole mask, no selection of its own
    GaussBlurBox(&info, m, static_cast<double>(radius));
    // The blur gives no result to pass on, so a stop is known only from the flag the listener
    // sets.
    return true;
  });
  s->ants.GetRegion(&s->mask);
  s->type = CDizovSelect::TYPE_SHAPE;
  const NRECT r = s->mask.ColoredRect();
  CDizovAct::SelectEdit(ev->View(), s, &r);
}

void EventSelectRectize(CDizovEvent* ev) {
  const CSelectTarget t = Begin(ev, false);
  if (t.select == nullptr) return;
  CDizovSelect* s = t.select;
  Record(ev, t, Whole(s), "Select (to Rect)");
  // Read before the clear, which would leave nothing to measure. This rectangle becomes the
  // selection itself: two spots at columns 10 and 50 turn into one block, with the gap between
  // them filled at 255.
  const NRECT r = s->mask.ColoredRectDetail();
  s->mask.Clear();
  CBltInfo<TBpp8> info;
  info.type = BLT_NORMAL;
  info.color = TBpp8{255};
  info.opacity = 255;
  // With nothing selected the rectangle is null and the mask just stays cleared.
  if (!r.IsNull()) s->mask.Fill(&info, r.x, r.y, r.width, r.height);
  s->ants.GetRegion(&s->mask);
  s->type = CDizovSelect::TYPE_RECT;
  CDizovAct::SelectEdit(ev->View(), s, &r);
}

void EventSelectMove(CDizovEvent* ev, int dx, int dy) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select == nullptr) return;
  CDizovSelect* s = t.select;
  // The wait cursor is ended by hand at the bottom, so an early return added in between would have
  // to end it too.
  const TCursorHandle cursor = BeginWaitCursor();
  Record(ev, t, Whole(s), "Select (Move)");
  {
    // The old and new positions may overlap, so the content is read from a copy while the mask is
    // cleared, which also empties the pixels the selection leaves.
    CImageTile<CImage8, 128> copy(&s->mask);
    s->mask.Clear();
    CBltInfo<TBpp8> info;
    // On the cleared mask OR yields the source value unchanged, as 0 | 128 is 128, so soft edges
    // survive the move.
    info.type = BLT_OR;
    info.opacity = 255;
    s->mask.Blt(&info, dx, dy, copy, 0, 0, copy.Width(), copy.Height());
  }
  s->mask.Optimize(0, 0, s->mask.Width(), s->mask.Height());
  s->ants.GetRegion(&s->mask);
  s->type = CDizovSelect::TYPE_SHAPE;
  NRECT r = s->mask.ColoredRect();
  CDizovAct::SelectEditNew(ev->View(), s, &r);
  EndWaitCursor(cursor);
}

}  // namespace kelm::command
