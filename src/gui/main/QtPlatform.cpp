#include "main/QtPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QWidget>

#include "dialogs/NoticeWindow.h"
#include "online/QtHttpClient.h"
#include "pictures/Pictures.h"
#include "serial/QtSerialBackend.h"

namespace qv {

QString messageIconName(MessageKind style)
{
    switch (style) {
        case MessageKind::Critical:
            return QStringLiteral("msg-critical");
        case MessageKind::Information:
            return QStringLiteral("msg-information");
        case MessageKind::Question:
            return QStringLiteral("msg-question");
        default:
            return QString();
    }
}

QPixmap messageIcon(MessageKind style, int size, qreal ratio)
{
    const QString name = messageIconName(style);
    if (name.isEmpty()) return QPixmap();
    // Drawn from our own pictures for the screen's pixels, so it stays sharp at
    // any scale (the style's icons are small bitmaps blown up).
    QPixmap picture(QSize(size, size) * ratio);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(Pictures::path(name));
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(ratio);
    return picture;
}

MessageAnswer QtDialogs::messageBox(const QString& text, MessageKind style, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    box.setText(text);
    // The kind's icon: the box's own choice of sounds and roles goes with it.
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
    if (style != MessageKind::Plain) {
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        box.setIconPixmap(messageIcon(style, size, box.devicePixelRatioF()));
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
