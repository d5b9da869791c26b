/*
 * Shows a frameless, always-on-top splash with the logo and a text, centred on the primary screen.
 * While it exists it filters every event of the application. The first Show of any other top-level
 * widget hides it. The destructor removes the filter again.
 */
#include "dialogs/LoadingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

#include "pictures/Pictures.h"
#include "system/Dialogs.h"

namespace qv {

LoadingWindow::LoadingWindow(const QString& text, QWidget* parent)
    : QFrame(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("LoadingWindow"));
    setWindowTitle(programTitle());
    // Never the active window: a message box must not take it as its parent.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    // A thin edge, so the white window stands out on a white desktop too.
    setFrameShape(QFrame::Box);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("LoadingLogo"));
    logo->setPixmap(Pictures::pixmap(QStringLiteral("logo"), QSize(72, 72)));
    logo->setAccessibleName(programTitle());
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("LoadingText"));
    m_text->setFont(Pictures::tahoma(10));
    setAccessibleName(text);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 14, 24, 14);
    layout->setSpacing(14);
    layout->addWidget(logo);
    layout->addWidget(m_text);
    adjustSize();
    // Centring comes after adjustSize, so rect() already has the final size. With no primary
    // screen, the window stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    qApp->installEventFilter(this);
}

LoadingWindow::~LoadingWindow() { qApp->removeEventFilter(this); }

bool LoadingWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only top-level widgets count, not child widgets being shown, and only while this window is
    // visible, so a hidden splash is left alone.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && isVisible())
        hide();
    // The event is always passed on and never swallowed.
    return QFrame::eventFilter(watched, event);
}

}  // namespace qv
