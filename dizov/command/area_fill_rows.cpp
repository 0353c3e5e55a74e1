// The area fills behind the command rows that canvas input calls. The commands report nothing;
// the dispatcher answers the refresh flags of a finished polygon itself.
#include <cstdint>

#include "dizov/command/brush_shape_stroke.h"
#include "dizov/command/bucket_fill_command.h"
#include "dizov/command/command_install.h"
#include "dizov/command/lasso_fill.h"
#include "dizov/command/shape_fill.h"
#include "dizov/input/command_table.h"

namespace kelm::command {

namespace {

// The unqualified call finds the function in kelm::command, not the command object of the same
// name in kelm that this row is installed into. Qualifying it with kelm:: would send the call back
// to the command. The returned 0 carries no refresh flags; it only meets the row's int signature.
int RowFillPolygon(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity) {
  EventFillPolygon(ev, points, colour, opacity);
  return 0;
}

int RowFillLine(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity) {
  EventFillLine(ev, points, colour, opacity);
  return 0;
}

int RowFillFrame(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int opacity) {
  EventFillFrame(ev, points, colour, opacity);
  return 0;
}

// The density is clamped before it is narrowed: 300 becomes 255 and -5 becomes 0, where a bare
// cast would give 44 and 251.
int RowFillLasso(CDizovEvent* ev, TFillPoints& points, TBpp32 colour, int density) {
  EventFillLasso(ev, points, colour, uint8_t(density < 0 ? 0 : (density > 255 ? 255 : density)));
  return 0;
}

// Takes no colour or opacity, because the shape is drawn with the control's current brush and its
// settings.
int RowFillBrush(CDizovEvent* ev, const TFillPoints& path, bool taper, bool smoothing) {
  EventFillBrush(ev, path, taper, smoothing);
  return 0;
}

}  // namespace

// Has to run before canvas input uses these commands, as it is what connects them to the fills.
// The kelm:: prefix is required here: without it the names would mean the functions in
// kelm::command, which have no Install.
void InstallAreaFillCommands() {
  kelm::EventFillPolygon.Install(RowFillPolygon);
  kelm::EventFillLine.Install(RowFillLine);
  kelm::EventFillFrame.Install(RowFillFrame);
  kelm::EventFillLasso.Install(RowFillLasso);
  kelm::EventFillBrush.Install(RowFillBrush);
  // Captures nothing, so the row depends on its arguments alone. The four position and size values
  // and vw, vh are all doubles, so the compiler would not notice two of them swapped.
  kelm::EventFillRect.Install([](CDizovEvent* ev, double x, double y, double w, double h, double vw, double vh,
                                 TBpp32 colour, int opacity) {
    EventFillRect(ev, x, y, w, h, vw, vh, colour, opacity);
    return 0;
  });
  kelm::EventFillFrameRect.Install([](CDizovEvent* ev, double x, double y, double w, double h, double vw, double vh,
                                      TBpp32 colour, int opacity) {
    EventFillFrameRect(ev, x, y, w, h, vw, vh, colour, opacity);
    return 0;
  });
  kelm::EventFillEllipse.Install([](CDizovEvent* ev, double x, double y, double w, double h, double vw, double vh,
                                    TBpp32 colour, int opacity) {
    EventFillEllipse(ev, x, y, w, h, vw, vh, colour, opacity);
    return 0;
  });
  kelm::EventFillFrameEllipse.Install([](CDizovEvent* ev, double x, double y, double w, double h, double vw,
                                         double vh, TBpp32 colour, int opacity) {
    EventFillFrameEllipse(ev, x, y, w, h, vw, vh, colour, opacity);
    return 0;
  });
  // Has one argument more than the other shapes, the roundness, which comes last after the
  // opacity.
  kelm::EventFillSuperEllipse.Install([](CDizovEvent* ev, double x, double y, double w, double h, double vw,
                                         double vh, TBpp32 colour, int opacity, double roundness) {
    EventFillSuperEllipse(ev, x, y, w, h, vw, vh, colour, opacity, roundness);
    return 0;
  });
  // The filled pointer is passed on as it came, null included; the row does not read or write it.
  kelm::EventFillBucket.Install([](CDizovEvent* ev, int x, int y, TBpp32 colour, kelm::TFillMask* filled) {
    EventFillBucket(ev, x, y, colour, filled);
    return 0;
  });
}

}  // namespace kelm::command
