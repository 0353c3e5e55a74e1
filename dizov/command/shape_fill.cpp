#include "dizov/command/shape_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "dizov/command/fill_coverage.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/math_bezier_path.h"
#include "kelm/base/math_shape.h"
#include "kelm/base/run.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_info.h"

namespace kelm::command {

namespace {

using T8 = CImageTile<CImage8, 128>;
using TContours = std::vector<TFillPoints>;

// Message numbers of the object names.
constexpr int kMsgRect = 6, kMsgEllipse = 7, kMsgPolygon = 8, kMsgLine = 9, kMsgFrame = 10,
              kMsgFrameRect = 11;

// The active layer and its undo index, or null when the shape goes nowhere.
struct TShapeTarget {
  CDizovEngine* engine = nullptr;
  CDizovLayer* layer = nullptr;
  int undoIndex = -1;
};

TShapeTarget ShapeTarget(CDizovEvent* ev) {
  TShapeTarget t;
  t.engine = ev->Engine();
  if (t.engine == nullptr) return t;
  t.undoIndex = t.engine->LayerNum() == 0 ? -1 : t.engine->ActiveIndex();
  CDizovLayer* l = t.engine->ActiveLayer();
  if (l != nullptr && !l->HiddenOrLocked()) t.layer = l;
  return t;
}

// How a shape is scan-converted: its outline (one contour, or two for rings and frames) before
// any symmetry mapping, and the fill options.
struct TShapeRaster {
  TContours outline;
  bool nonZero = false;
  bool aa = false;
  bool symmetric = true;  // drawn once per shape-symmetry copy
  bool timed = false;     // the box shapes time their rasterisation
};

// One band of 128 canvas rows of the coverage, drawn on its own: every copy in turn, moved up
// by the band's top. Bands meet no pixel of another, so they run in parallel and give the
// coverage a serial fill would.
struct TCoverageBand {
  const std::vector<TContours>* copies = nullptr;
  const CPolygonInfo* info = nullptr;
  uint8_t value = 0;
  int top = 0;
  CImage8* rows = nullptr;
};

constexpr int kCoverageBand = 128;

void RasterCoverageBand(void* job) {
  auto* band = static_cast<TCoverageBand*>(GetTaskFuncParam(job));
  // Cleared here, so the first touch of the band's new pages runs on every worker at once.
  std::memset(static_cast<void*>(band->rows->Pixels()), 0,
              size_t(band->rows->BytesPerRow()) * size_t(band->rows->Height()));
  for (const TContours& copy : *band->copies) {
    TContours moved = copy;
    for (TFillPoints& contour : moved) {
      for (CVector2<double>& p : contour) p.y -= band->top;
    }
    FillPolygon(band->info, band->rows, moved, TBpp8{band->value}, 255);
  }
}

// The one value of the band's n x h pixels from column x0, or -1 when they differ.
int UniformCell(const CImage8& rows, int x0, int n, int h) {
  const TBpp8* first = rows.PixelAddress(x0, 0);
  for (int i = 1; i < n; ++i) {
    if (first[i].v != first[0].v) return -1;
  }
  for (int y = 1; y < h; ++y) {
    if (std::memcmp(rows.PixelAddress(x0, y), first, size_t(n)) != 0) return -1;
  }
  return first[0].v;
}

// The band's cells that hold coverage copied into the canvas-sized image. A whole cell of one
// value becomes a flat cell: the blend then fills it without a tile of the layer's own.
void StoreCoverageBand(T8& coverage, const TCoverageBand& band) {
  const CImage8& rows = *band.rows;
  const int w = rows.Width(), h = rows.Height();
  const int row = band.top / kCoverageBand;
  for (int x0 = 0; x0 < w; x0 += kCoverageBand) {
    const int n = std::min(kCoverageBand, w - x0);
    const int uniform = UniformCell(rows, x0, n, h);
    if (uniform == 0) continue;
    if (uniform > 0 && n == kCoverageBand && h == kCoverageBand) {
      coverage.SetTileColor(x0 / kCoverageBand, row, TBpp8{uint8_t(uniform)});
      continue;
    }
    CImage8* tile = coverage.TileAlloc(x0 / kCoverageBand, row);
    if (tile == nullptr) continue;
    for (int y = 0; y < h; ++y) {
      std::memcpy(static_cast<void*>(tile->PixelAddress(0, y)), rows.PixelAddress(x0, y), size_t(n));
    }
  }
}

// Each copy is mapped with its own unmapped first vertex as reference, so a tile copy moves the
// whole shape by whole cells. The fill blends the opacity in with each pixel's coverage as
// weight, so overlapping copies never rise above the opacity.
void RasterShapeCopies(CDizovEngine* e, T8& coverage, const TShapeRaster& shape, int opacity) {
  CPolygonInfo info(true);
  info.SetOSAA_Mag(1);
  info.binarize = !shape.aa;
  if (shape.nonZero) info.SetNonZero();
  const CDizovBrushSymmetry& symmetry = CDizovControl::g_symmShape;
  const int count = shape.symmetric ? symmetry.StrokeNum() : 1;
  if (shape.outline.empty() || shape.outline[0].empty()) return;
  const CVector2<double> start = shape.outline[0][0];
  std::vector<TContours> copies;
  double top = 0, bottom = -1;
  for (int i = 0; i < count; ++i) {
    TContours copy = shape.outline;
    symmetry.Apply(copy, i, e->Width(), e->Height(), start);
    for (const TFillPoints& contour : copy) {
      for (const CVector2<double>& p : contour) {
        if (bottom < top) top = bottom = p.y;
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
      }
    }
    copies.push_back(std::move(copy));
  }
  if (bottom < top) return;
  const int h = coverage.Height();
  const int first = std::max(0, int(std::floor(top)) - 1) / kCoverageBand;
  const int last = std::min(h - 1, int(std::min(bottom, double(h))) + 1) / kCoverageBand;
  // The bands run in rounds of one per thread, each round's rows reused by the next: a
  // canvas-wide band of new memory costs its first touch of every page.
  const int bandCount = std::max(0, last - first + 1);
  std::vector<CImage8> rows(size_t(std::min(bandCount, std::max(1, NMaxThread()))));
  std::vector<TCoverageBand> bands(rows.size());
  std::vector<void*> jobs;
  for (int k0 = 0; k0 < bandCount; k0 += int(rows.size())) {
    // A run's info goes on from where it stopped: each round is a run of its own.
    NRunInfo run(RasterCoverageBand);
    jobs.clear();
    for (size_t j = 0; j < rows.size() && k0 + int(j) < bandCount; ++j) {
      TCoverageBand& b = bands[j];
      b.copies = &copies;
      b.info = &info;
      b.value = uint8_t(opacity);
      b.top = (first + k0 + int(j)) * kCoverageBand;
      b.rows = &rows[j];
      if (!rows[j].Resize(coverage.Width(), std::min(kCoverageBand, h - b.top))) return;
      jobs.push_back(&b);
    }
    NRun(&run, jobs);
    for (size_t j = 0; j < jobs.size(); ++j) StoreCoverageBand(coverage, bands[j]);
  }
}

void RasterPath(CDizovEvent* ev, const TShapeTarget& t, const TShapeRaster& shape, TBpp32 colour,
                int opacity) {
  T8 coverage;
  if (!coverage.Resize(t.engine->Width(), t.engine->Height())) return;
  if (shape.timed) DizovBench()->Begin(BENCH_FILL_DRAW);
  RasterShapeCopies(t.engine, coverage, shape, opacity);
  if (shape.timed) DizovBench()->End(BENCH_FILL_DRAW);
  FillThroughCoverage(ev, t.layer, coverage, colour);
}

// Adds the object above the current one and names it "<counter> <shape>". Null when the layer
// took no object.
CDizovVector* AddShapeObject(CDizovEvent* ev, const TShapeTarget& t, const char* caption,
                             int message) {
  CDizovLayerVector& objects = t.layer->Vector();
  const int index = objects.AddIndex();
  CDizovVector* obj = t.engine->AddVector(t.layer, index);
  if (obj == nullptr) return nullptr;
  ev->undo->PushUndoVectorAdd(t.undoIndex, index, caption);
  const int number = objects.IncCount();
  obj->prop.name = std::to_wstring(number) + L" " + S(TDizovString(message));
  return obj;
}

void FinishShapeObject(CDizovVector* obj, TBpp32 colour, int opacity, bool aa) {
  obj->prop.color = colour;
  obj->prop.alpha = uint8_t(opacity);
  obj->prop.aa = aa;
}

// ---- Box shapes ----

struct TBox {
  double x, y, w, h, vw, vh;
  double Cx() const { return x + w / 2; }
  double Cy() const { return y + h / 2; }
};

double ViewAngle(CDizovEvent* ev) { return ev->view != nullptr ? ev->view->Info()->Rot() : 0.0; }

// The ellipse outline sized to the view's axes when the view is turned.
TFillPoints SizedEllipse(const TBox& b, double r) {
  CShape s;
  if (r != 0) {
    s.Ellipse(b.Cx(), b.Cy(), b.vw, b.vh, r);
  } else {
    s.Ellipse(b.Cx(), b.Cy(), b.w, b.h, 0);
  }
  return std::move(s.vertices);
}

enum class TBoxKind { kRect, kEllipse, kFrameEllipse, kSuperEllipse, kFrameRect };

struct TBoxShapeSpec {
  TBoxKind kind;
  const char* caption;  // of the vector object; null: none
  int message;
};

// The outline of one box shape before symmetry; the plain rectangle's direct fill is decided by
// the caller.
TContours BoxOutline(const TBoxShapeSpec& spec, const TBox& b, double r, double exponent,
                     const CDizovControl& c) {
  CShape s;
  switch (spec.kind) {
    case TBoxKind::kRect:
      if (c.fillRound) {
        s.RoundRect(b.Cx(), b.Cy(), b.vw, b.vh, r, c.fillRoundRatio);
      } else {
        s.Rect(b.Cx(), b.Cy(), b.vw, b.vh, r);
      }
      return {std::move(s.vertices)};
    case TBoxKind::kEllipse: return {SizedEllipse(b, r)};
    case TBoxKind::kSuperEllipse:
      if (r != 0) {
        s.SuperEllipse(b.Cx(), b.Cy(), b.vw, b.vh, exponent, r);
      } else {
        s.SuperEllipse(b.Cx(), b.Cy(), b.w, b.h, exponent, 0);
      }
      return {std::move(s.vertices)};
    case TBoxKind::kFrameEllipse: {
      TFillPoints ellipse = SizedEllipse(b, r);
      // A band this wide would close: the whole ellipse.
      if (b.w / 2 <= c.fillWidth || b.h / 2 <= c.fillWidth) return {std::move(ellipse)};
      CShape2 ring;
      ring.Frame(ellipse, c.fillWidth, true);
      return std::move(ring.contours);
    }
    case TBoxKind::kFrameRect: {
      TFillPoints corners;
      if (r != 0) {
        const double cs = std::cos(r), sn = std::sin(r);
        const double dx[4] = {-b.vw / 2, b.vw / 2, b.vw / 2, -b.vw / 2};
        const double dy[4] = {-b.vh / 2, -b.vh / 2, b.vh / 2, b.vh / 2};
        for (int k = 0; k < 4; ++k) {
          corners.emplace_back(b.Cx() + cs * dx[k] - sn * dy[k], b.Cy() + sn * dx[k] + cs * dy[k]);
        }
      } else {
        corners = {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
      }
      CShape2 ring;
      ring.Frame(corners, c.fillWidth, true);
      return std::move(ring.contours);
    }
  }
  return {};
}

void SetBoxObject(const TBoxShapeSpec& spec, CDizovVector* obj, const TBox& b,
                  const CDizovControl& c) {
  switch (spec.kind) {
    case TBoxKind::kRect:
      obj->SetRect(b.x, b.y, b.w, b.h);
      obj->prop.round = c.fillRound;
      obj->prop.roundRate = c.fillRoundRatio;
      break;
    case TBoxKind::kEllipse:
    case TBoxKind::kFrameEllipse: obj->SetEllipse(b.x, b.y, b.w, b.h); break;
    case TBoxKind::kFrameRect: obj->SetFrameRect(b.x, b.y, b.w, b.h, c.fillWidth); break;
    case TBoxKind::kSuperEllipse: break;
  }
}

void BoxShape(CDizovEvent* ev, const TBoxShapeSpec& spec, TBox b, TBpp32 colour, int opacity,
              double exponent) {
  if (ev == nullptr) return;
  CDizovAct::EndLiquify(ev);
  const bool frameRect = spec.kind == TBoxKind::kFrameRect;
  if (!frameRect) {
    if (ev->busy) return;
    // A drag up or left gives a negative size.
    if (b.w < 0) b.x += b.w, b.w = -b.w;
    if (b.h < 0) b.y += b.h, b.h = -b.h;
  }
  const TShapeTarget t = ShapeTarget(ev);
  if (t.layer == nullptr) return;
  const CDizovControl& c = *ev->control;
  const double r = ViewAngle(ev);
  if (t.layer->ActFillBitmap()) {
    const bool plainRect = spec.kind == TBoxKind::kRect && r == 0 &&
                           CDizovControl::g_symmShape.StrokeNum() == 1 && !c.fillRound;
    if (plainRect) {
      // Integer rectangles need no scan conversion.
      T8 coverage;
      if (!coverage.Resize(t.engine->Width(), t.engine->Height())) return;
      DizovBench()->Begin(BENCH_FILL_DRAW);
      CBltInfo<TBpp8> info;
      info.type = BLT_NORMAL;
      info.opacity = 255;
      info.color = TBpp8{uint8_t(opacity)};
      coverage.Fill(&info, int(b.x), int(b.y), int(b.w), int(b.h));
      DizovBench()->End(BENCH_FILL_DRAW);
      FillThroughCoverage(ev, t.layer, coverage, colour);
      return;
    }
    TShapeRaster shape;
    shape.outline = BoxOutline(spec, b, r, exponent, c);
    shape.aa = c.fillAA;
    shape.timed = !frameRect;
    RasterPath(ev, t, shape, colour, opacity);
    return;
  }
  if (!t.layer->ActFillVector() || spec.caption == nullptr) return;
  if (!frameRect && b.w * b.h == 0) return;
  CDizovVector* obj = AddShapeObject(ev, t, spec.caption, spec.message);
  if (obj == nullptr) return;
  SetBoxObject(spec, obj, b, c);
  FinishShapeObject(obj, colour, opacity, c.fillAA);
  CDizovAct::VectorEdit(ev, t.layer, obj, int(b.x), int(b.y), int(b.w), int(b.h));
}

// ---- Point-list shapes ----

enum class TListKind { kPolygon, kLine, kFrame };

// Steps before the layer test. False when the command ends here.
bool TakeList(CDizovEvent* ev, TFillPoints& points, TListKind kind) {
  CDizovAct::EndLiquify(ev);
  if (ev->busy) return false;
  const size_t least = kind == TListKind::kLine ? 2 : 3;
  if (kind != TListKind::kLine && points.size() >= least && points.back() == points.front()) {
    points.pop_back();
  }
  // Counted after the closing point is gone: a triangle closed on itself keeps only two
  // points, which neither draw nor make an object.
  if (points.size() < least) {
    points.clear();
    return false;
  }
  return true;
}

void ListShape(CDizovEvent* ev, TFillPoints& points, TListKind kind, TBpp32 colour, int opacity,
               bool aa) {
  if (ev == nullptr || !TakeList(ev, points, kind)) return;
  const TShapeTarget t = ShapeTarget(ev);
  if (t.layer == nullptr) return;
  const CDizovControl& c = *ev->control;
  if (t.layer->ActFillBitmap()) {
    TShapeRaster shape;
    shape.aa = aa;
    if (kind == TListKind::kPolygon) {
      TFillPoints outline = points;
      if (c.fillRound) {
        CBezierPath path;
        path.CreateShape(points, c.fillRoundRatio);
        outline.clear();
        path.ExportVertex(outline);
      }
      shape.outline = {std::move(outline)};
      shape.nonZero = !c.fillOddEven;
      shape.symmetric = t.engine->tool->IsFillPolygon();
    } else if (kind == TListKind::kLine) {
      CShape s;
      s.NLine(points, c.fillWidth);
      shape.outline = {std::move(s.vertices)};
      shape.nonZero = true;  // the joins overlap
    } else {
      CShape2 ring;
      ring.Frame(points, c.fillWidth, true);
      shape.outline = std::move(ring.contours);
    }
    RasterPath(ev, t, shape, colour, opacity);
  } else if (t.layer->ActFillVector()) {
    static const char* const kCaptions[] = {"Add (Polygon)", "Add (Line)", "Add (Frame)"};
    static const int kMessages[] = {kMsgPolygon, kMsgLine, kMsgFrame};
    const int k = int(kind);
    if (CDizovVector* obj = AddShapeObject(ev, t, kCaptions[k], kMessages[k])) {
      if (kind == TListKind::kPolygon) {
        obj->SetPolygon(points, c.fillRound, c.fillRoundRatio);
        obj->prop.oddEven = c.fillOddEven;
      } else if (kind == TListKind::kLine) {
        obj->SetLine(points, c.fillRound, c.fillRoundRatio, c.fillWidth);
      } else {
        obj->SetFrame(points, c.fillWidth);
      }
      FinishShapeObject(obj, colour, opacity, aa);
      CDizovAct::VectorEdit(ev, t.layer, obj);
    }
  }
  points.clear();
}

}  // namespace

bool _CanEventFill(const CDizovEvent*) { return true; }

void FillThroughCoverage(CDizovEvent* ev, CDizovLayer* layer, CImageTile<CImage8, 128>& coverage,
                         TBpp32 colour) {
  CDizovViewBase* view = ev->View();
  CDizovEngine* e = ev->Engine();
  if (view == nullptr || e == nullptr || layer == nullptr) return;
  if (layer->OpLayer()) {
    const NRECT changed =
        FillCoverageByDepth(layer, colour, coverage, e, ev->undo, "Fill Shape (Layer)");
    DizovBench()->Begin(BENCH_FILL_EDIT);
    CDizovAct::LayerEdit(view, layer, changed);
    DizovBench()->End(BENCH_FILL_EDIT);
  } else {
    const NRECT changed = CDizovAct::FillMask_(colour, coverage, e, ev->undo, "Fill Shape (Mask)");
    DizovBench()->Begin(BENCH_FILL_EDIT);
    CDizovAct::LayerMaskEdit(view, layer, changed);
    DizovBench()->End(BENCH_FILL_EDIT);
  }
}

void EventFillRect(CDizovEvent* ev, double x, double y, double w, double h, double vw, double vh,
                   TBpp32 colour, int opacity) {
  BoxShape(ev, {TBoxKind::kRect, "Add (Rect)", kMsgRect}, {x, y, w, h, vw, vh}, colour, opacity, 2);
}

void EventFillEllipse(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                      double vh, TBpp32 colour, int opacity) {
  BoxShape(ev, {TBoxKind::kEllipse, "Add (Ellipse)", kMsgEllipse}, {x, y, w, h, vw, vh}, colour,
           opacity, 2);
}

void EventFillFrameEllipse(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                           double vh, TBpp32 colour, int opacity) {
  BoxShape(ev, {TBoxKind::kFrameEllipse, "Add (Ellipse)", kMsgEllipse}, {x, y, w, h, vw, vh},
           colour, opacity, 2);
}

void EventFillSuperEllipse(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                           double vh, TBpp32 colour, int opacity, double exponent) {
  BoxShape(ev, {TBoxKind::kSuperEllipse, nullptr, 0}, {x, y, w, h, vw, vh}, colour, opacity,
           exponent);
}

void EventFillFrameRect(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                        double vh, TBpp32 colour, int opacity) {
  BoxShape(ev, {TBoxKind::kFrameRect, "Add (RectFrame)", kMsgFrameRect}, {x, y, w, h, vw, vh},
           colour, opacity, 2);
}

void EventFillPolygon(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity, bool aa) {
  ListShape(ev, points, TListKind::kPolygon, colour, opacity, aa);
}

void EventFillPolygon(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity) {
  EventFillPolygon(ev, points, colour, opacity, ev != nullptr && ev->control->fillAA);
}

void EventFillLine(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity) {
  ListShape(ev, points, TListKind::kLine, colour, opacity, ev != nullptr && ev->control->fillAA);
}

void EventFillFrame(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity) {
  ListShape(ev, points, TListKind::kFrame, colour, opacity, ev != nullptr && ev->control->fillAA);
}

}  // namespace kelm::command
