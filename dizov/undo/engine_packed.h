// A document, or a list of its layers, kept for the undo history: a property-only copy of the
// engine, one packed layer per entry, and for a whole document also the selection mask, the
// active and selected layers and the snapping state. It restores into an existing engine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dizov/model/select.h"
#include "dizov/undo/layer_packed.h"
#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

class CDizovEngine;

class CDizovEnginePacked {
 public:
  CDizovEnginePacked();
  ~CDizovEnginePacked();
  CDizovEnginePacked(const CDizovEnginePacked&) = delete;
  CDizovEnginePacked& operator=(const CDizovEnginePacked&) = delete;

  // Releases the packed layers, the selection pack and the engine copy.
  void Clear();
  // The whole document: every layer, the selection, the active and selected layers and the
  // snapping state. Progress is reported per layer.
  void Encode(const CDizovEngine& engine, TProgressCallback callback);
  // Restores all of it: the engine gets the packed size and as many layers as were packed.
  // Nothing when the pack is incomplete.
  void Decode(CDizovEngine& engine, TProgressCallback callback) const;
  // The listed layers whole, and the selection when asked.
  void EncodeIndexed(const CDizovEngine& engine, const std::vector<int>& list, bool withSelect);
  // Packed layer i into the layer at list[i] (which must exist), then the selection if packed.
  void DecodeIndexed(CDizovEngine& engine, const std::vector<int>& list) const;
  // The listed layers over a canvas rectangle, with their edit copies when asked.
  void EncodeIndexedRect(const CDizovEngine& engine, const std::vector<int>& list, const NRECT& r,
                         bool editCopies);
  // What EncodeIndexedRect packed; with syncCopies each layer's edit copy is then brought up to
  // date over its dirty cells.
  void DecodeIndexedRect(CDizovEngine& engine, const std::vector<int>& list,
                         bool syncCopies) const;
  // The current selection mask over its coloured tiles (replaces only the selection pack).
  void EncodeSelect(const CDizovEngine& engine);
  void DecodeSelect(CDizovEngine& engine) const;

  // Bytes counted towards the undo memory cap: the engine copy, every packed layer and the
  // selection pack, whichever encode made them.
  int64_t Size() const;

  int LayerCount() const { return layerCount_; }
  const CDizovLayerPacked* LayerPack(int i) const;
  const std::vector<int>& ActiveSelected() const { return activeSelected_; }
  bool HasSelectPack() const { return selectPack_ != nullptr; }
  const CDizovEngine* EngineCopy() const { return engineCopy_.get(); }

 private:
  void StartCopy(const CDizovEngine& engine, int layerCount);

  std::unique_ptr<CDizovEngine> engineCopy_;
  std::vector<std::unique_ptr<CDizovLayerPacked>> layerPacks_;
  int compress_ = 2;
  int32_t layerCount_ = 0;
  std::vector<int> activeSelected_;
  std::unique_ptr<CDizovLayerPacked::Pack8> selectPack_;
  int32_t selectWidth_ = 0;
  int32_t selectHeight_ = 0;
  CDizovSelect::TType selectType_ = CDizovSelect::TYPE_NONE;
  CDizovAlign alignCopy_;
};

}  // namespace kelm
