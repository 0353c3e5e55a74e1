// Helpers of the open and save tests: files made by Pillow (a writer we did not write), a
// painted test pattern, layer pixels read back, the texts of the boxes a step showed, and a
// fixture with its own document folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/python_oracle.h"

namespace app_test {

// Runs Debian's interpreter (where Pillow is installed) on a script. False when the interpreter
// or a module's package is missing or the script fails, each already reported: the test must
// then return.
inline bool Python(const QString& script, const QStringList& args = {}, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE()) {
  if (!velmio::testing_python::PythonReadyFor(script.toStdString(), file, line)) return false;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
  if (!p.waitForFinished(60000)) {
    ADD_FAILURE_AT(file, line) << "the Python oracle did not finish";
    return false;
  }
  if (p.exitCode() == 0) return true;
  ADD_FAILURE_AT(file, line) << QString::fromLocal8Bit(p.readAll()).toStdString();
  return false;
}

// A pattern that differs in every channel and crosses tile edges.
inline kelm::TBpp32 Pattern(int x, int y, int seed) {
  return kelm::TBpp32{uint8_t(x * 7 + seed), uint8_t(y * 5 + seed * 3), uint8_t((x ^ y) + seed), 255};
}

inline void Paint32(kelm::CDizovLayer* layer, int w, int h, int seed) {
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; x += 2) layer->img32.PixelSet(x, y, Pattern(x, y, seed));
  layer->OnUpdate();
}

// A layer's pixels of its own depth, row by row, as 32-bit values.
inline std::vector<uint32_t> Pixels(const kelm::CDizovLayer* layer, int w, int h) {
  std::vector<uint32_t> out;
  out.reserve(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (layer->Type() == kelm::LAYER_8BPP) out.push_back(layer->img8.PixelGet(x, y).v);
      else if (layer->Type() == kelm::LAYER_1BPP) out.push_back(layer->img1.PixelGet(x, y).v);
      else out.push_back(layer->img32.PixelGet(x, y).Value());
    }
  return out;
}

// The message boxes logged since the last clear, as text.
inline std::vector<std::wstring> Boxes() {
  std::vector<std::wstring> texts;
  for (const shim::DialogRequest& r : shim::Dialogs::Log())
    if (r.kind == shim::DialogRequest::kMessage) texts.push_back(r.text.toStdWString());
  return texts;
}

class OpenSaveFixture : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    MainForm->LockInfo.enabled = false;
  }
  void TearDown() override {
    MainForm->LockInfo.enabled = false;
    MdiFixture::TearDown();
  }
  // A path in this test's own document folder.
  std::wstring Doc(const std::wstring& name) const { return (docs_.path() + "/").toStdWString() + name; }
  static int Windows() { return int(MainForm->ChildList().size()); }
  static QByteArray Bytes(const std::wstring& path) {
    QFile f(QString::fromStdWString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void Truncate(const std::wstring& path, qint64 keep) {
    QFile f(QString::fromStdWString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(keep));
  }

  QTemporaryDir docs_;
};

}  // namespace app_test
