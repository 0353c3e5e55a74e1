// The developer windows whose buttons these benchmarks press are made with the frame's windows,
// as the program's entry has them installed before it creates its windows.
#include "app/dev/dev_forms.h"

namespace {

const bool gSlowAppDeveloperForms = [] {
  InstallDeveloperForms();
  return true;
}();

}  // namespace
