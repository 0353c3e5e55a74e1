// Picking a brush in the brush window with real mouse presses: the row becomes the editing
// state's brush and the view's brush cursor, the next stroke is drawn with its width, and a
// built-in tip brush loads its tip.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "tests/app/mdi_child_fixture.h"
#include "kelm/base/sys.h"
#include "dizov/model/layer.h"

namespace app_test {
namespace {

using PickTile32 = kelm::CImageTile<kelm::CImage32, 128>;

// A stroke seeds the brush's random numbers from the clock, and a scatter brush places its dabs
// by them: on the real clock about one stroke in sixty leaves the measured column untouched. A
// clock held still makes every run draw the same dabs.
class PickFixedClock {
 public:
  PickFixedClock() { old_ = kelm::SetTickSource([]() -> uint64_t { return 1000; }); }
  ~PickFixedClock() { kelm::SetTickSource(old_); }
  PickFixedClock(const PickFixedClock&) = delete;
  PickFixedClock& operator=(const PickFixedClock&) = delete;

 private:
  kelm::TTickSource old_ = nullptr;
};

// Presses and releases the left button on brush row i of the brush window.
void PickRow(int i) {
  kelm::CDizovBrushListView& v = *FormBrush->listView;
  const int row = v.IndexToOrder(i);
  ASSERT_GE(row, 0);
  const double x = 30, y = v.Top() + row * v.HL() + v.HL() / 2.0 - v.BarPos();
  Mouse(FormBrush, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  Mouse(FormBrush, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

// The height of the changed band in the canvas's middle column after a level stroke.
int PickStrokeHeight(TMDIChild* w) {
  kelm::CDizovEngine* e = w->ac->Core();
  const PickTile32& img = e->ActiveLayer()->img32;
  std::vector<uint32_t> before;
  for (int y = 0; y < 300; ++y) before.push_back(img.PixelGet(200, y).Value());
  const int steps = w->ac->Data()->Undo()->count;
  const PickFixedClock clock;
  const double cx = w->Canvas->width() / 2.0, cy = w->Canvas->height() / 2.0;
  Mouse(w->Canvas, QEvent::MouseButtonPress, cx - 80, cy, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 16; ++i) Mouse(w->Canvas, QEvent::MouseMove, cx - 80 + 10 * i, cy, Qt::NoButton, Qt::LeftButton);
  Mouse(w->Canvas, QEvent::MouseButtonRelease, cx + 80, cy, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(Settle(w, steps + 1));
  int changed = 0;
  for (int y = 0; y < 300; ++y) changed += img.PixelGet(200, y).Value() != before[size_t(y)] ? 1 : 0;
  return changed;
}

using BrushPick = MdiFixture;

TEST_F(BrushPick, AClickedRowBecomesTheBrushOfTheNextStroke) {
  TMDIChild* w = NewDoc(400, 300);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  w->Zoom(1.0);
  w->ac->View()->SetViewCenter();
  FormBrush->show();
  FormBrush->resize(220, 600);
  QCoreApplication::processEvents();
  // Two pens that differ only in size.
  std::vector<kelm::CBrushInfo>& list = FormBrush->brushList;
  ASSERT_GE(list.size(), 5u);
  list[3] = list[0];
  list[4] = list[0];
  list[3].SetStatus(4, false, false, 0);
  list[3].SetSize(4, true);
  list[4].SetStatus(30, false, false, 0);
  list[4].SetSize(30, true);
  FormBrush->FormResize(FormBrush);

  struct Case {
    int row;
    int minHeight, maxHeight;
  };
  const Case cases[] = {{3, 2, 7}, {4, 26, 34}};
  for (const Case& c : cases) {
    PickRow(c.row);
    EXPECT_EQ(FormBrush->brushIndex, c.row);
    EXPECT_EQ(kelm::AM()->control->BrushInfo(), &list[size_t(c.row)]) << c.row;
    EXPECT_EQ(w->ac->View()->CurrentBrush(), &list[size_t(c.row)]) << c.row;
    const int h = PickStrokeHeight(w);
    EXPECT_GE(h, c.minHeight) << c.row;
    EXPECT_LE(h, c.maxHeight) << c.row;
  }

  // A built-in tip brush loads its tip into the shared material when picked.
  size_t flower = 0;
  while (flower < list.size() && list[flower].unified.stroke[0].tips[0].File() != L"bb_flower.png") ++flower;
  ASSERT_LT(flower, list.size());
  kelm::AM()->control->brushResource.materials[0].Clear();
  PickRow(int(flower));
  EXPECT_EQ(kelm::AM()->control->BrushInfo(), &list[flower]);
  EXPECT_GT(kelm::AM()->control->brushResource.materials[0].Num(), 0);
  EXPECT_GT(PickStrokeHeight(w), 0);

  // The eraser list keeps its own active entry while the brush list shows, and back.
  FormBrush->SetBrushView(1);
  PickRow(2);
  EXPECT_EQ(FormBrush->eraserIndex, 2);
  FormBrush->SetBrushView(0);
  EXPECT_EQ(FormBrush->brushIndex, int(flower));
  FormBrush->OnNextBrush();
  EXPECT_EQ(FormBrush->brushIndex, int(flower) + 1);
  EXPECT_EQ(kelm::AM()->control->BrushInfo(), &list[flower + 1]);
  FormBrush->OnPrevBrush();
  EXPECT_EQ(FormBrush->brushIndex, int(flower));
  EXPECT_EQ(FormBrush->eraserIndex, 2);
}

}  // namespace
}  // namespace app_test
