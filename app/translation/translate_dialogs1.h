// The translation functions of the background-colour, brush, layer-slot,
// canvas, clipboard, colour-management, binarization, environment, export,
// new-document, layer, 3D and object dialogs: each gives its form's listed
// controls their English or Chinese texts (nothing in Japanese). Each works on
// the form as constructed, so it runs before the dialog first opens.
#pragma once

#include <span>

#include "app/translation/text_rows.h"
#include "app/translation/translate.h"

class QObject;

namespace translation {

TApplied TranslateBgColor();
TApplied TranslateBrushDesign();
TApplied TranslateBrushSizeList();
TApplied TranslateCustomLayer();
TApplied TranslateCanvasReso();
TApplied TranslateCanvasSize();
TApplied TranslateClipSelect();
TApplied TranslateColorManagement();
TApplied TranslateDither();

TApplied TranslateEnv();
TApplied TranslateExport();
TApplied TranslateNew();
TApplied TranslateNewProject();

TApplied TranslateLayerHalftone();
TApplied TranslateLayerMerge();
TApplied TranslateLayerOpacity();
// Also leaves no position chosen: the caller chooses one before it shows the
// dialog.
TApplied TranslateLayerPreview();
TApplied TranslateLayerProperty();

TApplied TranslateObject3D();
TApplied TranslateObject3DProperty();

TApplied TranslateObjectAdd();
TApplied TranslateObjectAddPolygon();
TApplied TranslateObjectComic();
TApplied TranslateObjectImg();
TApplied TranslateObjectProperty();
TApplied TranslateObjectText();

std::span<const TFormTable> BrushCanvasTables();
std::span<const TFormTable> SettingsTables();
std::span<const TFormTable> LayerDialogTables();
std::span<const TFormTable> Object3DTables();
std::span<const TFormTable> ObjectDialogTables();

}  // namespace translation
