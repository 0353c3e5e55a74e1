// What the new-image, canvas-size and image-size dialogs lay out alike: the width and height
// rows with their unit lists, and the OK and Cancel row.
#pragma once

#include <QWidget>

#include "platform/form_base.h"

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class TSizeControls;

// Names the size controls as the forms name them (EditWidth, ComboBoxX, …), switches the input
// method off in the boxes and puts them with their labels into rows 0 and 1 of the grid.
void AddSizeRows(QGridLayout* grid, QWidget* parent, TSizeControls& sizes);
// BitBtnOk (the default button) and BitBtnCancel setting the form's modal result, right-aligned
// in the returned row.
QHBoxLayout* MakeOkCancelRow(shim::FormBase<QWidget>* form, QPushButton** ok, QPushButton** cancel);
