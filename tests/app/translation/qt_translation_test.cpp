// Qt's own dialogs speak the interface language: the frame started in Japanese, English or
// Chinese puts Qt's catalogue of that language in place (none for English), and a later start in
// another language replaces it, so a message box's standard buttons read as the rest of the
// program does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <string>

#include "app/translation/qt_translation.h"
#include "tests/app/dialog_fit.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

class QtTranslation : public velmio_test::JapaneseFrameTest {};

// True when the catalogue of the language is installed (or the language needs none); otherwise
// skips, or fails under CI=true, naming the package.
bool QtTrHaveCatalogue(int language) {
  const QString catalogue = translation::QtCatalogue(language);
  if (catalogue.isEmpty()) return true;
  const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + catalogue + ".qm";
  return velmio::testing_deps::Have("qt6-translations-l10n", QFileInfo::exists(file));
}

struct QtTrCase {
  int language;
  const char* cancel;
  const char* yes;
};

// Chinese first and again last: each start replaces the catalogue of the one before.
const QtTrCase kQtTrCases[] = {
    {kelm::SLOCALE_CHINESE, "取消", "是(&Y)"},
    {kelm::SLOCALE_ENGLISH, "Cancel", "&Yes"},
    {kelm::SLOCALE_JAPANESE, "キャンセル", "はい(&Y)"},
    {kelm::SLOCALE_CHINESE, "取消", "是(&Y)"},
};

TEST_F(QtTranslation, MessageBoxButtonsReadTheInterfaceLanguage) {
  for (const QtTrCase& c : kQtTrCases) {
    SCOPED_TRACE(c.language);
    if (!QtTrHaveCatalogue(c.language)) return;
    FitRemakeIn(*this, c.language);
    ASSERT_EQ(kelm::SLocale(), c.language);
    QMessageBox box(QMessageBox::Question, QStringLiteral("velmio"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::Cancel);
    ASSERT_NE(box.button(QMessageBox::Cancel), nullptr);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), c.cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), c.yes);
  }
}

TEST_F(QtTranslation, EnglishLoadsNoCatalogueAndTheOthersTheirOwn) {
  EXPECT_TRUE(translation::QtCatalogue(kelm::SLOCALE_ENGLISH).isEmpty());
  EXPECT_EQ(translation::QtCatalogue(kelm::SLOCALE_JAPANESE).toStdString(), "qtbase_ja");
  EXPECT_EQ(translation::QtCatalogue(kelm::SLOCALE_CHINESE).toStdString(), "qtbase_zh_CN");
  EXPECT_TRUE(translation::QtCatalogue(7).isEmpty());
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_CHINESE}) {
    if (!QtTrHaveCatalogue(language)) return;
    EXPECT_TRUE(translation::InstallQtTranslation(language)) << language;
  }
  EXPECT_FALSE(translation::InstallQtTranslation(kelm::SLOCALE_ENGLISH));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
}

// A catalogue that cannot be loaded (the package missing) leaves Qt's English, not the texts of
// the language before it.
TEST_F(QtTranslation, AMissingCatalogueLeavesQtsEnglish) {
  if (!QtTrHaveCatalogue(kelm::SLOCALE_CHINESE)) return;
  const QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  ASSERT_TRUE(translation::InstallQtTranslation(kelm::SLOCALE_CHINESE));
  ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "取消");
  EXPECT_FALSE(translation::InstallQtTranslation(kelm::SLOCALE_JAPANESE, empty.path()));
  QMessageBox box(QMessageBox::Question, QStringLiteral("velmio"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "Cancel");
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "&Yes");
}

}  // namespace
}  // namespace app_test
