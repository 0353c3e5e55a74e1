/*
 * Describes, empties and measures history records, and converts between the two rotation
 * enumerations. Since one record type serves every kind, emptying and measuring ignore the kind
 * and go through the owned pointers, taking null as nothing held. The name and the debug text go
 * by the kind instead, the debug text starting with the name and adding the fields that kind uses.
 */
#include "dizov/undo/undo_data.h"

#include <array>

#include "dizov/model/pen_object.h"
#include "dizov/model/vector_object.h"
#include "dizov/model/vector_prop.h"
#include "dizov/undo/engine_packed.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// Names by kind; kind 5 has none.
constexpr std::array<const char*, 50> kTypeNames = {
    "",
    "UNDO_ALL",
    "UNDO_DPI",
    "UNDO_BG",
    "UNDO_ROT",
    "",
    "UNDO_GUIDE",
    "UNDO_RECT_64",
    "UNDO_RECT_32",
    "UNDO_RECT_8",
    "UNDO_RECT_1",
    "UNDO_RECT_S",
    "UNDO_RECT_LM",
    "UNDO_LAYER",
    "UNDO_LAYER2",
    "UNDO_LAYER_SELECT",
    "UNDO_LAYER_INDEX",
    "UNDO_LAYER_INDEX_RECT",
    "UNDO_LAYER_LIQUIFY",
    "UNDO_LAYER_LIQUIFY_DONE",
    "UNDO_LAYER_ADD",
    "UNDO_LAYER_DELETE",
    "UNDO_LAYER_CANCEL_FOLDER",
    "UNDO_LAYER_INSERT",
    "UNDO_LAYER_INSERT_MANY",
    "UNDO_LAYER_ADD_LM",
    "UNDO_LAYER_REMOVE_LM",
    "UNDO_LAYER_MERGE",
    "UNDO_LAYER_PROP",
    "UNDO_LAYER_PROP_MANY",
    "UNDO_LAYER_PROP_LM",
    "UNDO_LAYER_VISIBLES",
    "UNDO_LAYER_COMBINE_IN_FOLDER",
    "UNDO_LAYER_MOVE",
    "UNDO_LAYER_MOVE_MANY",
    "UNDO_LAYER_MOVE_EACH",
    "UNDO_VECTOR",
    "UNDO_VECTOR_ADD",
    "UNDO_VECTOR_DELETE",
    "UNDO_VECTOR_PROP",
    "UNDO_VECTOR_INSERT",
    "UNDO_VECTOR_MOVES",
    "UNDO_VECTOR_ROTATES",
    "UNDO_MAT_ADD",
    "UNDO_MAT_DELETE",
    "UNDO_MAT_MOVE",
    "UNDO_MAT_INSERT",
    "UNDO_PEN_32",
    "UNDO_PEN_64",
    "UNDO_PEN_MOVE",
};

// Bytes a material tile counts with, whatever its depth in memory.
constexpr int64_t kMaterialTileBytes = 65536;

// A record fills few of its packs, so a null one counts zero. It is a template because the five
// packs have different types.
template <class P>
int64_t DataPackSize(const std::unique_ptr<P>& p) {
  return p != nullptr ? p->Size() : 0;
}

}  // namespace

// Matches by meaning, since the numeric orders differ. There is no default case; a value outside
// the enumeration, say 5 from a cast, falls through to the final return and becomes a right turn.
TRotateType RotateTypeOf(TUndoRotType t) {
  switch (t) {
    case UNDO_ROT_RIGHT: return ROTATE_RIGHT;
    case UNDO_ROT_LEFT: return ROTATE_LEFT;
    case UNDO_ROT_180: return ROTATE_180;
    case UNDO_ROT_MIRROR: return ROTATE_MIRROR;
    case UNDO_ROT_UPSIDE_DOWN: return ROTATE_UPSIDE_DOWN;
  }
  return ROTATE_RIGHT;
}

TUndoRotType UndoRotTypeOf(TRotateType t) {
  switch (t) {
    case ROTATE_RIGHT: return UNDO_ROT_RIGHT;
    case ROTATE_LEFT: return UNDO_ROT_LEFT;
    case ROTATE_MIRROR: return UNDO_ROT_MIRROR;
    case ROTATE_UPSIDE_DOWN: return UNDO_ROT_UPSIDE_DOWN;
    case ROTATE_180: return UNDO_ROT_180;
  }
  return UNDO_ROT_RIGHT;
}

// Defined here and not in the header because the unique_ptr members need the complete types, which
// the header only forward declares.
CUndoData::CUndoData() = default;
CUndoData::~CUndoData() = default;

void CUndoData::Init() {
  // The owned objects are let go without being destroyed: the ring calls this only on records
  // that own nothing yet.
  (void)material.release();
  (void)pack64.release();
  (void)pack32.release();
  (void)pack16.release();
  (void)pack8.release();
  (void)pack1.release();
  (void)document.release();
  (void)layer.release();
  (void)layer2.release();
  (void)vector.release();
  (void)prop.release();
  (void)vectorProp.release();
  (void)effect.release();
  (void)pen.release();
}

// Works on a record in any state, unlike Init, which would leak what a filled record owns. The
// rectangle, the index fields and the value fields keep their old contents, so they mean something
// only together with a kind that sets them.
void CUndoData::Clear() {
  type = UNDO_NONE;
  material.reset();
  pack64.reset();
  pack32.reset();
  pack16.reset();
  pack8.reset();
  pack1.reset();
  document.reset();
  layer.reset();
  layer2.reset();
  vector.reset();
  prop.reset();
  vectorProp.reset();
  effect.reset();
  pen.reset();
  name.clear();
  props.clear();
  indexes.clear();
  ids.clear();
}

// The kind is the table index, so the table must keep the enum's order. The range is tested before
// the cast because a negative kind would become a huge size_t. Kind 5 passes the test and finds an
// empty entry.
std::string CUndoData::TypeString() const {
  return type >= 1 && type <= 49 ? kTypeNames[size_t(type)] : "";
}

std::wstring CUndoData::DebugString() const {
  const std::string n = TypeString();
  // Widening char by char is enough because the names are plain ASCII.
  std::wstring s(n.begin(), n.end());
  auto num = [](int v) { return std::to_wstring(v); };
  switch (type) {
    case UNDO_RECT_64:
    case UNDO_RECT_32:
    case UNDO_RECT_8:
    case UNDO_RECT_1:
    case UNDO_RECT_S:
    case UNDO_RECT_LM:
    case UNDO_LAYER_INDEX_RECT:
    case UNDO_LAYER_LIQUIFY:
      s += L" ,Rect [" + num(rect.x) + L"," + num(rect.y) + L"," + num(rect.width) + L"," +
           num(rect.height) + L"] ";
      break;
    case UNDO_LAYER: s += L" ,Index [" + num(index) + L"] "; break;
    case UNDO_LAYER2: s += L" ,Index2 [" + num(index) + L"," + num(index2) + L"] "; break;
    case UNDO_LAYER_ADD: s += L" ,Add " + num(index) + L", Active" + num(index2) + L" "; break;
    case UNDO_LAYER_DELETE: s += L" ,Delete " + num(index) + L" "; break;
    default: break;
  }
  // Kept apart from the switch because kind 17 prints both its rectangle and its list. Indexes 2
  // and 5 give " ,Indexes [2, 5, ] ".
  if (type == UNDO_LAYER_INDEX || type == UNDO_LAYER_INDEX_RECT) {
    s += L" ,Indexes [";
    for (int v : indexes) s += num(v) + L", ";
    s += L"] ";
  }
  return s;
}

int64_t CUndoData::Size() const {
  int64_t n = 0;
  if (material != nullptr) {
    for (int i = 0; i < material->Count(); ++i) {
      // Only allocated tiles count: a material with 3 tiles present adds 3 x 65536 = 196608 bytes,
      // however many places its grid has.
      if (material->TileAt(i) != nullptr) n += kMaterialTileBytes;
    }
  }
  // Every pack counts, the mask's too: steps of mask edits must not escape the cap.
  n += DataPackSize(pack64) + DataPackSize(pack32) + DataPackSize(pack16) + DataPackSize(pack8) +
       DataPackSize(pack1);
  if (document != nullptr) n += document->Size();
  if (layer != nullptr) n += layer->Size();
  if (layer2 != nullptr) n += layer2->Size();
  return n;
}

}  // namespace kelm
