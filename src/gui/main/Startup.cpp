#include "main/Startup.h"

#include "main/MainWindow.h"
#include "main/QtTranslations.h"
#include "online/StartupChecks.h"
#include "system/Program.h"

namespace qv {

std::unique_ptr<MainWindow> Main(Program& program, CaptureSession& session,
                                 FaultDatabaseStore* faults)
{
    program.languageSetting.load(program.state);
    // Qt's own texts (the buttons of the first messages) in that language too.
    QtTranslations::follow(program.state.languageId);
    program.state.appVersion = QStringLiteral("2.0");
    // Either check may end the program (no internet, or the service says no).
    if (!ProbeInternet(program) || !CheckService(program)) return nullptr;

    auto window = std::make_unique<MainWindow>(program, session, faults);
    window->showAndLoad();
    return window;
}

}  // namespace qv
