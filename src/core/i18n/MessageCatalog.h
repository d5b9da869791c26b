#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "i18n/Catalogues.h"

namespace qv {

class Dialogs;
struct AppState;
struct Settings;

// The error and warning messages: port messages in the three-language notice
// window, the others in a message box in the current language. Their texts and
// captions come from the compiled catalogues: a message's key is the id of its
// text, the key followed by "_TITULO" the id of its caption.
class MessageCatalog {
public:
    // `portName` gives the port as the messages name it, read from the port list
    // at the moment each text is built.
    MessageCatalog(const AppState& state, Dialogs& dialogs, const Settings& settings,
                   std::function<QString()> portName,
                   const Catalogues& catalogues = Catalogues::program());

    void setPortName(std::function<QString()> portName) { m_portName = std::move(portName); }

    // Shows the key's message and returns when the user has dismissed it.
    void ShowCatalogMessage(const QString& key) const;
    // The same with a paragraph added under the message's text, with its title
    // and style unchanged: `extra` in Portuguese, English and Spanish (an empty
    // one adds nothing).
    void ShowCatalogMessage(const QString& key, const std::array<QString, 3>& extra) const;

    // The ids of every message's text and caption.
    static QStringList keys();

private:
    using Texts = std::array<QString, 3>;  // Portuguese, English, Spanish

    QString textIn(int language, const char* id) const;

    const AppState& m_state;
    Dialogs& m_dialogs;
    const Settings& m_settings;
    std::function<QString()> m_portName;
    const Catalogues& m_catalogues;
};

}  // namespace qv
