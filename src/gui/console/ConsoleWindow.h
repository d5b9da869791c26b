#pragma once

#include <QLabel>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "console/ConsoleLayout.h"

class QPushButton;
class QSplitter;
class QToolButton;

namespace qv {

class CaptureSession;
class ClickableLabel;
class CommandActions;
class ConsoleView;
class FaultLineFeed;
class FaultsPanel;
class Program;

// What the console window asks of the main window.
struct ConsoleHooks {
    std::function<void()> toggleConnection;        // the connect button's action (btReset, unload)
    std::function<void()> save;                    // saves the capture to the Desktop
    std::function<void(const QString&)> openLink;  // hands a link entry to the shell
    std::function<void()> showRecentCaptures;      // the journal's list of captures
    FaultLineFeed* faults = nullptr;               // the events found in the capture, if any
};

// The console window `Leitura`: shows the capture session's log and sends the
// session its commands. The main window puts it in a QMdiSubWindow; the
// constructor runs the load steps, and the first show places the window (the
// sub-window when there is one) for `mainWindowOuterSize`. The capture is the
// session's: closing this window loses nothing, and a console opened again
// shows the capture the session holds.
class ConsoleWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDesignFontPoints = 9.0;

    ConsoleWindow(Program& program, CaptureSession& session, ConsoleHooks hooks,
                  const QSize& mainWindowOuterSize, QWidget* parent = nullptr);
    ~ConsoleWindow() override;

    CaptureSession& session() const { return m_session; }
    ConsoleView* view() const { return m_txtConsole; }

    // Appends the waiting block while the usage text is still in the console.
    void showWaitingBlock();

    // Outer geometry given to the window on load, in pixels, in the main window.
    QRect loadGeometry() const { return m_loadGeometry; }
    // Where the window was put when first shown: the load geometry kept within
    // the main window's client area.
    QRect placedGeometry() const { return m_placedGeometry; }
    // The controls' twips values now (the resize rules keep them fitted).
    ConsoleLayout::Fitted fitted() const { return m_fitted; }

    // What the controls do, callable directly.
    void onResetClicked();    // btReset: connect or disconnect
    void clearCapture();      // btLimpar
    void saveCapture();       // btSalvar
    void openAnalysisSite();  // btSite
    void zoomIn();            // btZoomMais
    void zoomOut();           // btZoomMenos
    void openProductSite();   // il1
    void openVideo();         // lbLinkBotao
    void videoLinkPressed();  // lbLinkBotao's border while pressed
    void videoLinkReleased();
    void toggleFaultsPanel();  // btFalhas
    void copyFaultReport();    // the panel's copy button

    // The buttons trigger the program's shared actions from now on (the main window's),
    // keeping their captions.
    void shareActions(const CommandActions& actions);

    FaultsPanel* faultsPanel() const { return m_faultsPanel; }
    // Which capture the console shows, under the buttons (empty: none named).
    void setCaptureCaption(const QString& caption);
    QLabel* captureCaption() const { return m_lbCaptura; }

Q_SIGNALS:
    // The window unloaded (closed).
    void unloaded();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyTexts();
    void showConnection(bool connected);
    // btReset's caption for the session's state.
    void showResetCaption();
    void markFaultLines();
    void zoom(double step);
    void openLink(int n);
    void fitToOuterSize();
    void applyFitted();
    void placeConsoleAndPanel(const QSize& area);
    QWidget* frame();

    Program& m_program;
    CaptureSession& m_session;
    ConsoleHooks m_hooks;
    QRect m_loadGeometry;
    QRect m_placedGeometry;
    ConsoleLayout::Fitted m_fitted;
    bool m_placed = false;
    bool m_unloaded = false;
    bool m_resetCaptionSet = false;
    bool m_actionsShared = false;  // btReset no longer holds its design caption

    QPushButton* m_btReset;
    QPushButton* m_btLimpar;
    QPushButton* m_btSalvar;
    QPushButton* m_btSite;
    QToolButton* m_btZoomMais;
    QToolButton* m_btZoomMenos;
    ClickableLabel* m_il1;
    ConsoleView* m_txtConsole;
    QPushButton* m_btCapturas = nullptr;
    QLabel* m_lbCaptura = nullptr;
    QToolButton* m_btFalhas = nullptr;
    FaultsPanel* m_faultsPanel = nullptr;
    QSplitter* m_splitter = nullptr;  // the console and the faults panel, side by side
    bool m_panelWidthSet = false;
    QLabel* m_pictureYoutube;
    QLabel* m_lbYoutube;
    ClickableLabel* m_lbLinkBotao;
    // Per event marked on the console: its rule and how many of its lines.
    std::vector<std::pair<int, qsizetype>> m_markedPerEvent;
};

}  // namespace qv
