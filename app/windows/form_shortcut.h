// "ショートカット設定": the shortcut editor. The ten categories on the left, the commands of the
// chosen one with their combinations on the right; Edit opens the key-capture window, Clear
// removes a combination, Initialize puts back the default keys after a question. Every change goes
// straight into the frame's table: the shortcut command keeps a copy to put back when the window
// is closed by its title bar, and applies the table to the actions after OK. There is no Cancel
// button.
#pragma once

#include <string>
#include <vector>

#include "app/dialogs/modal_dialog.h"
#include "app/frame/shortcut_table.h"

class QAction;
class QListWidget;
class QPushButton;
class QTreeWidget;

class TFormShortcut : public TModalDialog {
 public:
  explicit TFormShortcut(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;

  // Puts the frame table's combination of every command on its action of the frame; the
  // frame's other actions (Tab on the tool-window toggle among them) keep theirs. Reads nothing of
  // the window, so it runs before the window exists.
  static void Apply();
  static void Apply(QAction* action, const std::wstring& id);

  // The copies of the frame table's entries of the chosen category, in table order.
  void GetCurrentList(std::vector<CShortcutPattern>& list) const;
  void UpdateList();
  // Edit and Clear only while a row is chosen.
  void UpdateButton();
  // Gives every command of the frame table (or of the given one) its display name and category
  // in the interface language.
  static void Translate();
  static void Translate(CVelmioShortcut& table);

  static std::wstring FileStr(int n);
  static std::wstring EditStr(int n);
  static std::wstring SelectStr(int n);
  static std::wstring FilterStr(int n);
  static std::wstring ViewStr(int n);
  static std::wstring SnapStr(int n);
  static std::wstring ColorStr(int n);
  static std::wstring LayerStr(int n);
  static std::wstring BrushStr(int n);
  // Category names, the tool names and the editor's messages.
  static std::wstring MS(int n);
  static std::wstring TS(int n);
  static std::wstring Str(int n);

  void ListBoxMenuClick();
  void ListViewClick();
  void ButtonEditClick();
  void ButtonClearClick();
  void ButtonInitClick();

  QListWidget* ListBoxMenu = nullptr;
  QTreeWidget* ListView = nullptr;  // columns: command name, combination
  QPushButton* ButtonEdit = nullptr;
  QPushButton* ButtonClear = nullptr;
  QPushButton* ButtonInit = nullptr;

 private:
  int SelectedRow() const;
};
extern TFormShortcut* FormShortcut;
