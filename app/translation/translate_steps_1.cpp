#include "app/translation/translate.h"
#include "app/translation/translate_dialogs1.h"

namespace translation {

// Their places in the run; the numbers between belong to the other dialogs'
// table.
std::span<const TTranslateStep> TranslateSteps1() {
  static constexpr TTranslateStep steps[] = {
      {2, TranslateBgColor},
      {3, TranslateBrushDesign},
      {4, TranslateBrushSizeList},
      {5, TranslateCustomLayer},
      {6, TranslateCanvasReso},
      {7, TranslateCanvasSize},
      {8, TranslateClipSelect},
      {9, TranslateColorManagement},
      {10, TranslateDither},
      {11, TranslateEnv},
      {12, TranslateExport},
      {17, TranslateLayerHalftone},
      {18, TranslateLayerMerge},
      {19, TranslateLayerOpacity},
      {20, TranslateLayerPreview},
      {21, TranslateLayerProperty},
      {25, TranslateNew},
      {26, TranslateNewProject},
      {27, TranslateObject3D},
      {28, TranslateObject3DProperty},
      {29, TranslateObjectAdd},
      {30, TranslateObjectAddPolygon},
      {31, TranslateObjectComic},
      {32, TranslateObjectImg},
      {33, TranslateObjectProperty},
      {34, TranslateObjectText},
  };
  return steps;
}

}  // namespace translation
