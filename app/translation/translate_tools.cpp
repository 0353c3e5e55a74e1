#include "app/translation/translate_tools.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "app/dialogs/dialog_controls.h"

namespace translation {

void NameFields(std::initializer_list<TField> fields) {
  for (const auto& [field, name] : fields) {
    if (field != nullptr) field->setObjectName(QString::fromLatin1(name));
  }
}

namespace {

bool PlacedByHand(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return parent != nullptr && (parent->layout() == nullptr || parent->layout()->indexOf(const_cast<QWidget*>(w)) < 0);
}

}  // namespace

TTextSetter ToolSetter(const TTextSetter& set) {
  return [&set](QObject* control, const TTextRow& row, const QString& text) {
    // A row without literals takes the shared anti-aliasing text.
    set(control, row, row.english == nullptr ? AAStr() : text);
    // The tool windows place their labels by hand, and a label sizes itself to its caption as
    // the design's labels do; one inside a layout is sized by the layout.
    auto* widget = qobject_cast<QWidget*>(control);
    if (widget == nullptr || row.set != TSet::Caption || !PlacedByHand(widget)) return;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->adjustSize();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      // A check box or button whose new caption is wider than its design box widens up to the
      // next control on its row or the parent's edge rather than cut its text.
      int room = button->parentWidget()->width() - button->x();
      for (const QWidget* next : button->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = next->geometry();
        const bool sameRow = g.top() <= button->geometry().bottom() && g.bottom() >= button->y();
        if (next != button && sameRow && g.x() > button->x()) room = std::min(room, g.x() - button->x());
      }
      const int needs = std::min(std::max(button->sizeHint().width(), CaptionWidth(button)), room);
      if (needs > button->width()) button->resize(needs, button->height());
    }
  };
}

TApplied TranslateToolWindow(QObject* form, std::span<const TTextRow> rows, int language, const TTextSetter& set) {
  return ApplyTextRows(form, rows, language, ToolSetter(set));
}

}  // namespace translation
