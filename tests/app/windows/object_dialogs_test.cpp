// The add-object, polygon and comic guide dialogs: the position modes and their enabling, units
// that keep the pixels, the gear's outline against a plain Python reference and what GetGear
// gives, and the comic presets, free values and the millimetre round trips of bleed and offset.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QTest>

#include <sstream>
#include <string>
#include <vector>

#include "app/windows/object/form_object_add.h"
#include "app/windows/object/form_object_comic.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/math_shape.h"
#include "kelm/base/sys.h"
#include "platform/up_down.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/requires.h"
#include "dizov/model/message_text.h"

namespace app_test {
namespace {

// Adds nothing to the shared frame fixture. Its tests build each dialog on the stack without a
// parent and call FormCreate by hand, so every test starts from the dialog's initial values.
class ObjectDialogs : public velmio_test::FrameTest {};

// The keys go straight to the widget, so a dialog that was never shown can be typed into. Each key
// changes the text: "2.54" passes through "2", "2." and "2.5", so handlers on the field also meet
// half-typed values.
void DialogType(QLineEdit* edit, const QString& text) {
  edit->clear();
  QTest::keyClicks(edit, text);
}

TEST_F(ObjectDialogs, AddDialogModesByLanguage) {
  for (bool japanese : {true, false}) {
    SCOPED_TRACE(japanese);
    // Set before the form is built, because both the item texts and the starting mode are checked
    // against this language.
    kelm::SetSLocale(japanese ? kelm::SLOCALE_JAPANESE : kelm::SLOCALE_ENGLISH);
    TFormObjectAdd form(nullptr);
    form.FormCreate(&form);
    EXPECT_EQ(form.ComboBoxPos->currentIndex(), japanese ? 1 : 0);
    EXPECT_EQ(form.ComboBoxPos->itemText(1).toStdString(), japanese ? "表示中心" : "View Center");
    EXPECT_EQ(form.EditX->isEnabled(), !japanese);
    EXPECT_EQ(form.ComboBoxY->isEnabled(), !japanese);
    EXPECT_EQ(form.Size.Width(), 100);
    EXPECT_EQ(form.Position.Width(), 0);
    form.ComboBoxPos->setCurrentIndex(0);
    // Called by hand after the index is set from code. Only the Japanese pass really goes from
    // disabled to enabled here; the English one already started in mode 0.
    form.UpdateControl();
    EXPECT_TRUE(form.EditX->isEnabled());
    form.FormActivate(&form);
    // Activation leaves the whole X text selected, so the next key typed replaces it.
    EXPECT_EQ(form.EditX->selectedText(), form.EditX->text());
  }
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
}

TEST_F(ObjectDialogs, UnitsKeepThePixels) {
  TFormObjectAdd form(nullptr);
  form.FormCreate(&form);
  // 100 pixels in cm and back show 100 again.
  form.ComboBoxW->setCurrentIndex(1);
  // Changing the unit rewrites the text but must leave the size in pixels alone. Were the pixels
  // read back from the rounded centimetre text, the return trip could miss 100.
  form.Size.OnSelectUnitX(form.Dpi);
  const QString cm600 = form.EditW->text();
  form.ComboBoxW->setCurrentIndex(0);
  form.Size.OnSelectUnitX(form.Dpi);
  EXPECT_EQ(form.EditW->text().toStdString(), "100");
  EXPECT_EQ(form.Size.Width(), 100);
  // Another resolution shows other centimetres for the same pixels.
  form.ComboBoxW->setCurrentIndex(1);
  form.Size.OnSelectUnitX(form.Dpi);
  // Centimetres are still selected, so the same 100 pixels now read as about 0.85 cm (100 / 300 x
  // 2.54).
  form.Initialize(300);
  EXPECT_NE(form.EditW->text(), cm600);
  EXPECT_EQ(form.Size.Width(), 100);
  // 2.54 cm at 300 dpi is 300 pixels.
  DialogType(form.EditW, QStringLiteral("2.54"));
  EXPECT_DOUBLE_EQ(form.Size.Width(), 300);
  // The position follows its own edits.
  form.ComboBoxPos->setCurrentIndex(0);
  // Mode 0 must be applied before typing, whatever mode the dialog started in: Qt drops key events
  // sent to a disabled field.
  form.UpdateControl();
  DialogType(form.EditY, QStringLiteral("-12"));
  EXPECT_DOUBLE_EQ(form.Position.Height(), -12);
}

TEST_F(ObjectDialogs, GearOutlineAndGetGear) {
  TFormObjectAddPolygon form(nullptr);
  form.FormCreate(&form);
  double radius = 0, ratio = 0;
  int points = 0;
  ASSERT_TRUE(form.GetGear(&radius, &ratio, &points));
  EXPECT_EQ(radius, 50);
  EXPECT_EQ(ratio, 0.5);
  EXPECT_EQ(points, 5);
  // Moving the slider is enough to update the label; GetGear then returns the percentage as a
  // fraction, 1 as 0.01.
  form.TrackBar->setValue(1);
  EXPECT_EQ(form.LabelPer->text().toStdString(), "1%");
  form.GetGear(&radius, &ratio, &points);
  EXPECT_EQ(ratio, 0.01);
  // Both counts lie just outside 3 to 200. GetGear refuses them and leaves the variable alone, so
  // points still holds the 5 from the calls before.
  for (int typed : {2, 201}) {
    DialogType(form.EditNum, QString::number(typed));
    form.GetGear(&radius, &ratio, &points);
    EXPECT_GE(points, 3);
    EXPECT_LE(points, 200);
  }
  // The picture: the centre is drawn, a corner is the checkerboard.
  form.TrackBar->setValue(100);
  form.UpdateGearView();
  EXPECT_NE(form.Gear.PixelAddress(50, 50)->Value(), 0xFFFFFFFFu);
  // The two pixels, five apart on the top row, show both checkerboard colours, white and light
  // grey, so the gear has not painted over this corner.
  EXPECT_EQ(form.Gear.PixelAddress(0, 0)->Value(), 0xFFFFFFFFu);
  EXPECT_EQ(form.Gear.PixelAddress(5, 0)->Value(), 0xFFE8E8E8u);

  // The outline against a plain reference: 2n points, the first straight up, clockwise on
  // screen, alternately at r and r x ratio.
  VELMIO_REQUIRE_PACKAGE("python3", velmio::testing_deps::HaveFile("/usr/bin/python3"));
  struct Case {
    double ratio;
    int n;
  };
  // Covers both ends of the count range, and the ratio 1.0, where inner and outer points lie on
  // one circle.
  for (const Case& c : {Case{0.5, 5}, Case{1.0, 3}, Case{0.01, 200}, Case{0.37, 7}}) {
    SCOPED_TRACE(c.n);
    kelm::CShape shape;
    shape.Gear(50, 50, 45, c.ratio, c.n);
    QProcess py;
    // The ratio is passed with 17 significant digits and the results come back through repr, so no
    // double loses precision on the way. For n = 5 and ratio 0.5, point 0 is (50, 5) and point 1,
    // at 36 degrees with radius 22.5, is about (63.23, 31.80).
    py.start("/usr/bin/python3",
             {"-c",
              "import math, sys\n"
              "ratio, n = float(sys.argv[1]), int(sys.argv[2])\n"
              "for i in range(2 * n):\n"
              "    r = 45 * (ratio if i % 2 else 1)\n"
              "    a = math.pi * i / n\n"
              "    print(repr(50 + r * math.sin(a)), repr(50 - r * math.cos(a)))\n",
              QString::number(c.ratio, 'g', 17), QString::number(c.n)});
    ASSERT_TRUE(py.waitForFinished(30000));
    std::istringstream in(py.readAllStandardOutput().toStdString());
    std::vector<double> ref;
    for (double v; in >> v;) ref.push_back(v);
    // Two numbers for each of 2n points: n = 5 gives 20 numbers and 10 vertices. Both sizes must
    // hold before the loop indexes the two lists together.
    ASSERT_EQ(ref.size(), 4 * size_t(c.n));
    ASSERT_EQ(shape.vertices.size(), 2 * size_t(c.n));
    for (size_t i = 0; i < shape.vertices.size(); ++i) {
      EXPECT_NEAR(shape.vertices[i].x, ref[2 * i], 1e-9) << i;
      EXPECT_NEAR(shape.vertices[i].y, ref[2 * i + 1], 1e-9) << i;
    }
  }
}

// The point count as the user typed it through the window: a whole number from 3 to 200 is the
// count; anything else gives false, with radius and ratio written and the points left alone.
TEST_F(ObjectDialogs, GetGearRefusesACountItCannotRead) {
  TFormObjectAddPolygon form(nullptr);
  form.FormCreate(&form);
  // The keys below go to the native window, which passes them to the focused widget, so the form
  // has to be on screen first.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  struct Case {
    const char* typed;
    bool ok;
    int points;
  };
  const Case cases[] = {{"7", true, 7},    {"200", true, 200}, {"3", true, 3},  {"abc", false, -1},
                        {"", false, -1},   {"2", false, -1},   {"201", false, -1}, {"4.5", false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    form.EditNum->setFocus();
    form.EditNum->selectAll();
    QTest::keyClick(form.windowHandle(), Qt::Key_Backspace);
    for (const char* k = c.typed; *k != '\0'; ++k) QTest::keyClick(form.windowHandle(), *k);
    // Shows that the text arrived unchanged. "4.5" and "201" do reach the field, so it is GetGear
    // that refuses them and not the input.
    ASSERT_EQ(form.EditNum->text(), QString::fromLatin1(c.typed));
    double radius = 0, ratio = 0;
    // -1 is no valid count, so finding it afterwards proves that GetGear did not write the
    // variable.
    int points = -1;
    EXPECT_EQ(form.GetGear(&radius, &ratio, &points), c.ok);
    EXPECT_EQ(radius, 50);
    EXPECT_EQ(ratio, 0.5);
    EXPECT_EQ(points, c.points);
  }
  form.close();
}

// Works on the program's shared comic dialog, whose field values carry over from one test to the
// next. The decimal separator is static too, so it is saved, fixed to a point and put back in
// TearDown.
class ComicDialog : public velmio_test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    separator_ = TFormObjectComic::DecimalSeparator;
    TFormObjectComic::DecimalSeparator = QChar('.');
    // The template names in the language chosen now.
    FormObjectComic->FormCreate(FormObjectComic);
  }
  void TearDown() override {
    TFormObjectComic::DecimalSeparator = separator_;
    FrameTest::TearDown();
  }
  QChar separator_;
};

TEST_F(ComicDialog, PresetsAndFreeValues) {
  TFormObjectComic& d = *FormObjectComic;
  ASSERT_EQ(d.ComboBoxTemplate->count(), 6);
  EXPECT_EQ(d.ComboBoxTemplate->itemText(0).toStdString(), "B4 Comic ( 25.8 x 36.4 cm )");
  EXPECT_EQ(d.ComboBoxTemplate->itemText(5).toStdString(), "A5 Comic (2-Page Spread)");
  struct Case {
    int item;
    const char* sizes;
    bool spread;
  };
  for (const Case& c : {Case{4, "18.0 26.8 21.0 29.7", true}, Case{0, "21.2 30.0 25.7 36.4", false},
                        Case{5, "12.5 18.0 14.8 21.0", true}}) {
    SCOPED_TRACE(c.item);
    // Values no preset uses, so the 5 and 0 expected below can only come from choosing the
    // template.
    d.UpDownCut->SetPosition(9);
    d.UpDownOpen->SetPosition(7);
    d.ComboBoxTemplate->setCurrentIndex(c.item);
    d.ComboBoxTemplateSelect();
    const std::string sizes = (d.EditInnerWidth->text() + " " + d.EditInnerHeight->text() + " " +
                               d.EditOuterWidth->text() + " " + d.EditOuterHeight->text()).toStdString();
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(d.UpDownCut->Position(), 5);
    EXPECT_EQ(d.UpDownOpen->Position(), 0);
    EXPECT_EQ(d.CheckBoxOpen->isChecked(), c.spread);
    EXPECT_EQ(d.EditOpen->isEnabled(), c.spread);
    EXPECT_EQ(d.EditName->text(), d.ComboBoxTemplate->itemText(c.item));
  }
  // Typing a size makes the values free; the name stays the preset's.
  DialogType(d.EditOuterWidth, QStringLiteral("16.25"));
  EXPECT_EQ(d.ComboBoxTemplate->currentIndex(), -1);
  EXPECT_EQ(d.EditName->text().toStdString(), "A5 Comic (2-Page Spread)");
  kelm::TComicTemplate t;
  // SetStyle reads the fields into the template. The last case left the A5 spread in them, so all
  // but the typed outer width is that preset's; 5 mm of bleed becomes 0.5 cm.
  d.SetStyle(t);
  EXPECT_EQ(t.outerWidth, 16.25);
  EXPECT_EQ(t.innerWidth, 12.5);
  EXPECT_TRUE(t.open);
  EXPECT_DOUBLE_EQ(t.cutSize, 0.5);
}

TEST_F(ComicDialog, MillimetreRoundTripsAndSeparator) {
  TFormObjectComic& d = *FormObjectComic;
  struct Case {
    double bleed, offset;
    int bleedMm, offsetMm;
    double bleedBack, offsetBack;
  };
  // Bleed and offset are held in centimetres but edited in whole millimetres, halves rounding away
  // from zero: 0.25 cm is 2.5 mm, shown as 3 and returned as 0.3; -0.25 gives -3 and -0.3. 1.04
  // loses its fraction and returns as 1.0.
  for (const Case& c : {Case{0.25, -1.5, 3, -15, 0.3, -1.5}, Case{0.5, 0.05, 5, 1, 0.5, 0.1},
                        Case{1.04, -0.25, 10, -3, 1.0, -0.3}}) {
    SCOPED_TRACE(c.bleed);
    kelm::CDizovVector v;
    v.prop.comic.SetA4();
    v.prop.comic.cutSize = c.bleed;
    v.prop.comic.open = true;
    v.prop.comic.openOffset = c.offset;
    // GetStyle loads the dialog from the object and SetStyle writes the dialog back. Loading
    // selects no template, even for sizes set by SetA4.
    d.GetStyle(&v);
    EXPECT_EQ(d.ComboBoxTemplate->currentIndex(), -1);
    EXPECT_EQ(d.EditInnerWidth->text().toStdString(), "18.00");
    EXPECT_EQ(d.UpDownCut->Position(), c.bleedMm);
    EXPECT_EQ(d.UpDownOpen->Position(), c.offsetMm);
    EXPECT_TRUE(d.EditOpen->isEnabled());
    kelm::CDizovVectorProp prop;
    d.SetStyle(prop);
    EXPECT_DOUBLE_EQ(prop.comic.cutSize, c.bleedBack);
    EXPECT_DOUBLE_EQ(prop.comic.openOffset, c.offsetBack);
    EXPECT_EQ(prop.comic.innerWidth, 18.0);
  }
  // The user's separator both ways; a size that is not a number stops at its field.
  TFormObjectComic::DecimalSeparator = QChar(',');
  kelm::CDizovVector v;
  d.GetStyle(&v);
  EXPECT_EQ(d.EditInnerWidth->text().toStdString(), "21,20");
  DialogType(d.EditInnerHeight, QStringLiteral("31,5"));
  DialogType(d.EditOuterWidth, QStringLiteral("wide"));
  kelm::TComicTemplate t;
  // Filled with A5 sizes first so that untouched members can be told apart. Inner width and height
  // are read, then "wide" ends the reading: the outer width and the height after it keep 14.8 and
  // 21.0.
  t.SetA5();
  d.SetStyle(t);
  EXPECT_EQ(t.innerWidth, 21.2);
  EXPECT_EQ(t.innerHeight, 31.5);
  EXPECT_EQ(t.outerWidth, 14.8);
  EXPECT_EQ(t.outerHeight, 21.0);
  EXPECT_FALSE(t.open);
}

}  // namespace
}  // namespace app_test
