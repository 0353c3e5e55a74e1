/*
 * Finds a label's coverage by a linear scan and renders it on a miss; the copying and the
 * reference-returning calls all end in Coverage. Hits and misses alike stamp their entry from one
 * rising counter, so the smallest stamp marks the entry unused longest. Each image sits on the
 * heap, so when the vector grows only the pointer moves; eviction or Clear destroys the image.
 */
#include "kelm/text/text_render_cache.h"

#include <algorithm>

namespace kelm {

void CTextRenderCache::GetString(const CTextRenderProp& prop, CImage8& out,
                                 const std::wstring& text, bool& hit) {
  out.Copy(Coverage(prop, text, hit));
}

const CImage8& CTextRenderCache::Label(const CTextRenderProp& base, const std::wstring& text, int size,
                                       bool bold) {
  CTextRenderProp prop = base;
  prop.size = size;
  prop.bold = bold;
  prop.color = TBpp32::FromValue(0xFF000000u);
  bool hit = false;
  return Coverage(prop, text, hit);
}

const CImage8& CTextRenderCache::Coverage(const CTextRenderProp& prop, const std::wstring& text,
                                          bool& hit) {
  hit = false;
  for (Cache& e : entries_) {
    // The text first: it tells entries apart sooner than the settings, which panels share.
    if (e.text == text && e.prop.IsSame(prop)) {
      e.stamp = counter_++;
      hit = true;
      return *e.image;
    }
  }
  // With max_ 0 a miss still stores its image, so the returned reference has an owner.
  if (entries_.size() > max_) {
    // The first of the smallest stamps on ties.
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const Cache& a, const Cache& b) { return a.stamp < b.stamp; });
    entries_.erase(oldest);
  }
  CTextRender render;
  render.SetProp(prop);
  Cache e;
  e.prop = prop;
  e.image = std::make_unique<CImage8>();
  render.GetString(*e.image, text);
  e.text = text;
  e.stamp = counter_++;
  entries_.push_back(std::move(e));
  return *entries_.back().image;
}

}  // namespace kelm
