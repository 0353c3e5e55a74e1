// Prints how many processors this process may keep busy, counted as the job runner counts them
// (affinity mask and control-group CPU quota): the test command chooses its tiers by it.
#include <cstdio>

#include "kelm/base/usable_cpus.h"

int main() {
  std::printf("%d\n", kelm::NUsableProcessorNum(""));
  return 0;
}
