#include "app/translation/translate_tools.h"

#include <QWidget>

#include <array>

#include "app/windows/form_palette.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// The palette window sets its caption itself at its next refresh; its two speed buttons keep
// their design hints in every language.
constexpr auto kPaletteRows = std::to_array<TTextRow>({
    {"FormPalette", TSet::WindowCaption, "Palatte", "调色板"},
});

}  // namespace

std::span<const TTextRow> PaletteRows() { return kPaletteRows; }

TApplied TranslatePalette(const TTextSetter& set) {
  TFormPalette* f = FormPalette;
  if (f == nullptr) return {};
  NameFields({{f, "FormPalette"}});
  return TranslateToolWindow(f, kPaletteRows, kelm::SLocale(), set);
}

}  // namespace translation
