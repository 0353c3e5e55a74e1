// The settings tests that need widgets use the frame tests' application: a test program has one
// QApplication, and a second one made beside it would be deleted twice at the end.
#pragma once

#include "tests/app/frame_fixture.h"

namespace velmio_config_test {

inline void EnsureApplication() { velmio_test::FrameApp(); }

}  // namespace velmio_config_test
