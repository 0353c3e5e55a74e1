// The options asked before a document leaves the program: the PSD options (their state per
// document, the stored merge, the box that follows the document also when code sets it, and the
// files their answers give) and the export settings of PNG and JPEG files.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>

#include "app/frame/form_registry.h"
#include "app/windows/tool_form.h"
#include "dizov/undo/undo.h"
#include "kelm/base/config_file.h"
#include "tests/app/open_save_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

// Builds the documents that the option dialogs react to and counts the dialogs that were opened.
// The tests queue an answer first, then save through SaveCanvas or ExportDialog, and look at the
// form inside the answer or at the file afterwards. The forms are shared between tests, so a test
// that leaves a box changed puts it back.
class SaveOptions : public OpenSaveFixture {
 protected:
  // A 120 x 80 document of the kind a row names, painted so that no layer is empty.
  enum TSaveOptionsDoc { kOneLayer, kGreyOnly, kColouredInk, kHalftone };
  TMDIChild* OptionsDoc(TSaveOptionsDoc kind) {
    // The single-layer kind is the one in 32 bit colour. The other three start with an 8 bit layer
    // and get a second one below, so they have something to merge.
    TMDIChild* w = NewDoc(120, 80, 350, kind == kOneLayer ? kelm::LAYER_32BPP : kelm::LAYER_8BPP);
    kelm::CDizovEngine* e = w->ac->Core();
    if (kind != kOneLayer) {
      int index = 0;
      e->AddLayer8(&index, false, false, 0);
    }
    for (int i = 0; i < e->LayerNum(); ++i) {
      kelm::CDizovLayer* l = e->LayerAt(i);
      if (l->Type() == kelm::LAYER_32BPP) {
        Paint32(l, 120, 80, 1);
      } else {
        // A ramp from 255 down to 196 over the left 60 columns; the right half of the layer stays
        // unpainted.
        for (int y = 0; y < 80; ++y)
          for (int x = 0; x < 60; ++x) l->img8.PixelSet(x, y, kelm::TBpp8{uint8_t(255 - x)});
        l->OnUpdate();
      }
    }
    // The channels differ, so this ink is not a grey. That is what makes the options offer colour
    // for a document of 8 bit layers.
    if (kind == kColouredInk) e->LayerAt(0)->SetColor(kelm::TBpp32{0, 0, 200, 255});
    if (kind == kHalftone) e->LayerAt(0)->SetHalftone(kelm::HALFTONE_CIRCLE, 60, false);
    e->Edit();
    // The pixels were written straight into the images, so the count of changes is set by hand.
    w->ac->Data()->Undo()->changeCount = 1;
    return w;
  }
  static void SaveOptionsChoose(const std::wstring& path) {
    shim::Dialogs::Push([path](shim::DialogRequest& r) {
      r.fileName = QString::fromStdWString(path);
      return 1;
    });
  }
  static int ModalRuns() {
    int n = 0;
    // The comparison adds 1 for a modal form and 0 for other requests such as questions. The log
    // covers everything since it was last cleared, so clear it before the save to be counted.
    for (const shim::DialogRequest& r : shim::Dialogs::Log()) n += r.kind == shim::DialogRequest::kModal;
    return n;
  }
};

// What the PSD options show when a document is saved as PSD.
TEST_F(SaveOptions, PsdOptionsFollowTheDocument) {
  struct Case {
    const char* name;
    TSaveOptionsDoc doc;
    bool combineEnabled, colorEnabled, halftoneEnabled;
    int depth;
  };
  // With one layer there is nothing to choose, so the merge box is checked but disabled. Two grey
  // layers free it and suggest grey depth; a coloured ink switches the suggestion to colour and
  // enables the colour box. A halftone enables its own box and leaves the depth grey.
  const Case cases[] = {
      {"one layer: merged, not to be changed", kOneLayer, false, false, false, TFormPSDOption::kDepthColor},
      {"grey only", kGreyOnly, true, false, false, TFormPSDOption::kDepthGrey},
      {"a coloured ink layer", kColouredInk, true, true, false, TFormPSDOption::kDepthColor},
      {"a halftone layer", kHalftone, true, false, true, TFormPSDOption::kDepthGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild* w = OptionsDoc(c.doc);
    // A project export before leaves its own state; the save sets what it needs.
    FormPSDOption->EnableRange(true);
    FormPSDOption->CheckBoxCombine->setEnabled(false);
    // Sets the wrong one of the two depths, index 0 for an expected 1 and the reverse. Together
    // with the disabled merge box above, this means the right state cannot simply be left over.
    FormPSDOption->ComboBoxBpp->setCurrentIndex(1 - c.depth);
    // Set inside the callback, because without a dialog none of the expectations in it would run
    // and the test could pass unnoticed.
    bool asked = false;
    shim::Dialogs::Push([&](shim::DialogRequest& r) {
      asked = true;
      EXPECT_EQ(r.form, FormPSDOption);
      auto* f = FormPSDOption;
      EXPECT_FALSE(f->GroupBoxRange->isEnabled());
      EXPECT_FALSE(f->EditBegin->isEnabled());
      EXPECT_FALSE(f->RangeEnabled);
      EXPECT_EQ(f->CheckBoxCombine->isEnabled(), c.combineEnabled);
      EXPECT_TRUE(f->CheckBoxCombine->isChecked());
      EXPECT_EQ(f->CheckBoxColor->isEnabled(), c.colorEnabled);
      EXPECT_EQ(f->CheckBoxHalftone->isEnabled(), c.halftoneEnabled);
      EXPECT_EQ(f->ComboBoxBpp->currentIndex(), c.depth);
      // Choices holds the same answers outside the widgets, so both must agree once the form is
      // shown.
      EXPECT_EQ(f->Choices.depth, c.depth);
      EXPECT_TRUE(f->ComboBoxBpp->isEnabled());
      EXPECT_TRUE(f->CheckBoxIgnoreText->isEnabled());
      return shim::mrCancel;
    });
    bool cancelled = false;
    // A cancelled dialog makes SaveCanvas return false, and the flag tells this apart from a write
    // that failed.
    EXPECT_FALSE(w->SaveCanvas(Doc(L"state.psd").c_str(), &cancelled, true));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(cancelled);
    CloseAll();
  }
}

// The merge box runs its handler whoever sets it: unchecked, the depth and text boxes are disabled
// and keep their values; checked again, the depth follows the document once more.
TEST_F(SaveOptions, PsdMergeBoxFollowsTheDocumentWhenCodeSetsIt) {
  OptionsDoc(kGreyOnly);
  TFormPSDOption* f = FormPSDOption;
  f->CheckBoxCombine->setChecked(true);
  // Fits the form to the active document, as no save runs here that would do it.
  f->UpdateControl(MainForm->AC()->ac->Core());
  ASSERT_EQ(f->ComboBoxBpp->currentIndex(), TFormPSDOption::kDepthGrey);
  // Checked before the merge box is cleared, so that the test can see the value survive while the
  // box is disabled.
  f->CheckBoxIgnoreText->setChecked(true);
  f->CheckBoxCombine->setChecked(false);
  EXPECT_FALSE(f->LabelDepth->isEnabled());
  EXPECT_FALSE(f->ComboBoxBpp->isEnabled());
  EXPECT_FALSE(f->CheckBoxIgnoreText->isEnabled());
  EXPECT_TRUE(f->CheckBoxIgnoreText->isChecked());
  // Moves the depth away from grey while merging is off. When the merge box is checked again, grey
  // can only come back by being worked out from the document anew.
  f->ComboBoxBpp->setCurrentIndex(TFormPSDOption::kDepthColor);
  f->CheckBoxCombine->setChecked(true);
  EXPECT_TRUE(f->ComboBoxBpp->isEnabled());
  EXPECT_TRUE(f->CheckBoxIgnoreText->isEnabled());
  EXPECT_EQ(f->ComboBoxBpp->currentIndex(), TFormPSDOption::kDepthGrey);
  // The form outlives this test, so the text box is cleared for the tests after it.
  f->CheckBoxIgnoreText->setChecked(false);
}

// "LayerCombine" is read at creation when present and written at the frame's close.
TEST_F(SaveOptions, PsdMergeIsStoredBetweenRuns) {
  struct Case {
    const char* name;
    const char* type;  // of the stored key, or null for none
    const char* value;
    bool checked;
  };
  // The last case stores a number under the key. It is not taken for a false, although its value
  // is 0; the default of merged applies.
  const Case cases[] = {
      {"no section: merged", nullptr, "", true},
      {"stored false", "bool", "false", false},
      {"stored true", "bool", "true", true},
      {"of another type: the default", "num", "0", true},
  };
  // The cases assign into this one object instead of replacing it, so the forms made below read
  // the prepared settings.
  kelm::CConfigFile* config = ToolFormConfig();
  ASSERT_NE(config, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *config = kelm::CConfigFile();
    // The settings have just been emptied, since SaveConfig of the case before left a value there.
    // A case without a type writes nothing and so tests the missing key.
    if (c.type != nullptr && std::string(c.type) == "bool")
      kelm::ConfigSetBool(*config, "PSDOptionWindow", "LayerCombine", std::string(c.value) == "true");
    else if (c.type != nullptr)
      kelm::ConfigSetNum(*config, "PSDOptionWindow", "LayerCombine", 0);
    TFormPSDOption* made = nullptr;
    // A form of its own for each case, because the stored value is read while a form is being
    // created; the shared one was made long before.
    shim::CreateForm(made);
    EXPECT_EQ(made->CheckBoxCombine->isChecked(), c.checked);
    EXPECT_EQ(made->Choices.combine, c.checked);
    EXPECT_EQ(made->ComboBoxBpp->count(), 2);
    // Whatever the box shows at the close is stored.
    made->CheckBoxCombine->setChecked(!c.checked);
    made->SaveConfig();
    // Starts with the opposite of what is expected, so a read that finds nothing and leaves the
    // variable alone fails the test.
    bool stored = c.checked;
    EXPECT_TRUE(kelm::ConfigGetBool(*config, "PSDOptionWindow", "LayerCombine", stored));
    EXPECT_EQ(stored, !c.checked);
    delete made;
  }
}

// The PSD files the answers give, as ImageMagick and Pillow read them.
TEST_F(SaveOptions, PsdAnswersShapeTheFile) {
  // The checks below run the identify program, so the test depends on it being found on the path.
  VELMIO_REQUIRE_PACKAGE("imagemagick", !QStandardPaths::findExecutable("identify").isEmpty());
  struct Case {
    const char* name;
    TSaveOptionsDoc doc;
    const wchar_t* file;
    bool compress, combine, forceColor;
    int depth;
    const char* check;  // Python over the file: sys.argv[1]
  };
  // The four files differ in the answers and in how they are checked: compression is read from the
  // output of identify, layers and colour mode from Pillow. The last two save the same coloured
  // document, once forced to grey, where no pixel may have unequal channels, and once not, where
  // at least one must.
  const Case cases[] = {
      {"merged grey, PackBits", kGreyOnly, L"grey.psd", true, true, false, TFormPSDOption::kDepthGrey,
       "assert im.mode == 'L', im.mode\n"
       "assert len(getattr(im, 'layers', [])) <= 1\n"
       "assert 'Compression: RLE' in verbose, verbose[:400]\n"},
      {"layered colour, raw", kColouredInk, L"layers.psd", false, false, false, TFormPSDOption::kDepthColor,
       "assert len(im.layers) == 2, im.layers\n"
       "assert im.mode in ('RGB', 'RGBA'), im.mode\n"
       "assert 'Compression: None' in verbose, verbose[:400]\n"},
      {"merged, forced to black and white", kColouredInk, L"forced.psd", true, true, true,
       TFormPSDOption::kDepthColor,
       "rgb = im.convert('RGB')\n"
       "bad = [p for p in im.convert('RGBA').getdata() if not (p[0] == p[1] == p[2])]\n"
       "assert not bad, (len(bad), bad[:3], im.mode, len(getattr(im, 'layers', [])))\n"},
      {"merged colour keeps the ink's colour", kColouredInk, L"coloured.psd", true, true, false,
       TFormPSDOption::kDepthColor,
       "rgb = im.convert('RGB')\n"
       "assert any(not (r == g == b) for r, g, b in rgb.getdata()), 'no coloured pixel'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild* w = OptionsDoc(c.doc);
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      auto* f = dynamic_cast<TFormPSDOption*>(r.form);
      if (f == nullptr) return int(shim::mrCancel);
      f->CheckBoxCompress->setChecked(c.compress);
      f->CheckBoxCombine->setChecked(c.combine);
      // The depth has to come after the merge box. Checking that box makes its handler pick the
      // depth from the document again, which would overwrite a value set earlier.
      f->ComboBoxBpp->setCurrentIndex(c.depth);
      f->CheckBoxColor->setChecked(c.forceColor);
      return int(shim::mrOk);
    });
    bool cancelled = false;
    ASSERT_TRUE(w->SaveCanvas(Doc(c.file).c_str(), &cancelled, true));
    // The common head of the scripts opens the file as im and keeps the report of identify in
    // verbose. The [0] limits the report to the first image of the PSD, the merged picture, so
    // that layers do not add their own lines.
    const QString script = QStringLiteral(
                               "import sys, subprocess\n"
                               "from PIL import Image\n"
                               "im = Image.open(sys.argv[1])\n"
                               "verbose = subprocess.run(['identify', '-verbose', sys.argv[1] + '[0]'],"
                               " capture_output=True, text=True, check=True).stdout\n") +
                           QString::fromUtf8(c.check);
    // The path is passed as an argument and not written into the script, so no character in it
    // needs quoting.
    Python(script, {QString::fromStdWString(Doc(c.file))});
    CloseAll();
  }
  // The third case checked this box on the shared form; cleared here, it does not force later
  // saves to grey.
  FormPSDOption->CheckBoxColor->setChecked(false);
}

// The export settings: asked for PNG files with transparency and JPEG files, never for BMP; the
// answers reach the file and a written JPEG keeps its quality.
TEST_F(SaveOptions, ExportAsksOnlyWhatMatters) {
  struct Case {
    const char* name;
    const wchar_t* file;
    bool transparentCanvas;
    // The sign carries meaning as well: -1 is a dialog in which quality plays no part, as for PNG,
    // and a positive number is the JPEG quality to answer with.
    int answerQuality;  // 0: no dialog expected
    bool answerAlpha;
    const char* check;  // Python over the file
    int storedQuality;
  };
  // Both PNG rows look at pixel (1,0), which the painted pattern leaves transparent. Kept, its
  // alpha is 0; laid over the background, it turns white. Only the JPEG row changes the stored
  // quality, from 80 to 60.
  const Case cases[] = {
      {"PNG keeping transparency", L"alpha.png", true, -1, true,
       "assert im.mode == 'RGBA', im.mode\n"
       "assert im.getpixel((1, 0))[3] == 0 and im.getpixel((0, 0))[3] == 255\n",
       80},
      {"PNG over the background", L"opaque.png", true, -1, false,
       "assert im.mode == 'RGB', im.mode\n"
       "assert im.getpixel((1, 0)) == (255, 255, 255), im.getpixel((1, 0))\n",
       80},
      {"JPEG at 60", L"q.jpg", true, 60, false,
       "assert im.format == 'JPEG'\n"
       "import subprocess\n"
       "q = subprocess.run(['identify', '-format', '%Q', sys.argv[1]], capture_output=True, text=True).stdout\n"
       "assert q.strip() == '60', q\n",
       60},
      {"BMP: nothing to ask", L"plain.bmp", false, 0, false, "assert im.format == 'BMP'\n", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, because the JPEG case leaves 60 behind.
    MainForm->MainConfig.jpegQuality = 80;
    TMDIChild* w = NewDoc(120, 80, 350, kelm::LAYER_32BPP);
    kelm::CDizovEngine* e = w->ac->Core();
    int index = 0;
    // A second layer is needed for the question about flattening to come up; its answer is queued
    // before that of the export dialog, in the order they are asked.
    e->AddLayer32(&index, false, false);
    Paint32(e->LayerAt(0), 120, 80, 3);
    e->checkerBG = c.transparentCanvas;
    // Drops what earlier cases logged, so that ModalRuns counts this save alone.
    shim::Dialogs::ClearLog();
    // The question about flattening the layers.
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
    if (c.answerQuality != 0) {
      shim::Dialogs::Push([&c](shim::DialogRequest& r) {
        auto* f = dynamic_cast<TFormExport*>(r.form);
        if (f == nullptr) return int(shim::mrCancel);
        const bool jpeg = c.answerQuality > 0;
        EXPECT_EQ(f->TrackBarJpeg->isEnabled(), jpeg);
        EXPECT_EQ(f->LabelJpegValue->isEnabled(), jpeg);
        EXPECT_EQ(f->CheckBoxAlpha->isEnabled(), !jpeg);
        if (jpeg) {
          // The slider opens at the stored quality, 80, before the answer moves it.
          EXPECT_EQ(f->TrackBarJpeg->value(), 80);
          f->TrackBarJpeg->setValue(c.answerQuality);
        } else {
          EXPECT_TRUE(f->CheckBoxAlpha->isChecked());
        }
        // Also set for JPEG, where the box is disabled; code can still change it, and the row's
        // file check does not depend on it.
        f->CheckBoxAlpha->setChecked(c.answerAlpha);
        return int(shim::mrOk);
      });
    }
    bool cancelled = false;
    ASSERT_TRUE(w->SaveCanvas(Doc(c.file).c_str(), &cancelled, true));
    // The flattening question is not of the modal kind, so the count is 1 with an export dialog
    // and 0 for BMP.
    EXPECT_EQ(ModalRuns(), c.answerQuality != 0 ? 1 : 0);
    EXPECT_EQ(MainForm->MainConfig.jpegQuality, c.storedQuality);
    Python(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n") +
               QString::fromUtf8(c.check),
           {QString::fromStdWString(Doc(c.file))});
    CloseAll();
  }
}

TEST_F(SaveOptions, ExportCancelOrAFailedJpegKeepsTheQuality) {
  struct Case {
    const char* name;
    const wchar_t* file;
    int answer;
  };
  // Two ways to end without a file. In the second the dialog is accepted, but the folder does not
  // exist, so the write itself fails.
  const Case cases[] = {
      {"cancelled", L"c.jpg", shim::mrCancel},
      {"the write fails", L"missing/folder/c.jpg", shim::mrOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainForm->MainConfig.jpegQuality = 91;
    TMDIChild* w = NewDoc(64, 64, 350, kelm::LAYER_32BPP);
    Paint32(w->ac->Core()->LayerAt(0), 64, 64, 2);
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      // Moves the slider to 30 in both cases, so that keeping 91 means the answer was held back
      // until a file was written.
      if (auto* f = dynamic_cast<TFormExport*>(r.form)) f->TrackBarJpeg->setValue(30);
      return c.answer;
    });
    bool cancelled = false;
    EXPECT_FALSE(w->SaveCanvas(Doc(c.file).c_str(), &cancelled, true));
    // Both cases return false from SaveCanvas; the flag is true for the cancelled dialog and false
    // for the failed write.
    EXPECT_EQ(cancelled, c.answer == shim::mrCancel);
    EXPECT_EQ(MainForm->MainConfig.jpegQuality, 91);
    EXPECT_FALSE(QFile::exists(QString::fromStdWString(Doc(c.file))));
    CloseAll();
    // Removes any answer still queued, so that it cannot reach a dialog of the next case.
    shim::Dialogs::ClearScripts();
  }
}

// The size line shows the document's own size while the caller gets it clamped; the quality label
// turns red below 80.
TEST_F(SaveOptions, ExportSizeLineAndQualityLabel) {
  TMDIChild* w = NewDoc(1200, 7, 350, kelm::LAYER_8BPP);
  // The sizes start at 0, so 1200 and 7 below can only have been filled in by ExportDialog.
  int width = 0, height = 0;
  bool alpha = false;
  int quality = 70;
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    auto* f = dynamic_cast<TFormExport*>(r.form);
    if (f == nullptr) return int(shim::mrCancel);
    // The document was made with an 8 bit layer, yet the line says 32bpp.
    EXPECT_EQ(f->StatusBar->currentMessage(), QStringLiteral("1200 * 7 (32bpp)"));
    return int(shim::mrOk);
  });
  EXPECT_TRUE(w->ExportDialog(&width, &height, false, &alpha, &quality));
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 7);
  // The slider was not touched, so the quality passed in comes back as it was.
  EXPECT_EQ(quality, 70);
  // The ordinary text colour is taken from the form, so the test does not depend on the desktop's
  // theme.
  const QColor normal = FormExport->palette().color(QPalette::WindowText);
  struct Case {
    int position;
    QString text;
    bool red;
  };
  // 79 and 80 sit on either side of the limit. Red and normal take turns, so a label that turned
  // red once and stayed so would fail at 80 and at 100.
  const Case cases[] = {{79, "79%", true}, {80, "80%", false}, {5, "5%", true}, {100, "100%", false}};
  for (const Case& c : cases) {
    // The dialog is already closed here, but the form still exists and its slider updates the
    // label when code moves it. Each position differs from the one before, which matters because a
    // Qt slider reports no change for an equal value.
    FormExport->TrackBarJpeg->setValue(c.position);
    EXPECT_EQ(FormExport->LabelJpegValue->text(), c.text);
    EXPECT_EQ(FormExport->LabelJpegValue->palette().color(QPalette::WindowText),
              c.red ? QColor(Qt::red) : normal)
        << c.position;
  }
}

}  // namespace
}  // namespace app_test
