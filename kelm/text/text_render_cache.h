// Coverage images of recently drawn labels, so that panels and overlays that draw the same
// strings on every paint do not render them anew. Entries are keyed by the whole settings value
// (the colour included, although coverage does not depend on it) and the text; the least
// recently used entry goes when a miss finds more than `max` entries, so up to max + 1 are held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/text/text_render.h"

namespace kelm {

class CTextRenderCache {
 public:
  struct Cache {
    CTextRenderProp prop;
    std::unique_ptr<CImage8> image;
    std::wstring text;
    uint64_t stamp = 0;
  };

  CTextRenderCache() = default;
  CTextRenderCache(const CTextRenderCache&) = delete;
  CTextRenderCache& operator=(const CTextRenderCache&) = delete;
  ~CTextRenderCache() { Clear(); }

  void Clear() { entries_.clear(); }
  // Empties the cache and sets the limit.
  void SetMax(uint64_t max) {
    Clear();
    max_ = max;
  }
  uint64_t Max() const { return max_; }
  size_t Size() const { return entries_.size(); }

  // out becomes the coverage of text drawn with prop; hit tells whether it came from the cache.
  void GetString(const CTextRenderProp& prop, CImage8& out, const std::wstring& text, bool& hit);
  // The same coverage without the copy: the cached image itself, valid until the next call.
  const CImage8& Coverage(const CTextRenderProp& prop, const std::wstring& text, bool& hit);
  // A panel label: the coverage of text in the base settings at this size and weight. The colour
  // is set to one value, since coverage does not depend on it: one entry serves every colour.
  const CImage8& Label(const CTextRenderProp& base, const std::wstring& text, int size, bool bold);

 private:
  std::vector<Cache> entries_;
  uint64_t counter_ = 0;
  uint64_t max_ = 10;
};

}  // namespace kelm
