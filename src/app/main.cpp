#include <QApplication>

#include "CommandLine.h"
#include "capture/CaptureSession.h"
#include "main/MainWindow.h"
#include "main/QtPlatform.h"
#include "main/Startup.h"
#include "system/Program.h"

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = qv::answerCommandLine(argc, argv)) return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon"));
    QApplication::setOrganizationName(QStringLiteral("Pellmark"));

    qv::QtPlatform outside;
    qv::Program program(outside.platform(), qv::Settings::fromEnvironment());
    // The capture outlives every window: the session is made before them.
    qv::CaptureSession session(outside.platform().serial.line());
    std::unique_ptr<qv::MainWindow> window = qv::Main(program, session);
    if (!window) return 1;
    return QApplication::exec();
}
