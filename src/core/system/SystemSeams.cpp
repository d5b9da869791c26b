/*
 * Supplies the clock, folder locations and program ending that the core uses without a display.
 * The clock gives the wall date and a millisecond counter for timing intervals. Folders come from
 * Qt's standard locations or from the program's own folder. The terminator runs one registered
 * step, flushes the standard streams and ends the process at once.
 */
#include "system/SystemSeams.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#ifdef Q_OS_LINUX
#include <time.h>
#endif

namespace qv {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::monotonicMs() const
{
#ifdef Q_OS_LINUX
    // CLOCK_BOOTTIME, unlike CLOCK_MONOTONIC (steady_clock), also counts the time
    // the computer sleeps, as the date does.
    timespec t{};
    // On success the count is seconds times 1000 plus the nanoseconds cut to whole milliseconds: 5
    // s and 999999999 ns give 5999.
    if (::clock_gettime(CLOCK_BOOTTIME, &t) == 0)
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
#endif
    // Reached off Linux, or when clock_gettime fails. The epoch of steady_clock is unspecified, so
    // only the difference between two results has a meaning.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

QString QtFolders::programFolder() const { return QCoreApplication::applicationDirPath(); }

QString QtFolders::settingsFolder() const
{
#ifdef QUILLON_PACKAGED
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Creates the folder and any missing parents before handing it out, so a caller can write a
    // file there right away.
    QDir().mkpath(folder);
    return folder;
#else
    return programFolder();
#endif
}

QString QtFolders::configFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString QtFolders::desktopFolder() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

void ExitTerminator::endProgram(int exitStatus)
{
    if (m_beforeEnd) {
        // The hook is taken into a local before it runs, so the call does not go through the
        // member while it executes.
        const std::function<void()> beforeEnd = std::move(m_beforeEnd);
        beforeEnd();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit runs no atexit handlers or static destructors and does not flush C streams, which is
    // why the flushes come just before it.
    std::_Exit(exitStatus);
}

}  // namespace qv
