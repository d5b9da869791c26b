#include <QApplication>

#include "CommandLine.h"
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
    std::unique_ptr<qv::MainWindow> window = qv::Main(program);
    if (!window) return 1;
    return QApplication::exec();
}
