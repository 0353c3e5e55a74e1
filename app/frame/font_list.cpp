/*
 * Installs the core's font and display enumerators: fonts come from fontconfig through the core's
 * own function, displays from the screens Qt reports.
 */
#include "app/frame/font_list.h"

#include <QGuiApplication>
#include <QScreen>

#include "kelm/win/display_list.h"
#include "kelm/win/font_list.h"

namespace {

bool EnumerateDisplays(kelm::CDisplayList* list) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  // With no screens, the list stays untouched and the caller gets false.
  if (screens.isEmpty()) return false;
  for (const QScreen* screen : screens) {
    const QRect r = screen->geometry();
    list->AddDisplay(kelm::NRECT(r.x(), r.y(), r.width(), r.height()));
  }
  return true;
}

}  // namespace

void InstallFontAndDisplayLists() {
  // The same fonts the engine draws text with, never Qt's font database.
  kelm::CFontList::SetEnumerate(kelm::CFontList::EnumerateFontconfig);
  kelm::CDisplayList::SetEnumerate(EnumerateDisplays);
}
