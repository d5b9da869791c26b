#pragma once

#include <QString>

namespace qv {

class Dialogs;
struct AppState;
struct Settings;

// Every caption and label of the program, by key, in the current language.
class TextCatalog {
public:
    TextCatalog(const AppState& state, Dialogs& dialogs, const Settings& settings);

    // The key's text in the current language; the empty text outside languages 1 to 3.
    // An unknown key shows a box and gives "NÃO LOCALIZADO".
    QString TextFor(const QString& key) const;

    // The separator line of the usage text and of the console's waiting block.
    static QString separatorLine();
    static int keyCount();

private:
    QString usageText(int language) const;

    const AppState& m_state;
    Dialogs& m_dialogs;
    const Settings& m_settings;
};

}  // namespace qv
