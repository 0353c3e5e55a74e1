// Opening files from the frame: every supported type into a new window, damaged and missing
// files refused with their box and no window, the already-open question, a locked file's
// warning, and the roads that reach the open (chooser, drops, hand-off).
#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>

#include "app/translation/window_text.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_design.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "dizov/model/message_text.h"
#include "kelm/base/filepath.h"
#include "platform/single_instance.h"
#include "tests/app/open_save_fixture.h"

namespace app_test {
namespace {

using D = kelm::NDialog;

// Fixture for tests that need native documents on disk. WriteNative builds one in a real window,
// keeps its pixels in expected_ and closes the window again, so a test that has only written files
// still starts with no document open.
class OpenProject : public OpenSaveFixture {
 protected:
  // A two-layer 32-bit document of 300 x 200 at 350 dpi written by the library's writers.
  void WriteNative(const std::wstring& path, bool packed) {
    // NewDoc gives one 32-bit layer, and AddLayer32 below adds the second, so indexes 0 and 1 are
    // both valid when painting and copying.
    TMDIChild* w = NewDoc(300, 200, 350);
    kelm::CDizovEngine* e = w->ac->Core();
    int index = 0;
    e->AddLayer32(&index, false, false);
    Paint32(e->LayerAt(0), 300, 200, 1);
    Paint32(e->LayerAt(1), 300, 200, 2);
    // The pixels are copied before CloseAll because the layers go away with their window. Each
    // call replaces the copy. Both layers are painted with the same arguments every time, so one
    // copy serves for several files written in a row.
    expected_ = {Pixels(e->LayerAt(0), 300, 200), Pixels(e->LayerAt(1), 300, 200)};
    kelm::CVLISaveInfo info;
    // Packed writes one .vlp file. Otherwise the document becomes a pair: the description at the
    // given .vli path and the pixels in a .vlibin file of the same name beside it.
    if (packed) {
      ASSERT_TRUE(kelm::CDizovFileVLP::Save(e, path, &info)) << info.error;
    }
    else ASSERT_TRUE(kelm::CDizovFileVLI::Save(*e, path, info)) << info.error;
    CloseAll();
  }
  // One pixel array per layer, at the layer's index, for comparison after the file has been
  // reopened.
  std::vector<std::vector<uint32_t>> expected_;
};

// Each case opens one file into an otherwise empty frame, checks the document, the recent lists
// and the title, then closes it. A few files are opened again at the end for their pixel values.
TEST_F(OpenProject, EveryTypeOpensIntoANewWindow) {
  WriteNative(Doc(L"doc.vlp"), true);
  WriteNative(Doc(L"pair.vli"), false);
  // Pillow writes the images; the script also prints nothing, a failure shows its trace.
  if (!Python(QStringLiteral(R"(
import sys
from PIL import Image
d = sys.argv[1]
g = Image.new('L', (130, 70))
for y in range(70):
    for x in range(130):
        g.putpixel((x, y), (x * 3 + y) % 256)
rgb = Image.merge('RGB', (g, g.transpose(Image.FLIP_LEFT_RIGHT), g.transpose(Image.FLIP_TOP_BOTTOM)))
g.save(d + '/grey.png')
rgb.save(d + '/colour.png')
rgb.convert('P', palette=Image.ADAPTIVE, colors=16).save(d + '/palette.png')
rgb.save(d + '/colour.bmp', dpi=(150, 150))
g.save(d + '/grey.bmp', dpi=(72, 72))
rgb.convert('P', palette=Image.ADAPTIVE, colors=16).save(d + '/palette.bmp')
g.point(lambda v: 255 if v > 128 else 0).convert('1').save(d + '/ink.bmp')
rgb.save(d + '/colour.tif', dpi=(200, 200))
g.save(d + '/grey.tiff')
g.point(lambda v: 255 if v > 128 else 0).convert('1').save(d + '/ink.tif')
rgb.save(d + '/upper.PNG')
# What other programs write: LZW (a widely used editor's default), deflate, PackBits, 16-bit
# grey and colour with alpha.
rgb.save(d + '/lzw.tif', compression='tiff_lzw')
rgb.save(d + '/deflate.tif', compression='tiff_adobe_deflate')
rgb.save(d + '/packbits.tif', compression='packbits')
g.convert('I').point(lambda v: v * 257).convert('I;16').save(d + '/grey16.tif', compression='tiff_lzw')
rgb.convert('RGBA').save(d + '/alpha.tif', compression='tiff_lzw')
)"),
                   {docs_.path()}))
    return;

  struct Case {
    const wchar_t* file;
    const wchar_t* name;  // the document's file name afterwards (empty: the file itself)
    kelm::TLayerType type;
    // A dpi of 0 means the resolution is not checked for that file.
    int layers, width, height, dpi;
  };
  // BMP stores pixels per metre, so the resolution comes back only after rounding: 150 dpi is
  // written as 5906 per metre, which is 150.01 dpi. Files saved without a resolution are expected
  // at 600 for PNG and 96 for BMP.
  const Case cases[] = {
      {L"doc.vlp", L"", kelm::LAYER_32BPP, 2, 300, 200, 350},
      {L"pair.vli", L"", kelm::LAYER_32BPP, 2, 300, 200, 350},
      {L"pair.vlibin", L"pair.vli", kelm::LAYER_32BPP, 2, 300, 200, 350},
      {L"grey.png", L"", kelm::LAYER_8BPP, 1, 130, 70, 600},
      {L"colour.png", L"", kelm::LAYER_32BPP, 1, 130, 70, 600},
      {L"palette.png", L"", kelm::LAYER_32BPP, 1, 130, 70, 600},
      {L"upper.PNG", L"", kelm::LAYER_32BPP, 1, 130, 70, 600},
      {L"colour.bmp", L"", kelm::LAYER_32BPP, 1, 130, 70, 150},
      {L"grey.bmp", L"", kelm::LAYER_8BPP, 1, 130, 70, 72},
      {L"palette.bmp", L"", kelm::LAYER_32BPP, 1, 130, 70, 96},
      {L"ink.bmp", L"", kelm::LAYER_1BPP, 1, 130, 70, 96},
      {L"colour.tif", L"", kelm::LAYER_32BPP, 1, 130, 70, 200},
      {L"grey.tiff", L"", kelm::LAYER_8BPP, 1, 130, 70, 0},
      {L"ink.tif", L"", kelm::LAYER_1BPP, 1, 130, 70, 0},
      {L"lzw.tif", L"", kelm::LAYER_32BPP, 1, 130, 70, 0},
      {L"deflate.tif", L"", kelm::LAYER_32BPP, 1, 130, 70, 0},
      {L"packbits.tif", L"", kelm::LAYER_32BPP, 1, 130, 70, 0},
      {L"grey16.tif", L"", kelm::LAYER_8BPP, 1, 130, 70, 0},
      {L"alpha.tif", L"", kelm::LAYER_32BPP, 1, 130, 70, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kelm::unicode_to_utf8(c.file));
    // Boxes() must report this case alone, so what earlier opens logged is dropped first.
    shim::Dialogs::ClearLog();
    const std::wstring path = Doc(c.file);
    const int before = Windows();
    ASSERT_TRUE(MainForm->OpenProject(path, true, false));
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(Windows(), before + 1);
    TMDIChild* w = MainForm->AC();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->initialized);
    kelm::CDizovEngine* e = w->ac->Core();
    // Opening pair.vlibin gives a document named pair.vli, so that a part chosen by its binary
    // file still carries the description's name. In the other cases the name is the path itself.
    const std::wstring name = *c.name != 0 ? Doc(c.name) : path;
    EXPECT_EQ(e->FileName(), name);
    EXPECT_EQ(e->LayerNum(), c.layers);
    EXPECT_EQ(e->LayerAt(0)->Type(), c.type);
    EXPECT_EQ(e->Width(), c.width);
    EXPECT_EQ(e->Height(), c.height);
    if (c.dpi != 0) {
      EXPECT_EQ(e->Dpi(), c.dpi);
    }
    // The recent lists take the name the window carries and its folder, without the separator.
    EXPECT_EQ(MainForm->MRUFile.Get(0), name);
    const std::wstring folder = kelm::GetFileFolder(name);
    EXPECT_EQ(MainForm->MRUFolder.Get(0), folder.substr(0, folder.size() - 1));
    // Unlike the recent list, this setting keeps the path that was asked for: after pair.vlibin it
    // holds pair.vlibin while the list holds pair.vli.
    EXPECT_EQ(MainForm->Config().lastOpenFile, path);
    // Just the start of the title is compared, which leaves room for whatever the window shows
    // after the file name.
    EXPECT_EQ(w->windowTitle().left(int(kelm::GetFileName(name).size())),
              QString::fromStdWString(kelm::GetFileName(name)));
    // The two-layer cases are exactly the files from WriteNative, so expected_ applies to them and
    // to no Pillow image.
    if (c.layers == 2) {
      EXPECT_TRUE(Pixels(e->LayerAt(0), 300, 200) == expected_[0]);
      EXPECT_TRUE(Pixels(e->LayerAt(1), 300, 200) == expected_[1]);
    }
    // Closing here also lets grey.png, colour.bmp and others be opened again below without the
    // already-open question.
    CloseAll();
  }

  // Pixel values against what Pillow wrote: grey v is density 255 - v, colour keeps its bytes.
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"grey.png"), false, false));
  // At x 5, y 4 the script wrote 5 * 3 + 4 = 19, so the density must be 236.
  EXPECT_EQ(MainForm->AC()->ac->Core()->LayerAt(0)->img8.PixelGet(5, 4).v, 255 - (5 * 3 + 4));
  CloseAll();
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"colour.bmp"), false, false));
  // The three channels differ at this point, 19, 120 and 80, so swapped channels, mirrored columns
  // or upside-down rows would each fail one of the checks.
  const kelm::TBpp32 p = MainForm->AC()->ac->Core()->LayerAt(0)->img32.PixelGet(5, 4);
  EXPECT_EQ(p.r, 5 * 3 + 4);
  // Green is the grey image mirrored left to right: column 5 shows column 124, and 124 * 3 + 4 =
  // 376 wraps to 120.
  EXPECT_EQ(p.g, ((129 - 5) * 3 + 4) % 256);
  // Blue is flipped top to bottom: row 4 shows row 65, which gives 15 + 65 = 80.
  EXPECT_EQ(p.b, (5 * 3 + 69 - 4) % 256);
  CloseAll();
  // The LZW colour file has the same pixels; 16-bit grey v * 257 comes back as v.
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"lzw.tif"), false, false));
  EXPECT_EQ(MainForm->AC()->ac->Core()->LayerAt(0)->img32.PixelGet(5, 4), p);
  CloseAll();
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"grey16.tif"), false, false));
  // The file holds 19 * 257 = 4883, or 0x1313, whose high byte is 19 again, so the density matches
  // the 8-bit file's.
  EXPECT_EQ(MainForm->AC()->ac->Core()->LayerAt(0)->img8.PixelGet(5, 4).v, 255 - (5 * 3 + 4));
}

// Each bad file must give exactly one box with the exact text, return false, open no window and
// stay out of the recent list. WriteNative closes its windows, so the window count is 0 from the
// start.
TEST_F(OpenProject, DamagedAndMissingFilesAreRefusedWithoutAWindow) {
  WriteNative(Doc(L"doc.vlp"), true);
  WriteNative(Doc(L"pair.vli"), false);
  WriteNative(Doc(L"nobin.vli"), false);
  // Only the description of this pair is left, for the case that reports the absent binary part.
  QFile::remove(QString::fromStdWString(Doc(L"nobin.vlibin")));
  if (!Python(QStringLiteral(R"(
import sys
from PIL import Image
d = sys.argv[1]
im = Image.new('RGB', (200, 150), (10, 20, 30))
for n in ('a.png', 'a.bmp', 'a.tif'):
    im.save(d + '/' + n)
im.save(d + '/lzw.tif', compression='tiff_lzw')
Image.new('F', (20, 10), 0.5).save(d + '/float.tif')
open(d + '/text.tif', 'w').write('not a picture')
# The compression tag set to JPEG 2000, which libtiff does not decode.
import struct
b = bytearray(open(d + '/lzw.tif', 'rb').read())
ifd = struct.unpack('<I', b[4:8])[0]
for i in range(struct.unpack('<H', b[ifd:ifd + 2])[0]):
    at = ifd + 2 + 12 * i
    if struct.unpack('<H', b[at:at + 2])[0] == 259:
        b[at + 8:at + 10] = struct.pack('<H', 34712)
open(d + '/jp2k.tif', 'wb').write(b)
)"),
                   {docs_.path()}))
    return;
  // Half the length keeps the start of each file, so its type is still recognisable and the reader
  // has to notice that the data ends early.
  for (const wchar_t* f : {L"a.png", L"a.bmp", L"a.tif", L"doc.vlp"}) {
    const qint64 size = Bytes(Doc(f)).size();
    Truncate(Doc(f), size / 2);
  }
  // The description pair with its description cut short.
  Truncate(Doc(L"pair.vli"), Bytes(Doc(L"pair.vli")).size() / 2);
  QFile text(QString::fromStdWString(Doc(L"notes.txt")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("hello");
  text.close();

  const std::wstring read = L"Failed to read the file\n\n";
  struct Case {
    std::wstring file;
    // Empty stands for the box about the absent description, whose text is put together in the
    // loop.
    std::wstring box;
  };
  // The TIFF cases add a reason after the path, while the other unreadable files show just the
  // path. The last entry cuts the path after "nobin" and appends "x.vlibin", which makes
  // nobinx.vlibin.
  const Case cases[] = {
      {Doc(L"a.png"), read + Doc(L"a.png")},
      {Doc(L"a.bmp"), read + Doc(L"a.bmp")},
      // A refused TIFF file says why.
      {Doc(L"a.tif"), read + Doc(L"a.tif") + L"\n\nThis TIFF file is damaged"},
      {Doc(L"text.tif"), read + Doc(L"text.tif") + L"\n\nThis file is not a TIFF file"},
      {Doc(L"jp2k.tif"), read + Doc(L"jp2k.tif") + L"\n\nThis TIFF file's compression is not supported"},
      {Doc(L"float.tif"), read + Doc(L"float.tif") + L"\n\nThis TIFF file's pixel format is not supported"},
      {Doc(L"doc.vlp"), read + Doc(L"doc.vlp")},
      {Doc(L"pair.vli"), read + Doc(L"pair.vli")},
      {Doc(L"notes.txt"), read + Doc(L"notes.txt")},
      {Doc(L"missing.png"), Doc(L"missing.png") + L"\n\nFile does not exist"},
      {Doc(L"nobin.vli"), L"BINARY part not found\n\n" + Doc(L"nobin.vlibin")},
      // A binary part whose description is missing names the description.
      {Doc(L"nobin.vlibin").substr(0, Doc(L"nobin").size()) + L"x.vlibin", L""},
  };
  // The copy comes from the pair whose description alone was cut short, so its binary part is
  // whole. There is no nobinx.vli, so the open can fail only for want of the description.
  QFile(QString::fromStdWString(Doc(L"pair.vlibin"))).copy(QString::fromStdWString(Doc(L"nobinx.vlibin")));
  for (const Case& c : cases) {
    SCOPED_TRACE(kelm::unicode_to_utf8(c.file));
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(D::RESULT_OK);
    EXPECT_FALSE(MainForm->OpenProject(c.file, true, false));
    EXPECT_EQ(Windows(), 0);
    const std::wstring box = c.box.empty() ? L"XML part not found\n\n" + Doc(L"nobinx.vli") : c.box;
    // Comparing the whole list also catches a second box, not just a wrong text.
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{box});
    EXPECT_EQ(MainForm->MRUFile.Num(), 0);
  }
}

// The document stays open through the loop, so each further open of the same path meets the
// question.
TEST_F(OpenProject, AlreadyOpenAsksAndOkOpensASecondWindow) {
  WriteNative(Doc(L"doc.vlp"), true);
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"doc.vlp"), true, false));
  EXPECT_TRUE(MainForm->AlreadyOpened(Doc(L"doc.vlp")));
  EXPECT_FALSE(MainForm->AlreadyOpened(Doc(L"DOC.vlp")));  // exact, case-sensitive
  struct Case {
    int answer;
    int windows;
  };
  // The two refusals come first because OK adds a window, after which a count of 1 could no longer
  // be expected. The return value must agree with the count: true only when the second window was
  // made.
  for (const Case c : {Case{D::RESULT_CANCEL, 1}, Case{D::RESULT_NONE, 1}, Case{D::RESULT_OK, 2}}) {
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(c.answer);
    EXPECT_EQ(MainForm->OpenProject(Doc(L"doc.vlp"), true, false), c.windows == 2);
    EXPECT_EQ(Windows(), c.windows);
    ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
    EXPECT_EQ(shim::Dialogs::Log()[0].text.toStdWString(), Doc(L"doc.vlp") + L"\n\nIt is alreay opened. Proceed?");
    EXPECT_EQ(shim::Dialogs::Log()[0].type, D::TYPE_INFORMATION);
    EXPECT_EQ(shim::Dialogs::Log()[0].buttons, D::BUTTON_OK_CANCEL);
  }
}

TEST_F(OpenProject, LockedFileWarnsWithTheNameAndTheOpenTakesItsLock) {
  WriteNative(Doc(L"doc.vlp"), true);
  WriteNative(Doc(L"free.vlp"), true);
  // Locking is switched on after both files are written, so the locks seen below come from the
  // opens and from the other user's LockAdd.
  MainForm->LockInfo.enabled = true;
  MainForm->LockInfo.user = L"me";
  // Another user's lock, with markup that must stay plain text.
  CLockInfo other;
  other.enabled = true;
  other.user = L"<b>Rin</b>";
  // The other user gets a settings folder of their own, which keeps that user's lock list apart
  // from the one read from MainForm->SettingFolder below.
  const std::wstring otherSettings = Doc(L"other/");
  QDir().mkpath(QString::fromStdWString(otherSettings));
  other.LockAdd(otherSettings, Doc(L"doc.vlp"));

  struct Case {
    int answer;
    bool opens;
  };
  // Cancel runs first and must leave the lock untouched, since the OK case expects the same
  // warning with the same name.
  for (const Case c : {Case{D::RESULT_CANCEL, false}, Case{D::RESULT_OK, true}}) {
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(c.answer);
    EXPECT_EQ(MainForm->OpenProject(Doc(L"doc.vlp"), true, false), c.opens);
    EXPECT_EQ(Windows(), c.opens ? 1 : 0);
    ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
    EXPECT_EQ(shim::Dialogs::Log()[0].text.toStdWString(),
              CLockInfo::LockWarningText(L"<b>Rin</b>"));
    EXPECT_EQ(shim::Dialogs::Log()[0].type, D::TYPE_WARNING);
  }
  // A file nobody holds opens without a question and is locked in this user's name.
  shim::Dialogs::ClearLog();
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"free.vlp"), true, false));
  EXPECT_TRUE(Boxes().empty());
  std::wstring holder;
  ASSERT_TRUE(CLockInfo::ReadLock(Doc(L"free.vlp"), &holder));
  EXPECT_EQ(holder, L"me");
  std::vector<std::wstring> list;
  CLockInfo::GetLockList(MainForm->SettingFolder, list);
  // doc.vlp is in this user's list too: going on past the warning took the lock over, it did not
  // merely open the file.
  EXPECT_EQ(list, (std::vector<std::wstring>{Doc(L"doc.vlp.lock"), Doc(L"free.vlp.lock")}));
  // Opening it again meets its own lock.
  shim::Dialogs::ClearLog();
  // free.vlp is also open in a window, yet the lock warning is the one box shown. The lock is
  // therefore asked about before the already-open question, and Cancel ends the open there.
  shim::Dialogs::PushResult(D::RESULT_CANCEL);
  EXPECT_FALSE(MainForm->OpenProject(Doc(L"free.vlp"), true, false));
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{CLockInfo::LockWarningText(L"me")});
  // A failed open takes no lock.
  shim::Dialogs::ClearLog();
  // This answers the box for the file that does not exist.
  shim::Dialogs::PushResult(D::RESULT_OK);
  EXPECT_FALSE(MainForm->OpenProject(Doc(L"gone.vlp"), true, false));
  EXPECT_FALSE(QFile::exists(QString::fromStdWString(Doc(L"gone.vlp.lock"))));
}

TEST_F(OpenProject, ChooserOpensEachFileAndKeepsTheIndexOnlyWhenTheLastOpened) {
  WriteNative(Doc(L"a.vlp"), true);
  WriteNative(Doc(L"b.vlp"), true);
  MainForm->MainConfig.lastOpenIndex = 3;
  MainForm->MainConfig.lastOpenFile = Doc(L"a.vlp");
  struct Case {
    QStringList files;
    int windows;
    int index;  // remembered afterwards
  };
  const QString a = QString::fromStdWString(Doc(L"a.vlp"));
  const QString b = QString::fromStdWString(Doc(L"b.vlp"));
  const QString gone = QString::fromStdWString(Doc(L"gone.vlp"));
  // Windows add up, as nothing is closed between the cases. The first opens two, and its last file
  // opens, so the chooser's index 2 is kept. The second opens both again for four, but its last
  // file fails, so the index stays 5.
  const Case cases[] = {{{a, b}, 2, 2}, {{a, b, gone}, 4, 5}};
  // The open list in the chooser's own form, every pattern kept and shown once, in the list's
  // order.
  const QString filter = QStringLiteral(
      "Image File (*.bmp *.png *.jpeg *.jpg *.tif *.tiff *.vlp *.vli *.vlibin *.rvl *.psd);;"
      "velmio+ (*.vlp);;velmio+ (*.vli *.vlibin);;velmio+Project (*.vlps);;PSD (*.psd);;PNG (*.png);;"
      "BMP (*.bmp);;JPEG (*.jpg *.jpeg);;TIFF (*.tif *.tiff)");
  for (const Case& c : cases) {
    shim::Dialogs::ClearLog();
    // The starting value differs from the 2 the chooser returns, so a kept index and a replaced
    // one can be told apart.
    MainForm->MainConfig.lastOpenIndex = 5;
    shim::Dialogs::Push([&c, &filter](shim::DialogRequest& r) {
      EXPECT_EQ(r.kind, shim::DialogRequest::kOpenFile);
      EXPECT_EQ(r.filterIndex, 5);
      EXPECT_EQ(r.filter, filter);
      r.fileNames = c.files;
      r.filterIndex = 2;
      return 1;
    });
    // Two already-open questions answered OK, and the missing file's box.
    const int boxes = int(c.files.size()) - 2 + (c.windows == 4 ? 2 : 0);
    // These answers are queued after the chooser's handler because requests are served in the
    // order they were pushed.
    for (int i = 0; i < boxes; ++i) shim::Dialogs::PushResult(D::RESULT_OK);
    // The comma expression triggers the action and then yields true, so this value says only that
    // the action exists. How the opens went is read from the window count and the index.
    const bool last = MainForm->ActionFileOpen != nullptr && (MainForm->ActionFileOpen->trigger(), true);
    EXPECT_TRUE(last);
    EXPECT_EQ(Windows(), c.windows);
    EXPECT_EQ(MainForm->Config().lastOpenIndex, c.index);
    // The chooser is the first request since the log was cleared, so entry 0 is its own.
    EXPECT_EQ(shim::Dialogs::Log()[0].folder.toStdWString(), kelm::GetFileFolder(Doc(L"a.vlp")));
  }
  // Cancel opens nothing.
  shim::Dialogs::Push([](shim::DialogRequest&) { return 0; });
  EXPECT_FALSE(MainForm->OpenProjectDialog(L""));
}

TEST_F(OpenProject, DropsOpenWholePathsUntilTheSlotsRunOut) {
  // A name far past the old 259-unit limit.
  const std::wstring deep = Doc(std::wstring(120, L'd') + L"/" + std::wstring(120, L'e') + L"/" +
                                std::wstring(60, L'f') + L" \U0001F600.vlp");
  QDir().mkpath(QString::fromStdWString(kelm::GetFileFolder(deep)));
  // The names alone come to at least 308 units, while each single name stays below the 255 that
  // common file systems allow. The check guards the length should the names be changed.
  ASSERT_GT(deep.size(), 300u);
  WriteNative(deep, true);
  WriteNative(Doc(L"b.vlp"), true);
  // Sends the enter and the drop to the client area as a real drag would. The events do not own
  // the mime data, and sendEvent returns only after handling, so it is deleted once both are done.
  const auto drop = [](const std::vector<std::wstring>& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const std::wstring& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdWString(p)));
    urls.push_back(QUrl(QStringLiteral("https://example.org/x.png")));  // not a local file: passed over
    mime->setUrls(urls);
    QWidget* target = MainForm->ClientArea->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    delete mime;
  };
  drop({deep, Doc(L"b.vlp")});
  ASSERT_EQ(Windows(), 2);
  // The first window belongs to the first path dropped, and its name must come back whole, emoji
  // included.
  EXPECT_EQ(MainForm->ChildList()[0]->ac->Core()->FileName(), deep);
  CloseAll();

  // Every document slot taken: three dropped files open nothing and ask nothing.
  kelm::CorvanManager* manager = kelm::AM();
  // Slots are claimed from the manager directly, without windows, so the window count can still be
  // expected to be 0.
  std::vector<kelm::CorvanData*> taken;
  while (manager->CanCreateData()) taken.push_back(manager->CreateData());
  shim::Dialogs::ClearLog();
  drop({deep, Doc(L"b.vlp"), deep});
  EXPECT_EQ(Windows(), 0);
  EXPECT_TRUE(Boxes().empty());
  // The slots go back before the hand-off below, which needs one for its document.
  for (kelm::CorvanData* d : taken) manager->FreeData(d);

  // The hand-off of a second start opens the same way.
  MainForm->WMCOPYDATA(shim::SingleInstance::kTag,
                       shim::SingleInstance::PathPayload(QString::fromStdWString(Doc(L"b.vlp"))));
  EXPECT_EQ(Windows(), 1);
}

// File ▸ Open starts in the active document's folder, else in the last opened file's.
// A brush script chosen in the open dialog or dropped on the frame becomes a brush through the
// brush window (its design dialog confirmed) and opens no document; a broken one shows only the
// brush window's warning, never the frame's failure to open.
TEST_F(OpenProject, BrushScriptsBecomeBrushesAndOpenNoWindow) {
  // The second name ends in capitals, so the script type must be recognised whatever the case of
  // its ending.
  const std::wstring good = Doc(L"good.bs"), broken = Doc(L"broken.BS");
  for (const auto& [path, text] : {std::pair{good, "function main(x, y, p)\n  return 1\nend\nfunction last() end\n"},
                                   std::pair{broken, "function main(x, y, p)\n  if then\nend\n"}}) {
    QFile f(QString::fromStdWString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed when f goes out of scope at the end of each round, before
    // anything reads it.
    f.write(text);
  }
  // The file chooser's answer is queued before the brush window's own.
  const auto chooser = [](const std::wstring& path) {
    // The path is captured by value because the handler runs later, after this lambda has
    // returned.
    shim::Dialogs::Push([path](shim::DialogRequest& r) {
      EXPECT_EQ(r.kind, shim::DialogRequest::kOpenFile);
      r.fileNames = QStringList{QString::fromStdWString(path)};
      return 1;
    });
  };
  // The argument is unused: the path reaches the frame through the queued chooser. The shared
  // signature lets the table hold both ways of opening.
  const auto chosen = [](const std::wstring&) { MainForm->ActionFileOpen->trigger(); };
  const auto dropped = [](const std::wstring& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdWString(path))});
    QWidget* target = MainForm->ClientArea->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
  };
  struct Case {
    const char* name;
    std::function<void(const std::wstring&)> open;
    std::wstring file;
    bool works;
    bool viaChooser;
  } const cases[] = {
      {"chosen", chosen, good, true, true},
      {"dropped", dropped, good, true, false},
      {"broken chosen", chosen, broken, false, true},
      {"broken dropped", dropped, broken, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = FormBrush->brushList.size();
    shim::Dialogs::ClearLog();
    if (c.viaChooser) chooser(c.file);
    // Set inside the queued handler, so it proves that the dialog shown was the design dialog and
    // not some other one.
    bool designed = false;
    if (c.works) {
      shim::Dialogs::Push([&designed](shim::DialogRequest& r) {
        designed = dynamic_cast<TFormBrushDesign*>(r.form) != nullptr;
        return int(shim::mrOk);
      });
    } else {
      shim::Dialogs::PushResult(D::RESULT_OK);
    }
    c.open(c.file);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    // A script counts as no document, so neither the windows nor the recent files may change,
    // whether it works or not.
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(MainForm->MRUFile.Num(), 0);
    if (c.works) {
      EXPECT_TRUE(designed);
      EXPECT_TRUE(Boxes().empty());
      ASSERT_EQ(FormBrush->brushList.size(), before + 1);
      // brushIndex must point at the new brush, so adding a script also selects it. Its name is
      // the file name without the ending.
      const kelm::CBrushInfo& added = FormBrush->brushList[size_t(FormBrush->brushIndex)];
      EXPECT_EQ(added.Type(), kelm::BRUSH_PROGRAM);
      EXPECT_EQ(added.name, L"good");
    } else {
      EXPECT_EQ(FormBrush->brushList.size(), before);
      const std::vector<std::wstring> boxes = Boxes();
      ASSERT_EQ(boxes.size(), 1u);
      // rfind with position 0 finds a match at the start only, so this tests that the box begins
      // with the brush window's text.
      EXPECT_EQ(boxes[0].rfind(BrushStr(12), 0), 0u) << kelm::unicode_to_utf8(boxes[0]);
      EXPECT_NE(boxes[0].find(L"broken.BS"), std::wstring::npos);
    }
  }
  // Opened directly it reports false, as an open that made no window.
  shim::Dialogs::PushResult(int(shim::mrCancel));
  EXPECT_FALSE(MainForm->OpenProject(good, true, false));
}

TEST_F(OpenProject, OpenStartsInTheActiveDocumentsFolder) {
  // Only x and sub are created. The folder "gone" stays absent on purpose for the last case.
  for (const wchar_t* folder : {L"x", L"sub"}) QDir().mkpath(QString::fromStdWString(Doc(folder)));
  MainForm->MainConfig.lastOpenFile = Doc(L"x/y.vlp");
  struct Case {
    std::wstring active;  // empty: no document window
    std::wstring folder;
  };
  // The active document decides only when its name has a folder that exists. "Untitled" has none
  // and gone/ is not on disk, so both fall back to the last opened file's folder x/.
  const Case cases[] = {{L"", Doc(L"x/")},
                        {L"Untitled", Doc(L"x/")},
                        {Doc(L"sub/a.vlp"), Doc(L"sub/")},
                        {Doc(L"gone/a.vlp"), Doc(L"x/")}};
  for (const Case& c : cases) {
    CloseAll();
    // Setting the name is enough, as the folder is taken from the name and the file itself need
    // not exist.
    if (!c.active.empty()) NewDoc(64, 64)->ac->Core()->SetFileName(c.active);
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      EXPECT_EQ(r.folder.toStdWString(), c.folder) << kelm::unicode_to_utf8(c.active);
      // Cancelling leaves lastOpenFile as it was, so the next case starts from the same fallback.
      return 0;
    });
    MainForm->ActionFileOpen->trigger();
  }
}

TEST_F(OpenProject, DoubleClickOnTheEmptyAreaAsksInTheLastFilesFolder) {
  MainForm->MainConfig.lastOpenFile = Doc(L"x/y.vlp");
  QDir().mkpath(QString::fromStdWString(Doc(L"x")));
  shim::Dialogs::Push([this](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kOpenFile);
    EXPECT_EQ(r.folder.toStdWString(), Doc(L"x/"));
    return 0;
  });
  QWidget* area = MainForm->ClientArea->viewport();
  QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(area, &e);
  // Shows that the chooser really came up. Without it, a double click that did nothing would pass,
  // as the checks inside the handler would never run.
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// A standalone vector-layer file opens as a document of the size it stores at 300 dpi with an
// empty history; one the reader refuses leaves no window and says so.
TEST_F(OpenProject, VectorLayerFileOpensAtItsSizeAndABrokenOneIsRefused) {
  TMDIChild* w = NewDoc(400, 300, 350, kelm::LAYER_VECTOR);
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  ASSERT_NE(layer, nullptr);
  // One object goes into the layer so that the reopened file can be checked for content as well as
  // size.
  ASSERT_NE(e->AddVector(layer, -1), nullptr);
  // The layer belongs to the open window, so it is saved before CloseAll. The source document has
  // 350 dpi, which shows that the 300 found later does not come from it.
  ASSERT_TRUE(kelm::CDizovFileVLIVector::Save(400, 300, layer, Doc(L"page.rvl"), false));
  CloseAll();

  ASSERT_TRUE(MainForm->OpenProject(Doc(L"page.rvl"), true, false));
  kelm::CDizovEngine* opened = MainForm->AC()->ac->Core();
  EXPECT_EQ(opened->Width(), 400);
  EXPECT_EQ(opened->Height(), 300);
  EXPECT_EQ(opened->ActiveLayer()->Width(), 400);
  EXPECT_EQ(opened->ActiveLayer()->Type(), kelm::LAYER_VECTOR);
  EXPECT_EQ(opened->Dpi(), 300);
  EXPECT_EQ(opened->FileName(), Doc(L"page.rvl"));
  EXPECT_EQ(opened->ActiveLayer()->Vector().Num(), 1);
  EXPECT_FALSE(MainForm->AC()->ac->Data()->Undo()->CanUndo());
  CloseAll();

  QFile broken(QString::fromStdWString(Doc(L"broken.rvl")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // Well-formed XML with a foreign root element, so the refusal has to come from checking the
  // content and not from the XML parser.
  broken.write("<?xml version=\"1.0\"?><NotVL/>");
  broken.close();
  shim::Dialogs::ClearLog();
  shim::Dialogs::PushResult(D::RESULT_OK);
  EXPECT_FALSE(MainForm->OpenProject(Doc(L"broken.rvl"), true, false));
  EXPECT_EQ(Windows(), 0);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Failed to read the file\n\n" + Doc(L"broken.rvl")});
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// A packed document whose binary part lacks a layer's pixels still opens; the report names every
// such layer followed by ", ".
TEST_F(OpenProject, MissingLayerDataIsReportedAfterTheOpen) {
  WriteNative(Doc(L"holes.vlp"), true);
  QByteArray bytes = Bytes(Doc(L"holes.vlp"));
  // The length of 10 takes in the terminating zero, so a longer name that merely starts with
  // "layer1img" does not match.
  const qsizetype at = bytes.indexOf(QByteArray("layer1img", 10));
  ASSERT_GT(at, 0);
  // Swapping one byte for another keeps the file's length and every position in it, so the entry's
  // name is the only thing that changes.
  bytes[at + 8] = 'x';  // the entry is now "layer1imx": no layer asks for it
  QFile f(QString::fromStdWString(Doc(L"holes.vlp")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  shim::Dialogs::ClearLog();
  shim::Dialogs::PushResult(D::RESULT_OK);
  ASSERT_TRUE(MainForm->OpenProject(Doc(L"holes.vlp"), true, false));
  EXPECT_EQ(Windows(), 1);
  // The number in the entry counts from 0, so "layer1" is the upper of the two layers, and the
  // report must give its name.
  const std::wstring name = MainForm->AC()->ac->Core()->LayerAt(1)->Name();
  ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
  EXPECT_EQ(shim::Dialogs::Log()[0].text.toStdWString(), L"Layer data is missing\n\n" + name + L", ");
  EXPECT_EQ(shim::Dialogs::Log()[0].owner, nullptr);
  EXPECT_EQ(shim::Dialogs::Log()[0].type, D::TYPE_WARNING);
}

}  // namespace
}  // namespace app_test
