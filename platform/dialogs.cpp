/*
 * Shows the program's message boxes, choosers and menus, or lets queued scripts answer them
 * without a user. Each method that shows a dialog fills a DialogRequest and passes it to Answer:
 * if that returns true, the scripted result becomes the method's own, otherwise the real dialog
 * runs. Scripts are used up in the order they were pushed, and requests are logged on both routes.
 * Scripts, log, mode and the count of running dialogs live in one static State. The Install
 * functions route the core's message box, folder and colour hooks through the same methods, so
 * these can be scripted too.
 */
#include "platform/dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "kelm/base/sys.h"
#include "kelm/win/color_dialog.h"
#include "kelm/win/folder_dialog.h"
#include "platform/form_base.h"
#include "platform/open_preview.h"

namespace shim {

namespace {

struct State {
  std::deque<DialogScript> scripts;
  std::vector<DialogRequest> log;
  int scripted = -1;  // -1: decided by the platform on first use
  // Called for a request that arrives in scripted mode with no script left; when empty, a line
  // goes to stderr instead.
  std::function<void(const DialogRequest&)> unscripted;
  // Rises above 1 when one dialog is opened from within another.
  int running = 0;
};

State& S() {
  static State state;
  return state;
}

// Counts a dialog from its request until its answer is back with the caller.
class DialogRun {
 public:
  DialogRun() { ++S().running; }
  ~DialogRun() { --S().running; }
  // A copy would lower the count on destruction without ever having raised it.
  DialogRun(const DialogRun&) = delete;
  DialogRun& operator=(const DialogRun&) = delete;
};

// The answer of a dialog nobody can see: decline wherever the box allows it.
int DeclineResult(const DialogRequest& r) {
  // The value has to suit the method that asked: a menu wants an item index, and -1 lies outside
  // any list; the choosers and the print dialog take 0 as refusal; a modal form's 2 is returned by
  // Modal as it stands.
  if (r.kind == DialogRequest::kMenu) return -1;  // no item chosen
  if (r.kind != DialogRequest::kMessage) return r.kind == DialogRequest::kModal ? 2 : 0;
  // A box with OK alone has nothing to decline with, so OK is the answer. The sets that reach the
  // default and that ButtonsOf names all contain Cancel.
  switch (r.buttons) {
    case kelm::NDialog::BUTTON_OK: return kelm::NDialog::RESULT_OK;
    case kelm::NDialog::BUTTON_YES_NO: return kelm::NDialog::RESULT_NO;
    default: return kelm::NDialog::RESULT_CANCEL;
  }
}

const char* KindName(DialogRequest::Kind kind) {
  switch (kind) {
    case DialogRequest::kMessage: return "message box";
    case DialogRequest::kModal: return "modal form";
    case DialogRequest::kOpenFile: return "open chooser";
    case DialogRequest::kSaveFile: return "save chooser";
    case DialogRequest::kFolder: return "folder chooser";
    case DialogRequest::kColor: return "colour chooser";
    case DialogRequest::kPrint: return "print dialog";
    case DialogRequest::kMenu: return "context menu";
  }
  return "dialog";
}

// Returns true with *result set when the scripted seam answered.
bool Answer(DialogRequest& request, int* result) {
  // The request comes by reference because a script may edit it: the choosers read file names,
  // filter index and colours back from it.
  State& s = S();
  if (!Dialogs::Scripted()) {
    // Logged before the real dialog runs, so the entry holds the starting values and not what the
    // user picks.
    s.log.push_back(request);
    return false;
  }
  if (s.scripts.empty()) {
    s.log.push_back(request);
    if (s.unscripted) {
      s.unscripted(request);
    } else {
      std::fprintf(stderr, "unanswered %s \"%s\": %s\n", KindName(request.kind), request.title.toUtf8().constData(),
                   request.text.toUtf8().constData());
    }
    *result = DeclineResult(request);
    return true;
  }
  // Taken off the queue before it runs, so a script that itself opens a dialog or pushes another
  // script finds the queue already moved on.
  DialogScript script = std::move(s.scripts.front());
  s.scripts.pop_front();
  *result = script(request);
  // Logged after the script has run, so the entry shows its edits. A dialog opened inside the
  // script therefore stands before this one in the log.
  s.log.push_back(request);
  return true;
}

QMessageBox::Icon IconOf(int type) {
  switch (type) {
    case kelm::NDialog::TYPE_INFORMATION: return QMessageBox::Information;
    case kelm::NDialog::TYPE_WARNING: return QMessageBox::Warning;
    case kelm::NDialog::TYPE_QUESTION: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

// Keep this in step with ResultOf: a button offered here without a case there would come back as
// RESULT_NONE.
QMessageBox::StandardButtons ButtonsOf(int buttons) {
  switch (buttons) {
    case kelm::NDialog::BUTTON_OK_CANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case kelm::NDialog::BUTTON_YES_NO: return QMessageBox::Yes | QMessageBox::No;
    case kelm::NDialog::BUTTON_YES_NO_CANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case kelm::NDialog::BUTTON_RETRY_CANCEL: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

int ResultOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return kelm::NDialog::RESULT_OK;
    case QMessageBox::Cancel: return kelm::NDialog::RESULT_CANCEL;
    case QMessageBox::Yes: return kelm::NDialog::RESULT_YES;
    case QMessageBox::No: return kelm::NDialog::RESULT_NO;
    case QMessageBox::Retry: return kelm::NDialog::RESULT_RETRY;
    default: return kelm::NDialog::RESULT_NONE;
  }
}

int HookMessageBox(void* owner, const std::wstring& caption, const std::wstring& text, kelm::NDialog::Type type,
                   kelm::NDialog::Button button) {
  // The cast holds only if the core's owner pointer started out as a QWidget pointer or null.
  return Dialogs::Message(static_cast<QWidget*>(owner), QString::fromStdWString(caption),
                          QString::fromStdWString(text), int(type), int(button));
}

}  // namespace

void Dialogs::Push(DialogScript script) { S().scripts.push_back(std::move(script)); }

// Leaves the request unedited, so a file chooser answered this way with a nonzero result returns
// the name it started with, and fails if that name was empty.
void Dialogs::PushResult(int result) {
  Push([result](DialogRequest&) { return result; });
}

int Dialogs::Pending() { return int(S().scripts.size()); }
void Dialogs::ClearScripts() { S().scripts.clear(); }
void Dialogs::SetScripted(bool on) { S().scripted = on ? 1 : 0; }

bool Dialogs::Scripted() {
  State& s = S();
  // Decided late because the platform name is known once the QGuiApplication exists. The answer is
  // then kept, so the first call has to come after that unless SetScripted was used.
  if (s.scripted < 0) s.scripted = QGuiApplication::platformName() == QLatin1String("offscreen") ? 1 : 0;
  return s.scripted == 1;
}

void Dialogs::SetUnscripted(std::function<void(const DialogRequest&)> handler) { S().unscripted = std::move(handler); }
int Dialogs::Running() { return S().running; }
// This is the live log: later dialogs add to it and ClearLog empties it, so copy entries that have
// to last.
const std::vector<DialogRequest>& Dialogs::Log() { return S().log; }
void Dialogs::ClearLog() { S().log.clear(); }

int Dialogs::Message(QWidget* owner, const QString& title, const QString& text, int type, int buttons) {
  // Lives until the return, so Running() counts this dialog both while a script answers and while
  // the box is on screen.
  const DialogRun counted;
  DialogRequest r;
  r.kind = DialogRequest::kMessage;
  r.owner = owner;
  // The program's title is filled in before Answer, so scripts and the log see the title the user
  // would see.
  r.title = title.isEmpty() ? QString::fromStdWString(kelm::NDialog::gDialogTitle) : title;
  r.text = text;
  r.type = type;
  r.buttons = buttons;
  int result = 0;
  // A scripted result is already one of the RESULT_ values and goes back as it is; ResultOf
  // translates Qt's buttons only.
  if (Answer(r, &result)) return result;
  QMessageBox box(IconOf(type), r.title, text, ButtonsOf(buttons), owner);
  // File names and lock-file contents reach these texts: never let Qt read them as markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  OwnWindow(&box);
  const int clicked = box.exec();
  // Closing a box with Cancel by its frame gives Cancel; a box without Cancel closed so gives
  // "anything else".
  return ResultOf(clicked);
}

// run shows the form and returns its result. When a script answers, run is not called; the script
// can reach the form through r.form, and its return value stands as the result. A null form gives
// an empty title.
int Dialogs::Modal(QWidget* form, const std::function<int()>& run) {
  const DialogRun counted;
  DialogRequest r;
  r.kind = DialogRequest::kModal;
  r.form = form;
  r.title = form != nullptr ? form->windowTitle() : QString();
  int result = 0;
  if (Answer(r, &result)) return result;
  return run();
}

QAction* Dialogs::Menu(QMenu* menu, const QPoint& at) {
  const DialogRun counted;
  DialogRequest r;
  r.kind = DialogRequest::kMenu;
  r.form = menu;
  r.title = menu->title();
  int result = -1;
  // On screen, exec triggers the chosen action itself and returns it, or null when the menu is
  // dismissed.
  if (!Answer(r, &result)) return menu->exec(at);
  const QList<QAction*> items = menu->actions();
  // The scripted result counts positions in the menu from 0, separators included: with Open, a
  // separator and Quit, 2 picks Quit and 1 gives null.
  if (result < 0 || result >= items.size()) return nullptr;
  QAction* chosen = items[result];
  // A script cannot choose what a user could not click.
  if (chosen->isSeparator() || !chosen->isEnabled() || !chosen->isVisible()) return nullptr;
  // Does the work of the click, so the action's slots run as they do after exec.
  chosen->trigger();
  return chosen;
}

namespace {

// Where a chooser starts: the caller's folder when it exists, else the user's pictures folder,
// else home. Never the current folder, which is the program's own.
QString StartFolder(const QString& folder) {
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

// The filter of the 1-based index in a "desc (pat);;desc (pat)" list; empty outside it.
QString NthFilter(const QString& filter, int index) {
  // In "A (*.a);;B (*.b)" index 2 gives "B (*.b)", while 0 and 3 give an empty string. Empty parts
  // are skipped here and in Chooser alike, so both number the filters the same way.
  const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  return index >= 1 && index <= filters.size() ? filters[index - 1] : QString();
}

// The open and save choosers: the request carries the start values, the answer goes back
// through filterIndex and fileName.
bool Chooser(DialogRequest& r, const QString& defaultSuffix, bool confirmOverwrite, int* filterIndex,
             QString* fileName, QStringList* many = nullptr) {
  const DialogRun counted;
  // Settled before Answer, so a script sees the folder the real chooser would start in.
  r.folder = StartFolder(r.folder);
  r.filterIndex = filterIndex != nullptr ? *filterIndex : 1;
  r.fileName = fileName != nullptr ? *fileName : QString();
  r.confirmOverwrite = confirmOverwrite;
  int result = 0;
  QString chosen;
  int index = r.filterIndex;
  if (Answer(r, &result)) {
    // A script can answer with several names in fileNames, which are passed on unchanged. One that
    // sets just fileName goes on below, and its name becomes a list of one at the end.
    if (many != nullptr && !r.fileNames.isEmpty()) {
      if (result == 0) return false;
      *many = r.fileNames;
      if (filterIndex != nullptr) *filterIndex = r.filterIndex;
      return true;
    }
    if (result == 0 || r.fileName.isEmpty()) return false;
    chosen = r.fileName;
    index = r.filterIndex;
  } else {
    const bool save = r.kind == DialogRequest::kSaveFile;
    QFileDialog dialog(r.owner, r.title, r.folder, r.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile allows a name that does not exist yet, which saving needs; the two open modes accept
    // existing files only.
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : (many != nullptr ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    dialog.setDirectory(StartFolder(r.folder));
    if (!save) AttachOpenPreview(dialog);
    if (save) {
      // The suffix follows the type chosen, so that the overwrite question names the file that
      // will be written.
      dialog.setDefaultSuffix(SuffixOfFilter(NthFilter(r.filter, r.filterIndex), defaultSuffix));
      // Picking another type in the dialog has to change the suffix as well. The dialog is also
      // the connection's context, so the lambda cannot be called after it is gone.
      QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, defaultSuffix](const QString& f) {
        dialog.setDefaultSuffix(SuffixOfFilter(f, defaultSuffix));
      });
      // Qt's option turns the question off, hence the negation.
      dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
      if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
    }
    const QStringList filters = r.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    // filterIndex counts from 1 and the list from 0. An index outside the list leaves the dialog
    // on its own default.
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dialog.selectNameFilter(filters[r.filterIndex - 1]);
    OwnWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().front();
    if (many != nullptr) *many = dialog.selectedFiles();
    // A filter not found in the list gives -1 + 1 = 0; NthFilter then returns an empty string, and
    // the default suffix applies.
    index = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  }
  // Done for both routes, so a scripted name without a suffix is completed just like a typed one.
  if (r.kind == DialogRequest::kSaveFile) chosen = WithSuffix(chosen, NthFilter(r.filter, index), defaultSuffix);
  if (many != nullptr && many->isEmpty()) *many = QStringList{chosen};
  // Both outputs are optional and are written on success only, so a refused chooser leaves the
  // caller's values as they were.
  if (fileName != nullptr) *fileName = chosen;
  if (filterIndex != nullptr) *filterIndex = index;
  return true;
}

}  // namespace

bool Dialogs::OpenFile(QWidget* owner, const QString& title, const QString& filter, int* filterIndex,
                       const QString& folder, QString* fileName) {
  DialogRequest r;
  r.kind = DialogRequest::kOpenFile;
  r.owner = owner;
  r.title = title;
  r.filter = filter;
  r.folder = folder;
  return Chooser(r, QString(), false, filterIndex, fileName);
}

bool Dialogs::OpenFiles(QWidget* owner, const QString& title, const QString& filter, int* filterIndex,
                        const QString& folder, QStringList* fileNames) {
  DialogRequest r;
  r.kind = DialogRequest::kOpenFile;
  r.owner = owner;
  r.title = title;
  r.filter = filter;
  r.folder = folder;
  // Stays empty going in, so the chooser starts without a preset name. It is not needed
  // afterwards, since many holds the full choice.
  QString first;
  QStringList many;
  if (!Chooser(r, QString(), false, filterIndex, &first, &many)) return false;
  if (fileNames != nullptr) *fileNames = many;
  return true;
}

bool Dialogs::SaveFile(QWidget* owner, const QString& title, const QString& filter, int* filterIndex,
                       const QString& folder, QString* fileName, const QString& defaultSuffix,
                       bool confirmOverwrite) {
  DialogRequest r;
  r.kind = DialogRequest::kSaveFile;
  r.owner = owner;
  r.title = title;
  r.filter = filter;
  r.folder = folder;
  return Chooser(r, defaultSuffix, confirmOverwrite, filterIndex, fileName);
}

bool Dialogs::Folder(QWidget* owner, const QString& title, const QString& folder, QString* chosen) {
  const DialogRun counted;
  DialogRequest r;
  r.kind = DialogRequest::kFolder;
  r.owner = owner;
  r.title = title;
  r.folder = folder;
  int result = 0;
  QString path;
  if (Answer(r, &result)) {
    if (result == 0 || r.fileName.isEmpty()) return false;
    path = r.fileName;
  } else {
    QFileDialog dialog(owner, title, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    OwnWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().front();
    if (path.isEmpty()) return false;
  }
  // The path always ends in a slash, so a file name can be appended directly: "/a/b" becomes
  // "/a/b/", and the root "/" stays as it is.
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  if (chosen != nullptr) *chosen = path;
  return true;
}

bool Dialogs::Print(QWidget* owner, QPrinter* printer) {
  const DialogRun counted;
  DialogRequest r;
  r.kind = DialogRequest::kPrint;
  r.owner = owner;
  r.printer = printer;
  int result = 0;
  if (Answer(r, &result)) return result != 0;
  // The dialog writes the user's choices into printer itself, so the return value just tells
  // whether they were accepted.
  QPrintDialog dialog(printer, owner);
  OwnWindow(&dialog);
  return dialog.exec() == QDialog::Accepted;
}

namespace {

// Red sits in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue. Bits above the low 24 are
// ignored.
QColor QColorOfBgr(uint32_t bgr) { return QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF)); }

// The inverse of QColorOfBgr, with alpha dropped: red 16, green 32 and blue 48 give 0x302010.
uint32_t BgrOfQColor(const QColor& c) {
  return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

}  // namespace

bool Dialogs::Color(QWidget* owner, uint32_t* color, std::array<uint32_t, 16>* customColors) {
  const DialogRun counted;
  DialogRequest r;
  r.kind = DialogRequest::kColor;
  r.owner = owner;
  // Only the low 24 bits carry the colour; a null pointer starts the dialog at black.
  r.color = color != nullptr ? *color & 0xFFFFFFu : 0;
  if (customColors != nullptr) r.customColors = *customColors;
  int result = 0;
  if (Answer(r, &result)) {
    // Handed back even when the answer is a refusal, as after the real dialog below.
    if (customColors != nullptr) *customColors = r.customColors;
    if (result == 0) return false;
    if (color != nullptr) *color = r.color & 0xFFFFFFu;
    return true;
  }
  // Qt keeps one set of custom colours for all its colour dialogs; ours is handed in and read
  // back, so the caller's set is the one that lasts.
  const int count = std::min<int>(QColorDialog::customCount(), int(r.customColors.size()));
  // count is the smaller of Qt's number of slots and the caller's 16, so neither set is indexed
  // past its end; slots beyond it keep their values.
  for (int i = 0; i < count; ++i) QColorDialog::setCustomColor(i, QColorOfBgr(r.customColors[size_t(i)]));
  QColorDialog dialog(QColorOfBgr(r.color), owner);
  OwnWindow(&dialog);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Read back before the result is tested, so custom colours the user edited are kept even after
  // Cancel.
  for (int i = 0; i < count; ++i) r.customColors[size_t(i)] = BgrOfQColor(QColorDialog::customColor(i));
  if (customColors != nullptr) *customColors = r.customColors;
  if (!accepted) return false;
  if (color != nullptr) *color = BgrOfQColor(dialog.selectedColor());
  return true;
}

// Turns "PNG|*.png|JPEG|*.jpg;*.jpeg" into "PNG (*.png);;JPEG (*.jpg *.jpeg)".
QString QtFilterFromBars(const QString& bars) {
  const QStringList parts = bars.split(QLatin1Char('|'));
  QStringList out;
  // Parts are taken in pairs, so a last description without patterns is dropped. Empty input
  // splits into one empty part and gives an empty filter.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    // A description that shows its patterns already ("PNG (*.png)") keeps its words only: the
    // chooser shows the patterns it filters by, once.
    QString description = parts[i];
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    // Just a closing bracket group that begins with a star is cut: "Photo (old)" keeps its words.
    if (description.endsWith(QLatin1Char(')')) && open >= 0 &&
        description.mid(open + 1).trimmed().startsWith(QLatin1Char('*'))) {
      description = description.left(open).trimmed();
    }
    out.push_back(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  return out.join(QStringLiteral(";;"));
}

// Takes the first pattern in the last pair of brackets: "JPEG (*.jpg *.jpeg)" gives "jpg". Without
// brackets in order, the fallback is returned.
QString SuffixOfFilter(const QString& filter, const QString& fallback) {
  const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
  const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
  if (open < 0 || close < open) return fallback;
  // value(0) gives an empty string when the brackets are empty, where indexing would be out of
  // range; the next test then returns the fallback.
  const QString first = filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
  if (!first.startsWith(QStringLiteral("*."))) return fallback;
  const QString suffix = first.mid(2);
  // A suffix is taken only if it can be appended to a name as it stands, so "*.*" and "*.tar.gz"
  // both give the fallback.
  const bool concrete = !suffix.isEmpty() && !suffix.contains(QLatin1Char('*')) && !suffix.contains(QLatin1Char('?')) &&
                        !suffix.contains(QLatin1Char('.')) && !suffix.contains(QLatin1Char('['));
  return concrete ? suffix : fallback;
}

QString WithSuffix(const QString& path, const QString& filter, const QString& fallback) {
  // A suffix already present is kept even if it differs from the filter: with "PNG (*.png)", "a"
  // becomes "a.png" but "a.txt" stays.
  if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  const QString suffix = SuffixOfFilter(filter, fallback);
  return suffix.isEmpty() ? path : path + QLatin1Char('.') + suffix;
}

void InstallMessageBox() {
  // Takes the whole set of hooks, changes one and puts the set back, so hooks installed earlier
  // stay in place.
  kelm::TSysHooks hooks = kelm::GetSysHooks();
  hooks.messageBox = HookMessageBox;
  kelm::SetSysHooks(hooks);
}

namespace {

// Fits Dialogs::Folder to the core's signature. The output is written only when a folder was
// chosen, and carries the trailing slash added there.
bool ChooseFolder(void* owner, const std::wstring& title, std::wstring* folder) {
  QString chosen;
  if (!Dialogs::Folder(static_cast<QWidget*>(owner), QString::fromStdWString(title), QString(), &chosen)) return false;
  *folder = chosen.toStdWString();
  return true;
}

// The chooser shows every colour at once, so the flags (full open, any colour) ask for nothing
// more.
bool ChooseColor(void* owner, uint32_t, uint32_t initial, kelm::TColorCustom* custom, uint32_t* chosen) {
  *chosen = initial;
  // chosen is both the starting colour and the result, so it must hold initial before this call;
  // after a refusal it still does.
  return Dialogs::Color(static_cast<QWidget*>(owner), chosen, custom);
}

}  // namespace

void InstallChoosers() {
  // The core receives plain functions without state of their own, so no object has to be kept
  // alive for them.
  kelm::CFolderDialog::SetChooser(ChooseFolder);
  kelm::SetColorChooser(ChooseColor);
}

}  // namespace shim
