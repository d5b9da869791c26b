#include "main/Startup.h"

#include "dialogs/LoadingWindow.h"
#include "i18n/QtTranslations.h"
#include "main/MainWindow.h"
#include "online/StartupChecks.h"
#include "system/Program.h"

namespace qv {

Startup::Startup(Program& program, CaptureSession& session, FaultDatabaseStore* faults,
                 QObject* parent)
    : QObject(parent), m_program(program), m_session(session), m_faults(faults)
{
}

Startup::~Startup() = default;

std::unique_ptr<MainWindow> Startup::takeMainWindow() { return std::move(m_window); }

void Startup::start()
{
    m_program.languageSetting.load(m_program.state);
    // Qt's own texts (the buttons of the first messages) in that language too.
    QtTranslations::follow(m_program.state.languageId);
    m_program.state.appVersion = QStringLiteral("2.0");
    m_loading = std::make_unique<LoadingWindow>(m_program.TextFor(QStringLiteral("Carregando")));
    m_loading->show();
    // Either check may end the program (no internet, or the service says no).
    ProbeInternet(m_program, this, [this](bool goOn) {
        if (!goOn) return end(false);
        CheckService(m_program, this, [this](bool goOn) { end(goOn); });
    });
}

void Startup::end(bool goOn)
{
    if (goOn) {
        m_window = std::make_unique<MainWindow>(m_program, m_session, m_faults);
        m_window->showAndLoad();
    }
    m_loading.reset();
    m_finished = true;
    Q_EMIT finished(goOn);
}

}  // namespace qv
