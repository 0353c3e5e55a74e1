// Liquify strokes drawn through the frame's window, with the tool picked on the tool window as a
// user picks it. The strokes add up to one open edit in which each stroke is its own undo step:
// the first Ctrl+Z takes back the second stroke alone, the next one the first, Ctrl+Y brings
// both back, and picking another tool finishes the edit as one more step. With the stroke
// worker off and on.
#include <QTest>
#include <QWindow>

#include <mutex>
#include <string>
#include <vector>

#include "app/windows/form_toolbar.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "kelm/base/dizov_globals.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/pen_fixture.h"

namespace app_test {
namespace {

constexpr int kPenButton = 0, kLiquifyButton = 4;  // places on the tool window

class LiquifyStrokes : public MdiFixture {
 protected:
  void TearDown() override {
    kelm::AM()->tool->SetBrushPen();
    MdiFixture::TearDown();
  }

  // A page whose every pixel differs from its neighbours, so that any move of paint shows.
  static TMDIChild* GradedPage() {
    TMDIChild* w = NewDoc(400, 300);
    if (w == nullptr) return nullptr;
    QCoreApplication::processEvents();
    w->Zoom(1.0);
    w->ac->View()->SetViewCenter();
    {
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      kelm::CDizovLayer* l = w->ac->Core()->ActiveLayer();
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
          l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u | uint32_t(x * 3 + (y << 10))));
      l->OnUpdate();
      l->UpdateBoundRect();
      w->ac->Core()->UpdateCopy();
    }
    w->UpdateViewDirty();
    QCoreApplication::processEvents();
    return w;
  }

  // A click on a button of the tool window, whose icons fill it from its top left corner.
  static void PickTool(int index) {
    QWindow* tools = FormToolbar->windowHandle();
    ASSERT_NE(tools, nullptr);
    const int cell = kelm::CDizov::MagInt(24);
    const QPoint at(cell * (index % TFormToolbar::kColumns) + cell / 2,
                    cell * (index / TFormToolbar::kColumns) + cell / 2);
    QTest::mouseClick(tools, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
  }

  // A left-button drag across the canvas (canvas coordinates), sent to the frame's window.
  static void Drag(TMDIChild* w, QPointF from, QPointF to) {
    QWindow* top = MainForm->windowHandle();
    auto onFrame = [w](QPointF p) { return w->Canvas->mapTo(MainForm, p.toPoint()); };
    QTest::mouseMove(top, onFrame(from));
    QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, onFrame(from));
    constexpr int kSteps = 20;
    for (int i = 1; i <= kSteps; ++i) QTest::mouseMove(top, onFrame(from + (to - from) * (double(i) / kSteps)), 8);
    QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, onFrame(to), 8);
  }

  static void CtrlKey(TMDIChild* w, Qt::Key key) {
    QTest::keyClick(MainForm->windowHandle(), key, Qt::ControlModifier);
    EXPECT_TRUE(Settle(w, 0));
  }

  static std::string NextCaption(kelm::CDizovUndo* undo) {
    const kelm::CUndoData* u = undo->NextUndo();
    return u != nullptr ? u->name : std::string();
  }
};

TEST_F(LiquifyStrokes, EachStrokeIsUndoneAndRedoneOnItsOwn) {
  for (bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "stroke worker on" : "stroke worker off");
    kelm::AM()->system->brushThread = worker;
    TMDIChild* w = GradedPage();
    ASSERT_NE(w, nullptr);
    PickTool(kLiquifyButton);
    ASSERT_TRUE(kelm::AM()->tool->IsBrushLiquify());
    kelm::CDizovUndo* undo = w->ac->Data()->Undo();
    const double cx = w->Canvas->width() / 2.0, cy = w->Canvas->height() / 2.0;
    std::vector<std::vector<uint32_t>> states = {LayerPixels(w)};
    Drag(w, {cx - 120, cy - 40}, {cx + 40, cy - 10});
    ASSERT_TRUE(Settle(w, 1));
    states.push_back(LayerPixels(w));
    // The second stroke crosses the first one's path.
    Drag(w, {cx + 100, cy + 60}, {cx - 20, cy - 30});
    ASSERT_TRUE(Settle(w, 2));
    states.push_back(LayerPixels(w));
    ASSERT_GT(Differing(states[1], states[0]), 1000) << "the first stroke moved no paint";
    ASSERT_GT(Differing(states[2], states[1]), 1000) << "the second stroke moved no paint";
    EXPECT_EQ(undo->count, 2) << "one step per stroke, the edit still open";
    EXPECT_EQ(NextCaption(undo), "Liquify");

    CtrlKey(w, Qt::Key_Z);
    EXPECT_EQ(Differing(LayerPixels(w), states[1]), 0) << "the first Ctrl+Z takes back the second stroke";
    CtrlKey(w, Qt::Key_Z);
    EXPECT_EQ(Differing(LayerPixels(w), states[0]), 0) << "the second Ctrl+Z takes back the first stroke";
    EXPECT_TRUE(undo->CanRedo());
    for (size_t k : {1, 2}) {
      CtrlKey(w, Qt::Key_Y);
      EXPECT_EQ(Differing(LayerPixels(w), states[k]), 0) << "Ctrl+Y to the state after stroke " << k;
    }
    EXPECT_FALSE(undo->CanRedo());

    // Another tool finishes the edit as one step and keeps its result.
    PickTool(kPenButton);
    ASSERT_TRUE(kelm::AM()->tool->IsBrushPen());
    EXPECT_EQ(undo->count, 3);
    EXPECT_EQ(NextCaption(undo), "Liquify Done");
    EXPECT_EQ(Differing(LayerPixels(w), states[2]), 0);
    CloseAll();
  }
}

}  // namespace
}  // namespace app_test
