// The program's windows once per test executable (offscreen, settings and runtime folders in a
// temporary folder, every dialog answered by the test), and a fixture that starts each test
// without document windows and closes the ones it made without asking.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/form_new.h"
#include "app/forms_stub.h"
#include "app/main_form.h"
#include "app/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "platform/dialogs.h"
#include "platform/view_widget.h"
#include "tests/support/temp_folder.h"

namespace app_test {

inline void EnsureFrame() {
  static bool made = false;
  if (made) return;
  made = true;
  static velmio_test::TempFolder home("mdi_child_home");
  const std::string root = home.Utf8("");
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
    const std::string dir = root + "/" + name;
    std::filesystem::create_directories(dir);
    ::setenv(name, dir.c_str(), 1);
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char arg0[] = "test_app";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);  // never destroyed: Qt's device registry outlives a static one
  shim::InstallMessageBox();
  shim::Dialogs::SetScripted(true);
  shim::Dialogs::SetUnscripted([](const shim::DialogRequest& r) {
    ADD_FAILURE() << "unscripted dialog: " << r.text.toStdString();
  });
  CreateForms();
}

// Presses, moves and releases on a widget as the window system sends them.
inline void Mouse(QWidget* w, QEvent::Type type, double x, double y, Qt::MouseButton button,
                  Qt::MouseButtons held) {
  const QPointF p(x, y);
  QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

class MdiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrame();
    CloseAll();
    shim::Dialogs::ClearScripts();
    shim::Dialogs::ClearLog();
    kelm::AM()->system->brushThread = false;
    kelm::AM()->system->fitZoom = false;
    kelm::AM()->system->rulerShow = false;
    // Shown, so that the windows are laid out and their views get real client sizes.
    MainForm->resize(1200, 900);
    MainForm->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override { CloseAll(); }

  // Closes every document window without its question.
  static void CloseAll() {
    for (TMDIChild* w : MainForm->ChildList()) {
      w->changedOutsideUndo = false;
      if (w->ac != nullptr && w->ac->Data() != nullptr) w->ac->Data()->Undo()->changeCount = 0;
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  static TMDIChild* NewDoc(int w, int h, int dpi = 350, kelm::TLayerType type = kelm::LAYER_32BPP,
                           int kind = -1) {
    return MainForm->CreateDocument(w, h, dpi, type, false, 0, kind);
  }
};

}  // namespace app_test
