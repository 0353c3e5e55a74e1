// Keeping a layer small and saying how big it is: reducing a colour layer to one colour of 1 or
// 8 bits when its pixels allow, folding uniform tiles, freeing the depths the kind does not use,
// the memory measures, and handing the saved-block ids to the saver. Sums are 64-bit: a large
// 64-bit layer passes 4 GiB.
#include <algorithm>
#include <cstdint>
#include <set>
#include <type_traits>
#include <vector>

#include "dizov/model/layer.h"
#include "dizov/model/layer_raster.h"
#include "kelm/image/img_tile_bytes.h"

namespace kelm {

namespace {

// Tile edge in pixels. It is also a template argument in the image types below, so it has to agree
// with the tiles that the layer's images are made of.
constexpr int kOptimiseTile = 128;

// Scan state of the 32-bit reduction: whether every pixel seen is fully transparent or fully
// opaque, and whether every pixel seen has one colour.
struct ReduceScan {
  // A second colour clears both flags, so twoLevel still true at the end also means one colour.
  // Opaque red alone leaves both true and gives 1 bit; red at alpha 255 and 128 leaves only
  // oneColour and gives 8 bits.
  bool twoLevel = true;
  bool oneColour = true;
  // Stays false when no visible pixel was met; the reduced layer then gets black as its colour.
  bool haveColour = false;
  uint32_t rgb = 0;

  void Colour(TBpp32 p) {
    const uint32_t c = p.Value() & 0xFFFFFFu;
    if (!haveColour) {
      haveColour = true;
      rgb = c;
    } else if (c != rgb) {
      // Both reduced kinds keep a single colour in prop.color, so a second one rules out the 1-bit
      // form as well as the 8-bit form.
      twoLevel = oneColour = false;
    }
  }
  void Pixel(TBpp32 p) {
    // The colour of a fully transparent pixel is ignored. It cannot be seen, and counting it would
    // block a reduction for nothing.
    if (p.a == 0) return;
    if (p.a != 255) twoLevel = false;
    Colour(p);
  }
  bool Hopeless() const { return !twoLevel && !oneColour; }
};

// Tiles counted with the grid's own tables and its 16 row caches, as the allocator sees them.
template <class Tiled>
uint64_t ActualBytes(const Tiled& t) {
  // A grid of 3 columns and 2 rows adds 6 * 8 = 48 bytes of tables, 16 rows of 3 * kRowBytes for
  // the caches, and 8 bytes more to what TiledBytes reports.
  const uint64_t cells = uint64_t(t.Columns()) * uint64_t(t.Rows());
  const uint64_t cacheRow = uint64_t(t.Columns()) * uint64_t(Tiled::kRowBytes);
  return TiledBytes(t) + cells * 8 + 16 * cacheRow + 8;
}

// Adds fn over levels 1 to 10. Index 0 is not read, and a level that was not made counts as
// nothing.
template <class Mip, class Fn>
uint64_t SumLevels(const Mip& mip, Fn fn) {
  uint64_t n = 0;
  for (int k = 1; k <= 10; ++k)
    if (mip.levels[k] != nullptr) n += fn(*mip.levels[k]);
  return n;
}

template <class Mip>
uint64_t LevelBytes(const Mip& mip) {
  return SumLevels(mip, [](const auto& t) { return TiledBytes(t); });
}

template <class Mip>
uint64_t LevelActualBytes(const Mip& mip) {
  return SumLevels(mip, [](const auto& t) { return ActualBytes(t); });
}

template <class Plain>
uint64_t PlainBytes(const Plain& p) {
  // Negative measures are held at 0 before the cast; as unsigned 64-bit numbers they would become
  // huge.
  return uint64_t(std::max(p.Height(), 0)) * uint64_t(std::max(p.BytesPerRow(), 0));
}

// Values of the 8-bit image that a 1-bit layer can hold: 0 and 255 only.
bool TwoLevel8(const CImageTile<CImage8, kOptimiseTile>& img) {
  // A flat cell is judged by its one colour, an allocated tile pixel by pixel, and the first other
  // value ends the scan. An image without cells passes.
  for (int i = 0; i < img.Count(); ++i) {
    const CImage8* t = img.TileAt(i);
    if (t == nullptr) {
      const uint8_t v = img.ColorAt(i).v;
      if (v != 0 && v != 255) return false;
      continue;
    }
    for (int y = 0; y < kOptimiseTile; ++y) {
      const TBpp8* row = t->PixelAddress(0, y);
      for (int x = 0; x < kOptimiseTile; ++x)
        if (row[x].v != 0 && row[x].v != 255) return false;
    }
  }
  return true;
}

// The bits of dst (sized like the source, all flat 0) from a source tiled image: a tile's
// pixel sets its bit where on(pixel); a flat cell becomes flat on(colour). Nothing is written
// for what stays 0.
template <class Tiled, class On>
void ToBits(CImageTile<CImage1, kOptimiseTile>& dst, const Tiled& src, On on) {
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      const auto* t = src.Tile(c, r);
      if (t == nullptr) {
        const auto v = src.Color(c, r);
        if (tile_detail::Value(v) != 0) dst.SetTileColor(c, r, TBpp1{uint8_t(on(v) ? 1 : 0)});
        continue;
      }
      // The tile is allocated at the first set pixel, so a source tile with no such pixel leaves
      // its cell flat 0 and costs no memory.
      CImage1* bits = nullptr;
      for (int y = 0; y < kOptimiseTile; ++y) {
        const auto* row = t->PixelAddress(0, y);
        for (int x = 0; x < kOptimiseTile; ++x) {
          if (!on(row[x])) continue;
          if (bits == nullptr && (bits = dst.TileAlloc(c, r)) == nullptr) break;
          bits->PixelSetNC(x, y, TBpp1{1});
        }
      }
    }
  }
}

}  // namespace

// True means that prop.type has changed and the pixels now live in another image, so references to
// the old one must be dropped. Kinds other than 8 and 32 bits are left as they are.
bool CDizovLayer::OptimizeType() {
  switch (Type()) {
    case LAYER_8BPP: return OptimizeType8();
    case LAYER_32BPP: return OptimizeType32();
    default: return false;
  }
}

// Scans first and changes nothing until the result is known. It then builds the smaller image from
// img32, switches the type and colour, refreshes what depends on them, and clears img32 last
// because the conversion reads it. A wholly transparent layer passes the scan with twoLevel set
// and ends as an empty 1-bit layer.
bool CDizovLayer::OptimizeType32() {
  ReduceScan s;
  for (int i = 0; i < img32.Count() && !s.Hopeless(); ++i) {
    const CImage32* t = img32.TileAt(i);
    if (t == nullptr) {
      const TBpp32 f = img32.ColorAt(i);
      // An untouched cell is flat 0 and has nothing to say about colour or opacity.
      if (f.Value() != 0) s.Pixel(f);
      continue;
    }
    for (int y = 0; y < kOptimiseTile && !s.Hopeless(); ++y) {
      const TBpp32* row = t->PixelAddress(0, y);
      for (int x = 0; x < kOptimiseTile; ++x) s.Pixel(row[x]);
    }
  }
  if (s.Hopeless()) return false;

  if (s.twoLevel) {
    prop.type = LAYER_1BPP;
    img1.Resize(img32.Width(), img32.Height());
    // The scan has shown that visible pixels have alpha 255, so the test splits them from the
    // transparent ones without loss.
    ToBits(img1, img32, [](TBpp32 p) { return p.a == 255; });
    mip1.source = &img1;
    mip1.ResizeLevels();
  } else {
    prop.type = LAYER_8BPP;
    img8.Resize(img32.Width(), img32.Height());
    for (int r = 0; r < img32.Rows(); ++r) {
      for (int c = 0; c < img32.Columns(); ++c) {
        const CImage32* t = img32.Tile(c, r);
        if (t == nullptr) {
          const TBpp32 f = img32.Color(c, r);
          if (f.Value() != 0) img8.SetTileColor(c, r, TBpp8{f.a});
          continue;
        }
        CImage8* d = img8.TileAlloc(c, r);
        if (d == nullptr) continue;
        for (int y = 0; y < kOptimiseTile; ++y) {
          const TBpp32* in = t->PixelAddress(0, y);
          TBpp8* out = d->PixelAddress(0, y);
          // Only the alpha is kept per pixel; the shared colour goes to prop.color below. A red
          // pixel of alpha 128 becomes the value 128 in a layer coloured red.
          for (int x = 0; x < kOptimiseTile; ++x) out[x].v = in[x].a;
        }
      }
    }
    mip8.source = &img8;
    mip8.ResizeLevels();
  }
  // The scan's colour has 24 bits, so the opaque alpha is put on top: 0x336699 becomes 0xFF336699.
  prop.color = TBpp32::FromValue(0xFF000000u | (s.haveColour ? s.rgb : 0u));
  OnUpdate(true);
  UpdateHistogram();
  img32.Clear();
  return true;
}

// The 8-bit layer already has its single colour in prop.color, so only the pixels are converted.
// Values are 0 or 255 once TwoLevel8 has passed, which makes the test for 255 exact. As in
// OptimizeType32, the source is cleared after its last use.
bool CDizovLayer::OptimizeType8() {
  if (!TwoLevel8(img8)) return false;
  prop.type = LAYER_1BPP;
  img1.Resize(img8.Width(), img8.Height());
  ToBits(img1, img8, [](TBpp8 p) { return p.v == 255; });
  mip1.source = &img1;
  mip1.ResizeLevels();
  OnUpdate(true);
  UpdateHistogram();
  img8.Clear();
  return true;
}

void CDizovLayer::Optimize() {
  layer_raster::With(*this, [](auto& image, auto&, auto&) { layer_raster::OptimizeAll(image); });
}

void CDizovLayer::ClearUnusedBuffer() {
  const TLayerType t = Type();
  // Kinds that are not bitmaps keep their buffers: the tests below compare against bitmap depths
  // only and would free them all.
  if (!layer_kind::TypeBitmap(t)) return;
  // The 16-bit depth is freed like the others when the kind does not use it.
  if (t != LAYER_1BPP) ClearBuffer(LAYER_1BPP);
  if (t != LAYER_8BPP) ClearBuffer(LAYER_8BPP);
  if (t != LAYER_16BPP) ClearBuffer(LAYER_16BPP);
  if (t != LAYER_32BPP) ClearBuffer(LAYER_32BPP);
  if (t != LAYER_64BPP) ClearBuffer(LAYER_64BPP);
}

// Frees the image and levels of one depth, whatever the layer's current type. prop.type and the
// copy image of that depth are not touched, so the caller must not pass the depth in use.
void CDizovLayer::ClearBuffer(TLayerType kind) {
  auto clear = [](auto& image, auto& mip) {
    image.Clear();
    mip.Clear();
  };
  switch (kind) {
    case LAYER_1BPP: clear(img1, mip1); break;
    case LAYER_8BPP: clear(img8, mip8); break;
    case LAYER_16BPP: clear(img16, mip16); break;
    case LAYER_32BPP: clear(img32, mip32); break;
    case LAYER_64BPP: clear(img64, mip64); break;
    default: break;
  }
}

// Bytes of pixel storage over all five depths, not just the current one, so buffers that
// ClearUnusedBuffer could free are included. The overlay contributes its materials here, while
// SizeActual counts its composed image and levels.
uint64_t CDizovLayer::Size() const {
  uint64_t n = TiledBytes(img1) + TiledBytes(img8) + TiledBytes(img16) + TiledBytes(img32) +
               TiledBytes(img64);
  n += TiledBytes(copy1) + TiledBytes(copy8) + TiledBytes(copy16) + TiledBytes(copy32) +
       TiledBytes(copy64);
  n += LevelBytes(mip1) + LevelBytes(mip8) + LevelBytes(mip16) + LevelBytes(mip32) +
       LevelBytes(mip64);
  for (int i = 0; i < vector.Num(); ++i) {
    const CDizovVector* v = vector.Object(i);
    if (v == nullptr) continue;
    n += TiledBytes(v->image1) + TiledBytes(v->image8) + TiledBytes(v->image32);
    n += LevelBytes(v->mipmap1) + LevelBytes(v->mipmap8) + LevelBytes(v->mipmap32);
  }
  for (int i = 0; i < kWorkers; ++i) {
    n += PlainBytes(folderBuffer32[size_t(i)]) + PlainBytes(clipBuffer32[size_t(i)]);
  }
  if (overlay.Exists()) n += overlay.Size();
  n += TiledBytes(effect.edgeDensity) + TiledBytes(effect.edgeScratch) +
       TiledBytes(effect.image32) + TiledBytes(effect.image64);
  n += LevelBytes(effect.mipmap32) + LevelBytes(effect.mipmap64);
  return n;
}

// Result in kilobytes, for the current kind's image only. Because of the separate truncation, an
// image of 1000 bytes with levels of 1000 bytes gives 0 + 0, though the 2000 bytes together would
// give 1.
uint64_t CDizovLayer::SizeView() const {
  // Image and levels each in whole kilobytes, truncated apart.
  auto kb = [](const auto& image, const auto& mip) {
    return TiledBytes(image) / 1024 + LevelBytes(mip) / 1024;
  };
  uint64_t n = 0;
  switch (Type()) {
    case LAYER_64BPP: n = kb(img64, mip64); break;
    case LAYER_32BPP:
    case LAYER_PEN: n = kb(img32, mip32); break;
    case LAYER_16BPP: n = kb(img16, mip16); break;
    case LAYER_8BPP: n = kb(img8, mip8); break;
    case LAYER_1BPP: n = kb(img1, mip1); break;
    default: break;
  }
  if (overlay.Exists()) n += overlay.Size() / 1024;
  return n;
}

// Upper bound in bytes for the current image, as if no cell were flat: cells times bytes of a tile
// row times 128 rows. With 512 bytes to a tile row, a cell counts 65536 bytes, so 64 cells give 4
// MiB. Kinds without such an image give 0.
uint64_t CDizovLayer::MaxSizeImg() const {
  auto full = [](const auto& image) {
    using Tiled = std::remove_cvref_t<decltype(image)>;
    return uint64_t(std::max(image.Count(), 0)) * uint64_t(Tiled::kRowBytes) *
           uint64_t(kOptimiseTile);
  };
  switch (Type()) {
    case LAYER_1BPP: return full(img1);
    case LAYER_8BPP: return full(img8);
    case LAYER_16BPP: return full(img16);
    case LAYER_32BPP:
    case LAYER_PEN: return full(img32);
    case LAYER_64BPP: return full(img64);
    default: return 0;
  }
}

// The result has ten fixed slots that are told apart by index alone, so their order must hold.
// Slot 0 is the object itself; slot 9, the mask, stays 0 when there is none.
std::vector<uint64_t> CDizovLayer::SizeActual() const {
  std::vector<uint64_t> v(10, 0);
  v[0] = sizeof(CDizovLayer);
  for (int i = 0; i < kWorkers; ++i) {
    const size_t k = size_t(i);
    v[1] += PlainBytes(folderBuffer32[k]) + PlainBytes(clipBuffer32[k]) +
            PlainBytes(folderBuffer64[k]) + PlainBytes(clipBuffer64[k]);
  }
  v[2] = ActualBytes(img1) + ActualBytes(img8) + ActualBytes(img16) + ActualBytes(img32) +
         ActualBytes(img64);
  v[3] = ActualBytes(copy1) + ActualBytes(copy8) + ActualBytes(copy16) + ActualBytes(copy32) +
         ActualBytes(copy64);
  v[4] = LevelActualBytes(mip1) + LevelActualBytes(mip8) + LevelActualBytes(mip16) +
         LevelActualBytes(mip32) + LevelActualBytes(mip64);
  v[5] = ActualBytes(effect.image32) + ActualBytes(effect.image64) +
         LevelActualBytes(effect.mipmap32) + LevelActualBytes(effect.mipmap64);
  v[6] = ActualBytes(pen.penBuffer32) + ActualBytes(pen.penBuffer64);
  v[7] = ActualBytes(overlay.image) + LevelActualBytes(overlay.mipmap);
  v[8] = PlainBytes(thumb64) + PlainBytes(thumb32) + PlainBytes(thumb16) + PlainBytes(thumb8);
  if (mask != nullptr) {
    v[9] = ActualBytes(mask->image) + LevelActualBytes(mask->mip) + PlainBytes(mask->thumb);
  }
  return v;
}

// Hands over the ids of dropped blocks and forgets them, so a second call adds nothing. The set
// absorbs ids it already has.
void CDizovLayer::VacuumGarbageStreams(std::set<long long>& ids) {
  ids.insert(garbageStreamIds.begin(), garbageStreamIds.end());
  garbageStreamIds.clear();
}

// Adds the ids still in use by the layer and its mask to the dropped ones. Those lists are kept,
// so a later call reports them again, unlike the garbage ids.
void CDizovLayer::FinalizeStreams(std::set<long long>& ids) {
  VacuumGarbageStreams(ids);
  if (mask != nullptr) ids.insert(mask->streamIds.begin(), mask->streamIds.end());
  ids.insert(streamIds.begin(), streamIds.end());
}

}  // namespace kelm
