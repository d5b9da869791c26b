/*
 * Keeps one qtbase translation installed for the program's language. follow() removes and deletes
 * the one installed before, takes the language's Qt locale from the program's catalogue list, and
 * loads qtbase for it from Qt's translations folder. The translator is a child of the application
 * object and is held in a QPointer, so one destroyed with the application reads as null.
 */
#include "i18n/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "i18n/Catalogues.h"

namespace qv {

namespace {

// Owned by the application object, so gone with it.
QPointer<QTranslator>& installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}

}  // namespace

QLocale QtTranslations::localeFor(int languageId)
{
    const CatalogueLanguage* language = Catalogues::program().language(languageId);
    return language ? language->qtLocale : QLocale::c();
}

bool QtTranslations::available(const QLocale& locale)
{
    QTranslator probe;
    return probe.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder());
}

QString QtTranslations::folder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool QtTranslations::follow(int languageId)
{
    QPointer<QTranslator>& current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    const QLocale locale = localeFor(languageId);
    // C stands for English and for unknown numbers; the removal above has already left Qt in
    // English.
    if (locale == QLocale::c()) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder())) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    current = translator;
    return true;
}

}  // namespace qv
