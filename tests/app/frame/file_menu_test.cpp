// The File menu's commands of more than one call: a template canvas, new documents from either
// clipboard, the numbered PNG and CMYK PSD exports, a new project, the print, tablet and
// shortcut settings.
#include <QListWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>

#include <fstream>
#include <iterator>

#include "app/windows/project/form_project.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "kelm/base/file.h"
#include "kelm/ui/project_view.h"
#include "kelm/win/util_clipboard.h"
#include "platform/printer_qt.h"
#include "tests/app/open_save_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using FileMenu = OpenSaveFixture;
using FileMenuD = kelm::NDialog;

// A file chooser's answer: the path, or a cancel when it is empty.
shim::DialogScript FileMenuChoose(const std::wstring& path, shim::DialogRequest::Kind kind) {
  return [path, kind](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, kind);
    r.fileName = QString::fromStdWString(path);
    return path.empty() ? 0 : 1;
  };
}

// A message box answered with result, its text kept for the test.
shim::DialogScript FileMenuBox(std::wstring* text, int result = FileMenuD::RESULT_OK) {
  return [text, result](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kMessage);
    if (text != nullptr) *text = r.text.toStdWString();
    return result;
  };
}

// Another program's image on the system clipboard: 2 x 1 pixels, the second half transparent.
void FileMenuForeignImage() {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, 0xFF102030u);
  image.setPixel(1, 0, 0x40405060u);
  auto* m = new QMimeData;
  m->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(m);
}

// Our own bitmap on the system clipboard, the same pixels.
void FileMenuOwnImage() {
  kelm::CImageTile<kelm::CImage32, 128> image;
  ASSERT_TRUE(image.Resize(2, 1));
  image.PixelSet(0, 0, kelm::TBpp32::FromValue(0xFF102030u));
  image.PixelSet(1, 0, kelm::TBpp32::FromValue(0x40405060u));
  ASSERT_TRUE(kelm::SetClipboard(&image));
}

TEST_F(FileMenu, NewCanvasWaitsForStartUpAndATemplateCanvasStartsUntitled) {
  // Before start-up has ended nothing happens: no dialog (an unscripted one would fail), no window.
  MainForm->Started = false;
  MainForm->ActionFileNewExecute(MainForm->ActionFileNew);
  EXPECT_EQ(Windows(), 0);
  MainForm->Started = true;

  // A template: a saved document with a history of its own.
  TMDIChild* source = NewDoc(40, 30);
  MainForm->TemplateFolder = Doc(L"");
  const std::wstring templ = Doc(L"template.vlp");
  ASSERT_TRUE(source->SaveCanvas(templ.c_str(), nullptr, false));
  source->ac->Core()->SetRev(7);
  ASSERT_TRUE(source->SaveCanvas(templ.c_str(), nullptr, false));
  CloseAll();
  const QByteArray before = Bytes(templ);
  ASSERT_FALSE(before.isEmpty());

  MainForm->LockInfo.enabled = true;
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    EXPECT_EQ(r.form, FormNew);
    FormNew->PageControl->setCurrentWidget(FormNew->TabSheetTemplate);
    // The list was read from the template folder when the dialog was activated.
    const QList<QListWidgetItem*> found = FormNew->ListBoxTemplate->findItems("template.vlp", Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1);
    if (!found.isEmpty()) FormNew->ListBoxTemplate->setCurrentItem(found.front());
    return shim::mrOk;
  });
  MainForm->ActionFileNewExecute(MainForm->ActionFileNew);
  ASSERT_EQ(Windows(), 1);
  kelm::CDizovEngine* e = MainForm->AC()->ac->Core();
  EXPECT_EQ(e->Width(), 40);
  EXPECT_EQ(e->FileName(), L"Untitled");
  EXPECT_EQ(e->CreateTime(), 0u);
  EXPECT_EQ(e->Rev(), 0u);
  EXPECT_EQ(MainForm->AC()->windowTitle().indexOf("template"), -1);
  // The template itself is not held: no lock of ours stays on it.
  EXPECT_FALSE(kelm::IsFileExists(templ + L".lock"));
  // Save asks for a name instead of writing over the template.
  shim::Dialogs::Push(FileMenuChoose(L"", shim::DialogRequest::kSaveFile));
  MainForm->ActionFileSaveExecute(MainForm->ActionFileSave);
  EXPECT_EQ(Bytes(templ), before);
  EXPECT_EQ(MainForm->MRUFile.Num(), 0);  // a template is no recent file
}

TEST_F(FileMenu, NewFromTheSystemClipboard) {
  MainForm->MainConfig.lastOpenFile.clear();
  kelm::AM()->system->SetCopyDpi(350);
  struct Case {
    const char* name;
    void (*fill)();
    int question;  // the answer to "keep the opacity?", 0 when it must not be asked
    uint32_t second;  // the second pixel as the new document holds it
  };
  const Case cases[] = {
      {"foreign, kept", FileMenuForeignImage, FileMenuD::RESULT_YES, 0x40405060u},
      {"foreign, made opaque", FileMenuForeignImage, FileMenuD::RESULT_NO, 0xFF405060u},
      {"our own", FileMenuOwnImage, 0, 0x40405060u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelm::AM()->clipboard.Clear();
    c.fill();
    std::wstring asked;
    if (c.question != 0) shim::Dialogs::Push(FileMenuBox(&asked, c.question));
    MainForm->ActionFileClipboardExecute(nullptr);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    if (c.question != 0) {
      EXPECT_EQ(asked, L"Keep the opacity?");
    }
    ASSERT_NE(MainForm->AC(), nullptr);
    kelm::CDizovEngine* e = MainForm->AC()->ac->Core();
    ASSERT_EQ(e->Width(), 2);
    EXPECT_EQ(e->Dpi(), 350);
    EXPECT_EQ(e->ActiveLayer()->Name(), L"From Clipboard");
    EXPECT_EQ(e->ActiveLayer()->img32.PixelGet(0, 0).Value(), 0xFF102030u);
    EXPECT_EQ(e->ActiveLayer()->img32.PixelGet(1, 0).Value(), c.second);
    CloseAll();
  }

  // No image: an unreadable clipboard says so and makes nothing.
  auto* text = new QMimeData;
  text->setText("words");
  QGuiApplication::clipboard()->setMimeData(text);
  std::wstring said;
  shim::Dialogs::Push(FileMenuBox(&said));
  MainForm->FileNewClipSys();
  EXPECT_EQ(said, L"Unsupported color mode");
  EXPECT_EQ(Windows(), 0);
  // Neither clipboard: nothing at all.
  MainForm->ActionFileClipboardExecute(nullptr);
  EXPECT_EQ(Windows(), 0);
}

TEST_F(FileMenu, BothClipboardsChooseByWhatTheOwnOneHolds) {
  // The own clipboard: a copy of a document's selected layers.
  TMDIChild* plain = NewDoc(5, 4);
  TMDIChild* vector = NewDoc(6, 4, 350, kelm::LAYER_VECTOR);
  struct Case {
    const char* name;
    TMDIChild* copied;
    int dialog;  // 0: not asked; else the modal result
    int type;    // the dialog's choice: 0 own, 1 system
    int width;   // of the new document, 0 for none
  };
  const Case cases[] = {
      {"a plain layer: the system image without asking", plain, 0, 0, 2},
      {"a vector layer, own chosen", vector, shim::mrOk, 0, 6},
      {"a vector layer, system chosen", vector, shim::mrOk, 1, 2},
      {"a vector layer, nothing checked", vector, shim::mrOk, -1, 0},
      {"a vector layer, cancelled", vector, shim::mrCancel, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The system image first: the frame drops the own clipboard when the system's changes.
    FileMenuOwnImage();
    QCoreApplication::processEvents();
    kelm::AM()->clipboard.Copy(kelm::AM(), c.copied->ac->Data());
    ASSERT_TRUE(kelm::AM()->HasClipboardBoth());
    if (c.dialog != 0) {
      shim::Dialogs::Push([&c](shim::DialogRequest& r) {
        EXPECT_EQ(r.form, FormClipSelect);
        EXPECT_EQ(FormClipSelect->Type(), 0);  // the own clipboard by default
        if (c.type == 1) FormClipSelect->RadioButtonSys->setChecked(true);
        if (c.type == -1) {
          FormClipSelect->RadioButtonOwn->setAutoExclusive(false);
          FormClipSelect->RadioButtonOwn->setChecked(false);
        }
        return c.dialog;
      });
    }
    const size_t before = MainForm->ChildList().size();
    MainForm->ActionFileClipboardExecute(nullptr);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    if (c.width == 0) {
      EXPECT_EQ(MainForm->ChildList().size(), before);
    } else {
      ASSERT_EQ(MainForm->ChildList().size(), before + 1);
      EXPECT_EQ(MainForm->ChildList().back()->ac->Core()->Width(), c.width);
    }
    FormClipSelect->RadioButtonOwn->setAutoExclusive(true);
    FormClipSelect->RadioButtonOwn->setChecked(true);
  }
  // Only the own clipboard: its document, copied.
  QGuiApplication::clipboard()->clear();
  kelm::AM()->clipboard.Copy(kelm::AM(), vector->ac->Data());
  ASSERT_FALSE(kelm::AM()->HasClipboardSystem());
  MainForm->ActionFileClipboardExecute(nullptr);
  kelm::CDizovEngine* made = MainForm->ChildList().back()->ac->Core();
  EXPECT_EQ(made->Width(), 6);
  EXPECT_NE(made, kelm::AM()->clipboard.data->engine);
  EXPECT_TRUE(MainForm->ChildList().back()->initialized);
  kelm::AM()->clipboard.Clear();
}

TEST_F(FileMenu, SerialFileNames) {
  const std::pair<int, const wchar_t*> cases[] = {{0, L"f/000.png"},   {9, L"f/009.png"},  {10, L"f/010.png"},
                                                  {99, L"f/099.png"},  {100, L"f/100.png"}, {999, L"f/999.png"},
                                                  {1000, L"f/1000.png"}};
  for (const auto& [i, name] : cases) EXPECT_EQ(TMainForm::SerialFileName(L"f/", i), name) << i;
}

// Pillow's reading of written PNGs: "mode w h", the first pixel and pixel (2, 1) of each file.
// Empty when the oracle is missing or failed (already reported).
QString FileMenuReadPngs(const QStringList& paths) {
  std::string script = "from PIL import Image\nfor p in [";
  for (const QString& path : paths) script += "r'" + path.toStdString() + "', ";
  script += "]:\n    im = Image.open(p); im.load()\n"
            "    print(im.mode, im.size[0], im.size[1], im.getpixel((0, 0)), im.getpixel((2, 1)))\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return {};
  return QString::fromStdString(out);
}

// Fails every write of 16 bytes or more, as a full disk would.
bool FileMenuFullDisk(kelm::TFileStep step, int64_t length) { return step != kelm::TFileStep::kWrite || length < 16; }

TEST_F(FileMenu, NumberedExportWritesEachTopLevelLayerOrNothing) {
  TMDIChild* w = NewDoc(3, 2);
  kelm::CDizovEngine* e = w->ac->Core();
  // Three top-level layers: the bottom one and two more, each with one pixel of its own.
  e->LayerAt(0)->img32.PixelSet(0, 0, kelm::TBpp32::FromValue(0x80FF0000u));
  int id = 0;
  for (uint32_t v : {0x8000FF00u, 0x800000FFu}) {
    kelm::CDizovLayer* l = e->AddLayer32(&id, true, false);
    ASSERT_NE(l, nullptr);
    l->img32.PixelSet(0, 0, kelm::TBpp32::FromValue(v));
    l->OnUpdate();
  }
  ASSERT_EQ(e->LayerNum(), 3);
  const QString folder = QString::fromStdWString(Doc(L"frames"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const auto chooseFolder = [&] {
    shim::Dialogs::Push([&](shim::DialogRequest& r) {
      EXPECT_EQ(r.kind, shim::DialogRequest::kFolder);
      r.fileName = folder;
      return 1;
    });
  };
  const std::wstring f0 = Doc(L"frames/000.png"), f1 = Doc(L"frames/001.png"), f2 = Doc(L"frames/002.png");

  // 001.png is there: the message names it and nothing is written.
  { std::ofstream(QString::fromStdWString(f1).toStdString()) << "old"; }
  chooseFolder();
  std::wstring text;
  shim::Dialogs::Push(FileMenuBox(&text));
  MainForm->ActionFileSerialExecute(nullptr);
  EXPECT_EQ(text, L"File is already exists\n\n" + f1);
  EXPECT_FALSE(kelm::IsFileExists(f0));
  EXPECT_FALSE(kelm::IsFileExists(f2));
  EXPECT_EQ(Bytes(f1), QByteArray("old"));
  QFile::remove(QString::fromStdWString(f1));

  // A cancelled chooser: nothing.
  shim::Dialogs::Push([](shim::DialogRequest&) { return 0; });
  MainForm->ActionFileSerialExecute(nullptr);
  EXPECT_FALSE(kelm::IsFileExists(f0));

  // A full disk: the first frame fails whole (no part of it under its name, no work file left),
  // the export stops there and says which file.
  const kelm::TFileHook previous = kelm::NSetFileHook(FileMenuFullDisk);
  chooseFolder();
  shim::Dialogs::Push(FileMenuBox(&text));
  MainForm->ActionFileSerialExecute(nullptr);
  kelm::NSetFileHook(previous);
  EXPECT_EQ(text, MainForm->Str(64) + L"\n\n" + f0);
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

  const uint32_t own[3] = {0x80FF0000u, 0x8000FF00u, 0x800000FFu};
  const kelm::TBpp32 bg = kelm::TBpp32::FromValue(0xFF102030u);
  for (const bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent background keeps the alpha" : "each layer over the background colour");
    e->checkerBG = transparent;
    e->bgColor = bg;
    for (const std::wstring& f : {f0, f1, f2}) QFile::remove(QString::fromStdWString(f));
    chooseFolder();
    MainForm->ActionFileSerialExecute(nullptr);
    EXPECT_FALSE(kelm::IsFileExists(Doc(L"frames/003.png")));
    std::string want;
    for (const uint32_t v : own) {
      kelm::CImage32 pixel(2, 1);
      pixel.PixelSet(0, 0, kelm::TBpp32::FromValue(v));
      pixel.PixelSet(1, 0, kelm::TBpp32::FromValue(0));  // the pixels no layer touched
      if (!transparent) pixel.Filter(kelm::FILTER_FLATTEN, bg);
      const auto tuple = [](kelm::TBpp32 p) {
        return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
               std::to_string(p.a) + ")";
      };
      want += "RGBA 3 2 " + tuple(pixel.PixelGet(0, 0)) + " " + tuple(pixel.PixelGet(1, 0)) + "\n";
    }
    const QString read = FileMenuReadPngs({QString::fromStdWString(f0), QString::fromStdWString(f1),
                                           QString::fromStdWString(f2)});
    if (read.isEmpty()) return;
    EXPECT_EQ(read.toStdString(), want);
  }
  // The opaque case's untouched pixels are the background colour itself.
  EXPECT_NE(FileMenuReadPngs({QString::fromStdWString(f0)}).indexOf(" (16, 32, 48, 255)\n"), -1);
}

TEST_F(FileMenu, CmykExportAsksForSoftProofWritesWholeOrSaysItFailed) {
  TMDIChild* w = NewDoc(37, 5);
  kelm::CDizovEngine* e = w->ac->Core();
  e->LayerAt(0)->img32.PixelSet(1, 1, kelm::TBpp32::FromValue(0xFF8040C0u));
  const std::wstring path = Doc(L"ink.psd");

  // Soft proof off: text 63, no chooser.
  std::wstring text;
  shim::Dialogs::Push(FileMenuBox(&text));
  MainForm->ActionFileRasterCMYKExecute(nullptr);
  EXPECT_EQ(text, MainForm->Str(63));

  std::ifstream srgbFile("/usr/share/color/icc/sRGB.icc", std::ios::binary);
  std::ifstream inkFile("/usr/share/color/icc/ghostscript/ps_cmyk.icc", std::ios::binary);
  const std::vector<char> srgb((std::istreambuf_iterator<char>(srgbFile)), {});
  const std::vector<char> ink((std::istreambuf_iterator<char>(inkFile)), {});
  if (!velmio::testing_deps::Have("icc-profiles-free", !srgb.empty()) ||
      !velmio::testing_deps::Have("libgs-common", !ink.empty()))
    return;
  kelm::CDizovEngineCMS* cms = e->CMS();
  ASSERT_TRUE(cms->OpenProfileRGB(srgb.data(), srgb.size()));
  ASSERT_TRUE(cms->OpenProfileDisp(srgb.data(), srgb.size()));
  ASSERT_TRUE(cms->OpenProfileCMYK(ink.data(), ink.size()));
  cms->SetEnabled(true);
  cms->SetCMYKSoftProof(true);
  ASSERT_TRUE(cms->CanTransformCMYK());

  // A cancelled chooser: nothing.
  shim::Dialogs::Push(FileMenuChoose(L"", shim::DialogRequest::kSaveFile));
  MainForm->ActionFileRasterCMYKExecute(nullptr);
  EXPECT_FALSE(kelm::IsFileExists(path));

  // A full disk: text 64, and the old file stays whole.
  { std::ofstream(QString::fromStdWString(path).toStdString()) << "old file"; }
  const kelm::TFileHook previous = kelm::NSetFileHook(FileMenuFullDisk);
  shim::Dialogs::Push(FileMenuChoose(path, shim::DialogRequest::kSaveFile));
  shim::Dialogs::Push(FileMenuBox(&text));
  MainForm->ActionFileRasterCMYKExecute(nullptr);
  kelm::NSetFileHook(previous);
  EXPECT_EQ(text, MainForm->Str(64));
  EXPECT_EQ(Bytes(path), QByteArray("old file"));
  EXPECT_EQ(QDir(QString::fromStdWString(Doc(L""))).entryList(QDir::Files).size(), 1);
  EXPECT_EQ(MainForm->MRUFile.Num(), 0);

  // Written over the old file without asking; the file and its folder are recent.
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
    EXPECT_EQ(r.filter, "PSD (*.psd)");
    EXPECT_FALSE(r.confirmOverwrite);
    r.fileName = QString::fromStdWString(path);
    return 1;
  });
  MainForm->ActionFileRasterCMYKExecute(nullptr);
  const QByteArray psd = Bytes(path);
  ASSERT_GE(psd.size(), 26);
  EXPECT_EQ(psd.left(4), QByteArray("8BPS"));
  EXPECT_EQ(uint8_t(psd[25]), 4);  // colour mode CMYK
  ASSERT_EQ(MainForm->MRUFile.Num(), 1);
  EXPECT_EQ(MainForm->MRUFile.Get(0), path);
  EXPECT_EQ(MainForm->MRUFolder.Get(0), Doc(L"").substr(0, Doc(L"").size() - 1));
  if (!Python("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]); im.load()\n"
              "assert im.mode == 'CMYK' and im.size == (37, 5), (im.mode, im.size)\n",
              {QString::fromStdWString(path)}))
    return;
}

TEST_F(FileMenu, NewProjectIsRefusedBesideAnotherProject) {
  const std::wstring taken = Doc(L"taken/");
  const std::wstring free = Doc(L"free/");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdWString(taken)));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdWString(free)));
  { std::ofstream(QString::fromStdWString(taken + L"Other.VLPS").toStdString()) << "x"; }
  { std::ofstream(QString::fromStdWString(free + L"notes.vlpsx").toStdString()) << "x"; }
  struct Case {
    const char* name;
    int dialog;
    std::wstring file;  // empty: the chooser is cancelled
    bool refused;
    bool made;
  };
  const Case cases[] = {
      {"dialog cancelled", shim::mrCancel, L"-", false, false},
      {"chooser cancelled", shim::mrOk, L"", false, false},
      {"a folder with a project", shim::mrOk, taken + L"new.vlps", true, false},
      {"a free folder", shim::mrOk, free + L"book.vlps", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormNewProject->LabelPageNum->setEnabled(false);
    FormNewProject->ComboBoxPageNum->setEnabled(false);
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormNewProject);
      EXPECT_EQ(FormNewProject->Caption(), "New Project");
      EXPECT_TRUE(FormNewProject->LabelPageNum->isEnabled());
      EXPECT_TRUE(FormNewProject->ComboBoxPageNum->isEnabled());
      FormNewProject->ComboBoxPageNum->setCurrentText("4");
      return c.dialog;
    });
    if (c.dialog == shim::mrOk) {
      shim::Dialogs::Push([&c](shim::DialogRequest& r) {
        EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
        EXPECT_EQ(r.filter, "velmio+ project (*.vlps)");
        EXPECT_TRUE(r.confirmOverwrite);
        r.fileName = QString::fromStdWString(c.file);
        return c.file.empty() ? 0 : 1;
      });
    }
    std::wstring text;
    if (c.refused) shim::Dialogs::Push(FileMenuBox(&text));
    MainForm->ActionFileProjectExecute(nullptr);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    if (c.refused) {
      EXPECT_EQ(text, L"Cannot be created in a folder that contains an existed project.");
      EXPECT_FALSE(kelm::IsFileExists(c.file));
    }
    EXPECT_EQ(FormProject->isVisible(), c.made);
  }
  const std::wstring book = free + L"book.vlps";
  ASSERT_TRUE(kelm::IsFileExists(book));
  EXPECT_EQ(FormProject->projectView->path, book);
  EXPECT_EQ(FormProject->projectView->PageNum(), 4);
  kelm::CDizovProjectView back;
  bool missing = false;
  ASSERT_TRUE(back.Open(book, &missing));
  EXPECT_EQ(back.PageNum(), 4);
  ASSERT_EQ(MainForm->MRUFile.Num(), 1);
  EXPECT_EQ(MainForm->MRUFile.Get(0), book);
  EXPECT_EQ(MainForm->MRUFolder.Get(0), free.substr(0, free.size() - 1));
}

TEST_F(FileMenu, PrintTabletAndShortcutSettings) {
  // The print dialog works on the program's printer, which keeps what it chose.
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kPrint);
    EXPECT_EQ(r.printer, &shim::ProgramPrinter());
    r.printer->setPageOrientation(QPageLayout::Landscape);
    return 1;
  });
  MainForm->ActionFilePrintSettingsExecute(nullptr);
  EXPECT_EQ(shim::ProgramPrinter().pageLayout().orientation(), QPageLayout::Landscape);

  // The tablet rows: each setting changes and the tablet starts again (no tablet here: the status
  // still says so, as the reset refuses only during a stroke).
  struct Case {
    const char* name;
    void (TMainForm::*command)(TObject*);
    int mode;
    bool hq;
  };
  MainForm->MainConfig.tabletMode = 1;
  MainForm->MainConfig.tabletHQ = true;
  const Case cases[] = {
      {"standard", &TMainForm::ActionFileTabletStdExecute, 0, true},
      {"high quality off", &TMainForm::ActionFileTabletHighExecute, 0, false},
      {"primary display", &TMainForm::ActionFileTabletPrimaryExecute, 1, false},
      {"high quality on", &TMainForm::ActionFileTabletHighExecute, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainForm->StatusPanels[0]->clear();
    (MainForm->*c.command)(nullptr);
    EXPECT_EQ(MainForm->MainConfig.tabletMode, c.mode);
    EXPECT_EQ(MainForm->MainConfig.tabletHQ, c.hq);
    EXPECT_EQ(MainForm->StatusPanels[0]->text(), "Pen Tablet have been initialized");
  }
  for (const auto& [api, stored] : {std::pair{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}}) {
    MainForm->ActionFileTabletApiExecute(api);
    EXPECT_EQ(kelm::AM()->system->TabletAPI(), stored) << api;
  }

  // The shortcut editor: Cancel puts back exactly what was there, OK keeps the edit and applies.
  MainForm->Shortcut.list = {CShortcutPattern(L"FileNew", true, false, false, L"N"),
                             CShortcutPattern(L"FileNewClip", true, true, false, L"N"),
                             CShortcutPattern(L"FileNewProject")};
  const std::vector<CShortcutPattern> before = MainForm->Shortcut.list;
  for (const int result : {shim::mrCancel, shim::mrNone, shim::mrOk}) {
    SCOPED_TRACE(result);
    StubCalls().clear();
    shim::Dialogs::Push([result](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormShortcut);
      // The editor's reset to no keys and an edit, made in the table itself.
      std::vector<CShortcutPattern>& list = MainForm->Shortcut.list;
      for (CShortcutPattern& p : list) {
        p.key.clear();
        p.ctrl = p.shift = p.alt = false;
      }
      list[2].alt = true;
      list[2].key = L"P";
      return result;
    });
    MainForm->ActionFileShortcutExecute(nullptr);
    EXPECT_EQ(MainForm->Shortcut.backup, before);
    // Only OK puts the table on the actions.
    const bool applied = MainForm->ActionFileProject->shortcut() == QKeySequence(Qt::ALT | Qt::Key_P);
    EXPECT_EQ(applied, result == shim::mrOk);
    EXPECT_EQ(MainForm->ActionFileNew->shortcut().isEmpty(), result == shim::mrOk);
    if (result != shim::mrOk) {
      EXPECT_EQ(MainForm->Shortcut.list, before);
    } else {
      EXPECT_EQ(MainForm->Shortcut.list[2], CShortcutPattern(L"FileNewProject", false, false, true, L"P"));
      EXPECT_TRUE(MainForm->Shortcut.list[0].key.empty());
    }
  }
}

}  // namespace
}  // namespace app_test
