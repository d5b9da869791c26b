#pragma once

#include <QLocale>
#include <QString>

namespace qv {

// Qt's own texts (standard buttons, the console's context menu) in the
// program's language: the translation the language list names for it is
// installed (Brazilian Portuguese, Spanish), and none for English. Debian's file
// for Portuguese is qtbase_pt_BR; a plain qtbase_pt is taken where only that
// exists. InterfaceLanguage calls it at every change of language.
class QtTranslations {
public:
    // Installs the translation for `languageId` (1 Portuguese, 2 English,
    // 3 Spanish), replacing the one installed before. False when the
    // language's file could not be loaded (Qt then speaks English).
    static bool follow(int languageId);
    // The locale whose Qt translation a language loads, from the language list;
    // C for English and for numbers outside the list, which need none.
    static QLocale localeFor(int languageId);
    // Qt's translation for `locale` can be loaded.
    static bool available(const QLocale& locale);
    // Where Qt's translations are looked for.
    static QString folder();
};

}  // namespace qv
