// The tool options' timed update while the stroke worker draws: the brush parameter sets the
// worker reads are left alone until no stroke draws, and the next tick catches up; plain option
// values go through at once. The snap bar takes no presses meanwhile, and a pattern picked
// meanwhile is loaded after the stroke.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/form_align.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_texture_property.h"
#include "app/windows/form_toolbar.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/base/file.h"
#include "kelm/image/texture_record.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/ui/texture_list_view.h"
#include "platform/surface_widget.h"
#include "tests/app/pen_fixture.h"

namespace app_test {
namespace {

class ToolOptionsStroke : public PenFixture {
 protected:
  // A document drawn on by the stroke worker; null when it has no worker.
  TMDIChild* WorkerDoc() {
    kelm::AM()->system->tabletAPI = 1;
    kelm::AM()->system->brushThread = true;
    TMDIChild* w = Doc();
    return w != nullptr && w->thread != nullptr ? w : nullptr;
  }
  // A pen stroke that the worker is drawing on return, and its end.
  bool BeginWorkerStroke(TMDIChild* w) {
    path_ = PenPath(w->Canvas, 20);
    Proximity(true);
    PenEvent(w->Canvas, QEvent::TabletPress, path_[0], 0.6);
    for (size_t i = 1; i < 8; ++i) PenEvent(w->Canvas, QEvent::TabletMove, path_[i], 0.6);
    return WaitUntil([w] { return w->thread->Brushing(); });
  }
  bool EndWorkerStroke(TMDIChild* w) {
    PenEvent(w->Canvas, QEvent::TabletRelease, path_[8], 0.0);
    return Settle(w, 1) && WaitUntil([w] { return !w->thread->Brushing(); });
  }
  std::vector<QPointF> path_;

  // The snapping state belongs to the process: a ruler left chosen would bend the next test's
  // strokes.
  void TearDown() override {
    *kelm::AM()->align = kelm::CDizovAlign();
    PenFixture::TearDown();
  }
};

struct ToolOptStrokeSnapshot {
  bool dither;
  int dotAA, liquifyMode, stampKind;
  bool stampDither;
  bool operator==(const ToolOptStrokeSnapshot&) const = default;
};

ToolOptStrokeSnapshot ToolOptStrokeTake() {
  const kelm::CDizovControl* c = kelm::AM()->control;
  return {c->BrushInfo()->property.dither, c->brushDot.unified.stroke[0].aa, c->brushLiquify.property.liquifyMode,
          int(c->brushStamp.Type()), c->brushStamp.property.dither};
}

TEST_F(ToolOptionsStroke, ATickWhileTheWorkerDrawsLeavesTheBrushParametersAlone) {
  TMDIChild* w = WorkerDoc();
  ASSERT_NE(w, nullptr);
  TFormControl* f = FormControl;
  f->CheckBoxDotAA->setChecked(false);
  f->ComboBoxLiquifyType->setCurrentIndex(0);
  f->ComboBoxStampMode->setCurrentIndex(1);
  f->ComboBoxStampType->setCurrentIndex(1);
  f->UpdateTimer();
  const ToolOptStrokeSnapshot before = ToolOptStrokeTake();
  EXPECT_EQ(before.dotAA, 2) << "unchecked stores 2, not 0";

  ASSERT_TRUE(BeginWorkerStroke(w));
  ASSERT_TRUE(MainForm->EventThreadProcessing());

  f->CheckBoxDotAA->setChecked(true);
  f->ComboBoxLiquifyType->setCurrentIndex(3);
  f->ComboBoxStampMode->setCurrentIndex(0);
  f->ComboBoxStampType->setCurrentIndex(2);
  f->CheckBoxBucketLeak->setChecked(true);
  f->ComboBoxBucketLeak->setCurrentIndex(4);
  f->UpdateTimer();
  EXPECT_TRUE(ToolOptStrokeTake() == before) << "the worker may be reading them";
  // Plain values are single stores the worker reads whole.
  EXPECT_EQ(kelm::AM()->control->brushStampMode, 0);
  EXPECT_EQ(kelm::AM()->control->brushStampType, 2);
  EXPECT_EQ(kelm::AM()->control->fillBucketLeak, 15);

  // The snap bar ignores presses meanwhile.
  kelm::AM()->align->SetBrush(kelm::CDizovAlign::BRUSH_NONE);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(FormAlign->PaintBoxBrush, &press);
  EXPECT_TRUE(kelm::AM()->align->BrushNone());

  ASSERT_TRUE(EndWorkerStroke(w));
  f->UpdateTimer();
  const ToolOptStrokeSnapshot after = ToolOptStrokeTake();
  EXPECT_EQ(after.dotAA, 1);
  EXPECT_EQ(after.liquifyMode, 3);
  EXPECT_EQ(after.stampKind, int(kelm::BRUSH_PATTERN)) << "copy mode takes the pattern kind";
  EXPECT_TRUE(after.stampDither);
  QCoreApplication::sendEvent(FormAlign->PaintBoxBrush, &press);
  EXPECT_TRUE(kelm::AM()->align->BrushPara());
  Proximity(false);
}

// A pattern picked while the worker draws with the pattern stamp is loaded after the stroke: the
// stroke's pattern keeps its pixels and the editing state its pointers until then.
TEST_F(ToolOptionsStroke, APatternPickedWhileTheWorkerDrawsLoadsAfterTheStroke) {
  TMDIChild* w = WorkerDoc();
  ASSERT_NE(w, nullptr);
  const std::filesystem::path folder = std::filesystem::path(kelm::FileSystemPath(FormBrush->PatternRoot())) / "A";
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(qRgb(200, 0, 0));
  ASSERT_TRUE(red.save(QString::fromStdString((folder / "red.png").string())));
  // A palette of greys: read as an 8-bit pattern.
  QImage grey(6, 6, QImage::Format_Indexed8);
  grey.setColorCount(256);
  for (int i = 0; i < 256; ++i) grey.setColor(i, qRgb(i, i, i));
  // Rows of 6 bytes are padded to 8: fill the padding too, or the file holds unwritten bytes.
  std::memset(grey.bits(), 90, size_t(grey.sizeInBytes()));
  ASSERT_TRUE(grey.save(QString::fromStdString((folder / "grey.bmp").string())));
  FormBrush->ComboBoxPattern->setCurrentIndex(FormBrush->ComboBoxPattern->findText(QStringLiteral("A")));
  FormBrush->ComboBoxPatternSelect();
  auto pick = [](const std::wstring& name) {
    for (size_t i = 0; i < FormBrush->textures.size(); ++i) {
      if (FormBrush->textures[i].name == name) FormBrush->textureView->SetActiveIndex(int(i));
    }
  };
  pick(L"red.png");
  FormToolbar->SetActiveTool(3, false);
  ASSERT_TRUE(kelm::AM()->tool->IsBrushStamp());
  FormControl->ComboBoxStampMode->setCurrentIndex(1);
  FormControl->UpdateTimer();
  const TFormTextureProperty* d = FormTextureProperty;
  const kelm::CDizovControl* c = kelm::AM()->control;
  ASSERT_EQ(d->TextureBpp, 32);
  ASSERT_EQ(c->stampImage32.load(), &d->Texture32);

  ASSERT_TRUE(BeginWorkerStroke(w));
  pick(L"grey.bmp");
  FormControl->UpdateTimer();
  EXPECT_EQ(d->TextureBpp, 32);
  EXPECT_EQ(d->Texture32.PixelGet(5, 5).r, 200) << "the stroke's pattern keeps its pixels";
  EXPECT_EQ(c->stampImage32.load(), &d->Texture32);
  EXPECT_EQ(c->stampImage8.load(), nullptr);

  ASSERT_TRUE(EndWorkerStroke(w));
  FormControl->UpdateTimer();
  EXPECT_EQ(d->TextureBpp, 8);
  EXPECT_EQ(c->stampImage32.load(), nullptr);
  EXPECT_EQ(c->stampImage8.load(), &d->Texture8);
  EXPECT_EQ(c->stampImage1.load(), nullptr);
  Proximity(false);
}

// A key typed into a hooked control reaches the canvas's key state through the frame.
TEST_F(ToolOptionsStroke, AKeyInAHookedEditReachesTheCanvas) {
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  kelm::AM()->tool->SetBrushDot();
  FormControl->UpdatePanel();
  ASSERT_TRUE(FormControl->EditDot->isEnabled());
  // A key that is no shortcut of the frame (those the frame takes first).
  QTest::keyPress(FormControl->EditDot, Qt::Key_Q);
  EXPECT_EQ(w->ac->Event()->Keys().KeyState(0), std::vector<uint16_t>{'Q'});
  QTest::keyRelease(FormControl->EditDot, Qt::Key_Q);
  EXPECT_TRUE(w->ac->Event()->Keys().KeyState(0).empty());
  EXPECT_EQ(FormControl->EditDot->text().toStdString(), "1");
}

}  // namespace
}  // namespace app_test
