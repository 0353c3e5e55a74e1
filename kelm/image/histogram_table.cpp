/*
 * Sizes the four count tables to kEntries zeros at construction.
 */
#include "kelm/image/histogram_table.h"

namespace kelm {

CorvanFilterHistogram::CorvanFilterHistogram()
    : histAll(kEntries, 0), histR(kEntries, 0), histG(kEntries, 0), histB(kEntries, 0) {}

}  // namespace kelm
