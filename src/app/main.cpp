#include <QApplication>

#include "main/MainWindow.h"
#include "system/Program.h"
#include "main/Startup.h"
#include "main/QtPlatform.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon"));
    QApplication::setOrganizationName(QStringLiteral("Pellmark"));

    qv::QtPlatform outside;
    qv::Program program(outside.platform(), qv::Settings::fromEnvironment());
    std::unique_ptr<qv::MainWindow> window = qv::Main(program);
    if (!window) return 1;
    return QApplication::exec();
}
