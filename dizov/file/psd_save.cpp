/*
 * Exports a document as a PSD stream: header, empty colour mode block, image resources, layer
 * section, then merged image data. Save drives it all. It first picks the layered or the
 * single-layer form, and for the layered one may insert a temporary paper layer before it collects
 * layers and calls SetDivider, whose order list fixes the record sequence. WriteLayerAndMask
 * writes all records with zero lengths, then the channel data, patching each length afterwards.
 * Oversized lengths set tooLong_ without stopping the write. Save looks at that flag once at the
 * end, after restoring the document, and abandons or commits the replacement file.
 */
#include "dizov/file/psd_save.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/psd_write_rows.h"
#include "dizov/model/layer.h"
#include "kelm/base/bit_ops.h"
#include "kelm/base/str.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_type.h"

namespace kelm {

namespace {

using PsdTile32 = CImageTile<CImage32, 128>;

// The slice height of the merged image's compositing passes.
constexpr int kPsdSlice = 128;
// The fixed part of a layer record before its channel information, and one channel entry.
constexpr int64_t kPsdRecordRect = 16 + 2;
// Two bytes of channel ID and four of length, so the length field of channel k lies 6 * k bytes
// after that of channel 0.
constexpr int64_t kPsdChannelEntry = 6;
// The "lsct" types.
constexpr uint32_t kPsdFolderOpen = 1, kPsdFolderClosed = 2, kPsdDivider = 3;

// Whether every pixel of the image, flat cells by their colour, is opaque.
template <class Tile>
bool PsdAllOpaque(const Tile& image) {
  using P = typename Tile::PixelType;
  // An 8-byte pixel has four 16-bit channels, so its full alpha is 65535; otherwise alpha is 8-bit
  // and full at 255.
  constexpr auto kFull = sizeof(P) == 8 ? 65535u : 255u;
  constexpr int N = Tile::kTileSize;
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      const auto* t = image.Tile(c, r);
      // A null tile stands for a cell of one flat colour, so a single test of that colour decides
      // the whole cell.
      if (t == nullptr) {
        if (image.Color(c, r).a != kFull) return false;
        continue;
      }
      // Tiles in the last column and row can reach past the image, and pixels out there must not
      // decide the answer. With 128-pixel tiles and a width of 300, column 2 is tested for 300 -
      // 256 = 44 pixels only.
      const int w = std::min(N, image.Width() - c * N), h = std::min(N, image.Height() - r * N);
      for (int y = 0; y < h; ++y) {
        const P* row = t->PixelAddress(0, y);
        for (int x = 0; x < w; ++x) {
          if (row[x].a != kFull) return false;
        }
      }
    }
  }
  return true;
}

// The kinds whose single layer the single-layer form can write.
bool PsdSingleSource(const CDizovLayer* l) {
  switch (l->Type()) {
    case LAYER_1BPP:
    case LAYER_8BPP:
    case LAYER_32BPP:
    case LAYER_64BPP:
    case LAYER_TEXT:
    case LAYER_PEN:
      return true;
    default:
      return false;
  }
}

// Where a record's colour channels come from.
enum class TPsdSource { kNone, k32, k64, k8, k1, kHalftone, kComposite };

// The order of the tests matters. Folders, vector and text layers take img32 before materials are
// looked at, and materials win over the layer type, so a halftoned 8-bit layer with materials is
// composited from img8 rather than read from its halftone in img1.
TPsdSource PsdSourceOf(const CDizovLayer* l, bool ignoreHalftone) {
  if (l == nullptr) return TPsdSource::kNone;
  if (l->IsFolder() || l->IsVector() || l->IsText()) return TPsdSource::k32;
  if (l->Overlay().Exists()) return TPsdSource::kComposite;
  switch (l->Type()) {
    case LAYER_64BPP:
      return TPsdSource::k64;
    case LAYER_32BPP:
      return TPsdSource::k32;
    case LAYER_8BPP:
      return l->HalftoneType() == HALFTONE_NONE || ignoreHalftone ? TPsdSource::k8
                                                                  : TPsdSource::kHalftone;
    case LAYER_1BPP:
      return TPsdSource::k1;
    default:
      return TPsdSource::kNone;
  }
}

// The coloured rectangle of the record's pixels, in layer coordinates.
NRECT PsdLayerRect(const CDizovLayer* l, TPsdSource source) {
  NRECT r;
  switch (source) {
    case TPsdSource::k32:
      r = l->img32.ColoredRectDetail();
      break;
    case TPsdSource::k64:
      r = l->img64.ColoredRectDetail();
      break;
    case TPsdSource::k8:
      r = l->img8.ColoredRectDetail();
      break;
    case TPsdSource::k1:
    case TPsdSource::kHalftone:
      r = l->img1.ColoredRectDetail();
      break;
    // The composite does not exist yet at this point, so its extent is taken from the layer's own
    // image here and widened by the materials below.
    case TPsdSource::kComposite:
      if (l->Type() == LAYER_64BPP) r = l->img64.ColoredRectDetail();
      if (l->Type() == LAYER_32BPP) r = l->img32.ColoredRectDetail();
      if (l->Type() == LAYER_8BPP) r = l->img8.ColoredRectDetail();
      if (l->Type() == LAYER_1BPP) r = l->img1.ColoredRectDetail();
      break;
    case TPsdSource::kNone:
      break;
  }
  if (l->Overlay().Exists()) {
    NRECT o = l->Overlay().image.ColoredRectDetail();
    if (!o.IsNull()) {
      // The material image is placed in document coordinates; subtracting the layer offset brings
      // it into the layer's. PsdComposite applies the same shift when it draws the materials, and
      // the two have to agree or the rectangle would miss the pixels.
      o.Move(-l->OfsX(), -l->OfsY());
      if (r.IsNull()) {
        r = o;
      } else {
        // Union of both rectangles, with the far edges summed in 64 bits so that x + width cannot
        // overflow. For r at x 10, width 20 and o at x 5, width 10: x0 = 5, x1 = max(30, 15) = 30,
        // giving width 25. A null rectangle never gets here, so its coordinates cannot stretch the
        // result.
        const int64_t x0 = std::min(r.x, o.x), y0 = std::min(r.y, o.y);
        const int64_t x1 = std::max(int64_t{r.x} + r.width, int64_t{o.x} + o.width);
        const int64_t y1 = std::max(int64_t{r.y} + r.height, int64_t{o.y} + o.height);
        r = NRECT(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
      }
    }
  }
  return r;
}

// The layer and its materials as one 32-bit image of the layer's size.
void PsdComposite(const CDizovLayer* l, PsdTile32& out) {
  out.Resize(l->Width(), l->Height());
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL_DA;
  // The 8-bit and 1-bit images hold no colour of their own, so the blit has to be given the
  // layer's.
  info.color = l->Color();
  auto* layer = const_cast<CDizovLayer*>(l);
  switch (l->Type()) {
    case LAYER_32BPP:
      for (int r = 0; r < out.Rows(); ++r) {
        for (int c = 0; c < out.Columns(); ++c) out.CopyTile(c, r, l->img32);
      }
      break;
    case LAYER_64BPP:
      BltRect(&info, out, 0, 0, layer->img64, 0, 0, l->img64.Width(), l->img64.Height());
      break;
    case LAYER_8BPP:
      BltRect(&info, out, 0, 0, layer->img8, 0, 0, l->img8.Width(), l->img8.Height());
      break;
    case LAYER_1BPP:
      BltRect(&info, out, 0, 0, layer->img1, 0, 0, l->img1.Width(), l->img1.Height());
      break;
    default:
      break;
  }
  CBltInfo<TBpp32> over;
  over.type = BLT_NORMAL_DA;
  auto& image = const_cast<PsdTile32&>(l->Overlay().image);
  // Materials go on last, over the layer's pixels, shifted from document to layer coordinates.
  BltRect(&over, out, -l->OfsX(), -l->OfsY(), image, 0, 0, image.Width(), image.Height());
}

// The casts keep negative values as two's complement: channel ID -1 becomes 0xFFFF, and a layer
// edge at -5 becomes 0xFFFFFFFB.
void PsdPut16(CStringMerge& sm, int v) { sm.AddWORD(uint16_t(v), true); }
void PsdPut32(CStringMerge& sm, int64_t v) { sm.AddDWORD(uint32_t(v), true); }

// Overwrites 4 bytes at an absolute position of the stream and comes back.
void PsdPatch32(CFileSeek& f, int64_t at, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  const int64_t here = f.Pos();
  // Seek takes a distance from the current position, not an absolute one. With here = 1000 and at
  // = 100 it moves -900, the write ends at 104, and the last Seek moves +896, back to 1000.
  // Appending can then go on as if nothing had happened.
  f.Seek(at - here);
  f.Write(b, 4);
  f.Seek(here - (at + 4));
}

// What the record pass of WriteLayerAndMask has to remember for the channel data pass. Both passes
// must use the same rectangles and channel count, since the record has already announced them.
struct PsdRecord {
  CDizovLayer* layer = nullptr;  // null: a section divider
  TPsdSource source = TPsdSource::kNone;
  NRECT rect;                    // the channels' rectangle in layer coordinates
  NRECT maskRect;                // the mask's coloured rectangle in mask coordinates
  bool mask = false;
  int64_t lengths = 0;           // file position of the first channel's length field
};

}  // namespace

// Answers true for a null engine or layer as well. Save has to ask before it inserts the paper
// layer, because that would raise the layer count above one.
bool CheckSaveAsLayerIncludedPSD(const CDizovEngine* engine) {
  if (engine == nullptr || engine->LayerNum() != 1) return true;
  const CDizovLayer* l = engine->LayerAt(0);
  if (l == nullptr) return true;
  if (l->IsVector()) return true;
  if (l->Is32Bpp() && !PsdAllOpaque(l->img32)) return true;
  if (l->Is64Bpp() && !PsdAllOpaque(l->img64)) return true;
  if (l->HasMask()) return true;
  if (l->OfsX() != 0 || l->OfsY() != 0) return true;
  if (l->Width() != engine->Width() || l->Height() != engine->Height()) return true;
  return l->Overlay().Exists();
}

// Walks the layers from top to bottom, a folder standing above its children, and adds a -1
// wherever a folder ends. Take B (index 0, root), A (1, inside F) and folder F (2): the walk gives
// {2, 1, -1, 0}. WriteLayerAndMask reads that backwards as B, divider, A, F, the bottom-up order
// the format wants, with the divider below the folder's contents.
void CSavePSD::SetDivider(CDizovEngine* engine) {
  order.clear();
  const int n = int(layers.size());
  int prevParent = -1, prevLevel = 0, level = 0;
  for (int i = n - 1; i >= 0; --i) {
    const CDizovLayer* l = layers[size_t(i)];
    level = engine->GetLevel(engine->FindLayerIndexByID(l->ID()));
    const int parent = l->ParentID();
    if (parent != prevParent) {
      const bool aboveIsFolder = i + 1 < n && layers[size_t(i) + 1]->IsFolder();
      // One divider for each level left since the layer above. A folder directly above that is not
      // this layer's parent is empty; it never raised the level, so it needs one more. Empty F at
      // level 0 over B at level 0 gives 0 - 0 + 1 = 1.
      const int d = prevLevel - level + (aboveIsFolder ? 1 : 0);
      for (int k = 0; k < d; ++k) order.push_back(-1);
    }
    order.push_back(i);
    prevParent = l->IsFolder() ? l->ID() : parent;
    prevLevel = level;
  }
  if (n > 0) {
    // No layer follows the bottom one to close the folders still open there, so they are closed
    // here: its level, plus one if it is itself a folder and thus empty.
    const int d = level + (layers[0]->IsFolder() ? 1 : 0);
    for (int k = 0; k < d; ++k) order.push_back(-1);
  }
  count = int(order.size());
}

void CSavePSD::WriteHeader(CDizovEngine* engine, bool swap) {
  // Four channels of 8-bit RGB, which every layered file uses. The single-layer form may change
  // them, and channels and depth must then match the planes WriteSingleLayer writes, or readers
  // will misplace the image data.
  int channels = 4, depth = 8, mode = 3;
  const CDizovLayer* l = engine->LayerNum() > 0 ? engine->LayerAt(0) : nullptr;
  if (!layered && l != nullptr) {
    if (l->Is8Bpp()) {
      channels = 1, mode = 1;
    } else if (l->Is1Bpp()) {
      channels = 1, depth = 1, mode = 0;
    } else if (l->TypeARGB() && opaque) {
      channels = 3;
    }
  }
  CStringMerge sm;
  sm.Add("8BPS");
  sm.AddWORD(1, swap);
  for (int i = 0; i < 6; ++i) sm.AddBYTE(0);
  sm.AddWORD(uint16_t(channels), swap);
  sm.AddDWORD(uint32_t(engine->Height()), swap);
  sm.AddDWORD(uint32_t(engine->Width()), swap);
  sm.AddWORD(uint16_t(depth), swap);
  sm.AddWORD(uint16_t(mode), swap);
  File().Write(sm.Buffer(), int64_t(sm.Length()));
}

void CSavePSD::WriteColorModeData() {
  // A zero length: only indexed and duotone files need data in this block.
  const uint8_t zero[4] = {};
  File().Write(zero, 4);
}

void CSavePSD::WriteImageResources(CDizovEngine* engine, CImage32* thumb,
                                   TPSDThumbEncoder encoder, bool swap) {
  CStringMerge sm;
  CPSDMisc::SetResolutionResource(sm, engine->Dpi(), swap);
  // Read while the paper layer, if there is one, is still in the document and active, so the index
  // is then 0. With no active layer 0xFFFF is stored.
  const int active = engine->ActiveIndex();
  CPSDMisc::SetTargetResource(sm, active < 0 ? 0xFFFF : uint16_t(active), swap);
  CPSDMisc::SetThumbResource(sm, thumb, swap, encoder);
  CPSDMisc::SetGuideResource(sm, engine, swap);
  if (engine->CMS() != nullptr && engine->CMS()->HasProfileRGB()) {
    CPSDMisc::SetICCResource(sm, engine->CMS()->ProfileDataRGB(), swap);
  }
  // The resources are gathered in memory first because their total length precedes them in the
  // file.
  CheckLength(sm.Length());
  CStringMerge head;
  head.AddDWORD(uint32_t(sm.Length()), swap);
  File().Write(head.Buffer(), 4);
  File().Write(sm.Buffer(), int64_t(sm.Length()));
}

void CSavePSD::WriteLayerAndMask(CDizovEngine* engine, TProgressCallback callback, bool swap) {
  (void)callback;
  CFileSeek& f = File();
  // Folders carry no pixels of their own in the file: their images are emptied first.
  for (CDizovLayer* l : layers) {
    if (l->IsFolder()) l->img32.Resize(engine->Width(), engine->Height());
  }
  // Start of the section. Its length and the layer info length are written as zeros here and
  // patched at sectionAt and sectionAt + 4 once all channel data is out. The record count comes
  // from SetDivider, which must have run on the same layers.
  const int64_t sectionAt = f.Pos();
  {
    CStringMerge sm;
    sm.AddDWORD(0, swap);
    sm.AddDWORD(0, swap);
    sm.AddWORD(uint16_t(count), swap);
    f.Write(sm.Buffer(), int64_t(sm.Length()));
  }

  std::vector<PsdRecord> records;
  records.reserve(order.size());
  // Reads order from its end, so the bottom layer's record comes first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    PsdRecord rec;
    rec.layer = *it >= 0 ? layers[size_t(*it)] : nullptr;
    const CDizovLayer* l = rec.layer;
    NRECT place;
    if (l != nullptr) {
      rec.source = PsdSourceOf(l, ignoreHalftone);
      rec.rect = PsdLayerRect(l, rec.source);
      // rec.rect stays in layer coordinates for reading pixels later, while place is moved to
      // document coordinates for the record. Text layers add the text's own offset on top of the
      // layer's.
      place = rec.rect;
      if (!place.IsNull()) {
        place.Move(l->OfsX(), l->OfsY());
        if (l->IsText()) place.Move(l->Text().OfsX(), l->Text().OfsY());
      }
      if (const CDizovLayerMask* m = l->Mask()) {
        rec.mask = true;
        rec.maskRect = m->image.ColoredRectDetail();
      }
    }
    const int channels = rec.mask ? 5 : 4;
    CStringMerge sm;
    PsdPut32(sm, place.y);
    PsdPut32(sm, place.x);
    PsdPut32(sm, int64_t{place.y} + place.height);
    PsdPut32(sm, int64_t{place.x} + place.width);
    PsdPut16(sm, channels);
    // The record is still only in memory, so f.Pos() is where it will start; the first length
    // follows 16 bytes of rectangle, 2 of count and 2 of channel ID. A record at 1000 has its
    // lengths at 1020, 1026, 1032 and so on.
    rec.lengths = f.Pos() + kPsdRecordRect + 2;
    for (int k = 0; k < channels; ++k) {
      // IDs 0 to 2 are the colours, -1 is transparency and -2 the user mask. The data loop below
      // runs k in the same order.
      PsdPut16(sm, k < 3 ? k : k == 3 ? -1 : -2);
      PsdPut32(sm, 0);
    }
    sm.Add("8BIM");
    sm.Add(CPSDMisc::ModeString(l), 4);
    sm.AddBYTE(l != nullptr ? l->Alpha() : 255);
    sm.AddBYTE(l != nullptr && l->Clipping() ? 1 : 0);
    uint8_t flags = 0x08;
    if (l != nullptr && l->ProtectAlpha()) flags |= 0x01;
    // The bit means hidden, so it is set when the layer is not visible. A hidden layer with
    // protected alpha ends up as 0x08 | 0x01 | 0x02 = 0x0B.
    if (l != nullptr && !l->Visible()) flags |= 0x02;
    sm.AddBYTE(flags);
    sm.AddBYTE(0);

    CStringMerge extra;
    if (rec.mask) {
      const CDizovLayerMask* m = l->Mask();
      NRECT mr = rec.maskRect;
      if (!mr.IsNull()) mr.Move(m->OfsX(), m->OfsY());
      // The mask block's size: 16 bytes of rectangle, one of default colour, one of flags and two
      // of padding. The default 255 leaves the layer showing outside the mask's rectangle.
      PsdPut32(extra, 20);
      PsdPut32(extra, mr.y);
      PsdPut32(extra, mr.x);
      PsdPut32(extra, int64_t{mr.y} + mr.height);
      PsdPut32(extra, int64_t{mr.x} + mr.width);
      extra.AddBYTE(255);
      // Both bits are negative: 1 for a mask not linked to its layer, 2 for a disabled one. An
      // unlinked, disabled mask gives 3.
      extra.AddBYTE(uint8_t((l->Prop().maskLinked ? 0 : 1) | (m->Enabled() ? 0 : 2)));
      extra.AddBYTE(0);
      extra.AddBYTE(0);
    } else {
      PsdPut32(extra, 0);
    }
    PsdPut32(extra, 0);  // no blending ranges
    CPSDMisc::SetMBLayerNameToSM(extra, l);
    CPSDMisc::SetUnicodeLayerNameToSM(extra, l, swap);
    // Only folders and dividers carry this tagged block. It marks where a group begins and ends;
    // without it readers would see them as ordinary empty layers.
    if (l == nullptr || l->IsFolder()) {
      extra.Add("8BIMlsct");
      PsdPut32(extra, 4);
      PsdPut32(extra, l == nullptr ? kPsdDivider : l->OpenFolder() ? kPsdFolderOpen : kPsdFolderClosed);
    }
    CheckLength(extra.Length());
    PsdPut32(sm, int64_t(extra.Length()));
    sm.Add(extra.Buffer(), extra.Length());
    f.Write(sm.Buffer(), int64_t(sm.Length()));
    records.push_back(rec);
  }

  // Channel image data, record by record; each length is patched in once known.
  const uint8_t code[2] = {0, uint8_t(compress ? CPSDUtil::kRLE : CPSDUtil::kRaw)};
  PsdTile32 composite;
  // The format puts all channel data after the last record, in record order, so this must walk the
  // same list. The one composite image is refilled for each layer that needs it.
  for (const PsdRecord& rec : records) {
    const CDizovLayer* l = rec.layer;
    const TBpp32 color = l == nullptr ? TBpp32{}
                         : forceBlackWhite ? engine->IgnoredColor(l->Color())
                                           : l->Color();
    if (rec.source == TPsdSource::kComposite) PsdComposite(l, composite);
    const int channels = rec.mask ? 5 : 4;
    for (int k = 0; k < channels; ++k) {
      // Each channel starts with its own compression code, and the stored length counts those two
      // bytes. A divider has no pixels, so its channels consist of the code alone and have length
      // 2.
      f.Write(code, 2);
      int64_t n = 0;
      if (k == 4) {
        n = CPSDUtil::SetChannelMask(f, l->Mask()->image, compress, rec.maskRect);
      } else {
        switch (rec.source) {
          case TPsdSource::k32:
            n = CPSDUtil::SetChannel(f, l->img32, k, compress, rec.rect);
            break;
          case TPsdSource::k64:
            n = CPSDUtil::SetChannel(f, l->img64, k, compress, rec.rect);
            break;
          case TPsdSource::k8:
            n = CPSDUtil::SetChannel(f, l->img8, color, k, compress, rec.rect);
            break;
          case TPsdSource::k1:
          case TPsdSource::kHalftone:
            n = CPSDUtil::SetChannel(f, l->img1, color, k, compress, rec.rect);
            break;
          case TPsdSource::kComposite:
            n = CPSDUtil::SetChannel(f, composite, k, compress, rec.rect);
            break;
          case TPsdSource::kNone:
            break;
        }
      }
      // A negative result means the channel could not be stored. Writing carries on with a length
      // of zero so that the folder clean-up below and the restoring in Save still run; tooLong_
      // makes the export fail at the end.
      if (n < 0) {
        tooLong_ = true;
        n = 0;
      }
      CheckLength(uint64_t(n) + 2);
      PsdPatch32(f, rec.lengths + k * kPsdChannelEntry, uint32_t(n + 2));
    }
  }
  composite.Free();

  // The layer info is padded to an even length, counted in both lengths, so that the global
  // mask field that follows starts on an even offset.
  int64_t info = f.Pos() - (sectionAt + 8);
  if (info % 2 != 0) {
    const uint8_t zero = 0;
    f.Write(&zero, 1);
    ++info;
  }
  const uint8_t globalMask[4] = {};
  f.Write(globalMask, 4);
  // Adds the 4-byte layer info length field and the 4-byte global mask length, but not the
  // section's own length field. Layer info of 1001 bytes is padded to 1002 and gives a section of
  // 1010.
  const int64_t section = info + 8;
  CheckLength(uint64_t(section));
  PsdPatch32(f, sectionAt, uint32_t(section));
  PsdPatch32(f, sectionAt + 4, uint32_t(info));

  for (CDizovLayer* l : layers) {
    if (l->IsFolder()) l->img32.Clear();
  }
}

void CSavePSD::WriteMergedImage(CDizovEngine* engine, TProgressCallback callback) {
  CImage32 slice(width, kPsdSlice);
  CRasterizeOption option;
  option.SetBGColor(engine);
  int current = -1;
  const int64_t total = int64_t{height} * 4;
  const bool ok = PsdWritePlanes(File(), 4, height, width, compress, [&](int channel, int y, uint8_t* out) {
    // A number unique to each channel and slice, so a slice is composited once per channel and
    // kept for its rows. At height 300 there are 3 slices, and channel 1, row 130 gives 1 * 3 + 1
    // = 4. Planes are written one after another, so the document is rasterized four times, in
    // exchange for holding only 128 rows in memory.
    const int key = channel * ((height + kPsdSlice - 1) / kPsdSlice) + y / kPsdSlice;
    if (key != current) {
      current = key;
      const int64_t k = int64_t{channel} * height + y + 1;
      CallbackStep(callback, int(double(k) / double(total) * 100.0), 100);
      // The buffer is reused, so the previous slice has to be wiped before compositing.
      slice.Fill(TBpp32{});
      engine->Raster()->RasterizeSlice(&slice, nullptr, &option, y / kPsdSlice, 0);
    }
    const TBpp32* p = slice.PixelAddress(0, y % kPsdSlice);
    for (int x = 0; x < width; ++x) out[x] = PsdChannelByte(p[x], channel);
  });
  if (!ok) tooLong_ = true;
}

void CSavePSD::WriteSingleLayer(CDizovEngine* engine, TProgressCallback callback) {
  const CDizovLayer* l = engine->LayerAt(0);
  if (l == nullptr) return;
  auto report = [&](int y) {
    // Reports the row within the current plane, so progress starts again at zero for each channel.
    if (y % kPsdSlice == 0) CallbackStep(callback, y, height);
  };
  bool ok = true;
  if (l->Is8Bpp()) {
    ok = PsdWritePlanes(File(), 1, height, width, compress, [&](int, int y, uint8_t* out) {
      report(y);
      // The layer stores density and the file brightness, hence the inversion: density 255 becomes
      // 0, black, and 0 becomes 255, white.
      PsdReadRow(l->img8, y, width, out, [](TBpp8 p) { return uint8_t(255 - p.v); }, 255);
    });
  } else if (l->Is1Bpp()) {
    // Eight pixels to a byte, rounded up: a width of 10 takes 2 bytes. PsdWritePlanes is given
    // this byte count as the row length.
    const int bytes = (width + 7) / 8;
    ok = PsdWritePlanes(File(), 1, height, bytes, compress, [&](int, int y, uint8_t* out) {
      report(y);
      PsdReadBits(l->img1, y, width, out);
      for (int i = 0; i < bytes; ++i) CBitOp::UpsideDown8(out + i);
    });
  } else if (l->Is64Bpp()) {
    const int channels = opaque ? 3 : 4;
    ok = PsdWritePlanes(File(), channels, height, width, compress, [&](int channel, int y, uint8_t* out) {
      report(y);
      PsdReadRow(l->img64, y, width, out,
                 [channel](TBpp64 p) { return uint8_t(PsdChannelWord(p, channel) >> 8); }, 0);
    });
  } else {
    // Text and pen layers also end up here, read from img32.
    const int channels = l->Is32Bpp() && opaque ? 3 : 4;
    ok = PsdWritePlanes(File(), channels, height, width, compress, [&](int channel, int y, uint8_t* out) {
      report(y);
      PsdReadRow(l->img32, y, width, out, [channel](TBpp32 p) { return PsdChannelByte(p, channel); }, 0);
    });
  }
  if (!ok) tooLong_ = true;
}

bool CSavePSD::Save(std::wstring path, CDizovEngine* engine, CImage32* thumb,
                    TPSDThumbEncoder encoder, TProgressCallback callback) {
  if (engine == nullptr) return false;
  tooLong_ = false;
  width = engine->Width();
  height = engine->Height();
  const CDizovLayer* only = engine->LayerNum() == 1 ? engine->LayerAt(0) : nullptr;
  // A lone layer of a kind the single-layer form has no pixels for goes out layered.
  layered = CheckSaveAsLayerIncludedPSD(engine) || only == nullptr || !PsdSingleSource(only);

  // The current and selected layers, by id, to be restored after the paper layer.
  const CDizovLayer* current = engine->ActiveLayer();
  // IDs are kept rather than indices because inserting the paper layer at the bottom shifts every
  // index by one.
  const int currentId = current != nullptr ? current->ID() : -1;
  std::vector<int> selectedIds;
  for (int i : engine->GetActiveSelected()) {
    if (const CDizovLayer* s = engine->LayerAt(i); s != nullptr && s != current) selectedIds.push_back(s->ID());
  }
  bool paper = false;
  if (layered && !engine->checkerBG) {
    if (engine->AddLayerForPSD(engine->bgColor) == nullptr) return false;
    paper = true;
    engine->SetActive(0);
  }
  layers.clear();
  for (int i = 0; i < engine->LayerNum(); ++i) {
    CDizovLayer* l = engine->LayerAt(i);
    // Layers for which Masking() holds get no record of their own.
    if (!l->Masking()) layers.push_back(l);
  }
  SetDivider(engine);

  auto restore = [&] {
    // The paper layer has to go first, so that the indices looked up below are those of the
    // restored document. Selected layers that can no longer be found are skipped.
    if (paper) engine->RemoveLayer(0);
    engine->SetActiveByID(currentId);
    std::vector<int> again;
    for (int id : selectedIds) {
      const int i = engine->FindLayerIndexByID(id);
      if (i >= 0) again.push_back(i);
    }
    engine->AddSelected(again);
  };
  if (!replace_.Open(path)) {
    restore();
    return false;
  }
  const bool swap = CPSDUtil::SwapEndian();
  WriteHeader(engine, swap);
  WriteColorModeData();
  WriteImageResources(engine, thumb, encoder, swap);
  if (layered) {
    WriteLayerAndMask(engine, callback, swap);
  } else {
    // The single-layer form has an empty layer section, but its length field must still be
    // present.
    const uint8_t empty[4] = {};
    File().Write(empty, 4);
  }
  // One code covers all planes of the merged image, unlike the layer channels, which each have
  // their own.
  const uint8_t code[2] = {0, uint8_t(compress ? CPSDUtil::kRLE : CPSDUtil::kRaw)};
  File().Write(code, 2);
  if (layered) {
    WriteMergedImage(engine, callback);
  } else {
    WriteSingleLayer(engine, callback);
  }
  restore();
  engine->ClearCache();
  // Write errors are not checked step by step but collected until here. Abandoning leaves the file
  // already at the path as it was; only Commit replaces it.
  if (tooLong_ || File().WriteFailed()) {
    replace_.Abandon();
    return false;
  }
  return replace_.Commit();
}

}  // namespace kelm
