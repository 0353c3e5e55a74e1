#include "dizov/undo/engine_packed.h"

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"

namespace kelm {

namespace {

// What CDizovEngine::CopyProp gives (core data, layer channel, size, as many empty layers and
// selections as src) without sizing the work buffers: a pack never draws, and the buffers'
// row caches and previews would cost megabytes per step that the undo cap does not see.
void CopyDescription(CDizovEngine& dst, const CDizovEngine& src) {
  static_cast<CDizovCore&>(dst).Copy(src);
  dst.lc = src.lc;
  dst.layers.clear();
  for (int i = 0; i < src.layers.num; ++i) {
    int at = 0;
    if (CDizovLayer* l = dst.layers.add(&at)) l->core = &dst;
  }
  dst.selects.clear();
  for (int i = 0; i < src.selects.num; ++i) {
    if (CDizovSelect* s = dst.selects.add(-1)) s->engine = &dst;
  }
}

}  // namespace

CDizovEnginePacked::CDizovEnginePacked() = default;
CDizovEnginePacked::~CDizovEnginePacked() = default;

void CDizovEnginePacked::Clear() {
  layerPacks_.clear();
  layerCount_ = 0;
  selectPack_.reset();
  engineCopy_.reset();
}

const CDizovLayerPacked* CDizovEnginePacked::LayerPack(int i) const {
  return i >= 0 && i < layerCount_ ? layerPacks_[size_t(i)].get() : nullptr;
}

void CDizovEnginePacked::StartCopy(const CDizovEngine& engine, int layerCount) {
  Clear();
  engineCopy_ = std::make_unique<CDizovEngine>(engine.tool, engine.control, engine.align,
                                               engine.system);
  CopyDescription(*engineCopy_, engine);
  layerPacks_.reserve(size_t(layerCount));
  for (int i = 0; i < layerCount; ++i) layerPacks_.push_back(std::make_unique<CDizovLayerPacked>());
  layerCount_ = layerCount;
}

void CDizovEnginePacked::Encode(const CDizovEngine& engine, TProgressCallback callback) {
  StartCopy(engine, engine.LayerNum());
  activeSelected_ = engine.GetActiveSelected();
  for (int i = 0; i < layerCount_; ++i) {
    layerPacks_[size_t(i)]->Encode(*engine.LayerAt(i), engineCopy_.get());
    CallbackStep(callback, i, layerCount_);
  }
  EncodeSelect(engine);
  if (engine.align != nullptr) alignCopy_ = *engine.align;
}

void CDizovEnginePacked::Decode(CDizovEngine& engine, TProgressCallback callback) const {
  // A pack of listed layers without the selection is not a document.
  if (engineCopy_ == nullptr || selectPack_ == nullptr) return;
  engine.CopyProp(*engineCopy_);
  for (int i = 0; i < layerCount_ && i < engine.LayerNum(); ++i) {
    layerPacks_[size_t(i)]->Decode(*engine.LayerAt(i), &engine);
    CallbackStep(callback, i, layerCount_);
  }
  DecodeSelect(engine);
  // The snapping state is shared by every open document: this restores it for all of them.
  if (engine.align != nullptr) *engine.align = alignCopy_;
  engine.SetActiveSelected(activeSelected_);
}

void CDizovEnginePacked::EncodeIndexed(const CDizovEngine& engine, const std::vector<int>& list,
                                       bool withSelect) {
  StartCopy(engine, int(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    if (const CDizovLayer* l = engine.LayerAt(list[i])) layerPacks_[i]->Encode(*l, engineCopy_.get());
  }
  if (withSelect) EncodeSelect(engine);
}

void CDizovEnginePacked::DecodeIndexed(CDizovEngine& engine, const std::vector<int>& list) const {
  if (engineCopy_ == nullptr) return;
  for (size_t i = 0; i < list.size() && i < layerPacks_.size(); ++i) {
    if (CDizovLayer* l = engine.LayerAt(list[i])) layerPacks_[i]->Decode(*l, &engine);
  }
  DecodeSelect(engine);
}

void CDizovEnginePacked::EncodeIndexedRect(const CDizovEngine& engine, const std::vector<int>& list,
                                           const NRECT& r, bool editCopies) {
  StartCopy(engine, int(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    if (const CDizovLayer* l = engine.LayerAt(list[i])) {
      layerPacks_[i]->EncodeRect(*l, engineCopy_.get(), r, editCopies);
    }
  }
}

void CDizovEnginePacked::DecodeIndexedRect(CDizovEngine& engine, const std::vector<int>& list,
                                           bool syncCopies) const {
  if (engineCopy_ == nullptr) return;
  for (size_t i = 0; i < list.size() && i < layerPacks_.size(); ++i) {
    CDizovLayer* l = engine.LayerAt(list[i]);
    if (l == nullptr) continue;
    layerPacks_[i]->DecodeRect(*l, &engine);
    if (syncCopies) l->SyncCopyDirty();
  }
}

void CDizovEnginePacked::EncodeSelect(const CDizovEngine& engine) {
  selectPack_.reset();
  const CDizovSelect* s = engine.CurrentSelect();
  if (s == nullptr) return;
  const NRECT r = s->mask.ColoredRect();
  auto pack = std::make_unique<CDizovLayerPacked::Pack8>(compress_);
  pack->Encode(s->mask, &r, true);
  selectPack_ = std::move(pack);
  selectWidth_ = s->mask.Width();
  selectHeight_ = s->mask.Height();
  selectType_ = s->type;
}

void CDizovEnginePacked::DecodeSelect(CDizovEngine& engine) const {
  if (selectPack_ == nullptr) return;
  CDizovSelect* s = engine.CurrentSelect();
  if (s == nullptr) return;
  // Resize sizes the ten levels from the mask as well.
  s->Resize(selectWidth_, selectHeight_);
  selectPack_->Decode(s->mask);
  s->ResizeThumb();
  s->OnUpdate();
  s->ants.Clear();
  s->ants.GetRegion(&s->mask);
  s->type = selectType_;
}

int64_t CDizovEnginePacked::Size() const {
  // Whatever encode made the pack, everything it holds counts: layer lists without the
  // selection hold pixels too.
  int64_t n = 0;
  if (engineCopy_ != nullptr) n += int64_t(engineCopy_->Size());
  if (selectPack_ != nullptr) n += selectPack_->Size();
  for (const auto& p : layerPacks_) n += p->Size();
  return n;
}

}  // namespace kelm
