#include <QApplication>
#include <QStandardPaths>
#include <csignal>

#include "CommandLine.h"
#include "capture/CaptureSession.h"
#include "capture/Journal.h"
#include "faults/FaultDatabaseStore.h"
#include "main/QtPlatform.h"
#include "main/Startup.h"
#include "system/Program.h"

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = qv::answerCommandLine(argc, argv)) return *answered;
#ifdef SIGXFSZ
    // A file-size limit makes a journal write fail (and say so), not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon"));
    QApplication::setOrganizationName(QStringLiteral("Pellmark"));

    qv::QtPlatform outside;
    qv::Program program(outside.platform(), qv::Settings::fromEnvironment());
    // The capture outlives every window: the session, its journal on disk and the
    // fault database are made before them.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    qv::Journal journal(data + QStringLiteral("/captures"), program.platform.clock);
    // Its limits apply once the main window has offered back what a crash left.
    qv::CaptureSession session(outside.platform().serial.line());
    session.setJournal(&journal, &program.platform.clock);
    // Every ending of the program closes an open line and its journal first.
    outside.setBeforeEnd([&session] { session.disconnectLine(); });
    qv::FaultDatabaseStore faults(data);
    faults.load();
    // The checks run inside the event loop, so the loading window paints while they wait.
    qv::Startup startup(program, session, &faults);
    QObject::connect(&startup, &qv::Startup::finished, &app, [](bool mainWindowShown) {
        if (!mainWindowShown) QCoreApplication::exit(1);
    });
    startup.start();
    return QApplication::exec();
}
