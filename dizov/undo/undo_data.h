// One record of the undo history: the undo record of a step, written when a command records it,
// or its redo record, written when the step is undone from the state the undo is about to
// replace. One type serves every record kind; each kind uses a few fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dizov/model/comic_guide.h"
#include "dizov/model/layer_effect.h"
#include "dizov/model/layer_prop.h"
#include "dizov/model/rotate_type.h"
#include "dizov/model/select.h"
#include "dizov/undo/layer_packed.h"
#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEnginePacked;
class CDizovVector;
class CDizovVectorProp;
class CPenObject;

enum TUndoType : int32_t {
  UNDO_NONE = 0,
  UNDO_ALL = 1,
  UNDO_DPI = 2,
  UNDO_BG = 3,
  UNDO_ROT = 4,
  UNDO_LC = 5,
  UNDO_GUIDE = 6,
  UNDO_RECT_64 = 7,
  UNDO_RECT_32 = 8,
  UNDO_RECT_8 = 9,
  UNDO_RECT_1 = 10,
  UNDO_RECT_S = 11,
  UNDO_RECT_LM = 12,
  UNDO_LAYER = 13,
  UNDO_LAYER2 = 14,
  UNDO_LAYER_SELECT = 15,
  UNDO_LAYER_INDEX = 16,
  UNDO_LAYER_INDEX_RECT = 17,
  UNDO_LAYER_LIQUIFY = 18,
  UNDO_LAYER_LIQUIFY_DONE = 19,
  UNDO_LAYER_ADD = 20,
  UNDO_LAYER_DELETE = 21,
  UNDO_LAYER_CANCEL_FOLDER = 22,
  UNDO_LAYER_INSERT = 23,
  UNDO_LAYER_INSERT_MANY = 24,
  UNDO_LAYER_ADD_LM = 25,
  UNDO_LAYER_REMOVE_LM = 26,
  UNDO_LAYER_MERGE = 27,
  UNDO_LAYER_PROP = 28,
  UNDO_LAYER_PROP_MANY = 29,
  UNDO_LAYER_PROP_LM = 30,
  UNDO_LAYER_VISIBLES = 31,
  UNDO_LAYER_COMBINE_IN_FOLDER = 32,
  UNDO_LAYER_MOVE = 33,
  UNDO_LAYER_MOVE_MANY = 34,
  UNDO_LAYER_MOVE_EACH = 35,
  UNDO_VECTOR = 36,
  UNDO_VECTOR_ADD = 37,
  UNDO_VECTOR_DELETE = 38,
  UNDO_VECTOR_PROP = 39,
  UNDO_VECTOR_INSERT = 40,
  UNDO_VECTOR_MOVES = 41,
  UNDO_VECTOR_ROTATES = 42,
  UNDO_MAT_ADD = 43,
  UNDO_MAT_DELETE = 44,
  UNDO_MAT_MOVE = 45,
  UNDO_MAT_INSERT = 46,
  UNDO_PEN_32 = 47,
  UNDO_PEN_64 = 48,
  UNDO_PEN_MOVE = 49,
};

// The canvas rotation a step recorded. Its order is not the engine's TRotateType order: convert
// with the two functions below, never by cast.
enum TUndoRotType : int32_t {
  UNDO_ROT_RIGHT = 0,
  UNDO_ROT_LEFT = 1,
  UNDO_ROT_180 = 2,
  UNDO_ROT_MIRROR = 3,
  UNDO_ROT_UPSIDE_DOWN = 4,
};

TRotateType RotateTypeOf(TUndoRotType t);
TUndoRotType UndoRotTypeOf(TRotateType t);

class CUndoData {
 public:
  using Tile32 = CImageTile<CImage32, 128>;

  CUndoData();
  ~CUndoData();
  CUndoData(const CUndoData&) = delete;
  CUndoData& operator=(const CUndoData&) = delete;

  // Every owned object null, without releasing anything held before; the ring calls it once
  // per record when it is built.
  void Init();
  // Kind 0, owned objects released, caption and lists emptied.
  void Clear();
  // The kind's name; empty for kind 5 and for values outside 1..49.
  std::string TypeString() const;
  // The kind's name and a summary of its fields, for the memory listing of the history.
  std::wstring DebugString() const;
  // Bytes counted towards the ring's memory cap: tile packs, packed layers and documents and
  // material images. Summed in 64 bits: one pack may pass 2 GiB.
  int64_t Size() const;

  TUndoType type = UNDO_NONE;
  std::string name;
  std::unique_ptr<Tile32> material;
  NRECT rect;
  std::unique_ptr<CDizovLayerPacked::Pack64> pack64;
  std::unique_ptr<CDizovLayerPacked::Pack32> pack32;
  std::unique_ptr<CDizovLayerPacked::Pack16> pack16;
  std::unique_ptr<CDizovLayerPacked::Pack8> pack8;
  std::unique_ptr<CDizovLayerPacked::Pack1> pack1;
  std::unique_ptr<CDizovEnginePacked> document;
  std::unique_ptr<CDizovLayerPacked> layer;
  std::unique_ptr<CDizovLayerPacked> layer2;
  std::unique_ptr<CDizovVector> vector;
  std::unique_ptr<CDizovLayerProp> prop;
  std::unique_ptr<CDizovVectorProp> vectorProp;
  std::unique_ptr<CDizovLayerEffect::Property> effect;
  std::unique_ptr<CPenObject> pen;
  std::vector<CDizovLayerProp> props;
  int32_t index = 0, index2 = 0, index3 = 0, index4 = 0;
  double value0 = 0, value1 = 0, value2 = 0, value3 = 0, value4 = 0;
  std::vector<int32_t> indexes;
  std::vector<int32_t> ids;
  std::vector<CVector2<double>> points;
  TBpp32 materialColour = TBpp32::FromValue(0xFF000000u);
  CDizovSelect::TType selectType = CDizovSelect::TYPE_NONE;
  TUndoRotType rotType = UNDO_ROT_RIGHT;
  std::vector<CDizovGuideData> guides;
};

}  // namespace kelm
