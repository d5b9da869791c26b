/*
 * Builds the main window by hand from designed twips geometry: a dark toolbar strip with the port
 * panel and command buttons, an MDI client area painted black with a centred logo, and a status
 * strip of four sunken frames. It implements the MainView calls that ConnectionControl makes, and
 * it owns the console subwindow and the recent-captures, about, language and shortcuts windows. It
 * also tracks which journals the capture log currently holds, so that saves can mark them saved
 * and captions can name them. Every command reaches it through a CommandActions action that the
 * toolbar buttons, the menus and the keys share. The constructor wires the parts; showAndLoad then
 * loads the settings, shows the window, opens the console and offers unfinished captures.
 */
#include "main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QScreen>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "capture/CaptureSession.h"
#include "capture/Journal.h"
#include "capture/JournalLoader.h"
#include "capture/LogFile.h"
#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"
#include "console/RecentCapturesWindow.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/ClickableLabel.h"
#include "dialogs/ShortcutsWindow.h"
#include "faults/FaultDatabaseStore.h"
#include "faults/FaultDatabaseUpdater.h"
#include "faults/FaultLineFeed.h"
#include "i18n/QtTranslations.h"
#include "main/ByteCounter.h"
#include "main/CommandActions.h"
#include "main/Twips.h"
#include "online/LinkRefresher.h"
#include "online/OpenLink.h"
#include "online/StartupChecks.h"
#include "pictures/Pictures.h"
#include "serial/ConnectionControl.h"
#include "serial/PortWatcher.h"
#include "system/Program.h"

namespace qv {

namespace {

// Designed sizes, in twips.
constexpr int kClientWidth = 19860;
constexpr int kClientHeight = 10185;
constexpr int kToolbarHeight = 1185;
constexpr int kStatusHeight = 410;
constexpr int kLogoWidth = 6900;
constexpr int kLogoHeight = 6465;

const QColor kStripColour(0x10, 0x14, 0x18);  // the system's window-text colour, softened

// Each part goes through px on its own, so the left edge and the width are rounded independently.
QRect rectTw(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Makes a child widget with an object name and absolute geometry; this window lays its strips out
// by coordinates, not by layouts.
template <typename W>
W* placed(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    return w;
}

// The model list: filled once, nothing preselected.
const char* const kModels[] = {
    "iPads",      "6",  "6s",      "6 Plus", "6s Plus",    "7",  "7 Plus",  "8",
    "8 Plus",     "X",  "XR",      "XS",     "XS Max",     "11", "11 Pro",  "11 Pro Max",
    "SE 2",       "12", "12 Mini", "12 Pro", "12 Pro Max", "13", "13 Mini", "13 Pro",
    "13 Pro Max", "14", "14 Plus", "14 Pro", "14 Pro Max"};

}  // namespace

// buildToolbar runs before ConnectionControl and startFaultChecks are set up, because they use
// widgets it creates (the refresh picture and the model list). installKeyboard runs last, because
// it drives the toolbar buttons and reads the fault feed through updateActionStates.
MainWindow::MainWindow(Program& program, CaptureSession& session, FaultDatabaseStore* faults,
                       QWidget* parent)
    : QMainWindow(parent), m_program(program), m_session(session), m_faults(faults)
{
    setObjectName(QStringLiteral("Inicial"));
    setWindowTitle(QStringLiteral("Quillon Varda"));
    setWindowIcon(Pictures::icon(QStringLiteral("icon")));
    setFont(Pictures::tahoma(8.25));

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(central);
    toolbar->setObjectName(QStringLiteral("PictureFundoBarra"));
    toolbar->setFixedHeight(px(kToolbarHeight));
    toolbar->setAutoFillBackground(true);
    QPalette dark = toolbar->palette();
    dark.setColor(QPalette::Window, kStripColour);
    toolbar->setPalette(dark);
    buildToolbar(toolbar);

    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("mdiClient"));
    m_mdi->setFrameShape(QFrame::NoFrame);
    m_mdi->setBackground(QBrush(Qt::black));
    // The filter lets eventFilter repaint the logo background at every resize of the viewport.
    m_mdi->viewport()->installEventFilter(this);
    // The logo is scaled once to its designed size; eventFilter only places it.
    m_logo = Pictures::pixmap(QStringLiteral("logo"), QSize(px(kLogoWidth), px(kLogoHeight)));

    auto* status = new QWidget(central);
    status->setObjectName(QStringLiteral("Picture1"));
    status->setFixedHeight(px(kStatusHeight));
    buildStatusStrip(status);

    column->addWidget(toolbar);
    column->addWidget(m_mdi, 1);
    column->addWidget(status);
    setCentralWidget(central);
    // This is the designed client size; load later shrinks it to fit the screen.
    resize(px(kClientWidth), px(kClientHeight));

    // The connection gets this window as its MainView and is parented afterwards, so it is deleted
    // with the window.
    m_connection = new ConnectionControl(m_program, m_session, *this);
    m_connection->setParent(this);
    // Port messages read the port name from the connection until the destructor clears the source.
    m_program.messages.setPortName(m_connection->portNameSource());
    m_saver = new CaptureSaver(m_program.platform.dialogs, m_program.texts, this);
    // A save marks saved the journals it holds, with how much of each; the
    // file's name is known only now.
    connect(m_saver, &CaptureSaver::saved, this, [this](const QString& path) {
        // std::exchange empties the pending list before any early return, so a cancelled or failed
        // save (an empty path) leaves nothing behind to be marked by the next save.
        const QList<std::pair<QString, qint64>> saving = std::exchange(m_savingJournals, {});
        Journal* journal = m_session.journal();
        if (path.isEmpty() || !journal) return;
        // Records, for each journal, the file it went into and how many of its bytes that file
        // holds.
        for (const auto& [name, bytes] : saving) journal->index().markSaved(name, path, bytes);
        if (m_recent) m_recent->refresh();
    });
    m_loader = new JournalLoader(m_session.log(), this);
    // Maps the read and total bytes onto the dialog's 0 to 1000 range. For example, 250 KB read of
    // 1000 KB gives 250. qMin keeps an overrun at 1000, and a total of 0 shows as finished.
    connect(m_loader, &JournalLoader::progress, this, [this](qint64 read, qint64 total) {
        if (m_opened) {
            m_opened->read = read;
            m_opened->total = total;
        }
        if (m_openProgress)
            m_openProgress->setValue(total > 0 ? int(qMin(read, total) * 1000 / total) : 1000);
        showCaptureCaption();
    });
    connect(m_loader, &JournalLoader::finished, this, &MainWindow::onJournalRead);
    // Emptied (the clear button, a journal read in): the log holds no journal any more.
    connect(&m_session.log(), &CaptureLog::cleared, this, [this] {
        // The opened journal and the live journals are forgotten together, so the caption and the
        // next save no longer name them.
        forgetShownJournals();
        showCaptureCaption();
    });
    connect(&m_session, &CaptureSession::stateChanged, this, [this](bool connected) {
        // A new journal starts with the log's next byte; a line back after a
        // replug goes on with the one it had.
        const Journal* journal = m_session.journal();
        // Only a journal that is writing and still empty counts as new, and each name is added
        // once. A reconnect to a journal that already has bytes adds nothing, so the list stays in
        // the order the journals' bytes follow in the log.
        if (connected && journal && journal->isWriting() && journal->bytesWritten() == 0 &&
            !m_liveJournals.contains(journal->fileName()))
            m_liveJournals.append(journal->fileName());
        showCaptureCaption();
    });
    connect(&m_session, &CaptureSession::journalFailed, this, [this](const QString& reason) {
        // Journal failures go to the notice slot, St2, with the catalogue prefix and the reason.
        showNotice(m_program.TextFor(QStringLiteral("FalhaDiario")) + reason);
    });
    startFaultChecks();
    // The refresh picture: pressed look and "..." on press, plain on release, refill on click.
    connect(m_imgAtualizarPortas, &ClickableLabel::pressed, m_connection,
            &ConnectionControl::refreshPicturePressed);
    connect(m_imgAtualizarPortas, &ClickableLabel::released, m_connection,
            &ConnectionControl::refreshPictureReleased);
    connect(m_imgAtualizarPortas, &ClickableLabel::clicked, m_connection,
            &ConnectionControl::refreshPictureClicked);
    // The counter is parented to this window, so no member keeps it; it writes into St3.
    new ByteCounter(m_session.log(), m_st3, this);
    // Must come after startFaultChecks: updateActionStates, called inside it, reads m_faultFeed.
    installKeyboard();
}

MainWindow::~MainWindow()
{
    // The port messages read this window's port list; it is going away.
    m_program.messages.setPortName({});
}

// Places every toolbar widget at designed twips coordinates on the strip, then shrinks the site
// button's font to fit and restacks the bare panels.
void MainWindow::buildToolbar(QWidget* strip)
{
    // Buttons 16 and 15 are bare panels behind the port panel and right of the last button.
    for (const auto& [button, geometry] :
         {std::pair{ToolbarButton::LeftPanel, rectTw(-255, 0, 3870, 1215)},
          std::pair{ToolbarButton::RightPanel, rectTw(10200, 0, 59715, 1215)}}) {
        auto* panel = placed<QToolButton>(strip, "Botoes", geometry);
        // The index property holds the ToolbarButton value of each button, the panels included.
        panel->setProperty("index", static_cast<int>(button));
        panel->setAutoRaise(true);
        panel->setFocusPolicy(Qt::NoFocus);
        // The panels are wired like the other buttons, but onToolbarButton does nothing for them
        // beyond the clock check.
        connect(panel, &QToolButton::clicked, this,
                [this, button = button] { onToolbarButton(button); });
        m_buttons.insert(button, panel);
    }

    m_framePorta = placed<QFrame>(strip, "FramePorta", rectTw(85, 10, 3405, 1095));
    m_framePorta->setObjectName(QStringLiteral("FramePorta"));
    m_framePorta->setFrameShape(QFrame::StyledPanel);
    m_framePorta->setAutoFillBackground(true);
    m_framePorta->setPalette(QPalette(QColor(0xf3, 0xf4, 0xf6)));

    m_lbFramePorta = placed<QLabel>(m_framePorta, "lbFramePorta", rectTw(60, 270, 1125, 225));
    m_lbFramePorta->setText(QStringLiteral("Porta Seral:"));
    m_cbPortas = placed<QComboBox>(m_framePorta, "cbPortas", rectTw(1185, 210, 1695, 360));
    // Editable with NoInsert, so a typed port name stays in the edit text and is never added as an
    // entry.
    m_cbPortas->setEditable(true);
    m_cbPortas->setInsertPolicy(QComboBox::NoInsert);
    m_cbPortas->setFont(Pictures::verdana(8.25));
    m_imgAtualizarPortas =
        placed<ClickableLabel>(m_framePorta, "imgAtualizarPortas", rectTw(3015, 240, 240, 240));
    m_imgAtualizarPortas->setPixmap(Pictures::pixmap(QStringLiteral("refresh"), QSize(16, 16)));
    m_imgAtualizarPortas->setToolTip(QStringLiteral("Clique para atualizar o modelo e portas"));
    m_imgAtualizarPortas->setCursor(Qt::PointingHandCursor);
    m_lbModelo = placed<QLabel>(m_framePorta, "lbModelo", rectTw(60, 660, 1125, 225));
    m_lbModelo->setText(QStringLiteral("Modelo:"));
    m_cbModelos = placed<QComboBox>(m_framePorta, "cbModelos", rectTw(1200, 600, 1665, 360));
    m_cbModelos->setEditable(true);
    m_cbModelos->setInsertPolicy(QComboBox::NoInsert);
    m_cbModelos->setToolTip(QStringLiteral("Selecione o modelo do dispositivo"));

    struct Design {
        ToolbarButton button;
        int left;
        const char* caption;
        const char* picture;
    };
    // The left edges step by 1320 twips from 3600, and each button is 1335 wide, so neighbours
    // overlap by 15 twips. AnalysisSite has no caption here and shows the configured site address.
    const Design designs[] = {{ToolbarButton::Connect, 3600, "Conectar", "tb-connect"},
                              {ToolbarButton::Console, 4920, "Quillon", "tb-console"},
                              {ToolbarButton::Language, 6240, "Idioma", "tb-language"},
                              {ToolbarButton::AnalysisSite, 7560, nullptr, "tb-site"},
                              {ToolbarButton::About, 8880, "Sobre", "tb-about"}};
    for (const Design& d : designs) {
        auto* button = placed<QToolButton>(strip, "Botoes", rectTw(d.left, 0, 1335, 1215));
        button->setProperty("index", static_cast<int>(d.button));
        // A click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        // A null caption selects the analysis site's address from the settings.
        button->setText(d.caption ? QString::fromUtf8(d.caption) : m_program.settings.analysisSite);
        button->setIcon(Pictures::icon(QString::fromLatin1(d.picture)));
        button->setIconSize(QSize(40, 40));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral(
            "QToolButton { color: #e8edf2; border: none; border-radius: 6px; padding: 2px; }"
            "QToolButton:hover { background: #26313b; }"
            "QToolButton:focus { border: 2px solid #4fc3f7; }"
            "QToolButton:pressed { background: #33414e; }"));
        connect(button, &QToolButton::clicked, this,
                [this, which = d.button] { onToolbarButton(which); });
        m_buttons.insert(d.button, button);
    }

    // The site's address is long for a toolbar button: a smaller font, down to a floor,
    // keeps it readable in full.
    QToolButton* site = m_buttons.value(ToolbarButton::AnalysisSite);
    // The tooltip keeps the full address, even if text at the 6 pt floor is still cut.
    site->setToolTip(site->text());
    QFont siteFont = site->font();
    // The button's width is already set by placed; 8 pixels are left for padding.
    const int room = site->width() - 8;
    // Steps down 0.25 pt at a time and stops at the first size that fits, or at 6 pt, whichever
    // comes first.
    while (siteFont.pointSizeF() > 6.0 &&
           QFontMetrics(siteFont).horizontalAdvance(site->text()) > room)
        siteFont.setPointSizeF(siteFont.pointSizeF() - 0.25);
    // The size is added to the button's style sheet, after the rules already set, since the
    // button's looks come from that sheet.
    site->setStyleSheet(
        site->styleSheet() +
        QStringLiteral("QToolButton { font-size: %1pt; }").arg(siteFont.pointSizeF()));

    auto* side = placed<QLabel>(strip, "PictureDizidovVoravo", rectTw(12240, 660, 855, 495));
    side->setPixmap(Pictures::pixmap(QStringLiteral("side-picture"), side->size()));

    // Stacking: the bare panels at the bottom.
    m_buttons.value(ToolbarButton::RightPanel)->lower();
    // Lowered in this order, the left panel ends up at the very bottom, with the right panel just
    // above it; both sit under every other toolbar widget.
    m_buttons.value(ToolbarButton::LeftPanel)->lower();
}

// Four sunken frames side by side, each holding a label: the status dot with St1, lbDataPanic, the
// notice label St2, and the byte count St3. Each frame starts 60 twips above the strip's top.
void MainWindow::buildStatusStrip(QWidget* strip)
{
    auto frame = [strip](const char* name, int left, int width) {
        auto* f = placed<QFrame>(strip, name, rectTw(left, -60, width, 455));
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    };
    QFrame* frame3 = frame("Frame3", 50, 2370);
    m_imgStatus = placed<QLabel>(frame3, "ImgStatus", rectTw(80, 157, 200, 200));
    m_imgStatus->setPixmap(Pictures::pixmap(QStringLiteral("dot-white"), QSize(13, 13)));
    m_st1 = placed<QLabel>(frame3, "St1", rectTw(330, 165, 1935, 255));
    m_st1->setText(QStringLiteral("Desconectado"));
    m_lbDataPanic =
        placed<QLabel>(frame("Frame2", 2450, 3495), "lbDataPanic", rectTw(120, 165, 3240, 255));
    m_st2 = placed<QLabel>(frame("Frame4", 5970, 3495), "St2", rectTw(120, 165, 3255, 255));
    m_st2->setText(QStringLiteral("Versão Beta"));
    m_st3 = placed<QLabel>(frame("Frame1", 9500, 3495), "St3", rectTw(120, 165, 3240, 255));
}

void MainWindow::startFaultChecks()
{
    // Without a fault database store, m_faultFeed and m_faultUpdater stay null, which
    // updateActionStates and showAndLoad check.
    if (!m_faults) return;
    m_faultFeed = new FaultLineFeed(this);
    // The feed starts with the store's database and an empty model.
    m_faultFeed->setDatabase(m_faults->database(), QString());
    const CaptureLog& log = m_session.log();
    // Every line of the capture is checked as it arrives, off this thread.
    connect(&log, &CaptureLog::bytesAppended, this, [this](qint64 from, qint64 count) {
        // Only the newly appended range is copied out of the log and fed.
        m_faultFeed->feed(m_session.log().bytes(from, count));
    });
    connect(&log, &CaptureLog::cleared, this, [this] { m_faultFeed->reset(); });
    connect(&m_session, &CaptureSession::stateChanged, this, [this](bool connected) {
        // On a disconnect, the feed is flushed.
        if (!connected) m_faultFeed->flush();
    });
    // A new database, or a change of the model text, re-runs the checks over every block the log
    // holds, with the model as it reads at that moment.
    auto recheck = [this] {
        m_faultFeed->recheckFor(m_faults->database(), m_cbModelos->currentText(),
                                m_session.log().blocks());
    };
    // A rule that reached its match limit is named, so that the database can be mended.
    connect(m_faultFeed, &FaultLineFeed::rulesSwitchedOff, this, [this] {
        QStringList names;
        const FaultDatabase& database = m_faultFeed->database();
        // Each switched-off rule is named by its event text in the current language, with its id
        // in brackets, for example "event (R12)", and the names are joined with commas.
        for (const int rule : m_faultFeed->switchedOffRules())
            names.append(database.rule(rule).textsFor(m_program.state.languageId).event +
                         QStringLiteral(" (") + database.rule(rule).id + QLatin1Char(')'));
        showNotice(m_program.TextFor(QStringLiteral("RegraDesligada")) +
                   names.join(QStringLiteral(", ")));
    });
    connect(m_faults, &FaultDatabaseStore::databaseChanged, this, recheck);
    connect(m_cbModelos, &QComboBox::currentTextChanged, this, recheck);
    m_faultUpdater =
        new FaultDatabaseUpdater(m_program.platform.http, m_program.settings.serviceUrl, *m_faults,
                                 m_program.platform.clock, this);
    connect(m_faultUpdater, &FaultDatabaseUpdater::finished, this,
            [this](FaultDatabaseUpdater::Outcome outcome, const QString& detail) {
                // Only Updated and Refused produce a notice; any other outcome leaves St2 as it
                // is.
                if (outcome == FaultDatabaseUpdater::Outcome::Updated)
                    showNotice(m_program.TextFor(QStringLiteral("BaseAtualizada")) + detail);
                else if (outcome == FaultDatabaseUpdater::Outcome::Refused)
                    showNotice(m_program.TextFor(QStringLiteral("BaseRecusada")) + detail);
            });
}

// St2 is the notice slot. The tooltip repeats the text, so a long notice can be read in full, and
// the next notice or a relabel replaces it.
void MainWindow::showNotice(const QString& text)
{
    m_st2->setText(text);
    m_st2->setToolTip(text);
}

JournalLimits MainWindow::journalLimits() const
{
    return JournalLimits{m_program.settings.journalMaxAgeDays,
                         m_program.settings.journalMaxTotalBytes};
}

// Each unclean entry is marked as offered before the question, so an entry answered No is not
// offered again. A Yes opens that capture and stops the loop, so entries after it are neither
// marked nor asked about.
void MainWindow::offerUnfinishedCaptures()
{
    Journal* journal = m_session.journal();
    if (!journal) return;
    for (const JournalEntry& entry : journal->index().uncleanEntries()) {
        journal->index().markOffered(entry.fileName);
        const QString text = m_program.TextFor(QStringLiteral("CapturaInterrompida"))
                                 .arg(RecentCapturesWindow::startText(entry.start), entry.port,
                                      byteCountText(entry.bytes));
        if (m_program.platform.dialogs.messageBox(text, MessageKind::Question,
                                                  m_program.TextFor(QStringLiteral("Capturas"))) ==
            MessageAnswer::Yes) {
            openJournal(entry.fileName);
            break;  // one capture in the console at a time; the rest stay listed
        }
    }
    // Only now the limits: they remove saved captures only, and none still to be offered.
    const QDateTime now = m_program.platform.clock.now();
    // Pruning and the unsaved check share one clock reading, so both judge ages alike.
    journal->index().prune(now, journalLimits());
    const UnsavedBeyondLimits unsaved = journal->index().unsavedBeyondLimits(now, journalLimits());
    // A notice appears only when some unsaved capture is beyond the limits.
    if (unsaved.any()) showNotice(RecentCapturesWindow::unsavedText(m_program, unsaved));
}

QString MainWindow::unreadableText(const QString& path, const QString& reason) const
{
    // CRLF breaks give the heading, the path in native separators, a blank line, then the reason.
    return m_program.TextFor(QStringLiteral("CapturaIlegivel")) + QStringLiteral("\r\n") +
           QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") + reason;
}

// Refuses while the line is not disconnected, and when the loader cannot start; both cases report
// in a message box and return false. On success it records the opened journal, shows the console
// and a window-modal progress box, and returns true while reading goes on.
bool MainWindow::openJournal(const QString& fileName)
{
    Journal* journal = m_session.journal();
    if (!journal) return false;
    if (m_session.state() != CaptureSession::State::Disconnected) {
        m_program.platform.dialogs.messageBox(m_program.TextFor(QStringLiteral("DesconecteAntes")),
                                              MessageKind::Information,
                                              m_program.TextFor(QStringLiteral("Capturas")));
        return false;
    }
    // The entry may be absent. The journal still opens, but the caption then lacks the start time
    // and the port.
    const std::optional<JournalEntry> entry = journal->index().entry(fileName);
    const QString path = journal->index().pathOf(fileName);
    QString reason;
    if (!m_loader->start(path, &reason)) {
        m_program.platform.dialogs.messageBox(unreadableText(path, reason), MessageKind::Critical,
                                              m_program.TextFor(QStringLiteral("Capturas")));
        return false;
    }
    OpenedJournal opened;
    opened.fileName = fileName;
    if (entry) {
        opened.start = entry->start;
        opened.port = entry->port;
    }
    // The total is taken once the loader has started, so the first caption already shows the full
    // size.
    opened.total = m_loader->totalBytes();
    // Set before showConsole, so a newly created console's caption already names this journal.
    m_opened = opened;
    showConsole();

    // The window answers while a large journal is read; Cancel keeps what was read.
    auto* progress =
        new QProgressDialog(m_program.TextFor(QStringLiteral("AbrindoCaptura"))
                                .arg(RecentCapturesWindow::startText(opened.start)),
                            m_program.TextFor(QStringLiteral("Cancelar")), 0, 1000, this);
    progress->setObjectName(QStringLiteral("ProgressoCaptura"));
    progress->setWindowTitle(m_program.TextFor(QStringLiteral("Capturas")));
    progress->setWindowModality(Qt::WindowModal);
    // With auto-close and auto-reset off, the box stays open at 1000 until onJournalRead closes
    // it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // The box appears only if reading lasts longer than 400 ms.
    progress->setMinimumDuration(400);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    connect(progress, &QProgressDialog::canceled, m_loader, &JournalLoader::cancel);
    // A box left from an earlier open is closed before its pointer is replaced.
    if (m_openProgress) m_openProgress->close();
    m_openProgress = progress;
    progress->setValue(0);
    showCaptureCaption();
    return true;
}

bool MainWindow::isOpeningJournal() const { return m_loader->isLoading(); }

void MainWindow::onJournalRead(bool complete, const QString& reason)
{
    Q_UNUSED(complete);
    if (m_opened) {
        m_opened->loading = false;
        // Read and total come from the loader, so a cancelled or failed read leaves read below
        // total and the caption shows the partial text.
        m_opened->read = m_loader->bytesRead();
        m_opened->total = m_loader->totalBytes();
    }
    if (m_openProgress) {
        // Closing a progress box counts as its Cancel: the reading is over already.
        disconnect(m_openProgress, &QProgressDialog::canceled, m_loader, nullptr);
        m_openProgress->close();
    }
    showCaptureCaption();
    // An error is reported only while the opened journal is still known; a clear in between resets
    // m_opened and drops the report.
    if (!reason.isEmpty() && m_opened && m_session.journal())
        m_program.platform.dialogs.messageBox(
            unreadableText(m_session.journal()->index().pathOf(m_opened->fileName), reason),
            MessageKind::Critical, m_program.TextFor(QStringLiteral("Capturas")));
}

void MainWindow::forgetShownJournals()
{
    // A live capture cleared part-way: its journal's first bytes are no longer in the log.
    m_opened.reset();
    m_liveJournals.clear();
}

QString MainWindow::captureCaption() const
{
    // Precedence: first an opened journal, then a live line, then the last live journal after a
    // disconnect; otherwise the caption is empty.
    if (m_opened) {
        QString caption =
            m_program.TextFor(QStringLiteral("CapturaMostrada"))
                .arg(RecentCapturesWindow::startText(m_opened->start), m_opened->port);
        // For example, 300 KB read of about 1.2 MB adds the partial text with "300.0 KB" and "1.2
        // MB".
        if (m_opened->read < m_opened->total)
            caption += m_program.TextFor(QStringLiteral("CapturaParcial"))
                           .arg(byteCountText(m_opened->read), byteCountText(m_opened->total));
        return caption;
    }
    if (m_session.state() != CaptureSession::State::Disconnected)
        return m_program.TextFor(QStringLiteral("CapturaAoVivo")).arg(m_session.portPath());
    if (!m_liveJournals.isEmpty()) {
        // The start time is read from the file name; a name that gives no entry leads to an empty
        // caption.
        const std::optional<JournalEntry> named =
            JournalIndex::entryFromFileName(m_liveJournals.last());
        if (named)
            return m_program.TextFor(QStringLiteral("CapturaMostrada"))
                .arg(RecentCapturesWindow::startText(named->start), m_session.portPath());
    }
    return QString();
}

void MainWindow::showCaptureCaption()
{
    // Without a console there is nothing to update; a new console reads captureCaption itself.
    if (m_console) m_console->setCaptureCaption(captureCaption());
}

void MainWindow::showRecentCaptures()
{
    Journal* journal = m_session.journal();
    if (!journal) return;
    // The window is created once and then reused; it deletes itself when closed.
    if (!m_recent) {
        auto open = [this](const JournalEntry& entry) { openJournal(entry.fileName); };
        // Each save gets its own CaptureSaver, deleted once it reports, so it does not depend on
        // m_saver's busy state the way saveCapture does.
        auto save = [this, journal](const JournalEntry& entry) {
            // Straight from the journal's file, under the usual name with the
            // capture's own start time.
            auto* saver = new CaptureSaver(m_program.platform.dialogs, m_program.texts, this);
            connect(saver, &CaptureSaver::saved, this,
                    [this, journal, saver, name = entry.fileName](const QString& path,
                                                                  qint64 deviceBytes) {
                        // An empty path means nothing was written, and no mark is set; the list is
                        // refreshed either way.
                        if (!path.isEmpty()) journal->index().markSaved(name, path, deviceBytes);
                        if (m_recent) m_recent->refresh();
                        saver->deleteLater();
                    });
            saver->saveJournal(journal->index().pathOf(entry.fileName), entry.start,
                               m_program.platform.folders.desktopFolder(),
                               m_program.state.languageId);
        };
        m_recent = new RecentCapturesWindow(m_program, journal->index(), open, save, this);
        m_recent->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_recent->refresh();
    m_recent->show();
    m_recent->raise();
}

void MainWindow::fillModelList()
{
    for (const char* model : kModels) m_cbModelos->addItem(QString::fromUtf8(model));
    // Index -1 and an empty edit text leave no model chosen at start.
    m_cbModelos->setCurrentIndex(-1);
    m_cbModelos->setEditText(QString());
}

QSize MainWindow::logoSize() { return QSize(px(kLogoWidth), px(kLogoHeight)); }

QPoint MainWindow::logoTopLeft() const
{
    const QSize area = m_mdi->viewport()->size();
    // Centred in the viewport. For example, an 800 by 600 area and a 460 by 430 logo give (170,
    // 85); a viewport smaller than the logo gives negative coordinates.
    return QPoint((area.width() - logoSize().width()) / 2,
                  (area.height() - logoSize().height()) / 2);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // At every resize the client area gets a background of its own size with the
    // logo centred in it.
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        // The canvas is the viewport's full size, so the background shows a single logo at the
        // centre on black.
        const QSize area = m_mdi->viewport()->size();
        // The pixmap is sized in device pixels and tagged with the ratio, so the logo is drawn at
        // the screen's full resolution.
        const qreal ratio = devicePixelRatioF();
        QPixmap canvas(area * ratio);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        painter.drawPixmap(logoTopLeft(), m_logo);
        painter.end();
        m_mdi->setBackground(QBrush(canvas));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showAndLoad()
{
    // load comes before show, so the title, the size and the maximised state are set before the
    // window first appears.
    load();
    show();
    // The console comes last, once the frame has its size; it may fail quietly.
    showConsole();
    // A newer fault database is fetched in the background; a capture an earlier
    // run left unfinished is offered back once the window is up.
    if (m_faultUpdater) m_faultUpdater->start(m_program.state.faultDatabaseDate);
    // A zero-delay timer runs the offer once control returns to the event loop, after the window
    // has been shown.
    QTimer::singleShot(0, this, &MainWindow::offerUnfinishedCaptures);
}

void MainWindow::load()
{
    AppState& state = m_program.state;
    // m_title is kept so that changeEvent can restore it whenever a child changes the title.
    m_title = QStringLiteral("Quillon Varda - v") + state.appVersion + QLatin1Char(' ') +
              m_program.settings.analysisSite;
    setWindowTitle(m_title);
    // max.txt beside the program switches the start-up maximising off.
    const QString maxFile =
        m_program.platform.folders.settingsFolder() + QStringLiteral("/max.txt");
    // Maximised unless that file exists; the state is added to the current window state.
    if (!QFileInfo::exists(maxFile)) setWindowState(windowState() | Qt::WindowMaximized);
    // The designed size, but never larger than the screen it opens on.
    if (const QScreen* where = screen()) resize(size().boundedTo(where->availableGeometry().size()));
    // Texts are set before the port list is filled, so the port panel's labels are in the saved
    // language from the start.
    retranslate();
    m_connection->listSerialPorts();
    fillModelList();

    m_links = new LinkRefresher(m_program, this);
    connect(m_links, &LinkRefresher::fetched, this, [this](bool succeeded) {
        // lbDataPanic reads "Online" after a successful fetch and is emptied after a failed one.
        m_lbDataPanic->setText(succeeded ? QStringLiteral("Online") : QString());
    });
    m_links->start();

    m_portWatcher = new PortWatcher(m_program.platform.serial, this);
    // Any change in the serial ports relists them, keeping the user's choice where it can.
    connect(m_portWatcher, &PortWatcher::portsChanged, this,
            &MainWindow::refreshPortsKeepingChoice);
    m_portWatcher->start();
}

void MainWindow::refreshPortsKeepingChoice()
{
    // The edit text is read before relisting, because listSerialPorts may replace it.
    const QString before = portEditText();
    m_connection->listSerialPorts();
    QStringList entries;
    for (int i = 0; i < m_cbPortas->count(); ++i) entries.append(m_cbPortas->itemText(i));
    const QString keep = choiceToKeep(before, entries, platformPortNaming(),
                                      [](const QString& path) { return QFileInfo::exists(path); });
    // An empty answer leaves the list as listSerialPorts set it. A kept name that is an entry is
    // selected; otherwise it goes back into the edit text.
    if (keep.isEmpty()) return;
    const int index = entries.indexOf(keep);
    if (index >= 0)
        m_cbPortas->setCurrentIndex(index);
    else
        m_cbPortas->setEditText(keep);
}

void MainWindow::retranslate()
{
    QtTranslations::follow(m_program.state.languageId);
    // Every window, this one included, relabels itself on LanguageChange; the
    // event reaches each window's children, the console inside the client area too.
    QEvent change(QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget()) QCoreApplication::sendEvent(window, &change);
    // When this window has a parent, the loop above skips it, so it is sent the event directly.
    if (parentWidget()) QCoreApplication::sendEvent(this, &change);
}

void MainWindow::changeEvent(QEvent* event)
{
    // relabel runs on each LanguageChange, including those that retranslate sends.
    if (event->type() == QEvent::LanguageChange) relabel();
    // A maximised child would add " - [its title]" to the title; the title stays as it is.
    if (event->type() == QEvent::WindowTitleChange && !m_title.isEmpty() &&
        windowTitle() != m_title)
        setWindowTitle(m_title);
    QMainWindow::changeEvent(event);
}

void MainWindow::relabel()
{
    m_lbFramePorta->setText(m_program.TextFor(QStringLiteral("Porta COM")));
    m_cbPortas->setToolTip(
        m_program.TextFor(QStringLiteral("Porta COM de comunicação com o dispositivo")));
    m_lbModelo->setText(m_program.TextFor(QStringLiteral("Modelo")));
    // The connect caption follows the session: any state other than Disconnected shows the
    // disconnect text.
    m_buttons.value(ToolbarButton::Connect)
        ->setText(m_program.TextFor(m_session.state() != CaptureSession::State::Disconnected
                                        ? QStringLiteral("Desconectar")
                                        : QStringLiteral("Conectar")));
    m_buttons.value(ToolbarButton::About)->setText(m_program.TextFor(QStringLiteral("Sobre")));
    m_buttons.value(ToolbarButton::Language)->setText(QStringLiteral("Idioma\r\nLanguage"));
    m_st2->setText(m_program.TextFor(QStringLiteral("VersaoBeta")));
    // m_actions is null until installKeyboard runs at the end of the constructor.
    if (m_actions)
        m_actions->relabel([this](const QString& key) { return m_program.TextFor(key); },
                           m_program.state.languageId,
                           m_session.state() != CaptureSession::State::Disconnected);
    m_cbPortas->setAccessibleName(m_program.TextFor(QStringLiteral("Porta COM")));
    m_cbModelos->setAccessibleName(m_program.TextFor(QStringLiteral("Modelo")));
    m_imgAtualizarPortas->setAccessibleName(
        m_program.TextFor(QStringLiteral("AcessAtualizarPortas")));
}

void MainWindow::onToolbarButton(ToolbarButton button)
{
    // Every toolbar command, including those reached through its action, first passes
    // CheckClockDay; a false result cancels it.
    if (!CheckClockDay(m_program)) return;
    switch (button) {
        case ToolbarButton::About:
            // Created on first use, with the main window's outer size at that moment, then reused.
            if (!m_about)
                m_about = new AboutWindow(
                    m_program, m_buttons.value(ToolbarButton::AnalysisSite)->text(),
                    [this](const QString& link) { OpenLink(m_program, link); },
                    mainWindowOuterSize(), this);
            m_about->present();
            break;
        case ToolbarButton::Connect:
            m_connection->toggleConnection();
            break;
        case ToolbarButton::Console:
            showConsole();
            if (m_console) m_console->setFocus();
            break;
        case ToolbarButton::Language:
            // Created once, then presented again on each click.
            if (!m_language) m_language = new LanguageWindow(m_program, *this, this);
            m_language->present();
            break;
        case ToolbarButton::AnalysisSite:
            OpenLink(m_program, m_program.state.link(2));
            break;
        case ToolbarButton::RightPanel:
        case ToolbarButton::LeftPanel:
            break;
    }
}

QString MainWindow::portEditText() const { return m_cbPortas->currentText(); }

void MainWindow::setPortEditText(const QString& text) { m_cbPortas->setEditText(text); }

void MainWindow::setPortEntries(const QStringList& entries, int selected)
{
    m_cbPortas->clear();
    m_cbPortas->addItems(entries);
    m_cbPortas->setCurrentIndex(selected);
    // For -1, the edit text is emptied as well, as MainView requires.
    if (selected < 0) m_cbPortas->setEditText(QString());
}

void MainWindow::focusPortList() { m_cbPortas->setFocus(); }

void MainWindow::setRefreshPictureBorder(bool pressed)
{
    m_imgAtualizarPortas->setFrameShape(pressed ? QFrame::Box : QFrame::NoFrame);
}

void MainWindow::setConnectCaption(const QString& caption)
{
    // The button and the action change together, so the menu text and the tooltip follow the
    // connection state too.
    m_buttons.value(ToolbarButton::Connect)->setText(caption);
    m_actions->setText(Command::Connect, caption);
}

void MainWindow::setStatusText(const QString& text) { m_st1->setText(text); }

void MainWindow::setStatusDot(StatusDot dot)
{
    m_imgStatus->setPixmap(Pictures::pixmap(statusDotPicture(dot), QSize(13, 13)));
}

void MainWindow::showConsole()
{
    if (!m_console) {
        ConsoleHooks hooks;
        hooks.toggleConnection = [this] { m_connection->toggleConnection(); };
        hooks.save = [this] { saveCapture(); };
        hooks.openLink = [this](const QString& link) { OpenLink(m_program, link); };
        // The hook is set only when the session has a journal; otherwise the console gets no
        // recent-captures hook.
        if (m_session.journal()) hooks.showRecentCaptures = [this] { showRecentCaptures(); };
        hooks.faults = m_faultFeed;
        auto* console =
            new ConsoleWindow(m_program, m_session, std::move(hooks), mainWindowOuterSize());
        console->setCaptureCaption(captureCaption());
        QMdiSubWindow* sub = m_mdi->addSubWindow(console);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(windowIcon());
        // Set before shareActions and updateActionStates, which need the console to be known.
        m_console = console;
        // Unloaded means gone at once for everyone asking, even before Qt deletes it.
        connect(console, &ConsoleWindow::unloaded, this, [this] {
            m_console = nullptr;
            updateActionStates();
        });
        console->shareActions(*m_actions);
        updateActionStates();
        // A new console fills the client area; restored, it takes its designed place.
        sub->show();
        m_console->show();
        sub->showMaximized();
    }
    // On every call, new or existing, the subwindow is shown and made active again.
    m_console->parentWidget()->show();
    m_console->show();
    m_mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(m_console->parentWidget()));
}

void MainWindow::saveCapture()
{
    // While a save is running, the request is dropped without a message, so the pending journal
    // list is left as it is.
    if (m_saver->busy()) return;
    // The journals whose bytes the log holds, and how many of each: a journal
    // still being read in, or a capture that goes on, is saved only part-way.
    QList<std::pair<QString, qint64>> saving;
    if (m_opened)
        saving.append(
            {m_opened->fileName, m_loader->isLoading() ? m_loader->bytesRead() : m_opened->read});
    if (const Journal* journal = m_session.journal()) {
        for (const QString& name : std::as_const(m_liveJournals)) {
            // The journal being written counts its bytes up to now. An earlier one counts the
            // total its index entry records, and a name the index no longer knows is left out.
            if (name == journal->fileName()) {
                saving.append({name, journal->bytesWritten()});
            } else if (const std::optional<JournalEntry> ended = journal->index().entry(name)) {
                saving.append({name, ended->bytes});
            }
        }
    }
    m_savingJournals = saving;
    // One reading gives both date and time, so a save at midnight cannot name
    // the file after the day before.
    m_saver->save(m_session.log(), m_program.platform.clock.now(),
                  m_program.platform.folders.desktopFolder(), m_program.state.languageId);
}

AboutWindow* MainWindow::aboutWindow() const { return m_about; }

LanguageWindow* MainWindow::languageWindow() const { return m_language; }

ConsoleWindow* MainWindow::console() const { return m_console; }

bool MainWindow::consoleLoaded() const { return m_console != nullptr; }

void MainWindow::unloadConsole()
{
    // Closing the subwindow unloads the console, which clears m_console through the unloaded
    // connection.
    if (m_console) m_console->parentWidget()->close();
}

void MainWindow::enableLinkTimer()
{
    if (m_links) m_links->enable();
}

// frameGeometry includes the window frame, so side windows are placed against the full outer size.
QSize MainWindow::mainWindowOuterSize() const { return frameGeometry().size(); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The console child unloads first (it disconnects an open line); a save
    // still being written is finished; then the program ends at once.
    m_mdi->closeAllSubWindows();
    // This disconnects the line too, in case no console was there to do it.
    m_session.disconnectLine();
    // Waits for a save still being written before the program ends.
    m_saver->wait();
    event->accept();
    m_program.platform.terminator.endProgram(0);
}

void MainWindow::installKeyboard()
{
    // One action a command: the toolbar, the console's buttons, the menu bar and
    // the keys all trigger it. The toolbar's commands run the clock check first.
    m_actions = new CommandActions(this, m_program.settings.analysisSite);
    m_actions->fillMenuBar(menuBar());
    // Connects a command's triggered signal to a slot on this window.
    auto on = [this](Command command, auto slot) {
        connect(m_actions->action(command), &QAction::triggered, this, slot);
    };
    for (const auto& [command, button] :
         {std::pair{Command::Connect, ToolbarButton::Connect},
          std::pair{Command::OpenConsole, ToolbarButton::Console},
          std::pair{Command::Language, ToolbarButton::Language},
          std::pair{Command::AnalysisSite, ToolbarButton::AnalysisSite},
          std::pair{Command::About, ToolbarButton::About}}) {
        // The action runs onToolbarButton, with its clock check. drive replaces the button's
        // direct click connection made in buildToolbar, so a click goes through the action once.
        on(command, [this, which = button] { onToolbarButton(which); });
        CommandActions::drive(m_buttons.value(button), m_actions->action(command));
    }
    on(Command::RefreshPorts, [this] { m_connection->refreshPictureClicked(); });
    on(Command::SaveText, [this] { saveCapture(); });
    on(Command::Clear, [this] {
        // With a console, the console clears the capture; otherwise the session is cleared
        // directly.
        if (m_console)
            m_console->clearCapture();
        else
            m_session.clear();
    });
    on(Command::Find, [this] {
        // Find opens the console first, so the search has a view to work on.
        showConsole();
        if (m_console) m_console->view()->openFind();
    });
    on(Command::ZoomIn, [this] {
        if (m_console) m_console->zoomIn();
    });
    on(Command::ZoomOut, [this] {
        if (m_console) m_console->zoomOut();
    });
    on(Command::Follow, [this] {
        if (m_console) m_console->view()->followEnd();
    });
    on(Command::FaultsPanel, [this] {
        if (m_console) m_console->toggleFaultsPanel();
    });
    on(Command::SwitchFocusArea, [this] { switchFocusArea(); });
    on(Command::Captures, [this] { showRecentCaptures(); });
    on(Command::AnalyzeOnline, [this] {
        // Without a console, the link is opened directly instead of through the console.
        if (m_console)
            m_console->openAnalysisSite();
        else
            OpenLink(m_program, m_program.state.link(15));
    });
    on(Command::Shortcuts, [this] { showShortcuts(); });
    on(Command::Manual, [this] { openManual(); });
    on(Command::Quit, [this] { close(); });
    // The states are set once here; showConsole and the console's unloaded signal update them
    // later.
    updateActionStates();

    // Enter in the port list connects, as the connect button does.
    connect(m_cbPortas->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Enter only connects; it never disconnects a line that is up.
        if (!m_session.isConnected()) onToolbarButton(ToolbarButton::Connect);
    });

    // Tab: the port panel, then the toolbar's buttons in their order. A click
    // still leaves the focus where it was.
    QWidget* previous = m_cbModelos;
    setTabOrder(m_cbPortas, m_cbModelos);
    for (ToolbarButton button :
         {ToolbarButton::Connect, ToolbarButton::Console, ToolbarButton::Language,
          ToolbarButton::AnalysisSite, ToolbarButton::About}) {
        QToolButton* b = m_buttons.value(button);
        // TabFocus replaces the NoFocus set in buildToolbar: Tab reaches the buttons, while a
        // click still leaves the focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        // Each button follows the previous one, giving the order ports, models, then the toolbar
        // left to right.
        setTabOrder(previous, b);
        previous = b;
    }
}

void MainWindow::updateActionStates()
{
    // Commands on the console's view wait for a console; the captures for a journal.
    const bool console = m_console != nullptr;
    for (Command command : {Command::ZoomIn, Command::ZoomOut, Command::Follow})
        m_actions->action(command)->setEnabled(console);
    // The faults panel also needs a fault feed, which exists only with a fault database store.
    m_actions->action(Command::FaultsPanel)->setEnabled(console && m_faultFeed);
    // Captures needs a journal; without one, the command stays disabled for the whole run, since
    // nothing here enables it later.
    m_actions->action(Command::Captures)->setEnabled(m_session.journal() != nullptr);
}

void MainWindow::showShortcuts()
{
    if (!m_shortcuts) {
        QList<std::pair<QString, QString>> rows;
        // One row per command in menu order, from the actions' current texts. Every key is listed,
        // so ZoomIn shows both of its sequences joined by ", ", and the & mnemonic markers are
        // stripped.
        for (Command command : m_actions->commands()) {
            const QAction* action = m_actions->action(command);
            QStringList keys;
            for (const QKeySequence& key : action->shortcuts())
                keys.append(key.toString(QKeySequence::NativeText));
            rows.append({action->text().remove(QLatin1Char('&')), keys.join(QStringLiteral(", "))});
        }
        m_shortcuts = new ShortcutsWindow(
            m_actions->action(Command::Shortcuts)->text().remove(QLatin1Char('&')), rows, this);
    }
    // show, raise and activate bring back an existing window in front with the focus.
    m_shortcuts->show();
    m_shortcuts->raise();
    m_shortcuts->activateWindow();
}

void MainWindow::openManual()
{
    // The README the package installs, or the one beside a build's program;
    // without either, the keyboard shortcuts are the help there is.
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/../share/doc/quillon/README.md"),
                                     dir + QStringLiteral("/../../README.md")}) {
        if (QFileInfo::exists(candidate)) {
            m_program.platform.shell.openUrl(
                QUrl::fromLocalFile(QFileInfo(candidate).canonicalFilePath()));
            return;
        }
    }
    showShortcuts();
}

void MainWindow::switchFocusArea()
{
    // F6 and Ctrl+Tab go from the console to the port list and back.
    if (m_console && m_console->isAncestorOf(QApplication::focusWidget())) {
        // No subwindow is left active before the port list takes the focus.
        m_mdi->setActiveSubWindow(nullptr);
        m_cbPortas->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // From anywhere other than the console, the console is shown, created if needed, and its view
    // takes the focus.
    showConsole();
    if (m_console) m_console->view()->setFocus(Qt::ShortcutFocusReason);
}

}  // namespace qv
