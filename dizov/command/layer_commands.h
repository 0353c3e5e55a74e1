// The commands that reshape a document's layer stack: move, duplicate and remove layers, merge
// and regroup them, change their properties and depth, add layers, masks and images. Each takes
// the command context of one document window and records exactly one undo step, before the
// change (additions: right after it), or none when it refuses.
//
// A command takes its single-layer form when exactly one layer's selection flag is set and its
// multi-layer form otherwise. Results that are refresh flags are 0 when nothing changed.
#pragma once

#include <cstdint>
#include <string>

#include "dizov/model/layer_prop.h"
#include "kelm/base/progress.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEngine;
class CDizovEventBase;
class CDizovLayer;
class CDizovUndo;

// The options of merge all with options.
struct CLayerMergeInfo {
  bool keepHidden = false;  // hidden layers, and folders holding one, stay
  bool keepText = false;    // text layers and text objects stay, and are left out of the image
  bool withBackground = true;  // composed over the background, which then becomes transparent
};

// The kinds a new layer can take (EventLayerAdd).
enum TLayerAddType : int32_t {
  LAYER_ADD_FOLDER = 0,
  LAYER_ADD_FOLDER_NORMAL = 1,
  LAYER_ADD_1BPP = 2,
  LAYER_ADD_8BPP = 3,
  LAYER_ADD_16BPP = 4,
  LAYER_ADD_32BPP = 5,
  LAYER_ADD_64BPP = 6,
  LAYER_ADD_COLOR = 7,  // 32- or 64-bit by the document's channel depth
  LAYER_ADD_8BPP_PLAIN = 8,
  LAYER_ADD_VECTOR = 9,
  LAYER_ADD_3D = 10,
  LAYER_ADD_TEXT = 11,
  LAYER_ADD_PEN = 12,
  LAYER_ADD_ADJUST = 13,
  LAYER_ADD_MASK = 14,
  LAYER_ADD_STENCIL = 15,
};

namespace command {

// Window refresh flags of a stack move: layers window re-layout, document view, navigator.
constexpr int kLayerInsertFlags = 0x920;

// ---- Moving, duplicating, removing ----
// Moves the selected layers to the gap at dst (0: the bottom; they end directly above the layer
// at dst - 1) into the folder parentId, or into the parent of the layer below the gap when it is
// -1. src names the layer of the single form; -1 (no source) always takes the multi form.
// 0 when refused (also a folder put inside itself), else kLayerInsertFlags.
int EventLayerInsert(CDizovEventBase* ev, int dst, int src, int parentId, bool withUndo = true);
// The single-layer move; false when the move would put a folder inside itself.
bool EventLayerInsert_One(CDizovEventBase* ev, int dst, int src, int parentId, bool withUndo);
void EventLayerInsert_Many(CDizovEventBase* ev, int dst, int parentId, bool withUndo);
// parentId when it is not -1, else the layer's parent (-1 without a layer).
int LayerInsertParentID(const CDizovLayer* layer, int parentId);
void EventLayerDuplicate(CDizovEventBase* ev);
// True when layers (or, while the mask is edited, the active layer's mask) were removed.
bool EventLayerRemove(CDizovEventBase* ev);
void EventLayerRemoveLM(CDizovEventBase* ev);

// ---- Merging and folders ----
bool EventLayerMergeAll(CDizovEventBase* ev);
bool EventLayerMergeAll(CDizovEventBase* ev, const CLayerMergeInfo& info);
void EventLayerMergeDown(CDizovEventBase* ev);
bool EventLayerMergeFolder(CDizovEventBase* ev);
bool EventLayerMergeSelected(CDizovEventBase* ev);
void EventLayerCombineInFolder(CDizovEventBase* ev);
void EventLayerCancelFolder(CDizovEventBase* ev);

// ---- Properties ----
// The flag toggles and the opacity: every listed layer takes the active layer's negated value
// (the given opacity).
void EventLayerClipping(CDizovEventBase* ev);
void EventLayerVisible(CDizovEventBase* ev);
void EventLayerProtectAlpha(CDizovEventBase* ev);
void EventLayerLocked(CDizovEventBase* ev);
void EventLayerDraft(CDizovEventBase* ev);
void EventLayerAlpha(CDizovEventBase* ev, int alpha);
void EventLayerBlend(CDizovEventBase* ev, TBlendMode mode);
// Makes the layer the only reference layer, or clears it when it was.
void EventLayerReference(CDizovEventBase* ev, int index);
void EventLayerOp(CDizovEventBase* ev, int index, CDizovLayerProp::TOperand op, const std::string& caption);
void EventLayerMaskLink(CDizovEventBase* ev, int index, const std::string& caption);
void EventBeforeChangeLayerVisible(CDizovEngine* engine, CDizovUndo* undo);
void EventLayerApplyForeColor(CDizovEventBase* ev);
void EventLayerUIColor(CDizovEventBase* ev, TBpp32 color);

// ---- Depth conversion: true when layers were converted; the times are milliseconds ----
bool EventLayerConvertMono(CDizovEventBase* ev, uint64_t* captureTime = nullptr, uint64_t* convertTime = nullptr);
bool EventLayerConvertDensity(CDizovEventBase* ev, bool applyColor, uint64_t* captureTime = nullptr,
                              uint64_t* convertTime = nullptr);
bool EventLayerConvertARGB(CDizovEventBase* ev, uint64_t* captureTime = nullptr, uint64_t* convertTime = nullptr);
bool EventLayerConvertLC8(CDizovEventBase* ev, uint64_t* captureTime = nullptr, uint64_t* convertTime = nullptr);
bool EventLayerConvertLC16(CDizovEventBase* ev, uint64_t* captureTime = nullptr, uint64_t* convertTime = nullptr);
bool CanEventLayerConvertMono(CDizovEventBase* ev);
bool CanEventLayerConvertDensity(CDizovEventBase* ev);
bool CanEventLayerConvertARGB(CDizovEventBase* ev);
bool CanEventLayerConvertLC8(CDizovEventBase* ev);
bool CanEventLayerConvertLC16(CDizovEventBase* ev);

// ---- Adding layers, masks and images ----
void EventLayerAdd(CDizovEventBase* ev, int kind, bool below = false);
void EventLayerAddFolderAbove(CDizovEventBase* ev, bool keepThrough);
bool CanEventLayerAdd(CDizovEventBase* ev);
// Exactly one image given; on an active vector layer it becomes an image object.
void EventLayerAdd(CDizovEventBase* ev, CImage32* i32, CImage8* i8, CImage1* i1, int x, int y,
                   const std::string& caption);
// At the position of the last copy taken from this document, else (0, 0).
void EventLayerAdd(CDizovEventBase* ev, CImage32* i32, CImage8* i8, CImage1* i1, const std::string& caption);
// Shrunk to fit the canvas when larger, keeping its aspect; centred or at (0, 0).
void EventLayerAddFitCanvas(CDizovEventBase* ev, CImage32* image, bool centre, const std::string& caption,
                            TProgressCallback progress);
void EventLayerAddLM(CDizovEventBase* ev);
void EventLayerApplyLM(CDizovEventBase* ev);
void EventLayerEnableLM(CDizovEventBase* ev);
bool CanEventLayerAddLM(CDizovEventBase* ev);
bool CanEventLayerRemoveLM(CDizovEventBase* ev);
bool CanEventLayerApplyLM(CDizovEventBase* ev);
bool CanEventLayerEnableLM(CDizovEventBase* ev);

}  // namespace command
}  // namespace kelm
