// Comic panels cut apart: a rectangular frame object at a click or into a grid, and the frame
// objects or frame materials a drawn line crosses, always with the set gap between the pieces.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dizov/command/command_install.h"
#include "dizov/command/layer_context.h"
#include "dizov/command/panel_commands.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/base/line.h"
#include "kelm/base/numeric.h"

namespace kelm::command {

namespace {

using Vec = CVector2<double>;
using Points = std::vector<Vec>;

constexpr int kMaxObjects = CDizovLayerVector::TList::kCapacity;
constexpr int kMaxMaterials = CDizovLayerOverlay::kMaxMaterials;

// One gap in pixels, and whether it was given in pixels (an odd one is then kept exact).
struct TMargin {
  int pixels = 0;
  bool exact = false;
};
struct TMargins {
  TMargin x, y;
};

// Tenths of a centimetre at the document resolution, truncated.
int MmToPixels(int mm, int dpi) { return Cm2PixelI(mm * 0.1, dpi); }

TMargin Margin(int value, bool inPixels, int dpi) {
  return {inPixels ? value : MmToPixels(value, dpi), inPixels};
}

// The panel tool's own margins, each by its millimetre switch.
TMargins OwnMargins(const CDizovEngine& e) {
  const CDizovControl& c = *e.control;
  return {Margin(c.divideValueX, c.divideUnitX != 1, e.Dpi()), Margin(c.divideValueY, c.divideUnitY != 1, e.Dpi())};
}

// The environment's margins, or the tool's own while its switch says so. The click split reads
// them the same way as the line split: a margin set in millimetres is never taken as pixels.
TMargins FrameMargins(const CDizovEngine& e) {
  if (!e.control->divideEnv) return OwnMargins(e);
  const CDizovSystem& s = *e.system;
  const bool pixels = s.frameMarginUnit == 1;
  return {Margin(s.frameMarginX, pixels, e.Dpi()), Margin(s.frameMarginY, pixels, e.Dpi())};
}

// The active vector layer, or null.
CDizovLayer* ActiveVector(CDizovEngine* e) {
  CDizovLayer* l = e != nullptr ? e->ActiveLayer() : nullptr;
  return l != nullptr && l->IsVector() ? l : nullptr;
}

// The first rectangular frame containing (x, y), in list order; -1 when none.
int FrameRectAt(const CDizovLayer& l, int x, int y) {
  const CDizovLayerVector& v = l.Vector();
  for (int i = 0; i < v.Num(); ++i) {
    const CDizovVector* o = v.Object(i);
    if (o->prop.type == VECTOR_FRAME_RECT && o->rect.Inside(x, y)) return i;
  }
  return -1;
}

void FinishObjects(CDizovEvent* ev, CDizovLayer* l, const std::vector<CDizovVector*>& pieces) {
  for (CDizovVector* v : pieces) {
    v->ResizeThumb();
    v->UpdateThumb();
  }
  CDizovAct::VectorEdit(ev, l, nullptr);
}

void FinishMaterials(CDizovEvent* ev, CDizovLayer* l) {
  l->Overlay().Update();
  CDizovAct::VectorEdit(ev, l, nullptr);
}

// ---- Grid ----

struct TGrid {
  int64_t cellW = 0, cellH = 0, gapX = 0, gapY = 0;
  int rows = 0, columns = 0;
  int64_t Pieces() const { return int64_t(rows) * columns; }
};

// Cells of (w - (columns - 1)·gap) / columns, truncated; false unless both are at least 1.
bool GridCells(int64_t w, int64_t h, int rows, int columns, int64_t gapX, int64_t gapY, TGrid* g) {
  if (rows < 1 || columns < 1) return false;
  g->cellW = (w - (columns - 1) * gapX) / columns;
  g->cellH = (h - (rows - 1) * gapY) / rows;
  g->gapX = gapX, g->gapY = gapY, g->rows = rows, g->columns = columns;
  return g->cellW >= 1 && g->cellH >= 1 && g->cellW <= INT32_MAX && g->cellH <= INT32_MAX;
}

template <class F>
void ForEachCell(const TGrid& g, int64_t x, int64_t y, F&& cell) {
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.columns; ++c) {
      cell(r, c, double(x + c * (g.cellW + g.gapX)), double(y + r * (g.cellH + g.gapY)));
    }
  }
}

bool GridVector(CDizovEvent* ev, CDizovEngine* e, CDizovLayer* l, int x, int y, int rows, int columns, int gapX,
                int gapY, int unit) {
  const int k = FrameRectAt(*l, x, y);
  if (k < 0) return false;
  const bool pixels = unit == DIVIDE_UNIT_PIXEL;
  const int gx = Margin(gapX, pixels, e->Dpi()).pixels, gy = Margin(gapY, pixels, e->Dpi()).pixels;
  CDizovLayerVector::TList& list = l->Vector().List();
  CDizovVector* frame = list.items[k];
  const NRECT r = frame->rect;
  TGrid g;
  if (!GridCells(r.width, r.height, rows, columns, gx, gy, &g)) return false;
  // Every piece finds room, or the frame stays whole.
  if (list.num - 1 + g.Pieces() > kMaxObjects) return false;
  ev->Undo()->PushUndoLayer(*l, e->ActiveIndex(), "Div Frame (Vector)");
  const int lw = frame->prop.lineWidth;
  const double cw = double(g.cellW), ch = double(g.cellH);
  int at = k;  // the frame's place: each new cell goes in there, below it
  std::vector<CDizovVector*> pieces{frame};
  ForEachCell(g, r.x, r.y, [&](int row, int column, double cx, double cy) {
    if (row == 0 && column == 0) {
      frame->SetFrameRect(cx, cy, cw, ch, lw);
      return;
    }
    CDizovVector* piece = e->AddVector(l, at++);
    piece->Copy(frame, e);
    piece->SetFrameRect(cx, cy, cw, ch, lw);
    pieces.push_back(piece);
  });
  FinishObjects(ev, l, pieces);
  return true;
}

bool GridMaterial(CDizovEvent* ev, CDizovEngine* e, CDizovLayer* l, int rows, int columns) {
  CDizovLayerOverlay& o = l->Overlay();
  const int current = o.materials.index;
  CDizovLayerOverlayData* m = o.Material(current);
  if (m == nullptr || m->type != CDizovLayerOverlayData::TYPE_FRAME_RECT) return false;
  const TMargins own = OwnMargins(*e);
  const NRECT r = m->Rect();
  TGrid g;
  if (!GridCells(r.width, r.height, rows, columns, own.x.pixels, own.y.pixels, &g)) return false;
  if (o.Count() - 1 + g.Pieces() > kMaxMaterials) return false;
  ev->Undo()->PushUndoLayer(*l, e->ActiveIndex(), "Div Frame (Vector)");
  CDizovLayerOverlayProp cellProp = m->Placement();  // line width and colour of the divided frame
  ForEachCell(g, r.x, r.y, [&](int row, int column, double cx, double cy) {
    const double x1 = cx + double(g.cellW), y1 = cy + double(g.cellH);
    if (row == 0 && column == 0) {
      m->SetFrameRectPos(cx, cy, x1, y1, m->fw);
      return;
    }
    cellProp.SetFrameRect(cx, cy, x1, y1, m->fw);
    o.AddFrame(current, cellProp, true, false);
  });
  FinishMaterials(ev, l);
  return true;
}

// ---- Line ----

bool CrossWithin(const CLine& a, const CLine& b, Vec* out) { return a.Cross(&b, out) && a.Between(out) && b.Between(out); }

CLine Edge(const Points& outline, int i) {
  return CLine(&outline[size_t(i)], &outline[(size_t(i) + 1) % outline.size()]);
}

// Corners from the top left, clockwise on screen.
Points RectOutline(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Outline points first..last (inclusive; none when last < first).
void AppendRange(Points& out, const Points& outline, int first, int last) {
  for (int i = first; i <= last; ++i) out.push_back(outline[size_t(i)]);
}

// The two pieces of an outline cut across edges e0 < e1: piece one keeps point 0, piece two
// the points after e0 up to e1.
void PolygonPieces(const Points& outline, int e0, int e1, const Vec& one0, const Vec& one1, const Vec& two0,
                   const Vec& two1, Points* one, Points* two) {
  one->clear();
  AppendRange(*one, outline, 0, e0);
  one->push_back(one0);
  one->push_back(one1);
  AppendRange(*one, outline, e1 + 1, int(outline.size()) - 1);
  two->clear();
  two->push_back(two0);
  AppendRange(*two, outline, e0 + 1, e1);
  two->push_back(two1);
}

// The corners of a rectangle cut into two, as (x0, y0, x1, y1) each.
struct TRectCut {
  double keep[4], add[4];
};

struct TCut {
  int index = -1;
  bool asRect = false;
  TRectCut rect{};
  Points one, two;
};

struct TLineSplit {
  CLine line;
  bool steep = false;  // more vertical than horizontal: the cut separates left from right
};

bool PlanObjectCut(const CDizovVector& v, const TLineSplit& s, int hx, int hy, const TMargins& m, TCut* cut) {
  const bool isRect = v.prop.type == VECTOR_FRAME_RECT;
  const NRECT& r = v.rect;
  const Points outline = isRect ? RectOutline(r.x, r.y, double(r.x) + r.width, double(r.y) + r.height) : v.points;
  if (outline.size() < 2) return false;
  int edges[2] = {-1, -1};
  Vec at[2];
  int n = 0;
  for (int i = 0; i < int(outline.size()); ++i) {
    Vec p;
    if (!CrossWithin(s.line, Edge(outline, i), &p)) continue;
    if (n == 2) return false;
    edges[n] = i;
    at[n++] = p;
  }
  if (n != 2) return false;
  const Vec start(s.line.x1, s.line.y1);
  const double w = (at[0] - start).Length() <= (at[1] - start).Length() ? 1.0 : -1.0;
  const double half = s.steep ? hx : hy;
  CLine a(s.line), b(s.line);
  a.MoveParallel(-w * half);
  b.MoveParallel(w * half);
  const CLine e0 = Edge(outline, edges[0]), e1 = Edge(outline, edges[1]);
  Vec a0, a1, b0, b1;
  if (!CrossWithin(a, e0, &a0) || !CrossWithin(a, e1, &a1) || !CrossWithin(b, e0, &b0) || !CrossWithin(b, e1, &b1)) {
    return false;
  }
  cut->asRect = isRect && (at[0].x == at[1].x || at[0].y == at[1].y);
  if (cut->asRect) {
    const double x = r.x, y = r.y, right = double(r.x) + r.width, bottom = double(r.y) + r.height;
    if (s.steep) {
      const double c = at[0].x, odd = m.x.pixels % 2;
      cut->rect = {{x, y, c - hx, bottom}, {c + hx - odd, y, right, bottom}};
    } else {
      const double c = at[0].y, odd = m.y.pixels % 2;
      cut->rect = {{x, y, right, c - hy}, {x, c + hy - odd, right, bottom}};
    }
  } else {
    PolygonPieces(outline, edges[0], edges[1], b0, b1, a0, a1, &cut->one, &cut->two);
  }
  return true;
}

bool LineVector(CDizovEvent* ev, CDizovEngine* e, CDizovLayer* l, const TLineSplit& s, bool noMargin) {
  const TMargins m = FrameMargins(*e);
  const int hx = noMargin ? 0 : (m.x.pixels + 1) / 2;
  const int hy = noMargin ? 0 : (m.y.pixels + 1) / 2;
  CDizovLayerVector::TList& list = l->Vector().List();
  std::vector<TCut> cuts;
  for (int i = 0; i < list.num; ++i) {
    const CDizovVector& v = *list.items[i];
    if (v.prop.type != VECTOR_FRAME && v.prop.type != VECTOR_FRAME_RECT) continue;
    TCut c;
    c.index = i;
    if (PlanObjectCut(v, s, hx, hy, m, &c)) cuts.push_back(std::move(c));
  }
  // Every cut panel needs a new object: cut all of them or none.
  if (cuts.empty() || list.num + int64_t(cuts.size()) > kMaxObjects) return false;
  ev->Undo()->PushUndoLayer(*l, e->ActiveIndex(), "Div Frame");
  std::vector<CDizovVector*> pieces;
  for (const TCut& c : cuts) {
    CDizovVector* frame = list.items[c.index];  // new objects go on top: the index holds
    CDizovVector* piece = e->AddVector(l, -1);
    piece->prop = frame->prop;
    const int lw = frame->prop.lineWidth;
    if (c.asRect) {
      const double* k = c.rect.keep;
      const double* n = c.rect.add;
      frame->SetFrameRect(k[0], k[1], k[2] - k[0], k[3] - k[1], lw);
      piece->SetFrameRect(n[0], n[1], n[2] - n[0], n[3] - n[1], lw);
    } else {
      frame->SetFrame(c.one, lw);
      piece->SetFrame(c.two, lw);
    }
    pieces.push_back(frame);
    pieces.push_back(piece);
  }
  FinishObjects(ev, l, pieces);
  return true;
}

// A crossing of a material's edge with the points k away from it on either side, measured
// across the line: k / sin of the angle between line and edge along the edge.
struct TEdgeCross {
  int edge = -1;
  Vec at, back, forward;
};

bool EdgeCross(const CLine& line, const CLine& edge, int i, double k, TEdgeCross* out) {
  const Vec ea(edge.x1, edge.y1), eb(edge.x2, edge.y2);
  if (ea.x == eb.x && ea.y == eb.y) return false;
  Vec p;
  if (!CrossWithin(line, edge, &p)) return false;
  const Vec ud = Vec(line.x2 - line.x1, line.y2 - line.y1).Unit();
  const Vec ue = (eb - ea).Unit();
  const double theta = std::acos(std::clamp(ud.Dot(ue), -1.0, 1.0));
  const double sine = std::sin(theta);
  const double along = sine == 0 ? k : k / sine;
  const Vec back(p.x - ue.x * along, p.y - ue.y * along), forward(p.x + ue.x * along, p.y + ue.y * along);
  if (!edge.Between(&back) || !edge.Between(&forward)) return false;
  *out = {i, p, back, forward};
  return true;
}

bool PlanMaterialCut(const CDizovLayerOverlayData& md, const TLineSplit& s, int f, int k, TCut* cut) {
  const bool isRect = md.type == CDizovLayerOverlayData::TYPE_FRAME_RECT;
  const Points outline = isRect ? RectOutline(md.x0, md.y0, md.x1, md.y1) : md.points;
  if (outline.size() < 2) return false;
  TEdgeCross kept[2];
  int n = 0;
  for (int i = 0; i < int(outline.size()); ++i) {
    TEdgeCross c;
    if (!EdgeCross(s.line, Edge(outline, i), i, k, &c)) continue;
    if (n == 2) return false;
    kept[n++] = c;
  }
  if (n != 2) return false;
  const TEdgeCross &c0 = kept[0], &c1 = kept[1];
  cut->asRect = isRect && (c0.at.x == c1.at.x || c0.at.y == c1.at.y);
  if (cut->asRect) {
    const double odd = f % 2;
    if (s.steep) {
      const double c = c0.at.x;
      cut->rect = {{md.x0, md.y0, c - k, md.y1}, {c + k - odd, md.y0, md.x1, md.y1}};
    } else {
      const double c = c0.at.y;
      cut->rect = {{md.x0, md.y0, md.x1, c - k}, {md.x0, c + k - odd, md.x1, md.y1}};
    }
  } else {
    PolygonPieces(outline, c0.edge, c1.edge, c0.back, c1.forward, c0.forward, c1.back, &cut->one, &cut->two);
  }
  return true;
}

// Materials always keep the full gap: the no-margin request is for frame objects only.
bool LineMaterial(CDizovEvent* ev, CDizovEngine* e, CDizovLayer* l, const TLineSplit& s) {
  CDizovLayerOverlay& o = l->Overlay();
  const TMargins own = OwnMargins(*e);
  const int f = s.steep ? own.x.pixels : own.y.pixels;
  const int k = (f + 1) / 2;
  std::vector<TCut> cuts;
  for (int i = 0; i < o.Count(); ++i) {
    const CDizovLayerOverlayData& md = *o.Material(i);
    if (md.type != CDizovLayerOverlayData::TYPE_FRAME_RECT && md.type != CDizovLayerOverlayData::TYPE_FRAME_POLY) {
      continue;
    }
    TCut c;
    c.index = i;
    if (PlanMaterialCut(md, s, f, k, &c)) cuts.push_back(std::move(c));
  }
  if (cuts.empty() || o.Count() + int64_t(cuts.size()) > kMaxMaterials) return false;
  ev->Undo()->PushUndoLayer(*l, e->ActiveIndex(), "Div Frame (Material)");
  e->Edit();
  for (const TCut& c : cuts) {
    CDizovLayerOverlayData* md = o.Material(c.index);  // new materials go on top: the index holds
    CDizovLayerOverlayProp p = md->Placement();
    if (c.asRect) {
      const double* a = c.rect.keep;
      const double* b = c.rect.add;
      md->SetFrameRectPos(a[0], a[1], a[2], a[3], md->fw);
      p.SetFrameRect(b[0], b[1], b[2], b[3], md->fw);
      o.AddFrame(-1, p, true, false);
    } else {
      md->type = CDizovLayerOverlayData::TYPE_FRAME_POLY;
      md->SetFramePolyPos(c.one, md->fw);
      md->Align();
      p.SetFramePoly(c.two, md->fw);
      o.AddFrame(-1, p, false, false);
      o.Material(o.Count() - 1)->Align();
    }
  }
  FinishMaterials(ev, l);
  return true;
}

// The engine when a command may run: a pending liquify edit ended, the context not busy.
CDizovEngine* ReadyEngine(CDizovEvent* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return nullptr;
  CDizovAct::EndLiquify(ev);
  return ev->busy ? nullptr : e;
}

}  // namespace

bool CanEventDivFrameRect(CDizovEvent* ev, int x, int y, int* object) {
  if (object != nullptr) *object = -1;
  const CDizovLayer* l = ActiveVector(EngineOf(ev));
  if (l == nullptr) return false;
  const int k = FrameRectAt(*l, x, y);
  if (object != nullptr) *object = k;
  return k >= 0;
}

bool EventDivFrameRect(CDizovEvent* ev, int px, int py, bool rows) {
  CDizovEngine* e = ReadyEngine(ev);
  CDizovLayer* l = ActiveVector(e);
  if (l == nullptr) return false;
  const int k = FrameRectAt(*l, px, py);
  CDizovLayerVector::TList& list = l->Vector().List();
  if (k < 0 || list.num >= kMaxObjects) return false;
  CDizovVector* frame = list.items[k];
  const TMargins m = FrameMargins(*e);
  const int64_t hx = m.x.pixels / 2, hy = m.y.pixels / 2;
  const NRECT r = frame->rect;
  const int lw = frame->prop.lineWidth;
  const int64_t least = 2 * int64_t(lw);
  int64_t above = int64_t(py) - r.y, below = int64_t(r.y) + r.height - py;
  int64_t left = int64_t(px) - r.x, right = int64_t(r.x) + r.width - px;
  if (rows ? !(above - hy > least && below - hy > least) : !(left - hx > least && right - hx > least)) return false;
  // Half gaps are truncated: an odd margin given in pixels takes its last pixel from the first piece.
  if (m.x.exact && m.x.pixels % 2 != 0) --left;
  if (m.y.exact && m.y.pixels % 2 != 0) --above;
  ev->Undo()->PushUndoLayer(*l, e->ActiveIndex(), "Div Frame");
  CDizovVector* piece = e->AddVector(l, k);
  piece->Copy(frame, e);
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  if (rows) {
    frame->SetFrameRect(x, y, w, double(above - hy), lw);
    piece->SetFrameRect(x, double(py + hy), w, double(below - hy), lw);
  } else {
    frame->SetFrameRect(x, y, double(left - hx), h, lw);
    piece->SetFrameRect(double(px + hx), y, double(right - hx), h, lw);
  }
  FinishObjects(ev, l, {frame, piece});
  return true;
}

bool EventDivFrameRectN(CDizovEvent* ev, int x, int y, int rows, int columns, int gapX, int gapY, int unit) {
  CDizovEngine* e = ReadyEngine(ev);
  CDizovLayer* l = e != nullptr ? e->ActiveLayer() : nullptr;
  if (l == nullptr) return false;
  if (l->IsVector()) return GridVector(ev, e, l, x, y, rows, columns, gapX, gapY, unit);
  return GridMaterial(ev, e, l, rows, columns);
}

bool EventDivFrame(CDizovEvent* ev, int x1, int y1, int x2, int y2, bool noMargin) {
  CDizovEngine* e = ReadyEngine(ev);
  CDizovLayer* l = e != nullptr ? e->ActiveLayer() : nullptr;
  if (l == nullptr || (x1 == x2 && y1 == y2)) return false;
  TLineSplit s;
  s.line.Set(x1, y1, x2, y2);
  s.steep = std::llabs(int64_t(x2) - x1) < std::llabs(int64_t(y2) - y1);
  return l->IsVector() ? LineVector(ev, e, l, s, noMargin) : LineMaterial(ev, e, l, s);
}

void InstallPanelCommands() {
  kelm::CanEventDivFrameRect.Install(CanEventDivFrameRect);
  kelm::EventDivFrameRect.Install([](CDizovEvent* ev, int x, int y, bool rows) {
    return EventDivFrameRect(ev, x, y, rows) ? 1 : 0;
  });
  kelm::EventDivFrameRectN.Install([](CDizovEvent* ev, int x, int y, int rows, int columns, int gapX, int gapY,
                                      int unit) {
    return EventDivFrameRectN(ev, x, y, rows, columns, gapX, gapY, unit) ? 1 : 0;
  });
  kelm::EventDivFrame.Install([](CDizovEvent* ev, int x1, int y1, int x2, int y2, bool noMargin) {
    return EventDivFrame(ev, x1, y1, x2, y2, noMargin) ? 1 : 0;
  });
  kelm::CanEventPathVertex.Install(CanEventPathVertex);
  kelm::EventPathVertex.Install([](CDizovEvent* ev, int x, int y, int width, int height, int mode) {
    EventPathVertex(ev, x, y, width, height, mode);
    return 0;
  });
  kelm::EventPathLayerSelect.Install(EventPathLayerSelect);
  // The layer pick works on any active layer.
  kelm::CanEventPathLayerSelect.Install([](CDizovEvent*) { return true; });
}

}  // namespace kelm::command
