#pragma once

#include <QLabel>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

#include "console/ConsoleLayout.h"
#include "capture/ConsoleText.h"

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qv {

class Program;

// What the console window needs from the main window.
struct ConsoleHooks {
    std::function<void()> conectar;                // the main window's Conectar (btReset, unload)
    std::function<bool()> isConnected;             // the line is open (asked on unload)
    std::function<void(const QString&)> openLink;  // OpenLink: hands a link entry to the shell
};

// A label that reports presses, releases and clicks (pictures and the video link).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void pressed();
    void released();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Leitura: the console window that shows the device's log. The main window puts
// it in a QMdiSubWindow; the constructor runs the load steps, and the first show
// places the window (the sub-window when there is one) for `mainWindowOuterSize`.
class Leitura : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDesignFontPoints = 9.0;

    Leitura(Program& program, ConsoleHooks hooks, const QSize& mainWindowOuterSize,
            QWidget* parent = nullptr);
    ~Leitura() override;

    // The console's exact text; the view follows it.
    ConsoleText& model() { return m_model; }
    const ConsoleText& model() const { return m_model; }

    // Appends the waiting block while the usage text is still in the console.
    void AguardandoDispositivo();
    // Appends received text and keeps the newest line in view (the receive loop).
    void appendReceived(const QString& text);
    void hideVideoPanel();
    void setResetCaption(const QString& caption);

    // Outer geometry given to the window on load, in pixels, in the main window.
    QRect loadGeometry() const { return m_loadGeometry; }
    // The controls' twips values now (the resize rules keep them fitted).
    ConsoleLayout::Fitted fitted() const { return m_fitted; }

    // Event handlers, callable directly.
    void btReset_Click();
    void btLimpar_Click();
    void btSalvar_Click();
    void btSite_Click();
    void btZoomMais_Click();
    void btZoomMenos_Click();
    void il1_Click();
    void lbLinkBotao_Click();
    void lbLinkBotao_MouseDown();
    void lbLinkBotao_MouseUp();

Q_SIGNALS:
    // The window unloaded (closed): ConsoleOpen is False again.
    void unloaded();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyConsoleTexts();
    void zoom(double step);
    void openLink(int n);
    void fitToOuterSize();
    void applyFitted();
    QWidget* frame();

    Program& m_program;
    ConsoleHooks m_hooks;
    ConsoleText m_model;
    QRect m_loadGeometry;
    ConsoleLayout::Fitted m_fitted;
    bool m_placed = false;
    bool m_unloaded = false;

    QPushButton* m_btReset;
    QPushButton* m_btLimpar;
    QPushButton* m_btSalvar;
    QPushButton* m_btSite;
    QToolButton* m_btZoomMais;
    QToolButton* m_btZoomMenos;
    ClickLabel* m_il1;
    QPlainTextEdit* m_txtConsole;  // a ConsoleView (see createConsoleView)
    QLabel* m_pictureYoutube;
    QLabel* m_lbYoutube;
    ClickLabel* m_lbLinkBotao;
};

}  // namespace qv
