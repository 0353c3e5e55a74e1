// The fit checker of the dialog tests: every text a control shows must fit its control at the
// laid-out width, counted as the style counts it (the check or radio indicator and its spacing,
// a button's margins), with the accelerator marks taken out.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <string>
#include <vector>

#include "app/frame/form_registry.h"
#include "dizov/model/message_text.h"
#include "tests/app/frame_fixture.h"

namespace app_test {

// The windows made again in a language, as the program makes them at start in it: the settings
// choose the language, which the frame takes at its creation (Japanese, the process's language
// at start, it keeps).
inline void FitRemakeIn(velmio_test::FrameTest& test, int language) {
  DestroyForms();
  test.WriteLangIndex(language == kelm::SLOCALE_JAPANESE ? 1 : language == kelm::SLOCALE_ENGLISH ? 2 : 3);
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
  CreateForms();
}

// One line per control whose text does not fit: "Name: needs N, has M".
inline std::vector<std::string> FitProblems(const QWidget* form) {
  std::vector<std::string> problems;
  const auto check = [&](const QWidget* w, const QString& text, int extra) {
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    const int needs = w->fontMetrics().horizontalAdvance(plain) + extra;
    if (needs > w->width()) {
      problems.push_back((w->objectName().isEmpty() ? text : w->objectName()).toStdString() + ": needs " +
                         std::to_string(needs) + ", has " + std::to_string(w->width()));
    }
  };
  for (const QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(form)) continue;
    const QStyle* s = w->style();
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
      check(l, l->text(), 2 * l->margin() + 2 * l->frameWidth());
    } else if (const auto* c = qobject_cast<const QCheckBox*>(w)) {
      check(c, c->text(), s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                              s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c));
    } else if (const auto* r = qobject_cast<const QRadioButton*>(w)) {
      check(r, r->text(), s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, r) +
                              s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, r));
    } else if (const auto* b = qobject_cast<const QPushButton*>(w)) {
      check(b, b->text(), 2 * s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b));
    } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
      check(g, g->title(), 2 * s->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, g));
    } else if (const auto* box = qobject_cast<const QComboBox*>(w)) {
      const int arrow = s->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
      for (int i = 0; i < box->count(); ++i) check(box, box->itemText(i), arrow);
    }
  }
  return problems;
}

}  // namespace app_test
