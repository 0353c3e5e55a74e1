// The rasterize options: the fit size as the rasterize commands use it, stored at every close
// while both boxes hold whole numbers, read back at creation; the depth list the project print
// disables is enabled again by the next rasterize.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include "app/document/canvas_commands.h"
#include "app/frame/form_registry.h"
#include "app/windows/tool_form.h"
#include "kelm/base/config_file.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using RasterizeOptions = MdiFixture;

// What one run gave. Zero width and height mean that nothing was rendered at 32 bits, and the
// stored sizes count only when the flag is set.
struct TRasterizeFit {
  int w = 0, h = 0;
  bool stored = false;
  int32_t storedW = 0, storedH = 0;
};

// Rasterizes the active document with the fit box set to the texts (resize on) and the answer.
TRasterizeFit RasterizeFitted(const char* boxW, const char* boxH, int answer) {
  // Starting from an empty configuration means that a size found afterwards was written by this
  // run and not by an earlier one.
  kelm::CConfigFile* config = ToolFormConfig();
  *config = kelm::CConfigFile();
  shim::Dialogs::Push([=](shim::DialogRequest& r) {
    auto* f = dynamic_cast<TFormRasterizeOption*>(r.form);
    // A dialog of another type is cancelled, so an unexpected prompt ends in a failed size check
    // instead of a null pointer.
    if (f == nullptr) return int(shim::mrCancel);
    EXPECT_TRUE(f->ComboBoxBpp->isEnabled());
    // Item 0 is the depth for which RenderBase returns 32, the only result the caller below takes
    // a size from.
    f->ComboBoxBpp->setCurrentIndex(0);
    f->CheckBoxResize->setChecked(true);
    f->EditWidth->setText(QString::fromUtf8(boxW));
    f->EditHeight->setText(QString::fromUtf8(boxH));
    return answer;
  });
  kelm::CImageTile<kelm::CImage32, 128> i32;
  kelm::CImageTile<kelm::CImage8, 128> i8;
  int dpi = 0;
  TRasterizeFit out;
  if (RenderBase(i32, i8, &dpi, false) == 32) {
    out.w = i32.Width();
    out.h = i32.Height();
  }
  // Stored means both numbers could be read; when the width is missing, the height isn't looked up
  // and stays 0.
  out.stored = kelm::ConfigGetNum(*config, "RasterizeOption", "Width", out.storedW) &&
               kelm::ConfigGetNum(*config, "RasterizeOption", "Height", out.storedH);
  return out;
}

// The fit keeps the proportions and uses the smaller of the two factors. For the 1000 x 500
// document, 512 square gives 0.512 and thus 512 x 256. The box 99999 x 50 is ruled by its height:
// 50 / 500 = 0.1 gives 100 x 50, while the width is stored as typed. A side never falls below one
// pixel.
TEST_F(RasterizeOptions, FitSizeAndItsStoring) {
  MainForm->CreateDocument(1000, 500, 300, kelm::LAYER_32BPP, true, 0xFFFFFFFFu, -1);
  struct Case {
    const char* name;
    const char* boxW;
    const char* boxH;
    int answer;
    int w, h;  // 0: nothing rendered
    bool stored;
    int32_t storedW, storedH;
  };
  const Case cases[] = {
      {"shrunk into 512 square", "512", "512", shim::mrOk, 512, 256, true, 512, 512},
      {"grown into 2000 square", "2000", "2000", shim::mrOk, 2000, 1000, true, 2000, 2000},
      {"a zero box: one pixel", "0", "0", shim::mrOk, 1, 1, true, 0, 0},
      {"beyond the largest size: clamped", "99999", "50", shim::mrOk, 100, 50, true, 99999, 50},
      {"letters: full size, nothing stored", "512", "abc", shim::mrOk, 1000, 500, false, 0, 0},
      {"a blank height: full size, nothing stored", "512", "", shim::mrOk, 1000, 500, false, 0, 0},
      {"cancelled: the size is stored anyway", "300", "200", shim::mrCancel, 0, 0, true, 300, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRasterizeFit r = RasterizeFitted(c.boxW, c.boxH, c.answer);
    EXPECT_EQ(r.w, c.w);
    EXPECT_EQ(r.h, c.h);
    EXPECT_EQ(r.stored, c.stored);
    if (c.stored) {
      EXPECT_EQ(r.storedW, c.storedW);
      EXPECT_EQ(r.storedH, c.storedH);
    }
  }
  // The form is shared, so a tick left here would carry the resize into later tests.
  FormRasterizeOption->CheckBoxResize->setChecked(false);
}

TEST_F(RasterizeOptions, CreationReadsTheStoredSizeAndTheBoxEnablesTheFit) {
  struct Case {
    const char* name;
    bool present;
    QString w, h;
  };
  const Case cases[] = {{"nothing stored: the design size", false, "512", "512"},
                        {"stored", true, "640", "480"}};
  kelm::CConfigFile* config = ToolFormConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *config = kelm::CConfigFile();
    // The numbers have to be in place before CreateForm, because the form reads them while it is
    // being created.
    if (c.present) {
      kelm::ConfigSetNum(*config, "RasterizeOption", "Width", 640);
      kelm::ConfigSetNum(*config, "RasterizeOption", "Height", 480);
    }
    // A second form made for this case alone, since the shared one was created earlier and
    // wouldn't read the new numbers. The test owns it and deletes it.
    TFormRasterizeOption* made = nullptr;
    shim::CreateForm(made);
    EXPECT_EQ(made->EditWidth->text(), c.w);
    EXPECT_EQ(made->EditHeight->text(), c.h);
    EXPECT_EQ(made->ComboBoxBpp->count(), 2);
    EXPECT_FALSE(made->GroupBox->isEnabled());
    // Qt reports a child of a disabled group box as disabled, so the edits follow the group
    // without being switched themselves.
    EXPECT_FALSE(made->EditWidth->isEnabled());
    made->CheckBoxResize->setChecked(true);
    EXPECT_TRUE(made->GroupBox->isEnabled());
    EXPECT_TRUE(made->EditHeight->isEnabled());
    delete made;
  }
}

TEST_F(RasterizeOptions, TheNextRasterizeEnablesTheDepthAfterAProjectPrint) {
  MainForm->CreateDocument(40, 30, 300, kelm::LAYER_8BPP, true, 0xFFFFFFFFu, -1);
  // As the project print leaves it.
  FormRasterizeOption->ComboBoxBpp->setEnabled(false);
  // The other item is chosen as well, so the helper has to switch back to item 0 to get its 32-bit
  // result.
  FormRasterizeOption->ComboBoxBpp->setCurrentIndex(1);
  // The check for the enabled list is inside the helper's dialog answer, where the form is already
  // open. The width of 40 then shows that the dialog did run and that an 8-bit document still
  // renders at 32 bits.
  const TRasterizeFit r = RasterizeFitted("40", "30", shim::mrOk);
  EXPECT_EQ(r.w, 40);
  FormRasterizeOption->CheckBoxResize->setChecked(false);
}

}  // namespace
}  // namespace app_test
