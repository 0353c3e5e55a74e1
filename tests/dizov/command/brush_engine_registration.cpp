// The area-fill tests stroke paths with the brush engine: it is registered, and the fonts set,
// before main.
#include "tests/support/brush_engine_registration.h"
