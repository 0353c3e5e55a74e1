// The brush control panel: option kinds, stepped and continuous options driven by the pointer at
// two scales, check boxes and their enabling checks, the sliders writing the brush, the size box
// and the option labels in the three interface languages.
#include "kelm/ui/brush_control_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dizov/model/dizov_control.h"
#include "dizov/model/message_text.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/ui/dizov_ui.h"
#include "panel_test_util.h"

namespace kelm {
namespace {

struct ControlLocale {
  int old = SLocale();
  explicit ControlLocale(int l) { SetSLocale(l); }
  ~ControlLocale() { SetSLocale(old); }
};

// A panel over a pen whose option rows the test sets; check icons of 10 x 10.
struct ControlFixture {
  CDizovControl control;
  CImage32 checkOff{10, 10}, checkOn{10, 10};
  CDizovBrushControlView view;
  ControlFixture() {
    checkOff.Fill(TBpp32::FromValue(0xFF101010u));
    checkOn.Fill(TBpp32::FromValue(0xFF00C000u));
    CBrushInfo* b = control.BrushInfo();
    b->SetSize(10, true);
    b->SetSizeMin(0);
    b->opacity = 1;
    b->property.num = 0;
    view.Initialize(nullptr, nullptr, nullptr, &checkOff, &checkOn, &control);
    view.OnResize(260, 300);
  }
  CBrushInfo& Brush() { return *control.BrushInfo(); }
  // Row i with a label, range and value.
  void Row(int i, int lo, int hi, int value, int needs = -1) {
    CBrushProperty& p = Brush().property;
    p.Init(i, L"Row" + std::to_wstring(i), lo, hi, value);
    p.needsRow[size_t(i)] = needs;
    p.num = std::max(p.num, i + 1);
  }
  int Value(int i) { return Brush().property.value[size_t(i)]; }
  void Click(int x, int y) {
    view.OnMouseDown(x, y, BUTTON_LEFT);
    view.OnMouseUp(x, y, BUTTON_LEFT);
  }
};

TEST(BrushControlView, OptionKindsByRange) {
  panel_test::UiScope ui(1.0);
  ControlFixture f;
  struct Case {
    int lo, hi, kind;
  } cases[] = {{0, 1, CDizovBrushControlView::OPTION_CHECK},
               {1, 5, CDizovBrushControlView::OPTION_STEP},
               {0, 10, CDizovBrushControlView::OPTION_STEP},
               {-5, 5, CDizovBrushControlView::OPTION_STEP},
               {1, 2, CDizovBrushControlView::OPTION_STEP},
               {0, 11, CDizovBrushControlView::OPTION_SLIDER},
               {0, 100, CDizovBrushControlView::OPTION_SLIDER}};
  for (const Case& c : cases) {
    f.Row(0, c.lo, c.hi, c.lo);
    EXPECT_EQ(CDizovBrushControlView::OptionType(&f.Brush(), 0), c.kind) << c.lo << ".." << c.hi;
  }
  const NRECT r = CDizovBrushControlView::OptionTrackRect(2);
  EXPECT_EQ(r, NRECT(83, 64 + 32 + 1, 100, 14));
}

TEST(BrushControlView, SteppedOptionFollowsThePointer) {
  struct Case {
    double mag;
    int offset;  // from the control's left edge, after a press at its first pixel
    int value;
  } cases[] = {{1.0, 25, 3},  {1.0, 0, 1},    {1.0, 9, 1},    {1.0, 10, 2},  {1.0, 39, 4},
               {1.0, 45, 5},  {1.0, 1000, 5}, {1.0, -30, 1},  {2.0, 50, 3},  {2.0, 25, 2},
               {1.5, 60, 5},  {1.5, 59, 4}};
  for (const Case& c : cases) {
    panel_test::UiScope ui(c.mag);
    ControlFixture f;
    f.Row(0, 1, 5, 1);
    const NRECT r = CDizovBrushControlView::OptionTrackRect(0);
    f.view.OnMouseDown(r.x, r.y + 2, BUTTON_LEFT);
    f.view.OnMouseMove(r.x + c.offset, r.y + 2, BUTTON_LEFT);
    f.view.OnMouseUp(r.x + c.offset, r.y + 2, BUTTON_LEFT);
    EXPECT_EQ(f.Value(0), c.value) << c.mag << " " << c.offset;
  }
  // Value 3 of 1..5: four cells, the first two lit.
  panel_test::UiScope ui(1.0);
  ControlFixture f;
  f.Row(0, 1, 5, 3);
  f.view.UpdateView(1.0);
  TBpp32 lit = UIColorHighlight2();
  const TBpp32 over = UIColorHighlight();
  PixelSet(&lit, &over, 128);
  const int y = CDizovBrushControlView::R() + 5;
  const uint32_t expected[] = {lit.Value(), lit.Value(), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF808080u};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(panel_test::Px(f.view, 83 + j * 10 + 4, y), expected[j]) << j;
  }
  EXPECT_EQ(panel_test::Px(f.view, 83 + 8, y), 0xFF808080u);  // the gap between cells
}

TEST(BrushControlView, ContinuousOptionTakesUnscaledPixels) {
  struct Case {
    double mag;
    int offset, value;
  } cases[] = {{1.0, 37, 37}, {2.0, 74, 37}, {2.0, 75, 37}, {1.0, 500, 100}, {1.0, -9, 0}};
  for (const Case& c : cases) {
    panel_test::UiScope ui(c.mag);
    ControlFixture f;
    f.Row(0, 0, 100, 50);
    const NRECT r = CDizovBrushControlView::OptionTrackRect(0);
    f.view.OnMouseDown(r.x + c.offset, r.y + 1, BUTTON_LEFT);
    EXPECT_EQ(f.Value(0), c.offset >= 0 && c.offset < r.width ? c.value : 50) << c.offset;
    f.view.OnMouseMove(r.x + c.offset, r.y + 1, BUTTON_LEFT);
    f.view.OnMouseUp(r.x + c.offset, r.y + 1, BUTTON_LEFT);
    if (c.offset >= 0 && c.offset < r.width) {
      EXPECT_EQ(f.Value(0), c.value) << c.offset;
    }
  }
  // Dragged from inside to past either end: clamped to the range.
  panel_test::UiScope ui(1.0);
  ControlFixture f;
  f.Row(0, 0, 100, 50);
  const NRECT r = CDizovBrushControlView::OptionTrackRect(0);
  f.view.OnMouseDown(r.x + 10, r.y + 1, BUTTON_LEFT);
  f.view.OnMouseMove(r.x + 500, r.y + 1, BUTTON_LEFT);
  EXPECT_EQ(f.Value(0), 100);
  f.view.OnMouseMove(r.x - 9, r.y + 1, BUTTON_LEFT);
  EXPECT_EQ(f.Value(0), 0);
  f.view.OnMouseUp(r.x - 9, r.y + 1, BUTTON_LEFT);
  f.view.OnMouseMove(r.x + 30, r.y + 1, BUTTON_LEFT);
  EXPECT_EQ(f.Value(0), 0);  // released: no longer dragged
}

TEST(BrushControlView, CheckBoxesAndTheirEnablingCheck) {
  panel_test::UiScope ui(1.0);
  ControlFixture f;
  f.Row(0, 0, 1, 0);     // the enabling check
  f.Row(1, 1, 5, 2, 0);  // stepped, needs row 0
  f.Row(2, 0, 1, 0);     // needs two tip images
  f.Brush().property.needsMaterials[2] = true;
  const NRECT check0 = f.view.OptionCheckRect(0);
  const NRECT step1 = CDizovBrushControlView::OptionTrackRect(1);
  const NRECT check2 = f.view.OptionCheckRect(2);
  EXPECT_EQ(check0.width, 10);

  // Row 1 is off while row 0 is: no control drawn, presses ignored, its label grey.
  f.view.UpdateView(1.0);
  EXPECT_EQ(panel_test::Px(f.view, step1.x + 4, step1.y + 4), 0xFF808080u);
  f.Click(step1.x + 35, step1.y + 2);
  EXPECT_EQ(f.Value(1), 2);

  f.Click(check0.x + 5, check0.y + 5);
  EXPECT_EQ(f.Value(0), 1);
  f.Click(step1.x + 35, step1.y + 2);
  EXPECT_EQ(f.Value(1), 4);
  f.view.UpdateView(1.0);
  EXPECT_EQ(panel_test::Px(f.view, check0.x + 5, check0.y + 5), 0xFF00C000u);
  f.Click(check0.x + 5, check0.y + 5);
  EXPECT_EQ(f.Value(0), 0);
  f.Click(check0.x + 11, check0.y + 5);  // beside the icon
  EXPECT_EQ(f.Value(0), 0);

  // A pen has one tip image: the materials option cannot be ticked.
  f.Click(check2.x + 5, check2.y + 5);
  EXPECT_EQ(f.Value(2), 0);
  // Set by the brush model anyway, its tick shows faintly.
  f.Brush().property.value[2] = 1;
  f.view.UpdateView(1.0);
  TBpp32 faint = TBpp32::FromValue(0xFF101010u);
  const TBpp32 on = TBpp32::FromValue(0xFF00C000u);
  PixelSet(&faint, &on, 64);
  EXPECT_EQ(panel_test::Px(f.view, check2.x + 5, check2.y + 5), faint.Value());
}

TEST(BrushControlView, SlidersWriteTheBrush) {
  panel_test::UiScope ui(1.0);
  // The sliders start at x = 83 and are 120 wide: size at y 4, minimum at 24, opacity at 44.
  struct Case {
    const char* what;
    int pressX, pressY, dragX;
    double size, sizeMin, opacity;
  } cases[] = {
      {"size half way", 143, 10, 143, 25, 0, 1},
      {"size to the right end", 143, 10, 203, 100, 0, 1},
      {"size dragged past the end", 143, 10, 323, 2000, 0, 1},
      {"size three quarters", 173, 10, 173, 50, 0, 1},
      {"minimum size", 113, 30, 173, 10, 0.75, 1},
      {"opacity", 113, 50, 113, 10, 0, 0.25},
  };
  for (const Case& c : cases) {
    ControlFixture f;
    f.view.OnMouseDown(c.pressX, c.pressY, BUTTON_LEFT);
    EXPECT_TRUE(f.view.Pressed());
    f.view.OnMouseMove(c.dragX, c.pressY, BUTTON_LEFT);
    f.view.OnMouseUp(c.dragX, c.pressY, BUTTON_LEFT);
    EXPECT_FALSE(f.view.Pressed());
    EXPECT_NEAR(f.Brush().size, c.size, 1e-9) << c.what;
    EXPECT_EQ(f.Brush().baseSize, 10) << c.what;  // the size slider changes the current size only
    EXPECT_NEAR(f.Brush().sizeMin, c.sizeMin, 1e-9) << c.what;
    EXPECT_NEAR(f.Brush().opacity, c.opacity, 1e-9) << c.what;
  }
}

TEST(BrushControlView, SizeBoxAtTheCanvasZoom) {
  panel_test::UiScope ui(1.0);
  const uint32_t bg = CDizovUI::BrushSizeBG().Value();
  const uint32_t max = CDizovUI::BrushSizeMax().Value();
  struct Case {
    double size, zoom;
    int x, y;
    uint32_t colour;
  } cases[] = {
      {40, 2, 32, 20, max}, {40, 2, 32, 1, max},  // radius 40 reaches the edge's middle
      {40, 2, 3, 3, bg},                          // ... not the corner
      {200, 1, 3, 3, max},                        // fills the box
      {10, 1, 32, 29, max}, {10, 1, 32, 25, bg},
  };
  for (const Case& c : cases) {
    ControlFixture f;
    f.Brush().SetSize(c.size, true);
    f.Brush().SetSizeMin(0);
    f.view.UpdateView(c.zoom);
    EXPECT_EQ(panel_test::Px(f.view, c.x, c.y), c.colour) << c.size << " at " << c.x << "," << c.y;
  }
  // The pointer over the box adds a red frame; leaving it (-1, -1) takes it away.
  ControlFixture f;
  f.view.UpdateView(1.0);
  const uint32_t plain = panel_test::Px(f.view, 0, 30);
  f.view.OnMouseMove(10, 10, BUTTON_LEFT);
  f.view.UpdateView(1.0);
  TBpp32 framed = TBpp32::FromValue(plain);
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u);
  PixelSet(&framed, &red, 96);
  EXPECT_EQ(panel_test::Px(f.view, 0, 30), framed.Value());
  f.view.OnMouseMove(-1, -1, BUTTON_LEFT);
  f.view.UpdateView(1.0);
  EXPECT_EQ(panel_test::Px(f.view, 0, 30), plain);
}

TEST(BrushControlView, OptionLabelsInTheInterfaceLanguage) {
  panel_test::UiScope ui(1.0);
  struct Case {
    TBrushType type;
    std::vector<std::wstring> english, chinese;
  } cases[] = {
      {BRUSH_ERASE, {L"All Layers"}, {L"擦除所有层"}},
      {BRUSH_WC, {L"Mixing Colors", L"Load Color"}, {L"混合难易度", L"补色"}},
      {BRUSH_BITMAP,
       {L"Brush Spacing", L"Rotate Along", L"Rotate Angle", L"Rotate Random", L"Fore Color",
        L"Color Jitter", L"Hue Jitter", L"Rotate Rand 2", L"Material Rand"},
       {L"绘图间隔", L"向前旋转", L"旋转角度", L"随机旋转", L"应用前景色", L"色彩抖动",
        L"色相抖动", L"随机旋转2", L"Material Rand"}},
      {BRUSH_SCATTER_MIX,
       {L"Strength", L"Particle Size", L"Particle Rand", L"Rotate Along", L"Rotate Angle",
        L"Rotate Random"},
       {L"散布强度", L"粒子尺寸", L"粒子随机", L"向前旋转", L"旋转角度", L"随机旋转"}},
      {BRUSH_EDGE2, {L"Edge (px)"}, {L"中空宽度 (px)"}},
      {BRUSH_PATTERN, {L"Fore Color", L"Tone"}, {L"应用前景色", L"Tone"}},
      {BRUSH_ROLLER,
       {L"Apply Color", L"Hue", L"Hue Jitter", L"Draw Once", L"Repeated", L"Random Order"},
       {L"应用色", L"色相", L"色相抖动", L"Draw Once", L"Repeated", L"Random Order"}},
      {BRUSH_FINGER, {L"Softness"}, {L"柔软度"}},
  };
  for (const Case& c : cases) {
    ControlFixture f;
    f.Brush().SetType(c.type);
    const auto model = f.Brush().property.label;
    {
      ControlLocale japanese(SLOCALE_JAPANESE);
      f.view.UpdateView(1.0);
      EXPECT_EQ(f.Brush().property.label, model) << c.type;
    }
    for (const int locale : {SLOCALE_ENGLISH, SLOCALE_CHINESE}) {
      ControlLocale scope(locale);
      f.view.UpdateView(1.0);
      const auto& want = locale == SLOCALE_ENGLISH ? c.english : c.chinese;
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(f.Brush().property.label[i], want[i]) << c.type << " row " << i;
      }
      // Rows past the table keep the model's labels.
      for (size_t i = want.size(); i < model.size(); ++i) {
        EXPECT_EQ(f.Brush().property.label[i], model[i]) << c.type << " row " << i;
      }
    }
  }
  // A pen has no table: its labels stay in every language.
  ControlFixture f;
  const auto model = f.Brush().property.label;
  ControlLocale english(SLOCALE_ENGLISH);
  f.view.UpdateView(1.0);
  EXPECT_EQ(f.Brush().property.label, model);
}

}  // namespace
}  // namespace kelm
