// Qt's own texts (the file chooser, the print dialog, the message boxes' standard buttons) in the
// interface language, from the catalogues of Debian's Qt 6 translations.
#pragma once

#include <QString>

namespace translation {

// The catalogue that holds Qt's texts for the language (kelm::SLOCALE_*), e.g. "qtbase_zh_CN";
// empty for English, which Qt writes itself.
QString QtCatalogue(int language);

// Puts Qt's texts of the language in place of those of the language installed before; English,
// or a language whose catalogue is not installed, leaves Qt's own English. The catalogues are
// looked for in folder, Qt's translations folder when it is empty. True when one was loaded.
bool InstallQtTranslation(int language, const QString& folder = QString());

}  // namespace translation
