// The palette window: clicks that pick the drawing and background colours, the caption over a
// hovered swatch, adding and editing through the property dialog (its channel parsing), dragging
// to reorder, deleting, the grid laid out again after the shown group changes length, the group
// files read back by Python's xml.etree in a folder with non-ASCII names, the group labels, the
// settings keys and the colour box.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/form_palette.h"
#include "app/frame/main_config.h"
#include "dizov/file/palette_file.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/message_text.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/python_oracle.h"

namespace app_test {
namespace {

using PaletteWinSwatches = std::vector<kelm::CDizovPalette>;

kelm::CDizovPalette PaletteWinSwatch(int r, int g, int b, const std::wstring& name) {
  kelm::CDizovPalette s;
  s.color = kelm::TBpp32::FromValue(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
  s.name = name;
  return s;
}

// Swatch i has red i and the name "S<i>".
PaletteWinSwatches PaletteWinNumbered(int n) {
  PaletteWinSwatches list;
  for (int i = 0; i < n; ++i) list.push_back(PaletteWinSwatch(i, 100, 200, L"S" + std::to_wstring(i)));
  return list;
}

std::vector<int> PaletteWinReds(const PaletteWinSwatches& list) {
  std::vector<int> reds;
  for (const kelm::CDizovPalette& s : list) reds.push_back(s.color.r);
  return reds;
}

// Answers the property dialog: its texts set as given, then OK (or Cancel).
void PaletteWinAnswer(const QString& name, const QString& r, const QString& g, const QString& b, bool ok = true) {
  shim::Dialogs::Push([=](shim::DialogRequest& request) {
    EXPECT_EQ(request.form, FormPaletteProp);
    if (!name.isNull()) FormPaletteProp->EditName->setText(name);
    FormPaletteProp->EditR->setText(r);
    FormPaletteProp->EditG->setText(g);
    FormPaletteProp->EditB->setText(b);
    return ok ? shim::mrOk : shim::mrCancel;
  });
}

class PaletteWindow : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    f_ = FormPalette;
    f_->show();
    f_->resize(212, 100);
    f_->FormResize(f_);
    QCoreApplication::processEvents();
    control()->SetColor(kelm::TBpp32::FromValue(0xFF0A141Eu));  // 10, 20, 30
  }

  static kelm::CDizovControl* control() { return kelm::AM()->control; }

  // Shows group g holding list.
  void Show(int g, const PaletteWinSwatches& list) {
    f_->Groups[size_t(g)] = list;
    f_->ComboBox->setCurrentIndex(g);
    f_->ComboBoxSelect();
  }
  // The middle of swatch i's cell in window coordinates.
  QPoint Cell(int i) const {
    const int s = f_->PaletteView.W(), c = f_->PaletteView.Columns();
    return {(i % c) * s + s / 2, kelm::CDizov::MagInt(25) + (i / c) * s + s / 2 - f_->ScrollBar->value()};
  }
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent ev(type, p, f_->mapToGlobal(p), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(f_, &ev);
  }
  void Move(QPoint p, Qt::MouseButtons held = Qt::NoButton) { Send(QEvent::MouseMove, p, Qt::NoButton, held); }
  void Drag(int from, int to, Qt::MouseButton button = Qt::LeftButton) {
    Move(Cell(from));
    Send(QEvent::MouseButtonPress, Cell(from), button, button);
    Move(Cell(to), button);
    Send(QEvent::MouseButtonRelease, Cell(to), button, Qt::NoButton);
  }
  void Click(int i, Qt::MouseButton button = Qt::LeftButton) { Drag(i, i, button); }

  TFormPalette* f_ = nullptr;
};

TEST_F(PaletteWindow, StartsEmptyWithoutFiles) {
  for (const PaletteWinSwatches& g : f_->Groups) EXPECT_TRUE(g.empty());
  f_->UpdateControl();
  EXPECT_EQ(f_->windowTitle().toStdString(), "Palette");
  EXPECT_FALSE(f_->SpeedButtonDelete->isEnabled());
  EXPECT_TRUE(f_->LabelName->text().isEmpty());
  EXPECT_EQ(f_->ComboBox->count(), 11);
  EXPECT_EQ(f_->ComboBox->itemText(0), QStringLiteral("--"));
  EXPECT_EQ(f_->ComboBox->itemText(10), QStringLiteral("J"));
}

TEST_F(PaletteWindow, ClicksPickDrawingAndBackgroundColours) {
  Show(2, PaletteWinNumbered(5));
  control()->SetColorBG(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  Click(3);
  EXPECT_EQ(control()->Color().Value(), 0xFF0364C8u);
  EXPECT_EQ(f_->PaletteView.ActiveIndex(), 3);
  EXPECT_EQ(f_->LabelName->text().toStdString(), "S3");
  EXPECT_TRUE(f_->SpeedButtonDelete->isEnabled());
  // Right press and release on one swatch: the background only.
  Click(1, Qt::RightButton);
  EXPECT_EQ(control()->ColorBG().Value(), 0xFF0164C8u);
  EXPECT_EQ(control()->Color().Value(), 0xFF0364C8u);
  EXPECT_EQ(PaletteWinReds(f_->Groups[2]), (std::vector<int>{0, 1, 2, 3, 4}));
  // Answers outside the group change nothing.
  for (int i : {-1, 5, 99}) {
    f_->FormUpdate({kelm::CPaletteUpdate::KIND_BACKGROUND, 0, i});
    f_->SetActive(i);
  }
  EXPECT_EQ(control()->ColorBG().Value(), 0xFF0164C8u);
  EXPECT_EQ(control()->Color().Value(), 0xFF0364C8u);
  // The colour box shows the drawing colour inside a black one-pixel frame.
  const kelm::CImageViewWin32& box = f_->ColorBox;
  const int w = box.Width(), h = box.Height();
  ASSERT_EQ(w, kelm::CDizov::MagInt(18));
  for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, 0),
                         QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1)}) {
    EXPECT_EQ(box.PixelGet(p.x(), p.y()).Value() & 0xFFFFFFu, 0u) << p.x() << "," << p.y();
  }
  EXPECT_EQ(box.PixelGet(1, 1).Value() & 0xFFFFFFu, 0x0364C8u);
  EXPECT_EQ(box.PixelGet(w - 2, h - 2).Value() & 0xFFFFFFu, 0x0364C8u);
}

TEST_F(PaletteWindow, CaptionNamesTheHoveredSwatch) {
  Show(0, {PaletteWinSwatch(0, 0, 255, L"Sky"), PaletteWinSwatch(0, 255, 0, L"Grass")});
  // Moves without a button reach the window only while it tracks the mouse.
  Move(Cell(0));
  EXPECT_EQ(f_->windowTitle().toStdString(), "Sky");
  Move(Cell(1));
  EXPECT_EQ(f_->windowTitle().toStdString(), "Grass");
  // Past the last swatch, then out of the window.
  Move(Cell(5));
  EXPECT_EQ(f_->windowTitle().toStdString(), "Palette");
  Move(Cell(0));
  QCursor::setPos(f_->mapToGlobal(QPoint(-50, -50)));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(f_, &leave);
  EXPECT_EQ(f_->PaletteView.HoverIndex(), -1);
  EXPECT_EQ(f_->windowTitle().toStdString(), "Palette");
}

TEST_F(PaletteWindow, AddingParsesChannelsUntilTheFirstNonNumber) {
  struct Case {
    const char* r;
    const char* g;
    const char* b;
    uint32_t rgb;  // expected, over a drawing colour of 10, 20, 30
  };
  const Case cases[] = {
      {"300", "x", "7", 0x2C141Eu},         // 300 mod 256; "x" stops before green and blue
      {"-1", "20", "256", 0xFF1400u},       // the low byte of each
      {" 5 ", "", "9", 0x05141Eu},          // blanks around a number; an empty text stops
      {"1", "2", "99999999999", 0x01021Eu},  // past int's range stops
      {"4.5", "2", "3", 0x0A141Eu},          // no whole number: nothing parsed
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    control()->SetColor(kelm::TBpp32::FromValue(0xFF0A141Eu));
    PaletteWinAnswer(QStringLiteral("Mine"), c.r, c.g, c.b);
    f_->SpeedButtonAdd->click();
    ASSERT_EQ(f_->Groups[0].size(), size_t(++n));
    const kelm::CDizovPalette& s = f_->Groups[0].back();
    EXPECT_EQ(s.color.Value(), 0xFF000000u | c.rgb);
    EXPECT_EQ(s.name, L"Mine");
    // The new swatch is selected and draws.
    EXPECT_EQ(f_->PaletteView.ActiveIndex(), n - 1);
    EXPECT_EQ(control()->Color().Value(), 0xFF000000u | c.rgb);
  }
  // The dialog starts from the drawing colour and "NONAME"; Cancel adds nothing.
  control()->SetColor(kelm::TBpp32::FromValue(0xFF102030u));
  shim::Dialogs::Push([](shim::DialogRequest&) {
    EXPECT_EQ(FormPaletteProp->EditName->text(), QStringLiteral("NONAME"));
    EXPECT_EQ(FormPaletteProp->EditR->text(), QStringLiteral("16"));
    EXPECT_EQ(FormPaletteProp->EditG->text(), QStringLiteral("32"));
    EXPECT_EQ(FormPaletteProp->EditB->text(), QStringLiteral("48"));
    return shim::mrCancel;
  });
  f_->SpeedButtonAdd->click();
  EXPECT_EQ(f_->Groups[0].size(), size_t(n));
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
}

TEST_F(PaletteWindow, DoubleClickEditsTheHoveredSwatchInPlace) {
  PaletteWinSwatches list = PaletteWinNumbered(4);
  list[2].color.a = 128;
  Show(0, list);
  Move(Cell(2));
  // Green fails: green and blue stay the swatch's own.
  PaletteWinAnswer(QStringLiteral("Renamed"), QStringLiteral("77"), QStringLiteral("g"), QStringLiteral("1"));
  Send(QEvent::MouseButtonPress, Cell(2), Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Cell(2), Qt::LeftButton, Qt::NoButton);
  Send(QEvent::MouseButtonDblClick, Cell(2), Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Cell(2), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
  ASSERT_EQ(f_->Groups[0].size(), 4u);
  EXPECT_EQ(f_->Groups[0][2].name, L"Renamed");
  EXPECT_EQ(f_->Groups[0][2].color.Value(), 0x804D64C8u);
  EXPECT_EQ(PaletteWinReds(f_->Groups[0]), (std::vector<int>{0, 1, 77, 3}));
  // A double click beside the swatches opens nothing.
  Move(Cell(9));
  Send(QEvent::MouseButtonDblClick, Cell(9), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
}

TEST_F(PaletteWindow, DraggingReordersUnlessLocked) {
  Show(1, PaletteWinNumbered(8));
  Drag(5, 2);
  EXPECT_EQ(PaletteWinReds(f_->Groups[1]), (std::vector<int>{0, 1, 5, 2, 3, 4, 6, 7}));
  // The moved swatch is selected at its new place.
  EXPECT_EQ(f_->PaletteView.ActiveIndex(), 2);
  EXPECT_EQ(control()->Color().r, 5);
  Drag(1, 6);
  EXPECT_EQ(PaletteWinReds(f_->Groups[1]), (std::vector<int>{0, 5, 2, 3, 4, 6, 1, 7}));
  // A right release on another swatch moves it too.
  Drag(7, 0, Qt::RightButton);
  EXPECT_EQ(PaletteWinReds(f_->Groups[1]), (std::vector<int>{7, 0, 5, 2, 3, 4, 6, 1}));
  f_->PaletteView.SetLocked(true);
  Drag(5, 2);
  Drag(0, 7, Qt::RightButton);
  EXPECT_EQ(PaletteWinReds(f_->Groups[1]), (std::vector<int>{7, 0, 5, 2, 3, 4, 6, 1}));
}

TEST_F(PaletteWindow, DeleteRemovesTheSelectedSwatch) {
  Show(0, PaletteWinNumbered(5));
  Click(1);
  f_->SpeedButtonDelete->click();
  EXPECT_EQ(PaletteWinReds(f_->Groups[0]), (std::vector<int>{0, 2, 3, 4}));
  EXPECT_FALSE(f_->SpeedButtonDelete->isEnabled());
  EXPECT_TRUE(f_->LabelName->text().isEmpty());
  // Later swatches moved up: the cell of the deleted one picks its follower.
  Click(1);
  EXPECT_EQ(control()->Color().r, 2);
}

TEST_F(PaletteWindow, GridFollowsTheShownGroupsLength) {
  // One full row, then a swatch added on a second row: it must be clickable.
  const int columns = [&] {
    Show(0, PaletteWinNumbered(40));
    return f_->PaletteView.Columns();
  }();
  ASSERT_GT(columns, 2);
  Show(3, PaletteWinNumbered(columns));
  ASSERT_EQ(f_->PaletteView.Rows(), 1);
  control()->SetColor(kelm::TBpp32::FromValue(0xFF777777u));
  PaletteWinAnswer(QString(), QStringLiteral("250"), QStringLiteral("1"), QStringLiteral("2"));
  f_->SpeedButtonAdd->click();
  EXPECT_EQ(f_->PaletteView.Rows(), 2);
  Click(0);
  Click(columns);
  EXPECT_EQ(control()->Color().r, 250);
  EXPECT_EQ(f_->PaletteView.ActiveIndex(), columns);
  // Many more rows than the window shows: the scroll bar takes them; a short group switches it
  // off again.
  Show(4, PaletteWinNumbered(columns * 20));
  EXPECT_TRUE(f_->ScrollBar->isEnabled());
  Show(5, PaletteWinNumbered(2));
  EXPECT_FALSE(f_->ScrollBar->isEnabled());
  // The frame's import refills the shown group in place and asks for a redraw.
  f_->Groups[5] = PaletteWinNumbered(columns + 1);
  f_->UpdateView();
  Click(columns);
  EXPECT_EQ(control()->Color().r, columns);
}

TEST_F(PaletteWindow, WheelOverTheGroupListLeavesTheGroup) {
  f_->ComboBox->setCurrentIndex(4);
  const QPoint at(5, 5);
  QWheelEvent wheel(at, f_->ComboBox->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(f_->ComboBox, &wheel);
  EXPECT_EQ(f_->ComboBox->currentIndex(), 4);
}

TEST_F(PaletteWindow, GroupLabelsFromTheSettings) {
  f_->ComboBox->setCurrentIndex(3);
  MainForm->MainConfig.paletteLabel[1] = L"Skin \U0001D11E";
  f_->UpdateCombo();
  EXPECT_EQ(f_->ComboBox->itemText(1), QString::fromStdWString(L"Skin \U0001D11E"));
  EXPECT_EQ(f_->ComboBox->currentIndex(), 3);
  MainForm->MainConfig.paletteLabel[1].clear();
  f_->UpdateCombo();
  EXPECT_EQ(f_->ComboBox->itemText(1), QStringLiteral("A"));
}

// Group files under a settings folder whose name is outside ASCII and outside the Basic
// Multilingual Plane: written, read back by Python, an emptied group's file removed, and read
// again at start.
TEST_F(PaletteWindow, GroupFilesRoundTripInAUnicodeFolder) {
  const std::wstring saved = MainForm->SettingFolder;
  const QString root = QString::fromStdWString(saved) + QString::fromStdWString(L"Grün \U0001D11E/");
  ASSERT_TRUE(QDir().mkpath(root));
  MainForm->SettingFolder = root.toStdWString();
  ASSERT_TRUE(QDir().mkdir(root + "palette"));
  const QString c = root + "palette/C.xml";
  ASSERT_TRUE(kelm::SavePalette(c.toStdWString(), PaletteWinNumbered(1)));
  f_->Groups = {};
  f_->Groups[0] = {PaletteWinSwatch(1, 2, 3, L"Sky \U0001D11E"), PaletteWinSwatch(44, 0, 255, L"NONAME")};
  f_->Groups[10] = PaletteWinNumbered(3);
  f_->SaveConfig();
  EXPECT_FALSE(QFile::exists(c));
  std::string out;
  const std::string script =
      "import os, xml.etree.ElementTree as ET\n"
      "d = '" + (root + "palette").toStdString() + "'\n"
      "for name in sorted(os.listdir(d)):\n"
      "    cs = ET.parse(os.path.join(d, name)).getroot().findall('Color')\n"
      "    print(name, ';'.join('%s,%s,%s,%s' % (e.get('r'), e.get('g'), e.get('b'), e.get('name')) for e in cs))\n";
  if (velmio::testing_python::RunPython(script, &out)) {
    EXPECT_EQ(out, QString::fromStdWString(L"--.xml 1,2,3,Sky \U0001D11E;44,0,255,NONAME\n"
                                           L"J.xml 0,100,200,S0;1,100,200,S1;2,100,200,S2\n")
                       .toStdString());
  }
  TFormPalette again(nullptr);
  again.FormCreate(&again);
  EXPECT_EQ(again.Groups[0], f_->Groups[0]);
  EXPECT_EQ(again.Groups[10], f_->Groups[10]);
  EXPECT_TRUE(again.Groups[3].empty());
  again.FormDestroy(&again);
  MainForm->SettingFolder = saved;
}

TEST_F(PaletteWindow, SettingsPlaceOnlyWithLeft) {
  kelm::CConfigFile& config = MainForm->MainConfig.config;
  struct Case {
    bool left;
    bool visible, locked, large;
    bool shown, lockedSeen, largeSeen;  // expected
  };
  for (const Case& c : {Case{false, false, true, true, true, false, false}, Case{true, false, true, true, false, true, true},
                        Case{true, true, false, false, true, false, false}}) {
    SCOPED_TRACE(c.left);
    config.RemoveFolder("PaletteWindow");
    if (c.left) kelm::ConfigSetNum(config, "PaletteWindow", "Left", 40);
    kelm::ConfigSetNum(config, "PaletteWindow", "Top", 300);
    kelm::ConfigSetBool(config, "PaletteWindow", "Visible", c.visible);
    kelm::ConfigSetBool(config, "PaletteWindow", "Locked", c.locked);
    kelm::ConfigSetBool(config, "PaletteWindow", "Large", c.large);
    TFormPalette form(nullptr);
    form.FormCreate(&form);
    EXPECT_EQ(form.ShownFlag, c.shown);
    EXPECT_EQ(form.isVisible(), c.shown);
    EXPECT_EQ(form.PaletteView.Locked(), c.lockedSeen);
    EXPECT_EQ(form.PaletteView.ShowMul(), c.largeSeen ? 1.5 : 1.0);
    if (!c.left) {
      // The default place: beside the colour window on a short screen, else under it.
      EXPECT_EQ(form.Width(), kelm::CDizov::MagInt(212));
      const QScreen* screen = QGuiApplication::primaryScreen();
      if (screen->virtualGeometry().height() < 1000) {
        EXPECT_EQ(form.Left(), FormColor->Left() - form.Width());
      } else {
        EXPECT_EQ(form.Left(), FormColor->Left());
        EXPECT_EQ(form.Top(), FormColor->Top() + FormColor->Height());
      }
    }
    shim::TCloseAction action = shim::caHide;
    form.FormClose(&form, action);
    form.SaveConfig();
    bool visible = true, locked = !c.lockedSeen, large = !c.largeSeen;
    EXPECT_TRUE(kelm::ConfigGetBool(config, "PaletteWindow", "Visible", visible));
    EXPECT_FALSE(visible);
    EXPECT_TRUE(kelm::ConfigGetBool(config, "PaletteWindow", "Locked", locked));
    EXPECT_EQ(locked, c.lockedSeen);
    EXPECT_TRUE(kelm::ConfigGetBool(config, "PaletteWindow", "Large", large));
    EXPECT_EQ(large, c.largeSeen);
    form.FormDestroy(&form);
  }
}

}  // namespace
}  // namespace app_test
