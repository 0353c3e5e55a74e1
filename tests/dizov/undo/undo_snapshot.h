// A full description of a document's state for the undo sequence checks: canvas, resolution,
// background, guides, selection pixels and every layer with its ID, parent, properties, pixel
// content, mask, vector objects, materials and pen objects. Pixel content is hashed in canvas
// coordinates over the non-zero pixels and summed, so it does not depend on how the image is
// laid out in tiles or how far it reaches beyond the canvas.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"

namespace kelm::undo_snapshot {

// Adding the constant first keeps 0 from mapping to 0. Each step can be undone (xor with a shift,
// product with an odd number), so two different inputs never give the same result.
inline uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The Val overloads turn a pixel into an integer in which 0 means "nothing here" to Content.
inline uint64_t Val(TBpp1 p) { return p.v; }
inline uint64_t Val(TBpp8 p) { return p.v; }
inline uint64_t Val(TBpp16 p) { return p.v; }
// Transparent colour pixels are all the same pixel: optimising a tile cleans them to 0.
inline uint64_t Val(TBpp32 p) { return p.a == 0 ? 0 : p.Value(); }
inline uint64_t Val(TBpp64 p) { return p.a == 0 ? 0 : p.Value(); }

// The sum wraps and does not depend on the order of the visit; an image without set pixels gives
// 0. ox and oy place the image on the canvas: pixel (5, 0) with ox = 10 counts the same as pixel
// (15, 0) with ox = 0.
template <class Tiled>
uint64_t Content(const Tiled& img, int ox, int oy) {
  using P = typename Tiled::PixelType;
  uint64_t h = 0;
  auto add = [&](int x, int y, P p) {
    const uint64_t v = Val(p);
    if (v == 0) return;
    // The casts to uint32_t keep a negative y inside the low half; sign extension would overwrite
    // the x bits. The value is mixed on its own first, because with a plain xor y = 1 with value 2
    // and y = 2 with value 1 would both give 3.
    h += Mix((uint64_t(uint32_t(x + ox)) << 32 | uint32_t(y + oy)) ^ Mix(v));
  };
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) {
      const auto* t = img.Tile(c, r);
      // Where there is no tile, the whole cell has this one colour.
      const P flat = img.Color(c, r);
      if (t == nullptr && Val(flat) == 0) continue;
      const int x0 = c * 128, y0 = r * 128;
      // Cells at the right and bottom edge are cut to the image: at width 200 the second column
      // covers x 128 to 199, and whatever the tile holds past that is ignored.
      const int x1 = std::min(x0 + 128, img.Width()), y1 = std::min(y0 + 128, img.Height());
      for (int y = y0; y < y1; ++y) {
        if (t == nullptr) {
          for (int x = x0; x < x1; ++x) add(x, y, flat);
        } else if constexpr (std::is_same_v<P, TBpp1>) {
          // One-bit pixels are fetched one by one, the other depths through a row pointer; if
          // constexpr compiles only the branch that fits the pixel type.
          for (int x = x0; x < x1; ++x) add(x, y, t->PixelGet(x - x0, y - y0));
        } else {
          const P* row = t->PixelAddress(0, y - y0);
          for (int x = x0; x < x1; ++x) add(x, y, row[x - x0]);
        }
      }
    }
  }
  return h;
}

// Take fills this struct by position, so a field added or moved here needs the same change in its
// brace list. The defaulted comparison then covers it by itself.
struct Layer {
  int id, parent, type, mode, alpha;
  bool visible, clipping, protectAlpha, locked;
  uint32_t colour;
  std::wstring name;
  // Content hashes for the 1, 8, 16, 32 and 64 bit images, in that order.
  uint64_t pixels[5];
  bool mask;
  bool maskEnabled;
  uint64_t maskPixels;
  std::vector<int> objects;  // kind, x, y per vector object
  std::vector<double> materials;
  // Only the number of pen objects is kept, so an edit that leaves the count alone does not show
  // here.
  size_t penObjects;
  bool operator==(const Layer&) const = default;
};

struct Snap {
  int width, height, dpi, lc;
  uint32_t bg;
  bool checker;
  std::vector<double> guides;
  // 0 stands both for no selection and for one whose mask is empty.
  uint64_t selection;
  std::vector<Layer> layers;
  bool operator==(const Snap&) const = default;

  // Prints less than operator== compares: mode, protectAlpha, locked, colour and name are left
  // out, so unequal snapshots can print the same text. The guide figure counts stored numbers,
  // three per guide.
  std::string Describe() const {
    std::ostringstream s;
    s << width << "x" << height << " dpi " << dpi << " lc " << lc << " bg " << bg << " checker "
      << checker << " guides " << guides.size() << " sel " << selection << "\n";
    for (const Layer& l : layers) {
      s << "  id " << l.id << " parent " << l.parent << " type " << l.type << " vis " << l.visible
        << " alpha " << l.alpha << " clip " << l.clipping << " px ";
      // Just the last five decimal digits, to keep the line short; equal digits do not prove equal
      // hashes.
      for (uint64_t p : l.pixels) s << (p % 100000) << ",";
      s << " mask " << l.mask << "/" << l.maskEnabled << "/" << (l.maskPixels % 100000) << " objs "
        << l.objects.size() / 3 << " mats " << l.materials.size() / 3 << " pen " << l.penObjects
        << "\n";
    }
    return s.str();
  }
};

inline Snap Take(const CDizovEngine& e) {
  Snap s;
  s.width = e.Width();
  s.height = e.Height();
  s.dpi = e.Dpi();
  s.lc = int(e.LC());
  s.bg = e.bgColor.Value();
  s.checker = e.checkerBG;
  for (const CDizovGuideData& g : e.guides) {
    s.guides.push_back(g.dir);
    s.guides.push_back(g.pos);
    s.guides.push_back(g.color.Value());
  }
  const CDizovSelect* sel = e.CurrentSelect();
  s.selection = sel != nullptr ? Content(sel->mask, 0, 0) : 0;
  // Layers are stored in index order, so a changed stacking order alone makes two snapshots
  // differ.
  for (int i = 0; i < e.LayerNum(); ++i) {
    const CDizovLayer& l = *e.LayerAt(i);
    const CDizovLayerProp& p = l.Prop();
    Layer d{p.id,        p.parentId,
            int(p.type), int(p.mode),
            p.alpha,     p.visible,
            p.clipping,  p.protectAlpha,
            p.locked,    p.color.Value(),
            p.name,      {},
            false,       false,
            0,           {},
            {},          l.Pen().objects.size()};
    const int ox = l.OfsX(), oy = l.OfsY();
    d.pixels[0] = Content(l.img1, ox, oy);
    d.pixels[1] = Content(l.img8, ox, oy);
    d.pixels[2] = Content(l.img16, ox, oy);
    // A vector layer's 32 bit image is not hashed, so a difference in it alone does not count; its
    // objects are recorded below.
    d.pixels[3] = l.IsVector() ? 0 : Content(l.img32, ox, oy);
    d.pixels[4] = Content(l.img64, ox, oy);
    if (const CDizovLayerMask* m = l.Mask()) {
      d.mask = true;
      d.maskEnabled = m->Enabled();
      // The mask has its own offset, separate from the layer's.
      d.maskPixels = Content(m->image, m->OfsX(), m->OfsY());
    }
    const auto& objs = l.Vector().List();
    for (int k = 0; k < objs.num; ++k) {
      d.objects.push_back(int(objs.items[k]->prop.type));
      d.objects.push_back(objs.items[k]->OfsX());
      d.objects.push_back(objs.items[k]->OfsY());
    }
    for (int k = 0; k < l.Overlay().Count(); ++k) {
      const CDizovLayerOverlayData* m = l.Overlay().Material(k);
      d.materials.push_back(m->x0);
      d.materials.push_back(m->y0);
      d.materials.push_back(m->x1);
    }
    s.layers.push_back(std::move(d));
  }
  return s;
}

}  // namespace kelm::undo_snapshot
