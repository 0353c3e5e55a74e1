/*
 * Small factories and fitting helpers that give the dialogs uniform controls. A factory creates
 * its widget under the given parent, which owns and deletes it, sets the object name and returns
 * it for the caller to place and connect. The fitting helpers measure what is there when they are
 * called, so they belong after the texts, entries and layout are complete.
 */
#include "app/dialogs/dialog_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

#include "platform/up_down.h"

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  // Without this, Qt would guess the format and could render a text that looks like markup as rich
  // text.
  l->setTextFormat(Qt::PlainText);
  return l;
}

QSlider* MakeTrackBar(QWidget* parent, const char* name, int min, int max, int position, int ticks) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(QString::fromLatin1(name));
  // The range must come before the value, which QSlider clamps to the current range: with the
  // default 0 to 99, a position of 300 would become 99.
  s->setRange(min, max);
  s->setValue(position);
  s->setTickInterval(ticks);
  s->setTickPosition(QSlider::TicksBelow);
  // A page is a quarter of the tick distance: 10 gives 2, and 3 would give 0 but for the lower
  // bound.
  s->setPageStep(std::max(1, ticks / 4));
  s->setMinimumWidth(150);
  return s;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* text, bool checked) {
  auto* c = new QCheckBox(QString::fromUtf8(text), parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setChecked(checked);
  return c;
}

QLineEdit* MakeNumberEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  // Keeps input-method composition out of the box. There is no validator, so readers must cope
  // with text that is no number.
  e->setAttribute(Qt::WA_InputMethodEnabled, false);
  e->setMaximumWidth(64);
  return e;
}

shim::TUpDown* MakeUpDown(QWidget* parent, const char* name, QLineEdit* edit, int min, int max, int position) {
  auto* u = new shim::TUpDown(parent);
  u->setObjectName(QString::fromLatin1(name));
  u->SetRange(min, max);
  u->SetPosition(position);
  u->SetAssociate(edit);
  return u;
}

QComboBox* MakeDropDownList(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(false);
  return c;
}

QStatusBar* MakeStatusBar(QWidget* parent, const char* name) {
  auto* bar = new QStatusBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setSizeGripEnabled(false);
  return bar;
}

void FitClient(QWidget* form, int width, int height) {
  // The given size is a minimum: 230 x 175 asked with a hint of 250 x 160 gives 250 x 175. The
  // result is fixed, so controls added later do not enlarge the form.
  const QSize hint = form->layout() != nullptr ? form->layout()->sizeHint() : form->sizeHint();
  form->setFixedSize(std::max(width, hint.width()), std::max(height, hint.height()));
}

void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls) {
  for (const auto& [control, name] : controls) control->setObjectName(QString::fromLatin1(name));
}

int CaptionWidth(const QAbstractButton* b) {
  const QStyle* s = b->style();
  QString plain = b->text();
  // An ampersand marks the shortcut letter and is not drawn, so "&OK" is measured as "OK".
  plain.remove(QLatin1Char('&'));
  const int text = b->fontMetrics().horizontalAdvance(plain);
  if (qobject_cast<const QCheckBox*>(b) != nullptr) {
    return text + s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
           s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
  }
  if (qobject_cast<const QRadioButton*>(b) != nullptr) {
    return text + s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
           s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
  }
  return text + 2 * s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
}

void FitButtonToCaption(QPushButton* button) {
  // Takes the wider of the style's own hint and the measured caption; as a minimum, it still lets
  // a layout stretch the button.
  button->setMinimumWidth(std::max(button->sizeHint().width(), CaptionWidth(button)));
}

void FitComboToEntries(QComboBox* box) {
  int widest = 0;
  for (int i = 0; i < box->count(); ++i) widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
  const QStyle* s = box->style();
  // The scroll bar's extent serves as the room for the arrow beside the widest entry. With no
  // entries only that and the frame remain.
  box->setMinimumWidth(widest + s->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box) +
                       2 * s->pixelMetric(QStyle::PM_ComboBoxFrameWidth, nullptr, box));
}
