/*
 * Implements the Platform services with Qt and the C library: message boxes and the notice window,
 * opening URLs, the clock, folders, and ending the process. QtPlatform owns one of each, with the
 * serial and HTTP backends on the heap. platform() bundles references to them, so each bundle is
 * valid only while its QtPlatform lives.
 */
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/QtHttpClient.h"
#include "platform/QtSerialBackend.h"
#include "windows/NoticeWindow.h"

namespace qv {

// The box opens over the active window, and programTitle() supplies the title when none is given.
// Only StyleYesNoQuestion offers Yes and No and returns AnswerYes or AnswerNo. Every other style,
// including unknown ones, shows a single OK button and returns AnswerOk.
int QtDialogs::messageBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    box.setText(text);
    switch (style) {
        case StyleCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case StyleInformation:
            box.setIcon(QMessageBox::Information);
            break;
        case StyleYesNoQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    if (style == StyleYesNoQuestion) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? AnswerYes : AnswerNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return AnswerOk;
}

void QtDialogs::notice(const QString& title, const QString& portuguese, const QString& english,
                       const QString& spanish)
{
    NoticeWindow window(QApplication::activeWindow());
    window.setTexts(title, portuguese, english, spanish);
    window.exec();
}

void QtShell::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

QString QtFolders::programFolder() const { return QCoreApplication::applicationDirPath(); }

QString QtFolders::settingsFolder() const
{
#ifdef QUILLON_PACKAGED
    // In packaged builds, settings go to the per-user configuration folder, which is created on
    // every call so the first write finds it. Otherwise settings sit beside the executable.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return folder;
#else
    return programFolder();
#endif
}

QString QtFolders::desktopFolder() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

void ExitTerminator::endProgram(int exitStatus)
{
    // std::_Exit runs no exit handlers and need not flush C streams, so buffered output is flushed
    // first. Destructors of live objects are not run.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitStatus);
}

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
