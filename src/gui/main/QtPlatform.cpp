#include "main/QtPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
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

namespace {

// A message box that never outgrows its screen: when the laid-out box would, its
// text scrolls inside the same place, so the buttons stay within reach. A text
// that fits looks as in any message box. No Q_OBJECT: to accessibility it stays a
// QMessageBox (an alert named by its title).
class BoundedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);  // lays the box out for its text
        if (!m_scroll) keepOnScreen();
    }

private:
    void keepOnScreen();
    void relayout();
    QScrollArea* m_scroll = nullptr;
};

void BoundedMessageBox::keepOnScreen()
{
    const QWidget* parent = parentWidget();
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen) screen = this->screen();
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!screen || !label || !grid || grid->indexOf(label) < 0) return;

    // Room for a window frame, which is not known before the box is first mapped.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QSize frame =
        (frameGeometry().size() - size()).expandedTo(QSize(titleBar / 2, 2 * titleBar));
    const QSize room = screen->availableGeometry().size() - frame;
    if (width() <= room.width() && height() <= room.height()) return;

    // What the text may take: the room less what lies around the text.
    const int fewLines = 3 * label->fontMetrics().lineSpacing();
    const QSize textRoom = (room - (size() - label->size())).expandedTo(QSize(fewLines, fewLines));
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // As wide as the text was (or its longest word), with room for the scroll bar.
    const int textWidth =
        qMin(qMax(label->width(), label->sizeHint().width()) + bar, textRoom.width());

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("qt_msgbox_label_scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    delete grid->replaceWidget(label, m_scroll);
    m_scroll->setWidget(label);
    // The label keeps the box's own background, as before.
    m_scroll->viewport()->setAutoFillBackground(false);
    label->setAutoFillBackground(false);
    m_scroll->show();

    // The box lays itself out around the scrolling text, which settles how the
    // label wraps.
    m_scroll->setFixedSize(textWidth, textRoom.height());
    relayout();
    // No taller than the text needs (a long word that now scrolls sideways).
    const int inner = textWidth - bar;
    int needed = label->heightForWidth(inner);
    if (needed < 0) needed = label->sizeHint().height();
    if (label->minimumSizeHint().width() > inner) needed += bar;
    if (needed < textRoom.height()) {
        m_scroll->setFixedHeight(needed);
        relayout();
    }
    adjustPosition(parentWidget());
}

void BoundedMessageBox::relayout()
{
    // Sent, not posted: the box sizes itself for its content at once.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

}  // namespace

MessageAnswer QtDialogs::messageBox(const QString& text, MessageKind style, const QString& title)
{
    BoundedMessageBox box(QApplication::activeWindow());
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
