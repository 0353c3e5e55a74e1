/*
 * Gives the core's font and display lists their Qt-based enumerators, which the install function
 * registers as callbacks for the lists to call.
 */
#include "app/font_list.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include "kelm/win/display_list.h"
#include "kelm/win/font_list.h"

namespace {

void EnumerateFonts(kelm::CFontList* list, uint8_t charset) {
  // Charset 128 asks for families that can write Japanese; any other value gets all families, each
  // recorded under the charset asked for.
  const QStringList families = QFontDatabase::families(charset == 128 ? QFontDatabase::Japanese : QFontDatabase::Any);
  for (const QString& family : families) {
    kelm::TFontRecord record;
    record.faceName = family.toStdWString();
    record.charset = charset;
    list->AddFont(record.faceName, record);
  }
}

bool EnumerateDisplays(kelm::CDisplayList* list) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  // False tells the list that nothing was added.
  if (screens.isEmpty()) return false;
  for (const QScreen* screen : screens) {
    const QRect r = screen->geometry();
    list->AddDisplay(kelm::NRECT(r.x(), r.y(), r.width(), r.height()));
  }
  return true;
}

}  // namespace

void InstallFontAndDisplayLists() {
  kelm::CFontList::SetEnumerate(EnumerateFonts);
  kelm::CDisplayList::SetEnumerate(EnumerateDisplays);
}
