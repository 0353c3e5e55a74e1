// The stroke benchmark: one synthetic 1000-event stroke around an ellipse, sent through a
// private canvas's real pointer entries (its own manager, never the program's), with the painted
// layer and the stroke and view reports handed back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/image/img_fwd.h"

namespace kelm {

class CBrushInfo;

class CorvanBench {
 public:
  CorvanBench() = delete;

  static constexpr int kEvents = 1000;

  // Paints with brush (read, not changed) on a fresh canvasW x canvasH document shown in a
  // viewW x viewH window; image receives the layer, the lists are replaced by the reports.
  // Counting is on for the run and then back as it was. Only the events are timed: returns
  // their milliseconds.
  static int64_t Stroke(int canvasW, int canvasH, int viewW, int viewH, CBrushInfo* brush,
                        CImageTile<CImage32, 128>& image, std::vector<std::wstring>& strokeLines,
                        std::vector<std::wstring>& viewLines);
  // Sets brush to the preset of a test kind (0 the old pen; 1 the unified brush as the old pen,
  // 2 that drawing in colour, 3 that with anti-alias softness 3; any other leaves it) and
  // returns the kind's title.
  static std::wstring PresetBrush(int kind, CBrushInfo& brush);
  // One preset brush of size 50 (kinds 0 to 3; any other the default brush) on a 5000 x 5000
  // document in a 2000 x 2000 window; appends a titled block with both reports to lines. The
  // stroke and view counters read 0 before and after.
  static int64_t StrokeTest(int kind, CImageTile<CImage32, 128>& image, std::vector<std::wstring>& lines);
};

}  // namespace kelm
