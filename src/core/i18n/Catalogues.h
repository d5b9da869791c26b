#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <map>
#include <memory>

class QTranslator;

namespace qv {

// One interface language: its number (as idioma.txt and the language window
// know it), the code naming its catalogue, quillon_<code>.qm, and the locale of
// Qt's own translation for it (C when Qt's texts need none).
struct CatalogueLanguage {
    int id;
    QString code;
    QLocale qtLocale;
};

// The compiled Qt Linguist catalogues, one per language, looked up by the
// catalogue's keys (id-based). Each language has a translator of its own, so
// several languages can be read at once (the three-language notices) without
// going through the application's installed translators.
//
// A fourth language is a new translations/quillon_<code>.ts and a line in
// programLanguages().
class Catalogues {
public:
    // Loads quillon_<code>.qm of every language from `folder`; a language whose
    // file is missing reads as having no texts.
    explicit Catalogues(QList<CatalogueLanguage> languages,
                        const QString& folder = QStringLiteral(":/i18n"));
    ~Catalogues();
    Catalogues(const Catalogues&) = delete;
    Catalogues& operator=(const Catalogues&) = delete;

    // 1 Portuguese, 2 English, 3 Spanish. Portuguese comes first: it is the
    // language of the not-found texts and the one a missing text falls back to.
    static QList<CatalogueLanguage> programLanguages();
    // The program's catalogues, compiled into it; loaded on first use.
    static const Catalogues& program();

    const QList<CatalogueLanguage>& languages() const { return m_languages; }
    // The language numbered `id`, or null.
    const CatalogueLanguage* language(int id) const;
    // The text under `id` in `language`; a null text when the language is not in
    // the list or its catalogue has no text for `id`.
    QString text(int language, const char* id) const;
    // The translator holding `language`'s catalogue, or null; for installing it
    // in the application.
    QTranslator* translator(int language) const;

private:
    QList<CatalogueLanguage> m_languages;
    std::map<int, std::unique_ptr<QTranslator>> m_translators;
};

}  // namespace qv
