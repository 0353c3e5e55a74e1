// Drawn selection shapes (rectangle, ellipse, super ellipse, polygon, lasso) combined with the
// current selection. Replace draws straight into the cleared mask; the other operations draw
// into a sparse temporary mask and blit all of it through the operation's kernel, so absent
// tiles pass as flat values and intersect clears what the shape misses.
#include <cmath>

#include "dizov/command/command_install.h"
#include "dizov/command/select_commands.h"
#include "dizov/command/select_frame.h"
#include "dizov/input/command_table.h"
#include "dizov/model/dizov_control.h"
#include "dizov/undo/act.h"
#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_bezier_path.h"
#include "kelm/base/math_catmull.h"
#include "kelm/base/math_shape.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/polygon_info.h"
#include "kelm/image/clip.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

int _SelectBltType(int op) {
  if (op == SELECT_AND) return BLT_MUL;
  if (op == SELECT_SUB) return BLT_SUB;
  return BLT_NORMAL;
}

}  // namespace kelm

namespace kelm::command {

using namespace select_frame;

namespace {

using TShapeMask = CImageTile<CImage8, 128>;
using TShapePoints = std::vector<CVector2<double>>;

struct CShapeCaptions {
  const char* replace;
  const char* other;  // the shape's name under add, subtract and intersect
};

double ViewRotation(CDizovEvent* ev) {
  return ev->view != nullptr && ev->view->Info() != nullptr ? ev->view->Info()->Rot() : 0.0;
}

// Anti-aliased coverage; without the selection anti-aliasing it is cut at 128.
CPolygonInfo ShapePolygonInfo(const CDizovControl* control, bool withRule) {
  CPolygonInfo info(true);
  info.binarize = !control->selectAA;
  if (withRule) {
    if (control->selectOddEven) info.SetEvenOdd();
    else info.SetNonZero();
  } else {
    info.SetNonZero();
  }
  return info;
}

// The refresh rectangle of a rotated shape: a square around the centre that holds the shape
// turned by any angle.
NRECT RotatedShapeRect(double cx, double cy, double viewWidth, double viewHeight) {
  const double h = std::sqrt((viewWidth / 2) * (viewWidth / 2) + (viewHeight / 2) * (viewHeight / 2));
  const double side = 2 * std::sqrt(2.0) * h + 10;
  const int s = static_cast<int>(std::floor(side));
  return NRECT(static_cast<int>(cx - side / 2), static_cast<int>(cy - side / 2), s, s);
}

// A non-empty selection is cleared as its own "Select (Clear)" step; an empty one is left.
void DeselectForEmptyShape(CDizovEvent* ev) { EventSelectDeselect(ev); }

// How the refresh rectangle follows the operation: shapes refresh R for replace and R with the
// old content otherwise; the polygon refreshes the old content under replace and intersect.
enum TShapeRefresh { REFRESH_SHAPE, REFRESH_POLYGON };

// The common frame after the shape and its rectangle are known. draw fills the shape with 255
// into the mask it is given; newKind is the kind a replace leaves.
template <class Draw>
void CombineShape(CDizovEvent* ev, const CSelectTarget& t, int op, const NRECT& shapeRect,
                  const CShapeCaptions& captions, CDizovSelect::TType newKind,
                  TShapeRefresh refresh, Draw draw) {
  CDizovSelect* s = t.select;
  const NRECT old = s->mask.ColoredRect();
  NRECT undoRect = shapeRect;
  if (op == SELECT_REPLACE) undoRect = Whole(s);
  else if (op == SELECT_AND) undoRect = Union(shapeRect, old);
  const std::string caption =
      op == SELECT_REPLACE ? std::string(captions.replace) : Caption(captions.other, op);
  Record(ev, t, undoRect, caption);

  CDizovViewBase* view = ev->View();
  if (op == SELECT_REPLACE) {
    s->mask.Clear();
    s->type = newKind;
    draw(s->mask);
    NRECT r = refresh == REFRESH_POLYGON ? Union(old, shapeRect) : shapeRect;
    if (refresh == REFRESH_POLYGON) CDizovAct::SelectEdit(view, s, &r);
    else CDizovAct::SelectEditNew(view, s, &r);
  } else {
    s->type = CDizovSelect::TYPE_SHAPE;
    TShapeMask shape;
    if (shape.Resize(s->mask.Width(), s->mask.Height())) {
      draw(shape);
      CBltInfo<TBpp8> info;
      info.type = static_cast<TBltType>(_SelectBltType(op));
      info.opacity = 255;
      s->mask.Blt(&info, 0, 0, shape, 0, 0, shape.Width(), shape.Height());
    }
    const NRECT r = refresh == REFRESH_POLYGON && op != SELECT_AND ? shapeRect
                                                                   : Union(shapeRect, old);
    CDizovAct::SelectEdit(view, s, &r);
  }
  s->ants.GetRegion(&s->mask);
}

void FillShape(TShapeMask& mask, const CPolygonInfo& info, const TShapePoints& points) {
  FillPolygon(&info, &mask, points, TBpp8{255}, 255);
}

// The dragged rectangle truncated, its sides made positive.
NRECT TruncatedDrag(double x, double y, double w, double h) {
  NRECT n(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
  if (n.width < 0) n.x += n.width, n.width = -n.width;
  if (n.height < 0) n.y += n.height, n.height = -n.height;
  return n;
}

// The drag shapes snap the dragged rectangle once the command goes ahead.
CSelectTarget BeginDrag(CDizovEvent* ev, double& x, double& y, double& w, double& h) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select != nullptr) CDizov::AlignDrag(x, y, w, h);
  return t;
}

// The ellipse and super ellipse share everything but the outline.
enum TDragShape { DRAG_ELLIPSE, DRAG_SUPER_ELLIPSE };

void SelectDragShape(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                     double vh, double roundness, int op, TDragShape kind) {
  const CSelectTarget t = BeginDrag(ev, x, y, w, h);
  if (t.select == nullptr) return;
  if (vw * vh == 0 && w * h == 0) {
    DeselectForEmptyShape(ev);
    return;
  }
  const double rot = ViewRotation(ev);
  const double cx = x + w / 2, cy = y + h / 2;
  NRECT r;
  if (rot == 0) {
    // The same ellipse from a rectangle dragged either way.
    const NRECT n = TruncatedDrag(x, y, w, h);
    r.Set(n.x - 2, n.y - 2, n.width + 4, n.height + 4);
  } else {
    r = RotatedShapeRect(cx, cy, vw, vh);
  }
  CShape shape;
  const double sw = rot == 0 ? std::fabs(w) : vw, sh = rot == 0 ? std::fabs(h) : vh;
  if (kind == DRAG_ELLIPSE) shape.Ellipse(cx, cy, sw, sh, rot);
  else shape.SuperEllipse(cx, cy, sw, sh, roundness, rot);
  const CPolygonInfo info = ShapePolygonInfo(ev->control, false);
  const CShapeCaptions captions =
      kind == DRAG_ELLIPSE ? CShapeCaptions{"Select (Ellipse)", "Ellipse"}
                           : CShapeCaptions{"Select (Ellipse)", "SuperEllipse"};
  CombineShape(ev, t, op, r, captions, CDizovSelect::TYPE_SHAPE, REFRESH_SHAPE,
               [&](TShapeMask& m) { FillShape(m, info, shape.vertices); });
}

}  // namespace

void EventSelectRect(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                     double vh, int op) {
  const CSelectTarget t = BeginDrag(ev, x, y, w, h);
  if (t.select == nullptr) return;
  const double rot = ViewRotation(ev);
  const bool rounding = ev->control->selectRound;
  const bool plain = rot == 0 && !rounding;
  bool valid = true;
  TClipFillInfo clip;
  if (plain) {
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    clip = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    const TClipSize size{t.select->mask.Width(), t.select->mask.Height()};
    valid = ClipFillInfo(&size, &clip);
    x = clip.x, y = clip.y, w = clip.width, h = clip.height;
  }
  if ((w * h == 0 && vw * vh == 0) || !valid) {
    DeselectForEmptyShape(ev);
    return;
  }
  const double cx = x + w / 2, cy = y + h / 2;
  NRECT r;
  if (rot == 0) {
    r = TruncatedDrag(x, y, w, h);
  } else {
    r = RotatedShapeRect(cx, cy, vw, vh);
  }
  if (plain) {
    const NRECT fill = r;
    CombineShape(ev, t, op, r, {"Select (Rect)", "Rect"}, CDizovSelect::TYPE_RECT, REFRESH_SHAPE,
                 [&](TShapeMask& m) {
                   CBltInfo<TBpp8> info;
                   info.type = BLT_COPY;
                   info.color = TBpp8{255};
                   info.opacity = 255;
                   m.Fill(&info, fill.x, fill.y, fill.width, fill.height);
                 });
    return;
  }
  CShape shape;
  if (rounding) shape.RoundRect(cx, cy, vw, vh, rot, ev->control->selectRoundRatio);
  else shape.Rect(cx, cy, vw, vh, rot);
  const CPolygonInfo info = ShapePolygonInfo(ev->control, false);
  CombineShape(ev, t, op, r, {"Select (Rect)", "Rect"}, CDizovSelect::TYPE_SHAPE, REFRESH_SHAPE,
               [&](TShapeMask& m) { FillShape(m, info, shape.vertices); });
}

void EventSelectEllipse(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                        double vh, int op) {
  SelectDragShape(ev, x, y, w, h, vw, vh, 0.0, op, DRAG_ELLIPSE);
}

void EventSelectSuperEllipse(CDizovEvent* ev, double x, double y, double w, double h, double vw,
                             double vh, double roundness, int op) {
  SelectDragShape(ev, x, y, w, h, vw, vh, roundness, op, DRAG_SUPER_ELLIPSE);
}

void EventSelectPolygon(CDizovEvent* ev, const std::vector<CVector2<double>>& points, int op,
                        bool rounding) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select == nullptr) return;
  TShapePoints vertices;
  if (rounding && ev->control->selectRound && points.size() >= 3) {
    CBezierPath path;
    path.CreateShape(points, ev->control->selectRoundRatio);
    path.ExportVertex(vertices);
  } else {
    vertices = points;
  }
  NRECT r;
  if (!vertices.empty()) {
    double x0 = vertices[0].x, y0 = vertices[0].y, x1 = x0, y1 = y0;
    for (const auto& p : vertices) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
    r.Set(ix - 1, iy - 1, static_cast<int>(x1) - ix + 2, static_cast<int>(y1) - iy + 2);
  }
  const CPolygonInfo info = ShapePolygonInfo(ev->control, true);
  CombineShape(ev, t, op, r, {"Select (Polygon)", "Polygon"}, CDizovSelect::TYPE_SHAPE,
               REFRESH_POLYGON, [&](TShapeMask& m) { FillShape(m, info, vertices); });
}

void EventSelectLasso(CDizovEvent* ev, const std::vector<CVector2<double>>& points, int op) {
  TShapePoints smooth;
  CCatmullRom::CreateStroke(points, smooth);
  EventSelectPolygon(ev, smooth, op, false);
}

void InstallSelectCommands() {
  // The selection commands leave the repaint to their callers: the rows answer 0.
  kelm::EventSelectPolygon.Install([](CDizovEvent* ev, const std::vector<CVector2<double>>& points,
                                      int op, bool rounding) {
    EventSelectPolygon(ev, points, op, rounding);
    return 0;
  });
  kelm::EventSelectLasso.Install(
      [](CDizovEvent* ev, const std::vector<CVector2<double>>& points, int op) {
        EventSelectLasso(ev, points, op);
        return 0;
      });
  kelm::EventSelectDeselect.Install([](CDizovEvent* ev) {
    EventSelectDeselect(ev);
    return 0;
  });
  kelm::EventSelectRect.Install(
      [](CDizovEvent* ev, double x, double y, double w, double h, double vw, double vh, int op) {
        EventSelectRect(ev, x, y, w, h, vw, vh, op);
        return 0;
      });
  kelm::EventSelectEllipse.Install(
      [](CDizovEvent* ev, double x, double y, double w, double h, double vw, double vh, int op) {
        EventSelectEllipse(ev, x, y, w, h, vw, vh, op);
        return 0;
      });
  kelm::EventSelectSuperEllipse.Install([](CDizovEvent* ev, double x, double y, double w, double h, double vw,
                                           double vh, double roundness, int op) {
    EventSelectSuperEllipse(ev, x, y, w, h, vw, vh, roundness, op);
    return 0;
  });
  kelm::EventSelectWand.Install([](CDizovEvent* ev, int x, int y, int op, int amount, TProgressCallback callback) {
    EventSelectWand(ev, x, y, op, amount, callback);
    return 0;
  });
  kelm::EventSelectMove.Install([](CDizovEvent* ev, int dx, int dy) {
    EventSelectMove(ev, dx, dy);
    return 0;
  });
}

}  // namespace kelm::command
