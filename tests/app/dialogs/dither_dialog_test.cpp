// The binarisation settings: when DitherUpdate rebuilds the shared dither (counted), the
// property pop-up's line count and style, and the style list's enabling.
#include <QComboBox>
#include <QLabel>

#include "app/frame/form_registry.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "kelm/filter/dither.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

// Gives each test a known shared dither. That object hangs off the application's system and not
// off the fixture, so settings made by one test would otherwise reach the next; SetUp and TearDown
// therefore both write it.
class DitherDialog : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    // Every test starts from the start-up state: halftone, 60 lines, built for 350 dpi.
    FormDither->ComboBoxStyle->setCurrentIndex(0);
    // A reference and not a copy: the calls below must change the shared object itself.
    kelm::CDither& d = Dither();
    d.SetHalftoneInfo(60, 350);
    d.SetType(kelm::DITHER_HALFTONE);
  }
  // Undoes the settings before the base class takes its own part down, the reverse of the order in
  // SetUp.
  void TearDown() override {
    FormDither->ComboBoxStyle->setCurrentIndex(0);
    Dither().SetHalftoneInfo(kelm::CDither::kLinesDefault, kelm::CDither::kDpiDefault);
    Dither().SetType(kelm::DITHER_HALFTONE);
    MdiFixture::TearDown();
  }
  static kelm::CDither& Dither() { return kelm::AM()->system->dither; }
};

// The steps form one sequence: each row starts from the dither the row before it left, so rows
// cannot be moved or dropped alone. The third row, for example, goes from 350 to 600 dpi and costs
// one rebuild, and the fourth finds 600 already built and costs none.
TEST_F(DitherDialog, UpdateRebuildsAHalftoneOnlyWhenItMust) {
  kelm::CDizovEngine* at350 = NewDoc(64, 64, 350)->ac->Core();
  kelm::CDizovEngine* other350 = NewDoc(64, 64, 350)->ac->Core();
  kelm::CDizovEngine* at600 = NewDoc(64, 64, 600)->ac->Core();
  struct Step {
    const char* name;
    int style;
    kelm::CDizovEngine* doc;
    bool force;
    int rebuilds;
    int kind, dpi;
  };
  // In the last row style 3 is selected and force is set, yet without a document nothing is
  // rebuilt: kind 0 and 350 dpi remain from the row before.
  const Step steps[] = {
      {"halftone, same resolution", 0, at350, false, 0, 0, 350},
      {"another document of that resolution", 0, other350, false, 0, 0, 350},
      {"another resolution", 0, at600, false, 1, 0, 600},
      {"the same again", 0, at600, false, 0, 0, 600},
      {"forced", 0, at600, true, 1, 0, 600},
      {"50% criteria", 1, at600, false, 1, 1, 600},
      {"another style is rebuilt every time", 1, at600, false, 1, 1, 600},
      {"and follows the resolution", 2, at350, false, 1, 2, 350},
      {"back to halftone from another kind", 0, at350, false, 1, 0, 350},
      {"no document", 3, nullptr, true, 0, 0, 350},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    FormDither->ComboBoxStyle->setCurrentIndex(s.style);
    // The counter keeps running across steps, so only the difference counts. It is read after the
    // style is selected, which limits the count to DitherUpdate itself.
    const int before = FormDither->RebuildCount;
    FormDither->DitherUpdate(s.doc, s.force);
    EXPECT_EQ(FormDither->RebuildCount - before, s.rebuilds);
    EXPECT_EQ(Dither().Kind(), s.kind);
    EXPECT_EQ(Dither().HalftoneDpi(), s.dpi);
    EXPECT_EQ(Dither().HalftoneLines(), 60);
  }
}

TEST_F(DitherDialog, PropertyPopupTakesAWholeLineCountAboveZero) {
  kelm::CDizovEngine* e = NewDoc(64, 64, 600)->ac->Core();
  struct Case {
    const char* typed;
    int style;
    int answer;
    int lines, kind, dpi;
  };
  // Texts that are not a whole number above zero keep the 60 lines, but OK still rebuilds for the
  // document's 600 dpi. In the cancelled row the 350 dpi shows that neither the typed 20 nor style
  // 2 took effect.
  const Case cases[] = {
      {"45", 0, shim::mrOk, 45, 0, 600},   {"0", 0, shim::mrOk, 60, 0, 600},
      {"-5", 0, shim::mrOk, 60, 0, 600},   {"abc", 0, shim::mrOk, 60, 0, 600},
      {"", 0, shim::mrOk, 60, 0, 600},     {"30", 3, shim::mrOk, 30, 3, 600},
      {"20", 2, shim::mrCancel, 60, 0, 350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Dither().SetHalftoneInfo(60, 350);
    Dither().SetType(kelm::DITHER_HALFTONE);
    // Style 4 differs on purpose from the shared kind 0, so the script's check for index 0 passes
    // only if the pop-up loads the shared kind as it opens.
    FormDither->ComboBoxStyle->setCurrentIndex(4);
    // The answer is queued before the pop-up is called, because that call returns only once the
    // dialog has been answered.
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      auto* f = dynamic_cast<TFormDither*>(r.form);
      if (f == nullptr) return int(shim::mrCancel);
      // It opens on the shared kind and count.
      EXPECT_EQ(f->ComboBoxStyle->currentIndex(), 0);
      EXPECT_EQ(f->ComboBoxHalftoneLine->currentText(), QStringLiteral("60"));
      f->ComboBoxStyle->setCurrentIndex(c.style);
      f->ComboBoxHalftoneLine->setEditText(QString::fromUtf8(c.typed));
      return c.answer;
    });
    const int before = FormDither->RebuildCount;
    EXPECT_EQ(DitherPropertyPopup(e), c.answer == shim::mrOk);
    EXPECT_EQ(FormDither->RebuildCount - before, c.answer == shim::mrOk ? 1 : 0);
    EXPECT_EQ(Dither().HalftoneLines(), c.lines);
    EXPECT_EQ(Dither().Kind(), c.kind);
    EXPECT_EQ(Dither().HalftoneDpi(), c.dpi);
  }
}

TEST_F(DitherDialog, TheLineCountIsOfferedOnlyForHalftone) {
  EXPECT_EQ(FormDither->ComboBoxStyle->count(), 5);
  for (int style = 0; style < 5; ++style) {
    // SetUp leaves index 0 selected, so the first pass changes nothing and checks the state
    // already there; the later passes check real changes.
    FormDither->ComboBoxStyle->setCurrentIndex(style);
    EXPECT_EQ(FormDither->ComboBoxHalftoneLine->isEnabled(), style == 0) << style;
    EXPECT_EQ(FormDither->LabelLine->isEnabled(), style == 0) << style;
  }
}

}  // namespace
}  // namespace app_test
