// The translation of a form's design texts: each form has a table of literal rows naming a control,
// what is set on it and its English and Chinese texts, and one applier turns a row into the Qt
// call of its kind. Texts are set exactly as stored ("&" marks, blanks and all): one source text
// has different targets on different controls, so no catalogue of messages could hold them.
#pragma once

#include <QString>

#include <functional>
#include <span>
#include <string>
#include <vector>

class QObject;

namespace translation {

enum class TSet {
  WindowCaption,  // the form's own title
  Caption,        // label, button, check or radio box: its text; group box: its title; tab page: its tab
  MenuCaption,    // a menu row (or a submenu's own row): its caption
  Hint,           // tool button: its tool tip
  StatusText,     // the simple status bar: its permanent text label
  ItemsEntry,     // combo box or list: entry `index` (entry 0 empties the list first); radio group: button `index`
  ItemsEntryPut,  // combo box or list: entry `index` replaced in place
  SelectedIndex,  // combo box just refilled: entry 0 selected
  ColumnCaption,  // list view: column `index` (column 0 empties the columns first)
};

struct TTextRow {
  const char* control;  // object name; the form's own name for its window caption
  TSet set;
  const char* english;
  const char* chinese;
  int index = 0;
};

// What an application of rows did: the rows set, and the names of controls not found (a table
// that names a control the form lacks is a fault of the program).
struct TApplied {
  int set = 0;
  std::vector<std::string> missing;
};

// Sets one row's text on its control; the default is SetText.
using TTextSetter = std::function<void(QObject* control, const TTextRow& row, const QString& text)>;

// The Qt call of each kind. Change handlers do not run: the control's signals are blocked.
void SetText(QObject* control, const TTextRow& row, const QString& text);

// Sets every row's text of the language (1 English, 2 Chinese; any other changes nothing), in
// table order, on the controls found by name under form (the form itself for its own name).
TApplied ApplyTextRows(QObject* form, std::span<const TTextRow> rows, int language,
                       const TTextSetter& set = SetText);

// Called with each form whose rows ApplyTextRows sets, before the rows (none in Japanese): the
// tests record through it the order in which the forms are translated. Empty by default.
using TFormObserver = std::function<void(QObject* form)>;
void SetFormObserver(TFormObserver observer);

// The one text several forms share: "消除锯齿" in Chinese, "Anti-aliasing" in every other language.
QString AAStr();

}  // namespace translation
