// The translation functions of the project, output, editing, selection, pattern, shortcut and
// filter dialogs. Each sets its form's English or Chinese texts (nothing in Japanese) and
// reports what it set; VelmioMenuTranslate runs them in their places of its order.
#pragma once

#include <span>

#include "app/translation/text_rows.h"
#include "app/translation/translate.h"

class QWidget;

namespace translation {

// The project, page, output and progress dialogs.
TApplied TranslatePageAdd();
TApplied TranslateProjectDelete();
TApplied TranslateProjectExport();
TApplied TranslateProjectInsert();
TApplied TranslateProjectWeb();
TApplied TranslatePrintOut();
TApplied TranslatePSDOption();
TApplied TranslateRasterizeOption();
TApplied TranslateProgress();
std::span<const TFormTable> ProjectDialogTables();

// The gradient-map editor and the grid, frame, name and numeric dialogs.
TApplied TranslateGradEdit();
TApplied TranslateGridSet();
TApplied TranslateHomo();
TApplied TranslateKomaDiv();
TApplied TranslateMove();
TApplied TranslateMoveItem();
TApplied TranslateName();
TApplied TranslateOffset();
TApplied TranslatePaletteProp();
TApplied TranslateRot();
TApplied TranslateZoom();
std::span<const TFormTable> EditDialogTables();

// The selection, pattern, shortcut and hidden-window dialogs.
TApplied TranslateSelectBorder();
TApplied TranslateSelectExtend();
TApplied TranslateSelectMode();
TApplied TranslateTextureName();
TApplied TranslateTextureProperty();
TApplied TranslateShortcut();
TApplied TranslateShortcutInput();
TApplied TranslateTab();
std::span<const TFormTable> SelectDialogTables();

// The colour-adjustment, blur and noise filter dialogs.
TApplied TranslateFilterARGB();
TApplied TranslateFilterBalance();
TApplied TranslateFilterChannel();
TApplied TranslateFilterGauss();
TApplied TranslateFilterHSV();
TApplied TranslateFilterLevel();
TApplied TranslateFilterLens();
TApplied TranslateFilterMosaic();
TApplied TranslateFilterMotion();
TApplied TranslateFilterNoise();
TApplied TranslateFilterPoster();
TApplied TranslateFilterRadial();
TApplied TranslateFilterTonecurve();
TApplied TranslateFilterUnsharp();
std::span<const TFormTable> FilterDialogTables();

// The effect-line and pattern filter dialogs.
TApplied TranslateFilterConcent();
TApplied TranslateFilterRyusen();
TApplied TranslateFilterUni();
TApplied TranslateFilterWagara();
std::span<const TFormTable> LineFilterDialogTables();

}  // namespace translation
