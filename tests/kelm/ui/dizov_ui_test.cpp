// The theme colours: thirteen colours, each in a light and a dark variant read from the dark
// switch at every call, and the theme handed to the brush previews.
#include <gtest/gtest.h>

#include "dizov/brush/brush_preview.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/ui/dizov_ui.h"

namespace kelm {
namespace {

struct DarkScope {
  bool old = CDizov::DarkMode();
  explicit DarkScope(bool on) { CDizov::SetDarkMode(on); }
  ~DarkScope() { CDizov::SetDarkMode(old); }
};

TEST(DizovUI, ThemeColoursInBothThemes) {
  struct Case {
    const char* name;
    TBpp32 (*get)();
    uint32_t light, dark;
  };
  const Case cases[] = {
      {"ListBG", &CDizovUI::ListBG, 0xFFFFFFFFu, 0xFF5C5C5Cu},
      {"ListText", &CDizovUI::ListText, 0xFF000000u, 0xFFFFFFFFu},
      {"ListText2", &CDizovUI::ListText2, 0xFF606060u, 0xFFC0C0C0u},
      {"ListOutside", &CDizovUI::ListOutside, 0xFF808080u, 0xFF4A4747u},
      {"CanvasOutside", &CDizovUI::CanvasOutside, 0xFF707070u, 0xFF383838u},
      {"BrushSizeBG", &CDizovUI::BrushSizeBG, 0xFFFFFFFFu, 0xFF505050u},
      {"BrushSizeMax", &CDizovUI::BrushSizeMax, 0xFF808080u, 0xFFA0A0A0u},
      {"BrushSizeMin", &CDizovUI::BrushSizeMin, 0xFF000000u, 0xFF707070u},
      {"BrushSizeAsterisk", &CDizovUI::BrushSizeAsterisk, 0xFF404040u, 0xFFC0C0C0u},
      {"BrushColorFore", &CDizovUI::BrushColorFore, 0xFF000000u, 0xFFC0C0C0u},
      {"BrushColorBG", &CDizovUI::BrushColorBG, 0xFFFFFFFFu, 0xFF202020u},
      {"Checker0", &CDizovUI::Checker0, 0xFFFFFFFFu, 0xFF585858u},
      {"Checker1", &CDizovUI::Checker1, 0xFFE8E8E8u, 0xFF404040u},
  };
  // Switching back and forth shows at the next call, with no other step.
  for (bool dark : {false, true, false, true}) {
    DarkScope scope(dark);
    for (const Case& c : cases) {
      EXPECT_EQ(c.get().Value(), dark ? c.dark : c.light) << c.name << " dark " << dark;
    }
  }
}

TEST(DizovUI, PreviewsTakeTheTheme) {
  CBrushPreview::SetThemeHook(nullptr);
  DarkScope dark(true);
  // Without the hook the previews stay light.
  EXPECT_FALSE(CBrushPreview::Theme().dark);
  EXPECT_EQ(CBrushPreview::Theme().checker0.Value(), 0xFFFFFFFFu);
  CDizovUI::InstallPreviewTheme();
  const CBrushPreviewTheme t = CBrushPreview::Theme();
  EXPECT_TRUE(t.dark);
  EXPECT_EQ(t.brushFore.Value(), 0xFFC0C0C0u);
  EXPECT_EQ(t.brushBG.Value(), 0xFF202020u);
  EXPECT_EQ(t.checker0.Value(), 0xFF585858u);
  EXPECT_EQ(t.checker1.Value(), 0xFF404040u);
  CDizov::SetDarkMode(false);
  EXPECT_FALSE(CBrushPreview::Theme().dark);
  EXPECT_EQ(CBrushPreview::Theme().checker1.Value(), 0xFFE8E8E8u);
  CBrushPreview::SetThemeHook(nullptr);
}

}  // namespace
}  // namespace kelm
