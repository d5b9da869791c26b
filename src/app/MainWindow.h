#pragma once

#include <QMainWindow>

class QMdiArea;

namespace qv {

class Program;

// Inicial: the main frame window. Its client area holds the console window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Program& program, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the window, running the load steps first (MDIForm_Load).
    void showAndLoad();

    QMdiArea* mdiArea() const { return m_mdi; }
    Program& program() const { return m_program; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MDIForm_Load();

    Program& m_program;
    QMdiArea* m_mdi;
};

}  // namespace qv
