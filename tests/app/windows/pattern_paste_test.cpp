// Pasting a pattern: the paste dialog's values and handlers, and the paste into a real document
// with its live preview, its single undo step, the question before large areas, the selection,
// Cancel, an unreadable pattern and the stamp tool's pattern images.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/windows/brush/form_brush.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_texture_property.h"
#include "app/frame/main_form.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_info.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "platform/surface_widget.h"
#include "platform/up_down.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

// Fixture for tests that drive the brush window and the paste dialog through their global form
// pointers. Patterns are real PNG files under the pattern root, so each test goes through the same
// listing and loading as a user's file. The modal dialog is answered by callbacks queued in
// shim::Dialogs.
class PatternPaste : public MdiFixture {
 protected:
  // The base class runs first, because d_ is read from a global that must be set by then. A failed
  // assertion here keeps the test body from running, so tests use d_ without checking it.
  void SetUp() override {
    MdiFixture::SetUp();
    d_ = FormTextureProperty;
    ASSERT_NE(d_, nullptr);
  }
  fs::path FolderA() const { return fs::path(kelm::FileSystemPath(FormBrush->PatternRoot())) / "A"; }
  // A w x h opaque pattern of one colour in folder "A", listed and made active.
  void UsePattern(const char* name, int w, int h, QRgb colour) {
    // qRgb carries an alpha of 255, which makes the filled image opaque. A failed save returns
    // from this helper only, not from the calling test.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString((FolderA() / name).string())));
    ActivateInA(name);
  }
  // Lists folder "A" again before the lookup, so that a file written a moment ago is found in
  // textures. A name that isn't listed leaves the active entry as the listing set it.
  void ActivateInA(const char* name) {
    FormBrush->ComboBoxPattern->setCurrentIndex(FormBrush->ComboBoxPattern->findText(QStringLiteral("A")));
    FormBrush->ComboBoxPatternSelect();
    for (size_t i = 0; i < FormBrush->textures.size(); ++i) {
      if (FormBrush->textures[i].name == kelm::utf8_to_unicode(name)) FormBrush->textureView->SetActiveIndex(int(i));
    }
  }
  static kelm::CDizovLayer* Layer(TMDIChild* w) { return w->ac->Core()->ActiveLayer(); }
  // The number of undo steps so far. Tests compare it with an earlier reading, so steps made by
  // creating the document don't matter.
  static int Steps(TMDIChild* w) { return w->ac->Data()->Undo()->count; }

  TFormTextureProperty* d_ = nullptr;
};

TEST_F(PatternPaste, TheListThePreviewBoxAndTheFillCommandOpenTheDialog) {
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  FormBrush->show();
  FormBrush->resize(220, 300);
  FormBrush->ChangeMode(1);
  UsePattern("a.png", 8, 8, qRgb(9, 9, 9));
  UsePattern("b.png", 8, 8, qRgb(7, 7, 7));
  FormBrush->FormResize(FormBrush);
  ASSERT_EQ(FormBrush->textures.size(), 2u);
  // A point of the list over each entry, in the window's client coordinates.
  QPoint at[2];
  // Hit-tests the list on a 3-pixel grid and keeps the first point found for each entry. A null
  // QPoint marks an entry not found yet, and the range check on i keeps misses out of the
  // two-element array.
  for (int y = FormBrush->textureView->Top(); y < FormBrush->height(); y += 3) {
    for (int x = 0; x < FormBrush->width(); x += 3) {
      const int i = FormBrush->textureView->OnIndex(x, y);
      if (i >= 0 && i < 2 && at[i].isNull()) at[i] = QPoint(x, y);
    }
  }
  ASSERT_FALSE(at[0].isNull());
  ASSERT_FALSE(at[1].isNull());
  int opened = 0;
  // Counts how often the dialog opens and cancels it, so none of the three routes changes the
  // document.
  auto answer = [&](shim::DialogRequest& r) {
    EXPECT_EQ(r.form, d_);
    ++opened;
    return shim::mrCancel;
  };
  // The target must be the entry that isn't active, since a press on the active one opens the
  // dialog at once. With entry 1 active, the point over entry 0 is taken.
  const QPoint other = FormBrush->textureView->ActiveIndex() == 0 ? at[1] : at[0];
  const int otherIndex = FormBrush->textureView->ActiveIndex() == 0 ? 1 : 0;
  // Pressing another entry selects it; pressing it again opens the dialog.
  Mouse(FormBrush, QEvent::MouseButtonPress, other.x(), other.y(), Qt::LeftButton, Qt::LeftButton);
  Mouse(FormBrush, QEvent::MouseButtonRelease, other.x(), other.y(), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(FormBrush->textureView->ActiveIndex(), otherIndex);
  EXPECT_EQ(opened, 0);
  // The answer is queued before the press, because the dialog is run and closed inside the call
  // that opens it.
  shim::Dialogs::Push(answer);
  Mouse(FormBrush, QEvent::MouseButtonPress, other.x(), other.y(), Qt::LeftButton, Qt::LeftButton);
  Mouse(FormBrush, QEvent::MouseButtonRelease, other.x(), other.y(), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(d_->TextureFile, FormBrush->textures[size_t(otherIndex)].path);
  shim::Dialogs::Push(answer);
  Mouse(FormBrush->PaintBoxPattern, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
  Mouse(FormBrush->PaintBoxPattern, QEvent::MouseButtonRelease, 5, 5, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(opened, 2);
  shim::Dialogs::Push(answer);
  MainForm->LayerFill(1);
  EXPECT_EQ(opened, 3);
  // Leaves the shared window in brush mode again.
  FormBrush->ChangeMode(0);
}

TEST_F(PatternPaste, DialogValuesAndMappings) {
  struct AlphaRow {
    int density, alpha;
  };
  // The percentage is scaled to 0..255 and rounded to the nearest: 50 % is 127.5 and gives 128, 1
  // % is 2.55 and gives 3.
  for (const AlphaRow& r : {AlphaRow{100, 255}, AlphaRow{50, 128}, AlphaRow{1, 3}, AlphaRow{0, 0}}) {
    d_->FillAlphaBar.SetPos(0, r.density);
    EXPECT_EQ(d_->Alpha(), r.alpha) << r.density;
  }
  struct ZoomRow {
    int percent;
    double factor;
  };
  // The factor is percent / 100 with a floor of 0.05, so zero and negative values still give a
  // usable scale. 1000 % passes through as 10.0.
  for (const ZoomRow& r : {ZoomRow{1000, 10.0}, ZoomRow{0, 0.05}, ZoomRow{-5, 0.05}, ZoomRow{100, 1.0}}) {
    d_->ZoomPercent = r.percent;
    EXPECT_DOUBLE_EQ(d_->Zoom(), r.factor) << r.percent;
  }
  struct SliderRow {
    int x, percent;
  };
  // The slider isn't linear: the first 90 pixels run from 5 to 100 %, the next 89 go on to 396 %.
  // A press and release at one point is enough to set the value.
  for (const SliderRow& r : {SliderRow{0, 5}, SliderRow{90, 100}, SliderRow{179, 396}}) {
    d_->PaintBoxZoomMouseDown(r.x, 5);
    d_->PaintBoxZoomMouseUp(r.x, 5);
    EXPECT_EQ(d_->ZoomPercent, r.percent) << r.x;
    EXPECT_EQ(d_->ComboBoxZoom->currentText(), QString::number(r.percent));
  }
  struct RepeatRow {
    int w, h, rw, rh;
  };
  // Small patterns are repeated into a larger tile, with the same factor on both sides: 20 x 20
  // becomes 320 x 320 (16 times), 50 x 100 becomes 200 x 400 (4 times), and 128 x 128 stays as it
  // is.
  for (const RepeatRow& r : {RepeatRow{20, 20, 320, 320}, RepeatRow{50, 100, 200, 400}, RepeatRow{128, 128, 128, 128}}) {
    d_->Texture32.Resize(r.w, r.h);
    d_->Texture32.Fill(kelm::TBpp32::FromValue(0xFF336699u));
    // Texture32 was written directly, so the repeated image has to be rebuilt from it by hand.
    d_->UpdateTextureT(32);
    EXPECT_EQ(d_->Loop32.Width(), r.rw) << r.w;
    EXPECT_EQ(d_->Loop32.Height(), r.rh) << r.h;
  }
}

TEST_F(PatternPaste, TypedValuesAndResets) {
  d_->EditDeg->setText(QStringLiteral("200"));
  d_->EditDegKeyUp();
  // The typed value is kept in full, while the up-down control beside it stops at its limit of
  // 180.
  EXPECT_EQ(d_->Degree, 200);
  EXPECT_EQ(d_->UpDownDeg->Position(), 180);
  // Texts that are not whole numbers change nothing.
  struct TextRow {
    QLineEdit* edit;
    void (TFormTextureProperty::*keyUp)();
  };
  // Values away from the defaults, so that a handler that reset or overwrote them would show.
  d_->FillAlphaBar.SetPos(0, 40);
  d_->ZoomPercent = 250;
  for (const TextRow& r : {TextRow{d_->EditDeg, &TFormTextureProperty::EditDegKeyUp},
                           TextRow{d_->EditFillAlpha, &TFormTextureProperty::EditFillAlphaKeyUp}}) {
    // The text starts with a number on purpose: a parser that accepts a leading part would take 1
    // from it.
    r.edit->setText(QStringLiteral("1.5x"));
    (d_->*r.keyUp)();
  }
  d_->ComboBoxZoom->setEditText(QStringLiteral("abc"));
  d_->ComboBoxZoomSelect();
  EXPECT_EQ(d_->Degree, 200);
  EXPECT_EQ(int(d_->FillAlphaBar.Pos(0)), 40);
  EXPECT_EQ(d_->ZoomPercent, 250);
  d_->ComboBoxZoom->setEditText(QStringLiteral("1000"));
  d_->ComboBoxZoomSelect();
  EXPECT_EQ(d_->ZoomPercent, 1000) << "typed zooms are not clamped";

  // Degree is 200, the zoom 1000 and the density 40 by now, so with this offset each value checked
  // below has something to be reset from.
  d_->OffsetX = 7;
  d_->ButtonResetClick();
  EXPECT_EQ(d_->Degree, 0);
  EXPECT_EQ(d_->ZoomPercent, 100);
  EXPECT_EQ(d_->OffsetX, 0);
  EXPECT_EQ(d_->Alpha(), 255);
  EXPECT_EQ(d_->LabelX->text(), QStringLiteral("X : 0"));
}

TEST_F(PatternPaste, DragOffsetFollowsTheViewAndPatternZoom) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  w->Zoom(2.0);
  ASSERT_DOUBLE_EQ(w->ac->View()->Info()->Zoom(), 2.0);
  d_->ZoomPercent = 50;
  d_->OffsetX = 0;
  d_->PaintBoxMouseDown(100, 100);
  d_->PaintBoxMouseMove(110, 100);
  d_->PaintBoxMouseUp(110, 100);
  // Ten screen pixels are 5 document pixels at view zoom 2, and 5 / 0.5 = 10 pattern pixels.
  // Dragging right lowers the offset, and the label shows it with the opposite sign.
  EXPECT_DOUBLE_EQ(d_->OffsetX, -10);
  EXPECT_EQ(d_->LabelX->text(), QStringLiteral("X : 10"));
}

TEST_F(PatternPaste, PasteIsOneUndoStepAndCancelLeavesTheLayer) {
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  UsePattern("red.png", 10, 10, qRgb(255, 0, 0));
  kelm::CDizovLayer* l = Layer(w);
  const int before = Steps(w);

  // Cancel: the preview existed while the dialog was open, and is gone after it.
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    // These checks run while the dialog is open, the only time the preview filter should be
    // active.
    EXPECT_TRUE(w->ac->View()->Filter()->Active());
    EXPECT_TRUE(d_->BitBtnOk->isEnabled());
    EXPECT_EQ(d_->StatusBar->currentMessage(), QStringLiteral("10 * 10 pixel (32bpp)"));
    return shim::mrCancel;
  });
  FormBrush->PropPopupTexture();
  EXPECT_FALSE(w->ac->View()->Filter()->Active());
  EXPECT_EQ(Steps(w), before);
  EXPECT_EQ(l->img32.PixelGet(5, 5).Value() & 0xFFFFFFu, 0xFFFFFFu & l->img32.PixelGet(60, 40).Value());

  // Paste at 50 % density.
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    // Position 100 maps to an alpha of 255, so the pattern covers what was on the layer.
    d_->FillAlphaBar.SetPos(0, 100);
    return shim::mrOk;
  });
  FormBrush->PropPopupTexture();
  EXPECT_EQ(Steps(w), before + 1);
  EXPECT_FALSE(w->ac->View()->Filter()->Active());
  const kelm::TBpp32 p = l->img32.PixelGet(30, 20);
  // The mask drops the alpha byte and leaves the pattern's red, 0xFF0000.
  EXPECT_EQ(p.Value() & 0x00FFFFFFu, 0x00FF0000u) << std::hex << p.Value();
  // The dialog keeps its values for the same pattern.
  d_->Degree = 33;
  shim::Dialogs::PushResult(shim::mrCancel);
  FormBrush->PropPopupTexture();
  EXPECT_EQ(d_->Degree, 33);
}

TEST_F(PatternPaste, ASelectionLimitsTheFill) {
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  UsePattern("blue.png", 8, 8, qRgb(0, 0, 255));
  kelm::CDizovSelect* s = w->ac->Core()->CurrentSelect();
  ASSERT_NE(s, nullptr);
  // The mask has to match the document's size, as its pixels are addressed by document
  // coordinates. 255 marks a selected pixel, here the square from 10 to 19 in both directions.
  s->mask.Resize(64, 48);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) s->mask.PixelSet(x, y, kelm::TBpp8{255});
  shim::Dialogs::PushResult(shim::mrOk);
  FormBrush->PropPopupTexture();
  kelm::CDizovLayer* l = Layer(w);
  EXPECT_EQ(l->img32.PixelGet(15, 15).Value() & 0xFFFFFFu, 0x0000FFu);
  EXPECT_NE(l->img32.PixelGet(40, 40).Value() & 0xFFFFFFu, 0x0000FFu);
}

TEST_F(PatternPaste, LargeAreasAskFirst) {
  UsePattern("green.png", 8, 8, qRgb(0, 255, 0));
  struct Row {
    int w, h;
    bool asks;
  };
  // The question depends on the area: 2048 * 2048 = 4194304 pixels asks, one row less (4192256)
  // doesn't.
  for (const Row& r : {Row{2048, 2048, true}, Row{2048, 2047, false}}) {
    TMDIChild* w = NewDoc(r.w, r.h);
    ASSERT_NE(w, nullptr);
    const int before = Steps(w);
    // The log is emptied each round, so its size counts only this round's dialogs.
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(shim::mrOk);
    // Answers are used in the order they were queued: first the paste dialog's OK, then the
    // question's Cancel. It is queued only when the question is expected, so that no answer is
    // left for the next round.
    if (r.asks) shim::Dialogs::PushResult(kelm::NDialog::RESULT_CANCEL);
    FormBrush->PropPopupTexture();
    const auto& log = shim::Dialogs::Log();
    ASSERT_EQ(log.size(), r.asks ? 2u : 1u) << r.h;
    if (r.asks) {
      EXPECT_EQ(log[1].text, QStringLiteral("Proceed to paste in a large range?\n\n2048 * 2048 pixel"));
      EXPECT_EQ(Steps(w), before) << "Cancel pastes nothing";
    } else {
      EXPECT_EQ(Steps(w), before + 1);
    }
    CloseAll();
  }
}

TEST_F(PatternPaste, PreviewAtAThirdOfTheSizeUsesLevelOne) {
  TMDIChild* w = NewDoc(400, 300);
  ASSERT_NE(w, nullptr);
  UsePattern("grey.png", 16, 16, qRgb(90, 90, 90));
  w->Zoom(0.3);
  // Loads the active pattern and renders the preview directly, without opening the dialog. The
  // pattern has to be current before the child window is updated with it.
  FormBrush->UpdateCurrentTexture();
  FormBrush->UpdateChildTexture(false, true);
  kelm::CDizovViewFilter* f = w->ac->View()->Filter();
  // At zoom 0.3 the half-size level is used; a quarter would hold fewer pixels than the view
  // shows.
  EXPECT_DOUBLE_EQ(f->scale, 0.5);
  const kelm::CDizovViewFilter::Data* e = f->Entry(f->WorkIndex(w->ac->Core()->ActiveIndex()));
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->work32, nullptr);
  // The work image is the layer's level 1, and the pattern was rendered into it.
  EXPECT_LE(e->work32->Width(), 200);
  const kelm::NRECT colored = e->work32->ColoredRect();
  EXPECT_FALSE(colored.IsNull());
  // No dialog closes here to end the preview, so the test clears it.
  f->WorkClear();
}

TEST_F(PatternPaste, AnUnreadablePatternIsNotPastedAsTheOldOne) {
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  UsePattern("good.png", 8, 8, qRgb(255, 0, 0));
  // Opening the dialog once loads the good pattern, so there is an old image that could be pasted
  // by mistake.
  shim::Dialogs::PushResult(shim::mrCancel);
  FormBrush->PropPopupTexture();
  // The temporary stream is destroyed at the end of the statement, which writes and closes the
  // file before the folder is listed.
  std::ofstream(FolderA() / "bad.png") << "not a png";
  ActivateInA("bad.png");
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    EXPECT_FALSE(d_->BitBtnOk->isEnabled());
    EXPECT_EQ(d_->StatusBar->currentMessage(), QStringLiteral("Unsupported file format."));
    return shim::mrCancel;
  });
  FormBrush->PropPopupTexture();
  // An empty path records that nothing is loaded, so the next opening can't take the bad file for
  // one it already has.
  EXPECT_TRUE(d_->TextureFile.empty());
  // Opened again on the same file, it is still refused; the good pattern still loads.
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    EXPECT_FALSE(d_->BitBtnOk->isEnabled());
    return shim::mrCancel;
  });
  FormBrush->PropPopupTexture();
  ActivateInA("good.png");
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    EXPECT_TRUE(d_->BitBtnOk->isEnabled());
    return shim::mrCancel;
  });
  FormBrush->PropPopupTexture();
  EXPECT_FALSE(d_->TextureFile.empty());
}

TEST_F(PatternPaste, PasteIsDisabledOnLayersItCannotChange) {
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  UsePattern("p.png", 8, 8, qRgb(1, 2, 3));
  kelm::CDizovLayer* l = Layer(w);
  struct Row {
    bool visible, locked, enabled;
  };
  // Only a layer that is both visible and unlocked can be pasted on; each refusing row breaks one
  // of the two conditions.
  for (const Row& r : {Row{true, false, true}, Row{false, false, false}, Row{true, true, false}}) {
    l->Prop().visible = r.visible;
    l->Prop().locked = r.locked;
    shim::Dialogs::Push([&](shim::DialogRequest&) {
      EXPECT_EQ(d_->BitBtnOk->isEnabled(), r.enabled) << r.visible << r.locked;
      return shim::mrCancel;
    });
    FormBrush->PropPopupTexture();
  }
  // The document's window and layer are gone after this, so w and l must not be used below.
  CloseAll();
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    EXPECT_FALSE(d_->BitBtnOk->isEnabled()) << "no document";
    return shim::mrCancel;
  });
  FormBrush->PropPopupTexture();
}

TEST_F(PatternPaste, TheStampGetsTheLoadedDepthsImage) {
  UsePattern("stamp.png", 8, 8, qRgb(4, 5, 6));
  FormControl->ComboBoxStampMode->setCurrentIndex(1);
  kelm::CDizovTool stamp;
  stamp.SetBrushStamp();
  kelm::AM()->tool->Copy(&stamp);
  // The timer handler is called by hand; it passes the pattern images to the editing state once
  // the stamp tool is set.
  FormControl->UpdateTimer();
  kelm::CDizovControl* c = kelm::AM()->control;
  // The addresses are compared, because the control points at the dialog's own image and holds no
  // copy. The pointers for the other two depths stay null.
  EXPECT_EQ(c->stampImage32.load(), &d_->Texture32);
  EXPECT_EQ(c->stampImage8.load(), nullptr);
  EXPECT_EQ(c->stampImage1.load(), nullptr);
  EXPECT_EQ(d_->TextureBpp, 32);
  // The editing state outlives the dialog: it must not keep the dialog's pattern.
  delete FormTextureProperty;
  EXPECT_EQ(c->stampImage32.load(), nullptr);
  // Other code reaches the dialog through the global pointer, so a new one is made, and d_ is
  // renewed because it still points at the deleted form.
  shim::CreateForm(FormTextureProperty);
  d_ = FormTextureProperty;
}

}  // namespace
}  // namespace app_test
