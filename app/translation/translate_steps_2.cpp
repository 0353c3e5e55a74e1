// The dialogs' translations of the second table with their places in VelmioMenuTranslate's order.
#include <array>

#include "app/translation/translate.h"
#include "app/translation/translate_dialogs2.h"

namespace translation {

namespace {

// Each entry pairs a place in the overall order with the function to run there. The places rise
// but have gaps: 16 is followed by 22 and 24 by 35, so the number cannot be derived from an
// entry's index and has to be written out. A new entry belongs where its number keeps the list
// rising. std::to_array works out the length, so no count needs updating.
constexpr auto kSteps2 = std::to_array<TTranslateStep>({
    {13, TranslateGradEdit},
    {14, TranslateGridSet},
    {15, TranslateHomo},
    {16, TranslateKomaDiv},
    {22, TranslateMove},
    {23, TranslateMoveItem},
    {24, TranslateName},
    {35, TranslateOffset},
    {36, TranslatePageAdd},
    {37, TranslatePaletteProp},
    {38, TranslatePrintOut},
    {39, TranslateProgress},
    {40, TranslateProjectDelete},
    {41, TranslateProjectExport},
    {42, TranslateProjectInsert},
    {43, TranslateProjectWeb},
    {44, TranslatePSDOption},
    {45, TranslateRasterizeOption},
    {46, TranslateRot},
    {47, TranslateSelectBorder},
    {48, TranslateSelectExtend},
    {49, TranslateSelectMode},
    {50, TranslateShortcut},
    {51, TranslateShortcutInput},
    {52, TranslateTab},
    {53, TranslateTextureName},
    {54, TranslateTextureProperty},
    {55, TranslateZoom},
    {56, TranslateFilterARGB},
    {57, TranslateFilterBalance},
    {58, TranslateFilterChannel},
    {59, TranslateFilterConcent},
    {60, TranslateFilterGauss},
    {61, TranslateFilterHSV},
    {62, TranslateFilterLevel},
    {63, TranslateFilterMosaic},
    {64, TranslateFilterMotion},
    {65, TranslateFilterNoise},
    {66, TranslateFilterPoster},
    {67, TranslateFilterRadial},
    {68, TranslateFilterRyusen},
    {69, TranslateFilterTonecurve},
    {70, TranslateFilterUni},
    {71, TranslateFilterUnsharp},
    {72, TranslateFilterLens},
    {73, TranslateFilterWagara},
});

}  // namespace

// The array has static storage, so the returned span stays valid for the whole run of the program.
std::span<const TTranslateStep> TranslateSteps2() { return kSteps2; }

}  // namespace translation
