// The brush cursor: its image, its two drawings, and its placement in the cache image.
#include "dizov/model/dizov_system.h"
#include "dizov/view/view_event.h"
#include "kelm/fill/draw_line_ellipse.h"
#include "kelm/fill/fill_circle.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

uint32_t At(const CImage32& i, int x, int y) { return i.PixelGet(x, y).Value(); }

TEST(ViewCursor, SizesShownAndHidden) {
  struct Case {
    int size;
    bool show;
    bool showing;
    int width;
  };
  const Case cases[] = {{1, true, false, 1},    {2, true, true, 4},     {511, true, true, 513},
                        {512, true, false, 1},  {40, false, false, 1},  {0, true, false, 1},
                        {-5, true, false, 1}};
  for (const Case& c : cases) {
    ViewDoc d;
    d.view.UpdateBrushCursor(c.size, c.show);
    SCOPED_TRACE(c.size);
    EXPECT_EQ(d.view.BrushCursorShowing(), c.showing);
    EXPECT_EQ(d.view.cursorImage.Width(), c.width);
    EXPECT_EQ(d.view.cursorImage.Height(), c.width);
    if (!c.showing) {
      EXPECT_EQ(At(d.view.cursorImage, 0, 0), 0u);
    }
  }
}

TEST(ViewCursor, SameSizeIsNotRedrawn) {
  ViewDoc d;
  d.view.UpdateBrushCursor(20, true);
  d.view.cursorImage.PixelSet(0, 0, TBpp32::FromValue(0x12345678u));
  d.view.UpdateBrushCursor(20, true);
  EXPECT_EQ(At(d.view.cursorImage, 0, 0), 0x12345678u);
  d.view.UpdateBrushCursor(21, true);
  EXPECT_EQ(At(d.view.cursorImage, 0, 0), 0u);
  // Hidden and shown again at the old size: drawn anew.
  d.view.UpdateBrushCursor(20, true);
  d.view.cursorImage.PixelSet(0, 0, TBpp32::FromValue(0x12345678u));
  d.view.UpdateBrushCursor(600, true);
  d.view.UpdateBrushCursor(20, true);
  EXPECT_EQ(At(d.view.cursorImage, 0, 0), 0u);
}

// Up to radius 4: exactly the pixels of a black circle fill with a white one of radius r - 1
// over it; above: a white ring of radius trunc(r - 1) inside a black ring of radius trunc(r).
TEST(ViewCursor, SmallCursorIsTwoDiscsLargeIsTwoRings) {
  auto disc = [](CImage32& img, int cx, int cy, double r, uint32_t c) {
    CCircleInfo<TBpp32> info;
    info.color = TBpp32::FromValue(c);
    info.alpha = 255;
    FillCircle(&info, &img, CCirclePos{double(cx), double(cy), r});
  };
  for (const int size : {2, 5, 8}) {
    ViewDoc d;
    d.view.UpdateBrushCursor(size, true);
    CImage32 expect(size + 2, size + 2);
    expect.Fill(TBpp32{});
    disc(expect, size / 2, size / 2, size * 0.5, kBlack);
    disc(expect, size / 2, size / 2, size * 0.5 - 1.0, kWhite);
    SCOPED_TRACE(size);
    EXPECT_TRUE(d.view.cursorImage.IsSame(&expect));
  }
  // Size 8, radius 4: the centre is light and opaque, the rim dark.
  ViewDoc d8;
  d8.view.UpdateBrushCursor(8, true);
  EXPECT_EQ(At(d8.view.cursorImage, 4, 4), kWhite);
  for (const int size : {9, 10, 31, 200}) {
    ViewDoc d;
    d.view.UpdateBrushCursor(size, true);
    const int c = size / 2;
    const int outer = int(size * 0.5), inner = int(size * 0.5 - 1.0);
    CImage32 expect(size + 2, size + 2);
    expect.Fill(TBpp32{});
    DrawLineEllipse(&expect, c, c, inner, inner, TBpp32::FromValue(kWhite), 255);
    DrawLineEllipse(&expect, c, c, outer, outer, TBpp32::FromValue(kBlack), 255);
    SCOPED_TRACE(size);
    EXPECT_TRUE(d.view.cursorImage.IsSame(&expect));
    EXPECT_EQ(At(d.view.cursorImage, c, c), 0u);  // hollow
    EXPECT_EQ(At(d.view.cursorImage, c + outer, c), kBlack);
    EXPECT_EQ(At(d.view.cursorImage, c + inner, c), kWhite);
    EXPECT_EQ(At(d.view.cursorImage, c, c - outer), kBlack);
  }
}

struct CursorDoc : ViewDoc {
  CursorDoc() : ViewDoc(100, 100) {
    view.Resize(80, 60);
    view.View()->Fill(TBpp32::FromValue(0xFF336699u));
    view.ViewCache()->Fill(TBpp32::FromValue(0xFF00FF00u));  // stale
  }
  NRECT Queued() { return view.Dirty().Rect(view.ViewCache()); }
};

TEST(ViewCursor, DisplayedAtThePointerInTheCacheOnly) {
  CursorDoc d;
  d.view.UpdateBrushCursor(10, true);
  d.view.Event()->SetMousePos(30, 20);
  d.view.DisplayBrushSize(true, false, 0, 0);
  // First time: the whole display image copied, the cursor centred on the pointer.
  const CImage32& cache = *d.view.ViewCache();
  EXPECT_EQ(d.view.BrushCursorRect(), NRECT(24, 14, 12, 12));
  EXPECT_EQ(At(cache, 24 + 10, 14 + 5), kBlack);
  EXPECT_EQ(At(cache, 0, 0), 0xFF336699u);
  EXPECT_EQ(At(cache, 79, 59), 0xFF336699u);
  EXPECT_EQ(At(*d.view.View(), 34, 19), 0xFF336699u);  // the display image keeps no cursor
  EXPECT_FALSE(d.Queued().IsNull());

  // Then only around the old and new places: restored from the display image and queued.
  d.view.Dirty().Clear();
  d.view.ViewCache()->PixelSet(70, 50, TBpp32::FromValue(0xFF00FF00u));
  d.view.Event()->SetMousePos(40, 20);
  d.view.DisplayBrushSize(true, false, 0, 0);
  EXPECT_EQ(d.view.BrushCursorRect(), NRECT(34, 14, 12, 12));
  EXPECT_EQ(At(cache, 24, 19), 0xFF336699u);  // the old cursor's left rim, restored
  EXPECT_EQ(At(cache, 44, 19), kBlack);
  EXPECT_EQ(At(cache, 70, 50), 0xFF00FF00u);  // outside the area: untouched
  NRECT area(24, 14, 22, 12);
  area.Extend(2, 2);
  const NRECT q = d.Queued();
  EXPECT_LE(q.x, area.x);
  EXPECT_LE(q.y, area.y);
  EXPECT_GE(q.Right(), area.Right());
  EXPECT_GE(q.Bottom(), area.Bottom());
}

TEST(ViewCursor, SecondFainterCursorAtACanvasOffset) {
  CursorDoc d;
  d.Info().SetZoom(2.0);
  d.view.UpdateBrushCursor(10, true);
  d.view.Event()->SetMousePos(20, 20);
  d.view.DisplayBrushSize(true, true, 10, 5);
  const CImage32& cache = *d.view.ViewCache();
  // Rim pixel (x + 10, y + 5) of each: the first opaque black, the second half way.
  EXPECT_EQ(At(cache, 14 + 10, 14 + 5), kBlack);
  const TBpp32 faint = cache.PixelGet(34 + 10, 24 + 5);
  EXPECT_NEAR(faint.r, 0x33 / 2, 2);
  EXPECT_NEAR(faint.b, 0x99 / 2, 2);
  // `second` redraws the whole cache image and queues it all.
  EXPECT_EQ(At(cache, 79, 59), 0xFF336699u);
  EXPECT_EQ(d.Queued(), NRECT(0, 0, 80, 60));
}

TEST(ViewCursor, NothingWhileHiddenOrOutside) {
  for (const bool inside : {true, false}) {
    CursorDoc d;
    d.view.UpdateBrushCursor(inside ? 1 : 10, true);
    d.view.SetCursorInside(inside);
    d.view.Event()->SetMousePos(30, 20);
    d.view.DisplayBrushSize(true, false, 0, 0);
    EXPECT_EQ(At(*d.view.ViewCache(), 0, 0), 0xFF00FF00u);
    EXPECT_TRUE(d.Queued().IsNull());
    EXPECT_TRUE(d.view.BrushCursorRect().IsNull());
  }
}

TEST(ViewCursor, BrushSizePreviewAtTheCentre) {
  CursorDoc d;
  d.Info().SetZoom(0.5);
  d.view.DisplayBrushSize(40.0);  // radius 10 window pixels
  const CImage32& cache = *d.view.ViewCache();
  EXPECT_EQ(At(cache, 40 + 10, 30), kBlack);
  EXPECT_EQ(At(cache, 40 + 9, 30), kWhite);
  EXPECT_EQ(At(cache, 40, 30), 0xFF336699u);
  EXPECT_EQ(d.Queued(), NRECT(0, 0, 80, 60));
  // Under radius 2 only the copy; switched off, nothing at all.
  CursorDoc small;
  small.Info().SetZoom(0.5);
  small.view.DisplayBrushSize(7.0);
  EXPECT_TRUE(small.view.ViewCache()->IsSame(small.view.View()));
  CursorDoc off;
  off.engine.system->brushSizePreview = false;
  off.view.DisplayBrushSize(40.0);
  EXPECT_EQ(At(*off.view.ViewCache(), 0, 0), 0xFF00FF00u);
  EXPECT_TRUE(off.Queued().IsNull());
}

}  // namespace
}  // namespace kelm::view_test
