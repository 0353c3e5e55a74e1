#include "app/translation/translate.h"

namespace translation {

// The other dialogs' steps join here.
std::span<const TTranslateStep> TranslateSteps2() { return {}; }

}  // namespace translation
