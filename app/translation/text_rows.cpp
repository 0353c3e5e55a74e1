#include "app/translation/text_rows.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/dialogs/dialog_controls.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// Whether the widget sits in this layout or one nested in it.
bool InLayout(const QLayout* layout, const QWidget* w) {
  if (layout == nullptr) return false;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w || InLayout(item->layout(), w)) return true;
  }
  return false;
}

// A tab page lives in the tab widget's stack: its tab is found through the pages' owner.
QTabWidget* TabOwner(QWidget* page) {
  for (QWidget* p = page->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (auto* tabs = qobject_cast<QTabWidget*>(p)) return tabs->indexOf(page) >= 0 ? tabs : nullptr;
  }
  return nullptr;
}

void SetCaption(QObject* control, const QString& text) {
  if (auto* box = qobject_cast<QGroupBox*>(control)) {
    box->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
    // A box or button in a layout asks the layout for its whole new caption, which some styles'
    // size hints leave a few pixels short of.
    if (button->parentWidget() != nullptr && InLayout(button->parentWidget()->layout(), button)) {
      button->setMinimumWidth(std::max(button->sizeHint().width(), CaptionWidth(button)));
    }
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
    if (!label->wordWrap() && label->parentWidget() != nullptr && InLayout(label->parentWidget()->layout(), label)) {
      QString plain = text;
      plain.remove(QLatin1Char('&'));
      const int needs = label->fontMetrics().horizontalAdvance(plain) + 2 * label->margin() + 2 * label->frameWidth();
      label->setMinimumWidth(std::max(label->minimumWidth(), needs));
    }
    // A label placed by hand grows to its new caption, as the design's self-sizing labels do;
    // one in a layout is sized by the layout.
    const QWidget* parent = label->parentWidget();
    const bool byHand = parent != nullptr && (parent->layout() == nullptr || parent->layout()->indexOf(label) < 0);
    if (byHand && !label->wordWrap() && label->sizeHint().width() > label->width()) {
      label->resize(label->sizeHint().width(), label->height());
    }
  } else if (auto* action = qobject_cast<QAction*>(control)) {
    action->setText(text);
  } else if (auto* widget = qobject_cast<QWidget*>(control)) {
    if (QTabWidget* tabs = TabOwner(widget)) {
      tabs->setTabText(tabs->indexOf(widget), text);
    } else {
      widget->setWindowTitle(text);
    }
  }
}

void SetEntry(QObject* control, int index, bool inPlace, const QString& text) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (inPlace) {
      combo->setItemText(index, text);
      return;
    }
    if (index == 0) combo->clear();
    combo->addItem(text);
  } else if (auto* list = qobject_cast<QListWidget*>(control)) {
    if (inPlace) {
      if (QListWidgetItem* item = list->item(index)) item->setText(text);
      return;
    }
    if (index == 0) list->clear();
    list->addItem(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    // A radio group's buttons are its entries; they keep their ids and checks.
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
    if (index >= 0 && index < buttons.size()) buttons[index]->setText(text);
  }
}

void SetColumn(QObject* control, int index, const QString& text) {
  auto* tree = qobject_cast<QTreeWidget*>(control);
  if (tree == nullptr) return;
  if (index == 0) tree->setColumnCount(0);
  if (tree->columnCount() < index + 1) tree->setColumnCount(index + 1);
  tree->headerItem()->setText(index, text);
}

// The form's named objects, gathered in one walk: a form holds hundreds of objects, and a search
// per row would walk them all again.
QHash<QString, QObject*> NamedControls(QObject* form) {
  QHash<QString, QObject*> named;
  for (QObject* o : form->findChildren<QObject*>()) {
    if (!o->objectName().isEmpty() && !named.contains(o->objectName())) named.insert(o->objectName(), o);
  }
  named.insert(form->objectName(), form);
  return named;
}

TFormObserver& FormObserver() {
  static TFormObserver observer;
  return observer;
}

}  // namespace

void SetFormObserver(TFormObserver observer) { FormObserver() = std::move(observer); }

void SetText(QObject* control, const TTextRow& row, const QString& text) {
  const QSignalBlocker block(control);
  switch (row.set) {
    case TSet::WindowCaption:
      if (auto* w = qobject_cast<QWidget*>(control)) w->setWindowTitle(text);
      break;
    case TSet::Caption:
      SetCaption(control, text);
      break;
    case TSet::MenuCaption:
      if (auto* menu = qobject_cast<QMenu*>(control)) {
        // The submenu's own row is another object: its handlers stay quiet too.
        const QSignalBlocker blockRow(menu->menuAction());
        menu->menuAction()->setText(text);
      } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(text);
      }
      break;
    case TSet::Hint:
      if (auto* w = qobject_cast<QWidget*>(control)) {
        w->setToolTip(text);
      } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setToolTip(text);
      }
      break;
    case TSet::StatusText:
      // The permanent label, not a passing message, which the menus' hover texts would clear.
      if (auto* bar = qobject_cast<QStatusBar*>(control)) {
        if (auto* label = bar->findChild<QLabel*>()) label->setText(text);
      } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
      }
      break;
    case TSet::ItemsEntry:
    case TSet::ItemsEntryPut:
      SetEntry(control, row.index, row.set == TSet::ItemsEntryPut, text);
      break;
    case TSet::SelectedIndex:
      if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setCurrentIndex(0);
      break;
    case TSet::ColumnCaption:
      SetColumn(control, row.index, text);
      break;
  }
}

TApplied ApplyTextRows(QObject* form, std::span<const TTextRow> rows, int language, const TTextSetter& set) {
  TApplied applied;
  if (form == nullptr || (language != kelm::SLOCALE_ENGLISH && language != kelm::SLOCALE_CHINESE)) return applied;
  if (FormObserver()) FormObserver()(form);
  const QHash<QString, QObject*> named = NamedControls(form);
  for (const TTextRow& row : rows) {
    QObject* control = named.value(QString::fromLatin1(row.control), nullptr);
    if (control == nullptr) {
      applied.missing.emplace_back(row.control);
      std::fprintf(stderr, "translation: %s has no control %s\n", form->metaObject()->className(),
                   row.control);
      continue;
    }
    set(control, row, QString::fromUtf8(language == kelm::SLOCALE_ENGLISH ? row.english : row.chinese));
    ++applied.set;
  }
  // A dialog fixed at the size its design texts needed grows where the new ones need more.
  auto* widget = qobject_cast<QWidget*>(form);
  if (widget != nullptr && widget->layout() != nullptr && widget->minimumSize() == widget->maximumSize()) {
    widget->layout()->activate();
    const QSize hint = widget->layout()->sizeHint();
    widget->setFixedSize(std::max(widget->width(), hint.width()), std::max(widget->height(), hint.height()));
  }
  return applied;
}

QString AAStr() {
  return QString::fromUtf8(kelm::SLocale() == kelm::SLOCALE_CHINESE ? "消除锯齿" : "Anti-aliasing");
}

}  // namespace translation
