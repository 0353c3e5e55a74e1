/*
 * Sets the toolbar window's title from a single row, using the tool windows' shared setter.
 */
#include "app/translation/translate_tools.h"

#include <QWidget>

#include <array>

#include "app/windows/form_toolbar.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

constexpr auto kToolRows = std::to_array<TTextRow>({
    {"FormToolbar", TSet::WindowCaption, "Tools", "工具"},
});

}  // namespace

std::span<const TTextRow> ToolRows() { return kToolRows; }

TApplied TranslateTool(const TTextSetter& set) {
  TFormToolbar* f = FormToolbar;
  if (f == nullptr) return {};
  // The row finds its target by object name, so the window must be named before the rows are
  // applied.
  NameFields({{f, "FormToolbar"}});
  return TranslateToolWindow(f, kToolRows, kelm::SLocale(), set);
}

}  // namespace translation
