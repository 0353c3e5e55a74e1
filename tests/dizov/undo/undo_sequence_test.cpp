// Seeded random sequences of recorded commands, undos and redos against a model of full
// document snapshots: every undo must give the snapshot from before its step, every redo the
// one after it, and undo must stop exactly where the ring's held steps end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_raster.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/tile_packer.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "kelm/image/img_sample.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/undo/edit_context_double.h"
#include "tests/dizov/undo/liquify_stroke.h"
#include "tests/dizov/undo/undo_snapshot.h"

namespace kelm {
namespace {

using engine_test::Doc;
using undo_snapshot::Snap;
using undo_snapshot::Take;
using Tile8 = CImageTile<CImage8, 128>;

// A layer's pixels when a liquify edit opened: what every stroke of the edit samples.
struct LiquifyBefore {
  int id = 0, ofsx = 0, ofsy = 0;
  std::unique_ptr<CImageTile<CImage64, 128>> i64;
  std::unique_ptr<CImageTile<CImage32, 128>> i32;
  std::unique_ptr<CImageTile<CImage16, 128>> i16;
  std::unique_ptr<CImageTile<CImage8, 128>> i8;
  std::unique_ptr<CImageTile<CImage1, 128>> i1;

  template <class Tiled>
  std::unique_ptr<Tiled>& Of() {
    if constexpr (std::is_same_v<Tiled, CImageTile<CImage64, 128>>) return i64;
    else if constexpr (std::is_same_v<Tiled, CImageTile<CImage32, 128>>) return i32;
    else if constexpr (std::is_same_v<Tiled, CImageTile<CImage16, 128>>) return i16;
    else if constexpr (std::is_same_v<Tiled, CImageTile<CImage8, 128>>) return i8;
    else return i1;
  }
};

// The layers a liquify stroke moves: visible and unlocked with their folders, selected, of a
// raster depth.
bool Liquified(const CDizovEngine& e, int i) {
  const CDizovLayer* l = e.LayerAt(i);
  return e.LayerVisible(i) && !e.LayerLocked(i) && e.LayerSelected(i) && l->TypeBitmap() && !l->IsPen();
}

// The document, its ring and the model of what undo and redo must give.
class Sequence {
 public:
  Sequence(int w, int h, uint32_t seed)
      : doc(w, h), undo(&doc.engine), view(&doc.engine), ev(&view, &undo), rng(seed) {}

  int Rand(int n) { return int(rng() % uint32_t(n)); }
  CDizovEngine& E() { return doc.engine; }

  void Start() {
    history.assign(1, Take(E()));
    pos = 0;
    held = 0;
  }

  // Runs a command; when it recorded a step, the model takes the new state.
  void Command(const std::function<void()>& cmd, const char* what) {
    const uint64_t serial = undo.serial;
    cmd();
    Snap after = Take(E());
    if (undo.serial == serial) {
      // Nothing recorded: the command must not have changed anything either.
      ASSERT_EQ(after, history[size_t(pos)]) << what << " changed without a step";
      return;
    }
    ++commands;
    Log(std::string(what) + " active " + std::to_string(E().ActiveIndex()));
    history.resize(size_t(pos) + 1);
    history.push_back(std::move(after));
    ++pos;
    const int undone = 0;  // redo steps were dropped by the push
    held = std::min(held + 1 - undone, CDizovUndo::kSlots);
    ASSERT_LE(undo.count, held) << what;
    if (undo.count < held) {
      // Old steps went for the memory cap: what stays fits, or is the newest step alone.
      ASSERT_TRUE(undo.Size() <= CDizovUndo::kCutSize || undo.count == 1) << what;
      held = undo.count;
    }
    ASSERT_EQ(undo.count, held) << what;
    ASSERT_TRUE(CheckTree()) << what;
  }

  int Undoable() const { return held - (int(history.size()) - 1 - pos); }

  void Undo() {
    liquifyBefore.clear();
    int kind = 0;
    if (Undoable() == 0) {
      ASSERT_FALSE(undo.CanUndo());
      EXPECT_EQ(CDizovUndoAct::Undo(&E(), &view, &undo, &kind), 0);
      ASSERT_EQ(Take(E()), history[size_t(pos)]);
      return;
    }
    ASSERT_TRUE(undo.CanUndo());
    CDizovUndoAct::Undo(&E(), &view, &undo, &kind);
    Log("undo " + std::to_string(kind));
    ++undos;
    if (kind == UNDO_LAYER_LIQUIFY || kind == UNDO_LAYER_LIQUIFY_DONE) ++liquifyUndos;
    --pos;
    const Snap now = Take(E());
    ASSERT_EQ(now, history[size_t(pos)]) << "undo of kind " << kind << "\nexpected\n"
                                         << history[size_t(pos)].Describe() << "got\n"
                                         << now.Describe() << Recent();
    ASSERT_TRUE(CheckTree());
  }

  void Redo() {
    liquifyBefore.clear();
    int kind = 0;
    if (pos + 1 == int(history.size())) {
      ASSERT_FALSE(undo.CanRedo());
      return;
    }
    ASSERT_TRUE(undo.CanRedo());
    CDizovUndoAct::Redo(&E(), &view, &undo, &kind);
    Log("redo " + std::to_string(kind));
    ++redos;
    ++pos;
    const Snap now = Take(E());
    ASSERT_EQ(now, history[size_t(pos)]) << "redo of kind " << kind << "\nexpected\n"
                                         << history[size_t(pos)].Describe() << "got\n"
                                         << now.Describe() << Recent();
    ASSERT_TRUE(CheckTree());
  }

  void Log(const std::string& line) {
    log.push_back(line);
    if (log.size() > 12) log.erase(log.begin());
  }
  std::string Recent() const {
    std::string r = "last actions:";
    for (const std::string& l : log) r += "\n  " + l;
    return r;
  }

  bool CheckTree() {
    for (int i = 0; i < E().LayerNum(); ++i) {
      if (E().LayerAt(i) == nullptr) return false;
    }
    return E().CheckLayerRelation();
  }

  void KeepLiquifyBefore() {
    liquifyBefore.clear();
    for (int i = 0; i < E().LayerNum(); ++i) {
      if (!Liquified(E(), i)) continue;
      CDizovLayer* l = E().LayerAt(i);
      auto b = std::make_unique<LiquifyBefore>();
      b->id = l->ID();
      b->ofsx = l->OfsX();
      b->ofsy = l->OfsY();
      layer_raster::With(*l, [&](auto& image, auto&, auto&) {
        using Tiled = std::remove_reference_t<decltype(image)>;
        b->template Of<Tiled>() = std::make_unique<Tiled>(&image);
      });
      liquifyBefore.push_back(std::move(b));
    }
  }

  // Inside the stroke every pixel of a liquified layer is the bilinear read (nearest for bits)
  // of its pixels from before the edit, at its own place moved by the field over its canvas
  // point: whatever the layer's offset, nothing else moves it.
  void CheckLiquified(const NRECT& stroke) {
    if (liquifyBefore.empty()) return;
    const CImageTile<CImage64, 128>& field = E().density.liquify[0];
    for (const auto& b : liquifyBefore) {
      CDizovLayer* l = E().FindLayerByID(b->id);
      ASSERT_NE(l, nullptr);
      ASSERT_EQ(l->OfsX(), b->ofsx);
      ASSERT_EQ(l->OfsY(), b->ofsy);
      ++checkedStrokes;
      if (b->ofsx % 128 != 0 || b->ofsy % 128 != 0) {
        ++unalignedStrokes;
        if (b->ofsx < 0 || b->ofsy < 0) ++negativeUnalignedStrokes;
      }
      layer_raster::With(*l, [&](auto& image, auto&, auto&) {
        using Tiled = std::remove_reference_t<decltype(image)>;
        const Tiled& before = *b->template Of<Tiled>();
        NRECT area = stroke;
        const NRECT canvas(0, 0, E().Width(), E().Height());
        area.GetAnd(&area, &canvas);
        for (int y = area.y; y < area.y + area.height; ++y) {
          for (int x = area.x; x < area.x + area.width; ++x) {
            const int lx = x - b->ofsx, ly = y - b->ofsy;
            if (lx < 0 || ly < 0 || lx >= image.Width() || ly >= image.Height()) continue;
            const TBpp64 d = field.PixelGet(x, y);
            typename Tiled::PixelType want{};
            if constexpr (std::is_same_v<Tiled, CImageTile<CImage1, 128>>) {
              const int sx = lx + (LiquifyDX(d) >> 16), sy = ly + (LiquifyDY(d) >> 16);
              if (sx >= 0 && sy >= 0 && sx < before.Width() && sy < before.Height()) want = before.PixelGet(sx, sy);
            } else {
              PixelGetAA(&before, int64_t{lx} * 65536 + LiquifyDX(d), int64_t{ly} * 65536 + LiquifyDY(d), want);
            }
            ASSERT_TRUE(image.PixelGet(lx, ly) == want)
                << "layer " << b->id << " at offset " << b->ofsx << "," << b->ofsy << ", canvas " << x << ","
                << y << Recent();
          }
        }
      });
    }
  }

  Doc doc;
  CDizovUndo undo;
  act_test::CRecordingView view;
  act_test::CRecordingEvent ev;
  std::mt19937 rng;
  std::vector<Snap> history;
  int pos = 0;
  int held = 0;
  int commands = 0, undos = 0, redos = 0, liquifyUndos = 0;
  std::vector<std::string> log;
  // The liquified layers as the open edit found them; empty once an undo or redo ran inside it.
  std::vector<std::unique_ptr<LiquifyBefore>> liquifyBefore;
  int checkedStrokes = 0, unalignedStrokes = 0, negativeUnalignedStrokes = 0;
};

std::unique_ptr<Tile8> RandomMask(Sequence& s, int w, int h) {
  auto m = std::make_unique<Tile8>();
  m->Resize(w, h);
  const int x = s.Rand(w), y = s.Rand(h);
  const int rw = 1 + s.Rand(w - x), rh = 1 + s.Rand(h - y);
  const bool soft = s.Rand(2) == 0;
  for (int yy = y; yy < y + rh; ++yy)
    for (int xx = x; xx < x + rw; ++xx) m->PixelSet(xx, yy, TBpp8{uint8_t(soft ? s.rng() : 255)});
  return m;
}

// Enough layers for every kind and some growth; more only slows the snapshots.
constexpr int kMaxLayers = 16;

TBpp32 RandomColour(Sequence& s) {
  if (s.Rand(8) == 0) return TBpp32{};
  return TBpp32::FromValue(uint32_t(s.rng()) | 0x01000000u);
}

// The small document: a folder with two members, a layer with a mask and materials, a
// clipping layer, 16-bit, 64-bit, 1-bit, pen and vector layers, a selection.
void BuildDocument(Sequence& s) {
  s.doc.Build({{LAYER_32BPP, 2},
               {LAYER_8BPP, 2},
               {LAYER_FOLDER},
               {LAYER_32BPP},
               {LAYER_32BPP},
               {LAYER_16BPP},
               {LAYER_64BPP},
               {LAYER_1BPP},
               {LAYER_PEN},
               {LAYER_VECTOR}});
  CDizovEngine& e = s.E();
  s.doc.L(4)->SetClipping(true);
  s.doc.L(3)->CreateMask();
  CDizovLayerOverlayProp frame;
  frame.SetFrameRect(10, 10, 60, 50, 2);
  s.doc.L(3)->Overlay().AddFrame(frame, true, false);
  for (int i = 0; i < 2; ++i) {
    CDizovVector* v = e.AddVector(s.doc.L(9), -1);
    v->SetRect(10 + 20 * i, 10, 30, 20);
  }
  std::mt19937 rng(5);
  for (int i : {0, 1, 3, 4, 5, 6, 7, 8}) {
    CDizovLayer* l = s.doc.L(i);
    for (int k = 0; k < 300; ++k) {
      const int x = int(rng() % uint32_t(e.Width())), y = int(rng() % uint32_t(e.Height()));
      if (l->Is1Bpp()) l->img1.PixelSet(x, y, TBpp1{1});
      if (l->Is8Bpp()) l->img8.PixelSet(x, y, TBpp8{uint8_t(rng())});
      if (l->Is16Bpp()) l->img16.PixelSet(x, y, TBpp16{uint16_t(rng())});
      if (l->Is32Bpp() || l->IsPen()) l->img32.PixelSet(x, y, TBpp32::FromValue(rng()));
      if (l->Is64Bpp()) l->img64.PixelSet(x, y, TBpp64::FromValue(uint64_t(rng()) << 20 | rng()));
    }
    l->OnUpdate();
    l->UpdateBoundRect();
  }
  for (int y = 20; y < 80; ++y)
    for (int x = 30; x < 120; ++x) e.CurrentSelect()->mask.PixelSet(x, y, TBpp8{200});
  e.CurrentSelect()->type = CDizovSelect::TYPE_SHAPE;
  // Layers grown past the right and bottom edges, then the canvas flipped both ways: their
  // offsets lie off the tile grid, left of and above the canvas, as a turn leaves them.
  s.doc.L(0)->Move(17, 0);
  s.doc.L(1)->Move(0, 23);
  s.doc.L(3)->Move(-40, 30);
  s.doc.L(6)->Move(9, 5);
  s.doc.L(7)->Move(31, 0);
  e.Rotate(ROTATE_MIRROR, nullptr);
  e.Rotate(ROTATE_UPSIDE_DOWN, nullptr);
  for (int i : {0, 1, 3, 6, 7}) {
    CDizovLayer* l = s.doc.L(i);
    EXPECT_TRUE(l->OfsX() % 128 != 0 || l->OfsY() % 128 != 0) << i << ": " << l->OfsX() << "," << l->OfsY();
  }
  e.SetActive(3);
  e.UpdateCopy();
}

// Every command records its own step first, as the commands of the program do (those that add
// something record after the addition).
void RandomCommand(Sequence& s) {
  CDizovEngine& e = s.E();
  CDizovUndo& u = s.undo;
  const int n = e.LayerNum();
  int pick = s.Rand(n);
  CDizovLayer* l = e.LayerAt(pick);
  const int choice = s.Rand(23);
  const bool stroke = choice >= 21;
  // A liquify edit stays open over its strokes; any other command first closes it as a step of
  // its own, as every command of the program does.
  const bool open = e.liquifyPending || e.LayerCopyExists();
  if (open && !stroke) {
    s.Command(
        [&] {
          CDizovAct::EndLiquify(&s.ev);
          e.liquifyPending = false;
        },
        "liquify done");
    return;
  }
  switch (choice) {
    case 0:
    case 1:
    case 2: {  // a fill into the active layer of its depth, or its mask
      e.SetActive(pick);
      auto mask = RandomMask(s, e.Width(), e.Height());
      const TBpp32 c = RandomColour(s);
      s.Command(
          [&] {
            if (l->HasMask() && s.Rand(3) == 0) {
              CDizovAct::FillMask_(c, *mask, &e, &u, "fill mask");
            } else if (l->Is64Bpp()) {
              CDizovAct::Fill64_(c, *mask, &e, &u, "fill");
            } else if (l->Is32Bpp()) {
              CDizovAct::Fill32_(c, *mask, &e, &u, "fill");
            } else if (l->Is8Bpp()) {
              CDizovAct::Fill8_(c, *mask, &e, &u, "fill");
            } else if (l->Is1Bpp()) {
              CDizovAct::Fill1_(c, *mask, &e, &u, "fill");
            }
          },
          "fill");
      break;
    }
    case 3:  // adding a layer
      if (n >= kMaxLayers) break;
      e.SetActive(pick);
      s.Command(
          [&] {
            const int before = e.ActiveIndex();
            int at = -1;
            CDizovLayer* added =
                s.Rand(2) == 0 ? e.AddLayer32(&at, true, false) : e.AddLayer8(&at, true, false, 0);
            if (added != nullptr) u.PushUndoLayerAdd(at, before, "add");
          },
          "add");
      break;
    case 4:  // deleting a layer that is not a folder
      if (n < 3 || l->IsFolder()) break;
      s.Command(
          [&] {
            u.PushUndoLayerDelete(*l, pick, "delete");
            e.RemoveLayer(pick);
          },
          "delete");
      break;
    case 5:  // duplicating a layer that is not a folder
      if (n >= kMaxLayers || l->IsFolder()) break;
      e.SetActive(pick);
      s.Command(
          [&] {
            const int before = e.ActiveIndex();
            int at = -1;
            if (e.DuplicateLayer(&at) != nullptr) u.PushUndoLayerAdd(at, before, "duplicate");
          },
          "duplicate");
      break;
    case 6: {  // moving one layer in the stack, where the tree allows it
      const int to = s.Rand(n);
      if (to == pick || !e.layers.insert(to, pick)) break;
      const bool sound = e.CheckLayerRelation();
      e.layers.insert(pick, to);
      if (!sound) break;
      s.Command(
          [&] {
            if (s.Rand(2) == 0) {
              u.PushUndoLayerInsert(e, to, pick, "move in stack");
            } else {
              u.PushUndoLayerInserts(e, "reorder");
            }
            e.layers.insert(to, pick);
            e.SetActive(to);
          },
          "reorder");
      break;
    }
    case 7:  // properties of one layer
      s.Command(
          [&] {
            u.PushUndoLayerProp(pick, l->Prop(), l->Effect().Prop(), "props");
            l->SetAlpha(uint8_t(s.rng()));
            l->SetName(L"n" + std::to_wstring(s.Rand(1000)));
            if (!l->IsFolder()) l->SetClipping(s.Rand(2) == 0);
            l->OnUpdate();
          },
          "props");
      break;
    case 8:  // visibility, one layer or several
      s.Command(
          [&] {
            if (s.Rand(2) == 0) {
              u.PushUndoLayerVisibles(e, "visible");
              l->SetVisible(!l->Visible());
            } else {
              std::vector<int> list = {pick, s.Rand(n)};
              if (list[1] == list[0]) list.pop_back();
              u.PushUndoLayerProps(e, list, "props many");
              for (int i : list) e.LayerAt(i)->SetAlpha(uint8_t(s.rng()));
            }
          },
          "visible");
      break;
    case 9:  // resolution
      s.Command(
          [&] {
            const int dpi = 72 + s.Rand(600);
            u.PushUndoDpi(e.Dpi(), dpi, "dpi");
            e.SetDpiAndUpdate(dpi);
          },
          "dpi");
      break;
    case 10:  // background colour
      s.Command(
          [&] {
            u.PushUndoBG(e, "background");
            e.checkerBG = s.Rand(2) == 0;
            e.bgColor = TBpp32::FromValue(uint32_t(s.rng()) | 0xFF000000u);
          },
          "background");
      break;
    case 11:  // guides
      s.Command(
          [&] {
            u.PushUndoGuide(e, "guide");
            if (!e.guides.empty() && s.Rand(3) == 0) {
              e.guides.pop_back();
            } else {
              CDizovGuideData g;
              g.dir = s.Rand(2);
              g.pos = s.Rand(300);
              e.guides.push_back(g);
            }
          },
          "guide");
      break;
    case 12: {  // selection edits: a rectangle, everything, nothing
      CDizovSelect* sel = e.CurrentSelect();
      const int way = s.Rand(3);
      s.Command(
          [&] {
            const NRECT whole(0, 0, sel->mask.Width(), sel->mask.Height());
            NRECT r(s.Rand(e.Width()), s.Rand(e.Height()), 1 + s.Rand(90), 1 + s.Rand(70));
            r.GetAnd(&r, &whole);
            const CDizovSelect::TType type = way == 0   ? CDizovSelect::TYPE_SHAPE
                                             : way == 1 ? CDizovSelect::TYPE_ALL
                                                        : CDizovSelect::TYPE_NONE;
            // The record keeps the kind the selection had, to restore it. The kind is read from
            // the pixels: a canvas resize empties a select-all mask but leaves its kind.
            const CDizovSelect::TType had =
                HoldsAnyPixel(sel->mask) ? CDizovSelect::TYPE_SHAPE : CDizovSelect::TYPE_NONE;
            u.PushUndoSelectRect(sel->mask, way == 0 ? r : whole, e.selects.index, had, "select");
            if (way == 0) {
              for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x)
                  sel->mask.PixelSet(x, y, TBpp8{uint8_t(s.rng() | 1)});
              CDizovAct::SelectEdit(&s.view, sel, &r);
            } else if (way == 1) {
              for (int rr = 0; rr < sel->mask.Rows(); ++rr)
                for (int c = 0; c < sel->mask.Columns(); ++c)
                  sel->mask.SetTileColor(c, rr, TBpp8{255});
              CDizovAct::SelectEditFill(&s.view, sel);
            } else {
              sel->mask.Clear();
              CDizovAct::SelectEditClear(&s.view, sel);
            }
            sel->type = type;
          },
          "select");
      break;
    }
    case 13:  // adding or removing a mask
      if (l->IsFolder()) break;
      s.Command(
          [&] {
            if (l->HasMask()) {
              u.PushUndoLayerRemoveLM(*l, pick, "remove mask");
              l->RemoveMask();
            } else {
              u.PushUndoLayerAddLM(pick, "add mask");
              l->CreateMask();
            }
          },
          "mask");
      break;
    case 14:  // moving a raster layer
      if (!l->TypeBitmap()) break;
      e.SetActive(pick);
      s.Command(
          [&] {
            const int dx = s.Rand(41) - 20, dy = s.Rand(41) - 20;
            u.PushUndoLayerMove(*l, pick, dx, dy, "move");
            l->Move(dx, dy);
            CDizovAct::LayerEdit(&s.view, l);
          },
          "move");
      break;
    case 15: {  // vector objects: adding one, moving the selected ones
      int vi = -1;
      for (int i = 0; i < n; ++i) vi = e.LayerAt(i)->IsVector() ? i : vi;
      if (vi < 0) break;
      CDizovLayer* v = e.LayerAt(vi);
      s.Command(
          [&] {
            if (s.Rand(2) == 0 && v->Vector().Num() < 12) {
              CDizovVector* obj = e.AddVector(v, -1);
              obj->SetRect(s.Rand(200), s.Rand(150), 10 + s.Rand(40), 10 + s.Rand(40));
              u.PushUndoVectorAdd(vi, v->Vector().List().index, "add object");
            } else {
              const double dx = (s.Rand(81) - 40) / 10.0, dy = (s.Rand(81) - 40) / 10.0;
              u.PushUndoVectorMoves(*v, vi, dx, dy, "move objects");
              for (int k = 0; k < v->Vector().Num(); ++k) {
                if (v->Vector().Selected(k)) v->Vector().Object(k)->MoveOffset(int(dx), int(dy));
              }
            }
            v->OnUpdate();
          },
          "vector");
      break;
    }
    case 16:  // a whole-layer change
      if (!l->TypeBitmap()) break;
      s.Command(
          [&] {
            u.PushUndoLayer(*l, pick, "layer");
            if (l->Is32Bpp()) l->img32.Clear();
            if (l->Is8Bpp()) l->img8.Clear();
            if (l->Is1Bpp()) l->img1.Clear();
            if (l->Is16Bpp()) l->img16.Clear();
            if (l->Is64Bpp()) l->img64.Clear();
            l->OnUpdate();
          },
          "layer");
      break;
    case 18:  // a canvas turn
      s.Command(
          [&] {
            const TRotateType t = TRotateType(s.Rand(5));
            u.PushUndoRotate(UndoRotTypeOf(t), "turn");
            e.Rotate(t, nullptr);
          },
          "turn");
      break;
    case 19:  // the canvas resized at an anchor, or the document resampled
      s.Command(
          [&] {
            const int w = 200 + s.Rand(160), h = 150 + s.Rand(110);
            u.PushUndoCore(e, nullptr, "canvas");
            if (s.Rand(2) == 0) {
              e.Resize(w, h, s.Rand(9), s.Rand(2) == 0, nullptr);
            } else {
              e.Resample(w, h, RESAMPLE_AREA, nullptr);
            }
          },
          "canvas");
      break;
    case 20:  // merging a layer into the one below
      e.SetActive(pick);
      if (!e.CanMergeDownLayer()) break;
      s.Command(
          [&] {
            u.PushUndoLayerMerge(*l, pick, *e.LayerAt(pick - 1), pick - 1, 0, "merge");
            e.MergeDownLayer(pick);
          },
          "merge");
      break;
    case 21:
    case 22: {  // a liquify stroke: on the active layer while an edit is open, else on a new one
      if (!open) {
        // Any raster layer, half the time one off the tile grid (a canvas turn leaves such
        // offsets, left of and above the canvas) while there is one.
        std::vector<int> offGrid;
        for (int i = 0; i < n; ++i) {
          const CDizovLayer* k = e.LayerAt(i);
          if (k->TypeBitmap() && (k->OfsX() % 128 != 0 || k->OfsY() % 128 != 0)) offGrid.push_back(i);
        }
        if (!offGrid.empty() && s.Rand(2) == 0) {
          pick = offGrid[size_t(s.Rand(int(offGrid.size())))];
          l = e.LayerAt(pick);
        }
        if (!l->TypeBitmap()) break;
        e.SetActive(pick);
        e.UpdateCopy();
        s.KeepLiquifyBefore();
      }
      const NRECT r(s.Rand(e.Width() - 20), s.Rand(e.Height() - 20), 8 + s.Rand(60),
                    8 + s.Rand(50));
      const int dx = s.Rand(13) - 6, dy = s.Rand(13) - 6;
      s.Command(
          [&] {
            liquify_test::Stroke(e, u, r, dx, dy);
            e.liquifyPending = true;
          },
          "liquify");
      s.CheckLiquified(r);
      break;
    }
    default:  // the layer channel
      s.Command(
          [&] {
            u.PushUndoLC(e, "channel");
            e.SetLC(e.LC8() ? LAYER_CHANNEL_16 : LAYER_CHANNEL_8);
          },
          "channel");
      break;
  }
}

TEST(UndoSequence, NeverLosesData) {
  int unaligned = 0, negativeUnaligned = 0;
  for (uint32_t seed : {1u, 2u, 7u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Sequence s(300, 200, seed);
    BuildDocument(s);
    s.Start();
    for (int step = 0; step < 1200 && !HasFatalFailure(); ++step) {
      const int r = s.Rand(10);
      if (r < 6) {
        RandomCommand(s);
      } else if (r < 8) {
        s.Undo();
      } else {
        s.Redo();
      }
    }
    // Back to where the ring ends, and forward again to the newest state.
    while (!HasFatalFailure() && s.Undoable() > 0) s.Undo();
    if (!HasFatalFailure()) s.Undo();
    while (!HasFatalFailure() && s.pos + 1 < int(s.history.size())) s.Redo();
    EXPECT_GT(s.commands, 300);
    EXPECT_GT(s.undos, 128) << "ran past the ring's 128 steps";
    EXPECT_GT(s.redos, 50);
    EXPECT_GT(s.liquifyUndos, 20) << "liquify strokes and their close were undone";
    EXPECT_GT(s.checkedStrokes, 20);
    unaligned += s.unalignedStrokes;
    negativeUnaligned += s.negativeUnalignedStrokes;
  }
  EXPECT_GT(unaligned, 20) << "strokes over layers off the tile grid";
  EXPECT_GT(negativeUnaligned, 20) << "strokes over layers off the grid left of or above the canvas";
}

// A finished liquify undone opens its edit again with the backups it had. A stroke then made
// elsewhere must not back up the restored cells anew from the moved pixels: undoing the next
// finish would render them moved twice.
TEST(UndoSequence, ReopenedLiquifyKeepsItsBackups) {
  Sequence s(300, 200, 1);
  s.doc.Build({{LAYER_32BPP}});
  CDizovEngine& e = s.E();
  std::mt19937 rng(3);
  CDizovLayer* l = s.doc.L(0);
  for (int k = 0; k < 3000; ++k)
    l->img32.PixelSet(int(rng() % 300u), int(rng() % 200u), TBpp32::FromValue(uint32_t(rng()) | 0xFF000000u));
  l->OnUpdate();
  l->UpdateBoundRect();
  e.SetActive(0);
  e.UpdateCopy();
  s.Start();
  const auto stroke = [&](const NRECT& r, int dx, int dy) {
    s.Command(
        [&] {
          liquify_test::Stroke(e, s.undo, r, dx, dy);
          e.liquifyPending = true;
        },
        "liquify");
  };
  const auto done = [&] {
    s.Command(
        [&] {
          CDizovAct::EndLiquify(&s.ev);
          e.liquifyPending = false;
        },
        "liquify done");
  };
  stroke(NRECT(20, 40, 70, 30), 4, -5);  // in the first column of cells
  done();
  s.Undo();
  ASSERT_TRUE(e.LayerCopyExists()) << "the edit is open again";
  stroke(NRECT(170, 40, 40, 20), 2, -4);  // in the second column only
  done();
  s.Undo();
  s.Undo();
  s.Redo();
  s.Redo();
  EXPECT_EQ(s.commands, 4);
}

// A finish undone on a layer with nothing on it keeps no copy to show the edit is open again: the
// edit must still count as pending, or its field would move the next stroke's layer too.
TEST(UndoSequence, UndoneFinishLeavesTheEditPending) {
  Sequence s(300, 200, 1);
  s.doc.Build({{LAYER_8BPP}, {LAYER_8BPP}});
  CDizovEngine& e = s.E();
  e.SetActive(0);
  e.UpdateCopy();
  s.Start();
  s.Command([&] { liquify_test::Stroke(e, s.undo, NRECT(40, 40, 30, 20), 3, 2); }, "liquify");
  s.Command([&] { CDizovAct::EndLiquify(&s.ev); }, "liquify done");
  e.liquifyPending = false;
  s.Undo();
  EXPECT_FALSE(e.LayerCopyExists());
  EXPECT_TRUE(e.liquifyPending);
  s.Redo();
  EXPECT_FALSE(e.liquifyPending);
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// Noise over a band of the layer's columns, written straight into the tiles: it does not
// compress, so each step holds about the band's bytes.
void NoiseBand(CDizovLayer& l, int x0, int w, uint64_t seed) {
  CImageTile<CImage32, 128>& img = l.img32;
  uint64_t z = seed | 1;
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = x0 / 128; c < (x0 + w) / 128; ++c) {
      CImage32* t = img.TileAlloc(c, r);
      for (int y = 0; y < 128; ++y) {
        TBpp32* row = t->PixelAddress(0, y);
        for (int x = 0; x < 128; ++x) {
          z ^= z << 13, z ^= z >> 7, z ^= z << 17;
          row[x] = TBpp32::FromValue(uint32_t(z) | 0xFF000000u);
        }
      }
    }
  }
}

// Steps of 16 MiB each, the whole of a 2048 x 2048 layer: the ring keeps only what fits in
// 64 MiB, and undo must stop exactly at the oldest step it kept. Every step takes a snapshot of
// the document, so the layer is no larger than one step.
TEST(UndoSequence, PastTheMemoryCut) {
  constexpr int kSide = 2048;
  Sequence s(kSide, kSide, 3);
  s.doc.Build({{LAYER_8BPP}, {LAYER_32BPP}});
  s.E().SetActive(1);
  CDizovLayer& l = *s.doc.L(1);
  NoiseBand(l, 0, kSide, 99);
  s.Start();
  for (int k = 0; k < 5 && !HasFatalFailure(); ++k) {
    s.Command(
        [&] {
          s.undo.PushUndoRect(l.img32, NRECT(0, 0, kSide, kSide), 1, "noise");
          NoiseBand(l, 0, kSide, 1000 + k);
        },
        "noise");
  }
  ASSERT_LT(s.held, 5) << "the cut dropped old steps";
  ASSERT_GE(s.held, 1);
  while (!HasFatalFailure() && s.Undoable() > 0) s.Undo();
  s.Undo();  // one more: nothing is applied and nothing changes
  ASSERT_FALSE(s.undo.CanUndo());
  while (!HasFatalFailure() && s.pos + 1 < int(s.history.size())) s.Redo();
}

}  // namespace
}  // namespace kelm
