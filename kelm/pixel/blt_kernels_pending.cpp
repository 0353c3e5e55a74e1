// Empty kernel tables of the pairs whose kernel family is not written yet: every type of such a
// pair selects nothing, so blits through it write nothing. A family defines its pairs' tables in
// its own source file and takes their lines out of this one; the linker reports any pair that is
// defined twice or not at all.
#include "kelm/pixel/blt_dispatch.h"

namespace kelm {

}  // namespace kelm
