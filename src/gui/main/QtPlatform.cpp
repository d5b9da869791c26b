#include "main/QtPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QWidget>

#include "dialogs/NoticeWindow.h"
#include "online/QtHttpClient.h"
#include "serial/QtSerialBackend.h"

namespace qv {

MessageAnswer QtDialogs::messageBox(const QString& text, MessageKind style, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    box.setText(text);
    switch (style) {
        case MessageKind::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageKind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageKind::Question:
            box.setIcon(QMessageBox::Question);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    if (style == MessageKind::Question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

void QtDialogs::notice(const QString& title, const QString& portuguese, const QString& english,
                       const QString& spanish)
{
    NoticeWindow window(QApplication::activeWindow());
    window.setTexts(title, portuguese, english, spanish);
    window.exec();
}

void QtShell::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

QtPlatform::QtPlatform()
    : m_serial(std::make_unique<QtSerialBackend>()), m_http(std::make_unique<QtHttpClient>())
{
}

QtPlatform::~QtPlatform() = default;

Platform QtPlatform::platform()
{
    return Platform{m_dialogs, m_shell, m_clock, m_folders, m_terminator, *m_serial, *m_http};
}

}  // namespace qv
