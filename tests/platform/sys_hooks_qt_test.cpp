// The Qt hooks under the offscreen platform: the clipboard XML test reads Qt's clipboard, and
// the form colour is the palette's window colour.
#include "platform/sys_hooks_qt.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QApplication>
#include <QClipboard>
#include <QPalette>

#include "qt_app.h"

#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"

namespace velmio {
namespace {

// Checks that kelm's system calls answer from Qt once InstallQtFormAndClipboardHooks has run. The
// hook table is shared by the whole process, so both tests copy it first and set the copy back at
// the end; a failed EXPECT carries on and still reaches that last step.
QApplication& HookApp() { return TestApp(); }

TEST(QtSysHooks, ClipboardIsXmlThroughQtClipboard) {
  HookApp();
  const kelm::TSysHooks saved = kelm::GetSysHooks();
  InstallQtFormAndClipboardHooks();
  QClipboard* clipboard = QGuiApplication::clipboard();
  const char* texts[] = {"abc", "", "<a>", "<a/>", "<doc><item n=\"\xE2\x82\xAC\">x</item></doc>"};
  for (const char* text : texts) {
    clipboard->setText(QString::fromUtf8(text));
    TiXmlDocument doc;
    doc.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
    // TinyXML parses the same text directly to give the expected answer: no error and at least one
    // node, so an unclosed element is refused.
    const bool expected = !doc.Error() && doc.FirstChild() != nullptr;
    EXPECT_EQ(kelm::ClipboardIsXML(), expected) << text;
    std::string read;
    if (kelm::ClipboardText(&read)) {
      EXPECT_EQ(read, text);
    }
  }
  clipboard->setText(QStringLiteral("<a/>"));
  EXPECT_TRUE(kelm::ClipboardIsXML());
  clipboard->clear();
  EXPECT_FALSE(kelm::ClipboardIsXML());
  kelm::SetSysHooks(saved);
}

TEST(QtSysHooks, FormColorIsThePaletteWindowColourAndKeepsOtherHooks) {
  HookApp();
  const kelm::TSysHooks saved = kelm::GetSysHooks();
  kelm::TSysHooks h = saved;
  // This stub reports every key as down, so a true answer after the install shows the entry was
  // kept.
  h.isKeyDown = [](uint16_t) { return true; };
  kelm::SetSysHooks(h);
  InstallQtFormAndClipboardHooks();
  EXPECT_EQ(kelm::SystemFormColor(), uint32_t(QGuiApplication::palette().color(QPalette::Window).rgba()));
  EXPECT_TRUE(kelm::IsKeydown(0x10));
  kelm::SetSysHooks(saved);
}

}  // namespace
}  // namespace velmio
