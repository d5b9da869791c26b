#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class Leitura;

// The two pictures of the status dot `ImgStatus`.
enum class StatusDot {
    White,  // disconnected: picture "dot-white"
    Green,  // connected: picture "dot-green"
};

// The picture name (for Pictures::pixmap) of a status dot.
inline QString statusDotPicture(StatusDot dot)
{
    return dot == StatusDot::Green ? QStringLiteral("dot-green") : QStringLiteral("dot-white");
}

// What the serial link needs from the main window `Inicial`. The main window
// implements it; every call happens on the GUI thread and returns at once.
class MainView {
public:
    virtual ~MainView() = default;

    // `cbPortas`: the current edit text of the editable port list.
    virtual QString portEditText() const = 0;
    // `cbPortas`: replaces the edit text (the entries stay).
    virtual void setPortEditText(const QString& text) = 0;
    // `cbPortas`: removes every entry, then adds `entries` in order. `selected` is
    // the entry to select (its text becomes the edit text); -1 selects nothing
    // and leaves the edit text empty.
    virtual void setPortEntries(const QStringList& entries, int selected) = 0;
    // `cbPortas`: gives it the keyboard focus.
    virtual void focusPortList() = 0;
    // `imgAtualizarPortas`: draws (true) or removes (false) its single-line border.
    virtual void setRefreshPictureBorder(bool pressed) = 0;

    // Toolbar `Botoes` element 1: the connect button's caption.
    virtual void setConnectCaption(const QString& caption) = 0;
    // Status label `St1`.
    virtual void setStatusText(const QString& text) = 0;
    // `ImgStatus`: shows the white or the green dot.
    virtual void setStatusDot(StatusDot dot) = 0;

    // Shows the console window `Leitura` modeless in the main window, creating it
    // (its constructor runs the load steps) when it is not loaded. Returns it.
    virtual Leitura* showConsole() = 0;
    // The loaded console window, or nullptr when it is not loaded.
    virtual Leitura* console() const = 0;
};

}  // namespace qv
