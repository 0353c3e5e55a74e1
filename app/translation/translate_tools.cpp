#include "app/translation/translate_tools.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace translation {

void NameFields(std::initializer_list<TField> fields) {
  for (const auto& [field, name] : fields) {
    if (field != nullptr) field->setObjectName(QString::fromLatin1(name));
  }
}

TTextSetter ToolSetter(const TTextSetter& set) {
  return [&set](QObject* control, const TTextRow& row, const QString& text) {
    // A row without literals takes the shared anti-aliasing text.
    set(control, row, row.english == nullptr ? AAStr() : text);
    // The tool windows place their labels by hand, and a label sizes itself to its caption as
    // the design's labels do; one inside a layout is sized by the layout.
    auto* label = qobject_cast<QLabel*>(control);
    if (label != nullptr && row.set == TSet::Caption) {
      const QWidget* parent = label->parentWidget();
      if (parent == nullptr || parent->layout() == nullptr || parent->layout()->indexOf(label) < 0) label->adjustSize();
    }
  };
}

TApplied TranslateToolWindow(QObject* form, std::span<const TTextRow> rows, int language, const TTextSetter& set) {
  return ApplyTextRows(form, rows, language, ToolSetter(set));
}

}  // namespace translation
