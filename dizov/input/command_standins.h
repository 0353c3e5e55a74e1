// STAND-INS for editing commands and platform queries whose own subsystems are not built yet.
// Each has the real signature, does nothing, records its arguments for tests and answers 0 or
// false. Replace this file (and its .cpp) when the commands land; nothing else here defines
// them.
#pragma once

#include <string>
#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEvent;

// One recorded call: the command's name and its numeric arguments in order.
struct TStandInCall {
  std::string name;
  const CDizovEvent* event = nullptr;
  std::vector<double> args;
};
std::vector<TStandInCall>& StandInCalls();

int EventCopy(CDizovEvent* event);
int EventCut(CDizovEvent* event);
int EventPaste(CDizovEvent* event);
int EventLayerInsert(CDizovEvent* event, int index, int active, int kind, bool flag);
int EventFillPolygon(CDizovEvent* event, const std::vector<CVector2<double>>& points, TBpp32 color, int opacity);
int EventFillLine(CDizovEvent* event, const std::vector<CVector2<double>>& points, int opacity);
int EventFillFrame(CDizovEvent* event, const std::vector<CVector2<double>>& points, int opacity);
int EventFillLasso(CDizovEvent* event, const std::vector<CVector2<double>>& points, int opacity);
int EventSelectPolygon(CDizovEvent* event, const std::vector<CVector2<double>>& points, int op, bool flag);
int EventSelectLasso(CDizovEvent* event, const std::vector<CVector2<double>>& points, int op);
int EventSelectDeselect(CDizovEvent* event);
int EventFillBrush(CDizovEvent* event, const std::vector<CVector2<double>>& points, bool flag, bool curve);

class CDizovView;
// The view filter's work area: rebuild over the visible area with a margin, over the whole
// layers, or end the preview. Recorded for the tests, then handed to the view.
void ViewFilterWorkUpdate(CDizovView* view, int margin);
void ViewFilterWorkUpdateFull(CDizovView* view);
void ViewFilterWorkClear(CDizovView* view);
// Empties the process-wide overlay command lists.
void ViewDrawCommandClear();

// The system clipboard holds an image: never, until the clipboard exchange is built.
bool ClipboardIsImage();

}  // namespace kelm
