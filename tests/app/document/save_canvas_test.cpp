// Saving from the document window: Save As to each type through the scripted chooser and back,
// the formats without a writer, PSD through its options dialog, a failed save that leaves the
// previous file and the edit state, the fast packed save after one layer's edit, the lock
// following the name, the companions of a native save and the close question's Yes.
#include <QAction>
#include <QDir>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include "app/frame/form_registry.h"
#include "app/document/save_companions.h"
#include "dizov/file/vli_pack.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/view/view.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "tests/app/open_save_fixture.h"

namespace app_test {
namespace {

using D = kelm::NDialog;

class SaveCanvas : public OpenSaveFixture {
 protected:
  // A 300 x 200 document with the given raster layers painted, on a transparent canvas.
  TMDIChild* Painted(int layers, kelm::TLayerType type = kelm::LAYER_32BPP) {
    TMDIChild* w = NewDoc(300, 200, 350, type);
    kelm::CDizovEngine* e = w->ac->Core();
    for (int i = 1; i < layers; ++i) {
      int index = 0;
      e->AddLayer32(&index, false, false);
    }
    for (int i = 0; i < layers; ++i) {
      kelm::CDizovLayer* l = e->LayerAt(i);
      if (l->Type() == kelm::LAYER_32BPP) {
        Paint32(l, 300, 200, i + 1);
      } else if (l->Type() == kelm::LAYER_8BPP) {
        for (int y = 0; y < 200; y += 2)
          for (int x = 0; x < 300; ++x) l->img8.PixelSet(x, y, kelm::TBpp8{uint8_t(x + y)});
        l->OnUpdate();
      }
    }
    e->Edit();
    w->ac->Data()->Undo()->changeCount = 1;
    return w;
  }
  // Answers the next save chooser with a path (and checks nothing else).
  static void Choose(const std::wstring& path) {
    shim::Dialogs::Push([path](shim::DialogRequest& r) {
      EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
      r.fileName = QString::fromStdWString(path);
      return 1;
    });
  }
  static std::vector<std::vector<uint32_t>> AllPixels(kelm::CDizovEngine* e) {
    std::vector<std::vector<uint32_t>> out;
    for (int i = 0; i < e->LayerNum(); ++i) out.push_back(Pixels(e->LayerAt(i), e->Width(), e->Height()));
    return out;
  }
  static bool Unsaved(TMDIChild* w) {
    return w->ac->Core()->IsEdit() && w->ac->Data()->Undo()->changeCount != 0;
  }
};

TEST_F(SaveCanvas, SaveAsEachNativeTypeAndReopenPixelEqual) {
  struct Case {
    const wchar_t* file;
    int layers;
    kelm::TLayerType type;
  };
  const Case cases[] = {
      {L"two.vlp", 2, kelm::LAYER_32BPP},
      {L"two.vli", 2, kelm::LAYER_32BPP},
      {L"grey.vlp", 1, kelm::LAYER_8BPP},
      {L"\U0001F600 name.vli", 1, kelm::LAYER_8BPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kelm::unicode_to_utf8(c.file));
    TMDIChild* w = Painted(c.layers, c.type);
    const auto before = AllPixels(w->ac->Core());
    shim::Dialogs::ClearLog();
    Choose(Doc(c.file));
    MainForm->ActionFileSaveAs->trigger();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(w->ac->Core()->FileName(), Doc(c.file));
    EXPECT_FALSE(Unsaved(w));
    EXPECT_EQ(MainForm->Config().lastSaveFile, Doc(c.file));
    EXPECT_EQ(MainForm->MRUFile.Get(0), Doc(c.file));
    EXPECT_TRUE(w->windowTitle().startsWith(QString::fromStdWString(kelm::GetFileName(Doc(c.file)))));
    // Closing asks nothing now.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_TRUE(sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(MainForm->OpenProject(Doc(c.file), true, false));
    EXPECT_TRUE(AllPixels(MainForm->AC()->ac->Core()) == before);
    CloseAll();
  }
  // The packed file as an independent reader sees it: header, description and every entry.
  if (!velmio::testing_python::PythonHas({})) return;
  const std::string cmd = "/usr/bin/python3 '" VELMIO_TEST_DIR "/../dizov/file/vlp_oracle.py' '" +
                          kelm::unicode_to_utf8(Doc(L"two.vlp")) + "' > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(SaveCanvas, SaveAsBitmapAndTheFormatsWithoutAWriter) {
  // One 32-bit layer on a transparent canvas goes straight from its tiles, over white paper: the
  // painted pixels are opaque, the rest transparent.
  TMDIChild* w = Painted(1);
  std::vector<uint32_t> expected = Pixels(w->ac->Core()->LayerAt(0), 300, 200);
  for (uint32_t& v : expected) v = (v >> 24) == 0 ? 0xFFFFFFFFu : v | 0xFF000000u;
  Choose(Doc(L"one.bmp"));
  ASSERT_TRUE(w->SaveCanvas());
  CloseAll();
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"one.bmp"), false, false));
  EXPECT_TRUE(Pixels(MainForm->AC()->ac->Core()->LayerAt(0), 300, 200) == expected);
  EXPECT_EQ(MainForm->AC()->ac->Core()->Dpi(), 350);
  CloseAll();

  // An 8-bit layer keeps its densities.
  w = Painted(1, kelm::LAYER_8BPP);
  const std::vector<uint32_t> grey = Pixels(w->ac->Core()->LayerAt(0), 300, 200);
  Choose(Doc(L"grey.bmp"));
  ASSERT_TRUE(w->SaveCanvas());
  CloseAll();
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"grey.bmp"), false, false));
  EXPECT_EQ(MainForm->AC()->ac->Core()->LayerAt(0)->Type(), kelm::LAYER_8BPP);
  EXPECT_TRUE(Pixels(MainForm->AC()->ac->Core()->LayerAt(0), 300, 200) == grey);
  CloseAll();

  // So do 8-bit and 1-bit layers written as TIFF, with the dpi.
  for (const kelm::TLayerType type : {kelm::LAYER_8BPP, kelm::LAYER_1BPP}) {
    SCOPED_TRACE(int(type));
    w = Painted(1, type);
    kelm::CDizovLayer* own = w->ac->Core()->LayerAt(0);
    if (type == kelm::LAYER_1BPP) {
      for (int y = 0; y < 200; y += 3)
        for (int x = (y / 3) % 7; x < 300; x += 7) own->img1.PixelSet(x, y, kelm::TBpp1{1});
      own->OnUpdate();
    }
    const std::vector<uint32_t> pixels = Pixels(own, 300, 200);
    Choose(Doc(L"own.tif"));
    ASSERT_TRUE(w->SaveCanvas());
    CloseAll();
    ASSERT_TRUE(MainForm->OpenProject(Doc(L"own.tif"), false, false));
    EXPECT_EQ(MainForm->AC()->ac->Core()->LayerAt(0)->Type(), type);
    EXPECT_TRUE(Pixels(MainForm->AC()->ac->Core()->LayerAt(0), 300, 200) == pixels);
    EXPECT_EQ(MainForm->AC()->ac->Core()->Dpi(), 350);
    CloseAll();
  }

  // A 1-bit layer keeps its ink.
  w = NewDoc(300, 200, 350, kelm::LAYER_1BPP);
  kelm::CDizovLayer* ink = w->ac->Core()->LayerAt(0);
  for (int y = 0; y < 200; y += 3)
    for (int x = (y / 3) % 5; x < 300; x += 5) ink->img1.PixelSet(x, y, kelm::TBpp1{1});
  ink->OnUpdate();
  const std::vector<uint32_t> bits = Pixels(ink, 300, 200);
  Choose(Doc(L"ink.bmp"));
  ASSERT_TRUE(w->SaveCanvas());
  CloseAll();
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"ink.bmp"), false, false));
  EXPECT_EQ(MainForm->AC()->ac->Core()->LayerAt(0)->Type(), kelm::LAYER_1BPP);
  EXPECT_TRUE(Pixels(MainForm->AC()->ac->Core()->LayerAt(0), 300, 200) == bits);
  CloseAll();

  // Two layers are merged after the question; Pillow reads the result over white.
  w = Painted(2);
  shim::Dialogs::ClearLog();
  shim::Dialogs::PushResult(D::RESULT_CANCEL);
  bool cancelled = false;
  EXPECT_FALSE(w->SaveCanvas(Doc(L"two.bmp").c_str(), &cancelled, true));
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(QFile::exists(QString::fromStdWString(Doc(L"two.bmp"))));
  shim::Dialogs::PushResult(D::RESULT_OK);
  EXPECT_TRUE(w->SaveCanvas(Doc(L"two.bmp").c_str(), &cancelled, true));
  EXPECT_EQ(Boxes(), std::vector<std::wstring>(2, L"Proceed to save a file with merged layers condition?"));
  // Top layer painted at (2, 3) with seed 2; (1, 1) is painted by neither and shows the white.
  const kelm::TBpp32 top = Pattern(2, 3, 2);
  // Reports its own failure or missing package; what follows does not depend on it.
  const QString mergedCheck = QStringLiteral(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]); im.load()
assert im.mode == 'RGB' and im.size == (300, 200), (im.mode, im.size)
assert im.getpixel((2, 3)) == (int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])), im.getpixel((2, 3))
assert im.getpixel((1, 1)) == (255, 255, 255), im.getpixel((1, 1))
)");
  Python(mergedCheck, {QString::fromStdWString(Doc(L"two.bmp")), QString::number(top.r), QString::number(top.g),
                       QString::number(top.b)});
  // The same merge written as RGB TIFF.
  shim::Dialogs::PushResult(D::RESULT_OK);
  EXPECT_TRUE(w->SaveCanvas(Doc(L"two.tif").c_str(), &cancelled, true));
  Python(mergedCheck, {QString::fromStdWString(Doc(L"two.tif")), QString::number(top.r), QString::number(top.g),
                       QString::number(top.b)});

  // A question the export settings would ask (PNG alpha, JPEG quality) ends as a cancel.
  struct Case {
    const wchar_t* file;
    int layers;
    std::vector<int> answers;
    std::vector<std::wstring> boxes;
    bool cancelled;
  };
  const Case cases[] = {
      // The export settings cancelled: nothing is written.
      {L"a.png", 1, {shim::mrCancel}, {}, true},
      {L"a.jpg", 1, {shim::mrCancel}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kelm::unicode_to_utf8(c.file));
    CloseAll();
    TMDIChild* d = Painted(c.layers);
    shim::Dialogs::ClearLog();
    Choose(Doc(c.file));
    for (int a : c.answers) shim::Dialogs::PushResult(a);
    EXPECT_FALSE(d->SaveCanvas());
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_FALSE(QFile::exists(QString::fromStdWString(Doc(c.file))));
    EXPECT_EQ(d->ac->Core()->FileName(), L"Untitled");
    EXPECT_TRUE(Unsaved(d));
  }
}

TEST_F(SaveCanvas, PsdTakesTheChoicesOfItsOptionsDialog) {
  TMDIChild* w = Painted(2);
  // Cancelled: nothing is written and the document stays unsaved.
  bool cancelled = false;
  shim::Dialogs::PushResult(shim::mrCancel);
  EXPECT_FALSE(w->SaveCanvas(Doc(L"c.psd").c_str(), &cancelled, true));
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(QFile::exists(QString::fromStdWString(Doc(L"c.psd"))));
  EXPECT_TRUE(Unsaved(w));

  // The dialog's defaults: the layers merged into one colour image; then a script keeps them.
  shim::Dialogs::PushResult(shim::mrOk);
  ASSERT_TRUE(w->SaveCanvas(Doc(L"merged.psd").c_str(), &cancelled, true));
  EXPECT_EQ(w->ac->Core()->FileName(), Doc(L"merged.psd"));
  EXPECT_FALSE(Unsaved(w));
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kModal);
    auto* form = dynamic_cast<TFormPSDOption*>(r.form);
    EXPECT_NE(form, nullptr);
    if (form != nullptr) form->Choices.combine = false;
    return shim::mrOk;
  });
  ASSERT_TRUE(w->SaveCanvas(Doc(L"layers.psd").c_str(), &cancelled, true));
  EXPECT_EQ(w->ac->Core()->LayerNum(), 2);
  // Merged, the picture is one layer; it has transparent pixels, so it keeps a layer record of
  // its own. Unmerged, both layers are there.
  const QString check = QStringLiteral(R"(
import sys
from PIL import Image
merged = Image.open(sys.argv[1])
assert merged.size == (300, 200), merged.size
assert len(merged.layers) == 1, merged.layers
layered = Image.open(sys.argv[2])
assert layered.size == (300, 200), layered.size
assert len(layered.layers) == 2, layered.layers
)");
  Python(check, {QString::fromStdWString(Doc(L"merged.psd")), QString::fromStdWString(Doc(L"layers.psd"))});
}

TEST_F(SaveCanvas, TheChooserProposesTheNameTypeAndFolder) {
  // Each type's patterns shown once.
  const QString filter = QStringLiteral(
      "velmio+ (*.vlp);;velmio+ (*.vli);;PSD (*.psd);;PNG (*.png);;BMP (*.bmp);;JPEG (*.jpg);;TIFF (*.tif)");
  struct Case {
    std::wstring name;
    int index;
    QString proposed;
  };
  const Case cases[] = {
      {L"Untitled", 1, "Untitled"},       {Doc(L"p.TIFF"), 7, "p"}, {Doc(L"p.tif"), 7, "p"},
      {Doc(L"p.jpeg"), 6, "p"},           {Doc(L"p.bmp"), 5, "p"},  {Doc(L"p.png"), 4, "p"},
      {Doc(L"p.psd"), 3, "p"},            {Doc(L"x.y.vli"), 2, "x.y"}, {Doc(L"p.vlp"), 1, "p"},
      {Doc(L"p.gif"), 1, "p"},
  };
  MainForm->MainConfig.lastSaveFile = Doc(L"last/z.vlp");
  for (const wchar_t* folder : {L"last", L"recent"}) QDir().mkpath(QString::fromStdWString(Doc(folder)));
  TMDIChild* w = Painted(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(kelm::unicode_to_utf8(c.name));
    w->ac->Core()->SetFileName(c.name);
    shim::Dialogs::Push([&](shim::DialogRequest& r) {
      EXPECT_EQ(r.filter, filter);
      EXPECT_EQ(r.filterIndex, c.index);
      EXPECT_EQ(r.fileName, c.proposed);
      // The document's own folder; an untitled one starts where the last save went.
      EXPECT_EQ(r.folder.toStdWString(), c.name == L"Untitled" ? Doc(L"last/") : Doc(L""));
      return 0;
    });
    EXPECT_FALSE(w->SaveCanvas());
  }
  // A recent folder given by the caller wins.
  shim::Dialogs::Push([this](shim::DialogRequest& r) {
    EXPECT_EQ(r.folder.toStdWString(), Doc(L"recent/"));
    return 0;
  });
  EXPECT_FALSE(w->SaveCanvasFolder(Doc(L"recent/")));
  // Folders that are gone give way to the last save's, then to the user's own folders: never the
  // program's current folder.
  const QString home = QDir::homePath();
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  struct Fallback {
    std::wstring given, last;
    QString want;
  };
  const Fallback fallbacks[] = {
      {Doc(L"gone/"), Doc(L"last/z.vlp"), QString::fromStdWString(Doc(L"last/"))},
      {Doc(L"gone/"), Doc(L"gone/z.vlp"), QString()},
      {L"", L"", QString()},
  };
  for (const Fallback& f : fallbacks) {
    MainForm->MainConfig.lastSaveFile = f.last;
    w->ac->Core()->SetFileName(L"Untitled");
    shim::Dialogs::Push([&f, &home, &pictures](shim::DialogRequest& r) {
      if (f.want.isEmpty()) {
        EXPECT_TRUE(r.folder == home || (!pictures.isEmpty() && r.folder == pictures)) << r.folder.toStdString();
      } else {
        EXPECT_EQ(r.folder, f.want);
      }
      EXPECT_NE(r.folder, QDir::currentPath());
      return 0;
    });
    EXPECT_FALSE(w->SaveCanvasFolder(f.given));
  }
}

// Save As writes the type the user picked: a bare name takes the chosen type's suffix, a typed
// suffix wins over the type. The types without a writer fail or end as cancelled, and never turn
// into a packed file.
TEST_F(SaveCanvas, SaveAsPngWithoutExportSettings) {
  // Grey and ink layers go straight from their tiles; an opaque colour layer is flattened to
  // RGB. Each opens again with the same pixels (ink as full density).
  struct Case {
    const wchar_t* file;
    kelm::TLayerType type;
    kelm::TLayerType reopened;
  };
  const Case cases[] = {
      {L"grey.png", kelm::LAYER_8BPP, kelm::LAYER_8BPP},
      {L"ink.png", kelm::LAYER_1BPP, kelm::LAYER_8BPP},
      {L"opaque.png", kelm::LAYER_32BPP, kelm::LAYER_32BPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kelm::unicode_to_utf8(c.file));
    CloseAll();
    TMDIChild* w = c.type == kelm::LAYER_1BPP ? NewDoc(300, 200, 350, c.type) : Painted(1, c.type);
    kelm::CDizovLayer* l = w->ac->Core()->LayerAt(0);
    if (c.type == kelm::LAYER_1BPP) {
      for (int y = 0; y < 200; y += 3)
        for (int x = (y / 3) % 5; x < 300; x += 5) l->img1.PixelSet(x, y, kelm::TBpp1{1});
    } else if (c.type == kelm::LAYER_32BPP) {
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
          l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(l->img32.PixelGet(x, y).Value() | 0xFF000000u));
    }
    l->OnUpdate();
    std::vector<uint32_t> expected = Pixels(l, 300, 200);
    if (c.type == kelm::LAYER_1BPP) {
      for (uint32_t& v : expected) v = v != 0 ? 255 : 0;
    }
    shim::Dialogs::ClearLog();
    Choose(Doc(c.file));
    ASSERT_TRUE(w->SaveCanvas());
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
    EXPECT_EQ(w->ac->Core()->FileName(), Doc(c.file));
    EXPECT_TRUE(Bytes(Doc(c.file)).startsWith("\x89PNG"));
    CloseAll();
    ASSERT_TRUE(MainForm->OpenProject(Doc(c.file), false, false));
    kelm::CDizovLayer* back = MainForm->AC()->ac->Core()->LayerAt(0);
    EXPECT_EQ(back->Type(), c.reopened);
    EXPECT_TRUE(Pixels(back, 300, 200) == expected);
  }
}

TEST_F(SaveCanvas, SaveAsTakesTheChosenTypeOrTheTypedSuffix) {
  enum Kind { kVlp, kVli, kBmp, kTif, kPsd, kCancelled };
  struct Case {
    int filter;  // 1 vlp, 2 vli, 3 psd, 4 png, 5 bmp, 6 jpg, 7 tif
    const wchar_t* typed;
    const wchar_t* written;
    Kind kind;
  };
  const Case cases[] = {
      {1, L"a", L"a.vlp", kVlp},         {2, L"b", L"b.vli", kVli},        {3, L"c", L"c.psd", kPsd},
      {4, L"d", L"d.png", kCancelled},   {5, L"e", L"e.bmp", kBmp},        {6, L"f", L"f.jpg", kCancelled},
      {7, L"g", L"g.tif", kTif},         {5, L"h.vlp", L"h.vlp", kVlp},    {1, L"i.bmp", L"i.bmp", kBmp},
      {5, L"j.vli", L"j.vli", kVli},     {2, L"k.x.bmp", L"k.x.bmp", kBmp}, {1, L"😀", L"😀.vlp", kVlp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kelm::unicode_to_utf8(c.typed) + " with filter " + std::to_string(c.filter));
    CloseAll();
    TMDIChild* w = Painted(1);
    shim::Dialogs::ClearLog();
    shim::Dialogs::Push([this, &c](shim::DialogRequest& r) {
      r.fileName = QString::fromStdWString(Doc(c.typed));
      r.filterIndex = c.filter;
      return 1;
    });
    if (c.kind == kPsd) shim::Dialogs::PushResult(shim::mrOk);  // the PSD options
    if (c.kind == kCancelled) shim::Dialogs::PushResult(shim::mrCancel);  // the export settings
    const bool saved = w->SaveCanvas();
    const std::wstring path = Doc(c.written);
    const QString file = QString::fromStdWString(path);
    if (c.kind != kVlp) {
      EXPECT_FALSE(QFile::exists(QString::fromStdWString(Doc(c.typed) + L".vlp")));
    }
    if (c.kind == kCancelled) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
      EXPECT_EQ(w->ac->Core()->FileName(), L"Untitled");
      continue;
    }
    ASSERT_TRUE(saved);
    EXPECT_EQ(w->ac->Core()->FileName(), path);
    const QByteArray bytes = Bytes(path);
    switch (c.kind) {
      case kVlp: EXPECT_TRUE(kelm::CDizovFileVLP::IsValidStrict(path)); break;
      case kVli:
        EXPECT_TRUE(bytes.startsWith("<?xml")) << bytes.left(16).toStdString();
        EXPECT_TRUE(QFile::exists(QString::fromStdWString(kelm::ChangeFileExt(path, L".vlibin"))));
        break;
      case kTif: EXPECT_TRUE(bytes.startsWith(QByteArray("II*\0", 4))) << bytes.left(16).toStdString(); break;
      case kPsd: EXPECT_TRUE(bytes.startsWith("8BPS")) << bytes.left(16).toStdString(); break;
      default: EXPECT_TRUE(bytes.startsWith("BM")) << bytes.left(16).toStdString(); break;
    }
    EXPECT_TRUE(QFile::exists(file));
  }
}

// Large writes fail, as on a full disk: the document's data cannot be written while the small
// lock list and lock files still can.
bool FailLargeWrites(kelm::TFileStep step, int64_t length) {
  return step != kelm::TFileStep::kWrite || length <= 2048;
}

TEST_F(SaveCanvas, AFailedSaveKeepsThePreviousFileTheNameAndTheEdits) {
  MainForm->LockInfo.enabled = true;
  for (const wchar_t* file : {L"keep.vlp", L"keep.vli"}) {
    SCOPED_TRACE(kelm::unicode_to_utf8(file));
    CloseAll();
    TMDIChild* w = Painted(2);
    Choose(Doc(file));
    ASSERT_TRUE(w->SaveCanvas());
    const QByteArray previous = Bytes(Doc(file));
    const QByteArray previousBin = Bytes(kelm::ChangeFileExt(Doc(file), L".vlibin"));
    Paint32(w->ac->Core()->LayerAt(1), 300, 200, 9);
    w->ac->Core()->LayerAt(1)->SetEdited(true);
    w->ac->Core()->Edit();
    w->ac->Data()->Undo()->changeCount = 2;

    shim::Dialogs::ClearLog();
    const bool packed = kelm::GetFileExtLower(file) == L".vlp";
    if (packed) shim::Dialogs::PushResult(D::RESULT_OK);  // "Error Code = n"
    shim::Dialogs::PushResult(D::RESULT_OK);              // text 46
    kelm::TFileHook old = kelm::NSetFileHook(FailLargeWrites);
    MainForm->ActionFileSave->trigger();
    kelm::NSetFileHook(old);
    if (packed) {
      // The code is the writer's own (which step failed); the box says it in decimal.
      const std::vector<std::wstring> boxes = Boxes();
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[0].rfind(L"Error Code = ", 0), 0u);
      EXPECT_NE(boxes[0], L"Error Code = 0");
      EXPECT_GT(std::stoi(boxes[0].substr(13)), 0);
      EXPECT_EQ(boxes[1], L"Failed to save the file");
    } else {
      EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Failed to save the file"});
    }
    EXPECT_EQ(Bytes(Doc(file)), previous);
    EXPECT_EQ(Bytes(kelm::ChangeFileExt(Doc(file), L".vlibin")), previousBin);
    EXPECT_EQ(w->ac->Core()->FileName(), Doc(file));
    EXPECT_TRUE(Unsaved(w));
    EXPECT_EQ(w->ac->Data()->Undo()->changeCount, 2);
    EXPECT_TRUE(w->ac->Core()->LayerAt(1)->IsEdited());
    // The lock released before the write is taken again.
    std::wstring holder;
    EXPECT_TRUE(CLockInfo::ReadLock(Doc(file), &holder));
    // The folder holds nothing but the document (and its lock and binary part).
    QStringList left = QDir(docs_.path()).entryList(QDir::Files);
    for (const QString& f : left)
      EXPECT_TRUE(f.startsWith(QStringLiteral("keep."))) << f.toStdString();
  }
}

TEST_F(SaveCanvas, FastSaveCopiesUnchangedLayersAndWritesTheEditedOne) {
  struct Case {
    bool fast;
    bool copied;  // the unmarked change of layer 0 stays out of the file
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.fast);
    CloseAll();
    MainForm->SaveVLPFast = c.fast;
    TMDIChild* w = Painted(3);
    kelm::CDizovEngine* e = w->ac->Core();
    const std::wstring path = Doc(c.fast ? L"fast.vlp" : L"slow.vlp");
    Choose(path);
    ASSERT_TRUE(w->SaveCanvas());
    const auto first = AllPixels(e);
    // Layer 0 painted behind the marks' back: only a copied entry keeps its old pixels.
    Paint32(e->LayerAt(0), 300, 200, 7);
    Paint32(e->LayerAt(2), 300, 200, 8);
    e->LayerAt(2)->SetEdited(true);
    e->Edit();
    w->ac->Data()->Undo()->changeCount = 1;
    const auto second = AllPixels(e);
    shim::Dialogs::ClearLog();
    MainForm->ActionFileSave->trigger();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Unsaved(w));
    EXPECT_FALSE(e->LayerAt(2)->IsEdited());
    EXPECT_TRUE(kelm::CDizovFileVLP::IsValidStrict(path));
    CloseAll();
    ASSERT_TRUE(MainForm->OpenProject(path, false, false));
    const auto reread = AllPixels(MainForm->AC()->ac->Core());
    ASSERT_EQ(reread.size(), 3u);
    EXPECT_TRUE(reread[0] == (c.copied ? first[0] : second[0]));
    EXPECT_TRUE(reread[1] == first[1]);
    EXPECT_TRUE(reread[2] == second[2]);
    // No work file is left beside the document or in the settings' work folder.
    EXPECT_EQ(QDir(docs_.path()).entryList(QDir::Files).filter(QStringLiteral("tmp")).size(), 0);
    EXPECT_EQ(QDir(QString::fromStdWString(MainForm->TmpFolder)).entryList(QDir::Files).size(), 0);
  }
  EXPECT_EQ(kelm::CDizovFileVLP::TempFolder(), MainForm->TmpFolder);
  MainForm->SaveVLPFast = true;
}

TEST_F(SaveCanvas, TheLockFollowsSaveAsAndCompanionsFollowNativeSavesOnly) {
  MainForm->LockInfo.enabled = true;
  MainForm->LockInfo.user = L"me";
  MainForm->MainConfig.autoBackup = true;
  TMDIChild* w = Painted(1);
  const std::wstring a = Doc(L"n/a.vlp");
  const std::wstring b = Doc(L"n/b.vlp");
  const std::wstring c = Doc(L"x/c.bmp");
  QDir().mkpath(QString::fromStdWString(Doc(L"n")));
  QDir().mkpath(QString::fromStdWString(Doc(L"x")));
  const auto locks = [] {
    std::vector<std::wstring> list;
    CLockInfo::GetLockList(MainForm->SettingFolder, list);
    return list;
  };
  const auto backups = [this](const wchar_t* folder) {
    return QDir(QString::fromStdWString(Doc(folder) + L"/_backup_")).entryList(QDir::Files).size();
  };
  for (const std::wstring* path : {&a, &a, &b, &c, &c}) {
    Choose(*path);
    ASSERT_TRUE(w->SaveCanvas());
  }
  // Only the document's present name is locked.
  EXPECT_EQ(locks(), std::vector<std::wstring>{c + L".lock"});
  EXPECT_FALSE(QFile::exists(QString::fromStdWString(a + L".lock")));
  EXPECT_FALSE(QFile::exists(QString::fromStdWString(b + L".lock")));
  EXPECT_TRUE(QFile::exists(QString::fromStdWString(c + L".lock")));
  // The second native save of a backed up its first; the bitmap's folder has none.
  EXPECT_EQ(backups(L"n"), 1);
  EXPECT_EQ(backups(L"x"), 0);
}

TEST_F(SaveCanvas, CloseQuestionYesSavesAndClosesCancelKeeps) {
  TMDIChild* named = Painted(1);
  Choose(Doc(L"q.vlp"));
  ASSERT_TRUE(named->SaveCanvas());
  Paint32(named->ac->Core()->LayerAt(0), 300, 200, 5);
  named->ac->Core()->LayerAt(0)->SetEdited(true);
  named->ac->Core()->Edit();
  named->ac->Data()->Undo()->changeCount = 1;
  const auto edited = AllPixels(named->ac->Core());
  auto* sub = qobject_cast<QMdiSubWindow*>(named->parentWidget());

  shim::Dialogs::PushResult(D::RESULT_CANCEL);
  EXPECT_FALSE(sub->close());
  EXPECT_EQ(Windows(), 1);

  shim::Dialogs::ClearLog();
  shim::Dialogs::PushResult(D::RESULT_YES);
  EXPECT_TRUE(sub->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Windows(), 0);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Save before closing?\n\n" + Doc(L"q.vlp")});
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"q.vlp"), false, false));
  EXPECT_TRUE(AllPixels(MainForm->AC()->ac->Core()) == edited);
  CloseAll();

  // "Untitled" goes through the chooser.
  TMDIChild* untitled = Painted(1);
  sub = qobject_cast<QMdiSubWindow*>(untitled->parentWidget());
  shim::Dialogs::PushResult(D::RESULT_YES);
  Choose(Doc(L"u.vli"));
  EXPECT_TRUE(sub->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Windows(), 0);
  EXPECT_TRUE(kelm::IsFileExists(Doc(L"u.vli")));
  EXPECT_TRUE(kelm::IsFileExists(Doc(L"u.vlibin")));
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// File ▸ Save on an untitled document is Save As; on a named one it writes in place, and a name
// the writers cannot take is refused before anything is written.
TEST_F(SaveCanvas, SaveOnAnUntitledDocumentAsksForAName) {
  TMDIChild* w = Painted(1);
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
    EXPECT_EQ(r.fileName, "Untitled");
    EXPECT_EQ(r.filterIndex, 1);
    return 0;
  });
  MainForm->ActionFileSave->trigger();
  EXPECT_TRUE(Unsaved(w));
  Choose(Doc(L"named.vlp"));
  MainForm->ActionFileSave->trigger();
  EXPECT_FALSE(Unsaved(w));
  const QByteArray first = Bytes(Doc(L"named.vlp"));
  Paint32(w->ac->Core()->LayerAt(0), 300, 200, 4);
  w->ac->Core()->LayerAt(0)->SetEdited(true);
  w->ac->Core()->Edit();
  w->ac->Data()->Undo()->changeCount = 1;
  MainForm->ActionFileSave->trigger();  // no chooser this time
  EXPECT_FALSE(Unsaved(w));
  EXPECT_NE(Bytes(Doc(L"named.vlp")), first);
  w->ac->Core()->SetFileName(Doc(L"named.jpe"));
  shim::Dialogs::ClearLog();
  shim::Dialogs::PushResult(D::RESULT_OK);
  bool cancelled = false;
  EXPECT_FALSE(w->SaveCanvas(Doc(L"named.jpe").c_str(), &cancelled, true));
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"This file format cannot be overwritten."});
  EXPECT_FALSE(QFile::exists(QString::fromStdWString(Doc(L"named.jpe"))));
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// The close question counts the steps since the last save: a save sets the count to 0, each
// step and redo adds one and each undo takes one away, so a paint undone after a save closes
// without a question while an undo of a saved step asks.
TEST_F(SaveCanvas, StepsSinceTheSaveDecideTheCloseQuestion) {
  const struct {
    const char* steps;  // s save, p paint (a recorded step), u undo, r redo; then close
    bool asks;
  } rows[] = {
      {"s", false}, {"spu", false}, {"sppuu", false}, {"sp", true}, {"psu", true}, {"spur", true}, {"spuup", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.steps);
    TMDIChild* w = Painted(1);
    kelm::CDizovEngine* e = w->ac->Core();
    kelm::CDizovUndo* undo = w->ac->Data()->Undo();
    const std::wstring path = Doc(L"steps.vlp");
    int seed = 20;
    for (const char* c = row.steps; *c != '\0'; ++c) {
      if (*c == 's') {
        if (e->FileName() == L"Untitled") Choose(path);
        ASSERT_TRUE(e->FileName() == L"Untitled" ? w->SaveCanvas() : w->SaveCanvas(path.c_str(), nullptr, true));
      } else if (*c == 'p') {
        undo->PushUndoRect(e->LayerAt(0)->img32, kelm::NRECT(0, 0, 300, 200), 0, "paint");
        Paint32(e->LayerAt(0), 300, 200, ++seed);
        e->Edit();
      } else if (*c == 'u') {
        kelm::CDizovUndoAct::Undo(e, w->ac->View(), undo, nullptr);
      } else {
        kelm::CDizovUndoAct::Redo(e, w->ac->View(), undo, nullptr);
      }
    }
    shim::Dialogs::ClearLog();
    if (row.asks) shim::Dialogs::PushResult(D::RESULT_NO);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    EXPECT_TRUE(sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    EXPECT_EQ(Boxes(), row.asks ? std::vector<std::wstring>{L"Save before closing?\n\n" + path}
                                : std::vector<std::wstring>{});
  }
}

uint32_t CutPsdBe32(const QByteArray& f, qint64 at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | uint8_t(f.at(at + i));
  return v;
}

// The end of a PSD file's layer records and their pixel data (the layer info block).
qint64 CutPsdLayerInfoEnd(const QByteArray& f) {
  qint64 at = 26;
  at += 4 + CutPsdBe32(f, at);  // colour mode data
  at += 4 + CutPsdBe32(f, at);  // image resources
  return at + 8 + CutPsdBe32(f, at + 4);
}

// A PSD file that its reader could not finish opens under its own name, but a plain save (Ctrl+S
// in any view of the document, the close question's Yes) asks for a name first, proposing the
// file's own: Cancel leaves the file as it was, byte for byte; the same name confirmed writes it,
// and from then on Ctrl+S writes in place. So it is for our file cut in its layers and for 16-bit
// files cut in their merged image; a complete 16-bit file opens with no box and saves in place.
TEST_F(SaveCanvas, AnIncompletelyReadPsdIsNotSavedOverUnasked) {
  const std::wstring path = Doc(L"cut.psd");
  TMDIChild* w = Painted(2);
  Choose(path);
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    if (auto* form = dynamic_cast<TFormPSDOption*>(r.form)) form->Choices.combine = false;
    return shim::mrOk;
  });
  ASSERT_TRUE(w->SaveCanvas());
  CloseAll();
  // Cut inside the last layer's channel data.
  const QByteArray whole = Bytes(path);
  const qint64 cut = CutPsdLayerInfoEnd(whole) - 40;
  ASSERT_GT(cut, 26);
  ASSERT_LT(cut, whole.size());
  const QByteArray cutBytes = whole.left(cut);
  struct Case {
    const char* what;
    QByteArray bytes;
    bool incomplete;
  };
  std::vector<Case> cases = {{"ours, cut in its layers", cutBytes, true}};
  // 16-bit layered files from the reader's fixture writer (struct and zlib, not our writer).
  if (velmio::testing_python::PythonHas({})) {
    const QString fixtures = docs_.path() + QStringLiteral("/fixtures");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(VELMIO_SOURCE_DIR "/tests/dizov/file/psd_fixture.py"), fixtures});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    const auto fixture = [&fixtures](const char* name) {
      return Bytes((fixtures + "/" + name + ".psd").toStdWString());
    };
    cases.push_back({"16 bits, cut in its merged image's PackBits row counts", fixture("lr16_rle_cut30"), true});
    cases.push_back({"16 bits, cut in its merged image's deflate data", fixture("lr16_blank_zip2_one_cut202"), true});
    cases.push_back({"16 bits, complete", fixture("lr16_rle"), false});
  }

  QWindow* frame = MainForm->windowHandle();
  ASSERT_NE(frame, nullptr);
  const auto ctrlS = [frame] { QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier); };
  const auto kinds = [] {
    std::vector<shim::DialogRequest::Kind> out;
    for (const shim::DialogRequest& r : shim::Dialogs::Log()) out.push_back(r.kind);
    return out;
  };
  const auto chooserProposingTheFile = [this](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
    EXPECT_EQ(r.fileName, QStringLiteral("cut"));
    EXPECT_EQ(r.filterIndex, 3);
    EXPECT_EQ(r.folder.toStdWString(), Doc(L""));
    return 0;
  };
  const auto edited = [](TMDIChild* child) {
    child->ac->Core()->Edit();
    child->ac->Data()->Undo()->changeCount = 1;
  };
  for (const Case& c : cases) {
    for (const bool secondView : {false, true}) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(secondView ? "in a second view" : "in its window");
      {
        QFile f(QString::fromStdWString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
      }
      shim::Dialogs::ClearLog();
      if (c.incomplete) shim::Dialogs::PushResult(D::RESULT_OK);
      ASSERT_TRUE(MainForm->OpenProject(path, true, false));
      ASSERT_EQ(Boxes(), c.incomplete ? std::vector<std::wstring>{L"Not a valid PSD file\n\n" + path}
                                      : std::vector<std::wstring>{});
      ASSERT_EQ(MainForm->AC()->ac->Core()->FileName(), path);
      if (secondView) MainForm->ActionWindowNewView->trigger();
      TMDIChild* active = MainForm->AC();
      edited(active);

      QByteArray written = c.bytes;
      if (c.incomplete) {
        shim::Dialogs::ClearLog();
        shim::Dialogs::Push(chooserProposingTheFile);
        ctrlS();
        EXPECT_EQ(shim::Dialogs::Pending(), 0);
        EXPECT_EQ(kinds(), std::vector<shim::DialogRequest::Kind>{shim::DialogRequest::kSaveFile});
        EXPECT_EQ(Bytes(path), c.bytes);
        EXPECT_TRUE(Unsaved(active));

        shim::Dialogs::ClearLog();
        Choose(path);
        shim::Dialogs::PushResult(shim::mrOk);  // the PSD options
        ctrlS();
        EXPECT_EQ(shim::Dialogs::Pending(), 0);
        EXPECT_EQ(kinds(), (std::vector<shim::DialogRequest::Kind>{shim::DialogRequest::kSaveFile,
                                                                   shim::DialogRequest::kModal}));
        written = Bytes(path);
        EXPECT_NE(written, c.bytes);
        EXPECT_FALSE(Unsaved(active));
        // Named now: the save writes in place, asking only for the PSD options.
        Paint32(active->ac->Core()->LayerAt(0), 300, 200, 9);
        active->ac->Core()->LayerAt(0)->SetEdited(true);
        edited(active);
      }
      shim::Dialogs::ClearLog();
      shim::Dialogs::PushResult(shim::mrOk);
      ctrlS();
      EXPECT_EQ(shim::Dialogs::Pending(), 0);
      EXPECT_EQ(kinds(), std::vector<shim::DialogRequest::Kind>{shim::DialogRequest::kModal});
      EXPECT_NE(Bytes(path), written);
      EXPECT_FALSE(Unsaved(active));
      CloseAll();
    }
  }

  // The close question's Yes asks for the name too; Cancel there keeps the file and the window.
  {
    QFile f(QString::fromStdWString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(cutBytes), cutBytes.size());
  }
  shim::Dialogs::PushResult(D::RESULT_OK);
  ASSERT_TRUE(MainForm->OpenProject(path, true, false));
  TMDIChild* opened = MainForm->AC();
  edited(opened);
  auto* sub = qobject_cast<QMdiSubWindow*>(opened->parentWidget());
  ASSERT_NE(sub, nullptr);
  shim::Dialogs::ClearLog();
  shim::Dialogs::PushResult(D::RESULT_YES);
  shim::Dialogs::Push(chooserProposingTheFile);
  shim::Dialogs::PushResult(D::RESULT_OK);  // the save did not happen
  EXPECT_FALSE(sub->close());
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
  EXPECT_EQ(Windows(), 1);
  EXPECT_EQ(Bytes(path), cutBytes);
  shim::Dialogs::PushResult(D::RESULT_YES);
  Choose(path);
  shim::Dialogs::PushResult(shim::mrOk);
  EXPECT_TRUE(sub->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Windows(), 0);
  EXPECT_NE(Bytes(path), cutBytes);
}

}  // namespace
}  // namespace app_test
