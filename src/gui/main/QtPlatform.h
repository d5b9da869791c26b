#pragma once

#include <QPixmap>
#include <memory>

#include "system/Platform.h"
#include "system/SystemSeams.h"

namespace qv {

// The picture of a message kind ("msg-critical"; empty for a box without one).
QString messageIconName(MessageKind style);
// That picture, `size` device-independent pixels square, drawn for `ratio`.
QPixmap messageIcon(MessageKind style, int size, qreal ratio);

class QtDialogs : public Dialogs {
public:
    MessageAnswer messageBox(const QString& text, MessageKind style, const QString& title) override;
    void notice(const QString& title, const QString& portuguese, const QString& english,
                const QString& spanish) override;
};

class QtShell : public Shell {
public:
    void openUrl(const QUrl& url) override;
};

// The real outside world, owned in one place by the program's entry.
class QtPlatform {
public:
    QtPlatform();
    ~QtPlatform();
    Platform platform();
    // Runs before the program ends through the terminator.
    void setBeforeEnd(std::function<void()> beforeEnd)
    {
        m_terminator.setBeforeEnd(std::move(beforeEnd));
    }

private:
    QtDialogs m_dialogs;
    QtShell m_shell;
    SystemClock m_clock;
    QtFolders m_folders;
    ExitTerminator m_terminator;
    std::unique_ptr<SerialBackend> m_serial;
    std::unique_ptr<HttpClient> m_http;
};

}  // namespace qv
