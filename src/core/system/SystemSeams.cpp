#include "system/SystemSeams.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

namespace qv {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

QString QtFolders::programFolder() const { return QCoreApplication::applicationDirPath(); }

QString QtFolders::settingsFolder() const
{
#ifdef QUILLON_PACKAGED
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
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitStatus);
}

}  // namespace qv
