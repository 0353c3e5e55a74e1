// The frames these tests make hold the developer windows in their places of the window order, as
// the program's entry has them installed before it creates its windows.
#include "app/dev/dev_forms.h"

namespace {

const bool gDeveloperFormsInstalled = [] {
  InstallDeveloperForms();
  return true;
}();

}  // namespace
