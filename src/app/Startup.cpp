/*
 * Loads the language into the shared state and sets the version, then builds and shows the main
 * window. The caller owns the window.
 */
#include "app/Startup.h"

#include "app/MainWindow.h"
#include "app/Program.h"

namespace qv {

std::unique_ptr<MainWindow> Main(Program& program)
{
    program.languageSetting.load(program.state);
    program.state.appVersion = QStringLiteral("2.0");

    auto window = std::make_unique<MainWindow>(program);
    window->showAndLoad();
    return window;
}

}  // namespace qv
