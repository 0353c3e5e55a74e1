// The menu commands on the active document's canvas, selection and merged picture: each takes
// the active document window (and does nothing without one), asks its dialog, runs one editing
// command that records the undo step, and refreshes the windows.
#pragma once

#include <string>

#include "dizov/command/canvas_commands.h"
#include "kelm/image/img_fwd.h"

class TMDIChild;

namespace kelm {
class CDizovEngine;
class CDizovLayer;
class CPrintOutInfo;
class IPrintSurface;
}  // namespace kelm

// ---- The merged picture as one image ----
// The active document composited after the rasterize-options dialog into out32 (result 32) or
// out8 (8); with selectionOnly and a selection, only its bounding box, cut by it. -1 without a
// document or when the dialog is cancelled. *dpi receives the document's resolution.
int RenderBase(kelm::CImageTile<kelm::CImage32, 128>& out32, kelm::CImageTile<kelm::CImage8, 128>& out8, int* dpi,
               bool selectionOnly);
// The merged picture as a new document with the source's colour management, or on the clipboard.
void RenderNew();
void RenderCopy();

// ---- Size, crop and merge ----
void EditResample();
void EditResize();
void EditTrim();
void EditMergeAll();
// The refresh after a change of the canvas or the layer list.
void AfterEditXXX(TMDIChild* window, bool centre);
// Sizes from the dialogs: rounded half away from zero, then into 1..32760.
void RoundedCanvasSize(double width, double height, int* w, int* h);
// The question before an enlargement to w x h; true for OK.
bool AskEnlargement(TMDIChild* window, int w, int h);

// ---- Turns ----
void Rotate(kelm::command::TCanvasRotateType kind);
// 0 right, 1 left, 2 half turn of the active layer.
void RotateLayer(int kind);
void RotateLayerRad();

// ---- Selection ----
void SelectExtend();
void SelectShrink();
void SelectBlur();
void SelectFillBorder();
void SelectRectize();
void SelectImportLayer(int index, bool add);
void SelectForeColor();

// ---- Grid, clouds and sand ----
void GridSet();
// 0 clouds, 1 sand on the active layer, asking first over a large area.
void FilterCloudExecute(int kind);
// The centre of the first stored tile of a 32-, 8- or 1-bit layer, row by row; else (0, 0).
void GetTopLeftPos(kelm::CDizovLayer* layer, int* x, int* y);

// ---- Printing ----
// The print dialog for the active document, then one job.
void PrintDocument();
// One document as one job at its physical size; position 1 centres it in the printable area,
// any other puts it at the printable area's corner. False when the job did not start.
bool PrintDocument_Print(kelm::IPrintSurface& printer, kelm::CDizovEngine* engine, const kelm::CPrintOutInfo& info,
                         int position);
