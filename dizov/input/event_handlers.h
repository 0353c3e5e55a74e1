// The dispatcher's three handlers in one include: free-hand strokes, the mouse tools with the
// hover step, and the drag previews with the handle records.
#pragma once

#include "dizov/input/event_brush.h"
#include "dizov/input/event_display.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/event_records.h"
