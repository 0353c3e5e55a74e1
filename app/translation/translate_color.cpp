/*
 * Sets the colour window's title in English or Chinese from a one-row table, after naming the
 * window.
 */
#include "app/translation/translate_tools.h"

#include <QWidget>

#include <array>

#include "app/windows/form_color.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

constexpr auto kColorRows = std::to_array<TTextRow>({
    {"FormColor", TSet::WindowCaption, "Color", "颜色"},
});

}  // namespace

std::span<const TTextRow> ColorRows() { return kColorRows; }

TApplied TranslateColor(const TTextSetter& set) {
  TFormColor* f = FormColor;
  // With no window the result is empty: nothing set and nothing missing.
  if (f == nullptr) return {};
  NameFields({{f, "FormColor"}});
  return TranslateToolWindow(f, kColorRows, kelm::SLocale(), set);
}

}  // namespace translation
