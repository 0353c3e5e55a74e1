// Every text of the built dialogs fits its control in each language at the test fonts and fixed
// resolution; and under a virtual X display each dialog is photographed per language (the PNGs
// are kept as artefacts).
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/dev/dev_bench_win.h"
#include "app/dialogs/about_win.h"
#include "app/dialogs/canvas_reso_win.h"
#include "app/dialogs/canvas_size_win.h"
#include "app/dialogs/distance_win.h"
#include "app/dialogs/dither_win.h"
#include "app/dialogs/export_win.h"
#include "app/dialogs/filter_balance_win.h"
#include "app/dialogs/filter_channel_win.h"
#include "app/dialogs/filter_chromatic_win.h"
#include "app/dialogs/filter_concent_win.h"
#include "app/dialogs/filter_gauss_win.h"
#include "app/dialogs/filter_hsv_win.h"
#include "app/dialogs/filter_lens_win.h"
#include "app/dialogs/filter_level_win.h"
#include "app/dialogs/filter_mosaic_win.h"
#include "app/dialogs/filter_motion_win.h"
#include "app/dialogs/filter_noise_win.h"
#include "app/dialogs/filter_poster_win.h"
#include "app/dialogs/filter_radial_win.h"
#include "app/dialogs/filter_ryusen_win.h"
#include "app/dialogs/filter_tonecurve_win.h"
#include "app/dialogs/filter_uni_win.h"
#include "app/dialogs/filter_unsharp_win.h"
#include "app/dialogs/filter_wagara_win.h"
#include "app/dialogs/grad_edit_win.h"
#include "app/dialogs/grid_set_win.h"
#include "app/dialogs/homo_win.h"
#include "app/dialogs/koma_div_win.h"
#include "app/dialogs/new_project_win.h"
#include "app/dialogs/new_win.h"
#include "app/dialogs/nombre_adjust_win.h"
#include "app/dialogs/progress_win.h"
#include "app/dialogs/print_out_win.h"
#include "app/dialogs/prompt_wins.h"
#include "app/dialogs/psd_option_win.h"
#include "app/dialogs/rasterize_option_win.h"
#include "app/dialogs/rotate_win.h"
#include "app/dialogs/select_mode_win.h"
#include "app/dialogs/select_width_win.h"
#include "app/dialogs/texture_name_win.h"
#include "app/dialogs/user_debug_win.h"
#include "app/windows/brush/form_brush_design.h"
#include "app/windows/form_env.h"
#include "app/windows/object/form_object_img.h"
#include "app/windows/object/form_object_property.h"
#include "app/windows/project/form_page_add.h"
#include "app/windows/form_palette.h"
#include "app/windows/project/form_project_count.h"
#include "app/windows/project/form_project_nombre.h"
#include "app/windows/project/form_project_web.h"
#include "app/windows/form_tab.h"
#include "app/windows/form_texture_property.h"
#include "dizov/model/message_text.h"
#include "tests/app/dialog_fit.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using DialogFit = velmio_test::FrameTest;

// The list behind both tests: each row pairs a form's name with the global pointer to that form.
// The pointers are read at the moment of the call and the vector is returned by value, so a list
// shows the forms as they stand just then. The names label failures and, in the screenshot test,
// become file names, so they must stay unique: two rows with the same name would write to the same
// PNG. The tests use each pointer without a null check, so a form belongs here only if it exists
// once FitRemakeIn has run.
std::vector<std::pair<const char*, QWidget*>> FitForms() {
  return {{"FormFilterGauss", FormFilterGauss},     {"FormFilterUnsharp", FormFilterUnsharp},
          {"FormFilterPoster", FormFilterPoster},   {"FormFilterMosaic", FormFilterMosaic},
          {"FormFilterHSV", FormFilterHSV},         {"FormProgress", FormProgress},
          {"FormFilterBalance", FormFilterBalance}, {"FormFilterChromaticAbe", FormFilterChromaticAbe},
          {"FormFilterARGB", FormFilterARGB},       {"FormFilterChannel", FormFilterChannel},
          {"FormFilterLevel", FormFilterLevel},     {"FormFilterTonecurve", FormFilterTonecurve},
          {"FormFilterConcent", FormFilterConcent}, {"FormFilterRyusen", FormFilterRyusen},
          {"FormFilterUni", FormFilterUni},         {"FormFilterWagara", FormFilterWagara},
          {"FormRot", FormRot},                     {"FormSelectBorder", FormSelectBorder},
          {"FormSelectExtend", FormSelectExtend},   {"FormSelectMode", FormSelectMode},
          {"FormOffset", FormOffset},               {"FormMove", FormMove},
          {"FormHomo", FormHomo},                   {"FormZoom", FormZoom},
          {"FormClipSelect", FormClipSelect},       {"FormCustomLayer", FormCustomLayer},
          {"FormMoveItem", FormMoveItem},           {"FormName", FormName},
          {"FormNew", FormNew},                     {"FormCanvasSize", FormCanvasSize},
          {"FormCanvasReso", FormCanvasReso},
          {"FormFilterNoise", FormFilterNoise},     {"FormFilterMotion", FormFilterMotion},
          {"FormFilterRadial", FormFilterRadial},   {"FormFilterLens", FormFilterLens},
          {"FormPSDOption", FormPSDOption},         {"FormExport", FormExport},
          {"FormRasterizeOption", FormRasterizeOption}, {"FormEnv", FormEnv},
          {"FormDither", FormDither},               {"FormDevBench", FormDevBench},
          {"FormBrushDesign", FormBrushDesign},     {"FormObjectProperty", FormObjectProperty},
          {"FormObjectImg", FormObjectImg},         {"FormGridSet", FormGridSet},
          {"FormKomaDiv", FormKomaDiv},             {"FormNewProject", FormNewProject},
          {"FormNombreAdjust", FormNombreAdjust},   {"AboutBox", AboutBox},
          {"FormUserDebug", FormUserDebug},         {"FormGradEdit", FormGradEdit},
          {"FormGradEditName", FormGradEditName},   {"FormTextureName", FormTextureName},
          {"FormShortcut", FormShortcut},           {"FormShortcutInput", FormShortcutInput},
          {"FormPageAdd", FormPageAdd},             {"FormProjectDelete", FormProjectDelete},
          {"FormProjectExport", FormProjectExport}, {"FormProjectInsert", FormProjectInsert},
          {"FormProjectWeb", FormProjectWeb},       {"FormPrintOut", FormPrintOut},
          {"FormPaletteProp", FormPaletteProp},     {"FormTextureProperty", FormTextureProperty},
          {"FormTab", FormTab}};
}

// Works through the languages in the outer loop and the forms in the inner one, so that the remake
// is done once per language and not once per form. It needs no virtual display of its own, unlike
// the screenshot test below.
TEST_F(DialogFit, TextsFitTheirControlsInEveryLanguage) {
  for (int language = 0; language < 3; ++language) {
    SCOPED_TRACE(language);
    FitRemakeIn(*this, language);
    // An assertion and not an expectation: with another locale in force, the results below would
    // be reported under the wrong language number.
    ASSERT_EQ(kelm::SLocale(), language);
    // FitForms is called again in each pass, after the remake, so the loop works on the pointers
    // as they are then; a list taken once before the outer loop would keep those of an earlier
    // pass.
    for (const auto& [name, form] : FitForms()) {
      SCOPED_TRACE(name);
      form->show();
      // Showing a widget posts events; handling them here lets the pending layout work finish
      // before the texts are measured.
      QCoreApplication::processEvents();
      // Comparing with an empty vector, rather than testing for emptiness, makes a failure print
      // the problem strings themselves. As an expectation it lets the remaining forms be checked
      // too.
      EXPECT_EQ(FitProblems(form), std::vector<std::string>{});
      form->hide();
    }
  }
  // The locale is set through a free function and does not belong to the fixture object, so it is
  // put back to 0 by hand after the last pass, which leaves it at 2.
  kelm::SetSLocale(0);
}

// The same walk on a display with real window exposure, plus one picture per form and language.
// The part after the InXvfbChild check runs only where that call returns true.
TEST_F(DialogFit, ScreenshotsPerLanguageUnderXvfb) {
  // findExecutable gives an empty string when the program is not on the PATH, which is what the
  // next line tests.
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  // xvfb-run calls xauth to set up access to its display, so finding xvfb-run alone is not enough.
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  if (!InXvfbChild("VELMIO_DIALOG_XVFB_CHILD", xvfb)) return;
  // Saving a picture does not create directories, so the folder must exist first. The path is
  // relative to the working directory, and mkpath also succeeds when the folder is already there.
  QDir().mkpath(QStringLiteral("artefacts"));
  for (int language = 0; language < 3; ++language) {
    FitRemakeIn(*this, language);
    ASSERT_EQ(kelm::SLocale(), language);
    for (const auto& [name, form] : FitForms()) {
      SCOPED_TRACE(name);
      form->show();
      // Waits for the window system to expose the window, where the test above only handles
      // pending events. A window that is not exposed before the timeout ends the test, since its
      // picture would prove nothing.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
      EXPECT_EQ(FitProblems(form), std::vector<std::string>{});
      // The form's name and the language number make the file name: FormTab in language 2 gives
      // artefacts/FormTab_2.png. A later run overwrites the file.
      const QString path = QStringLiteral("artefacts/%1_%2.png").arg(QString::fromLatin1(name)).arg(language);
      // The format follows from the .png ending. save returns false when the file cannot be
      // written, and the path is then printed with the failure.
      EXPECT_TRUE(form->grab().save(path)) << path.toStdString();
      form->hide();
    }
  }
  kelm::SetSLocale(0);
}

}  // namespace
}  // namespace app_test
