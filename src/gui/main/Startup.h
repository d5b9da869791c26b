#pragma once

#include <QObject>
#include <memory>

namespace qv {

class CaptureSession;
class FaultDatabaseStore;
class LoadingWindow;
class MainWindow;
class Program;

// The program's start: language, version, the online checks, then the main window.
// Nothing here waits: start() returns at once, the loading window shows while the
// checks run, and finished() tells how it ended.
class Startup : public QObject {
    Q_OBJECT
public:
    Startup(Program& program, CaptureSession& session, FaultDatabaseStore* faults = nullptr,
            QObject* parent = nullptr);
    ~Startup() override;

    void start();

    bool isFinished() const { return m_finished; }
    // The main window once shown; nothing before, or when a check ended the program.
    MainWindow* mainWindow() const { return m_window.get(); }
    std::unique_ptr<MainWindow> takeMainWindow();
    // While the checks run; nothing once they ended.
    LoadingWindow* loadingWindow() const { return m_loading.get(); }

Q_SIGNALS:
    // The main window is shown (true), or a check ended the program (false).
    void finished(bool mainWindowShown);

private:
    void end(bool goOn);

    Program& m_program;
    CaptureSession& m_session;
    FaultDatabaseStore* m_faults;
    std::unique_ptr<LoadingWindow> m_loading;
    std::unique_ptr<MainWindow> m_window;
    bool m_finished = false;
};

}  // namespace qv
