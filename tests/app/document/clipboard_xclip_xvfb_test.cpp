// The clipboard against other programs on a real X server: xclip reads our copies of 32-, 64-, 8-
// and 1-bit layers as PNG and as BMP, Pillow and ImageMagick decode them to our pixels (alpha
// kept); and images that Pillow and ImageMagick wrote, offered by xclip, paste as a layer of the
// expected kind with their pixels. The test starts itself again under xvfb-run; it skips (fails
// under CI) when xvfb-run, xclip, Pillow or ImageMagick is missing.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_tile.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using ClipboardXclip = MdiFixture;

constexpr int kXclipW = 7, kXclipH = 3;  // odd: every depth pads its rows

bool XclipReady() {
  return velmio::testing_deps::Have("xclip", velmio::testing_deps::HaveProgram("xclip")) &&
         velmio::testing_deps::Have("imagemagick", velmio::testing_deps::HaveProgram("identify"));
}

// Waits for a program while this process goes on answering the X server, which is what lets
// xclip read a selection we own. False (with a failure) when it fails or takes too long.
bool XclipFinish(QProcess& p, const char* what) {
  QElapsedTimer clock;
  clock.start();
  while (p.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
    QCoreApplication::processEvents();
    QTest::qWait(5);
  }
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(5000);
    ADD_FAILURE() << what << " did not finish";
    return false;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << what << ": " << p.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

// The clipboard's content of one type as xclip reads it, into a file.
bool XclipRead(const char* type, const QString& path) {
  QProcess p;
  p.setStandardOutputFile(path);
  p.start("xclip", {"-selection", "clipboard", "-t", type, "-o"});
  return XclipFinish(p, type);
}

// "w h opaque" as ImageMagick's identify sees the file.
std::string XclipIdentify(const QString& path) {
  QProcess p;
  p.start("identify", {"-format", "%w %h %[opaque]", path});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) {
    ADD_FAILURE() << "identify " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().toLower().toStdString();
}

// Pillow decodes the file to the expected 0xAARRGGBB pixels, row by row (alpha only where asked:
// Pillow reads a 40-byte header's fourth byte as padding).
bool XclipPillowSees(const QString& path, const std::vector<uint32_t>& want, bool alpha) {
  std::ostringstream s;
  s << "from PIL import Image\nimport sys\nim = Image.open('" << path.toStdString() << "'); im.load()\n"
    << "want = [";
  for (uint32_t v : want) s << v << ",";
  s << "]\nif im.size != (" << kXclipW << ", " << kXclipH << "): sys.exit('size %r' % (im.size,))\n"
    << "for i, p in enumerate(im.convert('RGBA').getdata()):\n"
    << "    e = want[i]; e = ((e >> 16) & 255, (e >> 8) & 255, e & 255, e >> 24)\n"
    << "    if " << (alpha ? "p != e" : "p[:3] != e[:3]")
    << ": sys.exit('pixel %d: %r, wanted %r (mode %s)' % (i, p, e, im.mode))\n";
  std::string out;
  return velmio::testing_python::RunPython(s.str(), &out);
}

// A pattern whose channels are multiples of 8 (they survive 5-bit channels) with three alphas.
uint32_t XclipPattern(int x, int y, bool withAlpha) {
  const uint32_t r = (x * 40) & 0xF8, g = (y * 72 + 8) & 0xF8, b = ((x + y) * 24) & 0xF8;
  static constexpr uint32_t kAlpha[3] = {255, 128, 0};
  const uint32_t a = kAlpha[(x + y) % 3];
  // A transparent pixel keeps no colour.
  const uint32_t rgb = a == 0 ? 0 : r << 16 | g << 8 | b;
  return (withAlpha ? a : 255) << 24 | rgb;
}

TEST_F(ClipboardXclip, OtherProgramsReadOurCopies) {
  if (!XclipReady()) return;
  if (!InXvfbChild("VELMIO_CLIP_XCLIP_COPY_CHILD")) return;
  const QString dir = QDir::currentPath();
  struct Case {
    kelm::TLayerType kind;
    bool alpha;
  };
  for (const Case& c : {Case{kelm::LAYER_32BPP, true}, Case{kelm::LAYER_64BPP, true},
                        Case{kelm::LAYER_8BPP, false}, Case{kelm::LAYER_1BPP, false}}) {
    SCOPED_TRACE(int(c.kind));
    TMDIChild* w = NewDoc(kXclipW, kXclipH, 350, c.kind);
    ASSERT_NE(w, nullptr);
    kelm::CDizovLayer* l = w->ac->Core()->ActiveLayer();
    ASSERT_NE(l, nullptr);
    std::vector<uint32_t> want;
    for (int y = 0; y < kXclipH; ++y) {
      for (int x = 0; x < kXclipW; ++x) {
        const uint32_t v = XclipPattern(x, y, true);
        const uint8_t level = uint8_t(x * 37 + y * 11);
        const bool set = (x + y) % 2 == 0;
        switch (c.kind) {
          case kelm::LAYER_32BPP:
            l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(v));
            want.push_back(v);
            break;
          case kelm::LAYER_64BPP: {
            const auto wide = [](uint32_t byte) { return uint16_t(byte << 8 | 0x5A); };
            l->img64.PixelSet(x, y, kelm::TBpp64{wide(v & 255), wide(v >> 8 & 255), wide(v >> 16 & 255),
                                                 wide(v >> 24)});
            want.push_back(v);  // the high byte of each channel
            break;
          }
          case kelm::LAYER_8BPP: {
            l->img8.PixelSet(x, y, kelm::TBpp8{level});
            const uint32_t grey = 255u - level;  // shown as 255 minus the density
            want.push_back(0xFF000000u | grey << 16 | grey << 8 | grey);
            break;
          }
          default:
            l->img1.PixelSet(x, y, kelm::TBpp1{uint8_t(set ? 1 : 0)});
            want.push_back(set ? 0xFF000000u : 0xFFFFFFFFu);
            break;
        }
      }
    }
    MainForm->ActionEditCopy->trigger();
    QCoreApplication::processEvents();
    const QString png = dir + QString("/xclip_copy_%1.png").arg(int(c.kind));
    const QString bmp = dir + QString("/xclip_copy_%1.bmp").arg(int(c.kind));
    ASSERT_TRUE(XclipRead("image/png", png));
    ASSERT_TRUE(XclipRead("image/bmp", bmp));
    EXPECT_TRUE(XclipPillowSees(png, want, c.alpha));
    EXPECT_TRUE(XclipPillowSees(bmp, want, false));
    const std::string size = std::to_string(kXclipW) + " " + std::to_string(kXclipH);
    const std::string opaque = c.alpha ? " false" : " true";
    EXPECT_EQ(XclipIdentify(png), size + opaque);
    EXPECT_EQ(XclipIdentify(bmp), size + opaque) << "ImageMagick reads the alpha of our BMP";
    CloseAll();
  }
}

// A file of another program, the type xclip offers it as, and the kind of layer it pastes as.
struct XclipForeign {
  const char* file;
  const char* type;
  int kind;
};

TEST_F(ClipboardXclip, ImagesOfOtherProgramsPaste) {
  if (!XclipReady()) return;
  if (!InXvfbChild("VELMIO_CLIP_XCLIP_PASTE_CHILD")) return;
  const std::string dir = QDir::currentPath().toStdString();
  // Pillow writes the pattern as RGBA PNG and as BMP of 32, 24, 8 and 1 bits; ImageMagick the
  // 24-bit one again as 16-bit 5-6-5 and 5-5-5 bitmaps.
  std::ostringstream make;
  make << "from PIL import Image\nim = Image.new('RGBA', (" << kXclipW << ", " << kXclipH << "))\n";
  for (int y = 0; y < kXclipH; ++y) {
    for (int x = 0; x < kXclipW; ++x) {
      const uint32_t v = XclipPattern(x, y, true);
      make << "im.putpixel((" << x << ", " << y << "), (" << (v >> 16 & 255) << ", " << (v >> 8 & 255) << ", "
           << (v & 255) << ", " << (v >> 24) << "))\n";
    }
  }
  make << "d = '" << dir << "/'\n"
       << "im.save(d + 'xclip_rgba.png'); im.save(d + 'xclip_32.bmp')\n"
       << "rgb = Image.new('RGB', im.size)\n"
       << "for y in range(im.size[1]):\n"
       << "    for x in range(im.size[0]):\n"
       << "        p = im.getpixel((x, y)); rgb.putpixel((x, y), p[:3])\n"
       << "rgb.save(d + 'xclip_24.bmp')\n"
       << "grey = rgb.convert('L'); grey.save(d + 'xclip_8.bmp')\n"
       << "mono = grey.point(lambda v: 255 if v >= 64 else 0).convert('1', dither=Image.NONE)\n"
       << "mono.save(d + 'xclip_1.bmp')\n"
       << "print(' '.join(str(v) for v in grey.getdata()))\n"
       << "print(' '.join(str(v) for v in mono.getdata()))\n";
  std::string made;
  ASSERT_TRUE(velmio::testing_python::RunPython(make.str(), &made));
  std::istringstream lines(made);
  std::vector<int> grey, mono;
  for (std::vector<int>* row : {&grey, &mono}) {
    std::string line;
    std::getline(lines, line);
    std::istringstream values(line);
    for (int v; values >> v;) row->push_back(v);
    ASSERT_EQ(row->size(), size_t(kXclipW * kXclipH));
  }
  for (const char* subtype : {"RGB565", "RGB555"}) {
    QProcess convert;
    convert.start("convert", {QString::fromStdString(dir + "/xclip_24.bmp"), "-define",
                              QString("bmp:subtype=%1").arg(subtype),
                              QString::fromStdString(dir + "/xclip_" + subtype + ".bmp")});
    ASSERT_TRUE(convert.waitForFinished(30000) && convert.exitCode() == 0);
  }

  // ImageMagick quantises with rounding of its own: what the 16-bit files hold, each channel
  // widened by a plain shift, read straight from their words (rows bottom-up, padded to 4 bytes).
  std::ostringstream words;
  words << "import struct\n"
        << "for name, g6 in (('RGB565', True), ('RGB555', False)):\n"
        << "    d = open('" << dir << "/xclip_' + name + '.bmp', 'rb').read()\n"
        << "    off = struct.unpack('<I', d[10:14])[0]; w, h = struct.unpack('<ii', d[18:26])\n"
        << "    stride = (w * 2 + 3) // 4 * 4; out = []\n"
        << "    for y in range(h):\n"
        << "        r = off + stride * (h - 1 - y)\n"
        << "        for v in struct.unpack('<%dH' % w, d[r:r + 2 * w]):\n"
        << "            if g6: c = ((v >> 11) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3)\n"
        << "            else: c = (((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3)\n"
        << "            out.append(0xFF000000 | c[0] << 16 | c[1] << 8 | c[2])\n"
        << "    print(' '.join(str(v) for v in out))\n";
  std::string held;
  ASSERT_TRUE(velmio::testing_python::RunPython(words.str(), &held));
  std::istringstream heldLines(held);
  std::vector<uint32_t> rgb565, rgb555;
  for (std::vector<uint32_t>* row : {&rgb565, &rgb555}) {
    std::string line;
    std::getline(heldLines, line);
    std::istringstream values(line);
    for (uint32_t v; values >> v;) row->push_back(v);
    ASSERT_EQ(row->size(), size_t(kXclipW * kXclipH));
  }

  const XclipForeign cases[] = {
      {"xclip_rgba.png", "image/png", 32}, {"xclip_32.bmp", "image/bmp", 32},
      {"xclip_24.bmp", "image/bmp", 32},   {"xclip_RGB565.bmp", "image/bmp", 32},
      {"xclip_RGB555.bmp", "image/bmp", 32}, {"xclip_8.bmp", "image/bmp", 8},
      {"xclip_1.bmp", "image/bmp", 1},
  };
  TMDIChild* target = NewDoc(20, 10);
  ASSERT_NE(target, nullptr);
  for (const XclipForeign& c : cases) {
    SCOPED_TRACE(c.file);
    kelm::AM()->clipboard.Clear();
    const QString path = QString::fromStdString(dir + "/" + c.file);
    QProcess offer;
    offer.start("xclip", {"-quiet", "-selection", "clipboard", "-t", c.type, "-i", path});
    ASSERT_TRUE(offer.waitForStarted(10000));
    // Ours once xclip owns the selection and offers the type.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      QCoreApplication::processEvents();
      const QMimeData* m = QGuiApplication::clipboard()->mimeData();
      if ((m != nullptr && m->hasFormat(c.type)) || clock.elapsed() > 20000) break;
      QTest::qWait(20);
    }
    // Other programs' 32-bit images ask whether to keep their opacity: yes.
    const bool alpha = QString(c.file) == "xclip_rgba.png" || QString(c.file) == "xclip_32.bmp";
    if (c.kind == 32) shim::Dialogs::Push([](shim::DialogRequest&) { return kelm::NDialog::RESULT_YES; });
    const int layers = target->ac->Core()->LayerNum();
    MainForm->ActionEditPaste->trigger();
    offer.kill();
    offer.waitForFinished(5000);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    ASSERT_EQ(target->ac->Core()->LayerNum(), layers + 1);
    kelm::CDizovLayer* l = target->ac->Core()->ActiveLayer();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Is32Bpp(), c.kind == 32);
    EXPECT_EQ(l->Is8Bpp(), c.kind == 8);
    EXPECT_EQ(l->Is1Bpp(), c.kind == 1);
    for (int y = 0; y < kXclipH; ++y) {
      for (int x = 0; x < kXclipW; ++x) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const size_t i = size_t(y * kXclipW + x);
        if (c.kind == 32) {
          const std::string name = c.file;
          const uint32_t want = name == "xclip_RGB565.bmp"   ? rgb565[i]
                                : name == "xclip_RGB555.bmp" ? rgb555[i]
                                                             : XclipPattern(x, y, alpha);
          EXPECT_EQ(l->img32.PixelGet(x, y).Value(), want);
        } else if (c.kind == 8) {
          EXPECT_EQ(l->img8.PixelGet(x, y).v, 255 - grey[i]) << "255 minus the grey";
        } else {
          EXPECT_EQ(l->img1.PixelGet(x, y).v, mono[i] == 0 ? 1 : 0) << "set where black";
        }
      }
    }
  }
  QGuiApplication::clipboard()->clear();
}

}  // namespace
}  // namespace app_test
