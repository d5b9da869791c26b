#pragma once

#include <QObject>

#include "i18n/Catalogues.h"

class QTranslator;

namespace qv {

struct AppState;

// The interface language as an object: the number the catalogues read
// (AppState::languageId: 1 Portuguese, 2 English, 3 Spanish), a signal when it
// changes, and the application's translators following it.
//
// Installing a translator makes Qt send QEvent::LanguageChange to every widget,
// so a window relabels itself in its changeEvent(). What the application gets is
// the program's catalogue of the language (qtTrId() then answers by the same
// keys as TextFor) and Qt's own translation (QtTranslations).
//
// At start-up: LanguageSetting::load() fills the number, then apply(). At a
// choice in the language window: set(), then LanguageSetting::save().
class InterfaceLanguage : public QObject {
    Q_OBJECT

public:
    explicit InterfaceLanguage(AppState& state,
                               const Catalogues& catalogues = Catalogues::program(),
                               QObject* parent = nullptr);
    // Takes its catalogue out of the application again.
    ~InterfaceLanguage() override;

    int id() const;
    // Makes `id` the interface language and installs its translators; emits
    // changed() when it differs from the language before. A number outside the
    // language list leaves the application with no catalogue and Qt in English.
    void set(int id);
    // Installs the translators for the number the state already holds; emits nothing.
    void apply();

signals:
    void changed(int id);

private:
    AppState& m_state;
    const Catalogues& m_catalogues;
    QTranslator* m_installed = nullptr;
};

}  // namespace qv
