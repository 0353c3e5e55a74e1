/*
 * Sets the brush control window's title, its one translated text, by naming the window and then
 * applying a one-row table to it.
 */
#include "app/translation/translate_tools.h"

#include <QWidget>

#include <array>

#include "app/windows/brush/form_brush_control.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

constexpr auto kBrushControlRows = std::to_array<TTextRow>({
    {"FormBrushControl", TSet::WindowCaption, "Brush Control", "画笔控制"},
});

}  // namespace

std::span<const TTextRow> BrushControlRows() { return kBrushControlRows; }

TApplied TranslateBrushControl(const TTextSetter& set) {
  TFormBrushControl* f = FormBrushControl;
  if (f == nullptr) return {};
  // The row finds the window by this name, so it has to be given before the table is applied.
  NameFields({{f, "FormBrushControl"}});
  return TranslateToolWindow(f, kBrushControlRows, kelm::SLocale(), set);
}

}  // namespace translation
