// The stroke pipeline: a stroke walked into dabs at the brush spacing with its symmetry copies,
// the dabs rendered into the stroke buffers and the dirty area composited into the layer. Each
// update restores the layer from its pre-stroke copy and blends the whole accumulated stroke
// again, so a redraw over the same place never builds up.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_script_state.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/random.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

// Larger than a usual point index: as updateEnd it makes Update_Init start a new stroke, and as
// cachedSegment it matches no segment.
constexpr int kNoUpdate = 999999;

bool SubEnabled(const CBrushInfo* bi, int k) { return bi->unified.Stroke(k).Enabled(); }

bool ControlOn(const CBrushInputControl& c) {
  return std::any_of(c.enabled.begin(), c.enabled.end(), [](bool b) { return b; });
}

}  // namespace

// ---- Entry points ----

bool CDizovBrush::Update(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, NRECT* out,
                         CDirtyRect* dirty) {
  // A whole-stroke redraw forgets the previous pass, so that Update_Init sets up everything again
  // and no cached segment length is reused.
  updateEnd = kNoUpdate;
  cachedSegment = kNoUpdate;
  if (stroke == nullptr) return false;
  return Update(stroke, info, 0, stroke->Num(), out, dirty);
}

bool CDizovBrush::Update(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int from, int to,
                         NRECT* out, CDirtyRect* dirty) {
  if (stroke == nullptr || stroke->Info() == nullptr || info == nullptr) return false;
  if (!Update_Init(stroke, info, from, to, dirty)) return false;
  CBrushInfo* bi = stroke->Info();
  // One list per engine and sub-stroke call, kept so that its storage is reused.
  thread_local std::vector<CDizovBrushFragment> list;
  bool drew = false;
  // The three sub-strokes are walked and drawn one after the other into the same buffers; a
  // sub-stroke whose walk fails is passed over without stopping the others.
  for (int k = 0; k < 3; ++k) {
    if (!SubEnabled(bi, k)) continue;
    list.clear();
    if (Update_List(stroke, info, from, to, list, k)) drew |= Update_Draw(list, dirty);
  }
  if (!drew) return false;
  // Compositing runs once, after all the sub-strokes have drawn, over their joint dirty area.
  return Update_Blt(bi, info, out, dirty);
}

int CDizovBrush::GetUpdateIndex(const CBrushStroke* stroke, int i) {
  // The walk trails the input by two points, or by three for a Catmull-Rom stroke; a null stroke
  // counts as the latter.
  return stroke != nullptr && !stroke->catmullRom ? i - 2 : i - 3;
}

bool CDizovBrush::UpdateCurrent(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int i,
                                NRECT* out, CDirtyRect* dirty) {
  if (stroke == nullptr) return false;
  const int n = stroke->Num();
  if (n > i) {
    // The end is held back by the same lag as the start, so consecutive calls join up: with
    // Catmull-Rom, i 9 of 10 points walks 6..7, and i 10 of 11 walks 7..8. At the start of a
    // stroke the range is negative.
    const int lag = stroke->catmullRom ? 3 : 2;
    return Update(stroke, info, i - lag, n - lag, out, dirty);
  }
  return Update(stroke, info, 0, 1, out, dirty);
}

bool CDizovBrush::UpdateShape(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int from, int to,
                              NRECT* out, CDirtyRect* dirty) {
  // Update_List reads this flag; it is cleared after the call whether or not the update succeeded.
  shapeMode = true;
  const bool ok = Update(stroke, info, from, to, out, dirty);
  shapeMode = false;
  return ok;
}

// Runs the stroke start and the walk without drawing. The engine's per-stroke state and the random
// sequence move on as they would for a real stroke.
bool CDizovBrush::GetFragList(std::vector<CDizovBrushFragment>& list, CBrushStroke* stroke,
                              CDizovBrushUpdateInfo* info, CDirtyRect* dirty, int sub) {
  if (stroke == nullptr || stroke->Info() == nullptr || sub < 0 || sub > 2) return false;
  updateEnd = kNoUpdate;
  cachedSegment = kNoUpdate;
  const int n = stroke->Num();
  if (!Update_Init(stroke, info, 0, n, dirty)) return false;
  std::vector<CDizovBrushFragment> walk;
  if (!Update_List(stroke, info, 0, n, walk, sub)) return false;
  // The stroke start emptied fragList, so it now holds exactly this walk, symmetry copies
  // included.
  list = fragList[sub];
  return true;
}

bool CDizovBrush::DrawFragList(std::vector<CDizovBrushFragment>& list, CBrushStroke* stroke,
                               CDizovBrushUpdateInfo* info, NRECT* out, CDirtyRect* dirty) {
  if (stroke == nullptr || stroke->Num() == 0 || stroke->Info() == nullptr) return false;
  SetFirstDraw(true);
  const CStrokePoint first = *stroke->Data(0);
  for (CVector2<double>& p : startPos) p = CVector2<double>(first.x, first.y);
  updateEnd = int(list.size()) - 1;
  // This clears the engine's own fragList, so the list passed in must not be one of those.
  InitUpdateBuffer(stroke, info, dirty, first);
  if (!Update_Draw(list, dirty)) return false;
  return Update_Blt(stroke->Info(), info, out, dirty);
}

// Draws the list in slices. pos is the next dab to draw and is kept by the caller between calls;
// at 0 the stroke state is set up, and it returns to 0 once the list is finished.
bool CDizovBrush::DrawFragList(std::vector<CDizovBrushFragment>& list, CBrushStroke* stroke,
                               CDizovBrushUpdateInfo* info, NRECT* out, CDirtyRect* dirty,
                               int& pos, uint64_t budgetMs) {
  if (stroke == nullptr || stroke->Num() == 0 || pos < 0 || pos >= int(list.size())) return false;
  if (pos == 0) {
    if (stroke->Info() == nullptr) return false;
    SetFirstDraw(true);
    const CStrokePoint first = *stroke->Data(0);
    for (CVector2<double>& p : startPos) p = CVector2<double>(first.x, first.y);
    updateEnd = int(list.size()) - 1;
    InitUpdateBuffer(stroke, info, dirty, first);
  }
  if (stroke->Info() == nullptr) return false;
  // Collects only this slice's area, so that compositing doesn't repeat what earlier slices
  // covered; it is added to the caller's region afterwards.
  CDirtyRect local(DestWidth(), DestHeight(), 128);
  const uint64_t start = NTick();
  for (;;) {
    CDizovBrushFragment& f = list[size_t(pos)];
    const bool drew = f.draw && Update_Draw(CDizovBrushDraw::GetFuncDraw(type), &f, &local);
    ++pos;
    if (pos >= int(list.size())) {
      pos = 0;
      break;
    }
    if (!drew) return false;
    // The clock is read after a dab, so even a budget of 0 gets one dab done per call.
    if (NTick() - start > budgetMs) break;
  }
  NRECT r;
  if (!Update_Blt(stroke->Info(), info, &r, &local)) return false;
  if (dirty != nullptr) dirty->Add(&local);
  if (out != nullptr) out->Add(&r);
  return true;
}

// ---- Stroke start ----

bool CDizovBrush::Update_Init(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int from, int to,
                              CDirtyRect* dirty) {
  if (stroke == nullptr || stroke->Num() == 0) return false;
  const CStrokePoint first = *stroke->Data(0);
  // A range that begins at or after the last end continues the stroke: after 6..7, a pass over
  // 7..8 keeps all state and only moves the end. A range that begins earlier restarts the stroke.
  if (updateEnd <= from) {
    updateEnd = to;
    return true;
  }
  CBrushInfo* bi = stroke->Info();
  // All three sub-strokes are set up, enabled or not, so switching one off doesn't shift the
  // random numbers of the next.
  for (int k = 0; k < 3; ++k) {
    firstDraw[k] = true;
    dirReady[k] = false;
    startPos[k] = CVector2<double>(first.x, first.y);
    dabCount[k].assign(size_t(SymmNum()), 0);
    // The stroke colour starts as the foreground and is replaced by the background or by the
    // sub-stroke's own colour; the offset is applied first and the jitter on top of it.
    TBpp64 c = info != nullptr ? info->ColorFore64() : TBpp64{};
    if (bi != nullptr) {
      CBrushUnifiedStroke& s = bi->unified.Stroke(k);
      if (s.DrawColorBG() && info != nullptr) {
        c = info->ColorBG64();
      } else if (s.DrawColorSpec()) {
        c = Bpp64(s.strokeColorSpec);
      }
      s.colorOfs.Apply(c);
      // Drawn into variables because the evaluation order of function arguments isn't fixed, and
      // the same random sequence has to give the same colour.
      const double r1 = FRand(), r2 = FRand(), r3 = FRand();
      s.colorJitter.Apply(c, r1, r2, r3);
    }
    strokeColor[k] = c;
    subRand[k] = FRand();
    textureOfs[k][0] = textureOfs[k][1] = 0;
    if (bi != nullptr) {
      const CBrushUnifiedStroke& s = bi->unified.Stroke(k);
      // The stroke's own texture takes precedence over the general one. The offset is chosen once
      // per stroke and lies inside the texture; an empty texture would make the modulo divide by
      // zero.
      const CImage8* tex = s.Texture2_Stroke() != nullptr ? s.Texture2_Stroke() : s.Texture2();
      if (s.TextureRandomOfs() && tex != nullptr && tex->Width() > 0 && tex->Height() > 0) {
        textureOfs[k][0] = NRand() % tex->Width();
        textureOfs[k][1] = NRand() % tex->Height();
      }
    }
  }
  updateEnd = to;
  InitUpdateBuffer(stroke, info, dirty, first);
  return true;
}

// The part of the stroke start shared by the walk and by DrawFragList. It needs startPos to be set
// already, as the symmetry mapping of the start point reads it.
void CDizovBrush::InitUpdateBuffer(CBrushStroke* stroke, CDizovBrushUpdateInfo* info,
                                   CDirtyRect* dirty, const CStrokePoint& first) {
  CBrushInfo* bi = stroke != nullptr ? stroke->Info() : nullptr;
  for (int k = 0; k < 3; ++k) {
    fragList[k].clear();
    // Far below any position, so that the first pass begins at its own start.
    walkEnd[k] = -1e300;
    lastPos[k] = CVector2<double>(first.x, first.y);
    lastRadius[k] = 0;
    if (bi != nullptr) {
      // The scatter remainder is kept in the brush info, not in the engine, so it would otherwise
      // carry over from the previous stroke.
      bi->unified.Stroke(k).scatterRemain = 0;
      bi->unified.Stroke(k).scatterTotal = 0;
    }
    // A list handed to DrawFragList brings its own counters; a walk starts them at 0.
    if (dabCount[k].size() != size_t(SymmNum())) dabCount[k].assign(size_t(SymmNum()), 0);
  }
  // Takes the size and unit of the caller's region, which Update_Blt merges into it after each
  // pass.
  if (dirty != nullptr) strokeDirty.Resize(dirty->Width(), dirty->Height(), dirty->Unit(), false);
  strokeRand = FRand();
  ResizeStrokeBuffer(stroke, info, first);
  if (type == BRUSH_UNIFIED && bi != nullptr) {
    for (int k = 0; k < 3; ++k) bi->unified.Stroke(k).TipSetPath();
  }
  if (type == BRUSH_PROGRAM) CDizovBrushScriptState::AddCounter();
}

void CDizovBrush::ResizeStrokeBuffer(CBrushStroke* stroke, CDizovBrushUpdateInfo* info,
                                     const CStrokePoint& first) {
  const int m = SymmNum();
  // One slot per symmetry copy, here and for the wc and roller states, so that the copies don't
  // share paint or script state.
  lua.resize(size_t(m));
  const CBrushInfo* bi = stroke != nullptr ? stroke->Info() : nullptr;
  if (bi != nullptr && bi->UseWC()) {
    wc.resize(size_t(m));
    for (int c = 0; c < m; ++c) {
      CStrokePoint p = first;
      // Symmetry works in canvas coordinates: the layer offset is added before the mapping and
      // taken off again after it. Each copy is thus initialised at its own start point.
      double x = p.x + layerOfsX, y = p.y + layerOfsY;
      symmetry.Apply(x, y, c, canvasWidth, canvasHeight, startPos[0]);
      p.x = x - layerOfsX;
      p.y = y - layerOfsY;
      InitWC(c, stroke, info, p);
    }
  }
  if (type == BRUSH_ROLLER || type == BRUSH_UNIFIED) {
    for (auto& v : rollers) {
      v.resize(size_t(m));
      for (CDizovBrushRoller& r : v) r.Init();
    }
  }
}

// Seeds one copy's state with the mean of the layer under the start point and the foreground
// colour. It has to run before the first dab, or the mean would include the stroke itself.
void CDizovBrush::InitWC(int copy, CBrushStroke* stroke, CDizovBrushUpdateInfo* info,
                         const CStrokePoint& point) {
  if (copy < 0 || size_t(copy) >= wc.size() || stroke == nullptr || stroke->Info() == nullptr) return;
  const CBrushInfo* bi = stroke->Info();
  // The percentage sits in a different property row for each brush type; 30 gives 0.7, and other
  // types keep 1.
  double f = 1.0;
  switch (type) {
    case BRUSH_WC: f = 1 - bi->property.value[1] / 100.0; break;
    case BRUSH_BITMAP_WC: f = 1 - bi->property.value[5] / 100.0; break;
    case BRUSH_SCATTER_WC: f = 1 - bi->property.value[7] / 100.0; break;
    default: break;
  }
  const double s = bi->Size();
  std::vector<CVector2<double>> pos;
  pos.reserve(289);
  // A grid of 17 x 17 = 289 samples over a square half the brush size wide, centred on the point:
  // size 64 samples every 2 pixels from -16 to +16.
  const double step = s / 32, x0 = point.x - s / 4, y0 = point.y - s / 4;
  for (int i = 0; i <= 16; ++i) {
    for (int j = 0; j <= 16; ++j) pos.emplace_back(x0 + step * j, y0 + step * i);
  }
  CDizovBrushWC& w = wc[size_t(copy)];
  const TBpp32 fore = info != nullptr ? info->colorFore : TBpp32::FromValue(0xFF000000u);
  switch (layerType) {
    case LAYER_KIND_64:
      w.Initialize64(PixelGetAverage(buffer.layer64, pos), Bpp64(fore), f, 1.0);
      break;
    case LAYER_KIND_32:
      w.Initialize32(PixelGetAverage(buffer.layer32, pos), fore, f, 1.0);
      break;
    case LAYER_KIND_16: {
      TBpp64 mean{};
      // Single-channel layers carry their mean in r alone; the other channels stay zero. The 8 bit
      // case does the same.
      mean.r = PixelGetAverage(buffer.layer16, pos);
      w.Initialize16(mean, Bpp64(fore), f, 1.0);
      break;
    }
    case LAYER_KIND_8: {
      TBpp32 mean{};
      mean.r = PixelGetAverage(buffer.layer8, pos);
      w.Initialize8(mean, fore, f, 1.0);
      break;
    }
    default: break;
  }
  w.amount = 1.0;
}

// ---- The walk ----

bool CDizovBrush::GetFragment(CDizovBrushFragment& f, int i, double t, double& length,
                              double& ratio, int sub) {
  // Fills f with the dab at fraction t of segment i and reports the segment's length and the
  // spacing ratio. It reads the last emitted dab but doesn't move it; only Update_List does that.
  const CBrushStroke* stroke = f.stroke;
  if (stroke == nullptr || stroke->Num() == 0 || stroke->Info() == nullptr) return false;
  const CBrushInfo* bi = stroke->Info();
  const CDizovBrushUpdateInfo* up = f.info;
  CStrokePoint p;
  // The walk probes a segment many times, so its length is measured once and reused until the
  // segment changes.
  if (i == cachedSegment) {
    if (!stroke->GetInterpolate(i, t, &p, nullptr)) return false;
    length = cachedSegmentLength;
  } else {
    if (!stroke->GetInterpolate(i, t, &p, &length)) return false;
    cachedSegment = i;
    cachedSegmentLength = length;
  }
  const CBrushUnifiedStroke& s = bi->unified.Stroke(sub);
  // The order matters: the multiplied pressure is clamped to 0..1 before the gamma and the brush's
  // control curve. Pressure 0.8 with multiplier 1.5 enters them as 1, not 1.2.
  double pr = std::clamp(p.pressure * s.pressureMul, 0.0, 1.0);
  const double pressGamma = up != nullptr ? up->pressGamma : 1.0;
  if (pressGamma != 1.0) pr = std::pow(pr, pressGamma);
  pr = bi->Control(pr);

  const double size = bi->SizeU(sub, up != nullptr ? up->size : bi->Size(), bi->GammaSize(pr),
                                p.speed);
  // The radius never starts below 0.1, or 0.5 without antialiasing, so a light touch still leaves
  // a dab. The extend scale comes after these floors, and BRUSH_DOT_AA overrides them all.
  double radius = std::max(0.1, size * 0.5 * s.sizeMul);
  if (up != nullptr && !up->antiAlias) radius = std::max(0.5, radius);
  if (bi->ExtendType(sub)) radius *= extendScale;
  if (type == BRUSH_DOT_AA) radius = 0.5;

  const double g = bi->GammaOpacity(pr);
  double opacity = bi->opacity, pressAlpha = 1.0;
  // With no opacity control enabled, pressure leaves the opacity alone. The unified type replaces
  // both values below with its own control's result.
  if (ControlOn(s.opacityControl)) {
    opacity = bi->opacity * g;
    pressAlpha = g;
  }
  if (type == BRUSH_UNIFIED) opacity = pressAlpha = s.opacityControl.Get(g, p.speed);

  const double dx = p.x - lastPos[sub].x, dy = p.y - lastPos[sub].y;
  // Picks the main direction of travel since the last dab (1 horizontal, 2 vertical, 0 neither).
  // Movement of dx 3, dy 1 gives 5 samples across x and 1 across y.
  const int code = std::fabs(dy) > std::fabs(dx) ? 2 : (std::fabs(dx) > std::fabs(dy) ? 1 : 0);
  f.samples = code == 0 ? 11 : 25;
  f.samplesX = code == 1 ? 5 : 1;
  f.samplesY = code == 2 ? 5 : 1;
  // Large dabs take 4 samples along the main axis instead of 5, for less work per dab.
  if (2 * radius >= 250) {
    f.samplesX = f.samplesY = 1;
    f.samples = code == 0 ? 11 : 16;
    if (code == 1) f.samplesX = 4;
    if (code == 2) f.samplesY = 4;
  }
  const double distance = std::sqrt(dx * dx + dy * dy);
  // Distance in units of the mean radius of the two dabs: 4 pixels between radii 10 and 6 gives
  // 0.5. The first dab has no predecessor and gets 1.
  ratio = firstDraw[sub] ? 1.0 : distance / ((lastRadius[sub] + radius) * 0.5);

  f.radius = radius;
  f.x = p.x;
  f.y = p.y;
  f.speed = p.speed;
  // The pressure stored is the adjusted one, not the raw input.
  f.stylus.pressure = pr;
  f.stylus.altitude = p.altitude;
  f.stylus.azimuth = p.azimuth;
  f.stylus.extra = p.extra;
  f.prevX = lastPos[sub].x;
  f.prevY = lastPos[sub].y;
  f.distance = distance;
  f.opacity = opacity;
  f.pressAlpha = pressAlpha;
  f.first = firstDraw[sub];
  f.index = i;
  f.t = t;
  f.symmNum = SymmNum();
  f.sub = sub;
  return true;
}

// Returns how far the walk advances, as a fraction of the segment. length must not be zero;
// Update_List raises it to at least 0.01 beforehand.
double CDizovBrush::GetUpdateDelta(const CBrushInfo* bi, double radius, double length,
                                   double minStep, bool scatter) const {
  const double s = std::max(0.1, radius);
  if (bi != nullptr && type == BRUSH_UNIFIED && bi->unified.TriLinear()) {
    // One hundredth of the radius: radius 50 on a segment of length 10 steps 0.5 pixels, or 0.05
    // of the segment. A step below the minimum is scaled up to it.
    double d = s * 0.01 / length;
    double least = bi->unified.UpdateDeltaMinPx();
    if (least <= 0) least = 0.01;
    const double step = d * length;
    if (step != 0 && step < least) d *= least / step;
    return std::min(0.2, d);
  }
  if (type == BRUSH_DOT_AA) return 0.005 / length;
  // k is a percentage of the radius, and the brush spacing caps it so that the probes are no
  // coarser than the dabs. Radius 10 with minStep 0.1 gives k 10, a step of 1 pixel, or 0.05 on a
  // segment of length 20.
  double k = (s < 15 && (bi == nullptr || !bi->Fading())) ? 20 : 2;
  if (type != BRUSH_PROGRAM) k = std::min(100 * minStep, k);
  double d = k / 100 * s / length;
  if (bi != nullptr && bi->UseBitmapFile()) d /= 5;
  if (type == BRUSH_PROGRAM) {
    const double g = CDizovBrushScriptState::Interval();
    // A script's interval replaces the step computed from the radius, but the lower limit and the
    // cap below still apply.
    if (g != 0 && length != 0) d = g / length;
  }
  const double step = d * length;
  if (step != 0) {
    // Very small steps would make the walk crawl; thin, unscattered strokes get the coarser limit.
    const double least = (s < 1.5 && !scatter) ? 0.1 : 0.01;
    if (step < least) d *= least / step;
  }
  // At most a fifth of a segment per step, so that short segments aren't jumped over in one go.
  return std::min(0.2, d);
}

// Probes the stroke at small steps, emits a dab wherever the spacing since the last one is
// reached, then adds the symmetry copies. State kept per sub-stroke lets the next pass continue
// the same spacing.
bool CDizovBrush::Update_List(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int from, int to,
                              std::vector<CDizovBrushFragment>& out, int sub) {
  if (stroke == nullptr || stroke->Info() == nullptr) return false;
  CBrushInfo* bi = stroke->Info();
  CBrushUnifiedStroke& s = bi->unified.Stroke(sub);
  DizovBench()->Begin(BENCH_MB_LIST);
  CDizovBrushFragment f(stroke, info);
  const double minStep = CBrushInfo::GetUpdateStep(bi, type, sub);
  const bool scatter = TypeScatter() || (type == BRUSH_UNIFIED && s.DrawNormalScatter());
  const size_t first = out.size();
  // A continuing pass picks the walk up where the last one overshot its end, not at `from`.
  double w = std::max(double(from), walkEnd[sub]);
  int lastSegment = INT32_MIN;
  while (w < to) {
    // Floored: a walk that starts before the first point (at -2 or -3) reaches fractional
    // negative positions, which truncation would put on segment 0 at a negative t, a dab
    // extrapolated behind the stroke's start.
    const int i = int(std::floor(w));
    // The brush needs a direction and the stroke hasn't moved far enough to give one. The lead-in
    // segments can't supply it, so they are skipped whole.
    const bool needDir = !dirReady[sub] && dirEnabled && CDizovBrushDraw::NeedsDir(bi, this, sub);
    if (i < 0 && needDir) {
      w += 1.0;
      continue;
    }
    const double t = w - i;
    if (shapeMode && i != lastSegment && lastSegment != INT32_MIN) w = i;
    lastSegment = i;
    double length = 0, ratio = 0;
    if (!GetFragment(f, i, t, length, ratio, sub)) {
      DizovBench()->End(BENCH_MB_LIST);
      return false;
    }
    // Repeated input points make segments of no length, which are skipped; before the first dab
    // they are still tried, so that a single click can leave a mark.
    if (length == 0 && !firstDraw[sub]) {
      w += 1.0;
      continue;
    }
    if (length < 0.01) length = 0.01;
    // With minStep 0.1 and a mean radius of 10, a dab is due every pixel. A script interval emits
    // at every probe, as the step itself then is the spacing.
    const bool emit = (type == BRUSH_PROGRAM && CDizovBrushScriptState::Interval() != 0) ||
                      ratio >= minStep || firstDraw[sub];
    if (emit) {
      int count = 1;
      bool drop = false;
      if (scatter) {
        // No scattering before the first point (the lead-in segments clamped onto it), in
        // whichever pass they are walked.
        if (i < 0 || f.radius <= 0) {
          drop = true;
        } else {
          const double strength =
              type == BRUSH_UNIFIED ? s.scatterTimes
                                    : CDizovBrushDraw::ScatterStrong(bi->property.value[0]);
          const double d = CDizovBrushDraw::ScatterDelta(&f, strength);
          // Fractions are carried forward: a remainder of 0.6 plus 0.7 gives one dab and leaves
          // 0.3. When nothing is due, the remainder and lastPos both stay, so the next probe
          // measures a longer distance from the same dab.
          count = int(std::trunc(s.scatterRemain + d));
          if (count <= 0) {
            drop = true;
          } else {
            s.scatterRemain = s.scatterRemain + d - count;
            s.scatterTotal += d;
          }
        }
      }
      if (!drop && needDir) {
        const double ddx = f.x - lastPos[sub].x, ddy = f.y - lastPos[sub].y;
        if (ddx == 0 && ddy == 0) {
          drop = true;
        } else if (firstDraw[sub]) {
          // The first dab waits until the pen has moved far enough for a steady direction: 5
          // pixels at size 50, never under 2, and 0.1 when scattering.
          const double threshold = bi->DrawScatter(sub) ? 0.1 : std::max(2.0, bi->SizeU(sub) / 10);
          if (std::sqrt(ddx * ddx + ddy * ddy) > threshold) {
            dirReady[sub] = true;
          } else {
            drop = true;
          }
        }
      }
      // Limits the dabs per stroke: a tipDrawCount of 3 with 4 tips stops at 12, and a count below
      // 1 means no limit. The product is taken in 64 bits so that it can't overflow.
      if (!drop && s.tipDrawCount >= 1 && s.DrawNormal() && !dabCount[sub].empty() &&
          int64_t{dabCount[sub][0]} >= int64_t{s.tipDrawCount} * s.TipNum()) {
        drop = true;
      }
      if (!drop) {
        for (int c = 0; c < count; ++c) {
          CDizovBrushFragment copy = f;
          // The serial comes from copy 0's counter, which runs on through later passes; it is set
          // before the particle parameters are worked out.
          copy.serial = dabCount[sub].empty() ? 0 : dabCount[sub][0]++;
          CDizovBrushDraw::GetParticleParam(bi, this, &copy);
          out.push_back(copy);
        }
        // Only an emitted dab moves these, so dropped probes add up to the distance of the next
        // one.
        lastPos[sub] = CVector2<double>(f.x, f.y);
        lastRadius[sub] = f.radius;
        firstDraw[sub] = false;
      }
    }
    // The walk advances after a dropped probe too, or it would never end.
    w += GetUpdateDelta(bi, f.radius, length, minStep, scatter);
  }
  // The overshoot is kept: a pass that ends at 7.03 makes the next begin there instead of at 7,
  // which keeps the spacing even across passes.
  walkEnd[sub] = w;

  // Symmetry copies: copies 1.. appended after the dabs of copy 0, which is mapped last.
  const size_t m0 = out.size() - first;
  const int copies = SymmNum();
  if (dabCount[sub].size() < size_t(copies)) dabCount[sub].resize(size_t(copies), 0);
  // Maps the previous position along with the dab, so that the direction between them is mirrored
  // or turned as well.
  const auto map = [&](CDizovBrushFragment& d, int c) {
    double x = d.x + layerOfsX, y = d.y + layerOfsY;
    symmetry.Apply(x, y, c, canvasWidth, canvasHeight, startPos[0]);
    d.x = x - layerOfsX;
    d.y = y - layerOfsY;
    double px = d.prevX + layerOfsX, py = d.prevY + layerOfsY;
    symmetry.Apply(px, py, c, canvasWidth, canvasHeight, startPos[0]);
    d.prevX = px - layerOfsX;
    d.prevY = py - layerOfsY;
  };
  if (copies > 1) out.reserve(first + m0 * size_t(copies));
  for (int c = 1; c < copies; ++c) {
    int mirror = 0;
    // mirror 1 or 2 marks a reflection in the line through the centre. For a mirrored rotation of
    // 4, copies from index 4 on are the reflected ones.
    if (symmetry.TypeLine()) {
      mirror = symmetry.LineTypeCenterX() ? 1 : (symmetry.LineTypeCenterY() ? 2 : 0);
    } else if (symmetry.TypeRotate() && symmetry.RotateMirror() && c >= symmetry.RotateNum()) {
      mirror = 1;
    }
    for (size_t j = 0; j < m0; ++j) {
      CDizovBrushFragment d = out[first + j];
      d.symmIndex = c;
      d.mirror = mirror;
      map(d, c);
      d.serial = dabCount[sub][size_t(c)]++;
      out.push_back(d);
    }
  }
  // Must come after the loop above, because the other copies are derived from copy 0's unmapped
  // positions.
  for (size_t j = 0; j < m0; ++j) map(out[first + j], 0);
  // Gathers the dabs of the whole stroke over all its passes, while out holds what the caller
  // collects in this one.
  fragList[sub].insert(fragList[sub].end(), out.begin() + std::ptrdiff_t(first), out.end());
  DizovBench()->End(BENCH_MB_LIST);
  return true;
}

// ---- Rendering and compositing ----

bool CDizovBrush::Update_Draw(void (*func)(CDizovBrush*, CDizovBrushFragment*, bool&),
                              CDizovBrushFragment* frag, CDirtyRect* dirty) {
  if (func == nullptr || frag == nullptr || !frag->draw) return false;
  // Set before the renderer runs, so that what it reads from the engine belongs to this dab's
  // symmetry copy.
  symmIndex = uint64_t(frag->symmIndex);
  bool drew = false;
  DizovBench()->Begin(BENCH_MBD_ALL);
  func(this, frag, drew);
  DizovBench()->End(BENCH_MBD_ALL);
  // Script brushes record their area in their own per-copy state, which Update_Blt collects.
  if (drew && type != BRUSH_PROGRAM && dirty != nullptr) frag->AddUpdate(dirty);
  return drew;
}

bool CDizovBrush::Update_Draw(std::vector<CDizovBrushFragment>& list, CDirtyRect* dirty) {
  DizovBench()->Begin(BENCH_MB_DRAW);
  const CDizovBrushDraw::Func func = CDizovBrushDraw::GetFuncDraw(type);
  bool any = false;
  // The compound assignment doesn't short-circuit, so every dab is drawn even after one has
  // succeeded.
  for (CDizovBrushFragment& f : list) any |= Update_Draw(func, &f, dirty);
  DizovBench()->End(BENCH_MB_DRAW);
  return any;
}

bool CDizovBrush::Update_Blt(CBrushInfo* brushInfo, CDizovBrushUpdateInfo* info, NRECT* out,
                             CDirtyRect* dirty) {
  if (dirty == nullptr) return false;
  if (type == BRUSH_PROGRAM) {
    // Merged before the bounding rectangle is taken, since script dabs weren't added while
    // drawing.
    for (CDizovBrushLua& l : lua) dirty->Add(&l.dirty);
  }
  NRECT r = dirty->GetRectMin();
  // Nothing was touched, so there is nothing to composite and the stroke totals stay as they are.
  if (r.IsNull() || r.width <= 0 || r.height <= 0) return false;
  if (type == BRUSH_PROGRAM) r.Extend(2, 2);
  DizovBench()->Begin(BENCH_MB_BLT);
  const bool single = SymmNum() == 1;
  const auto blt = [&](const NRECT& rect) {
    switch (layerType) {
      case LAYER_KIND_64: UpdateBlt64(brushInfo, info, rect); break;
      case LAYER_KIND_32: UpdateBlt32(brushInfo, info, rect); break;
      case LAYER_KIND_16: UpdateBlt16(brushInfo, info, rect); break;
      case LAYER_KIND_8: UpdateBlt8(brushInfo, info, rect); break;
      case LAYER_KIND_1: UpdateBlt1(brushInfo, info, rect); break;
      default: break;
    }
  };
  // Separate chunks spare the untouched space between distant dabs, such as symmetry copies in
  // opposite corners, which the bounding rectangle would include.
  if (type == BRUSH_PROGRAM || CDizov::UseUpdateDirty(dirty, single)) {
    for (const NRECT& c : dirty->GetRectsMinChunk(single)) blt(c);
  } else {
    blt(r);
  }
  DizovBench()->End(BENCH_MB_BLT);
  // The caller's rectangle is replaced, not extended; strokeRect and strokeDirty keep the totals
  // for the stroke.
  if (out != nullptr) *out = r;
  strokeRect.Add(&r);
  strokeDirty.Add(dirty);
  // Cleared once merged, so that the next pass reports only what the script draws from here on.
  for (CDizovBrushLua& l : lua) l.dirty.Clear();
  return true;
}

}  // namespace kelm
