/*
 * The main frame window: the constructor names it, gives it an icon and fills the client area with
 * the MDI area, and showAndLoad runs the load steps before show, so the title and the maximised
 * state are set before the first paint. Closing closes every child window first, then ends the
 * program through the platform's terminator.
 */
#include "app/MainWindow.h"

#include "app/Program.h"
#include "app/Twips.h"
#include "windows/Pictures.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>

namespace qv {

MainWindow::MainWindow(Program& program, QWidget* parent)
    : QMainWindow(parent), m_program(program), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("Inicial"));
    setWindowTitle(QStringLiteral("Quillon Varda"));
    setWindowIcon(Pictures::icon(QStringLiteral("icon")));
    m_mdi->setObjectName(QStringLiteral("mdiClient"));
    setCentralWidget(m_mdi);
    resize(px(19860), px(10185));
}

MainWindow::~MainWindow() = default;

void MainWindow::showAndLoad()
{
    MDIForm_Load();
    show();
}

void MainWindow::MDIForm_Load()
{
    const AppState& state = m_program.state;
    setWindowTitle(QStringLiteral("Quillon Varda - v") + state.appVersion + QLatin1Char(' ') +
                   m_program.settings.analysisSite);
    // max.txt beside the program switches the start-up maximising off.
    const QString maxFile = m_program.platform.folders.settingsFolder() + QStringLiteral("/max.txt");
    if (!QFileInfo::exists(maxFile))
        setWindowState(windowState() | Qt::WindowMaximized);
    // Each load starts with no console open and no line connected.
    m_program.state.consoleOpen = false;
    m_program.state.connected = 0;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The console child unloads first (it disconnects an open line); then the
    // program ends at once.
    m_mdi->closeAllSubWindows();
    event->accept();
    // The close is accepted first; endProgram then ends the program.
    m_program.platform.terminator.endProgram(0);
}

}  // namespace qv
