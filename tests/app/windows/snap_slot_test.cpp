// Rulers stored in the active document under a name (at most ten, most recently used first) and
// brought back into the snapping state every document shares.
#include <QLineEdit>

#include "kelm/stroke/dizov_align.h"
#include "kelm/stroke/snap_data.h"
#include "app/windows/form_align.h"
#include "tests/app/open_save_fixture.h"

namespace app_test {
namespace {

using SnapSlot = OpenSaveFixture;

// A parallel ruler of the given angle as the current one.
void SnapSlotRuler(double angle) {
  kelm::CDizovAlign* align = kelm::AM()->align;
  align->brush = kelm::CDizovAlign::BRUSH_PARA;
  align->paraAngle = angle;
}

// Stores the current ruler, the name dialog answered with result after the name is typed (a null
// name keeps the preset); the preset is handed back.
std::wstring SnapSlotStore(const wchar_t* name, int result = shim::mrOk) {
  std::wstring preset;
  shim::Dialogs::Push([&preset, name, result](shim::DialogRequest& r) {
    EXPECT_EQ(r.form, FormName);
    preset = FormName->EditName->text().toStdWString();
    if (name != nullptr) FormName->EditName->setText(QString::fromStdWString(name));
    return result;
  });
  MainForm->SaveSnap();
  return preset;
}

std::vector<std::wstring> SnapSlotNames(const kelm::CDizovEngine* e) {
  std::vector<std::wstring> names;
  for (const kelm::CSnapData& s : e->snaps) names.push_back(s.name);
  return names;
}

TEST_F(SnapSlot, StoringKeepsTheTenNewestUnderTheirNames) {
  // No document: no dialog, nothing stored.
  MainForm->SaveSnap();
  MainForm->LoadSnap(0);
  EXPECT_TRUE(shim::Dialogs::Log().empty());

  TMDIChild* w = NewDoc(50, 40);
  kelm::CDizovEngine* e = w->ac->Core();
  for (int i = 0; i < 11; ++i) {
    SnapSlotRuler(i * 10.0);
    EXPECT_EQ(SnapSlotStore((L"r" + std::to_wstring(i)).c_str()), L"No Settings");
  }
  // The eleventh drops the oldest.
  EXPECT_EQ(SnapSlotNames(e), (std::vector<std::wstring>{L"r10", L"r9", L"r8", L"r7", L"r6", L"r5", L"r4", L"r3",
                                                         L"r2", L"r1"}));
  EXPECT_EQ(e->snaps[0].type, kelm::CSnapData::TYPE_PARALLEL);
  EXPECT_DOUBLE_EQ(e->snaps[0].angle, 100.0);
  EXPECT_DOUBLE_EQ(e->snaps[9].angle, 10.0);

  // Cancelled: nothing stored.
  SnapSlotStore(L"never", shim::mrCancel);
  EXPECT_EQ(e->snaps.size(), 10u);
  EXPECT_EQ(e->snaps[0].name, L"r10");

  // The preset name stored as it stands, in the interface's language.
  struct Case {
    int locale;
    const wchar_t* preset;
  };
  for (const Case& c : {Case{kelm::SLOCALE_JAPANESE, L"未設定"}, Case{kelm::SLOCALE_ENGLISH, L"No Settings"}}) {
    kelm::SetSLocale(c.locale);
    EXPECT_EQ(SnapSlotStore(nullptr), c.preset);
    EXPECT_EQ(e->snaps[0].name, c.preset);
    EXPECT_EQ(e->snaps.size(), 10u);
  }
}

TEST_F(SnapSlot, BringingBackMovesOnlyTheSlotsBeforeIt) {
  TMDIChild* w = NewDoc(50, 40);
  kelm::CDizovEngine* e = w->ac->Core();
  for (int i = 4; i >= 0; --i) {
    SnapSlotRuler(i + 0.5);
    SnapSlotStore((L"s" + std::to_wstring(i)).c_str());
  }
  ASSERT_EQ(SnapSlotNames(e), (std::vector<std::wstring>{L"s0", L"s1", L"s2", L"s3", L"s4"}));
  struct Case {
    int slot;
    std::vector<std::wstring> after;
    double angle;  // of the current ruler afterwards; the last one stored when unchanged
  };
  const Case cases[] = {
      {3, {L"s3", L"s0", L"s1", L"s2", L"s4"}, 3.5},
      {0, {L"s3", L"s0", L"s1", L"s2", L"s4"}, 3.5},
      {4, {L"s4", L"s3", L"s0", L"s1", L"s2"}, 4.5},
      {5, {L"s4", L"s3", L"s0", L"s1", L"s2"}, -1},
      {-1, {L"s4", L"s3", L"s0", L"s1", L"s2"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    SnapSlotRuler(-1);
    kelm::AM()->align->brush = kelm::CDizovAlign::BRUSH_CIRCLE;
    // The snap bar's caption shows whether it was brought up to date.
    FormAlign->SetCaption(QStringLiteral("stale"));
    MainForm->LoadSnap(c.slot);
    EXPECT_EQ(SnapSlotNames(e), c.after);
    if (c.angle >= 0) {
      EXPECT_EQ(kelm::AM()->align->brush, kelm::CDizovAlign::BRUSH_PARA);
      EXPECT_DOUBLE_EQ(kelm::AM()->align->paraAngle, c.angle);
      EXPECT_EQ(FormAlign->Caption(), TFormAlign::CaptionText(FormAlign->Mode));
    } else {
      EXPECT_EQ(kelm::AM()->align->brush, kelm::CDizovAlign::BRUSH_CIRCLE);
      EXPECT_EQ(FormAlign->Caption(), QStringLiteral("stale"));
    }
  }
  // Snap0Item..Snap9Item bring back their slot.
  MainForm->SnapItemClick(2);
  EXPECT_EQ(SnapSlotNames(e), (std::vector<std::wstring>{L"s0", L"s4", L"s3", L"s1", L"s2"}));
}

TEST_F(SnapSlot, ADocumentSavedAndOpenedAgainKeepsItsSlotsInOrder) {
  TMDIChild* w = NewDoc(50, 40);
  for (int i = 0; i < 3; ++i) {
    SnapSlotRuler(i * 7.0);
    SnapSlotStore((L"ruler \U0001F4CF " + std::to_wstring(i)).c_str());
  }
  MainForm->LoadSnap(1);
  const std::vector<std::wstring> names = SnapSlotNames(w->ac->Core());
  ASSERT_EQ(names.size(), 3u);
  for (const wchar_t* ext : {L".vlp", L".vli"}) {
    SCOPED_TRACE(QString::fromWCharArray(ext).toStdString());
    const std::wstring path = Doc(std::wstring(L"rulers") + ext);
    ASSERT_TRUE(w->SaveCanvas(path.c_str(), nullptr, false));
    const size_t before = MainForm->ChildList().size();
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);  // it is open already: go on
    ASSERT_TRUE(MainForm->OpenProject(path, false, false));
    ASSERT_EQ(MainForm->ChildList().size(), before + 1);
    const kelm::CDizovEngine* back = MainForm->ChildList().back()->ac->Core();
    EXPECT_EQ(SnapSlotNames(back), names);
    EXPECT_DOUBLE_EQ(back->snaps[0].angle, 7.0);
  }
}

}  // namespace
}  // namespace app_test
