// The dispatcher's colour pick (averaged, at the canvas edge, Shift swapping the reference), the
// layer pick, and the edit tests that gate strokes and selections.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/vector2.h"

namespace kelm {
namespace {

class PickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(40, 30, LAYER_32BPP, 72);
    canvas->OnResize(200, 150);
    ev = canvas->Event();
    e = canvas->Core();
    // Opaque pixels whose channels follow their position, so every average is distinct.
    CDizovLayer* l = e->ActiveLayer();
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) l->img32.PixelSet(x, y, Colour(x, y));
    }
    l->UpdateBoundRect();
    e->ClearCache();
  }
  static TBpp32 Colour(int x, int y) {
    return TBpp32{uint8_t(x * 6 + 1), uint8_t(y * 8 + 3), uint8_t((x * y) % 251), 255};
  }

  CorvanManager m;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovEngine* e = nullptr;
};

// The canvas pick averages the (2r + 1)^2 square, fewer pixels at the edge; the expected value
// is the alpha-weighted mean computed here from the pixels themselves.
TEST_F(PickTest, CanvasPickAveragesTheSquare) {
  struct Case {
    int x, y, radius;
  };
  const Case cases[] = {{10, 10, 0}, {10, 10, 1}, {20, 15, 2}, {0, 0, 1}, {39, 29, 1}, {39, 0, 2}};
  for (const Case& c : cases) {
    m.control->spoitAverage = c.radius;
    uint64_t b = 0, g = 0, r = 0, n = 0;
    for (int y = c.y - c.radius; y <= c.y + c.radius; ++y) {
      for (int x = c.x - c.radius; x <= c.x + c.radius; ++x) {
        if (x < 0 || y < 0 || x >= 40 || y >= 30) continue;
        const TBpp32 p = Colour(x, y);
        b += p.b * 255u, g += p.g * 255u, r += p.r * 255u, n += 255;
      }
    }
    const TBpp32 want{uint8_t(b / n), uint8_t(g / n), uint8_t(r / n), 255};
    const TBpp32 got = ev->SpoitColorCanvas(c.x, c.y);
    EXPECT_EQ(got.Value(), want.Value()) << c.x << "," << c.y << " r" << c.radius;
    EXPECT_EQ(ev->DoSpoit(c.x, c.y, false), CDizovEvent::kSpoitFlags);
    EXPECT_EQ(m.control->Color().Value(), want.Value());
  }
}

TEST_F(PickTest, PickPlacesAndReferences) {
  // Outside the canvas nothing is taken unless transparent colour may be picked.
  EXPECT_FALSE(ev->CanSpoit(-1, 5, false));
  EXPECT_EQ(ev->DoSpoit(45, 5, false), 0);
  m.control->spoitTrans = true;
  EXPECT_TRUE(ev->CanSpoit(-1, 5, false));
  m.control->spoitTrans = false;
  // Reference 1 (the layer): a transparent layer pixel gives nothing; Shift asks the canvas.
  m.control->spoitType = 1;
  e->ActiveLayer()->img32.PixelSet(5, 5, TBpp32{});
  EXPECT_FALSE(ev->CanSpoit(5, 5, false));
  EXPECT_TRUE(ev->CanSpoit(5, 5, true));
  EXPECT_TRUE(ev->CanSpoit(6, 5, false));
  EXPECT_EQ(ev->DoSpoit(6, 5, false), CDizovEvent::kSpoitFlags);
  EXPECT_EQ(m.control->Color().Value(), Colour(6, 5).Value());
  m.control->spoitType = 0;
}

TEST_F(PickTest, LayerPick) {
  int index = 0;
  CDizovLayer* upper = e->AddLayer32(&index, false, false);
  ASSERT_NE(upper, nullptr);
  upper->img32.PixelSet(3, 3, TBpp32{1, 2, 3, 255});
  upper->UpdateBoundRect();
  e->SetActive(0);
  EXPECT_EQ(ev->SetLayerActive(3, 3, false), CDizovEvent::kLayerPickFlags);
  EXPECT_EQ(e->ActiveIndex(), index);
  EXPECT_TRUE(ev->layerPicked);
  EXPECT_EQ(ev->ExistsLayerIndex(3, 3), (std::vector<int>{index, 0}));
  // Where only the lower layer has a pixel, it is picked.
  EXPECT_EQ(ev->SetLayerActive(4, 3, false), CDizovEvent::kLayerPickFlags);
  EXPECT_EQ(e->ActiveIndex(), 0);
  // A hidden layer is not picked; nothing at all gives 0 and clears the flag.
  e->LayerAt(0)->SetVisible(false);
  EXPECT_EQ(ev->SetLayerActive(4, 3, false), 0);
  EXPECT_FALSE(ev->layerPicked);
  e->LayerAt(0)->SetVisible(true);
  // Toggle on a multi-selected layer deselects it without making it active.
  e->SetActive(0);
  *e->layers.sel.items[index] = true;
  EXPECT_EQ(ev->SetLayerActive(3, 3, true), CDizovEvent::kLayerPickFlags);
  EXPECT_EQ(e->ActiveIndex(), 0);
  EXPECT_FALSE(e->Flag(index));
}

// On a vector layer the pick also selects the topmost visible object drawn at the point, alone
// and current; a hidden object is passed over, and a point where no object is drawn picks the
// layer below and leaves the objects' selection as it was.
TEST_F(PickTest, VectorObjectPick) {
  int index = 0;
  CDizovLayer* layer = e->AddLayerVector(&index, false, false);
  ASSERT_NE(layer, nullptr);
  auto add = [&](double x, double y, double w, double h) {
    CDizovVector* v = e->AddVector(layer, -1);
    v->SetRect(x, y, w, h);
    v->prop.visible = true;
    return v;
  };
  add(5, 5, 12, 10);                 // 0
  add(12, 8, 14, 14);                // 1, over 0 where they meet
  add(0, 0, 40, 30)->prop.visible = false;  // 2, hidden, everywhere
  layer->UpdateVectorBuffer();
  CDizovLayerVector& objects = layer->Vector();
  struct Case {
    int x, y;
    int layer;   // active layer after the pick (-1: the vector layer)
    int object;  // the only selected and current object, -1: selection untouched
  };
  const Case cases[] = {
      {14, 10, -1, 1},  // both drawn here: the later one
      {7, 7, -1, 0},    // only the first
      {20, 18, -1, 1},  // only the second
      {30, 25, 0, -1},  // no object: the raster layer below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    e->SetActive(0);
    for (int j = 0; j < objects.List().sel.num; ++j) *objects.List().sel.items[j] = j == 2;
    objects.List().index = 2;
    EXPECT_EQ(ev->SetLayerActive(c.x, c.y, false), CDizovEvent::kLayerPickFlags);
    EXPECT_EQ(e->ActiveIndex(), c.layer < 0 ? index : c.layer);
    const int current = c.object < 0 ? 2 : c.object;
    EXPECT_EQ(objects.List().index, current);
    for (int j = 0; j < objects.Num(); ++j) EXPECT_EQ(objects.Selected(j), j == current) << j;
  }
}

TEST_F(PickTest, EditAndSelectTests) {
  struct Case {
    const char* name;
    void (*set)(CDizovEvent*, CDizovEngine*);
    bool editable;
    bool selectable;
  };
  const Case cases[] = {
      {"plain", [](CDizovEvent*, CDizovEngine*) {}, true, true},
      {"hidden", [](CDizovEvent*, CDizovEngine* e) { e->ActiveLayer()->SetVisible(false); }, false, true},
      {"locked with vertices",
       [](CDizovEvent* ev, CDizovEngine* e) {
         e->ActiveLayer()->SetLocked(true);
         ev->polygon.push_back(CVector2<double>(1, 1));
       },
       false, true},
      {"right button picks colours",
       [](CDizovEvent* ev, CDizovEngine* e) {
         ev->mouse->mouseButton = 2;
         e->system->rightSpoit = true;
       },
       false, false},
      {"right button with vertices",
       [](CDizovEvent* ev, CDizovEngine* e) {
         ev->mouse->mouseButton = 2;
         e->system->rightSpoit = true;
         ev->polygon.push_back(CVector2<double>(1, 1));
       },
       true, false},
      {"middle button", [](CDizovEvent* ev, CDizovEngine*) { ev->mouse->mouseButton = 4; }, false, false},
      {"view tool", [](CDizovEvent*, CDizovEngine* e) { e->tool->SetViewMove(); }, false, true},
      {"view mode", [](CDizovEvent* ev, CDizovEngine*) { ev->SetMode(CDizovEvent::MODE_VIEW); }, false, false},
      {"selection pen on a hidden layer",
       [](CDizovEvent*, CDizovEngine* e) {
         e->ActiveLayer()->SetVisible(false);
         e->system->selectPenMode = true;
       },
       true, true},
  };
  for (const Case& c : cases) {
    ev->SetMode(CDizovEvent::MODE_EDIT);
    ev->mouse->mouseButton = 1;
    ev->polygon.clear();
    e->system->rightSpoit = false;
    e->system->selectPenMode = false;
    e->tool->SetBrushPen();
    e->ActiveLayer()->SetVisible(true);
    e->ActiveLayer()->SetLocked(false);
    c.set(ev, e);
    EXPECT_EQ(ev->Editable(), c.editable) << c.name;
    EXPECT_EQ(ev->Selectable(), c.selectable) << c.name;
  }
  e->system->selectPenMode = false;
  ev->SetMode(CDizovEvent::MODE_EDIT);
}

TEST_F(PickTest, SelectionUnderThePointer) {
  ev->mouse->imagePos.x = 5;
  ev->mouse->imagePos.y = 5;
  EXPECT_EQ(ev->SelectPixelGet(), 255);  // nothing selected
  EXPECT_FALSE(ev->SelectPixelExists());
  CDizovSelect* s = e->CurrentSelect();
  s->mask.PixelSet(5, 5, TBpp8{77});
  EXPECT_EQ(ev->SelectPixelGet(), 77);
  EXPECT_TRUE(ev->SelectPixelExists());
  ev->mouse->imagePos.x = 50;
  EXPECT_EQ(ev->SelectPixelGet(), 0);  // outside the mask
  EXPECT_FALSE(ev->CursorIsInsideCanvas());
  ev->mouse->imagePos.x = 39.5;
  EXPECT_TRUE(ev->CursorIsInsideCanvas());
  m.control->selectOp = 2;
  EXPECT_EQ(ev->SelectOp(), 2);
}

TEST_F(PickTest, TextUnderThePointer) {
  int index = 0;
  CDizovLayer* layer = e->AddLayerVector(&index, false, false);
  ASSERT_NE(layer, nullptr);
  e->SetActive(index);
  CDizovVector* text = e->AddVector(layer, -1);
  ASSERT_NE(text, nullptr);
  text->SetRect(10, 10, 12, 8);
  text->prop.type = VECTOR_TEXT;
  text->prop.visible = true;
  const NRECT region = text->RegionRect();
  e->tool->SetText();
  ev->mouse->imagePos.x = region.x + 1;
  ev->mouse->imagePos.y = region.y + 1;
  int l = -1, o = -1;
  EXPECT_TRUE(ev->CanEditTextVector(&l, &o, false));
  EXPECT_EQ(l, index);
  EXPECT_EQ(o, 0);
  EXPECT_FALSE(ev->CanAddText(region.x + 1, region.y + 1));
  // Hidden objects and other tools find nothing.
  text->prop.visible = false;
  EXPECT_FALSE(ev->CanEditTextVector(&l, &o, false));
  text->prop.visible = true;
  e->tool->SetBrushPen();
  EXPECT_FALSE(ev->CanEditTextVector(&l, &o, false));
  EXPECT_FALSE(ev->CanAddText(0, 0));
  EXPECT_FALSE(ev->CanEditTextLayer(&l));
}

}  // namespace
}  // namespace kelm
