/*
 * Holds the program's languages and one QTranslator for each language whose "quillon_" + code
 * catalogue loaded from the folder. program() gives one shared instance built on first use. text()
 * looks a message up by id alone and returns an empty string for a language without a loaded
 * catalogue.
 */
#include "i18n/Catalogues.h"

#include <QTranslator>

namespace qv {

Catalogues::Catalogues(QList<CatalogueLanguage> languages, const QString& folder)
    : m_languages(std::move(languages))
{
    for (const CatalogueLanguage& language : m_languages) {
        auto translator = std::make_unique<QTranslator>();
        // A translator is kept only when its file loaded, so failed languages are simply absent
        // from the map.
        if (translator->load(QStringLiteral("quillon_") + language.code, folder))
            m_translators[language.id] = std::move(translator);
    }
}

Catalogues::~Catalogues() = default;

QList<CatalogueLanguage> Catalogues::programLanguages()
{
    return {
        {1, QStringLiteral("pt"), QLocale(QLocale::Portuguese, QLocale::Brazil)},
        {2, QStringLiteral("en"), QLocale::c()},
        {3, QStringLiteral("es"), QLocale(QLocale::Spanish, QLocale::Spain)},
    };
}

const Catalogues& Catalogues::program()
{
    // This is built once, on the first call, from programLanguages() and the constructor's default
    // folder.
    static const Catalogues catalogues(programLanguages());
    return catalogues;
}

const CatalogueLanguage* Catalogues::language(int id) const
{
    // This is a linear search, and the pointer points into m_languages. It returns null for an
    // unknown id.
    for (const CatalogueLanguage& language : m_languages)
        if (language.id == id) return &language;
    return nullptr;
}

QString Catalogues::text(int language, const char* id) const
{
    const QTranslator* catalogue = translator(language);
    // An id-based catalogue keeps its texts under the id alone, without a context.
    return catalogue ? catalogue->translate(nullptr, id) : QString();
}

QTranslator* Catalogues::translator(int language) const
{
    const auto found = m_translators.find(language);
    return found == m_translators.end() ? nullptr : found->second.get();
}

}  // namespace qv
