#include "app/translation/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "dizov/model/message_text.h"

namespace translation {

QString QtCatalogue(int language) {
  switch (language) {
    case kelm::SLOCALE_JAPANESE:
      return QStringLiteral("qtbase_ja");
    case kelm::SLOCALE_CHINESE:
      return QStringLiteral("qtbase_zh_CN");
    default:
      return QString();
  }
}

bool InstallQtTranslation(int language, const QString& folder) {
  // One catalogue at a time: a second start of the frame in the same process (the tests remake
  // it in each language) must not leave the first language's texts in front.
  static std::unique_ptr<QTranslator> installed;
  if (installed != nullptr) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const QString catalogue = QtCatalogue(language);
  if (catalogue.isEmpty() || QCoreApplication::instance() == nullptr) return false;
  auto translator = std::make_unique<QTranslator>();
  const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  if (!translator->load(catalogue, from)) return false;
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return true;
}

}  // namespace translation
