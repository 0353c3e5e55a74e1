// The status captions as exact strings: position, offset, box size, colour, ruler and the tool
// hint, also under a German C locale.
#include "dizov/input/event_caption.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_info.h"
#include "tests/dizov/input/mouse_canvas_fixture.h"
#include "tests/support/requires.h"

namespace kelm {
namespace {

using CaptionV = mouse_test::Pt;

// Runs once under the C locale and once under a German one (its package asked for where it is
// missing).
class CaptionTest : public mouse_test::MouseCanvasFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // The old locale is stored before either early exit, so TearDown has a name to restore however
  // SetUp ends. The canvas is opened last, which means it already runs under the locale being
  // tested.
  void SetUp() override {
    const char* locale = GetParam();
    // A null second argument only queries the locale. The name is copied into a string because a
    // later setlocale call may overwrite the returned buffer.
    savedLocale_ = std::setlocale(LC_ALL, nullptr);
    if (locale != nullptr) {
      if (!velmio::testing_deps::HaveGermanLocale()) return;
      // A failed setlocale returns null and changes nothing, so without this check the German row
      // could pass while still running under the old locale.
      ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    }
    Open(LAYER_8BPP);
  }
  // The locale belongs to the whole process, so a German one left in place would reach the tests
  // that run afterwards.
  void TearDown() override {
    Close();
    std::setlocale(LC_ALL, savedLocale_.c_str());
  }
  // A drag from a to b as the hover step leaves the positions, without snapping.
  void DragTo(CaptionV a, CaptionV b) {
    // The raw and the snapped positions get the same values, so the expected text does not depend
    // on which pair a caption reads.
    mouse->pressImagePos = mouse->pressSnapImagePos = a;
    mouse->imagePos = mouse->snapImagePos = b;
  }

  std::string savedLocale_;
};

TEST_P(CaptionTest, PositionOffsetAndBox) {
  // This point tells two roundings apart. The selection tool rounds halves away from zero, giving
  // -1 and 3, while the brush takes the floor, giving -1 and 2.
  DragTo({0, 0}, {-0.5, 2.5});
  e->tool->SetSelectRect();
  EXPECT_EQ(CDizovCaption::Coord(ev), L"Position ( -1, 3 )");
  e->tool->SetBrushPen();
  EXPECT_EQ(CDizovCaption::Coord(ev), L"Position ( -1, 2 )");

  // Without a running selection move the offset text is empty, and SetCaptionOffset must then keep
  // the caption already there instead of blanking it.
  EXPECT_EQ(CDizovCaption::Offset(ev), L"");
  ev->captionMain = L"kept";
  ev->SetCaptionOffset();
  EXPECT_EQ(ev->captionMain, L"kept");
  DragTo({10.25, 10}, {13.5, 7});
  mouse->selectMoving = true;
  EXPECT_EQ(CDizovCaption::Offset(ev), L"Move Distance ( 3, -3 )");
  mouse->selectMoving = false;

  e->tool->SetFillRect();
  // The drag spans 4 by 2.5. The aspect option makes a square of the longer side, 4, and drawing
  // from the centre doubles it to 8 by 8.
  DragTo({10, 10}, {14, 12.5});
  m.control->fillAspect = true;
  m.control->fillCenter = true;
  EXPECT_EQ(CDizovCaption::Rect(ev), L"Size ( 8, 8 )");
  m.control->fillAspect = false;
  m.control->fillCenter = false;
  // Both ends lose their fractions before the size is taken: 10.5 becomes 10 and 46.75 becomes 46,
  // so the width is 36. Rounding the ends would show 11 and 47.
  DragTo({10.5, 10}, {46.75, 20});
  // 36 px at 72 dpi is 1.27 cm; 10 px 0.3527... cm written as 0.35.
  EXPECT_EQ(CDizovCaption::Rect(ev), L"Range ( 10, 10 ) - ( 46, 20 )  Size ( 36, 10 ) px = ( 1.27, 0.35 ) cm ");
}

// Angles grow counter-clockwise on screen although image y grows downwards, so an end point above
// the start reads 90 and one below it 270. Centimetres come from the whole pixel count: for (30,
// 0) the length 22.36 becomes 22 px and then 0.77 cm, where the unrounded length would give 0.78.
TEST_P(CaptionTest, Ruler) {
  struct Case {
    CaptionV to;
    const wchar_t* text;
  };
  // 37 px at 72 dpi is 1.3053 cm: truncated to 1.30, written 1.3 (rounding would give 1.31).
  const Case cases[] = {
      {{47, 10}, L"Distance ( 37 pixel / 1.3 cm )  Angle ( 0 deg ) Range ( 10, 10 ) - ( 47, 10 )"},
      {{10, 47}, L"Distance ( 37 pixel / 1.3 cm )  Angle ( 270 deg ) Range ( 10, 10 ) - ( 10, 47 )"},
      {{10, 3}, L"Distance ( 7 pixel / 0.24 cm )  Angle ( 90 deg ) Range ( 10, 10 ) - ( 10, 3 )"},
      {{3, 10}, L"Distance ( 7 pixel / 0.24 cm )  Angle ( 180 deg ) Range ( 10, 10 ) - ( 3, 10 )"},
      {{30, 0}, L"Distance ( 22 pixel / 0.77 cm )  Angle ( 26.57 deg ) Range ( 10, 10 ) - ( 30, 0 )"},
      {{10, 10}, L"Distance ( 0 pixel / 0 cm )  Angle ( 0 deg ) Range ( 10, 10 ) - ( 10, 10 )"},
  };
  for (const Case& c : cases) {
    DragTo({10, 10}, c.to);
    EXPECT_EQ(CDizovCaption::Ruler(ev), c.text) << c.to.x << "," << c.to.y;
  }
}

TEST_P(CaptionTest, ColourOfAnEightBitLayer) {
  CDizovLayer* layer = e->ActiveLayer();
  ASSERT_TRUE(layer->Is8Bpp());
  // The pointer at (5.5, 6.5) must read this pixel, so the position is cut and not rounded; (6, 7)
  // was never set. The share is of 255: 128 / 255 is 50.2, written 50%.
  layer->img8.PixelSet(5, 6, TBpp8{128});
  layer->img8.PixelSet(7, 6, TBpp8{255});
  struct Case {
    CaptionV at;
    const wchar_t* part;
  };
  const Case cases[] = {{{5.5, 6.5}, L" [ 128 , 50% ]"}, {{7, 6}, L" [ 255 , 100% ]"}, {{1, 1}, L" [ 0 , 0% ]"}};
  for (const Case& c : cases) {
    mouse->imagePos = c.at;
    const std::wstring s = CDizovCaption::Color(ev);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check. The RGB numbers themselves are left unchecked.
    EXPECT_EQ(s.rfind(L"RGB [ ", 0), 0u) << c.at.x;
    EXPECT_NE(s.find(L"   " + layer->Name() + c.part), std::wstring::npos) << c.at.x;
  }
}

TEST_P(CaptionTest, ToolHints) {
  e->tool->SetSelectRect();
  EXPECT_EQ(CDizovCaption::Default(ev), S(TDizovString(54)));
  e->tool->SetMove();
  EXPECT_EQ(CDizovCaption::Default(ev), S(TDizovString(85)));
  e->tool->SetText();
  EXPECT_EQ(CDizovCaption::Default(ev), S(TDizovString(76)));
  // The text tool stays selected, so the lock alone changes the hint from message 76 to 75.
  e->ActiveLayer()->SetLocked(true);
  EXPECT_EQ(CDizovCaption::Default(ev), S(TDizovString(75)));
  e->ActiveLayer()->SetLocked(false);
  // Transform mode outranks the tool: the text tool is still set and its layer unlocked, yet the
  // hint is empty.
  ev->view->Floating()->transformMode = true;
  EXPECT_EQ(CDizovCaption::Default(ev), L"");
  ev->view->Floating()->transformMode = false;
}

INSTANTIATE_TEST_SUITE_P(Locales, CaptionTest, ::testing::Values(nullptr, "de_DE.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           // Test names may hold only letters, digits and underscores, so the
                           // locale name with its dot and hyphen cannot serve. The null case needs
                           // a branch as well, since a string cannot be built from a null pointer.
                           return std::string(i.param == nullptr ? "C" : "German");
                         });

}  // namespace
}  // namespace kelm
