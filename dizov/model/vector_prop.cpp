/*
 * Paper sizes come from a fixed table indexed by the enum value, and Init gives a property block
 * its defaults, which the constructor relies on for every field.
 */
#include "dizov/model/vector_prop.h"

namespace kelm {

void GetPaperSizeCm(double& width, double& height, TPaperSize size) {
  static constexpr double kSizes[18][2] = {
      {84.1, 118.9}, {59.4, 84.1}, {42.0, 59.4}, {29.7, 42.0}, {21.0, 29.7}, {14.8, 21.0},
      {10.5, 14.8},  {7.4, 10.5},  {5.2, 7.4},   {103.0, 145.6}, {72.8, 103.0}, {51.5, 72.8},
      {36.4, 51.5},  {25.7, 36.4}, {18.2, 25.7}, {12.8, 18.2}, {9.1, 12.8},  {6.4, 9.1}};
  width = height = 10.0;
  const auto i = static_cast<uint32_t>(size);
  // The unsigned cast turns a negative size into a huge index, so this one test rejects both ends.
  if (i > 17) return;
  width = kSizes[i][0];
  height = kSizes[i][1];
}

void CDizovVectorProp::Init() {
  type = VECTOR_NONE;
  visible = true;
  name.clear();
  color = TBpp32::FromValue(0xFF000000u);
  alpha = 255;
  aa = false;
  oddEven = false;
  lineWidth = 1;
  round = false;
  roundRate = 1.0;
  strokeParam = 0.0;
  strokeFlag = true;
  dpi = 600;
  zoomx = zoomy = 1.0;
  repeatx = repeaty = 1;
  comic = TComicTemplate();
  cut = false;
}

}  // namespace kelm
