// Gives a form's controls the names of their members, by which the translation tables reach them.
#pragma once

#include <QObject>
#include <QString>

#include <initializer_list>
#include <utility>

inline void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls) {
  for (const auto& [control, name] : controls) {
    if (control != nullptr) control->setObjectName(QString::fromLatin1(name));
  }
}
