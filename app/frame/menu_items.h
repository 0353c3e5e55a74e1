// The menu rows of the frame's commands. A row is its own object, linked to its action: it shows
// the action's enabled, checked, visible and shortcut state and runs the action when chosen, and
// its caption follows the action's only while the two read alike. So a translated menu leaves the
// actions' captions (the shortcut editor and the toolbar show those) as they were designed.
#pragma once

#include <QString>

class QAction;
class TMainForm;

// The row linked to action, made on the first call (a child of the action, named name); a later
// call returns the same row.
QAction* LinkMenuItem(QAction* action, const QString& name);
// The row linked to action, or null.
QAction* LinkedMenuItem(const QAction* action);

// Replaces every command in the frame's menus by its linked row and gives every row, submenu and
// top menu its design name (FileNewItem, FilterColorItem, ReOpenItem3, ...), by which the
// translation finds it. The commands stay on the frame, whose keys reach them.
void LinkMenuRows(TMainForm& form);
