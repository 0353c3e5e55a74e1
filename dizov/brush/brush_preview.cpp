/*
 * Turns a brush into a small picture by running the engine on a temporary layer and laying the
 * result over a backdrop. The drawing calls narrow down to one DrawStroke overload, which takes a
 * finished point list and a background, paints into the layer and copies it to a tile; Draw,
 * DrawTip and DrawStrokeOnly then composite that tile into the caller's image. Before that, the
 * random generator is seeded, the brush is shrunk to fit the picture, and its size is put back
 * afterwards. The theme hook, background colour and handedness are process-wide and read while
 * drawing, so they must be set beforehand. Unified tips skip the engine and are drawn directly as
 * shapes.
 */
#include "dizov/brush/brush_preview.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_program.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_bezier_path.h"
#include "kelm/base/random.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_tile.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_resource.h"
#include "kelm/stroke/stroke_material.h"

namespace kelm {

namespace {

// Each setting is atomic by itself, but nothing ties them together. The colour is kept as its raw
// 32-bit value, and 0 stands for no chosen background.
std::atomic<CBrushPreview::TThemeHook> g_themeHook{nullptr};
std::atomic<int> g_type{1};
std::atomic<uint32_t> g_bg{0};
std::atomic<bool> g_rightHanded{true};

TBpp32 Argb(uint32_t v) { return TBpp32::FromValue(v); }

// A 32-bit tiled image composited onto a plain one at (0, 0).
void Composite(CImage32& image, const CBrushPreview::TTile& tile, TBltType type) {
  CBltInfo<TBpp32> rec;
  rec.type = type;
  rec.opacity = 255;
  BltRect(&rec, image, 0, 0, tile, 0, 0, tile.Width(), tile.Height());
}

// The swatches of the draw-colour badge: a transparency checker, or the colour with a border.
void DrawCheckerSwatch(CImage32& image, int x, int y, int n) {
  CImage32 s(n, n);
  // The cell is a quarter of the swatch but at least one pixel: n = 14 gives 3, while n = 3 would
  // give 0 without the max.
  s.FillChecker(Argb(0xFFFFFFFFu), Argb(0xFFC0C0C0u), std::max(1, n / 4));
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL_DA;
  BltRect(&rec, image, x, y, s, 0, 0, n, n);
}

void DrawColorSwatch(CImage32& image, int x, int y, int n, TBpp32 c) {
  CImage32 s(n, n);
  s.Fill(Argb(0xFF000000u));
  // The black fill stays visible as a one-pixel border. At n = 2 or less no interior is left, so
  // the swatch remains black.
  if (n > 2) s.Fill(1, 1, n - 2, n - 2, c);
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL_DA;
  BltRect(&rec, image, x, y, s, 0, 0, n, n);
}

// Runs f with the brush at a preview size and gives the size back afterwards.
template <class F>
void WithSize(CBrushInfo* info, F&& f) {
  // Both fields are saved because f shrinks the brush through SetSize, and they are written back
  // directly. The caller's brush is therefore changed while f runs and must not be read elsewhere
  // in the meantime.
  const double size = info->size, base = info->baseSize;
  f();
  info->size = size;
  info->baseSize = base;
}

bool Usable(const CBrushInfo* info, const CImage32& image) {
  return info != nullptr && image.Width() > 0 && image.Height() > 0;
}

}  // namespace

void CBrushPreview::SetThemeHook(TThemeHook hook) { g_themeHook.store(hook); }

CBrushPreviewTheme CBrushPreview::Theme() {
  // One load into a local, so the null test and the call see the same pointer even if the hook is
  // replaced in between. The hook runs again on each call, so a theme change shows in the next
  // picture.
  const TThemeHook hook = g_themeHook.load();
  return hook != nullptr ? hook() : CBrushPreviewTheme{};
}

void CBrushPreview::SetType(int type) { g_type.store(type); }
int CBrushPreview::Type() { return g_type.load(); }
void CBrushPreview::SetBG(TBpp32 color) { g_bg.store(color.Value()); }
TBpp32 CBrushPreview::BG() { return TBpp32::FromValue(g_bg.load()); }
void CBrushPreview::SetRightHanded(bool on) { g_rightHanded.store(on); }
bool CBrushPreview::RightHanded() { return g_rightHanded.load(); }

// A unified brush answers through its own eraser flag; for other brushes, a first stroke that
// draws in transparent colour counts as erasing too.
bool CBrushPreview::IsEraser(const CBrushInfo* info) {
  if (info == nullptr) return false;
  if (info->IsEraser()) return true;
  if (info->IsUnified()) return info->unified.Eraser();
  return info->unified.Stroke(0).DrawColorTrans();
}

bool CBrushPreview::CheckerBG(const CBrushInfo* info) {
  if (info == nullptr) return false;
  switch (info->Type()) {
    case BRUSH_BLUR:
    case BRUSH_FINGER:
    case BRUSH_MIX:
    case BRUSH_SCATTER_MIX:
    case BRUSH_LIQUIFY: return true;
    default: return false;
  }
}

void CBrushPreview::DrawUnifiedChecker(CImage32& image) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      // Just x is tested, so each row is alike: columns 0 and 1 are grey, 2 and 3 white, and the
      // pattern repeats every four pixels.
      image.PixelSet(x, y, Argb((x & 2) != 0 ? 0xFFFFFFFFu : 0xFF808080u));
    }
  }
}

void CBrushPreview::DrawDrawColor(const CBrushInfo* info, CImage32& image, int sub) {
  // Unified brushes get no badge, and sub must be 0 to 2 because it indexes the strokes. A stroke
  // with neither a transparent nor a specified colour leaves the image as it is.
  if (info == nullptr || info->IsUnified() || sub < 0 || sub > 2) return;
  const CBrushUnifiedStroke& s = info->unified.Stroke(sub);
  const int n = CDizov::MagInt(14), m = CDizov::MagInt(4);
  if (s.DrawColorTrans()) {
    DrawCheckerSwatch(image, m, m, n);
  } else if (s.DrawColorSpec()) {
    DrawColorSwatch(image, m, m, n, s.strokeColorSpec);
  }
}

// With no chosen colour and an ordinary brush nothing is painted here, so callers clear the image
// first. A null info is allowed and leaves just the chosen colour.
void CBrushPreview::DrawBG(const CBrushInfo* info, CImage32& image) {
  const TBpp32 bg = BG();
  if (bg.Value() != 0) {
    image.Fill(bg);
  } else {
    // Erasing needs something opaque to remove, hence the grey. The checker follows and covers it
    // if both tests hold.
    if (IsEraser(info)) image.Fill(Argb(0xFFB0B0B0u));
    if (CheckerBG(info)) {
      if (info->IsLiquify()) {
        image.FillChecker(Argb(0xFFFFFFFFu), Argb(0xFFA0A0A0u), 8 * CDizov::MagShift(4));
      } else {
        image.FillChecker(Argb(0xFFFFFFFFu), Argb(0xFF404040u), CDizov::MagShift(4));
      }
    }
  }
  // This comes last and covers the whole image, so it replaces even a chosen background colour.
  if (info != nullptr && info->IsUnified() && info->unified.DestLayer() &&
      !info->unified.Stroke(0).MixColorNone()) {
    DrawUnifiedChecker(image);
  }
}

void CBrushPreview::CreatePreviewStroke(int w, int h, CBrushInfo* info, CBrushStroke* stroke) {
  if (info == nullptr || stroke == nullptr) return;
  // The size is capped at half the picture height: with h = 100, a brush of 80 becomes 50 and one
  // of 20 stays 20.
  info->SetSize(std::min(0.5 * h, info->size), false);
  const int a = std::min(w / 4, h / 4);
  stroke->SetInfo(info);
  stroke->points.clear();
  // 65 points trace one sine period between 5% and 95% of the width. For 200 x 100 the amplitude
  // is 25: i = 0 lies at (10, 50), i = 16 at (55, 25), i = 32 at (100, 50) and i = 64 at (190,
  // 50).
  for (int i = 0; i <= 64; ++i) {
    const double t = 0.015625 * i;
    CStrokePoint p;
    p.x = (0.9 * t + 0.05) * w;
    p.y = (h / 2) - std::sin(2 * std::numbers::pi * t) * a;
    // k is the distance from the middle point, so pressure rises and falls evenly: 0 at i = 0,
    // about 0.71 at i = 16, 1 at i = 32 and 0 again at i = 64.
    const int k = i <= 31 ? 32 - i : i - 32;
    p.pressure = std::sin((1 - k / 32.0) * std::numbers::pi / 2);
    p.azimuth = RightHanded() ? 0.25 : 0.75;
    p.speed = t;
    stroke->points.push_back(p);
  }
  // Runs after the loop because it works on the complete point list.
  if (info->postProcess.enabled) stroke->ApplyPostProcess(&info->postProcess);
}

// The size of out decides the size of the layer, so out must be sized before the call. An unusable
// argument or an empty stroke returns an empty text and leaves out and log untouched; an empty
// result therefore does not prove that something was drawn.
std::string CBrushPreview::DrawStroke(CBrushInfo* info, CBrushStroke* stroke, TTile& out,
                                      const CImage32& background, bool singleDab, TLog* log) {
  const int w = out.Width(), h = out.Height();
  if (info == nullptr || stroke == nullptr || w <= 0 || h <= 0 || stroke->Num() == 0) return {};
  CDizovEngineParam param;
  CDizovEngine engine(param);
  engine.Initialize(w, h, LAYER_32BPP);
  CDizovLayer* layer = engine.ActiveLayer();
  if (layer == nullptr) return {};
  layer->img32.Copy(&background);
  layer->copy32.Resize(w, h);
  const NRECT all(0, 0, w, h);
  // The second buffer starts with the same pixels as the layer, and both must be filled before the
  // brush is bound to them.
  layer->copy32.Copy(layer->img32, &all);
  layer->OnUpdate();
  if (engine.density.densU16[0].Width() != w || engine.density.densU16[0].Height() != h) {
    engine.density.ResizeDensity(w, h);
  }

  CDizovBrush brush;
  brush.SetCanvas(w, h, 150, 0, 1.0);
  brush.SetType(info->Type());
  // Every buffer of the engine's density object is bound, the unified and liquify ones too.
  brush.Set32(&engine, &layer->img32, &layer->copy32, nullptr, &engine.density, info);
  brush.SetSeed(NTick());
  // A lone point has no neighbour to take a direction from.
  if (singleDab) brush.SetDirEnabled(false);
  stroke->SetInfo(info);

  // The flag is static and so shared by all brushes. It has to be set before the brush runs and
  // stay set through LastProgram; a return added between here and the reset would leave it on.
  CDizovBrushProgram::SetPreviewFlag(true);
  CDizovBrushUpdateInfo up(info);
  const CBrushPreviewTheme theme = Theme();
  if (theme.dark && !info->TypeEdge()) {
    up.colorFore = theme.brushFore;
    up.colorBG = theme.brushBG;
  }
  // The brush's own settings come after the theme and override it. A specified stroke colour
  // replaces the dark theme's foreground, and a transparent one switches the brush to erasing. The
  // dark grey applies under the same unified condition that makes DrawBG paint its stripes.
  const CBrushUnifiedStroke& first = info->unified.Stroke(0);
  if (info->IsUnified()) {
    if (theme.dark && info->unified.DestLayer() && !first.MixColorNone()) {
      up.colorFore = Argb(0xFF404040u);
    }
  } else if (first.DrawColorTrans()) {
    brush.SetTmpEraser(true);
  } else if (first.DrawColorSpec()) {
    up.colorFore = first.strokeColorSpec;
  }
  NRECT rect;
  CDirtyRect dirty(w, h, 128);
  brush.Update(stroke, &up, &rect, &dirty);
  std::string error;
  if (info->IsProgram()) {
    // The index is valid because an empty stroke was turned away at the top.
    const CStrokePoint last = *stroke->Data(stroke->Num() - 1);
    brush.LastProgram(stroke, &up, last.x, last.y, last.pressure);
    error = brush.ProgramParam().error;
  }
  CDizovBrushProgram::SetPreviewFlag(false);
  if (log != nullptr) {
    // Cleared even for a brush without a Lua state, so lines from an earlier run do not linger.
    // The lines are copied here because FreeLua follows.
    log->clear();
    if (brush.LuaSize() > 0) *log = brush.Lua(0).logLines;
  }
  out.Resize(w, h);
  out.Copy(layer->img32, &all);
  brush.FreeLua();
  return error;
}

std::string CBrushPreview::DrawStroke(CBrushInfo* info, CBrushStroke* stroke, TTile& out,
                                      bool singleDab, TLog* log) {
  CImage32 bg(out.Width(), out.Height());
  // Starts transparent, since DrawBG may paint nothing.
  bg.Fill(TBpp32{});
  DrawBG(info, bg);
  return DrawStroke(info, stroke, out, bg, singleDab, log);
}

std::string CBrushPreview::DrawStroke(CBrushInfo* info, const CImage32& image, TTile& out,
                                      int seed, TLog* log) {
  if (!Usable(info, image)) return {};
  CImage32 bg(image.Width(), image.Height());
  bg.Fill(TBpp32{});
  DrawBG(info, bg);
  return DrawStroke(info, image, out, bg, seed, log);
}

// The image supplies just the width and height; its pixels are not read. Seeding comes before the
// stroke is built and drawn, and an unusable brush or image returns before the generator is
// touched.
std::string CBrushPreview::DrawStroke(CBrushInfo* info, const CImage32& image, TTile& out,
                                      const CImage32& background, int seed, TLog* log) {
  if (!Usable(info, image)) return {};
  NRandSeed(uint64_t(int64_t{seed}));
  std::string error;
  WithSize(info, [&] {
    CBrushStroke stroke;
    CreatePreviewStroke(image.Width(), image.Height(), info, &stroke);
    out.Resize(image.Width(), image.Height());
    error = DrawStroke(info, &stroke, out, background, false, log);
  });
  return error;
}

// The order matters: the checker wipes the old picture, the tile goes over it, and the badge must
// come last to stay visible. If no stroke was drawn, the image still ends up as a plain checker.
void CBrushPreview::Merge(const CBrushInfo* info, CImage32& image, const TTile& tile) {
  const CBrushPreviewTheme theme = Theme();
  image.FillChecker(theme.checker0, theme.checker1, CDizov::MagShift(8), 0, 0);
  Composite(image, tile, BLT_NORMAL_DA);
  DrawDrawColor(info, image, 0);
}

std::string CBrushPreview::Draw(CBrushInfo* info, CImage32& image, int seed, TLog* log) {
  TTile tile;
  tile.Resize(image.Width(), image.Height());
  const std::string error = DrawStroke(info, image, tile, seed, log);
  Merge(info, image, tile);
  return error;
}

std::string CBrushPreview::Draw(CBrushInfo* info, CImage32& image, int seed) {
  return Draw(info, image, seed, nullptr);
}

// The given background is laid beneath the finished tile and the engine does not see it; the
// stroke itself is painted on what DrawBG provides.
std::string CBrushPreview::Draw(CBrushInfo* info, CImage32& image, const CImage32& background,
                                int seed) {
  TTile tile;
  tile.Resize(image.Width(), image.Height());
  const std::string error = DrawStroke(info, image, tile, seed, nullptr);
  image.Copy(background);
  Composite(image, tile, BLT_NORMAL_DA);
  return error;
}

std::string CBrushPreview::DrawUnifiedStroke(const CBrushInfo* info, CImage32& image, int sub,
                                             int seed) {
  if (info == nullptr || sub < 0 || sub > 2) return {};
  // Works on a copy, so the caller's strokes stay enabled. For sub = 1, strokes 0 and 2 are
  // switched off, and normal merging with full opacity shows the remaining one undimmed.
  CBrushInfo copy(*info);
  for (int k = 0; k < 3; ++k) {
    CBrushUnifiedStroke& s = copy.unified.Stroke(k);
    s.SetMerge(CBrushUnifiedStroke::MERGE_NORMAL);
    if (k != sub) s.SetEnabled(false);
  }
  copy.opacity = 1.0;
  return Draw(&copy, image, seed);
}

std::string CBrushPreview::DrawStrokeOnly(CBrushInfo* info, CImage32& image, int seed) {
  TTile tile;
  tile.Resize(image.Width(), image.Height());
  const std::string error = DrawStroke(info, image, tile, seed, nullptr);
  // Clearing to transparent instead of a checker keeps the tile's own alpha in the result.
  image.Fill(TBpp32{});
  Composite(image, tile, BLT_ADD_DA);
  return error;
}

std::string CBrushPreview::DrawStrokeOnly(CBrushInfo* info, CImage32& image,
                                          const CImage32& background, int seed) {
  TTile tile;
  tile.Resize(image.Width(), image.Height());
  // Here the engine paints on the given background, so its pixels are part of the result.
  const std::string error = DrawStroke(info, image, tile, background, seed, nullptr);
  image.Fill(TBpp32{});
  Composite(image, tile, BLT_ADD_DA);
  return error;
}

std::string CBrushPreview::DrawForList(const CBrushInfo* info, CImage32& image, int seed) {
  if (info == nullptr) return {};
  CBrushInfo copy(*info);
  CDizovBrushResource resources;
  const bool loaded = resources.LoadBrushFiles2(&copy);
  copy.Activate(Argb(0xFF000000u), Argb(0xFFFFFFFFu));
  const std::string error = DrawStrokeOnly(&copy, image, seed);
  // Marked after drawing, because DrawStrokeOnly clears the image. A failed load does not stop the
  // stroke from being drawn.
  if (!loaded) {
    image.Fill(2, 2, 10, 10, Argb(0xFF000000u));
    image.Fill(4, 4, 6, 6, Argb(0xFFFFFFFFu));
  }
  return error;
}

// Uses the brush as the caller left it: nothing is copied, loaded or activated, so its resources
// and colours must already be in place.
std::string CBrushPreview::DrawForListFast(CBrushInfo* info, CImage32& image, int seed) {
  return DrawStrokeOnly(info, image, seed);
}

std::string CBrushPreview::DrawTip(CBrushInfo* info, CImage32& image, int seed, TLog* log) {
  TTile tile;
  tile.Resize(image.Width(), image.Height());
  std::string error;
  if (Usable(info, image)) {
    NRandSeed(uint64_t(int64_t{seed}));
    WithSize(info, [&] {
      // The dab takes at most 85% of the height, so a picture 100 high caps the brush at 85.
      info->SetSize(std::min(0.85 * image.Height(), info->size), false);
      CBrushStroke stroke;
      stroke.SetInfo(info);
      CStrokePoint p;
      p.x = image.Width() / 2;
      p.y = image.Height() / 2;
      p.pressure = 1.0;
      stroke.points.push_back(p);
      error = DrawStroke(info, &stroke, tile, true, log);
    });
  }
  // Outside the test on purpose of order: even with a null brush the image receives its checker.
  Merge(info, image, tile);
  return error;
}

std::string CBrushPreview::DrawTip(CBrushInfo* info, CImage32& image, int seed) {
  return DrawTip(info, image, seed, nullptr);
}

// Draws over what the image already holds; apart from the empty tip's checker nothing is cleared
// first. An unknown tip or a bitmap tip without material leaves the image unchanged.
void CBrushPreview::DrawUnifiedTip(const CBrushInfo* info, CImage32& image, int sub, int tip,
                                   TBpp32 color) {
  if (info == nullptr || sub < 0 || sub > 2 || image.Width() <= 0 || image.Height() <= 0) return;
  const CBrushUnifiedStroke& s = info->unified.Stroke(sub);
  const CBrushUnifiedTip* t = s.Tip(tip);
  if (t == nullptr) return;
  const int w = image.Width(), h = image.Height();
  const double r = std::min(w, h) / 2.0;
  if (t->TypeCircle()) {
    CCircleInfo<TBpp32> c;
    c.color = color;
    c.alpha = 255;
    FillCircle(&c, &image, CCirclePos{w / 2.0, h / 2.0, 0.85 * r});
  } else if (t->TypeBmp()) {
    const CStrokeMaterial* m = s.SM(tip);
    if (m == nullptr) return;
    const int L = CMipmapStatic<10>::FitLevel(m->density.Width(), m->density.Height(), w, h);
    // The picture is always drawn at least halved.
    if (L >= 10) return;
    const CImage8* level = m->densityMipmap.levels[size_t(L + 1)];
    if (level == nullptr || level->Width() <= 0) return;
    CBltInfo<TBpp32> rec;
    rec.type = BLT_NORMAL;
    rec.opacity = 255;
    rec.color = color;
    BltRect(&rec, image, w / 2 - level->Width() / 2, h / 2 - level->Height() / 2, *level, 0, 0,
            level->Width(), level->Height());
  } else if (t->TypePath()) {
    CBezierPath path = t->path.BezierPath();
    // Scaling comes before the move, otherwise the centre offset would be scaled as well. For a
    // 100 x 100 image r is 50 and the factor 85, so a path coordinate of 0.5 lands 42.5 from the
    // centre, the same as the circle's radius.
    path.Mul(1.7 * r, 1.7 * r);
    path.Move(w / 2.0, h / 2.0);
    std::vector<std::vector<CVector2<double>>> polys;
    path.ExportVertex(polys);
    CPolygonInfo pi(true);
    pi.rule = t->path.Rule();
    FillPolygon(&pi, &image, polys, color, 255);
  } else if (t->TypeEmpty()) {
    image.FillChecker(Argb(0xFFD0D0D0u), Argb(0xFFE8E8E8u), CDizov::MagShift(8));
  }
}

}  // namespace kelm
