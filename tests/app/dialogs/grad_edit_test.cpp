// The gradient-map editor: the ready-made list of a first start and its round trip through
// grad.xml, damaged list and gradient files, the list buttons and drops, the anchor rules, the
// tool options preview that follows the selected map, and the editor as the gradient-map
// filter's dialog (only 32-bit colour layers change, one undo step; Cancel keeps map edits).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame/app_paths.h"
#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/grad_edit_win.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_toolbar.h"
#include "app/frame/main_form.h"
#include "app/translation/window_text.h"
#include "dizov/file/grad_list_file.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "kelm/base/charcode.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/fill/grad_map_table.h"
#include "tests/app/filter_dialog_fixture.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using M = kelm::CGradMapMaker;

// The settings folder from the environment: it outlives the windows.
fs::path GeSettings() { return fs::path(kelm::unicode_to_utf8(AppPaths().settings)); }
fs::path GeListFile() { return GeSettings() / "grad.xml"; }

std::vector<std::wstring> GeNames(const std::vector<M>& maps) {
  std::vector<std::wstring> names;
  for (const M& m : maps) names.push_back(m.GetName());
  return names;
}

// Two maps are the same map when their names, kinds and anchors are.
void GeExpectSameMaps(const std::vector<M>& a, const std::vector<M>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].GetName(), b[i].GetName());
    EXPECT_EQ(a[i].GetType(), b[i].GetType());
    EXPECT_EQ(a[i].GetSpread(), b[i].GetSpread());
    EXPECT_EQ(a[i].GetRepeat(), b[i].GetRepeat());
    ASSERT_EQ(a[i].AnchorNum(), b[i].AnchorNum());
    // The file keeps six significant digits of positions and opacities.
    for (int k = 0; k < a[i].AnchorNum(); ++k) {
      const M::Anchor &x = *a[i].GetAnchor(k), &y = *b[i].GetAnchor(k);
      EXPECT_NEAR(x.position, y.position, 1e-6) << k;
      EXPECT_NEAR(x.alpha, y.alpha, 1e-6) << k;
      EXPECT_EQ(x.colorType, y.colorType) << k;
      EXPECT_EQ(x.color.Value(), y.color.Value()) << k;
      EXPECT_EQ(x.interp, y.interp) << k;
    }
  }
}

// A map with own-colour anchors at the positions, linear between them.
M GeMap(const std::wstring& name, std::initializer_list<double> positions) {
  M m;
  m.Init(name, kelm::GRAD_LINEAR, kelm::GRAD_PAD);
  uint32_t grey = 0;
  for (double p : positions) {
    m.AddAnchor(kelm::TBpp32::FromValue(0xFF000000u | grey * 0x010101u), 1.0, M::linear, p);
    grey = (grey + 90) & 255;
  }
  m.Close(m.Anchors(), true);
  return m;
}

// The editor's list replaced by these maps, the first selected.
void GeUse(std::vector<M> maps) {
  FormGradEdit->Maps = std::move(maps);
  FormGradEdit->List.SetIndex(0);
  FormGradEdit->Edit.SetSelected(0);
  FormGradEdit->AfterAddRemove();
}

// Presses and releases on the list's row.
void GePressRow(int row) {
  const int y = row * kelm::CDizov::MagInt(30) + 4;
  Mouse(FormGradEdit, QEvent::MouseButtonPress, 20, y, Qt::LeftButton, Qt::LeftButton);
  Mouse(FormGradEdit, QEvent::MouseButtonRelease, 20, y, Qt::LeftButton, Qt::NoButton);
}

void GeBar(QEvent::Type type, double position, Qt::MouseButtons held) {
  TFormGradEdit* f = FormGradEdit;
  const double x = f->Edit.kBarLeft + f->Edit.BarWidth() * position;
  Mouse(f->PaintBox, type, x, f->Edit.MarkerY(), Qt::LeftButton, held);
}

// Answers the next message box with OK and returns its text through the log afterwards.
QString GeLastMessage() {
  const auto& log = shim::Dialogs::Log();
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    if (it->kind == shim::DialogRequest::kMessage) return it->text;
  }
  return QString();
}

using GradEdit = DialogFixture;

TEST_F(GradEdit, FirstStartBuildsThePresetsAndASecondStartReadsThemBack) {
  ASSERT_FALSE(fs::exists(GeListFile()));
  const std::vector<M>& maps = FormGradEdit->Maps;
  // The names by the gradient texts and their number suffixes, in list order.
  struct Row {
    int text;
    const wchar_t* suffix;
  };
  const Row rows[] = {{111, L""},  {111, L" 2"}, {112, L""},  {112, L" 2"}, {113, L""},  {103, L""},  {104, L""},
                      {105, L""},  {106, L""},   {107, L""},  {108, L""},   {105, L""},  {106, L""},  {107, L""},
                      {108, L""},  {117, L""},   {117, L" 2"}, {120, L""},  {121, L""},  {122, L""},  {123, L""},
                      {124, L""},  {109, L""},   {109, L" 2"}, {114, L""},  {114, L" 2"}, {114, L" 3"}, {114, L" 4"},
                      {114, L" 5"}, {114, L" 6"}, {114, L" 7"}, {115, L""},  {115, L" 2"}, {115, L" 3"}, {115, L" 4"},
                      {116, L""}};
  std::vector<std::wstring> names;
  for (const Row& r : rows) names.push_back(GradStr(r.text) + r.suffix);
  EXPECT_EQ(GeNames(maps), names);
  EXPECT_EQ(FormGradEdit->List.GetIndex(), 0);
  // The five three-colour maps run dark, middle, light through their opaque colours.
  const uint32_t colours[5][3] = {{0xFF492A05u, 0xFF5EA98Cu, 0xFFCCFBF2u}, {0xFF1D0808u, 0xFFB07B65u, 0xFFF6E5DFu},
                                  {0xFF202605u, 0xFF23BC20u, 0xFFE7EFCBu}, {0xFF29191Cu, 0xFFF4940Bu, 0xFFF0D7BEu},
                                  {0xFF310008u, 0xFFDC4047u, 0xFFFBEBE9u}};
  for (int i = 0; i < 5; ++i) {
    const M& m = maps[size_t(17 + i)];
    ASSERT_EQ(m.AnchorNum(), 3) << i;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.GetAnchor(k)->color.Value(), colours[i][k]) << i << " " << k;
  }
  EXPECT_EQ(maps[32].GetType(), kelm::GRAD_RADIAL) << "the second pastel stripe";

  FormGradEdit->close();
  ASSERT_TRUE(fs::exists(GeListFile()));
  const std::vector<M> first = maps;
  DestroyForms();
  CreateForms();
  GeExpectSameMaps(FormGradEdit->Maps, first);
  EXPECT_TRUE(shim::Dialogs::Log().empty()) << "a missing list is replaced silently";
}

TEST_F(GradEdit, ADamagedListIsKeptAsideOnceAndTheMapsReadWholeStay) {
  // A list of two maps whose second one holds a number that is none.
  const fs::path made = GeSettings() / "made.xml";
  std::vector<M> two = {GeMap(L"kept", {0, 1}), GeMap(L"second", {0, 0.5, 1})};
  ASSERT_TRUE(kelm::CDizovFileGrad::SaveList(kelm::utf8_to_unicode(made.string()), two));
  std::ifstream madeIn(made, std::ios::binary);
  std::string damaged(std::istreambuf_iterator<char>(madeIn), {});
  const size_t second = damaged.find("hue=\"0\"", damaged.find("second"));
  ASSERT_NE(second, std::string::npos);
  damaged.replace(second, 7, "hue=\"x\"");
  struct Row {
    const char* name;
    std::string xml;
    std::vector<std::wstring> kept;  // empty: the ready-made maps
  };
  const Row rows[] = {
      {"empty", "", {}},
      {"truncated", "<Root><Gradients><Gradient><Prop", {}},
      {"no Root", "<Other><Gradients/></Other>", {}},
      {"not XML", "\x01\x02\xff binary", {}},
      {"a damaged number", damaged, {L"kept"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DestroyForms();
    for (const auto& e : fs::directory_iterator(GeSettings())) {
      if (e.path().filename().string().rfind("grad.xml", 0) == 0) fs::remove(e.path());
    }
    std::ofstream(GeListFile(), std::ios::binary) << r.xml;
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
    CreateForms();
    if (r.kept.empty()) {
      EXPECT_EQ(FormGradEdit->Maps.size(), 36u);
    } else {
      EXPECT_EQ(GeNames(FormGradEdit->Maps), r.kept);
    }
    ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
    EXPECT_TRUE(GeLastMessage().startsWith(QString::fromStdWString(GradStr(30))));
    const fs::path aside = GeSettings() / "grad.xml.unreadable";
    ASSERT_TRUE(fs::exists(aside));
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), r.xml) << "the user's file is kept as it was";
    EXPECT_FALSE(fs::exists(GeListFile()));
  }
  // A second damaged list does not overwrite the first one kept.
  DestroyForms();
  std::ofstream(GeListFile(), std::ios::binary) << "<Root";
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  CreateForms();
  EXPECT_TRUE(fs::exists(GeSettings() / "grad.xml.unreadable2"));
  // A well-formed but empty list is simply replaced.
  DestroyForms();
  std::ofstream(GeListFile(), std::ios::binary) << "<Root><Gradients/></Root>";
  shim::Dialogs::ClearLog();
  CreateForms();
  EXPECT_EQ(FormGradEdit->Maps.size(), 36u);
  EXPECT_TRUE(shim::Dialogs::Log().empty());
}

TEST_F(GradEdit, ListButtonsKeepTheSelectionOnTheRightMap) {
  GeUse({GeMap(L"a", {0, 1}), GeMap(L"b", {0, 0.5, 1}), GeMap(L"c", {0, 1}), GeMap(L"d", {0, 0.3, 1})});
  TFormGradEdit* f = FormGradEdit;
  // Delete: (selected, answer) -> names left and the selection.
  struct DeleteRow {
    int selected;
    int answer;
    std::vector<std::wstring> left;
    int index;
  };
  const DeleteRow deletes[] = {
      {1, kelm::NDialog::RESULT_CANCEL, {L"a", L"b", L"c", L"d"}, 1},
      {0, kelm::NDialog::RESULT_OK, {L"b", L"c", L"d"}, 0},
      {2, kelm::NDialog::RESULT_OK, {L"b", L"c"}, 1},
      {1, kelm::NDialog::RESULT_OK, {L"b"}, 0},
  };
  for (const DeleteRow& r : deletes) {
    f->List.SetIndex(r.selected);
    const std::wstring name = f->Maps[size_t(r.selected)].GetName();
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(r.answer);
    f->SpeedButtonRemoveClick();
    EXPECT_EQ(GeNames(f->Maps), r.left) << r.selected;
    EXPECT_EQ(f->List.GetIndex(), r.index) << r.selected;
    ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
    EXPECT_EQ(GeLastMessage(), QString::fromStdWString(GradStr(5) + L"\n\n" + name));
  }
  // The only map: no question, nothing removed.
  shim::Dialogs::ClearLog();
  f->SpeedButtonRemoveClick();
  EXPECT_EQ(GeNames(f->Maps), std::vector<std::wstring>{L"b"});
  EXPECT_TRUE(shim::Dialogs::Log().empty());

  // Duplicate: the copy stands before its original and is selected.
  GeUse({GeMap(L"a", {0, 1}), GeMap(L"b", {0, 0.5, 1})});
  f->List.SetIndex(1);
  f->SpeedButtonDupClick();
  EXPECT_EQ(GeNames(f->Maps), (std::vector<std::wstring>{L"a", L"b", L"b"}));
  EXPECT_EQ(f->List.GetIndex(), 1);
  f->Maker()->SetName(L"copy");
  EXPECT_EQ(f->Maps[2].GetName(), L"b") << "the copy is a map of its own";

  // Add: after the selection, foreground to background, nothing to revert to yet.
  f->List.SetIndex(0);
  f->SpeedButtonAddClick();
  EXPECT_EQ(f->List.GetIndex(), 1);
  const M& added = f->Maps[1];
  EXPECT_EQ(added.GetName(), GradStr(2));
  ASSERT_EQ(added.AnchorNum(), 2);
  EXPECT_EQ(added.GetAnchor(0)->colorType, M::fore);
  EXPECT_EQ(added.GetAnchor(1)->colorType, M::bg);
  EXPECT_FALSE(f->ButtonRevert->isEnabled());
}

TEST_F(GradEdit, ImportExportAndDropsSayWhenAFileFails) {
  GeUse({GeMap(L"a", {0, 1}), GeMap(L"b", {0, 0.25, 1}), GeMap(L"c", {0, 0.75, 1})});
  TFormGradEdit* f = FormGradEdit;
  const fs::path dir = GeSettings() / "vlg";
  // Paths past 260 units must arrive whole: a shorter cut would name another file.
  const fs::path deep = dir / std::string(120, 'd') / std::string(120, 'e');
  fs::create_directories(deep);
  const std::vector<std::pair<int, fs::path>> exports = {{0, dir / "one.vlg"}, {1, dir / "two.vlg"}, {2, deep / "three.vlg"}};
  ASSERT_GT(exports[2].second.string().size(), 260u);
  for (const auto& [index, path] : exports) {
    f->List.SetIndex(index);
    shim::Dialogs::Push([path = path](shim::DialogRequest& r) {
      EXPECT_TRUE(r.confirmOverwrite);
      r.fileName = QString::fromStdString(path.string());
      return 1;
    });
    f->SpeedButtonExportClick();
    EXPECT_TRUE(fs::exists(path));
  }
  // Three dropped at the selection: reverse order there, the last dropped selected.
  GeUse({GeMap(L"x", {0, 1}), GeMap(L"y", {0, 1})});
  f->List.SetIndex(1);
  std::vector<std::wstring> dropped;
  for (const auto& e : exports) dropped.push_back(kelm::utf8_to_unicode(e.second.string()));
  f->DropFiles(dropped);
  EXPECT_EQ(GeNames(f->Maps), (std::vector<std::wstring>{L"x", L"c", L"b", L"a", L"y"}));
  EXPECT_EQ(f->List.GetIndex(), 1);
  GeExpectSameMaps({f->Maps[1]}, {GeMap(L"c", {0, 0.75, 1})});

  // Import at the selection; a file that is no gradient adds nothing and says so.
  std::ofstream(dir / "junk.vlg") << "<Root><Gradient><Anchors><Anchor position=";
  struct Row {
    const char* name;
    fs::path file;
    bool added;
  };
  const Row imports[] = {{"a gradient", dir / "two.vlg", true},
                         {"missing", dir / "none.vlg", false},
                         {"truncated", dir / "junk.vlg", false}};
  for (const Row& r : imports) {
    SCOPED_TRACE(r.name);
    f->List.SetIndex(3);
    const size_t before = f->Maps.size();
    shim::Dialogs::ClearLog();
    shim::Dialogs::Push([file = r.file](shim::DialogRequest& q) {
      q.fileName = QString::fromStdString(file.string());
      return 1;
    });
    if (!r.added) shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
    f->SpeedButtonImportClick();
    EXPECT_EQ(f->Maps.size(), before + (r.added ? 1 : 0));
    EXPECT_EQ(f->List.GetIndex(), 3);
    if (r.added) {
      EXPECT_EQ(f->Maker()->GetName(), L"b");
    }
    EXPECT_EQ(GeLastMessage().startsWith(QString::fromStdWString(GradStr(31))), !r.added);
  }
  // A failed export says so instead of looking done.
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    r.fileName = QString::fromStdString((dir / "no such folder" / "x.vlg").string());
    return 1;
  });
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  f->SpeedButtonExportClick();
  EXPECT_TRUE(GeLastMessage().startsWith(QString::fromStdWString(GradStr(32))));
}

TEST_F(GradEdit, PropertiesAndTheToolOptionsPreviewFollowTheSelectedMap) {
  TFormGradEdit* f = FormGradEdit;
  kelm::CDizovControl* c = kelm::AM()->control;
  c->SetColor(kelm::TBpp32::FromValue(0xFF808080u));
  c->SetColorBG(kelm::TBpp32::FromValue(0xFF202020u));
  // The tool options window of the gradient tool previews the editor's map.
  FormToolbar->SetActiveTool(15, false);
  FormControl->UpdatePanel();
  FormControl->ComboBoxGradColor->setCurrentIndex(3);
  FormControl->UpdateTimer();
  GePressRow(15);  // the spectrum
  ASSERT_EQ(f->List.GetIndex(), 15);
  kelm::CGradMap<kelm::TBpp32> expected;
  f->Maker()->Make(&expected, c->Color(), c->ColorBG());
  EXPECT_EQ(c->gradMap32.colors.size(), expected.colors.size());
  EXPECT_TRUE(c->gradMap32.colors == expected.colors);
  EXPECT_TRUE(f->HueBar.Enabled());

  // Kinds: conic disables the spread, the others enable it.
  struct KindRow {
    int kind;
    bool spread;
  };
  for (const KindRow& r : {KindRow{2, false}, KindRow{1, true}, KindRow{2, false}, KindRow{0, true}}) {
    f->ComboBoxType->setCurrentIndex(r.kind);
    f->ComboBoxTypeSelect();
    EXPECT_EQ(f->Maker()->GetType(), r.kind);
    EXPECT_EQ(f->ComboBoxSpread->isEnabled(), r.spread) << r.kind;
  }
  // An edit is previewed at once; revert brings the saved map back.
  f->ComboBoxRepeat->setCurrentIndex(3);
  f->ComboBoxRepeatSelect();
  EXPECT_EQ(f->Maker()->GetRepeat(), 4);
  f->Maker()->Make(&expected, c->Color(), c->ColorBG());
  EXPECT_TRUE(c->gradMap32.colors == expected.colors);
  EXPECT_TRUE(f->ButtonRevert->isEnabled());
  f->ButtonRevertClick();
  EXPECT_EQ(f->Maker()->GetRepeat(), 1);
  EXPECT_FALSE(f->ButtonRevert->isEnabled());

  // A map of greys (the foreground and background are grey): an inert hue bar.
  GePressRow(0);
  EXPECT_FALSE(f->HueBar.Enabled());
  const int hue = f->Maker()->GetHue();
  Mouse(f->PaintBoxHue, QEvent::MouseButtonPress, 120, 5, Qt::LeftButton, Qt::LeftButton);
  Mouse(f->PaintBoxHue, QEvent::MouseButtonRelease, 120, 5, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f->Maker()->GetHue(), hue);

  // The rename dialog's OK names the map; Cancel keeps it.
  for (int result : {shim::mrCancel, shim::mrOk}) {
    shim::Dialogs::Push([result](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormGradEditName);
      EXPECT_EQ(FormGradEditName->EditName->text().toStdWString(), FormGradEdit->Maker()->GetName());
      FormGradEditName->EditName->setText(QStringLiteral("dawn"));
      return result;
    });
    f->ButtonNameClick();
    EXPECT_EQ(f->Maker()->GetName() == L"dawn", result == shim::mrOk);
  }
  EXPECT_EQ(f->EditName->text(), QStringLiteral("dawn"));
}

TEST_F(GradEdit, AnchorRules) {
  TFormGradEdit* f = FormGradEdit;
  // Adding right of the selected anchor: the mean position, the selection stays.
  GeUse({GeMap(L"m", {0, 0.2, 0.6, 1})});
  f->Edit.SetSelected(1);
  f->ButtonAddAnchorClick();
  ASSERT_EQ(f->Maker()->AnchorNum(), 5);
  EXPECT_DOUBLE_EQ(f->Maker()->GetAnchor(2)->position, 0.4);
  EXPECT_EQ(f->Edit.Selected(), 1);

  // Which buttons each selection allows: (anchors, selected) -> add, delete, next.
  struct ButtonRow {
    std::initializer_list<double> anchors;
    int selected;
    bool add, remove, next;
  };
  const ButtonRow buttons[] = {
      {{0, 0.5, 1}, 0, true, false, true},  {{0, 0.5, 1}, 1, true, true, true},
      {{0, 0.5, 1}, 2, false, false, false}, {{0, 1}, 0, true, false, true},
      {{0, 1}, 1, false, false, false},      {{0, 1}, 5, true, false, true},
  };
  for (const ButtonRow& r : buttons) {
    GeUse({GeMap(L"m", r.anchors)});
    f->Edit.SetSelected(r.selected);
    f->UpdateControl();
    SCOPED_TRACE(r.selected);
    EXPECT_EQ(f->ButtonAddAnchor->isEnabled(), r.add);
    EXPECT_EQ(f->ButtonRemoveAnchor->isEnabled(), r.remove);
    if (r.selected < int(r.anchors.size())) {
      EXPECT_EQ(f->ComboBoxNext->isEnabled(), r.next);
      EXPECT_EQ(f->LabelNext->isEnabled(), r.next);
    } else {
      EXPECT_EQ(f->LabelPosition->text(), QStringLiteral("---"));
    }
  }
  // Deleting the second of three leaves index 1 on the last anchor; the ends never go.
  GeUse({GeMap(L"m", {0, 0.5, 1})});
  f->Edit.SetSelected(1);
  f->ButtonRemoveAnchorClick();
  EXPECT_EQ(f->Maker()->AnchorNum(), 2);
  EXPECT_EQ(f->Edit.Selected(), 1);
  EXPECT_FALSE(f->ButtonAddAnchor->isEnabled());
  EXPECT_FALSE(f->ButtonRemoveAnchor->isEnabled());
  f->ButtonRemoveAnchorClick();
  EXPECT_EQ(f->Maker()->AnchorNum(), 2);

  // Labels: the position rounded half away from zero, the opacity truncated.
  struct TextRow {
    double value;
    const wchar_t* position;
    const wchar_t* opacity;
  };
  for (const TextRow& r : {TextRow{0.125, L"13 %", L"12 %"}, TextRow{0.505, L"51 %", L"50 %"},
                           TextRow{0.0, L"0 %", L"0 %"}, TextRow{1.0, L"100 %", L"100 %"},
                           TextRow{0.994, L"99 %", L"99 %"}, TextRow{0.995, L"100 %", L"99 %"}}) {
    EXPECT_EQ(GradPositionText(r.value), r.position) << r.value;
    EXPECT_EQ(GradOpacityText(r.value), r.opacity) << r.value;
  }
  GeUse({GeMap(L"m", {0, 0.125, 1})});
  f->Maker()->GetAnchor(1)->alpha = 0.505;
  f->Edit.SetSelected(1);
  f->UpdateControl();
  EXPECT_EQ(f->LabelPosition->text(), QString::fromStdWString(GradStr(6) + L": 13 %"));
  EXPECT_EQ(f->LabelOpacityPer->text(), QStringLiteral("50 %"));

  // Interpolation for all also rewrites the last anchor's.
  f->ComboBoxNext->setCurrentIndex(4);
  f->ComboBoxNextSelect();
  f->ButtonInterpAllClick();
  for (const M::Anchor& a : f->Maker()->Anchors()) EXPECT_EQ(a.interp, M::cubic);

  // Dragging: an inner anchor stops short of its neighbours, the ends never move; the list waits
  // for the release.
  GeUse({GeMap(L"m", {0, 0.3, 0.7, 1})});
  struct DragRow {
    double from, to, expected;
  };
  for (const DragRow& r : {DragRow{0.3, 0.5, 0.5}, DragRow{0.5, 0.9, 0.5}, DragRow{0.5, 0.0, 0.5},
                           DragRow{0.0, 0.2, 0.0}, DragRow{1.0, 0.5, 1.0}}) {
    SCOPED_TRACE(r.from);
    const int index = f->Edit.NearestIndex(f->Maker(), f->Edit.MarkerX(r.from), f->Edit.MarkerY());
    ASSERT_GE(index, 0);
    GeBar(QEvent::MouseButtonPress, r.from, Qt::LeftButton);
    const uint64_t rows = f->List.RowsRendered();
    GeBar(QEvent::MouseMove, r.to, Qt::LeftButton);
    EXPECT_EQ(f->List.RowsRendered(), rows);
    GeBar(QEvent::MouseButtonRelease, r.to, Qt::NoButton);
    EXPECT_NEAR(f->Maker()->GetAnchor(index)->position, r.expected, 0.01);
    EXPECT_EQ(f->Edit.Selected(), index);
  }

  // Colour: the chooser's colour becomes an opaque own colour; the opacity bar sets alpha.
  f->Edit.SetSelected(1);
  f->Maker()->GetAnchor(1)->color = kelm::TBpp32::FromValue(0x40102030u);
  f->RadioButtonSpecClick();
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    EXPECT_EQ(r.color, 0x302010u);
    r.color = 0x00332211u;
    return 1;
  });
  Mouse(f->PaintBoxColor, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(f->Maker()->GetAnchor(1)->color.Value(), 0xFF112233u);
  f->RadioButtonForeClick();
  EXPECT_EQ(f->Maker()->GetAnchor(1)->colorType, M::fore);
  EXPECT_FALSE(f->ButtonFore->isEnabled());
  EXPECT_EQ(f->Maker()->GetAnchor(1)->color.Value(), 0xFF112233u) << "the own colour stays stored";
  Mouse(f->PaintBoxOpacity, QEvent::MouseButtonPress, 25, 10, Qt::LeftButton, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(f->Maker()->GetAnchor(1)->alpha, 1.0) << "the anchor waits for the release";
  Mouse(f->PaintBoxOpacity, QEvent::MouseButtonRelease, 25, 10, Qt::LeftButton, Qt::NoButton);
  EXPECT_NEAR(f->Maker()->GetAnchor(1)->alpha, f->OpacityBar.Pos(0) / 100.0, 1e-12);
  EXPECT_LT(f->Maker()->GetAnchor(1)->alpha, 0.5);
}

TEST_F(GradEdit, TheFilterDialogChangesOnlyColourLayersAndKeepsMapEditsOnCancel) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  const std::vector<uint64_t> original = Pixels(w);
  const int undo = UndoCount(w);
  const kelm::CDizovEngine* e = w->ac->Core();
  TFormGradEdit* f = FormGradEdit;
  f->show();
  // The list buttons take their pictures when the window first shows.
  for (QToolButton* b : {f->SpeedButtonAdd, f->SpeedButtonRemove, f->SpeedButtonDup, f->SpeedButtonExport,
                         f->SpeedButtonImport}) {
    EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
  }
  f->List.SetIndex(2);
  // Cancel after an edit: the document as it was, the edit in the list and in grad.xml.
  AnswerForm<TFormGradEdit>(
      [&](TFormGradEdit* form) {
        EXPECT_TRUE(form->FilterMode());
        EXPECT_EQ(form->Caption(), TFormGradEdit::NStr(1));
        EXPECT_FALSE(form->BitBtnOk->isHidden());
        EXPECT_GT(form->PreviewCount, 0);
        EXPECT_GT(WorkNum(w), 0);
        form->Maker()->SetName(L"edited in the dialog");
        form->ButtonInvertClick();
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindGradmap);
  EXPECT_EQ(MainForm->LastFilter, kFilterKindGradmap);
  EXPECT_EQ(Pixels(w), original);
  EXPECT_EQ(UndoCount(w), undo);
  EXPECT_EQ(WorkNum(w), 0);
  EXPECT_FALSE(f->isVisible());
  EXPECT_FALSE(f->FilterMode());
  EXPECT_EQ(f->Caption(), TFormGradEdit::NStr(0));
  EXPECT_TRUE(f->BitBtnOk->isHidden());
  std::vector<M> stored;
  kelm::CDizovFileGrad::OpenList(MainForm->SettingFolder + L"grad.xml", stored);
  ASSERT_EQ(stored.size(), f->Maps.size());
  EXPECT_EQ(stored[2].GetName(), L"edited in the dialog");

  // OK: only the 32-bit colour layers change, as one undo step that gives every byte back.
  AnswerForm<TFormGradEdit>([](TFormGradEdit*) {}, shim::mrOk);
  RepeatLastFilter();
  EXPECT_EQ(UndoCount(w), undo + 1);
  EXPECT_EQ(UndoCaption(w), "Filter (Gradient Map)");
  const std::vector<uint64_t> after = Pixels(w);
  // Per layer, bottom first: which ones changed (the selected, shown 32-bit colour layers).
  size_t at = 0;
  for (int i = 0; i < e->LayerNum(); ++i) {
    const kelm::CDizovLayer* l = e->LayerAt(i);
    const size_t n = size_t(l->Width()) * size_t(l->Height());
    const bool changed = !std::equal(after.begin() + std::ptrdiff_t(at), after.begin() + std::ptrdiff_t(at + n),
                                     original.begin() + std::ptrdiff_t(at));
    const bool selected32 = l->Is32Bpp() && l->Visible() && i > 0;
    EXPECT_EQ(changed, selected32) << i;
    at += n;
  }
  UndoOnce(w);
  EXPECT_EQ(Pixels(w), original);
}

}  // namespace
}  // namespace app_test
