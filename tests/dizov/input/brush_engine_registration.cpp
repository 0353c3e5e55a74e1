// The input tests draw real strokes: the brush engine is registered, and the fonts set, before
// main.
#include "tests/support/brush_engine_registration.h"
