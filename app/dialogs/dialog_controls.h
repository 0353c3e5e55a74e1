// The controls of the dialogs made with their form names and design values, and the client size
// a dialog takes: its designed size, grown where the texts of the current language and font need
// more room.
#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QAbstractButton;
class QObject;
class QPushButton;
class QSlider;
class QStatusBar;
class QWidget;

namespace shim {
class TUpDown;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text);
// A horizontal track bar: range, position, tick interval, ticks below.
QSlider* MakeTrackBar(QWidget* parent, const char* name, int min, int max, int position, int ticks);
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* text, bool checked);
// An edit without input method whose up-down keeps a whole number in min..max.
QLineEdit* MakeNumberEdit(QWidget* parent, const char* name);
shim::TUpDown* MakeUpDown(QWidget* parent, const char* name, QLineEdit* edit, int min, int max, int position);
QComboBox* MakeDropDownList(QWidget* parent, const char* name);
// A status bar without a size grip.
QStatusBar* MakeStatusBar(QWidget* parent, const char* name);
void FitClient(QWidget* form, int width, int height);
// The width a check box, radio button or push button needs for its whole caption, counted as the
// style draws it: the indicator and its spacing, or the button's margins on both sides.
int CaptionWidth(const QAbstractButton* button);
// A button in a layout asks for its whole caption with the style's margins on both sides, which
// some styles' own size hint leaves a few pixels short of.
void FitButtonToCaption(QPushButton* button);
// A list in a layout asks for the width its longest entry needs beside the arrow.
void FitComboToEntries(QComboBox* box);
// Gives controls made without a name their field names, by which the translation finds them.
void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls);
