/*
 * Renders a list of colour anchors into a full lookup table and holds the edits on that list. Both
 * Make overloads forward to MakeTable, which walks neighbouring anchors, resolves the two end
 * colours, shapes the position with Interpolate, mixes the channels and stores the entry; what
 * differs between 8 and 16 bits per channel sits in Depth. Repeats are folded in last, from the
 * finished ramp. Nothing here sorts: list order decides which anchors form a segment, so anchors
 * must stand in ascending position. Edits touch the working property and anchors, while
 * SetAsDefault and Revert copy them to and from the saved pair.
 */
#include "kelm/fill/grad_map_maker.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "kelm/fill/grad_map_table.h"

namespace kelm {

namespace {

using Anchor = CGradMapMaker::Anchor;

// Anchor positions and opacities come from gradient files. A position outside 0..1 would index
// past the table and an opacity outside 0..1 would overflow its channel, so both are held in
// 0..1, NaN counting as 0.
double Unit(double v) { return v > 0 ? (v < 1 ? v : 1.0) : 0.0; }

// Truncates, so 0.5 gives 32767, and only a position of 1 or more reaches 65535.
int Index(double position) { return int(Unit(position) * 65535.0); }

// A colour in signed channels, so that differences between two of them are plain ints.
struct Rgba {
  // Word and Pack fill their results by position, so this order must match the braces there.
  int b = 0, g = 0, r = 0, a = 0;
};

// What the rendering needs to know about a channel depth. The primary template has no body, so a
// table of another pixel type fails to compile.
template <class P>
struct Depth;

template <>
struct Depth<TBpp32> {
  using Entry = uint8_t;
  static constexpr int kMask = 255;

  static constexpr double kFull = 255.0;
  static constexpr int kWiden = 1;  // an 8-bit channel in this depth

  static Rgba Word(TBpp32 w) { return {w.b, w.g, w.r, w.a}; }
  // out[(in[c0] + (int)((in[c1] - in[c0]) t)) & 255]
  static int Lookup(const Entry* in, const Entry* out, int c0, int c1, double t) {
    // The entries promote to int, so a falling pair gives a negative difference. The mask keeps
    // the index inside the 256 entries of out.
    return out[(in[c0] + int((in[c1] - in[c0]) * t)) & kMask];
  }
  // The casts lose nothing: with t in 0..1 a mixed channel stays between its two ends, and a
  // looked-up one is already a byte.
  static TBpp32 Pack(const Rgba& c) {
    return TBpp32{uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), uint8_t(c.a)};
  }
  static TBpp32 Grey(int v) { return TBpp32{uint8_t(v), uint8_t(v), uint8_t(v), 255}; }
  static TBpp32 Stored(TBpp32 w) { return w; }
};

template <>
struct Depth<TBpp64> {
  using Entry = uint64_t;
  static constexpr int kMask = 65535;

  static constexpr double kFull = 65535.0;
  static constexpr int kWiden = 257;  // an 8-bit channel in this depth

  static Rgba Word(TBpp32 w) {
    const TBpp64 c = Bpp64(w);
    return {c.b, c.g, c.r, c.a};
  }
  // The low 16 bits of out[(in[c0] + (in[c1] - in[c0]) t) & 65535], the difference signed. The
  // sum wraps in unsigned 64 bits, where the table's owner may have put any value.
  static int Lookup(const Entry* in, const Entry* out, int c0, int c1, double t) {
    // The subtraction wraps in unsigned arithmetic and the cast brings the sign back: from 1000 to
    // 400 it gives -600, which at t = 0.5 adds -300 and lands on index 700.
    const int64_t d = int64_t(in[c1] - in[c0]);
    const uint64_t i = in[c0] + uint64_t(int64_t(double(d) * t));
    return int(out[i & uint64_t{kMask}] & uint64_t{kMask});
  }
  static TBpp64 Pack(const Rgba& c) {
    return TBpp64{uint16_t(c.b), uint16_t(c.g), uint16_t(c.r), uint16_t(c.a)};
  }
  static TBpp64 Grey(int v) {
    return TBpp64{uint16_t(v), uint16_t(v), uint16_t(v), uint16_t(65535)};
  }
  static TBpp64 Stored(TBpp32 w) { return Bpp64(w); }
};

// The colour an anchor stands for: fore and bg take the given colour with the anchor's opacity
// as alpha; spec its own colour, alpha scaled by the opacity; any other its own word.
template <class P>
Rgba Resolve(const Anchor& a, TBpp32 fore, TBpp32 bg) {
  using D = Depth<P>;
  // The alpha of the given colour is dropped here; an opacity of 0.5 gives 127 in 8 bits and 32767
  // in 16.
  if (a.colorType == CGradMapMaker::fore || a.colorType == CGradMapMaker::bg) {
    Rgba c = D::Word(a.colorType == CGradMapMaker::fore ? fore : bg);
    c.a = int(Unit(a.alpha) * D::kFull);
    return c;
  }
  Rgba c = D::Word(a.color);
  // The own alpha is widened before scaling, as 255 * 257 = 65535. An alpha of 128 at opacity 0.5
  // gives 64 in 8 bits and 16448 in 16.
  if (a.colorType == CGradMapMaker::spec) c.a = int(a.color.a * D::kWiden * Unit(a.alpha));
  return c;
}

// c0 + (int)((c1 - c0) t), or through the tables.
template <class P>
Rgba Mix(const Rgba& c0, const Rgba& c1, double t, const typename Depth<P>::Entry* in,
         const typename Depth<P>::Entry* out) {
  Rgba c;
  // Alpha is interpolated directly even when tables are given. Truncation goes towards zero, so a
  // step leans to c0: 10 to 0 at t = 0.25 gives 10 - 2 = 8.
  c.a = c0.a + int((c1.a - c0.a) * t);
  if (in != nullptr && out != nullptr) {
    c.r = Depth<P>::Lookup(in, out, c0.r, c1.r, t);
    c.g = Depth<P>::Lookup(in, out, c0.g, c1.g, t);
    c.b = Depth<P>::Lookup(in, out, c0.b, c1.b, t);
  } else {
    c.r = c0.r + int((c1.r - c0.r) * t);
    c.g = c0.g + int((c1.g - c0.g) * t);
    c.b = c0.b + int((c1.b - c0.b) * t);
  }
  return c;
}

// The hue shift comes after the mix and the out table, so it turns the final colour rather than
// the anchors.
template <class P>
P Entry(const Rgba& c, int hue) {
  if constexpr (std::is_same_v<P, TBpp32>) {
    const TBpp32 e = Depth<P>::Pack(c);
    return hue != 0 ? GradMapHueShift(e, hue) : e;
  } else {
    (void)hue;
    return Depth<P>::Pack(c);
  }
}

// r copies of the first 65535 entries sampled every r-th entry; the tail past r * per stays.
template <class P>
void Fold(std::vector<P>& table, int repeat) {
  // A repeat of 3 gives 21845 entries per copy and leaves entry 65535 alone; 32 gives 2047 per
  // copy and leaves the last 32 entries.
  const int r = std::clamp(repeat, 1, 32);
  if (r < 2) return;
  // The source has to be a copy: the second ramp reads entries that the first has already
  // overwritten.
  const std::vector<P> copy(table.begin(), table.begin() + 65535);
  const int per = 65535 / r;
  for (int p = 0; p < r; ++p) {
    for (int k = 0; k < per; ++k) table[size_t(p * per + k)] = copy[size_t(k * r)];
  }
}

template <class P>
void MakeTable(const CGradMapMaker& m, CGradMap<P>* map, TBpp32 fore, TBpp32 bg,
               const typename Depth<P>::Entry* in, const typename Depth<P>::Entry* out) {
  if (map == nullptr) return;
  std::vector<P>& table = map->colors;
  const std::vector<Anchor>& anchors = m.Anchors();
  const int hue = m.GetHue();
  // A table of another size would be overrun (or left short): it is always made whole.
  if (table.size() != size_t(kGradMapSize)) table.assign(size_t(kGradMapSize), P{});

  // Without two anchors there is no segment, so a grey ramp stands in and the given colours and
  // channel tables go unused. With a maximum of 255, entry 32768 is 127 and the last entry is 254.
  if (anchors.size() < 2) {
    const double max = double(std::min<uint64_t>(map->maxValue, CGradMap<P>::kMaxValue));
    for (int i = 0; i < kGradMapSize; ++i) {
      table[size_t(i)] = Depth<P>::Grey(int(max * (i / 65536.0)));
    }
    Fold(table, m.GetRepeat());
    return;
  }

  int lastWritten = -1;
  for (size_t k = 0; k + 1 < anchors.size(); ++k) {
    const int s = Index(anchors[k].position);
    const int e = Index(anchors[k + 1].position);
    const int n = e - s;
    // Two anchors at one index make a hard edge: the segment is empty and the next one starts
    // there with its own colour. A pair in descending order is skipped too, which also keeps n
    // from dividing by zero.
    if (n <= 0) continue;
    const Rgba c0 = Resolve<P>(anchors[k], fore, bg);
    const Rgba c1 = Resolve<P>(anchors[k + 1], fore, bg);
    // The range is half open, since entry e belongs to the next segment. With anchors at 0 and 1,
    // n is 65535 and entries 0..65534 are written.
    for (int j = 0; j < n; ++j) {
      double t = double(j) / n;
      // The curve belongs to the anchor that starts the segment; the last anchor's curve is not
      // read.
      m.Interpolate(anchors[k], t);
      table[size_t(s + j)] = Entry<P>(Mix<P>(c0, c1, t, in, out), hue);
    }
    lastWritten = e - 1;
  }
  const int first = Index(anchors.front().position);
  for (int i = 0; i < first; ++i) table[size_t(i)] = Depth<P>::Stored(anchors.front().color);
  if (lastWritten >= 0) {
    const P last = table[size_t(lastWritten)];
    // Extends the last computed colour to the end. Even with the last anchor at 1 this is needed,
    // because entry 65535 lies outside the half-open segment.
    std::fill(table.begin() + lastWritten, table.end(), last);
  } else {
    // No segment of positive length: the rest takes the last anchor's colour, computed like any
    // other entry, instead of whatever the table held.
    const Rgba c = Resolve<P>(anchors.back(), fore, bg);
    std::fill(table.begin() + first, table.end(), Entry<P>(Mix<P>(c, c, 0.0, in, out), hue));
  }
  Fold(table, m.GetRepeat());
}

}  // namespace

// Covers the whole Property, so a new field needs its default here and its comparison in IsSame.
void CGradMapMaker::InitProperty(Property& p) {
  p.name.clear();
  p.type = GRAD_LINEAR;
  p.spread = GRAD_PAD;
  p.aa = true;
  p.hue = 0;
  p.repeat = 1;
}

bool CGradMapMaker::IsSame(const Property& a, const Property& b) {
  return a.name == b.name && a.type == b.type && a.spread == b.spread && a.aa == b.aa &&
         a.hue == b.hue && a.repeat == b.repeat;
}

// Exact comparison means that a NaN position or opacity differs even from itself, which would make
// Changed report true right after a save.
bool CGradMapMaker::IsSame(const Anchor& a, const Anchor& b) {
  return a.position == b.position && a.colorType == b.colorType && a.color == b.color &&
         a.alpha == b.alpha && a.interp == b.interp;
}

// The import file name and the has-default flag also keep their values.
void CGradMapMaker::Init(const std::wstring& name, TGradType type, TGradSpread spread) {
  InitProperty(property_);
  property_.name = name;
  property_.type = type;
  property_.spread = spread;
  anchors_.clear();
}

// The pointer leads into the vector, so adding, inserting or removing anchors can leave it
// dangling; fetch it again after such an edit.
CGradMapMaker::Anchor* CGradMapMaker::GetAnchor(int i) {
  return i >= 0 && i < AnchorNum() ? &anchors_[size_t(i)] : nullptr;
}
const CGradMapMaker::Anchor* CGradMapMaker::GetAnchor(int i) const {
  return i >= 0 && i < AnchorNum() ? &anchors_[size_t(i)] : nullptr;
}
CGradMapMaker::Anchor* CGradMapMaker::GetAnchorSrc(int i) {
  return i >= 0 && i < AnchorSrcNum() ? &anchorsSrc_[size_t(i)] : nullptr;
}
const CGradMapMaker::Anchor* CGradMapMaker::GetAnchorSrc(int i) const {
  return i >= 0 && i < AnchorSrcNum() ? &anchorsSrc_[size_t(i)] : nullptr;
}

void CGradMapMaker::AddAnchor(ColorType type, double alpha, Interp interp, double position) {
  Anchor a;
  a.position = position;
  a.colorType = type;
  a.color = TBpp32::FromValue(0xFF000000u);
  a.alpha = alpha;
  a.interp = interp;
  // Appended as given, not sorted in by position.
  anchors_.push_back(a);
}

void CGradMapMaker::AddAnchor(TBpp32 color, double alpha, Interp interp, double position) {
  Anchor a;
  a.position = position;
  a.colorType = spec;
  a.color = color;
  a.alpha = alpha;
  a.interp = interp;
  anchors_.push_back(a);
}

void CGradMapMaker::AddAnchor(int index, TBpp32 foreColor, TBpp32 bgColor) {
  if (index < 0 || index + 1 >= AnchorNum()) return;
  const Anchor& a = anchors_[size_t(index)];
  const Anchor& b = anchors_[size_t(index) + 1];
  auto word = [&](const Anchor& x) {
    return x.colorType == fore ? foreColor : (x.colorType == bg ? bgColor : x.color);
  };
  const TBpp32 ca = word(a), cb = word(b);
  Anchor n;
  n.position = (a.position + b.position) * 0.5;
  n.colorType = spec;
  // The sums are taken in int, so they cannot overflow a byte: 255 and 0 give 127.
  n.color = TBpp32{uint8_t((ca.b + cb.b) >> 1), uint8_t((ca.g + cb.g) >> 1),
                   uint8_t((ca.r + cb.r) >> 1), uint8_t((ca.a + cb.a) >> 1)};
  n.alpha = (a.alpha + b.alpha) * 0.5;
  n.interp = a.interp;
  // The new anchor is complete before this call because a and b refer into the vector, and the
  // insertion invalidates them.
  anchors_.insert(anchors_.begin() + index + 1, n);
}

void CGradMapMaker::RemoveAnchor(int index) {
  if (index < 0 || index >= AnchorNum()) return;
  anchors_.erase(anchors_.begin() + index);
}

// A flat segment shows the colour of its start, and mirroring makes its other end the start. So
// that end first takes over colour, opacity and curve: flat A at 0, flat B at 0.5 and C at 1
// become B at 0, A at 0.5 and A at 1.
void CGradMapMaker::InvertAnchor() {
  std::vector<Anchor> copy = anchors_;
  for (size_t j = 1; j < anchors_.size(); ++j) {
    // Read from the untouched list, not from copy; otherwise A's colour would be passed along
    // through a run of flat anchors.
    const Anchor& before = anchors_[j - 1];
    if (before.interp != flat) continue;
    copy[j].colorType = before.colorType;
    copy[j].color = before.color;
    copy[j].alpha = before.alpha;
    copy[j].interp = flat;
  }
  anchors_.assign(copy.rbegin(), copy.rend());
  for (Anchor& a : anchors_) a.position = 1.0 - a.position;
}

void CGradMapMaker::Close(std::vector<Anchor>& list, bool save) {
  // A shorter list is left as it is, and the default is not saved either, even when save is set.
  if (list.size() < 2) return;
  list.front().position = 0.0;
  list.back().position = 1.0;
  if (list[list.size() - 2].interp == flat) list.back().color = list[list.size() - 2].color;
  if (save) SetAsDefault();
}

void CGradMapMaker::SetAsDefault() {
  propertySrc_ = property_;
  anchorsSrc_ = anchors_;
}

// Copies rather than swaps, so the default survives and can be restored again.
void CGradMapMaker::Revert() {
  property_ = propertySrc_;
  anchors_ = anchorsSrc_;
}

bool CGradMapMaker::Changed() const {
  if (!IsSame(property_, propertySrc_)) return true;
  // Equal sizes are a precondition of the loop, which indexes both lists.
  if (anchors_.size() != anchorsSrc_.size()) return true;
  for (size_t i = 0; i < anchors_.size(); ++i) {
    if (!IsSame(anchors_[i], anchorsSrc_[i])) return true;
  }
  return false;
}

std::wstring CGradMapMaker::ExportFileName() const {
  return importFileName_.empty() ? property_.name : importFileName_;
}

// Apart from flat, the curves run from 0 to 1 and pass 0.5 at the middle. At t = 0.25 smooth gives
// 0.15625, smooth50, its mean with the straight line, 0.203125, cubic 0.0625 and quint 0.015625.
void CGradMapMaker::Interpolate(const Anchor& a, double& t) const {
  switch (a.interp) {
    case flat:
      t = 0;
      break;
    case smooth50:
      t = ((3 - 2 * t) * t * t + t) * 0.5;
      break;
    case smooth:
      t = (3 - 2 * t) * t * t;
      break;
    case cubic:
      t = t < 0.5 ? 4 * t * t * t : std::pow(2 - 2 * t, 3) * -0.5 + 1;
      break;
    case quint:
      t = t < 0.5 ? 16 * t * t * t * t * t : std::pow(2 - 2 * t, 5) * -0.5 + 1;
      break;
    default:  // linear and unknown curves
      break;
  }
}

void CGradMapMaker::Make(CGradMap<TBpp32>* map, TBpp32 foreColor, TBpp32 bgColor,
                         const uint8_t* inTable, const uint8_t* outTable) const {
  MakeTable(*this, map, foreColor, bgColor, inTable, outTable);
}

void CGradMapMaker::Make(CGradMap<TBpp64>* map, TBpp32 foreColor, TBpp32 bgColor,
                         const uint64_t* inTable, const uint64_t* outTable) const {
  MakeTable(*this, map, foreColor, bgColor, inTable, outTable);
}

TBpp32 GradMapHueShift(TBpp32 c, int degrees) {
  const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
  const float v = std::max({r, g, b}), m = std::min({r, g, b}), d = v - m;
  TBpp32 o = c;
  // Black and greys have no hue, and going on would divide by zero: v is tested first for d / v,
  // and d is a divisor below.
  if (v == 0 || d / v == 0) {
    o.r = o.g = o.b = uint8_t(int(v * 255.0f));
    return o;
  }
  const float s = d / v;
  // The largest channel picks the third of the circle, the other two the offset in it. Magenta (1,
  // 0, 1) gives -1, so -60, wrapped to 300; shifted by 120 it becomes 420, then 60, which is
  // yellow.
  float h = r == v ? (g - b) / d : (g == v ? (b - r) / d + 2 : (r - g) / d + 4);
  h = h * 60;
  if (h < 0) h += 360;
  float h2 = float(degrees) + h;
  // One subtraction is enough for shifts of 0..359, whose sum with h stays below 720.
  if (h2 >= 360) h2 -= 360;
  // A hue of exactly 360 (reachable only from shifts beyond 359) is hue 0: sector 0 with f = 0,
  // where f = 6 would lift a channel far past 255.
  int i = 0;
  float f = 0;
  if (h2 != 360) {
    i = int(std::floor(h2 / 60));
    f = h2 / 60 - float(i);
  }
  // Within a sector one channel stays at v and one at the minimum p, while the third falls (q) or
  // rises (w) with f.
  const float p = v * (1 - s), q = v * (1 - s * f), w = v * (1 - s * (1 - f));
  float rr = 0, gg = 0, bb = 0;
  switch (i) {
    case 0: rr = v, gg = w, bb = p; break;
    case 1: rr = q, gg = v, bb = p; break;
    case 2: rr = p, gg = v, bb = w; break;
    case 3: rr = p, gg = q, bb = v; break;
    case 4: rr = w, gg = p, bb = v; break;
    case 5: rr = v, gg = p, bb = q; break;
    default: break;  // shifts outside 0..359 can leave the circle: black
  }
  o.r = uint8_t(int(rr * 255.0f));
  o.g = uint8_t(int(gg * 255.0f));
  o.b = uint8_t(int(bb * 255.0f));
  return o;
}

}  // namespace kelm
