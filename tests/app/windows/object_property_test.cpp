// The property dialog of shapes and the image object dialog: which controls each kind offers,
// the two opacity labels that round differently, the width in units and its up-down, the
// ratio controls that check Round, the image dialog's values and its framed picture, and the
// previews reaching the canvas and leaving it again on Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dizov/model/message_text.h"
#include "app/windows/object/form_object.h"
#include "app/windows/object/form_object_img.h"
#include "app/windows/object/form_object_property.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "platform/up_down.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/typing.h"

namespace app_test {
namespace {

// The tests work on the existing FormObjectProperty and FormObjectImg windows, so control values
// carry over from one case to the next until GetStyle or a setter overwrites them. Styles are
// mostly loaded straight through GetStyle; the preview test goes through FormObject->PopupProp
// with a scripted answer.
class ObjectPropertyDialogs : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    // With scripted dialogs on, an opened dialog takes its answer from a handler queued with Push,
    // so PopupProp returns without a user.
    shim::Dialogs::SetScripted(true);
  }
  // A vector document of the resolution whose only object make() adds; that object is current.
  static kelm::CDizovVector* PropObject(int dpi, const std::function<void(kelm::CDizovVector*)>& make) {
    // Earlier documents are closed first, so treat an object pointer from a previous call as gone
    // once this runs again.
    CloseAll();
    TMDIChild* w = NewDoc(200, 150, dpi, kelm::LAYER_VECTOR);
    kelm::CDizovEngine* e = w->ac->Core();
    kelm::CDizovVector* v = e->AddVector(e->ActiveLayer(), -1);
    make(v);
    // Draws the new object into the layer's pixels. The preview test reads img32 before it opens a
    // dialog and needs the object to be there already.
    e->ActiveLayer()->UpdateVectorBuffer();
    return v;
  }
  static kelm::CDizovLayer* PropLayer() { return MainForm->AC()->ac->Core()->ActiveLayer(); }
};

// A press on the bar where it shows the value, let go there.
void PropPressBar(QWidget* form, const kelm::CMultiTrackBar& bar, double value) {
  // ValueToView gives the offset within the bar; the bar's left edge is added to get form
  // coordinates, and the fraction is cut off. Press and release share one point, so no drag is
  // involved.
  double x = 0;
  bar.ValueToView(value, &x);
  const QPoint at(bar.Rect().x + int(x), bar.Rect().y + 10);
  QTest::mousePress(form, Qt::LeftButton, {}, at);
  QTest::mouseRelease(form, Qt::LeftButton, {}, at);
}

// In Qt, setCurrentIndex from code does not emit activated, the signal of a user's choice, so it
// is emitted here. Without it a handler bound to activated would not run.
void PropSelectItem(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  Q_EMIT box->activated(index);
}

// Each kind is loaded with GetStyle and the controls are compared with the table. Where Round is
// offered, anti-aliasing depends on it: a square rectangle has it disabled, and checking Round
// enables it.
TEST_F(ObjectPropertyDialogs, ControlsFollowTheKindAndRoundGovernsAntiAliasing) {
  TFormObjectProperty* f = FormObjectProperty;
  struct Case {
    const char* name;
    std::function<void(kelm::CDizovVector*)> make;
    // The first three tell whether a group of controls is enabled after loading; roundChecked is
    // the state of the Round box itself.
    bool aa, width, round, roundChecked;
    bool aaAfterRoundOn, aaAfterRoundOff;  // after checking Round by hand, then clearing it
  };
  const kelm::CDizovVector::Points tri = {{10, 10}, {60, 10}, {30, 50}};
  const Case cases[] = {
      {"rectangle", [](kelm::CDizovVector* v) { v->SetRect(10, 10, 40, 30); }, false, false, true, false, true, false},
      {"rounded rectangle",
       [](kelm::CDizovVector* v) {
         v->SetRect(10, 10, 40, 30);
         v->prop.round = true;
       },
       true, false, true, true, true, false},
      {"ellipse", [](kelm::CDizovVector* v) { v->SetEllipse(10, 10, 40, 30); }, true, false, false, false, true, true},
      {"polygon", [tri](kelm::CDizovVector* v) { v->SetPolygon(tri, false, 1.0); }, true, false, true, false, true, false},
      {"line", [tri](kelm::CDizovVector* v) { v->SetLine(tri, false, 1.0, 4); }, true, true, false, false, true, true},
      {"frame rectangle", [](kelm::CDizovVector* v) { v->SetFrameRect(10, 10, 40, 30, 2); }, true, true, false, false,
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelm::CDizovVector* v = PropObject(350, c.make);
    f->GetStyle(v);
    EXPECT_EQ(f->CheckBoxAA->isEnabled(), c.aa);
    for (QWidget* w : {static_cast<QWidget*>(f->EditLineWidth), static_cast<QWidget*>(f->ComboBoxWidth),
                       static_cast<QWidget*>(f->UpDownLineWidth), static_cast<QWidget*>(f->LabelLineWidth)}) {
      EXPECT_EQ(w->isEnabled(), c.width) << w->objectName().toStdString();
    }
    for (QWidget* w : {static_cast<QWidget*>(f->CheckBoxRound), static_cast<QWidget*>(f->ComboBoxFillRound),
                       static_cast<QWidget*>(f->UpDownFillRound), static_cast<QWidget*>(f->LabelFillRoundRate)}) {
      EXPECT_EQ(w->isEnabled(), c.round) << w->objectName().toStdString();
    }
    EXPECT_EQ(f->CheckBoxRound->isChecked(), c.roundChecked);
    // Toggling applies just where Round is enabled: the two rectangles and the polygon go on,
    // while ellipse, line and frame rectangle stop here.
    if (!c.round) continue;
    f->CheckBoxRound->setChecked(true);
    EXPECT_EQ(f->CheckBoxAA->isEnabled(), c.aaAfterRoundOn);
    f->CheckBoxRound->setChecked(false);
    EXPECT_EQ(f->CheckBoxAA->isEnabled(), c.aaAfterRoundOff);
    // The checks previewed on the object, which stays square now.
    EXPECT_FALSE(v->prop.round);
  }

  // The ratio's list and its up-down both check Round; the ratio reaches the object.
  kelm::CDizovVector* v = PropObject(350, [](kelm::CDizovVector* o) { o->SetRect(10, 10, 40, 30); });
  f->GetStyle(v);
  // Item 2 of the ratio list stands for 60 %, stored on the object as 0.6.
  PropSelectItem(f->ComboBoxFillRound, 2);
  EXPECT_TRUE(f->CheckBoxRound->isChecked());
  EXPECT_TRUE(v->prop.round);
  EXPECT_DOUBLE_EQ(v->prop.roundRate, 0.6);
  // Round is cleared so that the up-down has to check it by itself. The press near the top steps
  // from 60 to 65, stored as 0.65.
  f->CheckBoxRound->setChecked(false);
  QTest::mousePress(f->UpDownFillRound, Qt::LeftButton, {}, QPoint(8, 3));
  EXPECT_TRUE(f->CheckBoxRound->isChecked());
  EXPECT_EQ(f->UpDownFillRound->Position(), 65);
  EXPECT_DOUBLE_EQ(v->prop.roundRate, 0.65);
  // Opening again reads the ratio back, rounded half away from zero.
  v->prop.roundRate = 0.125;
  // 0.125 times 100 is exactly 12.5, so the result tests the rounding rule itself: 13, where half
  // to even would give 12.
  f->GetStyle(v);
  EXPECT_EQ(f->UpDownFillRound->Position(), 13);
  EXPECT_EQ(f->ComboBoxFillRound->currentText(), QStringLiteral("13"));
}

// Both dialogs show value / 255 as a percentage, the property dialog rounded and the image dialog
// cut off. UpdateView is called after SetPos to bring the label up to date.
TEST_F(ObjectPropertyDialogs, OpacityLabelsRoundAndTruncate) {
  PropObject(350, [](kelm::CDizovVector* v) { v->SetRect(10, 10, 40, 30); });
  struct Case {
    double value;
    const char* property;  // rounded
    const char* image;     // truncated
  };
  // 127 / 255 is 49.8 %, hence 50 rounded and 49 truncated; 2 / 255 is 0.78 %, hence 1 and 0; 128
  // / 255 is 50.2 %, where the two agree.
  const Case cases[] = {{127, "50%", "49%"}, {0, "0%", "0%"},     {255, "100%", "100%"},
                        {2, "1%", "0%"},     {128, "50%", "50%"}, {254, "100%", "99%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    FormObjectProperty->BarAlpha.SetPos(0, c.value);
    FormObjectProperty->UpdateView();
    EXPECT_EQ(FormObjectProperty->LabelAlpha->text().toStdString(), c.property);
    FormObjectImg->BarAlpha.SetPos(0, c.value);
    FormObjectImg->UpdateView();
    EXPECT_EQ(FormObjectImg->LabelAlpha->text().toStdString(), c.image);
  }
  // The label is written only when its text changes.
  const int writes = FormObjectProperty->LabelWrites;
  // The last case left the label at 100%. 254.4 / 255 is 99.76 %, which rounds to the same text,
  // so the write count must stay put.
  FormObjectProperty->BarAlpha.SetPos(0, 254.4);
  FormObjectProperty->UpdateView();
  EXPECT_EQ(FormObjectProperty->LabelWrites, writes);
}

TEST_F(ObjectPropertyDialogs, WidthInUnitsAndItsUpDown) {
  TFormObjectProperty* f = FormObjectProperty;
  const kelm::CDizovVector::Points path = {{10, 10}, {90, 40}};
  kelm::CDizovVector* v = PropObject(600, [&path](kelm::CDizovVector* o) { o->SetLine(path, false, 1.0, 3); });
  f->GetStyle(v);
  EXPECT_EQ(f->EditLineWidth->text(), QStringLiteral("3"));
  PropSelectItem(f->ComboBoxWidth, 1);
  EXPECT_FALSE(f->UpDownLineWidth->isEnabled());
  // No preview on a unit change, and the up-down does nothing in cm.
  f->EditLineWidth->setText(QStringLiteral("0.5"));
  // Called directly because a disabled control receives no mouse press; the handler itself must
  // refuse the step as well.
  f->UpDownLineWidthClick(shim::btNext);
  EXPECT_EQ(f->EditLineWidth->text(), QStringLiteral("0.5"));
  TypeText(f->EditLineWidth, QStringLiteral("0.05"));
  // 0.05 cm / 2.54 * 600 is 11.81 pixels. LineWidth keeps the fraction, while the object gets the
  // whole number 12.
  EXPECT_NEAR(f->LineWidth.Width(), 0.05 / 2.54 * 600, 1e-9);
  EXPECT_EQ(v->prop.lineWidth, 12);
  // Letters keep the width the preview wrote.
  TypeText(f->EditLineWidth, QStringLiteral("wide"));
  EXPECT_EQ(v->prop.lineWidth, 12);
  // Reopening shows pixels again.
  f->GetStyle(v);
  EXPECT_EQ(f->ComboBoxWidth->currentIndex(), 0);
  EXPECT_EQ(f->EditLineWidth->text(), QStringLiteral("12"));
  EXPECT_TRUE(f->UpDownLineWidth->isEnabled());

  struct Step {
    const char* from;
    shim::TUDBtnType button;
    const char* to;
    int width;  // the object's width after the click
  };
  // Steps are one pixel with a floor of 1: 1 stays 1, and 0 becomes 1 even on the down button.
  // Text that is no whole number stays as typed; the width 1 expected there is also what the row
  // before left, so keep the order.
  const Step steps[] = {{"1", shim::btPrev, "1", 1}, {"5", shim::btNext, "6", 6}, {"5", shim::btPrev, "4", 4},
                        {"0", shim::btPrev, "1", 1}, {"2.5", shim::btNext, "2.5", 1}, {"x", shim::btNext, "x", 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.from) + (s.button == shim::btNext ? " up" : " down"));
    f->EditLineWidth->setText(QString::fromLatin1(s.from));
    f->UpDownLineWidthClick(s.button);
    EXPECT_EQ(f->EditLineWidth->text().toStdString(), s.to);
    EXPECT_EQ(v->prop.lineWidth, s.width);
  }
  // A real press on the lower half of the up-down.
  f->EditLineWidth->setText(QStringLiteral("7"));
  QTest::mousePress(f->UpDownLineWidth, Qt::LeftButton, {}, QPoint(8, 18));
  EXPECT_EQ(f->EditLineWidth->text(), QStringLiteral("6"));
  EXPECT_EQ(v->prop.lineWidth, 6);
}

TEST_F(ObjectPropertyDialogs, ImageDialogValuesAndItsFramedPicture) {
  TFormObjectImg* f = FormObjectImg;
  kelm::CDizovVector* v = PropObject(350, [](kelm::CDizovVector* o) {
    kelm::CImage32 one(1, 1);
    one.PixelSet(0, 0, kelm::TBpp32::FromValue(0xFF0000FFu));
    o->SetImg32(&one, kelm::VECTOR_IMAGE);
  });
  struct ZoomCase {
    double zoomx, zoomy;
    const char* shown;
    double stored;
  };
  // The dialog has one magnification field, loaded from zoomx and written to both axes. So 0.5 and
  // 2.0 show 50 and store 0.5 twice; 1.125 is 112.5 %, shown as 113 and stored as 1.13.
  for (const ZoomCase& c : {ZoomCase{0.5, 2.0, "50", 0.5}, ZoomCase{1.125, 1.0, "113", 1.13},
                            ZoomCase{3.0, 3.0, "300", 3.0}}) {
    SCOPED_TRACE(c.shown);
    v->prop.zoomx = c.zoomx;
    v->prop.zoomy = c.zoomy;
    f->GetStyle(v);
    EXPECT_EQ(f->EditZoom->text().toStdString(), c.shown);
    kelm::CDizovVectorProp p = v->prop;
    f->SetStyle(p);
    EXPECT_DOUBLE_EQ(p.zoomx, c.stored);
    EXPECT_DOUBLE_EQ(p.zoomy, c.stored);
  }
  struct DpiCase {
    const char* typed;
    int dpi;
  };
  for (const DpiCase& c : {DpiCase{"72", 72}, DpiCase{"300", 300}, DpiCase{"letters", 600}, DpiCase{"", 600},
                           DpiCase{"7.5", 600}}) {
    SCOPED_TRACE(c.typed);
    kelm::CDizovVectorProp p = v->prop;
    // Preset so that a refused entry is visible: text that is not a whole number, such as 7.5 or
    // nothing at all, must leave 600 in place.
    p.dpi = 600;
    f->ComboBoxDpi->setEditText(QString::fromLatin1(c.typed));
    f->SetStyle(p);
    EXPECT_EQ(p.dpi, c.dpi);
  }

  // The frame lies on a picture's outermost pixels; a 1 x 1 picture's reaches one pixel right
  // and down of it.
  kelm::CImageViewWin32 checker;
  // The expected background, with the size, colours and tile size of the dialog's own, to compare
  // pixel by pixel around the frame.
  checker.Resize(TFormObjectImg::kPreviewWidth, TFormObjectImg::kPreviewHeight);
  checker.FillChecker(kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::TBpp32::FromValue(0xFFE0E0E0u), 6);
  struct PictureCase {
    const char* name;
    std::function<void()> prepare;  // the object's picture, or the preview image set directly
    const char* status;              // "": not checked
    uint32_t inside;                 // a pixel inside the frame, 0: not checked
  };
  const auto plain = [f](int w, int h) {
    return [f, w, h] {
      f->Preview.Resize(w, h);
      f->Preview.Fill(kelm::TBpp32::FromValue(0xFF0000FFu));
    };
  };
  const PictureCase pictures[] = {
      {"1 x 1", plain(1, 1), "", 0},
      {"4 x 3", plain(4, 3), "", 0},
      {"8-bit coverage in the object's colour",
       [f] {
         f->SetPicture(PropObject(350, [](kelm::CDizovVector* o) {
           kelm::CImage8 cover(30, 60);
           // Full coverage everywhere, so the centre of the preview must show the object's colour
           // unmixed.
           cover.Fill(kelm::TBpp8{255});
           o->SetImg8(&cover, kelm::VECTOR_IMAGE);
           o->prop.color = kelm::TBpp32::FromValue(0xFF00FF00u);
         }));
       },
       "30 * 60 (8bpp)", 0xFF00FF00u},
      {"32-bit picture scaled into the preview",
       [f] {
         f->SetPicture(PropObject(350, [](kelm::CDizovVector* o) {
           kelm::CImage32 image(20, 10);
           image.Fill(kelm::TBpp32::FromValue(0xFF336699u));
           o->SetImg32(&image, kelm::VECTOR_IMAGE);
         }));
       },
       "20 * 10 (32bpp)", 0xFF336699u},
  };
  for (const PictureCase& c : pictures) {
    SCOPED_TRACE(c.name);
    c.prepare();
    f->UpdateView();
    if (*c.status != 0) {
      EXPECT_EQ(f->StatusBar->currentMessage().toStdString(), c.status);
    }
    const int pw = f->Preview.Width(), ph = f->Preview.Height();
    // Each half is cut off separately. With a view 100 wide and a picture 3 wide this gives 50 - 1
    // = 49, whereas (100 - 3) / 2 would give 48.
    EXPECT_EQ(f->PreviewX, TFormObjectImg::kPreviewWidth / 2 - pw / 2);
    EXPECT_EQ(f->PreviewY, TFormObjectImg::kPreviewHeight / 2 - ph / 2);
    const int x0 = f->PreviewX, y0 = f->PreviewY;
    // A side of one pixel is framed as if it had two.
    const int r = x0 + std::max(1, pw - 1), b = y0 + std::max(1, ph - 1);
    // Black at half opacity leaves no channel above 128; the checkerboard and the pictures here
    // have one above it everywhere.
    const auto framed = [&](int x, int y) {
      const kelm::TBpp32 p = f->PreviewView.PixelGet(x, y);
      return p.r <= 128 && p.g <= 128 && p.b <= 128;
    };
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{x0, y0}, {r, y0}, {x0, b}, {r, b}, {x0, y0 + 1}}) {
      EXPECT_TRUE(framed(x, y)) << x << "," << y;
    }
    // Outside the frame the checkerboard shows.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{x0 - 1, y0}, {r + 1, b}, {x0, b + 1}, {r, y0 - 1}}) {
      // A picture as wide or as high as the preview leaves no room outside it, so points off the
      // view are passed over.
      if (x < 0 || y < 0 || x >= checker.Width() || y >= checker.Height()) continue;
      EXPECT_EQ(f->PreviewView.PixelGet(x, y).Value(), checker.PixelGet(x, y).Value()) << x << "," << y;
    }
    if (c.inside != 0) {
      EXPECT_EQ(f->PreviewView.PixelGet(x0 + pw / 2, y0 + ph / 2).Value(), c.inside);
    }
  }
}

TEST_F(ObjectPropertyDialogs, PreviewsReachTheCanvasAndCancelTakesThemBack) {
  struct Case {
    const char* name;
    std::function<void(kelm::CDizovVector*)> make;
    std::function<void()> drive;  // inside the open dialog
  };
  const Case cases[] = {
      {"property dialog", [](kelm::CDizovVector* v) { v->SetRect(10, 10, 40, 30); },
       [] { PropPressBar(FormObjectProperty, FormObjectProperty->BarAlpha, 0); }},
      {"image dialog",
       [](kelm::CDizovVector* v) {
         // At (10, 10) with 40 x 30 pixels the picture covers the probed pixel (20, 20), as the
         // rectangles of the other cases do.
         kelm::CImage32 image(40, 30);
         image.Fill(kelm::TBpp32::FromValue(0xFF102030u));
         v->SetImg32(&image, kelm::VECTOR_IMAGE);
         v->SetOffset(10, 10);
       },
       [] { PropPressBar(FormObjectImg, FormObjectImg->BarAlpha, 0); }},
      {"colour chosen",
       [](kelm::CDizovVector* v) { v->SetRect(10, 10, 40, 30); },
       [] {
         // Queued from inside the open property dialog, so this answer goes to the colour dialog
         // that PaintBoxMouseDown opens.
         shim::Dialogs::Push([](shim::DialogRequest& r) {
           EXPECT_EQ(r.kind, shim::DialogRequest::kColor);
           r.color = 0x000000FFu;  // red, as 0x00BBGGRR
           return 1;
         });
         FormObjectProperty->PaintBoxMouseDown();
         EXPECT_EQ(FormObjectProperty->Color.Value(), 0xFFFF0000u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropObject(350, c.make);
    const kelm::TBpp32 before = PropLayer()->img32.PixelGet(20, 20);
    // If the object did not cover this pixel, the change expected below could not show, so the
    // test stops.
    ASSERT_EQ(before.a, 255);
    kelm::TBpp32 shown{};
    // The handler runs while PopupProp is still on the stack, so it may capture locals by
    // reference. The pixel is read before Cancel is returned, because the cancel puts the old one
    // back.
    shim::Dialogs::Push([&](shim::DialogRequest&) {
      c.drive();
      shown = PropLayer()->img32.PixelGet(20, 20);
      return shim::mrCancel;
    });
    FormObject->PopupProp(0);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    EXPECT_NE(shown.Value(), before.Value());
    EXPECT_EQ(PropLayer()->img32.PixelGet(20, 20).Value(), before.Value());
    EXPECT_EQ(MainForm->AC()->ac->Data()->Undo()->count, 0);
  }
}

}  // namespace
}  // namespace app_test
