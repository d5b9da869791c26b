#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <optional>

#include "capture/JournalIndex.h"
#include "dialogs/LanguageWindow.h"
#include "serial/ConnectionView.h"

class QComboBox;
class QFrame;
class QLabel;
class QMdiArea;
class QToolButton;

namespace qv {

class AboutWindow;
class ClickableLabel;
class CommandActions;
class ShortcutsWindow;
class CaptureSaver;
class CaptureSession;
class ConnectionControl;
class ConsoleWindow;
class FaultDatabaseStore;
class FaultDatabaseUpdater;
class FaultLineFeed;
class JournalLoader;
class LinkRefresher;
class RecentCapturesWindow;
class PortWatcher;
class Program;

// The toolbar's buttons, by the index each has in the `Botoes` control array.
enum class ToolbarButton {
    About = 0,
    Connect = 1,
    Console = 2,
    Language = 10,
    AnalysisSite = 12,
    RightPanel = 15,  // bare panels that do nothing
    LeftPanel = 16,
};

// The main frame window `Inicial`. A toolbar strip with the port and model panel,
// the client area that holds the console window, and a status strip. It sends
// the capture session its commands and shows what the session reports.
class MainWindow : public QMainWindow, public ConnectionView, public LanguageWindowHost {
    Q_OBJECT
public:
    // `faults`, when given, is the fault database the capture is checked against.
    MainWindow(Program& program, CaptureSession& session, FaultDatabaseStore* faults = nullptr,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the window, running the load steps first.
    void showAndLoad();

    // Relabels every window in the current language through Qt's LanguageChange.
    void retranslate() override;
    // A toolbar click: the clock check first, then the button's action.
    void onToolbarButton(ToolbarButton button);

    QMdiArea* mdiArea() const { return m_mdi; }
    Program& program() const { return m_program; }
    CaptureSession& session() const { return m_session; }
    QToolButton* toolbarButton(ToolbarButton button) const { return m_buttons.value(button); }
    // Where the background logo's top-left corner stands in the client area.
    QPoint logoTopLeft() const;
    static QSize logoSize();
    LinkRefresher* linkRefresher() const { return m_links; }
    ConnectionControl* connection() const { return m_connection; }
    CaptureSaver* saver() const { return m_saver; }
    FaultLineFeed* faultFeed() const { return m_faultFeed; }
    // A word for the user in the status strip (a journal that cannot be written,
    // the fault database replaced or refused, a pulled adapter reopened).
    void showNotice(const QString& text) override;
    // Offers back, once each, captures a run that did not end cleanly left; then
    // applies the journal's limits (which remove only saved captures) and says
    // when unsaved captures alone go beyond them.
    void offerUnfinishedCaptures();
    void showRecentCaptures();
    // Starts replacing the capture with a journal's bytes, read in with a
    // progress box that can cancel; false (and a box) while connected or when
    // the journal cannot be read.
    bool openJournal(const QString& fileName);
    // A journal is being read into the console.
    bool isOpeningJournal() const;
    QProgressDialog* openProgress() const { return m_openProgress; }
    // What the console says it shows: the capture and where it comes from.
    QString captureCaption() const;
    PortWatcher* portWatcher() const { return m_portWatcher; }
    // Fills the port list again after the system's ports changed, keeping the
    // user's port while it is still there.
    void refreshPortsKeepingChoice();
    AboutWindow* aboutWindow() const;
    LanguageWindow* languageWindow() const;

    // The console window is loaded.
    bool consoleLoaded() const;
    // Closes the console window, as its close button does.
    void unloadConsole();
    // The language window's calls back into this window.
    void enableLinkTimer() override;
    QSize mainWindowOuterSize() const override;

    // What the serial link shows and reads on this window.
    QString portEditText() const override;
    void setPortEditText(const QString& text) override;
    void setPortEntries(const QStringList& entries, int selected) override;
    void focusPortList() override;
    void setRefreshPictureBorder(bool pressed) override;
    void setConnectCaption(const QString& caption) override;
    void setStatusText(const QString& text) override;
    void setStatusDot(StatusDot dot) override;
    void showConsole() override;
    // The loaded console window, or nullptr.
    ConsoleWindow* console() const;
    // Every command, as the menu bar, the toolbar, the console and the keys share it.
    CommandActions* actions() const { return m_actions; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QWidget* strip);
    void buildStatusStrip(QWidget* strip);
    void fillModelList();
    void load();
    // This window's own texts in the current language.
    void relabel();
    void saveCapture();
    // The commands' actions, Enter in the port list and the tab order.
    void installKeyboard();
    void updateActionStates();
    void showShortcuts();
    void openManual();
    void switchFocusArea();
    void startFaultChecks();
    void showCaptureCaption();
    void onJournalRead(bool complete, const QString& reason);
    void forgetShownJournals();
    // The text of a box about a journal that cannot be read.
    QString unreadableText(const QString& path, const QString& reason) const;
    JournalLimits journalLimits() const;

    Program& m_program;
    CaptureSession& m_session;
    ConnectionControl* m_connection = nullptr;
    CaptureSaver* m_saver = nullptr;
    FaultDatabaseStore* m_faults = nullptr;
    FaultLineFeed* m_faultFeed = nullptr;
    FaultDatabaseUpdater* m_faultUpdater = nullptr;
    QPointer<RecentCapturesWindow> m_recent;
    JournalLoader* m_loader = nullptr;
    QPointer<QProgressDialog> m_openProgress;
    // A journal read back into the log, while the log holds it.
    struct OpenedJournal {
        QString fileName;
        QDateTime start;
        QString port;
        qint64 read = 0;   // its bytes in the log
        qint64 total = 0;  // its size
        bool loading = true;
    };
    std::optional<OpenedJournal> m_opened;
    // The journals of live captures the log holds from their first byte.
    QStringList m_liveJournals;
    // What the save under way marks saved when it succeeds: journal and bytes.
    QList<std::pair<QString, qint64>> m_savingJournals;
    PortWatcher* m_portWatcher = nullptr;
    LinkRefresher* m_links = nullptr;
    QPointer<ConsoleWindow> m_console;
    QPointer<AboutWindow> m_about;
    QPointer<LanguageWindow> m_language;
    QPointer<ShortcutsWindow> m_shortcuts;
    CommandActions* m_actions = nullptr;
    QMdiArea* m_mdi = nullptr;
    QString m_title;  // the title set at load, kept whatever the client area shows
    QPixmap m_logo;

    QFrame* m_framePorta = nullptr;
    QLabel* m_lbFramePorta = nullptr;
    QComboBox* m_cbPortas = nullptr;
    ClickableLabel* m_imgAtualizarPortas = nullptr;
    QLabel* m_lbModelo = nullptr;
    QComboBox* m_cbModelos = nullptr;
    QMap<ToolbarButton, QToolButton*> m_buttons;

    QLabel* m_imgStatus = nullptr;
    QLabel* m_st1 = nullptr;
    QLabel* m_lbDataPanic = nullptr;
    QLabel* m_st2 = nullptr;
    QLabel* m_st3 = nullptr;
};

}  // namespace qv
