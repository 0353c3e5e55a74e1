#include "kelm/filter/table_filters.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kelm/filter/filter_table.h"

namespace kelm {

namespace {

using Table16 = std::vector<uint16_t>;

Table16 NewTable16() { return Table16(CColorTable::kSize16); }

// One table used for every channel.
template <class Table, class Make>
Table OneTable(Table table, Make make) {
  make(table.data());
  return table;
}

}  // namespace

void FilterLevel(const CFilterInfo* info, CImageTile<CImage64, 128>& image, const CLevelTableInfo* r,
                 const CLevelTableInfo* g, const CLevelTableInfo* b) {
  if (r == nullptr || g == nullptr || b == nullptr) return;
  Table16 tr = NewTable16(), tg = NewTable16(), tb = NewTable16();
  CColorTable::MakeLevel(tr.data(), r);
  CColorTable::MakeLevel(tg.data(), g);
  CColorTable::MakeLevel(tb.data(), b);
  FilterTable(info, image, tr.data(), tg.data(), tb.data());
}

void FilterLevel(const CFilterInfo* info, CImageTile<CImage32, 128>& image, const CLevelTableInfo* r,
                 const CLevelTableInfo* g, const CLevelTableInfo* b) {
  if (r == nullptr || g == nullptr || b == nullptr) return;
  uint8_t tr[256], tg[256], tb[256];
  CColorTable::MakeLevel(tr, r);
  CColorTable::MakeLevel(tg, g);
  CColorTable::MakeLevel(tb, b);
  FilterTable(info, image, tr, tg, tb);
}

void FilterLevel(const CFilterInfo* info, CImageTile<CImage16, 128>& image, const CLevelTableInfo* level) {
  if (level == nullptr) return;
  const Table16 t = OneTable(NewTable16(), [&](uint16_t* p) { CColorTable::MakeLevel(p, level); });
  FilterTable(info, image, t.data());
}

void FilterLevel(const CFilterInfo* info, CImageTile<CImage8, 128>& image, const CLevelTableInfo* level) {
  if (level == nullptr) return;
  uint8_t t[256];
  CColorTable::MakeLevel(t, level);
  FilterTable(info, image, t);
}

void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage64, 128>& image) {
  const Table16 t = OneTable(NewTable16(), [](uint16_t* p) { CColorTable::MakeNegaPosi(p); });
  FilterTable(info, image, t.data(), t.data(), t.data());
}

void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage32, 128>& image) {
  uint8_t t[256];
  CColorTable::MakeNegaPosi(t);
  FilterTable(info, image, t, t, t);
}

void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage16, 128>& image) {
  const Table16 t = OneTable(NewTable16(), [](uint16_t* p) { CColorTable::MakeNegaPosi(p); });
  FilterTable(info, image, t.data());
}

void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage8, 128>& image) {
  uint8_t t[256];
  CColorTable::MakeNegaPosi(t);
  FilterTable(info, image, t);
}

void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage1, 128>& image) {
  if (info == nullptr) return;
  const NRECT& rc = info->rect;
  // Reads outside the image give 0 and writes there are dropped: only the image part can change.
  const int x0 = std::clamp(rc.x, 0, image.Width());
  const int x1 = int(std::clamp<int64_t>(int64_t{rc.x} + rc.width, 0, image.Width()));
  const int y0 = std::clamp(rc.y, 0, image.Height());
  const int y1 = int(std::clamp<int64_t>(int64_t{rc.y} + rc.height, 0, image.Height()));
  const CImageTile<CImage8, 128>* mask = info->mask;
  for (int y = y0; y < y1; ++y) {
    const int64_t my = int64_t{y} + info->ofsY;
    const bool rowIn = mask == nullptr || (my >= 0 && my < mask->Height());
    for (int x = x0; x < x1 && rowIn; ++x) {
      if (mask != nullptr) {
        const int64_t mx = int64_t{x} + info->ofsX;
        if (mx < 0 || mx >= mask->Width() || mask->PixelGet(int(mx), int(my)).v < 128) continue;
      }
      image.PixelSet(x, y, TBpp1{uint8_t((image.PixelGet(x, y).v & 1) ^ 1)});
    }
    CallbackStep(info->callback, int(int64_t{y} - rc.y), rc.height);
  }
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) image.OptimizeTile(c, r, true);
  }
}

void FilterPoster(const CFilterInfo* info, CImageTile<CImage64, 128>& image, int levels) {
  const Table16 t = OneTable(NewTable16(), [&](uint16_t* p) { CColorTable::MakePoster(p, levels); });
  FilterTable(info, image, t.data(), t.data(), t.data());
}

void FilterPoster(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int levels) {
  uint8_t t[256];
  CColorTable::MakePoster(t, levels);
  FilterTable(info, image, t, t, t);
}

void FilterPoster(const CFilterInfo* info, CImageTile<CImage16, 128>& image, int levels) {
  const Table16 t = OneTable(NewTable16(), [&](uint16_t* p) { CColorTable::MakePoster(p, levels); });
  FilterTable(info, image, t.data());
}

void FilterPoster(const CFilterInfo* info, CImageTile<CImage8, 128>& image, int levels) {
  uint8_t t[256];
  CColorTable::MakePoster(t, levels);
  FilterTable(info, image, t);
}

void FilterMul(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int r, int g, int b) {
  uint8_t tr[256], tg[256], tb[256];
  CColorTable::MakeMul(tr, r);
  CColorTable::MakeMul(tg, g);
  CColorTable::MakeMul(tb, b);
  FilterTable(info, image, tr, tg, tb);
}

void FilterCurve(const CFilterInfo* info, CImageTile<CImage64, 128>& image, const double* r, const double* g,
                 const double* b) {
  if (r == nullptr || g == nullptr || b == nullptr) return;
  Table16 tr = NewTable16(), tg = NewTable16(), tb = NewTable16();
  CColorTable::MakeCurve(tr.data(), r);
  CColorTable::MakeCurve(tg.data(), g);
  CColorTable::MakeCurve(tb.data(), b);
  FilterTable(info, image, tr.data(), tg.data(), tb.data());
}

void FilterCurve(const CFilterInfo* info, CImageTile<CImage32, 128>& image, const double* r, const double* g,
                 const double* b) {
  if (r == nullptr || g == nullptr || b == nullptr) return;
  uint8_t tr[256], tg[256], tb[256];
  CColorTable::MakeCurve(tr, r);
  CColorTable::MakeCurve(tg, g);
  CColorTable::MakeCurve(tb, b);
  FilterTable(info, image, tr, tg, tb);
}

void FilterCurve(const CFilterInfo* info, CImageTile<CImage8, 128>& image, const double* curve) {
  if (curve == nullptr) return;
  uint8_t t[256];
  CColorTable::MakeCurve(t, curve);
  FilterTable(info, image, t);
}

void FilterHomogen(const CFilterInfo* info, CImageTile<CImage8, 128>& image, uint8_t v) {
  uint8_t t[256];
  t[0] = 0;
  std::fill(t + 1, t + 256, v);
  FilterTable(info, image, t);
}

}  // namespace kelm
