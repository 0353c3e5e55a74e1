// The undo history of one document: a ring of 128 steps, each an undo record written when a
// command records the step and a redo record written when the step is undone. After every new
// step the oldest steps are dropped while the held data would pass 64 MiB; the newest step
// always stays.
//
// Other parts read count, position, redoOffset and changeCount directly: autosave treats a moved
// position as a change, the document window resets changeCount after a save.
//
// One thread uses a ring at a time; it has no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dizov/undo/undo_data.h"
#include "kelm/base/progress.h"
#include "kelm/base/rect.h"

namespace kelm {

class CDirtyRect;
class CDizovEngine;
class CDizovLayer;
class CDizovSelect;
class CDizovVector;
class CDizovVectorProp;

// Test seam: while a hook is set and answers false, every push that reports a failed store
// (those answering bool) fails as when memory runs out. Returns the previous hook.
using TUndoStoreHook = bool (*)();
TUndoStoreHook NSetUndoStoreHook(TUndoStoreHook hook);

class CDizovUndo {
 public:
  static constexpr int kSlots = 128;
  static constexpr int64_t kCutSize = 67108864;

  using Tile64 = CImageTile<CImage64, 128>;
  using Tile32 = CImageTile<CImage32, 128>;
  using Tile16 = CImageTile<CImage16, 128>;
  using Tile8 = CImageTile<CImage8, 128>;
  using Tile1 = CImageTile<CImage1, 128>;

  explicit CDizovUndo(CDizovEngine* engine);
  ~CDizovUndo();
  CDizovUndo(const CDizovUndo&) = delete;
  CDizovUndo& operator=(const CDizovUndo&) = delete;

  // Every record emptied; count, position, redoOffset and changeCount 0 (serial and compress
  // stay).
  void Clear();
  void SetCore(CDizovEngine* e) { engine = e; }
  // Pack mode of the tile packs the ring makes from now on: 2 snappy, 0 raw.
  void SetCompress(int mode) { compress = mode; }

  bool CanUndo() const { return count != 0 && count + redoOffset != 0; }
  bool CanRedo() const { return redoOffset != 0; }
  // The record the next undo (redo) would apply; null when there is none.
  CUndoData* NextUndo();
  CUndoData* NextRedo();
  // The records of a slot 0..127 (null outside), for listings of the history.
  CUndoData* DataUndo(int slot);
  const CUndoData* DataUndo(int slot) const;
  CUndoData* DataRedo(int slot);
  const CUndoData* DataRedo(int slot) const;

  // The push protocol around filling a record: BeforePush drops the redo steps and empties the
  // slot to write, returning its undo record; AfterPush advances the counters and cuts.
  CUndoData* BeforePush();
  void AfterPush();
  void CutBySize();

  // ---- Pushes, one per record kind; the caption comes last and is stored unchanged ----
  bool PushUndoCore(CDizovEngine& e, TProgressCallback callback, const std::string& name);
  void PushUndoDpi(int oldDpi, int newDpi, const std::string& name);
  void PushUndoBG(CDizovEngine& e, const std::string& name);
  void PushUndoRotate(TUndoRotType t, const std::string& name);
  void PushUndoLC(CDizovEngine& e, const std::string& name);
  void PushUndoGuide(CDizovEngine& e, const std::string& name);
  // Kinds 7..10 by depth. A null rectangle (all four values 0), a null grid or one without
  // dirty cells records nothing; with a grid, rect becomes the union of its dirty areas.
  void PushUndoRect(const Tile64& img, const NRECT& r, int layerIndex, const std::string& name);
  void PushUndoRect(const Tile32& img, const NRECT& r, int layerIndex, const std::string& name);
  void PushUndoRect(const Tile8& img, const NRECT& r, int layerIndex, const std::string& name);
  void PushUndoRect(const Tile1& img, const NRECT& r, int layerIndex, const std::string& name);
  void PushUndoRect(const Tile64& img, const CDirtyRect* dirty, int layerIndex,
                    const std::string& name);
  void PushUndoRect(const Tile32& img, const CDirtyRect* dirty, int layerIndex,
                    const std::string& name);
  void PushUndoRect(const Tile8& img, const CDirtyRect* dirty, int layerIndex,
                    const std::string& name);
  void PushUndoRect(const Tile1& img, const CDirtyRect* dirty, int layerIndex,
                    const std::string& name);
  // Always records, even for a null rectangle or grid.
  void PushUndoSelectRect(const Tile8& img, const NRECT& r, int selectIndex,
                          CDizovSelect::TType type, const std::string& name);
  void PushUndoSelectRect(const Tile8& img, const CDirtyRect* dirty, int selectIndex,
                          CDizovSelect::TType type, const std::string& name);
  void PushUndoMaskRect(const Tile16& img, const NRECT& r, int layerIndex,
                        const std::string& name);
  void PushUndoMaskRect(const Tile16& img, const CDirtyRect* dirty, int layerIndex,
                        const std::string& name);
  void PushUndoPenRect(const Tile32& img, const NRECT& r, int layerIndex, const std::string& name);
  void PushUndoPenRect(const Tile64& img, const NRECT& r, int layerIndex, const std::string& name);
  void PushUndoPenRect(const Tile32& img, const CDirtyRect* dirty, int layerIndex,
                       const std::string& name);
  void PushUndoPenRect(const Tile64& img, const CDirtyRect* dirty, int layerIndex,
                       const std::string& name);
  void PushUndoPenMove(int layerIndex, double dx, double dy, const std::vector<int>& strokes,
                       const std::string& name);
  void PushUndoLayer(const CDizovLayer& layer, int layerIndex, const std::string& name);
  void PushUndoLayer2(const CDizovLayer& layer, const CDizovLayer& layer2, int layerIndex,
                      int layerIndex2, const std::string& name);
  void PushUndoLayerSelect(const CDizovLayer& layer, int layerIndex, const CDizovSelect& select,
                           const std::string& name);
  bool PushUndoLayerIndex(CDizovEngine& e, const std::vector<int>& list, bool withSelect,
                          const std::string& name);
  bool PushUndoLayerIndexRect(CDizovEngine& e, const std::vector<int>& list, const NRECT& r,
                              bool editCopies, const std::string& name);
  void PushUndoLayerLiquify(CDizovEngine& e, const std::vector<int>& list, const Tile64& img,
                            const NRECT& r, const std::string& name);
  void PushUndoLayerLiquifyDone(CDizovEngine& e, const std::vector<int>& list, const Tile64& img,
                                const NRECT& r, const std::string& name);
  void PushUndoLayerAdd(int layerIndex, int activeBefore, const std::string& name);
  void PushUndoLayerDelete(const CDizovLayer& layer, int layerIndex, const std::string& name);
  void PushUndoLayerCancelFolder(CDizovEngine& e, const CDizovLayer& folder, int folderIndex,
                                 const std::string& name);
  void PushUndoLayerInsert(CDizovEngine& e, int dst, int src, const std::string& name);
  void PushUndoLayerInserts(CDizovEngine& e, const std::string& name);
  void PushUndoLayerAddLM(int layerIndex, const std::string& name);
  void PushUndoLayerRemoveLM(const CDizovLayer& layer, int layerIndex, const std::string& name);
  void PushUndoLayerMerge(const CDizovLayer& upper, int upperIndex, const CDizovLayer& lower,
                          int lowerIndex, int flag, const std::string& name);
  void PushUndoLayerProp(int layerIndex, const CDizovLayerProp& prop,
                         const CDizovLayerEffect::Property& effect, const std::string& name);
  void PushUndoLayerProps(CDizovEngine& e, const std::vector<int>& list, const std::string& name);
  void PushUndoLayerPropLM(const CDizovLayer& layer, int layerIndex, const std::string& name);
  void PushUndoLayerVisibles(CDizovEngine& e, const std::string& name);
  void PushUndoLayerCombineInFolder(CDizovEngine& e, const std::string& name);
  void PushUndoLayerMove(const CDizovLayer& layer, int layerIndex, int dx, int dy,
                         const std::string& name);
  void PushUndoLayerMoveMany(const std::vector<int>& list, int dx, int dy,
                             const std::string& name);
  void PushUndoLayerMoveEach(const std::vector<int>& list, const std::string& name);
  void PushUndoVector(const CDizovVector& obj, int layerIndex, int objIndex,
                      const std::string& name);
  void PushUndoVectorAdd(int layerIndex, int objIndex, const std::string& name);
  void PushUndoVectorDelete(const CDizovVector& obj, int layerIndex, int objIndex,
                            const std::string& name);
  void PushUndoVectorProp(const CDizovVectorProp& prop, int layerIndex, int objIndex,
                          const std::string& name);
  void PushUndoVectorInsert(int layerIndex, int dst, int src, const std::string& name);
  void PushUndoVectorMoves(const CDizovLayer& layer, int layerIndex, double dx, double dy,
                           const std::string& name);
  void PushUndoVectorRotates(const CDizovLayer& layer, int layerIndex, double angle, double cx,
                             double cy, const std::string& name);
  void PushUndoMatAdd(const CDizovLayer& layer, int layerIndex, const Tile32& img,
                      const std::string& name);
  void PushUndoMatDelete(const CDizovLayer& layer, int layerIndex, const std::string& name);
  void PushUndoMatMove(const CDizovLayer& layer, int layerIndex, const std::string& name);
  void PushUndoMatInsert(const CDizovLayer& layer, int layerIndex, int src, int dst,
                         const std::string& name);

  // The next step to undo: its redo record filled from e's present state, its undo record
  // returned for the caller to apply. Null when there is nothing to undo.
  CUndoData* PopUndo(CDizovEngine& e);
  // The next step to redo, its redo record returned. Null when there is nothing to redo.
  CUndoData* PopRedo();

  // Bytes of all 256 records, reachable or not.
  int64_t Size() const;

  CDizovEngine* engine;
  int32_t compress = 2;
  uint64_t serial = 1;
  int32_t count = 0;
  int32_t position = 0;
  int32_t redoOffset = 0;
  int32_t changeCount = 0;

 private:
  // The push protocol around fill: the failure of fill propagates (Push) or leaves an empty
  // step (PushCaught, which returns false then).
  template <class Fill>
  void Push(TUndoType t, const std::string& name, Fill&& fill);
  template <class Fill>
  bool PushCaught(TUndoType t, const std::string& name, Fill&& fill);
  template <class P, class I>
  void PushRect(TUndoType t, std::unique_ptr<P> CUndoData::*pack, const I& img, const NRECT& r,
                int index, const std::string& name);
  template <class P, class I>
  void PushDirty(TUndoType t, std::unique_ptr<P> CUndoData::*pack, const I& img,
                 const CDirtyRect* dirty, int index, const std::string& name);
  void CaptureRedo(CDizovEngine& e, const CUndoData& u, CUndoData& r);

  std::unique_ptr<CUndoData[]> undoData_;
  std::unique_ptr<CUndoData[]> redoData_;
};

}  // namespace kelm
