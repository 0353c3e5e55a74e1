// The page panel drawn into its own image and probed pixel by pixel: rows like an open book on
// both binding sides, spreads, placeholders, the current page, scrolling; and the pointer:
// picking, dragging pages into a new order, double clicks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/project_view.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {
namespace {

// A panel of 400 x 300 pixels at interface scale 1 over count empty pages.
class ProjectPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef VELMIO_FONTS_CONF
    setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
#endif
    oldMag_ = CDizov::UIMag();
    CDizov::SetUIMag(1.0);
    p_.Initialize(&bar_, 5);
  }
  void TearDown() override { CDizov::SetUIMag(oldMag_); }

  void Make(int count, int begin, int dir) {
    p_.InitProject();
    p_.SetPageNum(count);
    p_.SetPageBegin(begin);
    p_.SetPageDir(dir);
    CImage32 white(64, 64);
    white.Fill(TBpp32::FromValue(0xFFFFFFFFu));
    for (int i = 0; i < count; ++i) {
      p_.pages[size_t(i)].filename = L"p" + std::to_wstring(i);
      p_.SetThumbnail(&p_.pages[size_t(i)], &white);
    }
    p_.current = -1;
    p_.OnResize(400, 300);
  }

  void Draw() {
    shown_ = 0;
    p_.UpdateView([this](const CImageViewWin32& view, int x, int y) {
      ++shown_;
      EXPECT_EQ(&view, &p_.View());
      EXPECT_EQ(x, 0);
      EXPECT_EQ(y, 5);
    });
    EXPECT_EQ(shown_, 1);
  }

  uint32_t At(int x, int y) const { return p_.View().PixelGet(x, y).Value(); }
  // The middle of a page's picture.
  int MidX(int i) const { return p_.pages[size_t(i)].rect.x + p_.pages[size_t(i)].rect.width / 2; }
  int MidY(int i) const { return p_.pages[size_t(i)].rect.y + p_.pages[size_t(i)].rect.height / 2; }

  double oldMag_ = 1.0;
  CScrollBarValue bar_;
  CDizovProjectView p_;
  int shown_ = 0;
};

// Blend of c over the background at opacity o, as one pixel of an image computes it.
uint32_t ProjectPanelOver(TBpp32 background, TBpp32 c, int o) {
  CImage32 one(1, 1);
  one.Fill(background);
  one.PixelSet(0, 0, c, static_cast<unsigned char>(o));
  return one.PixelGet(0, 0).Value();
}

TEST_F(ProjectPanelTest, RowsLikeAnOpenBookOnBothBindings) {
  // Pages without files show placeholders of the page's proportions; page files are not read.
  for (int dir : {0, 1}) {
    SCOPED_TRACE(dir);
    Make(3, 1, dir);
    for (CDizovPage& page : p_.pages) page.filename.clear();
    Draw();
    const int cx = 200, R = 70, s = int(70 * 0.92);
    const NRECT r0 = p_.pages[0].rect, r1 = p_.pages[1].rect, r2 = p_.pages[2].rect;
    ASSERT_EQ(r0.width, s);
    ASSERT_EQ(r0.height, s);
    // Page 1 alone in row 0, pages 2 and 3 in row 1; odd numbers left with the binding right.
    EXPECT_EQ(r0.y, R / 2 - s / 2);
    EXPECT_EQ(r1.y, R + R / 2 - s / 2);
    EXPECT_EQ(r2.y, r1.y);
    if (dir == 0) {
      EXPECT_EQ(r0.x, cx - 3 - s);
      EXPECT_EQ(r1.x, cx + 4);
      EXPECT_EQ(r2.x, cx - 3 - s);
    } else {
      EXPECT_EQ(r0.x, cx + 4);
      EXPECT_EQ(r1.x, cx - 3 - s);
      EXPECT_EQ(r2.x, cx + 4);
    }
    // Placeholder: black border, checkerboard inside (a period of 8 pixels at scale 1).
    EXPECT_EQ(At(r0.x, r0.y), 0xFF000000u);
    EXPECT_EQ(At(r0.x + 1, r0.y + 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(r0.x + 5, r0.y + 1), 0xFFE8E8E8u);
    EXPECT_EQ(At(r0.x + 9, r0.y + 1), 0xFFFFFFFFu);
    // Row bands: the list background outlined in black, the outside below the last row.
    const uint32_t bg = CDizovUI::ListBG().Value();
    EXPECT_EQ(At(5, 10), bg);
    EXPECT_EQ(At(0, 10), 0xFF000000u);
    EXPECT_EQ(At(399, 10), 0xFF000000u);
    EXPECT_EQ(At(5, 0), 0xFF000000u);
    EXPECT_EQ(At(5, R - 1), 0xFF000000u);
    EXPECT_EQ(At(5, R), 0xFF000000u);
    EXPECT_EQ(At(5, R + 1), bg);
    EXPECT_EQ(At(5, 2 * R + 5), CDizovUI::ListOutside().Value());
    // Three ticks on the binding after pages 1 and 3 (the odd ones), at the centre and at
    // 0.35 of the picture's height above and below it.
    const uint32_t tick = ProjectPanelOver(CDizovUI::ListBG(), CDizovUI::ListText(), 128);
    for (int row : {0, 1}) {
      const int cy = row * R + R / 2;
      for (int c : {cy, cy - int(0.35 * s), cy + int(0.35 * s)}) {
        EXPECT_EQ(At(cx, c - 3), tick) << row << " " << c;
        EXPECT_EQ(At(cx, c + 3), tick) << row << " " << c;
        EXPECT_EQ(At(cx, c + 4), bg) << row << " " << c;
      }
    }
  }
}

TEST_F(ProjectPanelTest, PlaceholdersKeepThePagesProportions) {
  struct Case {
    double w, h;
    int pw, ph;
  };
  for (const Case& c : {Case{1200, 800, 64, 42}, Case{800, 1200, 42, 64}, Case{1024, 1024, 64, 64},
                        Case{32760, 1, 64, 1}}) {
    Make(1, 1, 0);
    p_.pages[0].filename.clear();
    p_.width = c.w;
    p_.height = c.h;
    CImage32 picture;
    p_.GetPageThumb(0, &picture);
    EXPECT_EQ(picture.Width(), c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(picture.Height(), c.ph) << c.w << "x" << c.h;
  }
  // A page with a file shows its fitted thumbnail, framed.
  CImage32 source(30, 20);
  source.Fill(TBpp32::FromValue(0xFF336699u));
  p_.SetThumbnail(&p_.pages[0], &source);
  p_.pages[0].filename = L"x.vlp";
  CImage32 picture;
  p_.GetPageThumb(0, &picture);
  EXPECT_EQ(picture.Width(), 64);
  EXPECT_EQ(picture.Height(), 42);
  EXPECT_EQ(picture.PixelGet(0, 0).Value(), 0xFF000000u);
  EXPECT_EQ(picture.PixelGet(30, 20).Value(), 0xFF336699u);
  // Outside the list nothing is touched.
  p_.GetPageThumb(5, &picture);
  EXPECT_EQ(picture.Width(), 64);
}

TEST_F(ProjectPanelTest, SpreadsShowBothNumbersAndCrossOutTheirOtherHalf) {
  struct Case {
    int dir;
    const wchar_t* label;
  };
  for (const Case& c : {Case{0, L"3/2"}, Case{1, L"2/3"}}) {
    Make(3, 1, c.dir);
    p_.pages[1].spread = true;
    for (CDizovPage& page : p_.pages) page.comic = true;
    EXPECT_EQ(p_.PageLabel(0), L"1");
    EXPECT_EQ(p_.PageLabel(1), c.label);
    EXPECT_EQ(p_.PageLabel(2), L"");
    Draw();
    const NRECT r = p_.pages[2].rect;
    ASSERT_GT(r.width, 4);
    // Two red diagonals over a darkened picture.
    EXPECT_EQ(At(r.x + 1, r.y + 1), 0xFFFF0000u);
    EXPECT_EQ(At(r.x + 2, r.y + 1), 0xFFFF0000u);  // drawn twice: a square picture steps right
    EXPECT_EQ(At(r.x + r.width - 2, r.y + 1), 0xFFFF0000u);
    EXPECT_EQ(At(r.x + r.width / 2, r.y + r.height / 2), 0xFFFF0000u);
    const uint32_t dark = ProjectPanelOver(TBpp32::FromValue(0xFFFFFFFFu), TBpp32::FromValue(0xFF000000u), 32);
    EXPECT_EQ(At(r.x + 1, r.y + r.height / 2 - 8), dark);
    // The flagged page is drawn as it is.
    const NRECT f = p_.pages[1].rect;
    EXPECT_EQ(At(f.x + 1, f.y + 1), 0xFFFFFFFFu);
  }
  // A number past 99 and an even first number.
  Make(2, 100, 0);
  p_.pages[0].spread = true;
  EXPECT_EQ(p_.PageLabel(0), L"101/100");
  EXPECT_EQ(p_.PageLabel(1), L"");
}

TEST_F(ProjectPanelTest, LabelColoursTellWhyANumberIsMissing) {
  const uint32_t red = 0xFFFF0000u;
  const uint32_t text = CDizovUI::ListText().Value(), text2 = CDizovUI::ListText2().Value();
  struct Case {
    const char* what;
    bool file, comic, nombre, disabled;
    int pos;
    uint32_t colour;
  };
  const Case cases[] = {
      {"plain page with a comic object", true, true, true, false, -1, text},
      {"no comic object while numbering is on", true, false, true, false, -1, red},
      {"no comic object, numbering off", true, false, false, false, -1, text},
      {"an empty page", false, false, true, false, -1, text},
      {"hidden number", true, true, true, false, 3, red},
      {"number disabled wins", true, false, true, true, 3, text2},
  };
  for (const Case& c : cases) {
    Make(1, 1, 0);
    CDizovPage& page = p_.pages[0];
    if (!c.file) page.filename.clear();
    page.comic = c.comic;
    page.nombreDisabled = c.disabled;
    page.nombrePos = c.pos;
    p_.SetNombre(c.nombre);
    EXPECT_EQ(p_.PageLabelColour(0).Value(), c.colour) << c.what;
  }
}

TEST_F(ProjectPanelTest, CurrentPageFrameHoverAndScroll) {
  Make(5, 1, 0);
  p_.current = 1;
  Draw();
  const NRECT r = p_.pages[1].rect;
  const uint32_t frame = UIColorHighlight3().Value();
  EXPECT_EQ(At(r.x - 1, r.y - 1), frame);
  EXPECT_EQ(At(r.x + 1, r.y + 1), frame);  // three rings at scale 1
  EXPECT_EQ(At(r.x + r.width, r.y + r.height), frame);
  EXPECT_EQ(At(r.x + 3, r.y + 3), 0xFFFFFFFFu);
  // The page under the pointer is tinted, unless it is the current one.
  p_.OnMouseMove(MidX(2), MidY(2));
  EXPECT_EQ(p_.hover, 2);
  const NRECT h = p_.pages[2].rect;
  Draw();
  EXPECT_EQ(At(h.x + 2, h.y + 2),
            ProjectPanelOver(TBpp32::FromValue(0xFFFFFFFFu), UIColorHighlight(), 64));

  // Three rows of 70 in a panel 100 high: the bar covers them, and scrolling by a row leaves
  // the first row undrawn (its page gets no rectangle and cannot be hit).
  p_.OnResize(400, 100);
  EXPECT_EQ(p_.View().Height(), 100);
  EXPECT_EQ(bar_.max, 3 * 70);
  EXPECT_EQ(bar_.page, 101);
  bar_.SetPosition(70);
  EXPECT_EQ(p_.BarPos(), 70);
  Draw();
  EXPECT_EQ(p_.pages[0].rect, NRECT());
  EXPECT_EQ(p_.pages[1].rect.y, 70 / 2 - p_.pages[1].rect.height / 2);
  EXPECT_EQ(p_.pages[4].rect.y, 70 + 70 / 2 - p_.pages[4].rect.height / 2);  // row 2 is inside
  p_.OnMouseMove(5, 5);
  EXPECT_EQ(p_.hover, -1);
}

TEST_F(ProjectPanelTest, NoPagesShowOnlyTheOutside) {
  Make(0, 1, 0);
  Draw();
  const uint32_t outside = CDizovUI::ListOutside().Value();
  for (int y = 0; y < 300; y += 7) {
    for (int x = 0; x < 400; x += 7) ASSERT_EQ(At(x, y), outside) << x << "," << y;
  }
}

TEST_F(ProjectPanelTest, DraggingMovesAPage) {
  struct Case {
    const char* what;
    int from;
    int to;  // page under the release; -1 over empty space
    std::vector<std::wstring> order;
    int current;
    bool changed;
  };
  const Case cases[] = {
      {"first onto third", 0, 2, {L"p1", L"p2", L"p0", L"p3"}, 2, true},
      {"last onto first", 3, 0, {L"p3", L"p0", L"p1", L"p2"}, 0, true},
      {"onto empty space", 0, -1, {L"p0", L"p1", L"p2", L"p3"}, 0, false},
      {"back onto itself", 1, 1, {L"p0", L"p1", L"p2", L"p3"}, 1, false},
  };
  for (const Case& c : cases) {
    Make(4, 1, 0);
    Draw();
    p_.OnMouseMove(MidX(c.from), MidY(c.from));
    p_.OnMouseDown(nullptr, MidX(c.from), MidY(c.from));
    EXPECT_EQ(p_.current, c.from) << c.what;
    EXPECT_EQ(p_.dragSource, c.from) << c.what;
    // Away over empty space first: the drag starts, and stays when the pointer comes back.
    p_.OnMouseMove(2, 2);
    EXPECT_TRUE(p_.dragging) << c.what;
    const int x = c.to == -1 ? 2 : MidX(c.to), y = c.to == -1 ? 2 : MidY(c.to);
    p_.OnMouseMove(x, y);
    EXPECT_TRUE(p_.dragging) << c.what;
    Draw();
    bool changed = !c.changed;
    p_.OnMouseUp(x, y, &changed);
    std::vector<std::wstring> order;
    for (const CDizovPage& page : p_.pages) order.push_back(page.filename);
    EXPECT_EQ(order, c.order) << c.what;
    EXPECT_EQ(p_.current, c.current) << c.what;
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_FALSE(p_.dragging || p_.pressed) << c.what;
    EXPECT_EQ(p_.dragSource, -1) << c.what;
  }
}

TEST_F(ProjectPanelTest, DragShowsThePageAtThePointer) {
  Make(4, 1, 0);
  for (CDizovPage& page : p_.pages) {
    CImage32 source(10, 10);
    source.Fill(TBpp32::FromValue(0xFF204080u));
    p_.SetThumbnail(&page, &source);
  }
  Draw();
  const NRECT source = p_.pages[0].rect, target = p_.pages[2].rect;
  p_.OnMouseMove(MidX(0), MidY(0));
  p_.OnMouseDown(nullptr, MidX(0), MidY(0));
  // Over empty space: the page half-transparent at the pointer, its own place at 128.
  p_.OnMouseMove(30, 20);
  Draw();
  const TBpp32 blue = TBpp32::FromValue(0xFF204080u);
  EXPECT_EQ(At(30, 20), ProjectPanelOver(CDizovUI::ListBG(), blue, 128));
  EXPECT_EQ(At(source.x + 5, source.y + 5), ProjectPanelOver(CDizovUI::ListBG(), blue, 128));
  // Over another page: that page at 96, the dragged one opaque on a shadow that falls on the
  // page beside it.
  p_.OnMouseMove(MidX(2) + 20, MidY(2) + 20);
  EXPECT_EQ(p_.hover, 2);
  Draw();
  EXPECT_EQ(At(MidX(2) + 20, MidY(2) + 20), blue.Value());
  EXPECT_EQ(At(target.x + 2, target.y + 2), ProjectPanelOver(CDizovUI::ListBG(), blue, 96));
  EXPECT_EQ(At(target.x + 85, target.y + 40), ProjectPanelOver(blue, TBpp32::FromValue(0xFF000000u), 96));
}

TEST_F(ProjectPanelTest, DoubleClickOpensAndCancelsTheDrag) {
  Make(3, 1, 0);
  Draw();
  p_.OnMouseMove(MidX(1), MidY(1));
  p_.OnMouseDown(nullptr, MidX(1), MidY(1));
  EXPECT_EQ(p_.OnDoubleClick(), 1);
  // The next move ends what the double click's press began.
  p_.OnMouseMove(MidX(2), MidY(2));
  EXPECT_FALSE(p_.dragging);
  EXPECT_EQ(p_.dragSource, -1);
  bool changed = true;
  p_.OnMouseUp(MidX(2), MidY(2), &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(p_.pages[1].filename, L"p1");
  // Over no page a double click names none.
  p_.OnMouseMove(1, 299);
  EXPECT_EQ(p_.OnDoubleClick(), -1);
  p_.ResetMousePos();
  EXPECT_EQ(p_.hover, -1);
  EXPECT_EQ(p_.mouseX, -1);
}

}  // namespace
}  // namespace kelm
