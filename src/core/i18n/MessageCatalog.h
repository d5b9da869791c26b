#pragma once

#include <QString>
#include <array>
#include <functional>

namespace qv {

class Dialogs;
struct AppState;
struct Settings;

// The error and warning messages: port messages in the three-language notice
// window, the others in a message box in the current language.
class MessageCatalog {
public:
    // `portName` gives the port as the messages name it, read from the port list
    // at the moment each text is built.
    MessageCatalog(const AppState& state, Dialogs& dialogs, const Settings& settings,
                   std::function<QString()> portName);

    void setPortName(std::function<QString()> portName) { m_portName = std::move(portName); }

    // Shows the key's message and returns when the user has dismissed it.
    void ShowCatalogMessage(const QString& key) const;
    // The same with a paragraph added under the message's text, with its title
    // and style unchanged: `extra` in Portuguese, English and Spanish (an empty
    // one adds nothing).
    void ShowCatalogMessage(const QString& key, const std::array<QString, 3>& extra) const;

private:
    const AppState& m_state;
    Dialogs& m_dialogs;
    const Settings& m_settings;
    std::function<QString()> m_portName;
};

}  // namespace qv
