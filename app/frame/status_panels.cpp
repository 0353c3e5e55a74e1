#include "app/frame/status_panels.h"

#include <QLabel>
#include <QStatusBar>
#include <QWidget>

std::vector<QLabel*> AddStatusPanels(QStatusBar* bar, const std::vector<int>& widths) {
  // One row widget of the panels' total width, each panel placed at its own offset: the bar's
  // layout may squeeze the row when the window is narrow, but never the panels inside it.
  auto* row = new QWidget(bar);
  int total = 0;
  for (int w : widths) total += w;
  row->setFixedWidth(total);
  std::vector<QLabel*> panels;
  int x = 0;
  for (int w : widths) {
    auto* label = new QLabel(row);
    // File names and the tools' texts reach these fields: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(w);
    label->move(x, 0);
    x += w;
    panels.push_back(label);
  }
  row->setFixedHeight(panels.empty() ? 0 : panels.front()->sizeHint().height());
  for (QLabel* label : panels) label->setFixedHeight(row->height());
  bar->addWidget(row);
  return panels;
}
