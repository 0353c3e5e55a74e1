/*
 * Checks that a text layer adds moves to its offset, takes its rectangle's size from the image it
 * is given, and copies both offset and text box.
 */
#include <gtest/gtest.h>

#include "dizov/model/layer_text.h"
#include "kelm/image/img_32.h"

namespace {

TEST(LayerText, OffsetsRectAndCopy) {
  kelm::CDizovLayerText t;
  EXPECT_EQ(t.OfsX(), 0);
  EXPECT_EQ(t.OfsY(), 0);
  EXPECT_EQ(t.TB().cs, 10.0);
  t.SetOffset(3, 4);
  t.MoveOffset(-10, 5);
  EXPECT_EQ(t.OfsX(), -7);
  EXPECT_EQ(t.OfsY(), 9);

  kelm::CImage32 image(120, 40);
  t.SetOffset(30, 50);
  EXPECT_EQ(t.Rect(image), kelm::NRECT(30, 50, 120, 40));

  t.TB().AddLine(L"hello");
  t.TB().font = L"DejaVu Sans";
  kelm::CDizovLayerText copy;
  copy.Copy(t);
  EXPECT_EQ(copy.OfsX(), 30);
  EXPECT_EQ(copy.OfsY(), 50);
  EXPECT_EQ(copy.TB().FirstLine(), L"hello");
  EXPECT_EQ(copy.TB().font, L"DejaVu Sans");
  // Through a const reference this compiles only if TB() can be called on a const layer.
  const kelm::CDizovLayerText& ro = copy;
  EXPECT_EQ(ro.TB().LineNum(), 1);
  kelm::CDizovLayerSVG svg;
  (void)svg;
}

}  // namespace
