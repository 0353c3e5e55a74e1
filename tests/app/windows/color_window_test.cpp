// The colour window with real mouse events: picker drags set the shared foreground colour and
// the labels, the swatch pair and the transparent-fill switch, the colour text menu over Qt's
// clipboard, the picked colour's numbers in the tool options window, its settings and place.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "app/dialogs/grad_edit_win.h"
#include "app/windows/form_color.h"
#include "dizov/model/dizov_control.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/ui/color_text.h"
#include "kelm/base/config_file.h"
#include "platform/key_table.h"
#include "tests/app/pen_fixture.h"
#include "kelm/base/dizov_globals.h"

namespace app_test {
namespace {

using ColorWindow = PenFixture;

// Foreground, background and the transparent-fill flag sit on one shared control object. It is
// looked up through kelm::AM() on each call, so no test keeps a pointer from an earlier fixture.
kelm::CDizovControl* ColorWindowControl() { return kelm::AM()->control; }

// A point of the picker's square in window coordinates.
QPoint ColorWindowSquarePoint(double fx, double fy) {
  const QRect box = FormColor->PaintBoxRect();
  const kelm::NRECT& sq = FormColor->Palette.SquareRect();
  // The square's rectangle is relative to the paint box, hence the added top left corner. The
  // fractions are cut down to whole pixels: with sq.x 10 and a width of 100, fx 0.8 lands 90
  // pixels right of the box. Keep them below 1.0, as 1.0 is already one pixel past the square.
  return box.topLeft() + QPoint(sq.x + int(sq.width * fx), sq.y + int(sq.height * fy));
}

void ColorWindowClick(QWidget* w, QPoint p) {
  // A press reports the left button both as the cause and as held, while a release reports it as
  // the cause with nothing held any more, as Qt does for real clicks.
  Mouse(w, QEvent::MouseButtonPress, p.x(), p.y(), Qt::LeftButton, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, p.x(), p.y(), Qt::LeftButton, Qt::NoButton);
}

std::string ColorWindowLabel(QLabel* label) { return label->text().toStdString(); }

TEST_F(ColorWindow, PickerDragSetsTheForegroundAndTheLabels) {
  FormColor->show();
  FormColor->resize(196, 159);
  QCoreApplication::processEvents();
  // Without a laid out square the two drag points would fall on the same pixel and the move could
  // not change the colour. From a width of 11 they differ: int(8.8) is 8 and int(6.6) is 6.
  ASSERT_GT(FormColor->Palette.SquareRect().width, 10);
  // Cleared before the press, so the list compared after the release covers the whole drag. A
  // refresh on the press or on a move would show up as an extra entry.
  StubCalls().clear();
  const QPoint a = ColorWindowSquarePoint(0.8, 0.3), b = ColorWindowSquarePoint(0.6, 0.5);
  Mouse(FormColor, QEvent::MouseButtonPress, a.x(), a.y(), Qt::LeftButton, Qt::LeftButton);
  const kelm::TBpp32 pressed = ColorWindowControl()->Color();
  // The picker's alpha is masked out by forcing it to opaque, so 0x00336699 compares as
  // 0xFF336699. The control's own value is not masked and must therefore carry alpha 0xFF itself.
  EXPECT_EQ(pressed.Value(), FormColor->Palette.GetColor().Value() | 0xFF000000u);
  Mouse(FormColor, QEvent::MouseMove, b.x(), b.y(), Qt::NoButton, Qt::LeftButton);
  const kelm::TBpp32 moved = ColorWindowControl()->Color();
  EXPECT_NE(moved.Value(), pressed.Value());
  EXPECT_EQ(moved.Value(), FormColor->Palette.GetColor().Value() | 0xFF000000u);
  // A move without a button changes nothing.
  Mouse(FormColor, QEvent::MouseMove, a.x(), a.y(), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(ColorWindowControl()->Color().Value(), moved.Value());
  Mouse(FormColor, QEvent::MouseButtonRelease, b.x(), b.y(), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(ColorWindowLabel(FormColor->LabelR), "R : " + std::to_string(moved.r));
  EXPECT_EQ(ColorWindowLabel(FormColor->LabelG), "G : " + std::to_string(moved.g));
  EXPECT_EQ(ColorWindowLabel(FormColor->LabelB), "B : " + std::to_string(moved.b));
  EXPECT_EQ(FormColor->LabelRGB->text().toStdString(), "#" + kelm::RGBStr(moved));
  // The release refreshes the palette window (and the real tool options window); the hidden
  // gradient editor not.
  const std::vector<std::string> calls = {"TFormPalette::UpdateView", "TFormPalette::UpdateControl"};
  EXPECT_EQ(StubCalls(), calls);
  // The shown editor redraws every list row in the new colours.
  FormGradEdit->show();
  StubCalls().clear();
  // The row counter only grows, so it is read after the editor is shown and the click is judged by
  // the difference.
  const uint64_t rows = FormGradEdit->List.RowsRendered();
  ColorWindowClick(FormColor, b);
  EXPECT_EQ(StubCalls(), calls);
  EXPECT_GE(FormGradEdit->List.RowsRendered(), rows + 10);
  FormGradEdit->hide();
  // The picker with alpha 0 never becomes the foreground.
  const kelm::TBpp32 before = ColorWindowControl()->Color();
  // Alpha 0 is put straight into the picker's active colour, past the mouse handling. The resize
  // handler then runs with that colour in place and must leave both the foreground and the
  // transparent-fill flag alone.
  FormColor->Palette.SetColor(FormColor->Palette.ActiveIndex(), kelm::TBpp32{});
  ColorWindowControl()->colorTrans = false;
  FormColor->FormResize(FormColor);
  EXPECT_EQ(ColorWindowControl()->Color().Value(), before.Value());
  EXPECT_FALSE(ColorWindowControl()->colorTrans);
}

TEST_F(ColorWindow, PairAndSwitchClicks) {
  FormColor->show();
  QCoreApplication::processEvents();
  kelm::CDizovControl* control = ColorWindowControl();
  control->SetColor(kelm::TBpp32::FromValue(0xFF102030u));
  control->SetColorBG(kelm::TBpp32::FromValue(0xFFA0B0C0u));
  MainForm->FormUpdate(0x1000);  // the picker takes the foreground
  const QPoint pair = FormColor->PaintBoxCRect().center(), sw = FormColor->PaintBoxTRect().center();
  // Each step starts from the state the one before it left, so the order of the rows matters. With
  // transparent fill on, a click on the pair is used up by clearing it; only the next click
  // exchanges 102030 and A0B0C0, and the last one exchanges them back.
  struct Step {
    QPoint at;
    bool trans;
    uint32_t fore, back;
  } steps[] = {
      {sw, true, 0xFF102030u, 0xFFA0B0C0u},     // the switch turns transparent fill on
      {pair, false, 0xFF102030u, 0xFFA0B0C0u},  // the pair only turns it off
      {pair, false, 0xFFA0B0C0u, 0xFF102030u},  // then swaps
      {pair, false, 0xFF102030u, 0xFFA0B0C0u},
  };
  for (const Step& s : steps) {
    ColorWindowClick(FormColor, s.at);
    EXPECT_EQ(bool(control->colorTrans), s.trans);
    EXPECT_EQ(control->Color().Value(), s.fore);
    EXPECT_EQ(control->ColorBG().Value(), s.back);
  }
  // The picker swapped its two colours with them, twice: its active one is the foreground again.
  EXPECT_EQ(FormColor->Palette.GetColor().Value() | 0xFF000000u, control->Color().Value());
}

TEST_F(ColorWindow, NoSwapAndNoResetWhileAStrokeDraws) {
  // The tablet road with the stroke worker, whose drawing flag the window reads.
  kelm::AM()->system->tabletAPI = 1;
  kelm::AM()->system->brushThread = true;
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  FormColor->show();
  QCoreApplication::processEvents();
  kelm::CDizovControl* control = ColorWindowControl();
  control->SetColor(kelm::TBpp32::FromValue(0xFF102030u));
  control->SetColorBG(kelm::TBpp32::FromValue(0xFFA0B0C0u));
  // A key an earlier window left held would turn the pen press into a view move.
  velmio::KeyStateFilter::ClearAll();
  w->ac->Event()->ClearKeyState();
  const std::vector<QPointF> path = PenPath(w->Canvas, 6);
  Proximity(true);
  // The pen goes down and moves but is not lifted, which keeps the stroke open for the clicks
  // below. The drawing flag belongs to the worker, so it is waited for instead of being read at
  // once.
  PenEvent(w->Canvas, QEvent::TabletPress, path[0], 0.6);
  PenEvent(w->Canvas, QEvent::TabletMove, path[1], 0.6);
  ASSERT_TRUE(WaitUntil([w] { return w->thread->Brushing(); }));
  ASSERT_TRUE(MainForm->EventThreadProcessing());
  // With transparent fill off this click would normally swap the pair, and Init would set black on
  // white. During the stroke both must leave the two colours as they were.
  ColorWindowClick(FormColor, FormColor->PaintBoxCRect().center());
  FormColor->Init();
  EXPECT_EQ(control->Color().Value(), 0xFF102030u);
  EXPECT_EQ(control->ColorBG().Value(), 0xFFA0B0C0u);
  // Transparent fill still goes off.
  control->colorTrans = true;
  ColorWindowClick(FormColor, FormColor->PaintBoxCRect().center());
  EXPECT_FALSE(control->colorTrans);
  PenEvent(w->Canvas, QEvent::TabletRelease, path[1], 0.0);
  ASSERT_TRUE(Settle(w, 1));
  // The same click and the same Init now take effect. This proves that the earlier refusals came
  // from the running stroke and not from a click that missed the pair.
  ColorWindowClick(FormColor, FormColor->PaintBoxCRect().center());
  EXPECT_EQ(control->Color().Value(), 0xFFA0B0C0u);
  FormColor->Init();
  EXPECT_EQ(control->Color().Value(), 0xFF000000u);
  EXPECT_EQ(control->ColorBG().Value(), 0xFFFFFFFFu);
}

// Density appears for pure greys only: 808081 differs in one channel and gets an empty label.
// Percentages are cut down, not rounded: 808080 gives 127 * 100 / 255 = 49.8, shown as 49, and the
// blue 129 of 808081 gives a value of 50.6, shown as 50. HSV lists hue, saturation, value, whereas
// HLS puts lightness before saturation, so pure green reads (120,100,100) and (120,50,100).
TEST_F(ColorWindow, PickedColourNumbersAndDensity) {
  struct Case {
    uint32_t colour;
    const char* density;
    const char* spoit;
  } cases[] = {
      {0xFF808080u, "[ 49 %]", "HSV (0,0,50) HLS (0,50,0)"},
      {0xFF808081u, "", "HSV (240,0,50) HLS (240,50,0)"},
      {0xFF00FF00u, "", "HSV (120,100,100) HLS (120,50,100)"},
      {0xFF000000u, "[ 100 %]", "HSV (0,0,0) HLS (0,0,0)"},
  };
  for (const Case& c : cases) {
    ColorWindowControl()->SetColor(kelm::TBpp32::FromValue(c.colour));
    MainForm->FormUpdate(0x1000);
    EXPECT_EQ(ColorWindowLabel(FormColor->LabelDensity), c.density) << std::hex << c.colour;
    EXPECT_EQ(FormControl->LabelSpoit->text().toStdString(), c.spoit) << std::hex << c.colour;
    // The picker follows.
    EXPECT_EQ(FormColor->Palette.GetColor().Value() | 0xFF000000u, c.colour);
  }
}

TEST_F(ColorWindow, ColourTextThroughTheClipboard) {
  FormColor->show();
  QCoreApplication::processEvents();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Accepted texts here are one leading character, '#' or 'x', and exactly six hex digits in
  // either case. The caption keeps the letters as typed but always shows '#'. Five digits, seven
  // digits, a letter beyond F and an empty text leave the item disabled with its bare caption, and
  // the colour column of those rows is not read.
  struct Case {
    const char* text;  // null: an empty clipboard
    bool enabled;
    const char* caption;
    uint32_t colour;
  } cases[] = {
      {"#1a2B3c", true, "Set (#1a2B3c)", 0xFF1A2B3Cu},
      {"x1A2B3C", true, "Set (#1A2B3C)", 0xFF1A2B3Cu},
      {"12345", false, "Set", 0},
      {"#1A2B3C4", false, "Set", 0},
      {"GGGGGG", false, "Set", 0},
      {"", false, "Set", 0},
      {nullptr, false, "Set", 0},
  };
  for (const Case& c : cases) {
    // Every round starts from 445566 again. Otherwise the second row, which sets the same colour
    // as the first, would pass on the leftover value, and the two Copy captions could not stay
    // fixed.
    ColorWindowControl()->SetColor(kelm::TBpp32::FromValue(0xFF445566u));
    MainForm->FormUpdate(0x1000);
    if (c.text != nullptr) {
      clipboard->setText(QString::fromUtf8(c.text));
    } else {
      clipboard->clear();
    }
    ColorWindowClick(FormColor->LabelRGB, QPoint(2, 2));
    EXPECT_TRUE(FormColor->PopupMenu->isVisible()) << (c.text ? c.text : "(empty)");
    EXPECT_EQ(FormColor->CopyItem->text().toStdString(), "Copy (445566)");
    EXPECT_EQ(FormColor->CopySharpItem->text().toStdString(), "Copy (#445566)");
    EXPECT_EQ(FormColor->SetItem->isEnabled(), c.enabled) << (c.text ? c.text : "(empty)");
    EXPECT_EQ(FormColor->SetItem->text().toStdString(), c.caption) << (c.text ? c.text : "(empty)");
    FormColor->PopupMenu->hide();
    // Triggering a disabled action does nothing in Qt, so there is no new colour to check for
    // these rows.
    if (!c.enabled) continue;
    FormColor->SetItem->trigger();
    EXPECT_EQ(ColorWindowControl()->Color().Value(), c.colour) << c.text;
    EXPECT_EQ(ColorWindowLabel(FormColor->LabelRGB), "#1A2B3C") << c.text;
    // Searching backwards from position 0 is a test for a prefix. The hue of 1A2B3C follows from
    // 26, 43, 60: blue is the largest and the spread is 34, so 60 * (4 + (26 - 43) / 34) = 210.
    EXPECT_EQ(FormControl->LabelSpoit->text().toStdString().rfind("HSV (210,", 0), 0u) << c.text;
  }
  // The copies, in upper case.
  ColorWindowControl()->SetColor(kelm::TBpp32::FromValue(0xFF1A2B3Cu));
  FormColor->CopyItem->trigger();
  EXPECT_EQ(clipboard->text().toStdString(), "1A2B3C");
  FormColor->CopySharpItem->trigger();
  EXPECT_EQ(clipboard->text().toStdString(), "#1A2B3C");
}

TEST_F(ColorWindow, SettingsTypeAndPlace) {
  kelm::CConfigFile& config = MainForm->MainConfig.config;
  struct Case {
    bool left;
    int type;  // -1: no key
    int pickerType;
  } cases[] = {{true, 1, 1}, {true, 5, 1}, {true, 0, 0}, {true, -1, 0}, {false, 1, 0}};
  for (const Case& c : cases) {
    // Keys of the round before must not leak into this one: the row without a type and the row
    // without a place both depend on a missing key.
    config.RemoveFolder("ColorWindow");
    if (c.left) {
      kelm::ConfigSetNum(config, "ColorWindow", "Left", 40);
      kelm::ConfigSetNum(config, "ColorWindow", "Top", 50);
      kelm::ConfigSetNum(config, "ColorWindow", "Width", 260);
      kelm::ConfigSetNum(config, "ColorWindow", "Height", 220);
    }
    if (c.type >= 0) kelm::ConfigSetNum(config, "ColorWindow", "Type", c.type);
    // The handler is called directly on the existing window, which makes it read the settings just
    // written.
    FormColor->FormCreate(FormColor);
    EXPECT_EQ(FormColor->Palette.Type(), c.pickerType) << c.left << " " << c.type;
    if (c.left) {
      EXPECT_EQ(FormColor->Left(), 40);
      EXPECT_EQ(FormColor->Width(), 260);
      EXPECT_EQ(FormColor->Height(), 220);
    } else {
      // Left of the navigator, at its top, 212 x 196.
      EXPECT_EQ(FormColor->Width(), kelm::CDizov::MagInt(212));
      EXPECT_EQ(FormColor->Height(), kelm::CDizov::MagInt(196));
      EXPECT_EQ(FormColor->Left(), FormNavi->Left() - FormColor->Width());
      EXPECT_EQ(FormColor->Top(), FormNavi->Top());
    }
    // Creation sets black on white.
    EXPECT_EQ(ColorWindowControl()->Color().Value(), 0xFF000000u);
  }
  // The last round left a "Type" key behind. The folder goes first, so that the key order checked
  // below is entirely SaveConfig's own.
  config.RemoveFolder("ColorWindow");
  FormColor->PaletteType = 1;
  FormColor->ShownFlag = false;
  FormColor->SaveConfig();
  // The start values differ from the expected ones, so a read that leaves its output untouched
  // cannot pass.
  int32_t type = -1, width = -1;
  bool visible = true;
  EXPECT_TRUE(kelm::ConfigGetNum(config, "ColorWindow", "Type", type));
  EXPECT_EQ(type, 1);
  EXPECT_TRUE(kelm::ConfigGetNum(config, "ColorWindow", "Width", width));
  EXPECT_EQ(width, FormColor->Width());
  EXPECT_TRUE(kelm::ConfigGetBool(config, "ColorWindow", "Visible", visible));
  EXPECT_FALSE(visible);
  // Written with "Type" last.
  int folder = -1;
  // The lookup hands back the folder's index, which also selects its list in config.values. That
  // list is walked in stored order, so this compares the sequence of keys and not just the set.
  ASSERT_TRUE(config.FolderExists("ColorWindow", folder));
  std::vector<std::string> keys;
  for (const kelm::CConfigValue& v : config.values[size_t(folder)]) keys.push_back(v.name);
  EXPECT_EQ(keys, (std::vector<std::string>{"Left", "Top", "Width", "Height", "Visible", "Type"}));
}

TEST_F(ColorWindow, WheelZoomsTheActiveCanvas) {
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  FormColor->show();
  QCoreApplication::processEvents();
  const double before = w->ac->View()->Info()->Zoom();
  const QPointF p(20, 20);
  // An angle delta of 120 is one notch of an ordinary wheel. The event goes to the colour window
  // and not to the canvas, yet the document's zoom must change; its direction is left open.
  QWheelEvent e(p, FormColor->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(FormColor, &e);
  EXPECT_NE(w->ac->View()->Info()->Zoom(), before);
}

}  // namespace
}  // namespace app_test
