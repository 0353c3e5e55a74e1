// Every blocking user interaction (message box, modal form, file and folder choosers) passes
// through here, so that a test can answer it. In scripted mode a dialog takes the next answer
// queued by the test; one with no answer queued is reported and declined at once, never shown,
// so a test fails instead of hanging. Scripted mode is on by itself under the offscreen
// platform, where no user could answer a shown dialog.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QPrinter;
class QWidget;

namespace shim {

struct DialogRequest {
  enum Kind { kMessage, kModal, kOpenFile, kSaveFile, kFolder, kColor, kPrint, kMenu };
  Kind kind = kMessage;
  QWidget* owner = nullptr;
  QWidget* form = nullptr;  // kModal: the form being run; the script may set its controls
  QString title;
  QString text;
  int type = 0;     // kMessage: the kelm::NDialog::Type
  int buttons = 0;  // kMessage: the kelm::NDialog::Button
  // File choosers: Qt filter text ("Images (*.png *.jpg);;All (*)"), 1-based filter index,
  // start folder and proposed name; the script writes the chosen path into fileName (and may
  // change filterIndex).
  QString filter;
  int filterIndex = 1;
  QString folder;
  QString fileName;
  // A save chooser that asks before replacing an existing file.
  bool confirmOverwrite = false;
  // An open chooser with several files allowed: the script may list them all here (fileName
  // alone stands for one file).
  QStringList fileNames;
  // Colour chooser: the colour (0x00BBGGRR) the chooser starts at, which the script overwrites
  // with its choice, and the custom colours, which it may change.
  uint32_t color = 0;
  std::array<uint32_t, 16> customColors{};
  // Print dialog: the printer whose settings the script may change.
  QPrinter* printer = nullptr;
};

// Returns the dialog's result: a kelm::NDialog::RESULT_ value for message boxes, a modal result
// for forms, nonzero for a chosen file or folder.
using DialogScript = std::function<int(DialogRequest&)>;

class Dialogs {
 public:
  static void Push(DialogScript script);
  // Answers by result alone, for message boxes and forms.
  static void PushResult(int result);
  static int Pending();
  static void ClearScripts();
  static void SetScripted(bool on);
  static bool Scripted();
  // Called for a dialog that found no script in scripted mode (tests report a failure here).
  static void SetUnscripted(std::function<void(const DialogRequest&)> handler);
  // The dialogs running now, nested ones counted: shown and waiting for the user, or being
  // answered by a script. Unlike Qt's active modal widget this also covers the moment a box has
  // hidden and its run has not yet returned to the code that asked.
  static int Running();
  // Every request in order, answered or not, for tests to read back.
  static const std::vector<DialogRequest>& Log();
  static void ClearLog();

  // Message box in plain text, on top, titled title (or kelm::NDialog's title when empty).
  static int Message(QWidget* owner, const QString& title, const QString& text, int type, int buttons);
  // Runs a form modally: the script answers, or run() shows it and returns its modal result.
  static int Modal(QWidget* form, const std::function<int()>& run);
  // A context menu at a screen point (form is the menu); the script answers with the index of
  // the item in the menu's actions() to choose, or -1. The chosen item, when enabled, is
  // triggered as a click would; it is returned, or null when none was chosen.
  static QAction* Menu(QMenu* menu, const QPoint& at);
  static bool OpenFile(QWidget* owner, const QString& title, const QString& filter, int* filterIndex,
                       const QString& folder, QString* fileName);
  // Several files may be chosen; they come back in the chooser's order.
  static bool OpenFiles(QWidget* owner, const QString& title, const QString& filter, int* filterIndex,
                        const QString& folder, QStringList* fileNames);
  // confirmOverwrite false: the chooser asks nothing when the file exists. A name given without a
  // suffix takes the chosen type's (defaultSuffix when the type has none of its own). A chooser
  // whose folder is empty or missing starts in the user's pictures folder, else home.
  static bool SaveFile(QWidget* owner, const QString& title, const QString& filter, int* filterIndex,
                       const QString& folder, QString* fileName, const QString& defaultSuffix,
                       bool confirmOverwrite);
  // The chosen folder ends in "/".
  static bool Folder(QWidget* owner, const QString& title, const QString& folder, QString* chosen);
  // Colours are 0x00BBGGRR. The 16 custom colours go in and come back changed as the user left
  // them, confirmed or not; *color changes only when confirmed.
  static bool Color(QWidget* owner, uint32_t* color, std::array<uint32_t, 16>* customColors);
  // The print dialog over printer, whose settings it keeps when confirmed; true when confirmed.
  static bool Print(QWidget* owner, QPrinter* printer);
};

// A file-type list written as descriptions and patterns between bars
// ("PNG|*.png|Images|*.jpg;*.bmp") in the chooser's own form ("PNG (*.png);;Images (*.jpg *.bmp)").
QString QtFilterFromBars(const QString& bars);

// The suffix a bare file name takes in a chooser's type ("BMP (*.bmp)" gives "bmp"): the first
// pattern's when it names one, else the fallback.
QString SuffixOfFilter(const QString& filter, const QString& fallback);
// A saved path with the chosen type's suffix added when the name has none; a typed suffix stays.
QString WithSuffix(const QString& path, const QString& filter, const QString& fallback);

// Installs Dialogs::Message as kelm::NDialog::Show's box, keeping the other hooks.
void InstallMessageBox();

// Installs Dialogs::Folder and Dialogs::Color as the core's folder and colour choosers.
void InstallChoosers();

}  // namespace shim
