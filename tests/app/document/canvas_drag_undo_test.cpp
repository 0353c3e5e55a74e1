// Drags by real mouse events on a document window's canvas, through its input router to the
// installed commands: a rectangle fill, a layer move and a material turn each leave one undo
// step, and undo puts back what was there before.
#include <QCheckBox>

#include <string>

#include "app/windows/control/form_control.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view_aux.h"
#include "kelm/image/img_32.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

class CanvasDragUndo : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    w = NewDoc(100, 80);
    ASSERT_NE(w, nullptr);
    e = w->ac->Core();
    undo = w->ac->Data()->Undo();
    w->ac->View()->Info()->SetZoom(1.0);
    savedMoveUndo = FormControl->CheckBoxMoveUndo->isChecked();
  }
  void TearDown() override {
    kelm::AM()->tool->SetBrushPen();
    FormControl->CheckBoxMoveUndo->setChecked(savedMoveUndo);
    MdiFixture::TearDown();
  }
  // Canvas widget coordinates of an image point.
  QPointF At(double x, double y) const {
    double cx = 0, cy = 0;
    w->ac->View()->ImageToClient(x, y, &cx, &cy);
    const double r = w->Canvas->devicePixelRatioF();
    return QPointF(cx / r, cy / r);
  }
  // A left-button drag along the points, in widget coordinates.
  void Drag(std::initializer_list<QPointF> path) {
    const QPointF* p = path.begin();
    Mouse(w->Canvas, QEvent::MouseMove, p->x(), p->y(), Qt::NoButton, Qt::NoButton);
    Mouse(w->Canvas, QEvent::MouseButtonPress, p->x(), p->y(), Qt::LeftButton, Qt::LeftButton);
    for (++p; p != path.end(); ++p) Mouse(w->Canvas, QEvent::MouseMove, p->x(), p->y(), Qt::NoButton, Qt::LeftButton);
    --p;
    Mouse(w->Canvas, QEvent::MouseButtonRelease, p->x(), p->y(), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
  }
  int Steps() const { return undo->count + undo->redoOffset; }
  std::string LastCaption() {
    kelm::CUndoData* u = undo->NextUndo();
    return u != nullptr ? u->name : std::string();
  }
  uint32_t Pixel(int x, int y) { return e->ActiveLayer()->img32.PixelGet(x, y).Value(); }

  TMDIChild* w = nullptr;
  kelm::CDizovEngine* e = nullptr;
  kelm::CDizovUndo* undo = nullptr;
  bool savedMoveUndo = false;
};

TEST_F(CanvasDragUndo, RectangleFillAndLayerMove) {
  const uint32_t paper = Pixel(20, 15);
  kelm::AM()->tool->SetFillRect();
  int before = Steps();
  Drag({At(10, 10), At(25, 18), At(40, 30)});
  ASSERT_EQ(Steps(), before + 1);
  EXPECT_EQ(LastCaption(), "Fill Shape (Layer)");
  const uint32_t filled = Pixel(20, 15);
  EXPECT_NE(filled, paper);
  EXPECT_EQ(Pixel(45, 35), paper);

  kelm::AM()->tool->SetMove();
  FormControl->CheckBoxMoveUndo->setChecked(true);  // commit each drag
  // The option reaches the tools at the tool window's next update tick.
  ASSERT_TRUE(WaitUntil([] { return bool(kelm::AM()->control->moveUndo); }));
  before = Steps();
  Drag({At(20, 15), At(30, 20), At(35, 25)});
  ASSERT_EQ(Steps(), before + 1);
  EXPECT_EQ(LastCaption(), "Move Layer");
  EXPECT_EQ(Pixel(45, 35), filled);  // (30, 25) moved by (15, 10)
  EXPECT_FALSE(w->ac->Event()->LayerMoving());

  w->ac->OnUndo();
  EXPECT_EQ(Pixel(45, 35), paper);
  EXPECT_EQ(Pixel(20, 15), filled);
  w->ac->OnUndo();
  EXPECT_EQ(Pixel(20, 15), paper);
}

TEST_F(CanvasDragUndo, MaterialTurnIsOneStep) {
  kelm::CDizovLayerOverlay& o = e->ActiveLayer()->Overlay();
  kelm::CImage32 picture(10, 10);
  picture.Fill(kelm::TBpp32::FromValue(0xFF336699u));
  kelm::CDizovLayerOverlayProp place;
  place.SetImg(50, 30, 1, 1, 0);
  o.AddImg(picture, place, false);
  kelm::AM()->tool->SetPathVertex();
  w->ac->View()->UpdateAux();
  const kelm::NRECT bar = w->ac->View()->Aux()->paletteRect;
  ASSERT_GT(bar.height, 0);
  const double r = w->Canvas->devicePixelRatioF();
  const QPointF cell0((bar.x + bar.height / 2) / r, (bar.y + bar.height / 2) / r);
  const QPointF c = At(50, 30);
  const int before = Steps();
  // A quarter turn about the picture's centre.
  Drag({cell0, c + QPointF(40, 0), c + QPointF(0, 40)});
  ASSERT_EQ(Steps(), before + 1);
  EXPECT_EQ(LastCaption(), "Rot Material");
  EXPECT_NE(o.Material(0)->rot, 0.0);
  w->ac->OnUndo();
  EXPECT_EQ(o.Material(0)->rot, 0.0);
  EXPECT_EQ(o.Material(0)->x, 50.0);
}

}  // namespace
}  // namespace app_test
