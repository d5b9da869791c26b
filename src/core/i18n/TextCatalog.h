#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class Catalogues;
class Dialogs;
struct AppState;
struct Settings;

// Every caption and label of the program, by key, in the current language. The
// texts come from the compiled catalogues (translations/quillon_<code>.ts), where
// each key is the id of its text.
class TextCatalog {
public:
    // Reads the program's catalogues.
    TextCatalog(const AppState& state, Dialogs& dialogs, const Settings& settings);
    // Reads `catalogues`, which must outlive the catalogue.
    TextCatalog(const AppState& state, Dialogs& dialogs, const Settings& settings,
                const Catalogues& catalogues);

    // The key's text in the current language; the empty text for a language
    // outside the catalogues' list (1 to 3 in the program). An unknown key shows a
    // box and gives "NÃO LOCALIZADO".
    QString TextFor(const QString& key) const;

    // The separator line of the usage text and of the console's waiting block.
    static QString separatorLine();
    static int keyCount();
    // Every key, in catalogue order.
    static QStringList keys();

private:
    const AppState& m_state;
    Dialogs& m_dialogs;
    const Settings& m_settings;
    const Catalogues& m_catalogues;
};

}  // namespace qv
