/*
 * Supplies the first list of translation steps, which is empty.
 */
#include "app/translation/translate.h"

namespace translation {

std::span<const TTranslateStep> TranslateSteps1() { return {}; }

}  // namespace translation
