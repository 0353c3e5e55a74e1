// Every built-in brush script runs without error through the script host and draws along a
// stroke, with its own defaults.
#include <gtest/gtest.h>

#include "dizov/brush/brush_program.h"
#include "kelm/base/charcode.h"
#include "tests/dizov/brush/brush_lua_test_util.h"

namespace {

using namespace kelm;
using namespace kelm::brush_test;

// Drives each listed script through one rig with sixty dabs, checking the rig's error text after
// every dab, then that something was drawn and that the painted rectangle is wider than a speck.
TEST(BrushAssetsDraw, EveryScriptDrawsAlongAStroke) {
  const std::string folder = std::string(VELMIO_BRUSH_ASSETS) + "/brush_script/";
  for (const char* file : {"bichu.bs", "moco.bs", "kakeami.bs", "marker.bs", "osage.bs",
                           "mizutama.bs", "symm_rot.bs", "symm_rot2.bs", "symm_x.bs", "thorn.bs",
                           "sphere.bs", "stripe_new.bs", "seaweed.bs"}) {
    SCOPED_TRACE(file);
    ScriptRig rig(256, 256, 4);
    rig.info.property.scriptFile = utf8_to_unicode(folder + file);
    CDizovBrushProgram::SetParam(&rig.info, true, true);
    int drawn = 0;
    for (int i = 0; i < 60; ++i) {
      // Both coordinates stay below the rig's 256: x ends at 60 + 59 * 2.3 = 195.7 and y cycles
      // through 128 to 134.
      drawn += rig.Dab(60 + i * 2.3, 128 + (i % 7), i == 0, 0, 12);
      ASSERT_EQ(rig.Error(), "");
    }
    EXPECT_GT(drawn, 0);
    const NRECT r = rig.density.dens32.ColoredRect();
    EXPECT_GT(r.width, 4);
    EXPECT_GT(r.height, 2);
  }
}

}  // namespace
