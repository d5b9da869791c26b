#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The pictures of the status dot `ImgStatus`.
enum class StatusDot {
    White,  // disconnected: picture "dot-white"
    Green,  // connected: picture "dot-green"
    Amber,  // waiting for a pulled adapter to come back: picture "dot-amber"
};

// The picture name (for Pictures::pixmap) of a status dot.
inline QString statusDotPicture(StatusDot dot)
{
    switch (dot) {
        case StatusDot::Green:
            return QStringLiteral("dot-green");
        case StatusDot::Amber:
            return QStringLiteral("dot-amber");
        case StatusDot::White:
            break;
    }
    return QStringLiteral("dot-white");
}

// What the connection controls need from the main window `Inicial`: its port
// panel, the connect button and the status strip. The main window implements
// it; every call happens on the GUI thread and returns at once.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;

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

    // The connect button's caption.
    virtual void setConnectCaption(const QString& caption) = 0;
    // Status label `St1`.
    virtual void setStatusText(const QString& text) = 0;
    // `ImgStatus`.
    virtual void setStatusDot(StatusDot dot) = 0;
    // Status label `St2`: a passing word to the user (it stays until the next one).
    virtual void showNotice(const QString& text) = 0;

    // Shows the console window modeless in the main window, loading it when it
    // is not loaded.
    virtual void showConsole() = 0;
};

}  // namespace qv
