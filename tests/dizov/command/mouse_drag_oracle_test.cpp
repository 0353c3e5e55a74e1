// Mouse drags on a canvas with the commands installed: the selection each shape tool leaves
// against what QPainter fills for the same shape on a QImage, and fill and move drags as one
// undo step each.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <functional>
#include <vector>

#include "dizov/command/command_install.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/view/view_info.h"
#include "tests/dizov/command/select_doc.h"

namespace kelm {
namespace {

using namespace select_test;
using DragOracleV = CVector2<double>;

constexpr int kDragOracleW = 100, kDragOracleH = 80;

class MouseDragOracle : public ::testing::Test {
 protected:
  // The 300 x 200 client area is larger than the 100 x 80 image at zoom 1, so the whole image fits
  // in the view. The mask can hold partial edge values with selectAA on, which is why the
  // comparison later cuts at 128.
  void SetUp() override {
    InstallDizovCommands();
    d.canvas->OnResize(300, 200);
    d.ev->view->Info()->SetZoom(1.0);
    d.Control().selectAA = true;
  }
  // Test points are written in image pixels, while the mouse handlers take client coordinates;
  // converting through the view keeps the cases independent of where it places the image.
  DragOracleV Client(DragOracleV image) const {
    DragOracleV c;
    d.ev->view->ImageToClient(image.x, image.y, &c.x, &c.y);
    return c;
  }
  void Press(DragOracleV image) {
    const DragOracleV c = Client(image);
    d.ev->OnMouseHover(c.x, c.y, true);
    d.ev->OnMouseDown(1, c.x, c.y, 1.0);
  }
  // The pointer is moved to the end point before the button goes up, and the result is the flag
  // word of OnMouseUp.
  int Release(DragOracleV image) {
    const DragOracleV c = Client(image);
    d.ev->OnMouseHover(c.x, c.y, true);
    d.ev->OnMouseMove(1, c.x, c.y, 1.0);
    return d.ev->OnMouseUp(1, c.x, c.y, 0);
  }

  SelectDoc d{kDragOracleW, kDragOracleH};
};

TEST_F(MouseDragOracle, SelectionsMatchQPainter) {
  struct Case {
    const char* what;
    void (*tool)(CDizovTool&);
    std::vector<DragOracleV> points;  // a drag from the first to the second, or polygon clicks
    std::function<void(QPainter&)> paint;
  };
  const Case cases[] = {
      {"rectangle", [](CDizovTool& t) { t.SetSelectRect(); }, {{12, 9}, {71, 52}},
       [](QPainter& p) { p.drawRect(QRectF(12, 9, 59, 43)); }},
      {"ellipse", [](CDizovTool& t) { t.SetSelectEllipse(); }, {{8, 6}, {90, 70}},
       [](QPainter& p) { p.drawEllipse(QRectF(8, 6, 82, 64)); }},
      {"polygon", [](CDizovTool& t) { t.SetSelectPolygon(); }, {{10, 10}, {85, 20}, {60, 72}, {15, 50}},
       [](QPainter& p) {
         p.drawPolygon(QPolygonF({QPointF(10, 10), QPointF(85, 20), QPointF(60, 72), QPointF(15, 50)}));
       }},
  };
  for (const Case& c : cases) {
    d.e->tool->SetSelectRect();
    // Drops the previous case's selection, so the mask compared below comes from this case's shape
    // alone.
    command::EventSelectDeselect(d.ev);
    c.tool(*d.e->tool);
    if (d.e->tool->IsSelectPolygon()) {
      for (const DragOracleV& p : c.points) {
        Press(p);
        Release(p);
      }
      // Clicks only add corners; the selection is made when the polygon is finished.
      d.ev->FinishPolygon();
    } else {
      Press(c.points[0]);
      Release(c.points[1]);
    }
    QImage oracle(kDragOracleW, kDragOracleH, QImage::Format_Grayscale8);
    oracle.fill(0);
    {
      // Coverage at half or more counts as inside, on both sides.
      QPainter p(&oracle);
      p.setRenderHint(QPainter::Antialiasing);
      // Qt's default pen would stroke a black outline over the white fill and shrink the shape.
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      // The painter is destroyed at the end of this block, so drawing is complete before the
      // pixels are read.
      c.paint(p);
    }
    int agree = 0, inside = 0;
    for (int y = 0; y < kDragOracleH; ++y) {
      for (int x = 0; x < kDragOracleW; ++x) {
        const bool ours = d.Mask().PixelGet(x, y).v >= 128;
        const bool theirs = oracle.pixelColor(x, y).value() >= 128;
        agree += ours == theirs ? 1 : 0;
        inside += theirs ? 1 : 0;
      }
    }
    // Keeps the agreement from being won by two nearly empty images: the rectangle covers 59 * 43
    // = 2537 pixels, above the required 2000.
    EXPECT_GT(inside, kDragOracleW * kDragOracleH / 4) << c.what;
    // Of 8000 pixels, 7920 must agree, which leaves 80 for differences in edge rounding.
    EXPECT_GE(agree * 100, kDragOracleW * kDragOracleH * 99) << c.what << ": " << agree;
  }
}

TEST_F(MouseDragOracle, FillDragIsOneUndoStep) {
  d.e->tool->SetFillRect();
  const int before = d.Steps();
  Press({10, 10});
  // Both bits of 0x81 must be set; other bits may be set as well.
  EXPECT_EQ(Release({40, 30}) & 0x81, 0x81);
  EXPECT_EQ(d.Steps(), before + 1);
  EXPECT_EQ(d.LastCaption(), "Fill Shape (Layer)");
}

TEST_F(MouseDragOracle, LayerMoveDragIsOneUndoStep) {
  // An empty layer does not move: give it content first.
  d.e->tool->SetFillRect();
  Press({10, 10});
  Release({30, 20});
  d.e->tool->SetMove();
  d.Control().moveUndo = true;
  // Counted after the fill, so the one expected step is the move's.
  const int before = d.Steps();
  Press({10, 10});
  Release({17, 14});
  EXPECT_EQ(d.Steps(), before + 1);
  EXPECT_EQ(d.LastCaption(), "Move Layer");
  EXPECT_FALSE(d.ev->LayerMoving());
  // The temporary drag offset must be back at zero once the move is done.
  EXPECT_EQ(d.e->ActiveLayer()->MovingX(), 0);
}

}  // namespace
}  // namespace kelm
