#include "main/Startup.h"

#include "main/MainWindow.h"
#include "online/StartupChecks.h"
#include "system/Program.h"

namespace qv {

std::unique_ptr<MainWindow> Main(Program& program, CaptureSession& session)
{
    program.languageSetting.load(program.state);
    program.state.appVersion = QStringLiteral("2.0");
    // Either check may end the program (no internet, or the service says no).
    if (!ProbeInternet(program) || !CheckService(program)) return nullptr;

    auto window = std::make_unique<MainWindow>(program, session);
    window->showAndLoad();
    return window;
}

}  // namespace qv
