/*
 * Answers what the stroke code asks of a brush: how large a dab is, how far apart dabs lie, what
 * density a colour paints and which features the brush's kind has. The size queries read response
 * tables held by the unified sub-strokes, which Activate builds and Deactivate releases; without a
 * pressure table they fall back to a straight line. Sub-stroke 0 also holds the pressure switches
 * of the brush as a whole. Several kind tests compare ranges of type, so they rely on the numeric
 * order of the kinds.
 */
#include "kelm/stroke/brush_info.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blend_mode.h"

namespace kelm {

namespace {

// Brushes are also built on the stroke worker, so the counter is atomic.
std::atomic<int32_t> gUniqueId{0};

// The position in this array is the index shown to the user interface, so reordering changes what
// a given index means. Modes 6 and 16 have no entry.
constexpr TBlendMode kBlendList[] = {
    TBlendMode(1),  TBlendMode(2),  TBlendMode(3),  TBlendMode(4),  TBlendMode(5),
    TBlendMode(7),  TBlendMode(8),  TBlendMode(9),  TBlendMode(10), TBlendMode(11),
    TBlendMode(12), TBlendMode(13), TBlendMode(14), TBlendMode(15), TBlendMode(17),
    TBlendMode(18), TBlendMode(19), TBlendMode(20), TBlendMode(21), TBlendMode(22),
    TBlendMode(23), TBlendMode(24)};
constexpr int kBlendListNum = int(std::size(kBlendList));
// Lacks mode 4 as well, so later entries sit one place lower: mode 5 is at index 4 above but at 3
// here.
constexpr TBlendMode kBlendListFA[] = {
    TBlendMode(1),  TBlendMode(2),  TBlendMode(3),  TBlendMode(5),  TBlendMode(7),  TBlendMode(8),
    TBlendMode(9),  TBlendMode(10), TBlendMode(11), TBlendMode(12), TBlendMode(13), TBlendMode(14),
    TBlendMode(15), TBlendMode(17), TBlendMode(18), TBlendMode(19), TBlendMode(20), TBlendMode(21),
    TBlendMode(22), TBlendMode(23), TBlendMode(24)};
constexpr int kBlendListFANum = int(std::size(kBlendListFA));

constexpr int P = CBrushInputControl::INPUT_PRESSURE;
constexpr int V = CBrushInputControl::INPUT_SPEED;

}  // namespace

CBrushInfo::CBrushInfo() : uniqueId(NextUniqueID()) { postProcess.SetFadeInOutPreset(); }

// fetch_add returns the value before the increment, which is why PeekUniqueID sees the number
// handed out next. Relaxed order is enough because only uniqueness matters and no other data is
// published through the counter.
int32_t CBrushInfo::NextUniqueID() { return gUniqueId.fetch_add(1, std::memory_order_relaxed); }
int32_t CBrushInfo::PeekUniqueID() { return gUniqueId.load(std::memory_order_relaxed); }
void CBrushInfo::UpdateUniqueID() { uniqueId = NextUniqueID(); }

// Resets the brush-wide settings under a new identity. The unified description is not reset, and
// of the property rows only the count is.
void CBrushInfo::Initialize() {
  UpdateUniqueID();
  type = BRUSH_PEN;
  property.num = 0;
  name = L"NONAME";
  group = -1;
  blend = BLEND_NORMAL;
  size = baseSize = 10.0;
  sizeMin = 0.0;
  opacity = 1.0;
  control = 1.0;
  correction = -1;
  gammaSize = gammaOpacity = 1.0;
  activated = false;
  postProcess.enabled = false;
  postProcess.SetFadeInOutPreset();
}

// ---- Size, opacity and curves ----

void CBrushInfo::SetSize(double s, bool base) {
  size = std::clamp(s, kSizeMin, kSizeMax);
  // A temporary size leaves baseSize as it was, so the brush's own size can still be read from
  // there.
  if (base) baseSize = size;
}

void CBrushInfo::SetSizeTemp(double s) { SetSize(s, false); }
void CBrushInfo::SetSizeMin(double m) { sizeMin = std::clamp(m, 0.0, 1.0); }

// Brings both sizes into range after they were stored unchecked, as SetStatus does.
void CBrushInfo::ForceSize() {
  size = std::clamp(size, kSizeMin, kSizeMax);
  baseSize = std::clamp(baseSize, kSizeMin, kSizeMax);
}

void CBrushInfo::SetStatus(double s, bool pressureSize, bool pressureOpacity, double minimum) {
  size = baseSize = s;
  sizeMin = minimum;
  unified.stroke[0].sizeControl.enabled[P] = pressureSize;
  unified.stroke[0].opacityControl.enabled[P] = pressureOpacity;
}

bool CBrushInfo::PressureSize() const { return unified.stroke[0].sizeControl.enabled[P]; }
bool CBrushInfo::PressureOpacity() const { return unified.stroke[0].opacityControl.enabled[P]; }

// sizeMin is a fraction of s, and only the rest responds to input. With s = 100 and sizeMin = 0.2,
// m is 20 and r is 80: pressure 0.5 gives 60 without a table, and a table value of 0.25 gives 40.
double CBrushInfo::Size(double s, double pressure) const {
  const CBrushInputControl& c = unified.stroke[0].sizeControl;
  if (!c.enabled[P] && !c.enabled[V]) return s;
  const double m = sizeMin * s, r = s - m;
  double f = 1;
  if (c.enabled[P]) {
    // This return also skips the speed factor below. With a table, pressure outside 0..1 leaves f
    // at 1, the full size.
    if (!c.Built(P)) return r * pressure + m;
    if (pressure >= 0 && pressure <= 1) f = c.Value(P, pressure);
  }
  // No speed is passed in, so the middle of the speed curve stands for it.
  if (c.enabled[V] && c.Built(V)) f *= c.Value(V, 0.5);
  return r * f + m;
}

// Same calculation as Size, but for a chosen sub-stroke and with the dab's real speed. Speed
// outside 0..1 is ignored rather than clamped.
double CBrushInfo::SizeU(int i, double s, double pressure, double speed) const {
  const CBrushInputControl& c = unified.stroke[size_t(std::clamp(i, 0, 2))].sizeControl;
  if (!c.enabled[P] && !c.enabled[V]) return s;
  const double m = sizeMin * s, r = s - m;
  double f = 1;
  if (c.enabled[P]) {
    if (!c.Built(P)) return r * pressure + m;
    if (pressure >= 0 && pressure <= 1) f = c.Value(P, pressure);
  }
  if (c.enabled[V] && speed >= 0 && speed <= 1 && c.Built(V)) f *= c.Value(V, speed);
  return r * f + m;
}

double CBrushInfo::SizeU(int i) const {
  const CBrushInputControl& c = unified.stroke[size_t(std::clamp(i, 0, 2))].sizeControl;
  const double s = size;
  if (!c.enabled[P] && !c.enabled[V]) return s;
  // Without a pressure table the response is linear, and at full pressure r * 1 + m is s itself.
  if (c.enabled[P] && !c.Built(P)) return s;
  const double m = sizeMin * s, r = s - m;
  double f = c.enabled[P] ? c.Value(P, 1.0) : 1.0;
  if (c.enabled[V] && c.Built(V)) f *= c.Value(V, 0.5);
  return r * f + m;
}

double CBrushInfo::Power(double x, double e) {
  // std::pow of a negative base with a fractional exponent gives NaN, which would spread into
  // sizes and opacities.
  if (x < 0) return 0;
  if (e == 1.0) return x;
  return std::pow(x, e);
}

// The gradient tables are made from the two colours passed in, at both 8 and 16 bits per channel.
void CBrushInfo::Activate(TBpp32 fore, TBpp32 back) {
  for (CBrushUnifiedStroke& s : unified.stroke) {
    s.grad.Make(&s.gradMap8, fore, back);
    s.grad.Make(&s.gradMap16, fore, back);
    for (CBrushInputControl* c : s.Controls()) c->Activate();
  }
  activated = true;
}

void CBrushInfo::Deactivate() {
  if (!activated) return;
  for (CBrushUnifiedStroke& s : unified.stroke) {
    for (CBrushInputControl* c : s.Controls()) c->Deactivate();
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<TBpp32>().swap(s.gradMap8.colors);
    std::vector<TBpp64>().swap(s.gradMap16.colors);
  }
  activated = false;
}

// ---- Kind-dependent switches ----

bool CBrushInfo::SoftEdgeEnabled() const {
  return type == BRUSH_WC || type == BRUSH_ERASE || type == BRUSH_MIX || type == BRUSH_PATTERN ||
         type == BRUSH_UNIFIED;
}

bool CBrushInfo::DitherEnabled() const {
  return (type >= BRUSH_PEN && type <= BRUSH_EDGE2) || type == BRUSH_MIX || type == BRUSH_STAMP ||
         type == BRUSH_UNIFIED || type == BRUSH_LIQUIFY;
}

bool CBrushInfo::ExtendType(int sub) const {
  switch (type) {
    case BRUSH_AIR:
    case BRUSH_BLUR:
    case BRUSH_FINGER:
    case BRUSH_LIQUIFY: return true;
    case BRUSH_WC:
    case BRUSH_ERASE:
    case BRUSH_PATTERN: return FirstTip(sub).softEdge;
    case BRUSH_UNIFIED: return FirstTip(sub).softEdge && FirstTip(sub).softEdgeType == 0;
    default: return false;
  }
}

// The opacity test is exact, so even 0.999 turns edge keeping off.
bool CBrushInfo::CanKeepEdge() const { return TypeEdge() && !PressureOpacity() && opacity == 1.0; }

bool CBrushInfo::UseBitmapFile() const {
  return (type >= BRUSH_BITMAP && type <= BRUSH_SCATTER_MIX) || type == BRUSH_PATTERN ||
         type == BRUSH_ROLLER || type == BRUSH_UNIFIED;
}

bool CBrushInfo::UseTextureFile() const {
  return (type >= BRUSH_PEN && type <= BRUSH_ERASE) ||
         (type >= BRUSH_BITMAP && type <= BRUSH_SCATTER_WC) || type == BRUSH_UNIFIED;
}

bool CBrushInfo::UseWC() const {
  return type == BRUSH_WC || type == BRUSH_BITMAP_WC || type == BRUSH_SCATTER_WC ||
         type == BRUSH_UNIFIED;
}

bool CBrushInfo::Fading() const {
  if (type == BRUSH_AIR || type == BRUSH_WC) return true;
  // FirstTip without an argument means sub-stroke 0; soft tips in the other two do not count.
  return (type == BRUSH_ERASE || type == BRUSH_UNIFIED) && FirstTip().softEdge;
}

bool CBrushInfo::BlendEnabled() const {
  switch (type) {
    case BRUSH_ERASE:
    case BRUSH_BLUR:
    case BRUSH_FINGER:
    case BRUSH_MIX:
    case BRUSH_SCATTER_MIX: return false;
    case BRUSH_UNIFIED: return !unified.DestLayer();
    default: return true;
  }
}

bool CBrushInfo::ApplyColor() const {
  // The row that matters differs by kind, so these indices must match the order in which each
  // kind's setter lays out its rows.
  const auto& v = property.value;
  return (type == BRUSH_ROLLER && v[0] > 0) || (type == BRUSH_SCATTER && v[6] > 0) ||
         (type == BRUSH_BITMAP && v[4] > 0);
}

bool CBrushInfo::TypeEraseThrough() const {
  if (type == BRUSH_UNIFIED) return unified.eraser && unified.eraseThrough;
  return type == BRUSH_ERASE && property.value[0] == 1;
}

bool CBrushInfo::DrawScatter(int sub) const {
  if (TypeScatter()) return true;
  return type == BRUSH_UNIFIED && unified.stroke[size_t(std::clamp(sub, 0, 2))].DrawNormalScatter();
}

bool CBrushInfo::DrawRoller() const {
  if (type == BRUSH_ROLLER) return true;
  if (type != BRUSH_UNIFIED) return false;
  // One enabled roller sub-stroke is enough, whereas DrawScatter asks about a single sub-stroke.
  for (const CBrushUnifiedStroke& s : unified.stroke) {
    if (s.Enabled() && s.DrawRoller()) return true;
  }
  return false;
}

// ---- Files ----

std::wstring CBrushInfo::FileNameString() const {
  // The names are joined without a separator, so the result cannot be split back into files.
  return FirstTip().file + unified.stroke[0].textureFile + property.scriptFile;
}

std::vector<std::wstring> CBrushInfo::MaterialFiles() const {
  std::vector<std::wstring> out;
  const int n = unified.StrokeNum();
  for (int i = 0; i < n; ++i) {
    for (const CBrushUnifiedTip& t : unified.stroke[size_t(i)].tips) {
      // Outside the unified kind every tip is listed whatever its type. Repeated names stay in the
      // list, and empty ones are not filtered as they are in TextureFiles.
      if (!IsUnified() || t.TypeBmp()) out.push_back(t.file);
    }
  }
  return out;
}

std::vector<std::wstring> CBrushInfo::TextureFiles() const {
  std::vector<std::wstring> out;
  const int n = unified.StrokeNum();
  for (int i = 0; i < n; ++i) {
    if (!unified.stroke[size_t(i)].textureFile.empty()) {
      out.push_back(unified.stroke[size_t(i)].textureFile);
    }
  }
  return out;
}

bool CBrushInfo::MaterialUsing(const std::wstring& file) const {
  const std::vector<std::wstring> files = MaterialFiles();
  return std::find(files.begin(), files.end(), file) != files.end();
}

bool CBrushInfo::TextureUsing(const std::wstring& file) const {
  const std::vector<std::wstring> files = TextureFiles();
  return std::find(files.begin(), files.end(), file) != files.end();
}

// ---- Static ----

double CBrushInfo::GetUpdateStep(const CBrushInfo* brush, TBrushType type, int sub) {
  // The kind comes from the type argument, not from brush->type. The brush is read only for the
  // eraser, the two bitmap kinds and the unified kind, so those need a non-null pointer.
  switch (type) {
    case BRUSH_AIR:
    case BRUSH_WC:
    case BRUSH_STAMP:
    case BRUSH_PATTERN:
    case BRUSH_ROLLER: return 0.15;
    case BRUSH_ERASE: return brush->FirstTip().softEdge ? 0.15 : 0.1;
    case BRUSH_BLUR: return 0.2;
    case BRUSH_FINGER:
    case BRUSH_LIQUIFY: return 0.05;
    case BRUSH_PROGRAM: return 0.01;
    case BRUSH_BITMAP:
    // The first row is a percentage: 25 gives a step of 0.5. Dividing by 100.0 keeps the fraction
    // that integer division would drop.
    case BRUSH_BITMAP_WC: return brush->property.value[0] / 100.0 * 2;
    case BRUSH_SCATTER:
    case BRUSH_SCATTER_WC: return 0.02;
    case BRUSH_UNIFIED: {
      const CBrushUnifiedStroke& s = brush->unified.stroke[size_t(std::clamp(sub, 0, 2))];
      // The roller test comes first, so it wins over scatter, and only a stroke that is neither
      // uses its own interval.
      if (s.DrawRoller()) return 0.1;
      if (s.DrawNormalScatter()) return 0.02;
      return s.interval * 2;
    }
    default: return 0.1;
  }
}

int CBrushInfo::Color16(TBpp32 c) {
  const int y = ARGB2Y2(c);
  // Grey 0 gives -1 instead of the 65280 the formula would yield; stored in an unsigned 16-bit
  // value that is 65535, full density. Grey 1 gives 65024.
  return y == 0 ? -1 : (255 - y) * 256;
}

int CBrushInfo::Color8(TBpp32 c) { return 255 - ARGB2Y2(c); }
bool CBrushInfo::Color1(TBpp32 c) { return ARGB2Y2(c) < 128; }

namespace {

// Pass-through takes index 0 and shifts the rest up by one: mode 7 is at 5 in kBlendList and
// becomes 6. An unlisted mode falls back to the first listed one, which is then index 1.
int BlendListIndex(const TBlendMode* list, int n, TBlendMode mode, bool passThrough) {
  if (passThrough && mode == TBlendMode(0)) return 0;
  int pos = 0;
  for (int i = 0; i < n; ++i) {
    if (list[i] == mode) {
      pos = i;
      break;
    }
  }
  return passThrough ? pos + 1 : pos;
}

// Undoes the shift: with pass-through, index 6 becomes 5 and gives mode 7 from kBlendList again.
// The range check comes after the decrement, so negative indices also end at normal.
TBlendMode BlendListMode(const TBlendMode* list, int n, int index, bool passThrough) {
  if (passThrough) {
    if (index == 0) return TBlendMode(0);
    --index;
  }
  return index >= 0 && index < n ? list[index] : BLEND_NORMAL;
}

}  // namespace

int CBrushInfo::BlendToListIndex(TBlendMode mode, bool passThrough) {
  return BlendListIndex(kBlendList, kBlendListNum, mode, passThrough);
}

TBlendMode CBrushInfo::ListIndexToBlend(int index, bool passThrough) {
  return BlendListMode(kBlendList, kBlendListNum, index, passThrough);
}

// Indices of the two lists must not be mixed: index 4 is mode 7 here but mode 5 in
// ListIndexToBlend.
int CBrushInfo::Blend2IndexFA(TBlendMode mode, bool passThrough) {
  return BlendListIndex(kBlendListFA, kBlendListFANum, mode, passThrough);
}

TBlendMode CBrushInfo::Index2BlendFA(int index, bool passThrough) {
  return BlendListMode(kBlendListFA, kBlendListFANum, index, passThrough);
}

}  // namespace kelm
