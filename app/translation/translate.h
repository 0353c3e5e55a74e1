// The translation functions of the program's forms and the one that runs them at the main
// window's first activation.
#pragma once

#include <span>

#include "app/translation/text_rows.h"

namespace translation {

// A form's translation as the tests and the whole-interface checks see it: the function's name,
// the function, the form it works on and its rows in the order they are set.
struct TFormTable {
  const char* name;
  TApplied (*translate)();
  QObject* (*form)();
  std::span<const TTextRow> rows;
};

// The main menu's rows: the captions of its rows and submenus in menu order, File to Help.
std::span<const TTextRow> MainMenuRows();
// Gives the main window's menus their English or Chinese captions (nothing in Japanese).
TApplied TranslateMainMenu();

// One dialog's translation and its place in VelmioMenuTranslate's order (the main menu is 1).
struct TTranslateStep {
  int entry;
  TApplied (*fn)();
};
// The dialogs' steps in two tables, each in entry order; VelmioMenuTranslate merges them by entry.
std::span<const TTranslateStep> TranslateSteps1();
std::span<const TTranslateStep> TranslateSteps2();

// Runs the translation of the main menu and of every dialog; the frame calls it once, at its
// first activation, when the language is not Japanese.
void VelmioMenuTranslate();
// How many times VelmioMenuTranslate has run in this process.
int VelmioMenuTranslateRuns();

}  // namespace translation
