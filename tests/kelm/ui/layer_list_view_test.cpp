// The layer list on a real document: rows, positions and absolute indices, regions, the drop
// bands and drop targets, the row texts, and the pixels of tints, eyes, themes and scales.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dizov/model/layer_mask.h"
#include "kelm/ui/dizov_ui.h"
#include "panel_test_util.h"
#include "tests/kelm/ui/layer_list_doc.h"
#include "tests/platform/qt_app.h"

namespace kelm {
namespace {

using layer_list_test::LayerListDoc;
using LLV = CDizovViewLayer;

uint32_t LayerViewPx(const CImage32& image, int x, int y) { return image.PixelGet(x, y).Value(); }

TEST(LayerListView, GeometryFollowsTheInterfaceScale) {
  struct Case {
    double scale;
    int eye, h, indent, clip, folder, tx;
  };
  const Case cases[] = {
      {1.0, 20, 40, 20, 10, 41, 27},
      {1.5, 30, 60, 30, 15, 62, 30 + 3 + 7},
      {2.0, 40, 80, 40, 20, 82, 40 + 4 + 10},
  };
  for (const Case& c : cases) {
    panel_test::UiScope ui(c.scale);
    EXPECT_EQ(LLV::VISIBLE_W(), c.eye) << c.scale;
    EXPECT_EQ(LLV::H(), c.h) << c.scale;
    EXPECT_EQ(LLV::INDENT_X(), c.indent) << c.scale;
    EXPECT_EQ(LLV::CLIP_W(), c.clip) << c.scale;
    EXPECT_EQ(LLV::FOLDER_W(), c.folder) << c.scale;
    EXPECT_EQ(LLV::TX(), c.tx) << c.scale;
  }
}

TEST(LayerListView, RowsPositionsAndAbsoluteIndices) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  struct Case {
    int y, pos, abs, indent;
  };
  // A closed folder hides its member (abs 5): the list skips it while absolute indices stay.
  const Case cases[] = {
      {0, 6, 7, 0},   {39, 6, 7, 0},  {40, 5, 6, 0},  {85, 4, 4, 0},  {125, 3, 3, 20},
      {165, 2, 2, 20}, {205, 1, 1, 10}, {279, 0, 0, 0},
  };
  for (const Case& c : cases) {
    d.Move(100, c.y);
    int offset = -1;
    EXPECT_EQ(d.panel.CurrentPos(d.view, &offset), c.pos) << c.y;
    EXPECT_EQ(offset, c.y % 40) << c.y;
    EXPECT_EQ(LLV::AbsIndex(d.view, c.pos), c.abs) << c.y;
    EXPECT_EQ(LLV::IndentOfs(d.view, c.pos), c.indent) << c.y;
  }
  // Off the rows: below the last row, above the panel, past its bottom.
  for (int y : {280, 399, -1, 400}) {
    d.Move(100, y);
    EXPECT_EQ(d.panel.CurrentPos(d.view), -1) << y;
  }
  // Positions past the end give the layer count, below the start 0; no view gives 0 too.
  EXPECT_EQ(LLV::AbsIndex(d.view, 7), 8);
  EXPECT_EQ(LLV::AbsIndex(d.view, 100), 8);
  EXPECT_EQ(LLV::AbsIndex(d.view, -1), 0);
  EXPECT_EQ(LLV::AbsIndex(nullptr, 3), 0);
  d.Move(100, 10);
  EXPECT_EQ(d.panel.CurrentPos(nullptr), -1);
}

TEST(LayerListView, ClosingAFolderKeepsTheRowsAboveIt) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.L(6)->SetOpenFolder(true);
  // Open: eight rows; F6 in row 1 at position 6, its member in row 2.
  d.Move(100, 45);
  EXPECT_EQ(d.panel.CurrentPos(d.view), 6);
  d.Move(100, 85);
  EXPECT_EQ(LLV::AbsIndex(d.view, d.panel.CurrentPos(d.view)), 5);
  d.L(6)->SetOpenFolder(false);
  // Closed: the folder's row stays where it was, its position drops by one, rows below move up.
  d.Move(100, 45);
  EXPECT_EQ(d.panel.CurrentPos(d.view), 5);
  EXPECT_EQ(LLV::AbsIndex(d.view, 5), 6);
  d.Move(100, 85);
  EXPECT_EQ(LLV::AbsIndex(d.view, d.panel.CurrentPos(d.view)), 4);
}

TEST(LayerListView, RegionsOfARow) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  struct Case {
    int x, y, region;
  };
  const Case cases[] = {
      {5, 20, LLV::REGION_EYE},       {19, 20, LLV::REGION_EYE},    {20, 20, LLV::REGION_BODY},
      {5, 85, LLV::REGION_EYE},       {20, 85, LLV::REGION_FOLDER}, {65, 85, LLV::REGION_FOLDER},
      {66, 85, LLV::REGION_BODY},     {10, 125, LLV::REGION_INDENT}, {20, 125, LLV::REGION_EYE},
      {39, 125, LLV::REGION_EYE},     {40, 125, LLV::REGION_BODY},  {9, 205, LLV::REGION_INDENT},
      {10, 205, LLV::REGION_EYE},     {30, 205, LLV::REGION_BODY},  {100, 300, -1},
  };
  for (const Case& c : cases) {
    d.Move(c.x, c.y);
    EXPECT_EQ(d.panel.CurrentRegion(d.view), c.region) << c.x << "," << c.y;
  }
}

TEST(LayerListView, DropBandsOfARow) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  std::vector<CDizovLayer*> layers;
  std::vector<int> indices;
  LLV::LayerList(d.view, layers, indices);
  int rowPos = 0;
  LLV::TDestType kind = LLV::DEST_ONTO;
  // No drag yet: no drop point.
  d.Move(100, 92);
  EXPECT_EQ(d.panel.InsertPos(d.view, indices, &rowPos, &kind), -1);
  d.Press(100, 20);
  struct Case {
    int offset, kind, result;
  };
  const Case cases[] = {{0, 0, 5}, {12, 0, 5}, {13, 1, 4}, {26, 1, 4}, {27, 2, 4},
                        {32, 2, 4}, {33, 3, 4}, {39, 3, 4}};
  for (const Case& c : cases) {
    d.Move(100, 80 + c.offset);
    EXPECT_EQ(d.panel.InsertPos(d.view, indices, &rowPos, &kind), c.result) << c.offset;
    EXPECT_EQ(int(kind), c.kind) << c.offset;
    EXPECT_EQ(rowPos, 4) << c.offset;
  }
  d.Move(100, 300);
  EXPECT_EQ(d.panel.InsertPos(d.view, indices, &rowPos, &kind), -1);
  EXPECT_EQ(rowPos, -1);
}

TEST(LayerListView, DropTargetsAndParents) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.Press(100, 20);  // drag source: L7
  struct Case {
    int y;
    int pos, abs, kind, parent;
  };
  const Case cases[] = {
      {5, 7, 8, 0, -1},    // above the top row: past the end
      {60, 5, 6, 1, 16},   // onto the closed folder F6: into it
      {85, 5, 5, 0, -1},   // above F4, under the closed F6: below F6's member
      {100, 4, 4, 1, 14},  // onto the open folder F4: into it
      {150, 3, 3, 2, 14},  // below L3, inside F4
      {190, 2, 2, 2, 14},  // below L2, the folder's bottom: still F4 (the row's own parent)
      {195, 2, 2, 3, -1},  // below L2 at the level of L1 beneath: top level
      {260, 0, 0, 1, -1},  // onto L0 at the bottom
      {275, 0, 0, 3, -1},
  };
  for (const Case& c : cases) {
    d.Move(100, c.y);
    int pos = 0, abs = 0, parent = 0;
    LLV::TDestType kind = LLV::DEST_ABOVE;
    ASSERT_TRUE(d.panel.GetInsertIndex(d.ev, pos, abs, kind, parent)) << c.y;
    EXPECT_EQ(pos, c.pos) << c.y;
    EXPECT_EQ(abs, c.abs) << c.y;
    EXPECT_EQ(int(kind), c.kind) << c.y;
    EXPECT_EQ(parent, c.parent) << c.y;
  }
  d.Move(100, 350);
  int pos = 0, abs = 0, parent = 0;
  LLV::TDestType kind = LLV::DEST_ABOVE;
  EXPECT_FALSE(d.panel.GetInsertIndex(d.ev, pos, abs, kind, parent));
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(abs, -1);
  EXPECT_EQ(parent, -1);
}

TEST(LayerListView, DropMarkerOnlyBeyondHalfARowAndWhereAllowed) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.Press(100, 20);  // L7
  struct Case {
    int y, marker;
  };
  const Case cases[] = {
      {39, 0},   // 19 pixels: too short
      {40, 0},   // 20 pixels onto the row below, but L7 would stay where it is
      {100, 2},  // onto F4's middle band: a box
      {150, 1},  // below L3: a line
      {260, 1},  // onto L0's middle band, a plain layer: a line
  };
  for (const Case& c : cases) {
    d.Move(100, c.y);
    d.panel.UpdateView({}, d.view);
    EXPECT_EQ(d.panel.DropMarker(), c.marker) << c.y;
    EXPECT_EQ(d.panel.DropPossible(), c.marker != 0) << c.y;
  }
  // The box: frames in marker blue fading inward over the F4 row (y 80..119), the outer one over
  // the grid line, the next ones over the row.
  d.Move(100, 100);
  d.panel.UpdateView({}, d.view);
  const CImage32& s = d.panel.Surface();
  struct Frame {
    int y;
    uint32_t under;
    int opacity;
  };
  for (const Frame& f : {Frame{80, 0xFF202020u, 162}, Frame{81, 0xFFFFFFFFu, 162}, Frame{82, 0xFFFFFFFFu, 128},
                         Frame{83, 0xFFFFFFFFu, 64}, Frame{84, 0xFFFFFFFFu, 48}}) {
    CImage32 expected(1, 1);
    expected.PixelSet(0, 0, TBpp32::FromValue(f.under));
    expected.Fill(0, 0, 1, 1, UIColorHighlight3(), uint8_t(f.opacity));
    EXPECT_EQ(LayerViewPx(s, 150, f.y), expected.PixelGet(0, 0).Value()) << f.y;
  }
  EXPECT_EQ(LayerViewPx(s, 150, 85), 0xFFFFFFFFu);
}

TEST(LayerListView, RowTextsCompactAndDetail) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}, {LAYER_FOLDER, -1}, {LAYER_8BPP, -1},
                  {LAYER_32BPP, -1}, {LAYER_1BPP, -1}, {LAYER_VECTOR, -1}});
  auto set = [&](int i, const std::wstring& name, int alpha, int lines) {
    CDizovLayer* l = d.L(i);
    l->SetName(name);
    l->SetAlpha(uint8_t(alpha));
    if (lines > 0) {
      l->Prop().halftoneType = HALFTONE_CIRCLE;
      l->Prop().halftoneLine = lines;
    }
  };
  set(0, L"Name", 128, 0);
  set(1, L"Name", 255, 60);
  set(2, L"Group", 255, 0);
  set(3, L"Name", 128, 60);
  set(4, L"Plain", 255, 0);
  set(5, L"Ink", 255, 0);
  set(6, L"Lines", 255, 0);
  d.L(3)->SetMasking(true);
  d.L(3)->SetMaskingType(1);
  struct Case {
    int abs;
    bool detail;
    std::wstring text;
  };
  const Case cases[] = {
      {0, false, L"Name [50%]"},
      {0, true, L"Name [50%]"},
      {1, false, L"Name [8bpp/60L] [60L]"},
      {1, true, L"Name [60L]"},
      {2, false, L"Group"},
      {3, false, L"Name [Stencil] [50% 60L]"},
      {3, true, L"Name [50% 60L]"},
      {4, false, L"Plain"},
      {5, false, L"Ink [1bpp]"},
      {6, false, L"Lines [Vector]"},
  };
  for (const Case& c : cases) {
    d.panel.SetDetailView(c.detail);
    EXPECT_EQ(d.panel.NameText(d.view, d.L(c.abs), c.abs), c.text) << c.abs << " detail " << c.detail;
  }
  // A masking layer that is not 8-bit is flagged; a referenced one marked.
  d.L(0)->SetMasking(true);
  d.L(0)->SetReferenced(true);
  d.panel.SetDetailView(false);
  EXPECT_EQ(d.panel.NameText(d.view, d.L(0), 0), L">> !!! Name [Mask] [50%]");
  d.L(0)->SetMasking(false);
  d.L(0)->SetReferenced(false);
  // Detail lines: the blend mode and the size; a folder has no size; a masking layer names its
  // kind and depth.
  EXPECT_EQ(d.panel.DetailText(d.L(4)), L"Normal " + std::to_wstring(d.L(4)->SizeView()) + L" kB");
  EXPECT_EQ(d.panel.DetailText(d.L(2)), L"Through");
  EXPECT_EQ(d.panel.DetailText(d.L(3)), L"Stencil8: " + std::to_wstring(d.L(3)->SizeView()) + L" kB");
  d.L(3)->SetMaskingType(0);
  EXPECT_EQ(d.panel.DetailText(d.L(3)).substr(0, 7), L"Mask8: ");
}

TEST(LayerListView, SizesAndModeLabels) {
  struct SizeCase {
    uint64_t kb;
    std::wstring text;
  };
  const SizeCase sizes[] = {{0, L"0 kB"},        {512, L"512 kB"},      {9999, L"9999 kB"},
                            {10000, L"10.0 MB"}, {20000, L"20.0 MB"},   {12345, L"12.3 MB"},
                            {12350, L"12.4 MB"}, {999999, L"1000.0 MB"}};
  for (const SizeCase& c : sizes) EXPECT_EQ(LLV::SizeText(c.kb), c.text) << c.kb;

  SetSLocale(SLOCALE_ENGLISH);
  struct ModeCase {
    int mode;
    std::wstring label;
  };
  // Linear burn is chosen in the layers window like any other mode, so its rows name it.
  const ModeCase modes[] = {{0, L"Through"},  {1, L"Normal"},      {2, L"Multiply"},
                            {4, L""},         {15, L"Color Burn"}, {16, L""},
                            {17, L"Linear Burn"}, {18, L"Soft Light"}, {24, L"Hard Mix"}};
  for (const ModeCase& c : modes) EXPECT_EQ(LLV::ModeLabel(TBlendMode(c.mode)), c.label) << c.mode;
}

TEST(LayerListView, DeveloperNamesShowTheLayerIdentity) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d({{LAYER_32BPP, -1}, {LAYER_32BPP, -1}, {LAYER_32BPP, -1}, {LAYER_32BPP, -1}});
  d.e->copyLayerID = -1;  // the active layer's pixels are not in the copy buffer
  CDizov::SetDebugLayerID(true);
  const std::wstring text = d.panel.NameText(d.view, d.L(3), 3);
  const std::wstring head = L" [3] id:13 pid:-1 pidx:-1 eid:";
  EXPECT_EQ(text.substr(0, head.size()), head) << std::string(text.begin(), text.end());
  // The state marks go in front, each before the ones put there earlier.
  d.L(3)->SetNew(true);
  d.e->copyLayerID = 13;
  d.L(3)->SetNeedHistUpdate(true);
  d.L(3)->edited = true;
  const std::wstring marked = d.panel.NameText(d.view, d.L(3), 3);
  CDizov::SetDebugLayerID(false);
  EXPECT_EQ(marked.substr(0, 5 + head.size()), L"* HCN" + head) << std::string(marked.begin(), marked.end());
}

// The active row's tint against QPainter's SourceOver of the highlight at 196 over white.
TEST(LayerListView, ActiveRowTintMatchesQPainter) {
  velmio::TestApp();
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.panel.UpdateView({}, d.view);
  QImage ref(1, 1, QImage::Format_ARGB32);
  ref.fill(QColor(255, 255, 255));
  {
    QPainter p(&ref);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(0, 0, 1, 1, QColor(0x80, 0xC4, 0xF7, 196));
  }
  const QRgb want = ref.pixel(0, 0);
  const uint32_t got = LayerViewPx(d.panel.Surface(), 225, 3);
  EXPECT_NEAR(int((got >> 16) & 0xFF), qRed(want), 1);
  EXPECT_NEAR(int((got >> 8) & 0xFF), qGreen(want), 1);
  EXPECT_NEAR(int(got & 0xFF), qBlue(want), 1);
  // A selected row that is not the active one takes 148; an unselected one stays white.
  d.e->AddSelected({0});
  d.panel.UpdateView({}, d.view);
  CImage32 sel(1, 1);
  sel.PixelSet(0, 0, CDizovUI::ListBG());
  sel.Fill(0, 0, 1, 1, UIColorHighlight(), 148);
  EXPECT_EQ(LayerViewPx(d.panel.Surface(), 225, 243), sel.PixelGet(0, 0).Value());
  EXPECT_EQ(LayerViewPx(d.panel.Surface(), 225, 43), 0xFFFFFFFFu);
}

TEST(LayerListView, EyeDiscsFollowVisibilityAndScale) {
  struct Case {
    double scale;
    int h;
  };
  for (const Case& c : {Case{1.0, 40}, Case{2.0, 80}}) {
    panel_test::UiScope ui(c.scale);
    LayerListDoc d(layer_list_test::LayerListPlan(), 460, 800);
    EXPECT_EQ(LLV::H(), c.h);
    d.L(0)->SetVisible(false);
    d.panel.UpdateView({}, d.view);
    const CImage32& s = d.panel.Surface();
    const int cx = CDizov::MagInt(20) / 2, cy = c.h / 2;
    const int r = int(5 * c.scale), r2 = int(2.5 * c.scale);
    // Row 0 (L7, visible): inner disc, outer ring, background past the outer radius.
    EXPECT_EQ(LayerViewPx(s, cx, cy), 0xFFD7D7D7u) << c.scale;
    EXPECT_EQ(LayerViewPx(s, cx + r2 + 1, cy), 0xFFBFBFBFu) << c.scale;
    EXPECT_EQ(LayerViewPx(s, cx + r - 1, cy), 0xFFBFBFBFu) << c.scale;
    EXPECT_EQ(LayerViewPx(s, cx + r + 1, cy), 0xFFFFFFFFu) << c.scale;
    EXPECT_EQ(LayerViewPx(s, cx, cy - r - 1), 0xFFFFFFFFu) << c.scale;
    // Row 6 (L0, hidden): no disc, the frame stays.
    EXPECT_EQ(LayerViewPx(s, cx, 6 * c.h + cy), 0xFFFFFFFFu) << c.scale;
    EXPECT_EQ(LayerViewPx(s, 0, 6 * c.h + cy), 0xFF202020u) << c.scale;
    // Below the rows: the outside colour.
    EXPECT_EQ(LayerViewPx(s, 100, 7 * c.h + 5), 0xFF808080u) << c.scale;
  }
}

TEST(LayerListView, DarkThemeColoursAndPanelArtefact) {
  velmio::TestApp();
  panel_test::UiScope ui(1.0, true);
  LayerListDoc d;
  d.L(0)->SetUIColor(TBpp32::FromValue(0xFFE04040u));
  d.panel.SetDetailView(true);
  int shown = 0;
  d.panel.UpdateView([&](const CImageViewWin32& image, int x, int y) {
    ++shown;
    EXPECT_EQ(&image, &d.panel.Surface());
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, d.panel.Top());
  }, d.view);
  EXPECT_EQ(shown, 1);
  const CImage32& s = d.panel.Surface();
  EXPECT_EQ(LayerViewPx(s, 100, 300), 0xFF4A4747u);   // outside the rows
  EXPECT_EQ(LayerViewPx(s, 225, 43), 0xFF5C5C5Cu);    // a row's background
  EXPECT_EQ(LayerViewPx(s, 3, 6 * 40 + 3), 0xFFE04040u);  // L0's colour label in its eye column
  // The panel as a picture beside the test's output, for a look by eye.
  QDir().mkpath("artefacts");
  QImage picture(reinterpret_cast<const uchar*>(s.Pixels()), s.Width(), s.Height(), s.Width() * 4,
                 QImage::Format_ARGB32);
  EXPECT_TRUE(picture.copy().save("artefacts/layer_list_panel.png"));
}

TEST(LayerListView, IconsAreScaledAndTheClipIconFollowsTheTheme) {
  CImage32 icon(11, 11);
  icon.Fill(TBpp32::FromValue(0xFF000000u));
  {
    panel_test::UiScope ui(1.0);
    CImage32 copy(icon);
    LLV::ResizeIcon(copy);
    EXPECT_EQ(copy.Width(), 11);
    EXPECT_EQ(copy.Height(), 11);
  }
  {
    panel_test::UiScope ui(1.5);
    CImage32 copy(icon);
    LLV::ResizeIcon(copy);
    EXPECT_EQ(copy.Width(), 16);
    EXPECT_EQ(copy.Height(), 16);
    EXPECT_EQ(copy.PixelGet(8, 8).Value(), 0xFF000000u);
  }
  // The clipped row L1 (indent 10) gets the clip icon in its indent gap at (0, y + 18): a black
  // icon multiplies the outside colour to black in the light theme; its inverted copy adds white
  // in the dark theme.
  struct Case {
    bool dark;
    uint32_t want;
  };
  for (const Case& c : {Case{false, 0xFF000000u}, Case{true, 0xFFFFFFFFu}}) {
    panel_test::UiScope ui(1.0, c.dark);
    LayerListDoc d;
    CImage32 clip(4, 4);
    clip.Fill(TBpp32::FromValue(0xFF000000u));
    d.panel.SetClipIcon(&clip);
    d.panel.UpdateView({}, d.view);
    EXPECT_EQ(LayerViewPx(d.panel.Surface(), 1, 5 * 40 + 19), c.want) << c.dark;
    EXPECT_EQ(LayerViewPx(d.panel.Surface(), 1, 5 * 40 + 23), CDizovUI::ListOutside().Value()) << c.dark;
  }
}

TEST(LayerListView, OnlyTheHoveredRowSetsTheHitRectangles) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  d.Move(100, 140);  // L3, masked
  d.panel.UpdateView({}, d.view);
  const NRECT thumb = d.panel.ThumbRect();
  EXPECT_FALSE(thumb.IsNull());
  EXPECT_FALSE(d.panel.LinkRect().IsNull());
  // In panel coordinates: inside L3's row, right of its indent and eye.
  EXPECT_GE(thumb.y, 120);
  EXPECT_LE(thumb.Bottom(), 160);
  EXPECT_GE(thumb.x, 40);
  EXPECT_GT(d.panel.MaskRect().x, d.panel.LinkRect().x);
  EXPECT_GT(d.panel.LinkRect().x, thumb.x);
  d.Move(-1, -1);  // the pointer left the list
  d.panel.UpdateView({}, d.view);
  EXPECT_TRUE(d.panel.ThumbRect().IsNull());
  EXPECT_TRUE(d.panel.MaskRect().IsNull());
  EXPECT_TRUE(d.panel.LinkRect().IsNull());
  // A folder's icon gives none.
  d.Move(100, 100);
  d.panel.UpdateView({}, d.view);
  EXPECT_TRUE(d.panel.ThumbRect().IsNull());
}

// A colour after fills of the given colours and opacities over a start colour.
uint32_t LayerViewOver(uint32_t start, std::initializer_list<std::pair<uint32_t, int>> fills) {
  CImage32 one(1, 1);
  one.PixelSet(0, 0, TBpp32::FromValue(start));
  for (const auto& f : fills) one.Fill(0, 0, 1, 1, TBpp32::FromValue(f.first), uint8_t(f.second));
  return one.PixelGet(0, 0).Value();
}

void LayerViewNear(uint32_t got, uint32_t want, const char* what) {
  for (int shift : {16, 8, 0}) {
    EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 1) << what;
  }
}

TEST(LayerListView, GearKeyBlitsAndDragWash) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  CImage32 gear(18, 18);
  gear.Fill(TBpp32::FromValue(0xFF404040u));
  d.panel.SetGearIcon(&gear);
  CImage32 folder(4, 4);
  folder.Fill(TBpp32::FromValue(0xFF0000FFu));
  folder.PixelSet(0, 0, TBpp32::FromValue(0xFF00FF00u));
  d.panel.SetFolderIcon(&folder, 0);
  const uint32_t hl = UIColorHighlight().Value();
  const uint32_t activeRow = LayerViewOver(0xFFFFFFFFu, {{hl, 196}});

  // Pointer left of the gear column, over F6: only the selected row (L7) has its gear, at 210.
  d.Move(100, 60);
  d.panel.UpdateView({}, d.view);
  const CImage32& s = d.panel.Surface();
  LayerViewNear(LayerViewPx(s, 210, 14), LayerViewOver(activeRow, {{0xFF404040u, 210}}), "selected, away");
  EXPECT_EQ(LayerViewPx(s, 210, 54), LayerViewOver(0xFFFFFFFFu, {{hl, 24}})) << "hovered row, no gear";
  // F4's open-folder icon: its key-coloured pixels leave the row as it was.
  EXPECT_EQ(LayerViewPx(s, 45, 98), 0xFF00FF00u);
  EXPECT_EQ(LayerViewPx(s, 46, 99), 0xFFFFFFFFu);

  // Pointer in the gear column over F6: F6's gear at 96 over the hover tint, L7's at 255.
  d.Move(215, 60);
  d.panel.UpdateView({}, d.view);
  LayerViewNear(LayerViewPx(s, 210, 54), LayerViewOver(0xFFFFFFFFu, {{hl, 24}, {0xFF404040u, 96}}),
                "hovered, on the gear");
  EXPECT_EQ(LayerViewPx(s, 210, 14), 0xFF404040u);

  // Dragging L7 over F4's middle band: the selected rows are washed with white at 128.
  d.Press(150, 20);
  d.Move(150, 100);
  d.panel.UpdateView({}, d.view);
  ASSERT_EQ(d.panel.DropMarker(), 2);
  LayerViewNear(LayerViewPx(s, 150, 3), LayerViewOver(activeRow, {{0xFFFFFFFFu, 128}}), "washed");
  EXPECT_EQ(LayerViewPx(s, 150, 45), 0xFFFFFFFFu) << "an unselected row is not washed";
}

TEST(LayerListView, HoveringAFolderIconPreviewsItsContent) {
  panel_test::UiScope ui(1.0);
  LayerListDoc d;
  CImage32 folder(30, 30);
  folder.Fill(TBpp32::FromValue(0xFF0000FFu));  // all key colour: the icon itself shows nothing
  d.panel.SetFolderIcon(&folder, 0);
  d.panel.UpdateView({}, d.view);
  // The preview fits the 64 x 48 canvas into 26 x 26: 26 x 19, at (TX + 41, row centre - 9),
  // framed in black at 192.
  const int x0 = LLV::TX() + 41, y0 = 80 + 20 - 19 / 2;
  EXPECT_EQ(LayerViewPx(d.panel.Surface(), x0, y0), 0xFFFFFFFFu);
  d.Move(30, 100);
  EXPECT_EQ(d.panel.PreviewLayer(), 4);
  d.panel.UpdateView({}, d.view);
  const uint32_t frame = LayerViewOver(0xFFFFFFFFu, {{0xFF000000u, 192}});
  LayerViewNear(LayerViewPx(d.panel.Surface(), x0, y0), frame, "top left");
  LayerViewNear(LayerViewPx(d.panel.Surface(), x0 + 25, y0 + 18), frame, "bottom right");
  EXPECT_EQ(LayerViewPx(d.panel.Surface(), x0 - 1, y0), 0xFFFFFFFFu);
  EXPECT_EQ(LayerViewPx(d.panel.Surface(), x0, y0 - 1), 0xFFFFFFFFu);
  d.Move(150, 100);
  EXPECT_EQ(d.panel.PreviewLayer(), -1);
}

}  // namespace
}  // namespace kelm
