// The brush-stroke handler driven through the dispatcher: strokes into every target and depth
// with undo and redo byte-identical, the end feed, offsets and speeds, throttling on an injected
// clock, the refreshed rectangles, cancel, the abandoned stroke, and the start tests.
#include "dizov/input/event_brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush_target.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/comic_guide.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/win/key_name.h"

namespace kelm {
namespace {

std::set<uint16_t> gHeld;
bool FakeKeys(uint16_t vk) { return gHeld.count(vk) != 0; }

uint64_t gEventBrushNow = 0;
uint64_t gStep = 0;  // added on every read: how long a pass "takes"
uint64_t EventBrushFakeTick() {
  const uint64_t t = gEventBrushNow;
  gEventBrushNow += gStep;
  return t;
}

// Every pixel of a tiled image as bytes, so two states compare exactly.
template <class Tiled>
std::vector<uint8_t> Bytes(const Tiled& img) {
  std::vector<uint8_t> out;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const auto p = img.PixelGet(x, y);
      const auto* b = reinterpret_cast<const uint8_t*>(&p);
      out.insert(out.end(), b, b + sizeof(p));
    }
  }
  return out;
}

class BrushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    saved_ = GetSysHooks();
    TSysHooks h = saved_;
    h.isKeyDown = FakeKeys;
    SetSysHooks(h);
    gHeld.clear();
    gEventBrushNow = 1000000;
    gStep = 0;
    savedTick_ = SetTickSource(EventBrushFakeTick);
    Make(LAYER_32BPP);
  }
  void TearDown() override {
    canvas.reset();
    SetSysHooks(saved_);
    SetTickSource(savedTick_);
    CDizov::SetUpdateDirty(false);
  }
  void Make(TLayerType kind) {
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(300, 200, kind, 72);
    canvas->OnResize(400, 300);
    ev = canvas->Event();
    e = canvas->Core();
    ev->view->Info()->SetZoom(1.0);
    ev->view->SetViewAt(0, 0, 0, 0);
    brush.SetSize(8, true);
    m.control->SetBrushInfo(&brush);
    ev->mouse->SetMouseDown(true);
    ev->mouse->mouseButton = 1;
  }
  // A 1200 x 1200 32-bit document whose strokes are recorded and refreshed by dirty cells.
  void MakeLargeRefreshedByCells(double zoom) {
    CDizov::SetUpdateDirty(true);
    Make(LAYER_32BPP);
    canvas->Initialize(1200, 1200, LAYER_32BPP, 72);
    ev = canvas->Event();
    e = canvas->Core();
    ev->view->Info()->SetZoom(zoom);
    ev->view->SetViewAt(0, 0, 0, 0);
  }
  CDizovUndo* Undo() { return canvas->Data()->undo; }
  // A point in image coordinates through the mouse path of the dispatcher.
  void Point(double x, double y, double pressure = 1.0, int button = 1) {
    double cx = 0, cy = 0;
    ev->view->ImageToClient(x, y, &cx, &cy);
    ev->OnMouseBrushDraw(button, cx, cy, CStylusParam(pressure));
  }
  void Line(double x0, double y0, double x1, double y1, int n) {
    for (int i = 0; i <= n; ++i) Point(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
  }
  void Release(double x, double y) {
    CStrokePoint p(x, y, 1.0);
    ev->OnBrushClose(p);
  }

  CorvanManager m;
  CBrushInfo brush;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovEngine* e = nullptr;
  TSysHooks saved_;
  TTickSource savedTick_ = nullptr;
};

TEST_F(BrushTest, DrawsAndLeavesOneStep) {
  CDizovLayer* l = e->ActiveLayer();
  const auto before = Bytes(l->img32);
  Line(20, 20, 120, 60, 20);
  EXPECT_TRUE(ev->brush->Drawing());
  EXPECT_NE(Bytes(l->img32), before) << "pixels appear while the points arrive";
  Release(120, 60);
  EXPECT_FALSE(ev->brush->Drawing());
  EXPECT_EQ(Undo()->count, 1);
}

// The bytes of whatever a case paints into.
enum TWhat { WHAT_1, WHAT_8, WHAT_32, WHAT_64, WHAT_MASK, WHAT_SELECT };

std::vector<uint8_t> TargetBytes(CDizovEngine* e, TWhat what) {
  CDizovLayer* l = e->ActiveLayer();
  switch (what) {
    case WHAT_1: return Bytes(l->img1);
    case WHAT_8: return Bytes(l->img8);
    case WHAT_32: return Bytes(l->img32);
    case WHAT_64: return Bytes(l->img64);
    case WHAT_MASK: return Bytes(l->Mask()->image);
    case WHAT_SELECT: return Bytes(e->CurrentSelect()->mask);
  }
  return {};
}

// Every target and depth: the stroke paints while the points arrive, release leaves one step
// with the right caption, undo gives back the exact pre-stroke pixels and redo the stroke; a
// second stroke afterwards is taken back alone.
TEST_F(BrushTest, EveryTargetUndoAndRedoAreExact) {
  struct Case {
    const char* name;
    TLayerType kind;
    TWhat what;
    void (*prepare)(CDizovEngine*, CDizovControl*);
    const char* caption;
  };
  auto none = [](CDizovEngine*, CDizovControl*) {};
  auto offset = [](CDizovEngine* e, CDizovControl*) { e->ActiveLayer()->SetOffset(100, 50); };
  auto mask = [](CDizovEngine* e, CDizovControl*) {
    e->ActiveLayer()->CreateMask();
    e->UpdateCopyLM();
  };
  auto maskOffset = [](CDizovEngine* e, CDizovControl*) {
    e->ActiveLayer()->CreateMask();
    e->ActiveLayer()->Mask()->SetOffset(-30, 20);
    e->UpdateCopyLM();
  };
  auto selectPen = [](CDizovEngine* e, CDizovControl*) {
    e->system->selectPenMode = true;
    e->UpdateCopySelect();
  };
  auto selectErase = [](CDizovEngine* e, CDizovControl*) {
    e->system->selectPenMode = true;
    e->system->selectPenErase = 1;
    CDizovSelect* s = e->CurrentSelect();
    for (int y = 0; y < s->mask.Height(); ++y) s->mask.DrawXLine(0, s->mask.Width() - 1, y, TBpp8{40}, 255);
    e->UpdateCopySelect();
  };
  auto clipAndProtect = [](CDizovEngine* e, CDizovControl*) {
    // Half the canvas selected; the layer already holds pixels and protects its alpha.
    CDizovSelect* s = e->CurrentSelect();
    for (int y = 0; y < 200; ++y) s->mask.DrawXLine(0, 69, y, TBpp8{255}, 255);
    CDizovLayer* l = e->ActiveLayer();
    for (int y = 30; y < 50; ++y) l->img32.DrawXLine(10, 200, y, TBpp32{10, 20, 30, 200}, 255);
    l->SetProtectAlpha(true);
    e->UpdateCopy();
    e->UpdateCopySelect();
  };
  const Case cases[] = {
      {"1-bit", LAYER_1BPP, WHAT_1, none, "Brush"},
      {"8-bit", LAYER_8BPP, WHAT_8, none, "Brush"},
      {"32-bit", LAYER_32BPP, WHAT_32, none, "Brush"},
      {"64-bit", LAYER_64BPP, WHAT_64, none, "Brush"},
      {"32-bit at an offset", LAYER_32BPP, WHAT_32, offset, "Brush"},
      {"8-bit at an offset", LAYER_8BPP, WHAT_8, offset, "Brush"},
      {"64-bit at an offset", LAYER_64BPP, WHAT_64, offset, "Brush"},
      {"1-bit at an offset", LAYER_1BPP, WHAT_1, offset, "Brush"},
      {"32-bit pen layer", LAYER_PEN, WHAT_32, none, "Brush"},
      {"layer mask", LAYER_32BPP, WHAT_MASK, mask, "Brush"},
      {"layer mask at an offset", LAYER_32BPP, WHAT_MASK, maskOffset, "Brush"},
      {"selection pen", LAYER_32BPP, WHAT_SELECT, selectPen, "SelectPen"},
      {"selection pen erasing", LAYER_32BPP, WHAT_SELECT, selectErase, "SelectErase"},
      {"selection clip and alpha protection", LAYER_32BPP, WHAT_32, clipAndProtect, "Brush"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.system->selectPenMode = false;
    m.system->selectPenErase = 0;
    Make(c.kind);
    c.prepare(e, m.control);
    const auto before = TargetBytes(e, c.what);
    Line(60, 40, 180, 120, 24);
    const auto live = TargetBytes(e, c.what);
    EXPECT_NE(live, before) << "nothing painted while the points arrived";
    Release(180, 120);
    const auto after = TargetBytes(e, c.what);
    ASSERT_EQ(Undo()->count, 1);
    ASSERT_NE(Undo()->NextUndo(), nullptr);
    EXPECT_EQ(Undo()->NextUndo()->name, c.caption);
    int kind = -1;
    CDizovUndoAct::Undo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(TargetBytes(e, c.what) == before) << "undo";
    CDizovUndoAct::Redo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(TargetBytes(e, c.what) == after) << "redo";
    // A second stroke is one more step, and its undo takes back only itself.
    Line(40, 150, 200, 150, 16);
    Release(200, 150);
    EXPECT_EQ(Undo()->count, 2);
    CDizovUndoAct::Undo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(TargetBytes(e, c.what) == after) << "second undo";
  }
  m.system->selectPenMode = false;
  m.system->selectPenErase = 0;
}

// A pass that "takes" 60 ms turns throttling on with the stroke worker; the throttled stroke
// ends with the same pixels as the same points drawn at once.
TEST_F(BrushTest, ThrottledStrokeEndsWithTheSamePixels) {
  auto draw = [&](bool worker, uint64_t step) {
    Make(LAYER_32BPP);
    m.system->brushThread = worker;
    gStep = step;
    Line(20, 30, 250, 160, 40);
    const bool delayed = ev->brush->DelayUpdate();
    gStep = 0;
    Release(250, 160);
    m.system->brushThread = false;
    EXPECT_EQ(delayed, step > 0);  // a slow pass is noted; only the worker waits for it
    return Bytes(e->ActiveLayer()->img32);
  };
  const auto plain = draw(false, 0);
  const auto slowUI = draw(false, 60);  // no worker: never throttled
  const auto slowWorker = draw(true, 60);
  EXPECT_TRUE(plain == slowUI);
  EXPECT_TRUE(plain == slowWorker);
}

// The same with an uneven clock, as a worker meets it: passes now and then "take" 60 ms, so
// throttling switches on and off at irregular points of a curved stroke of varying pressure,
// and a held pass is drawn together with the next one. At every depth the layer is the one the
// stroke leaves without the worker.
TEST_F(BrushTest, UnevenThrottleEndsWithTheSamePixels) {
  auto draw = [&](TLayerType kind, TWhat what, bool worker, uint32_t seed) {
    Make(kind);
    brush.SetSize(6, true);
    m.system->brushThread = worker;
    gEventBrushNow = 1000000;
    uint32_t r = seed;
    for (int i = 0; i <= 40; ++i) {
      r = r * 1103515245u + 12345u;
      gEventBrushNow += seed == 0 ? 0 : ((r >> 16) % 4 == 0 ? 60 : 1);
      Point(20 + 4 * i, 30 + 1.5 * i + 10 * std::sin(i * 0.2), 0.2 + 0.7 * std::fabs(std::sin(i * 0.13)));
    }
    Release(20 + 4 * 40, 30 + 60 + 10 * std::sin(8.0));
    m.system->brushThread = false;
    return TargetBytes(e, what);
  };
  struct Case {
    const char* name;
    TLayerType kind;
    TWhat what;
  };
  const Case cases[] = {{"1-bit", LAYER_1BPP, WHAT_1},
                        {"8-bit", LAYER_8BPP, WHAT_8},
                        {"32-bit", LAYER_32BPP, WHAT_32},
                        {"64-bit", LAYER_64BPP, WHAT_64}};
  for (const Case& c : cases) {
    const auto plain = draw(c.kind, c.what, false, 0);
    Make(c.kind);
    EXPECT_FALSE(plain == TargetBytes(e, c.what)) << c.name << " drew nothing";
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      EXPECT_TRUE(plain == draw(c.kind, c.what, true, seed)) << c.name << " " << seed;
    }
  }
}

TEST_F(BrushTest, ThrottledPassDrawsNothingAndKeepsItsIndex) {
  m.system->brushThread = true;
  Point(20, 20);
  Point(30, 20);
  gStep = 60;  // every clock read is 60 ms later: the next pass "takes" 60 ms
  Point(40, 20);
  gStep = 0;
  ASSERT_TRUE(ev->brush->DelayUpdate());
  const int drawn = ev->brush->DrawnIndex();
  const auto pixels = Bytes(e->ActiveLayer()->img32);
  gEventBrushNow = ev->brush->LastUpdateTick() + 99;  // not yet more than 99 ms after the last pass
  Point(50, 20);
  EXPECT_EQ(ev->brush->DrawnIndex(), drawn);
  EXPECT_EQ(m.control->Brush().Num(), drawn + 1) << "the point entered the stroke";
  EXPECT_TRUE(Bytes(e->ActiveLayer()->img32) == pixels);
  gEventBrushNow = ev->brush->LastUpdateTick() + 100;
  Point(60, 20);
  EXPECT_EQ(ev->brush->DrawnIndex(), drawn + 2);
  m.system->brushThread = false;
}

// A pass's cells reach the pending refresh grid as they did through CDirtyRect::Add (kept here as
// the oracle): seeded passes of dab rectangles inside their drawn rectangle, which may reach past
// the grid's edges, over pending grids already holding marks (some taken), also of another size.
TEST(BrushPassHandOver, MarksThePendingGridAsAddDid) {
  auto plain = [](CDirtyRect& pass, const NRECT& r, CDirtyRect& pending) {
    NRECT cells = r;
    cells.AlignDiv(128);
    const bool one = cells.width == 1 && cells.height == 1;
    if (one) pending.Add(&r);
    for (int y = cells.y; y < cells.Bottom(); ++y) {
      for (int x = cells.x; x < cells.Right(); ++x) {
        const CDirtyRect::DirtyInfo* cell = pass.Tile(x, y);
        if (cell == nullptr) continue;
        if (!one && cell->dirty && !cell->rect.IsNull()) pending.Add(&cell->rect);
        pass.ClearTile(x, y);
      }
    }
  };
  auto same = [](const CDirtyRect& a, const CDirtyRect& b) {
    if (a.Tiles().size() != b.Tiles().size() || a.IsNull() != b.IsNull()) return false;
    for (size_t i = 0; i < a.Tiles().size(); ++i) {
      const CDirtyRect::DirtyInfo &p = a.Tiles()[i], &q = b.Tiles()[i];
      if (p.dirty != q.dirty || p.taken != q.taken || !(p.rect == q.rect)) return false;
    }
    CDirtyRect ca = a, cb = b;
    std::vector<NRECT> ra, rb;
    ca.GetRectsOnceChunk(ra);
    cb.GetRectsOnceChunk(rb);
    return ra == rb;
  };
  const struct {
    int w, h, pendingW, pendingH;
  } grids[] = {{700, 500, 700, 500}, {128, 128, 128, 128}, {1000, 260, 1000, 260}, {700, 500, 300, 900}};
  std::mt19937 rng(20261219);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int oneCell = 0, manyCells = 0;
  for (const auto& g : grids) {
    for (int k = 0; k < 400; ++k) {
      SCOPED_TRACE(testing::Message() << g.w << "x" << g.h << " case " << k);
      CDirtyRect pass(g.w, g.h, 128), pending(g.pendingW, g.pendingH, 128);
      for (int m = uniform(0, 3); m > 0; --m) {
        const NRECT old(uniform(-50, g.pendingW), uniform(-50, g.pendingH), uniform(1, 300), uniform(1, 300));
        pending.Add(&old);
      }
      if (uniform(0, 1) == 1) {
        std::vector<NRECT> taken;
        pending.GetRectsOnce(taken);
      }
      const int big = uniform(0, 3) == 0 ? 400 : 40;
      NRECT r;
      for (int m = uniform(1, 4); m > 0; --m) {
        const NRECT dab(uniform(-150, g.w + 40), uniform(-150, g.h + 40), uniform(1, big), uniform(1, big));
        pass.Add(&dab);
        r.Add(&dab);
      }
      // The drawn rectangle bounds the marks, sometimes with a margin.
      const int margin = uniform(0, 2) == 0 ? uniform(1, 30) : 0;
      r.x -= margin, r.y -= margin, r.width += 2 * margin, r.height += 2 * margin;
      NRECT cells = r;
      cells.AlignDiv(128);
      (cells.width == 1 && cells.height == 1 ? oneCell : manyCells) += 1;
      CDirtyRect passWant = pass, pendingWant = pending;
      plain(passWant, r, pendingWant);
      HandOverPassCells(pass, r, pending);
      ASSERT_TRUE(same(pass, passWant)) << "pass grid";
      ASSERT_TRUE(same(pending, pendingWant)) << "pending grid";
      EXPECT_TRUE(pass.IsNull()) << "the pass grid is left clean";
    }
  }
  EXPECT_GT(oneCell, 100);
  EXPECT_GT(manyCells, 100);
}

// Every changed pixel lies inside a rectangle reported to the view by the stroke's end, and a
// long diagonal stroke refreshed by dirty cells reports less than a third of its bounding box:
// with the points in one burst (one refresh at the end) and arriving over time (a refresh per
// display frame).
TEST_F(BrushTest, RefreshedRectanglesCoverEveryChange) {
  for (uint64_t step : {uint64_t{0}, uint64_t{7}}) {
    SCOPED_TRACE(step);
    MakeLargeRefreshedByCells(1.0);
    e->ActiveLayer()->SetOffset(7, 5);
    std::vector<NRECT> reported;
    ev->brush->SetDirtyObserver(
        [](void* ctx, const NRECT& r) { static_cast<std::vector<NRECT>*>(ctx)->push_back(r); }, &reported);
    const auto before = Bytes(e->ActiveLayer()->img32);
    gStep = step;
    Line(30, 30, 1150, 1150, 120);
    gStep = 0;
    EXPECT_EQ(reported.empty(), step == 0) << "a burst refreshes at its end only, points over time per frame";
    Release(1150, 1150);
    ev->brush->SetDirtyObserver(nullptr, nullptr);
    const auto after = Bytes(e->ActiveLayer()->img32);
    const CDizovLayer* l = e->ActiveLayer();
    int changed = 0, outside = 0;
    const int w = l->img32.Width();
    for (size_t i = 0; i < after.size(); i += 4) {
      if (std::memcmp(&after[i], &before[i], 4) == 0) continue;
      ++changed;
      const int x = int(i / 4) % w + l->OfsX(), y = int(i / 4) / w + l->OfsY();
      bool in = false;
      for (const NRECT& r : reported) in = in || r.Inside(x, y);
      if (!in) ++outside;
    }
    EXPECT_GT(changed, 1000);
    EXPECT_EQ(outside, 0);
    int64_t area = 0;
    NRECT box;
    for (const NRECT& r : reported) box.Add(&r);
    std::vector<uint8_t> covered(size_t(1300) * 1300, 0);
    for (const NRECT& r : reported) {
      for (int y = std::max(r.y, 0); y < std::min(r.Bottom(), 1300); ++y) {
        for (int x = std::max(r.x, 0); x < std::min(r.Right(), 1300); ++x) covered[size_t(y) * 1300 + x] = 1;
      }
    }
    for (uint8_t c : covered) area += c;
    EXPECT_GT(area, 0);
    EXPECT_LT(area * 3, int64_t(box.width) * box.height);
  }
}

// Zoomed out, one display tile spans several 128-pixel chunks of the refresh. The release's
// refresh renders each display tile the stroke touched at most once (rendered chunk by chunk, a
// tile was rendered again for every chunk inside it), and the view still equals a full render.
TEST_F(BrushTest, ZoomedOutRefreshRendersEachDisplayTileOnce) {
  MakeLargeRefreshedByCells(0.25);
  ev->view->UpdateViewDirty();
  std::vector<NRECT> reported;
  ev->brush->SetDirtyObserver(
      [](void* ctx, const NRECT& r) { static_cast<std::vector<NRECT>*>(ctx)->push_back(r); }, &reported);
  Line(40, 60, 1160, 1100, 140);
  DizovBench()->ClearAll();
  DizovBench()->SetEnabled(true);
  Release(1160, 1100);
  DizovBench()->SetEnabled(false);
  ev->brush->SetDirtyObserver(nullptr, nullptr);
  const int64_t rendered = DizovBench()->Clock(BENCH_UV_RM_COUNT);
  const int side = int(128 / ev->view->Info()->MipInfo().scale);
  std::set<std::pair<int, int>> tiles;
  size_t touches = 0;  // display tiles counted once per chunk that reaches into them
  for (NRECT r : reported) {
    r.AlignDiv(side);
    touches += size_t(r.width) * size_t(r.height);
    for (int y = r.y; y < r.Bottom(); ++y) {
      for (int x = r.x; x < r.Right(); ++x) tiles.insert({x, y});
    }
  }
  EXPECT_GT(touches, tiles.size()) << "the case needs display tiles shared by chunks";
  EXPECT_GT(rendered, 0);
  EXPECT_LE(rendered, int64_t(tiles.size()));
  const auto view = Bytes(*ev->view->View());
  ev->view->UpdateViewDirty();
  EXPECT_TRUE(view == Bytes(*ev->view->View())) << "view after the stroke";
}

// The pixels, levels and halftone a target's view reads, and the view itself, as bytes.
std::vector<uint8_t> LevelBytes(CDizovEngine* e, TWhat what) {
  CDizovLayer* l = e->ActiveLayer();
  std::vector<uint8_t> out;
  auto levels = [&](auto& mip) {
    for (int k = 1; k <= 3; ++k) {
      const auto b = Bytes(*mip.Level(k));
      out.insert(out.end(), b.begin(), b.end());
    }
  };
  switch (what) {
    case WHAT_1: levels(l->mip1); break;
    case WHAT_8: levels(l->mip8); break;
    case WHAT_32: levels(l->mip32); break;
    case WHAT_64: levels(l->mip64); break;
    case WHAT_MASK: levels(l->Mask()->mip); break;
    case WHAT_SELECT: levels(e->CurrentSelect()->mipmap); break;
  }
  return out;
}

// Layer levels and view follow the dabs once per display frame instead of after every pass.
// The final target, its levels and the view equal those of the per-pass form (a clock so slow
// that every pass is a frame of its own), for every depth and target; a burst of points
// refreshes once, at the release; points over time at most once per frame, plus the release.
TEST_F(BrushTest, FrameRefreshEndsLikeTheRefreshPerPass) {
  struct Case {
    const char* name;
    TLayerType kind;
    TWhat what;
    void (*prepare)(CDizovEngine*);
  };
  auto none = [](CDizovEngine*) {};
  auto offset = [](CDizovEngine* e) { e->ActiveLayer()->SetOffset(30, -20); };
  auto mask = [](CDizovEngine* e) {
    e->ActiveLayer()->CreateMask();
    e->ActiveLayer()->Mask()->SetOffset(-30, 20);
    e->UpdateCopyLM();
  };
  auto selectPen = [](CDizovEngine* e) {
    e->system->selectPenMode = true;
    e->UpdateCopySelect();
  };
  auto effect = [](CDizovEngine* e) { e->ActiveLayer()->Effect().SetType(CDizovLayerEffect::EFFECT_WC_EDGE); };
  const Case cases[] = {
      {"1-bit", LAYER_1BPP, WHAT_1, none},
      {"8-bit", LAYER_8BPP, WHAT_8, none},
      {"32-bit", LAYER_32BPP, WHAT_32, none},
      {"64-bit", LAYER_64BPP, WHAT_64, none},
      {"32-bit at an offset", LAYER_32BPP, WHAT_32, offset},
      {"8-bit at an offset", LAYER_8BPP, WHAT_8, offset},
      {"32-bit pen layer", LAYER_PEN, WHAT_32, none},
      {"layer mask at an offset", LAYER_32BPP, WHAT_MASK, mask},
      {"selection pen", LAYER_32BPP, WHAT_SELECT, selectPen},
      {"32-bit with an effect", LAYER_32BPP, WHAT_32, effect},
  };
  struct Result {
    std::vector<uint8_t> target, levels, view, full;
    int refreshesBeforeRelease = 0, refreshes = 0;
    uint64_t elapsed = 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [&](uint64_t step) {
      m.system->selectPenMode = false;
      Make(c.kind);
      c.prepare(e);
      ev->view->Info()->SetZoom(0.5);  // the view reads the levels
      ev->view->SetViewAt(0, 0, 0, 0);
      ev->view->UpdateViewDirty();
      gEventBrushNow = 5000000;
      gStep = step;
      Line(20, 30, 280, 170, 60);
      Result r;
      r.elapsed = gEventBrushNow - 5000000;
      r.refreshesBeforeRelease = ev->brush->RefreshCount();
      gStep = 0;
      Release(280, 170);
      r.refreshes = ev->brush->RefreshCount();
      r.target = TargetBytes(e, c.what);
      r.levels = LevelBytes(e, c.what);
      r.view = Bytes(*ev->view->View());
      ev->view->UpdateViewDirty();  // a full render from scratch
      r.full = Bytes(*ev->view->View());
      m.system->selectPenMode = false;
      return r;
    };
    const Result perPass = run(40);  // every pass a frame of its own: the refresh per pass
    const Result burst = run(0);     // all points at once
    const Result timed = run(3);     // points over time, several per frame
    EXPECT_GE(perPass.refreshesBeforeRelease, 50);
    EXPECT_EQ(burst.refreshesBeforeRelease, 0);
    EXPECT_EQ(burst.refreshes, 1);
    const int frames = int((timed.elapsed + CDizovEventBrush::RefreshFrameMs() - 1) / CDizovEventBrush::RefreshFrameMs());
    EXPECT_GE(timed.refreshesBeforeRelease, 1);
    EXPECT_LE(timed.refreshes, frames + 1);
    for (const Result* r : {&perPass, &burst, &timed}) EXPECT_TRUE(r->view == r->full) << "view after the stroke";
    for (const Result* r : {&burst, &timed}) {
      EXPECT_TRUE(r->target == perPass.target) << "target";
      EXPECT_TRUE(r->levels == perPass.levels) << "levels";
      EXPECT_TRUE(r->view == perPass.view) << "view";
    }
  }
}

// A pen held still: its last dabs reach levels and view on the window's timer once their
// frame is due, not before; nothing is left to refresh afterwards.
TEST_F(BrushTest, TimerRefreshesWhatAHeldPenDrew) {
  Line(20, 20, 120, 60, 10);
  EXPECT_TRUE(ev->brush->RefreshPending());
  EXPECT_EQ(ev->brush->RefreshCount(), 0);
  bool hold = false, redraw = false;
  gEventBrushNow += CDizovEventBrush::RefreshFrameMs() - 1;
  ev->OnTimer(hold, redraw);
  EXPECT_EQ(ev->brush->RefreshCount(), 0) << "the frame is not yet due";
  gEventBrushNow += 1;
  ev->OnTimer(hold, redraw);
  EXPECT_EQ(ev->brush->RefreshCount(), 1);
  EXPECT_FALSE(ev->brush->RefreshPending());
  gEventBrushNow += 1000;
  ev->OnTimer(hold, redraw);
  EXPECT_EQ(ev->brush->RefreshCount(), 1) << "nothing new to refresh";
  Release(120, 60);
  EXPECT_GT(ev->brush->RefreshCount(), 1) << "the end feed's dabs";
  EXPECT_FALSE(ev->brush->RefreshPending());
}

// The end feed: n + 3 release points, none for a click; pressure by the pressure switch.
TEST_F(BrushTest, EndFeedCountsAndPressures) {
  struct Case {
    int window;
    bool pressSwitch;
    double releasePressure;
    bool click;
    int fed;
    double fedPressure;
  };
  const Case cases[] = {
      {3, true, 1.0, false, 6, 1.0}, {3, true, 0.0, false, 6, 0.0}, {3, true, 0.5, false, 6, 0.0},
      {3, false, 0.0, false, 6, 1.0}, {0, true, 1.0, false, 3, 1.0}, {2, true, 1.0, true, 0, 0},
  };
  for (const Case& c : cases) {
    Make(LAYER_32BPP);
    m.control->brushBuffer = c.window;
    m.control->brushPress = c.pressSwitch;
    Point(20, 20, 0.5);
    if (!c.click) Point(60, 40, 0.5);
    const size_t before = ev->brush->RawInput().points.size();
    std::vector<CStrokePoint> fed;
    CStrokePoint p(c.click ? 20 : 90, c.click ? 20 : 50, c.releasePressure);
    // The raw record is emptied by the close: read it through the last-stroke record instead.
    ev->OnBrushClose(p);
    const CBrushStroke* last = ev->view->lastStroke.get();
    ASSERT_NE(last, nullptr);
    const int points = last->Num();
    const int expected = int(before) + c.fed;
    EXPECT_EQ(points, expected) << c.window << " " << c.click;
    if (c.fed > 0) {
      EXPECT_EQ(last->points.back().pressure, c.fedPressure) << c.window;
    }
  }
  m.control->brushBuffer = 2;
  m.control->brushPress = true;
}

// The end feed runs unless the stroke never moved: a click, also one held still over several
// samples, is not extended; a stroke that moved and came back to its first point is, so a
// drawn circle closes. The closed circle's oracle is the same circle released a hair away
// from its start, which always had its feed.
TEST_F(BrushTest, ClosedStrokeIsDrawnToItsEnd) {
  struct Case {
    const char* name;
    int samples;       // points on the circle (1: a click)
    int still;         // repeats of the first point
    double releaseDx;  // release point minus the first point, in x
    int fed;
  };
  const Case cases[] = {
      {"click", 1, 0, 0, 0},
      {"held still", 1, 3, 0, 0},
      {"closed circle", 24, 0, 0, 5},
      {"nearly closed circle", 24, 0, 1e-9, 5},
  };
  std::vector<std::vector<uint8_t>> layers;
  const std::vector<uint8_t> blank = Bytes(e->ActiveLayer()->img32);
  for (const Case& c : cases) {
    Make(LAYER_32BPP);
    m.control->brushBuffer = 2;
    const double cx = 150, cy = 100, r = 60;
    for (int k = 0; k < c.still; ++k) Point(cx + r, cy);
    for (int k = 0; k < c.samples; ++k) {
      const double a = 2 * std::numbers::pi * k / c.samples;
      Point(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    const size_t before = ev->brush->RawInput().points.size();
    ev->OnBrushClose(CStrokePoint(cx + r + c.releaseDx, cy, 1.0));
    const CBrushStroke* last = ev->view->lastStroke.get();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Num(), int(before) + c.fed) << c.name;
    EXPECT_EQ(Undo()->count, 1) << c.name;
    layers.push_back(Bytes(e->ActiveLayer()->img32));
    if (c.samples > 1) {
      // The arc between the last sample and the start is painted.
      const double a = -2 * std::numbers::pi * 0.5 / c.samples;
      const TBpp32 px = e->ActiveLayer()->img32.PixelGet(int(cx + r * std::cos(a)), int(cy + r * std::sin(a)));
      EXPECT_GT(px.a, 0) << c.name;
    }
  }
  // A click draws one dab at its point whether held still or not.
  EXPECT_TRUE(layers[0] == layers[1]);
  EXPECT_FALSE(layers[0] == blank);
  EXPECT_TRUE(layers[2] == layers[3]);
}

// Offsets and speeds: a point at image (110, 60) on a layer at (100, 50) enters as (10, 10);
// the second point's speed is its client distance to the first over 30, capped at 1.
TEST_F(BrushTest, OffsetsAndSpeeds) {
  struct Case {
    double dx;
    double zoom;
    double speed;
  };
  const Case cases[] = {{60, 1.0, 1.0}, {15, 1.0, 0.5}, {90, 1.0, 1.0}, {10, 1.5, 0.5}, {0, 1.0, 0.0}};
  for (const Case& c : cases) {
    Make(LAYER_32BPP);
    m.control->brushBuffer = 0;  // no averaging: the stored points are the input points
    e->ActiveLayer()->SetOffset(100, 50);
    ev->view->Info()->SetZoom(c.zoom);
    Point(110, 60);
    const CBrushStroke& s = m.control->Brush();
    ASSERT_EQ(s.Num(), 1);
    EXPECT_DOUBLE_EQ(s.points[0].x, 10);
    EXPECT_DOUBLE_EQ(s.points[0].y, 10);
    EXPECT_EQ(s.points[0].speed, 0.0);
    Point(110 + c.dx, 60);
    ASSERT_EQ(s.Num(), 2);
    EXPECT_NEAR(s.points[1].speed, c.speed, 1e-9) << c.dx << " " << c.zoom;
    EXPECT_DOUBLE_EQ(s.points[1].x, 10 + c.dx);
    ev->brush->EndBrushing();
  }
  m.control->brushBuffer = 2;
}

// The pointer pen's first point carries 0.35 of its pressure; later points keep theirs.
TEST_F(BrushTest, PointerPenFirstPressure) {
  m.control->tabletPCPen = true;
  m.control->brushBuffer = 0;
  Point(20, 20, 0.8);
  Point(40, 20, 0.8);
  m.control->tabletPCPen = false;
  m.control->brushBuffer = 2;
  const CBrushStroke& s = m.control->Brush();
  ASSERT_EQ(s.Num(), 2);
  EXPECT_DOUBLE_EQ(s.points[0].pressure, 0.8 * 0.35);
  EXPECT_DOUBLE_EQ(s.points[1].pressure, 0.8);
}

// Close() hands the last point back in image coordinates: on an offset layer the end feed lands
// on the release point, not one offset away.
TEST_F(BrushTest, CloseAtLastPointOnAnOffsetLayer) {
  e->ActiveLayer()->SetOffset(100, 50);
  m.control->brushBuffer = 0;
  Point(120, 70);
  Point(160, 90);
  ev->OnBrushClose();
  m.control->brushBuffer = 2;
  const CBrushStroke* last = ev->view->lastStroke.get();
  ASSERT_NE(last, nullptr);
  EXPECT_DOUBLE_EQ(last->points.back().x, 60);
  EXPECT_DOUBLE_EQ(last->points.back().y, 40);
  EXPECT_EQ(Undo()->count, 1);
}

// Cancel restores the pixels and records nothing.
TEST_F(BrushTest, CancelRestoresAndRecordsNothing) {
  struct Case {
    const char* name;
    TLayerType kind;
    TWhat what;
    bool mask;
    bool selectPen;
  };
  const Case cases[] = {{"32-bit", LAYER_32BPP, WHAT_32, false, false},
                        {"8-bit", LAYER_8BPP, WHAT_8, false, false},
                        {"mask", LAYER_32BPP, WHAT_MASK, true, false},
                        {"selection pen", LAYER_32BPP, WHAT_SELECT, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.kind);
    m.system->selectPenMode = c.selectPen;
    if (c.selectPen) e->UpdateCopySelect();
    if (c.mask) {
      e->ActiveLayer()->CreateMask();
      e->UpdateCopyLM();
    }
    const auto before = TargetBytes(e, c.what);
    Line(30, 30, 150, 90, 12);
    EXPECT_NE(TargetBytes(e, c.what), before);
    bool cancelled = true;
    ev->OnCancelDrag(cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(ev->brush->Drawing());
    EXPECT_TRUE(TargetBytes(e, c.what) == before);
    EXPECT_EQ(Undo()->count, 0);
    m.system->selectPenMode = false;
  }
}

// A stroke abandoned with pixels drawn (the dispatcher's state reset) keeps its pixels, and the
// next stroke's undo takes back only the next stroke.
TEST_F(BrushTest, AbandonedStrokeLeavesTheCopiesInStep) {
  Line(30, 30, 150, 30, 12);
  ev->InitStates(false);
  EXPECT_FALSE(ev->brush->Drawing());
  EXPECT_EQ(Undo()->count, 0);
  const auto abandoned = Bytes(e->ActiveLayer()->img32);
  ev->mouse->SetMouseDown(true);
  ev->mouse->mouseButton = 1;
  Line(30, 100, 150, 100, 12);
  Release(150, 100);
  ASSERT_EQ(Undo()->count, 1);
  int kind = -1;
  CDizovUndoAct::Undo(e, ev->view, Undo(), &kind);
  EXPECT_TRUE(Bytes(e->ActiveLayer()->img32) == abandoned);
}

// Drawability codes and the brush-type table by target depth.
TEST_F(BrushTest, DrawabilityByLayerToolAndType) {
  struct Case {
    const char* name;
    TLayerType kind;
    TBrushType type;
    void (*set)(CDizovEngine*);
    int code;
  };
  const Case cases[] = {
      {"pen on 32-bit", LAYER_32BPP, BRUSH_PEN, [](CDizovEngine*) {}, 0},
      {"hidden", LAYER_32BPP, BRUSH_PEN, [](CDizovEngine* e) { e->ActiveLayer()->SetVisible(false); }, 1},
      {"locked", LAYER_32BPP, BRUSH_PEN, [](CDizovEngine* e) { e->ActiveLayer()->SetLocked(true); }, 2},
      {"blur on a mask", LAYER_32BPP, BRUSH_BLUR, [](CDizovEngine* e) { e->ActiveLayer()->CreateMask(); }, 4},
      {"blur on 8-bit", LAYER_8BPP, BRUSH_BLUR, [](CDizovEngine*) {}, 0},
      {"watercolour on 1-bit", LAYER_1BPP, BRUSH_WC, [](CDizovEngine*) {}, 4},
      {"watercolour on 1-bit with the eraser tool", LAYER_1BPP, BRUSH_WC,
       [](CDizovEngine* e) { e->tool->SetBrushEraser(); }, 0},
      {"watercolour on 1-bit with the selection pen", LAYER_1BPP, BRUSH_WC,
       [](CDizovEngine* e) { e->system->selectPenMode = true; }, 0},
      {"program on a mask", LAYER_32BPP, BRUSH_PROGRAM, [](CDizovEngine* e) { e->ActiveLayer()->CreateMask(); }, 4},
      {"finger on a mask", LAYER_32BPP, BRUSH_FINGER, [](CDizovEngine* e) { e->ActiveLayer()->CreateMask(); }, 0},
      {"mix on 1-bit", LAYER_1BPP, BRUSH_MIX, [](CDizovEngine*) {}, 4},
      {"blur on 1-bit", LAYER_1BPP, BRUSH_BLUR, [](CDizovEngine*) {}, 4},
      {"scatter on 1-bit", LAYER_1BPP, BRUSH_SCATTER, [](CDizovEngine*) {}, 0},
  };
  for (const Case& c : cases) {
    m.system->selectPenMode = false;
    m.tool->SetBrushPen();
    Make(c.kind);
    brush.SetType(c.type);
    c.set(e);
    EXPECT_EQ(ev->brush->DrawableType(), c.code) << c.name;
    EXPECT_EQ(ev->brush->Drawable(), c.code == 0) << c.name;
  }
  m.system->selectPenMode = false;
  brush.SetType(BRUSH_PEN);
  m.control->SetBrushInfo(nullptr);
  EXPECT_FALSE(ev->brush->BrushTypeOK());
  EXPECT_EQ(ev->brush->DrawableType(), 4);
}

// Held keys block a stroke and are listed, in order, in the dispatcher's captionSub.
TEST_F(BrushTest, HeldKeysBlockAndAreNamed) {
  struct Case {
    std::vector<uint16_t> keys;
    int shape;
    std::wstring caption;  // empty: the stroke may begin
  };
  const std::wstring space = L"[" + NKString(0x20) + L"]", alt = L"[" + NKString(0x12) + L"]",
                     shift = L"[" + NKString(0x10) + L"]", nonConvert = L"[" + NKString(0x1D) + L"]";
  const Case cases[] = {
      {{}, 0, L""},
      {{0x12, 0x20}, 0, space + alt},
      {{0x41}, 0, L"[A]"},
      {{0x1D, 0x41, 0x20}, 0, space + nonConvert + L"[A]"},
      {{0x10}, 0, shift},
      {{0x10}, 1, L""},
  };
  for (const Case& c : cases) {
    gHeld = std::set<uint16_t>(c.keys.begin(), c.keys.end());
    m.control->brushShape = c.shape;
    ev->captionSub = L"unchanged";
    EXPECT_EQ(ev->brush->ValidKeyState(), c.caption.empty());
    EXPECT_EQ(ev->captionSub, c.caption.empty() ? L"unchanged" : c.caption);
  }
  gHeld.clear();
  m.control->brushShape = 0;
}

TEST_F(BrushTest, BeginNeedsAButtonAndAFreehandBrush) {
  struct Case {
    int button;
    bool rightSpoit;
    int shape;
    bool begins;
  };
  const Case cases[] = {{1, false, 0, true}, {2, false, 0, true}, {2, true, 0, false}, {1, true, 0, true},
                        {4, false, 0, false}, {0, false, 0, false}, {1, false, 1, false}};
  for (const Case& c : cases) {
    ev->mouse->mouseButton = c.button;
    m.system->rightSpoit = c.rightSpoit;
    m.control->brushShape = c.shape;
    EXPECT_EQ(ev->brush->CanBeginBrush(), c.begins) << c.button << " " << c.rightSpoit << " " << c.shape;
  }
  m.system->rightSpoit = false;
  m.control->brushShape = 0;
  ev->mouse->mouseButton = 1;
  m.tool->SetSelectPen();
  EXPECT_FALSE(ev->brush->CanBeginBrush());
  m.system->selectPenMode = true;
  EXPECT_TRUE(ev->brush->CanBeginBrush());
  m.system->selectPenMode = false;
  m.tool->SetBrushPen();
}

// The engine's type and eraser for a new stroke, and the update record that follows them.
TEST_F(BrushTest, EngineSetUpForANewStroke) {
  struct Case {
    const char* name;
    TBrushType type;
    bool eraserRequest;
    void (*set)(CDizovEngine*, CDizovControl*);
    TBrushType engineType;
    bool tmpEraser;
  };
  const Case cases[] = {
      {"pen", BRUSH_PEN, false, [](CDizovEngine*, CDizovControl*) {}, BRUSH_PEN, false},
      {"blur, right button", BRUSH_BLUR, true, [](CDizovEngine*, CDizovControl*) {}, BRUSH_ERASE, true},
      {"pen, right button", BRUSH_PEN, true, [](CDizovEngine*, CDizovControl*) {}, BRUSH_PEN, true},
      {"transparent colour", BRUSH_FINGER, false,
       [](CDizovEngine*, CDizovControl* c) { c->colorTrans = true; }, BRUSH_ERASE, true},
      {"stamp mode 1", BRUSH_PEN, false,
       [](CDizovEngine* e, CDizovControl* c) {
         e->tool->SetBrushStamp();
         c->brushStampMode = 1;
       },
       BRUSH_PATTERN, false},
      {"stamp mode 0", BRUSH_PEN, false, [](CDizovEngine* e, CDizovControl*) { e->tool->SetBrushStamp(); },
       BRUSH_STAMP, false},
      {"selection pen erasing", BRUSH_BLUR, false,
       [](CDizovEngine* e, CDizovControl*) {
         e->system->selectPenMode = true;
         e->system->selectPenErase = 1;
       },
       BRUSH_BLUR, true},
  };
  CDizovBrush& b = *m.control->dizovBrush.get();
  for (const Case& c : cases) {
    m.tool->SetBrushPen();
    m.control->colorTrans = false;
    m.control->brushStampMode = 0;
    m.system->selectPenMode = false;
    m.system->selectPenErase = 0;
    brush.SetType(c.type);
    c.set(e, m.control);
    EXPECT_TRUE(ev->brush->SetDizovBrush(b, c.eraserRequest));
    EXPECT_EQ(b.Type(), c.engineType) << c.name;
    EXPECT_EQ(b.TmpEraser(), c.tmpEraser) << c.name;
    CDizovBrushUpdateInfo u;
    ev->brush->SetDizovBrushUpdateInfo(u, &brush, m.control, &b);
    EXPECT_EQ(u.tmpEraser, c.tmpEraser) << c.name;
    if (m.system->selectPenMode) {
      EXPECT_EQ(u.colorFore.Value(), 0xFFFFFFFFu) << c.name;
    }
  }
  m.tool->SetBrushPen();
  m.control->colorTrans = false;
  m.control->brushStampMode = 0;
  m.system->selectPenMode = false;
  m.system->selectPenErase = 0;
  // The dot brush draws at its whole dot size; the stroke's size otherwise.
  brush.SetType(BRUSH_DOT_AA);
  brush.property.dotSize = 3;
  CDizovBrushUpdateInfo u;
  ev->brush->SetDizovBrushUpdateInfo(u, &brush, m.control, &b);
  EXPECT_EQ(u.size, 3.0);
}

// An erase-through stroke over several layers records one "Brushes" step; undo restores every
// layer it reached, redo erases them again.
TEST_F(BrushTest, EraseThroughIsOneStepOverSeveralLayers) {
  CDizovLayer* lower = e->ActiveLayer();
  for (int y = 0; y < 200; ++y) lower->img32.DrawXLine(0, 299, y, TBpp32{0, 0, 200, 255}, 255);
  lower->UpdateBoundRect();
  int index = 0;
  CDizovLayer* upper = e->AddLayer32(&index, false, false);
  ASSERT_NE(upper, nullptr);
  for (int y = 0; y < 200; ++y) upper->img32.DrawXLine(0, 299, y, TBpp32{0, 200, 0, 255}, 255);
  upper->UpdateBoundRect();
  e->SetActive(index);
  e->UpdateCopy();
  CBrushInfo eraser;
  eraser.SetEraser();
  eraser.SetSize(12, true);
  eraser.property.value[0] = 1;  // through the layers
  ASSERT_TRUE(eraser.TypeEraseThrough());
  m.control->SetBrushInfo(&eraser);
  const auto lowerBefore = Bytes(lower->img32), upperBefore = Bytes(upper->img32);
  Line(30, 30, 200, 120, 20);
  Release(200, 120);
  ASSERT_EQ(Undo()->count, 1);
  EXPECT_EQ(Undo()->NextUndo()->name, "Brushes");
  const auto lowerAfter = Bytes(lower->img32), upperAfter = Bytes(upper->img32);
  EXPECT_NE(lowerAfter, lowerBefore);
  EXPECT_NE(upperAfter, upperBefore);
  int kind = -1;
  CDizovUndoAct::Undo(e, ev->view, Undo(), &kind);
  EXPECT_TRUE(Bytes(lower->img32) == lowerBefore);
  EXPECT_TRUE(Bytes(upper->img32) == upperBefore);
  CDizovUndoAct::Redo(e, ev->view, Undo(), &kind);
  EXPECT_TRUE(Bytes(lower->img32) == lowerAfter);
  EXPECT_TRUE(Bytes(upper->img32) == upperAfter);
}

// Liquify strokes stay one open edit; each stroke is a step that undo takes back alone, the
// close is one more, and redo gives every state back exactly.
TEST_F(BrushTest, LiquifyStrokesUndoOneByOne) {
  CDizovLayer* l = e->ActiveLayer();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      l->img32.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | uint32_t(x * 5 + (y << 9))));
  l->OnUpdate();
  l->UpdateBoundRect();
  e->UpdateCopy();
  e->tool->SetBrushLiquify();
  CBrushInfo& liquify = m.control->brushLiquify;
  liquify.SetSize(40, true);
  liquify.property.liquifyMode = 2;  // push along the stroke
  liquify.property.liquifyStrength = 60;
  m.control->SetBrushInfo(&liquify);
  std::vector<std::vector<uint8_t>> states = {Bytes(l->img32)};
  Line(60, 60, 160, 90, 20);
  Release(160, 90);
  states.push_back(Bytes(l->img32));
  Line(150, 140, 90, 100, 20);
  Release(90, 100);
  states.push_back(Bytes(l->img32));
  ASSERT_EQ(Undo()->count, 2);
  EXPECT_EQ(Undo()->NextUndo()->name, "Liquify");
  ASSERT_NE(states[1], states[0]);
  ASSERT_NE(states[2], states[1]);
  CDizovAct::EndLiquify(ev);
  ASSERT_EQ(Undo()->count, 3);
  ASSERT_TRUE(Bytes(l->img32) == states[2]);
  int kind = -1;
  for (int k : {2, 1, 0}) {
    CDizovUndoAct::Undo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(Bytes(l->img32) == states[size_t(k)]) << "undo to state " << k;
  }
  for (int k : {1, 2, 2}) {
    CDizovUndoAct::Redo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(Bytes(l->img32) == states[size_t(k)]) << "redo to state " << k;
  }
  EXPECT_EQ(kind, UNDO_LAYER_LIQUIFY_DONE);
}

// Point rules of the rulers, one table of point -> snapped point (image coordinates).
TEST_F(BrushTest, RulerPointRules) {
  CDizovAlign* a = e->align;
  struct Case {
    const char* name;
    int ruler;
    int axis;
    double pressX, pressY, x, y, wantX, wantY;
  };
  const Case cases[] = {
      {"XY vertical", CDizovAlign::BRUSH_XY, 1, 0, 0, 10, 30, 0, 30},
      {"XY horizontal", CDizovAlign::BRUSH_XY, 0, 0, 0, 30, 10, 30, 0},
      {"guide vertical", CDizovAlign::BRUSH_GUIDE, 1, 0, 0, 10, 30, 250, 30},
      {"guide horizontal", CDizovAlign::BRUSH_GUIDE, 0, 0, 0, 10, 30, 10, 250},
      {"radial", CDizovAlign::BRUSH_RADIAL, 0, 10, 0, 0, 5, 5, 0},
      {"radial behind the centre", CDizovAlign::BRUSH_RADIAL, 0, 10, 0, -3, -4, 5, 0},
      {"vanishing point", CDizovAlign::BRUSH_FOUR, 0, 20, 20, 23, 24, std::hypot(23, 24) / std::sqrt(2.0),
       std::hypot(23, 24) / std::sqrt(2.0)},
      {"parallel at 0, right", CDizovAlign::BRUSH_PARA, 0, 100, 100, 150, 110, 100 + std::hypot(50, 10), 100},
      {"parallel at 0, left stays left", CDizovAlign::BRUSH_PARA, 0, 100, 100, 60, 97, 100 - std::hypot(40, 3), 100},
  };
  for (const Case& c : cases) {
    a->brush = CDizovAlign::TBrush(c.ruler);
    a->holdAxis = c.axis;
    a->guidePos = 250;
    a->centerX = 0, a->centerY = 0;
    a->vanishPointX = 0, a->vanishPointY = 0;
    a->paraAngle = 0;
    ev->mouse->pressImagePos.x = c.pressX;
    ev->mouse->pressImagePos.y = c.pressY;
    CStrokePoint p(c.x, c.y, 1.0);
    // The redraw rulers act on a point only once their direction is decided for the stroke.
    for (int i = 0; i < 5; ++i) Point(c.pressX + 20 * i, c.pressY + 0.25 * i);
    a->holdAxis = c.axis;
    a->guidePos = 250;
    ev->brush->Snap(p);
    EXPECT_NEAR(p.x, c.wantX, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.wantY, 1e-9) << c.name;
    ev->brush->EndBrushing();
  }
  a->brush = CDizovAlign::BRUSH_NONE;
}

// The direction decision: XY takes the vertical line when |dx| <= |dy|; the parallel ruler
// snaps across its angle for a stroke more than 60 degrees away; a guide wins over the stroke.
TEST_F(BrushTest, RulerDirectionDecision) {
  CDizovAlign* a = e->align;
  struct Case {
    const char* name;
    int ruler;
    double dx, dy;  // the stroke's travel from (100, 100)
    double probeX, probeY, wantX, wantY;  // a later point and where it lands
  };
  const Case cases[] = {
      {"XY down", CDizovAlign::BRUSH_XY, 10, 30, 113, 150, 100, 150},
      {"XY right", CDizovAlign::BRUSH_XY, 30, 10, 150, 113, 150, 100},
      {"XY diagonal", CDizovAlign::BRUSH_XY, 20, 20, 130, 130, 100, 130},
      {"parallel along", CDizovAlign::BRUSH_PARA, 30, 2, 140, 103, 100 + std::hypot(40, 3), 100},
      {"parallel across", CDizovAlign::BRUSH_PARA, 2, 30, 103, 140, 100, 100 + std::hypot(3, 40)},
      {"guide", CDizovAlign::BRUSH_GUIDE, 20, 20, 130, 130, 200, 130},
  };
  CDizovGuideData g;
  g.dir = 0;
  g.pos = 200;
  m.system->guideShown = true;
  for (const Case& c : cases) {
    Make(LAYER_32BPP);
    e->guides.assign(1, g);
    a->brush = CDizovAlign::TBrush(c.ruler);
    a->paraAngle = 0;
    ev->mouse->pressImagePos.x = 100;
    ev->mouse->pressImagePos.y = 100;
    for (int i = 0; i <= 4; ++i) Point(100 + c.dx * i / 4, 100 + c.dy * i / 4);
    EXPECT_TRUE(ev->brush->SnapRedrawn()) << c.name;
    CStrokePoint p(c.probeX, c.probeY, 1.0);
    ev->brush->Snap(p);
    EXPECT_NEAR(p.x, c.wantX, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.wantY, 1e-9) << c.name;
    // Every stored point of the stroke now lies on the decided line.
    ev->brush->EndBrushing();
  }
  a->brush = CDizovAlign::BRUSH_NONE;
  e->guides.clear();
}

// The 3D ruler follows the guide of the scene nearest the view's centre that the stroke runs along
// best: a vanishing point (the edges along the line of sight meet at the picture's centre) or a
// screen direction (a box seen straight on has level and upright edges).
TEST_F(BrushTest, ThreeDRulerFollowsTheSceneGuideTheStrokeRunsAlong) {
  CDizovAlign* a = e->align;
  const double vx = 40 + 100, vy = 60 + 100;  // the 200 x 200 picture's centre
  const double toVp = std::hypot(40, 60);
  struct Case {
    const char* name;
    bool scene;
    double dx, dy;
    double probeX, probeY, wantX, wantY;
    int vanishing;  // whether a vanishing point (1), a direction (0) or nothing (-1) is chosen
  };
  const Case cases[] = {
      {"towards the vanishing point", true, 20, 30, 110, 160, vx - 30 * 40 / toVp,
       vy - 30 * 60 / toVp, 1},
      {"level", true, 30, 0, 140, 103, 100 + std::hypot(40, 3), 100, 0},
      {"upright", true, 0, 30, 103, 140, 100, 100 + std::hypot(3, 40), 0},
      {"no scene: the stroke stays", false, 30, 0, 140, 103, 140, 103, -1},
  };
  for (const Case& c : cases) {
    Make(LAYER_32BPP);
    if (c.scene) {
      int index = -1;
      CDizovLayer* layer = e->AddLayerVector(&index, false, false);
      ASSERT_NE(layer, nullptr);
      CDizovVector* v = layer->Vector().List().add(-1);
      v->Set3D(L"scene");
      v->rect.Set(40, 60, 200, 200);
      v->objects->Add()->SetBox(100, 100, 100);
      v->scene.rx = 0;
      v->scene.ry = 0;
      v->scene.SetAim();
      v->Update3D();
      e->SetActive(0);
    }
    a->brush = CDizovAlign::BRUSH_3D;
    ev->mouse->pressImagePos.x = 100;
    ev->mouse->pressImagePos.y = 100;
    for (int i = 0; i <= 4; ++i) Point(100 + c.dx * i / 4, 100 + c.dy * i / 4);
    EXPECT_TRUE(ev->brush->SnapRedrawn()) << c.name;
    EXPECT_EQ(a->view3D[0] == -1 ? -1 : a->view3D[3] >= 0 ? 1 : 0, c.vanishing) << c.name;
    CStrokePoint p(c.probeX, c.probeY, 1.0);
    ev->brush->Snap(p);
    EXPECT_NEAR(p.x, c.wantX, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.wantY, 1e-9) << c.name;
    ev->brush->EndBrushing();
  }
  a->brush = CDizovAlign::BRUSH_NONE;
}

// A redrawn XY stroke equals the same stroke fed already snapped; before 15 client pixels the
// stroke is drawn as it comes.
TEST_F(BrushTest, RedrawnXYStrokeEqualsTheSnappedStroke) {
  auto draw = [&](bool ruler, double wobble) {
    Make(LAYER_32BPP);
    m.control->brushBuffer = 0;
    e->align->brush = ruler ? CDizovAlign::BRUSH_XY : CDizovAlign::BRUSH_NONE;
    ev->mouse->pressImagePos.x = 80;
    ev->mouse->pressImagePos.y = 40;
    for (int i = 0; i <= 30; ++i) Point(80 + ((i % 3) - 1) * wobble, 40 + 4 * i);
    EXPECT_EQ(ev->brush->SnapRedrawn(), ruler);  // decided once the stroke went 15 pixels
    Release(80, 160);
    e->align->brush = CDizovAlign::BRUSH_NONE;
    m.control->brushBuffer = 2;
    return Bytes(e->ActiveLayer()->img32);
  };
  const auto snapped = draw(true, 0);
  const auto redrawn = draw(true, 2.5);
  const auto wobbly = draw(false, 2.5);
  EXPECT_TRUE(redrawn == snapped);
  EXPECT_FALSE(wobbly == snapped);
}

// A fading brush is not redrawn: the air brush loses the part drawn before the direction was
// decided.
TEST_F(BrushTest, AirBrushLosesItsStartAtTheDecision) {
  brush.SetAir();
  brush.SetSize(6, true);
  ASSERT_TRUE(brush.Fading());
  m.control->brushBuffer = 0;
  e->align->brush = CDizovAlign::BRUSH_XY;
  ev->mouse->pressImagePos.x = 50;
  ev->mouse->pressImagePos.y = 50;
  for (int i = 0; i <= 40; ++i) Point(50 + 3 * i, 50);
  Release(170, 50);
  e->align->brush = CDizovAlign::BRUSH_NONE;
  m.control->brushBuffer = 2;
  const CDizovLayer* l = e->ActiveLayer();
  int early = 0, late = 0;
  for (int y = 40; y < 60; ++y) {
    for (int x = 40; x < 52; ++x) early += l->img32.PixelGet(x, y).a != 0;
    for (int x = 100; x < 140; ++x) late += l->img32.PixelGet(x, y).a != 0;
  }
  EXPECT_EQ(early, 0);
  EXPECT_GT(late, 0);
}

// With post-processing the stroke is redrawn at release: the pixels differ from the live stroke,
// the step is still one and undo and redo are exact.
TEST_F(BrushTest, PostProcessRedrawIsOneExactStep) {
  auto draw = [&](bool post) {
    Make(LAYER_32BPP);
    brush.postProcess.Clear();
    if (post) {
      brush.postProcess.SetFadeInOutPreset();
      brush.postProcess.enabled = true;
    }
    const auto before = Bytes(e->ActiveLayer()->img32);
    Line(40, 40, 260, 160, 40);
    Release(260, 160);
    EXPECT_EQ(Undo()->count, 1);
    const auto after = Bytes(e->ActiveLayer()->img32);
    int kind = -1;
    CDizovUndoAct::Undo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(Bytes(e->ActiveLayer()->img32) == before) << post;
    CDizovUndoAct::Redo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(Bytes(e->ActiveLayer()->img32) == after) << post;
    brush.postProcess.Clear();
    return after;
  };
  const auto plain = draw(false);
  const auto faded = draw(true);
  EXPECT_FALSE(plain == faded) << "the fade thinned the ends";
}

// A 32-bit pen layer keeps each stroke as an object.
TEST_F(BrushTest, PenLayerKeepsTheStroke) {
  Make(LAYER_PEN);
  CDizovLayer* l = e->ActiveLayer();
  ASSERT_TRUE(l->IsPen32());
  const size_t before = l->Pen().objects.size();
  Line(40, 40, 120, 80, 10);
  Release(120, 80);
  EXPECT_EQ(l->Pen().objects.size(), before + 1);
  EXPECT_EQ(Undo()->count, 1);
}

// A stroke on a hidden layer is not closed: the handler keeps brushing.
TEST_F(BrushTest, HiddenLayerKeepsTheStrokeOpen) {
  Line(40, 40, 120, 80, 10);
  e->ActiveLayer()->SetVisible(false);
  Release(120, 80);
  EXPECT_TRUE(ev->brush->Drawing());
  EXPECT_EQ(Undo()->count, 0);
  e->ActiveLayer()->SetVisible(true);
  Release(120, 80);
  EXPECT_FALSE(ev->brush->Drawing());
  EXPECT_EQ(Undo()->count, 1);
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// The circle ruler bends the stroke onto the circle through its first point: input drawn eight
// pixels outside that circle paints on it and leaves the input's own path empty.
TEST_F(BrushTest, CircleRulerDrawsOnTheCircleThroughTheFirstPoint) {
  constexpr double kCx = 150, kCy = 100, kR = 60, kOff = 12;
  auto draw = [&](bool ruler) {
    Make(LAYER_32BPP);
    e->align->brush = ruler ? CDizovAlign::BRUSH_CIRCLE : CDizovAlign::BRUSH_NONE;
    e->align->centerX = int(kCx);
    e->align->centerY = int(kCy);
    Point(kCx + kR, kCy);  // the first point fixes the radius
    for (int deg = 2; deg <= 90; deg += 2) {
      const double t = deg * std::numbers::pi / 180;
      Point(kCx + (kR + kOff) * std::cos(t), kCy + (kR + kOff) * std::sin(t));
    }
    Release(kCx, kCy + kR + kOff);
    e->align->brush = CDizovAlign::BRUSH_NONE;
  };
  auto alphaAt = [&](double r, double deg) {
    const double t = deg * std::numbers::pi / 180;
    return e->ActiveLayer()->img32.PixelGet(int(kCx + r * std::cos(t)), int(kCy + r * std::sin(t))).a;
  };
  draw(true);
  for (double deg : {20.0, 45.0, 70.0}) {
    EXPECT_GT(alphaAt(kR, deg), 0) << deg;
    EXPECT_EQ(alphaAt(kR + kOff, deg), 0) << deg;
  }
  draw(false);
  for (double deg : {20.0, 45.0, 70.0}) {
    EXPECT_EQ(alphaAt(kR, deg), 0) << deg;
    EXPECT_GT(alphaAt(kR + kOff, deg), 0) << deg;
  }
}

}  // namespace
}  // namespace kelm
