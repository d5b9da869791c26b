/*
 * Builds and runs the console window: a column of command buttons, a capture caption, a logo, the
 * console view bound to the session's log, an optional faults panel in a splitter beside it, and a
 * video panel over the console. Clicks go to the ConsoleHooks callbacks, and any hook may be
 * missing. Session signals relabel the connect button and add the waiting block to the intro text.
 * On its first show the window, or the MDI subwindow around it, is placed within the area that
 * holds it. Each resize refits the console, panel, logo and caption through ConsoleLayout. Closing
 * the window unloads it once: it stops an open line, stops following the session and emits
 * unloaded.
 */
#include "console/ConsoleWindow.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <algorithm>

#include "capture/CaptureSession.h"
#include "console/ConsoleView.h"
#include "console/FaultsPanel.h"
#include "dialogs/ClickableLabel.h"
#include "faults/FaultLineFeed.h"
#include "faults/FaultReport.h"
#include "i18n/TextCatalog.h"
#include "main/CommandActions.h"
#include "main/Twips.h"
#include "pictures/Pictures.h"
#include "system/LayoutSettings.h"
#include "system/Program.h"

namespace qv {

namespace {

// Each of the four design values goes through px(), so the layout below is written in the same
// design units that ConsoleLayout uses.
QRect pixels(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Where the faults panel's width is kept between runs.
const QString kPanelWidthKey = QStringLiteral("faultsPanel/width");

}  // namespace

ConsoleWindow::ConsoleWindow(Program& program, CaptureSession& session, ConsoleHooks hooks,
                             const QSize& mainWindowOuterSize, QWidget* parent)
    : QWidget(parent), m_program(program), m_session(session), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("Leitura"));
    setWindowTitle(QStringLiteral("Quillon Varda"));
    setWindowIcon(Pictures::icon(QStringLiteral("icon")));

    const QFont buttonFont = Pictures::tahoma(8.25);
    // Every widget is created with this window as its parent, so Qt deletes it with the window.
    auto button = [this, &buttonFont](const char* name, const QRect& where) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFont(buttonFont);
        b->setGeometry(where);
        return b;
    };
    // The buttons form a column 600 design units apart (tops at 120, 720, 1320, 1920 and 2520),
    // each 495 units tall.
    m_btReset = button("btReset", pixels(120, 120, 1455, 495));
    m_btReset->setText(QStringLiteral("Iniciar"));
    m_btLimpar = button("btLimpar", pixels(120, 720, 1455, 495));
    m_btSalvar = button("btSalvar", pixels(120, 1320, 1455, 495));
    m_btSalvar->setToolTip(QStringLiteral("Salvar Log txt no Desktop"));
    m_btSite = button("btSite", pixels(120, 1920, 1455, 495));
    m_btSite->setToolTip(
        QStringLiteral("Envie o arquivo de log salvo para análise no site Ravelin"));
    // The journal's captures, under the site button.
    m_btCapturas = button("btCapturas", pixels(120, 2520, 1455, 495));
    // The button is shown only when the hook exists, and the click handler checks again before
    // calling it.
    m_btCapturas->setVisible(static_cast<bool>(m_hooks.showRecentCaptures));
    connect(m_btCapturas, &QPushButton::clicked, this, [this] {
        if (m_hooks.showRecentCaptures) m_hooks.showRecentCaptures();
    });

    auto zoomButton = [this](const char* name, const char* picture, const QRect& where) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(where);
        b->setIcon(Pictures::icon(QLatin1String(picture)));
        // The icon is 8 pixels smaller than the button in each direction, so it sits inside the
        // button's border.
        b->setIconSize(where.size() - QSize(8, 8));
        return b;
    };
    m_btZoomMais = zoomButton("btZoomMais", "zoom-in", pixels(120, 3480, 495, 495));
    m_btZoomMenos = zoomButton("btZoomMenos", "zoom-out", pixels(720, 3480, 495, 495));

    // Which capture this is, between the zoom buttons and the logo.
    m_lbCaptura = new QLabel(this);
    m_lbCaptura->setObjectName(QStringLiteral("lbCaptura"));
    m_lbCaptura->setGeometry(pixels(120, 4095, 1455, 2565));
    m_lbCaptura->setFont(buttonFont);
    m_lbCaptura->setWordWrap(true);
    m_lbCaptura->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_il1 = new ClickableLabel(this);
    m_il1->setObjectName(QStringLiteral("il1"));
    m_il1->setGeometry(pixels(120, 6780, 1500, 1500));
    m_il1->setPixmap(Pictures::pixmap(QStringLiteral("logo"), QSize(100, 100)));
    m_il1->setCursor(Qt::PointingHandCursor);

    // The view shows the session log's text itself, so the capture appears here as it grows. Its
    // first size comes from the initial m_fitted.
    m_txtConsole = new ConsoleView(m_session.log().text(), this);
    m_txtConsole->setObjectName(QStringLiteral("txtConsole"));
    m_txtConsole->setGeometry(pixels(ConsoleLayout::kConsoleLeft, ConsoleLayout::kConsoleTop,
                                     m_fitted.consoleWidth, m_fitted.consoleHeight));
    QPalette colours = m_txtConsole->palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, QColor(0, 255, 0));
    m_txtConsole->setPalette(colours);
    m_txtConsole->setFont(Pictures::verdana(kDesignFontPoints));
    // A frame that lights up while the console has the keyboard.
    m_txtConsole->setStyleSheet(
        QStringLiteral("#txtConsole { border: 2px solid #2a2a2a; }"
                       "#txtConsole:focus { border: 2px solid #4fc3f7; }"));

    m_pictureYoutube = new QLabel(this);
    m_pictureYoutube->setObjectName(QStringLiteral("PictureYoutube"));
    m_pictureYoutube->setGeometry(pixels(m_fitted.videoLeft, m_fitted.videoTop, 4815, 495));
    m_pictureYoutube->setPixmap(
        Pictures::pixmap(QStringLiteral("video"), m_pictureYoutube->size()));
    m_pictureYoutube->hide();
    // The label and the link are children of the video picture, so they move and hide with it.
    m_lbYoutube = new QLabel(m_pictureYoutube);
    m_lbYoutube->setObjectName(QStringLiteral("lbYoutube"));
    m_lbYoutube->move(0, px(100));
    m_lbLinkBotao = new ClickableLabel(m_pictureYoutube);
    m_lbLinkBotao->setObjectName(QStringLiteral("lbLinkBotao"));
    m_lbLinkBotao->setGeometry(pixels(50, 70, 4680, 300));
    m_lbLinkBotao->setAttribute(Qt::WA_TranslucentBackground);
    m_lbLinkBotao->setCursor(Qt::PointingHandCursor);

    connect(m_btReset, &QPushButton::clicked, this, &ConsoleWindow::onResetClicked);
    connect(m_btLimpar, &QPushButton::clicked, this, &ConsoleWindow::clearCapture);
    connect(m_btSalvar, &QPushButton::clicked, this, &ConsoleWindow::saveCapture);
    connect(m_btSite, &QPushButton::clicked, this, &ConsoleWindow::openAnalysisSite);
    connect(m_btZoomMais, &QToolButton::clicked, this, &ConsoleWindow::zoomIn);
    connect(m_btZoomMenos, &QToolButton::clicked, this, &ConsoleWindow::zoomOut);
    connect(m_il1, &ClickableLabel::clicked, this, &ConsoleWindow::openProductSite);
    connect(m_lbLinkBotao, &ClickableLabel::clicked, this, &ConsoleWindow::openVideo);
    connect(m_lbLinkBotao, &ClickableLabel::pressed, this, &ConsoleWindow::videoLinkPressed);
    connect(m_lbLinkBotao, &ClickableLabel::released, this, &ConsoleWindow::videoLinkReleased);

    // The faults panel, its splitter and its toggle button exist only when a fault feed is given.
    // The code below checks m_faultsPanel, m_splitter or m_btFalhas before using them.
    if (m_hooks.faults) {
        // Events and possible faults beside the console; they can be hidden.
        m_faultsPanel = new FaultsPanel(m_program, *m_hooks.faults, this);
        // Beside the console in a splitter: the user sets its width, kept for the next run.
        m_splitter = new QSplitter(Qt::Horizontal, this);
        m_splitter->setObjectName(QStringLiteral("splFalhas"));
        m_splitter->setChildrenCollapsible(false);
        // The splitter takes the console's place and then adopts it. The video picture is raised
        // because the splitter, created later, would otherwise cover it.
        m_splitter->setGeometry(m_txtConsole->geometry());
        m_splitter->addWidget(m_txtConsole);
        m_splitter->addWidget(m_faultsPanel);
        // When the window grows, only the console takes the extra width; the panel keeps its own.
        m_splitter->setStretchFactor(0, 1);
        m_splitter->setStretchFactor(1, 0);
        m_pictureYoutube->raise();
        // Each drag of the handle stores the panel's width, which placeConsoleAndPanel reads back
        // on the next run.
        connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
            LayoutSettings(m_program.platform.folders)
                .setNumber(kPanelWidthKey, m_faultsPanel->width());
        });
        connect(m_faultsPanel, &FaultsPanel::lineChosen, m_txtConsole,
                &ConsoleView::showMarkedLine);
        connect(m_faultsPanel, &FaultsPanel::copyReportRequested, this,
                &ConsoleWindow::copyFaultReport);
        connect(m_hooks.faults, &FaultLineFeed::eventsChanged, this,
                &ConsoleWindow::markFaultLines);
        m_btFalhas = new QToolButton(this);
        m_btFalhas->setObjectName(QStringLiteral("btFalhas"));
        m_btFalhas->setCheckable(true);
        // The panel starts out visible, matching the checked button.
        m_btFalhas->setChecked(true);
        m_btFalhas->setGeometry(pixels(1320, 3480, 255, 495));
        m_btFalhas->setText(QStringLiteral("!"));
        connect(m_btFalhas, &QToolButton::clicked, this, &ConsoleWindow::toggleFaultsPanel);
        // Events already present when the window opens are marked at once, not just on the next
        // eventsChanged.
        markFaultLines();
    }
    connect(m_txtConsole, &ConsoleView::copyRefused, this, [this] {
        m_program.platform.dialogs.messageBox(m_program.TextFor(QStringLiteral("CopiaGrande")),
                                              MessageKind::Information,
                                              m_program.TextFor(QStringLiteral("Salvar")));
    });
    connect(&m_session, &CaptureSession::stateChanged, this, &ConsoleWindow::showConnection);
    connect(&m_session, &CaptureSession::reconnectingChanged, this, [this](bool reconnecting) {
        // When reconnecting begins, the caption follows the session state. When it ends without a
        // connection, the caption returns to Iniciar, and no waiting block is added.
        if (reconnecting)
            showResetCaption();
        else if (!m_session.isConnected())
            showConnection(false);
    });
    // The device's first bytes replace the usage text, and the video panel goes.
    connect(&m_session.log(), &CaptureLog::introReplaced, m_pictureYoutube, &QWidget::hide);

    // Load.
    m_loadGeometry = ConsoleLayout::loadGeometryPixels(mainWindowOuterSize);
    // The first size comes from the main window's outer size. It is clamped to the available area
    // only in showEvent, once that area is known.
    resize(m_loadGeometry.size());
    applyTexts();
    // A session that is already connected relabels the button and adds the waiting block to the
    // intro.
    if (m_session.isConnected()) showConnection(true);
}

ConsoleWindow::~ConsoleWindow() = default;

void ConsoleWindow::applyTexts()
{
    m_btSalvar->setText(m_program.TextFor(QStringLiteral("Salvar")) + QStringLiteral(" txt"));
    m_btLimpar->setText(m_program.TextFor(QStringLiteral("Limpar")));
    m_btSite->setText(m_program.TextFor(QStringLiteral("AnalisarOnline")));
    m_btZoomMais->setAccessibleName(m_program.TextFor(QStringLiteral("AcessZoomMais")));
    m_btZoomMenos->setAccessibleName(m_program.TextFor(QStringLiteral("AcessZoomMenos")));
    m_il1->setAccessibleName(m_program.TextFor(QStringLiteral("AcessSiteProduto")));
    m_txtConsole->setAccessibleName(m_program.TextFor(QStringLiteral("AcessConsole")));
    // The view reads its own words through the program's catalogue, so a language change reaches
    // its mark and find bar as well.
    m_txtConsole->setTextSource([this](const QString& key) { return m_program.TextFor(key); });
    m_btCapturas->setText(m_program.TextFor(QStringLiteral("Capturas")));
    // A shared action gives the button its tooltip.
    if (m_btFalhas && !m_actionsShared)
        m_btFalhas->setToolTip(m_program.TextFor(QStringLiteral("PossiveisFalhas")));
    if (m_faultsPanel) m_faultsPanel->refresh();
    // A capture the session holds is shown again; only an empty one gets the usage text.
    CaptureLog& log = m_session.log();
    // Once the device has sent anything, the capture stays as it is, and neither the intro nor the
    // video panel comes back.
    if (log.hasDeviceBytes()) return;
    log.showIntro(m_program.TextFor(QStringLiteral("InfoUsoConsole")));
    // The video panel is shown only when link 3 is set.
    if (m_program.state.link(3).isEmpty()) return;
    m_pictureYoutube->show();
    m_lbYoutube->setText(m_program.TextFor(QStringLiteral("InfoUsoVideo")));
    m_lbYoutube->adjustSize();
}

void ConsoleWindow::shareActions(const CommandActions& actions)
{
    m_actionsShared = true;
    const std::pair<QAbstractButton*, Command> buttons[] = {
        {m_btReset, Command::Connect},    {m_btLimpar, Command::Clear},
        {m_btSalvar, Command::SaveText},  {m_btSite, Command::AnalyzeOnline},
        {m_btZoomMais, Command::ZoomIn},  {m_btZoomMenos, Command::ZoomOut},
        {m_btCapturas, Command::Captures}};
    // Each button is handed to the action for its command through CommandActions::drive.
    for (const auto& [button, command] : buttons)
        CommandActions::drive(button, actions.action(command));
    if (m_btFalhas) {
        // The button's own tooltip is cleared so that the action's tooltip is used.
        m_btFalhas->setToolTip(QString());
        CommandActions::drive(m_btFalhas, actions.action(Command::FaultsPanel));
        // A console opened again shows the panel as it was left.
        toggleFaultsPanel();
    }
}

void ConsoleWindow::setCaptureCaption(const QString& caption)
{
    m_lbCaptura->setText(caption);
    // The tooltip repeats the caption, because applyFitted may shrink the label's height below its
    // text.
    m_lbCaptura->setToolTip(caption);
}

void ConsoleWindow::showWaitingBlock()
{
    const QString usage = m_program.TextFor(QStringLiteral("InfoUsoConsole"));
    CaptureLog& log = m_session.log();
    // The block is added only while the intro is shown and still holds the usage text in the
    // current language. Text the device replaced, or an intro in another language, is left alone.
    if (!log.introShown() || !log.text().contains(usage)) return;
    const QString crlf = QStringLiteral("\r\n");
    log.appendToIntro(crlf + crlf + m_program.TextFor(QStringLiteral("AguardandoDevice")) + crlf +
                      crlf + TextCatalog::separatorLine());
}

void ConsoleWindow::showConnection(bool connected)
{
    // From now on a language change relabels this button too (see changeEvent).
    m_resetCaptionSet = true;
    m_btReset->setText(
        m_program.TextFor(connected ? QStringLiteral("Parar") : QStringLiteral("Iniciar")));
    if (connected) showWaitingBlock();
}

void ConsoleWindow::showResetCaption()
{
    // Trying to get a pulled adapter back counts as connected: the button stops it.
    const bool lineWanted = m_session.state() != CaptureSession::State::Disconnected;
    m_resetCaptionSet = true;
    m_btReset->setText(
        m_program.TextFor(lineWanted ? QStringLiteral("Parar") : QStringLiteral("Iniciar")));
}

void ConsoleWindow::changeEvent(QEvent* event)
{
    // A new language relabels the window in place; the capture goes on untouched.
    if (event->type() == QEvent::LanguageChange && !m_unloaded) {
        applyTexts();
        // Until the line first opens the button keeps its design caption.
        if (m_resetCaptionSet) showResetCaption();
        // In a new language the intro is rebuilt without the waiting block, so the block is added
        // again when connected.
        if (m_session.isConnected()) showWaitingBlock();
    }
    QWidget::changeEvent(event);
}

void ConsoleWindow::onResetClicked()
{
    if (m_hooks.toggleConnection) m_hooks.toggleConnection();
}

void ConsoleWindow::clearCapture()
{
    m_session.clear();
    m_pictureYoutube->hide();
}

void ConsoleWindow::saveCapture()
{
    if (m_hooks.save) m_hooks.save();
}

void ConsoleWindow::openLink(int n)
{
    // The link text comes from the program's state; when the hook is missing, nothing is opened.
    if (m_hooks.openLink) m_hooks.openLink(m_program.state.link(n));
}

void ConsoleWindow::openAnalysisSite() { openLink(15); }
void ConsoleWindow::openProductSite() { openLink(2); }
void ConsoleWindow::openVideo() { openLink(3); }

void ConsoleWindow::videoLinkPressed()
{
    // The link is framed while the mouse is pressed on it and unframed on release, as feedback for
    // the press.
    m_lbLinkBotao->setFrameStyle(QFrame::Box | QFrame::Plain);
}

void ConsoleWindow::videoLinkReleased() { m_lbLinkBotao->setFrameStyle(QFrame::NoFrame); }

void ConsoleWindow::zoom(double step)
{
    // A size the text box cannot take is ignored, as the font stays as it was.
    const double size = m_txtConsole->font().pointSizeF() + step;
    // The negated test also rejects NaN. For example, a 1 pt font zoomed out gives 0, which is
    // ignored. A font sized in pixels reports -1 points, so both steps give 0 or less and are
    // ignored too.
    if (!(size > 0.0)) return;
    QFont font = m_txtConsole->font();
    font.setPointSizeF(size);
    m_txtConsole->setFont(font);
}

void ConsoleWindow::zoomIn() { zoom(+1.0); }
void ConsoleWindow::zoomOut() { zoom(-1.0); }

QWidget* ConsoleWindow::frame()
{
    // Inside an MDI area the subwindow is what gets placed and measured, not this widget.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

void ConsoleWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is placed on its first show only, so later shows keep where the user moved it.
    if (m_placed) return;
    m_placed = true;
    QWidget* outer = frame();
    // The whole window stays within the main window's client area, scroll bars
    // and title bar included, however small the screen.
    QSize area;
    // The area is the MDI viewport, or the parent's size when the window is embedded elsewhere. A
    // top-level window passes an empty size to clampedToArea.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(outer); sub && sub->mdiArea())
        area = sub->mdiArea()->viewport()->size();
    else if (outer != this || !isWindow())
        area = outer->parentWidget() ? outer->parentWidget()->size() : QSize();
    m_placedGeometry = ConsoleLayout::clampedToArea(m_loadGeometry, area);
    // A top-level window is only resized, and its position is left to the window system; a framed
    // one gets the whole clamped geometry.
    if (outer == this && isWindow())
        resize(m_placedGeometry.size());
    else
        outer->setGeometry(m_placedGeometry);
    // keepWithin is handed both the subwindow and the MDI area's viewport.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(outer); sub && sub->mdiArea())
        ConsoleLayout::keepWithin(sub, sub->mdiArea()->viewport());
}

void ConsoleWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToOuterSize();
}

void ConsoleWindow::fitToOuterSize()
{
    const QWidget* outer = frame();
    // For a top-level window the size includes the window's own frame, so the fit matches the
    // outer size that the design describes.
    const QSize size = outer == this ? frameGeometry().size() : outer->size();
    // The fit is computed from the previous m_fitted and the new outer size in twips.
    m_fitted = ConsoleLayout::resized(m_fitted, twips(size.width()), twips(size.height()));
    applyFitted();
}

void ConsoleWindow::toggleFaultsPanel()
{
    if (!m_faultsPanel) return;
    // Showing or hiding the panel refits, so the console takes or gives back the panel's width.
    m_faultsPanel->setVisible(m_btFalhas->isChecked());
    applyFitted();
}

void ConsoleWindow::copyFaultReport()
{
    if (!m_hooks.faults) return;
    // The report is built from the fault feed, the program's texts and its current language.
    QGuiApplication::clipboard()->setText(
        faultReport(*m_hooks.faults, m_program.texts, m_program.state.languageId));
}

void ConsoleWindow::markFaultLines()
{
    // Events only grow while the capture goes on: only their new lines are added.
    // Anything else (a recheck, a reset) marks them all again.
    const std::vector<FaultEvent>& events = m_hooks.faults->events();
    // m_markedPerEvent holds, for each event already marked, its rule and how many of its lines
    // were marked. The events count as grown only if every recorded event still has the same rule
    // and at least as many lines.
    bool grown = events.size() >= m_markedPerEvent.size();
    for (std::size_t e = 0; grown && e < m_markedPerEvent.size(); ++e) {
        grown = events[e].rule == m_markedPerEvent[e].first &&
                events[e].lines.size() >= m_markedPerEvent[e].second;
    }
    if (!grown) {
        m_markedPerEvent.clear();
        // When the events did not just grow, every mark is cleared and all lines are marked again
        // below.
        m_txtConsole->setMarkedLines({});
    }
    QList<qint64> added;
    for (std::size_t e = 0; e < events.size(); ++e) {
        if (e == m_markedPerEvent.size()) m_markedPerEvent.emplace_back(events[e].rule, 0);
        const QList<qint64>& lines = events[e].lines;
        // Only the lines past the recorded count are added. For example, if A was recorded with 2
        // lines and the events are now A with 3 lines and a new B with 1, A's third line and B's
        // line are added, and the record becomes (A,3),(B,1).
        added.append(lines.mid(m_markedPerEvent[e].second));
        m_markedPerEvent[e].second = lines.size();
    }
    if (!added.isEmpty()) m_txtConsole->addMarkedLines(added);
}

void ConsoleWindow::placeConsoleAndPanel(const QSize& area)
{
    if (!m_splitter) {
        m_txtConsole->resize(area);
        return;
    }
    m_splitter->resize(area);
    // The panel's width is set once only. If the area is empty or the panel is hidden, this waits
    // for a later call, and after that the user's splitter sizes are kept.
    if (m_panelWidthSet || area.width() <= 0 || !m_faultsPanel->isVisibleTo(this)) return;
    // The panel takes the right of the console's place: the width the user left it
    // at, else about a third; the console keeps at least half.
    m_panelWidthSet = true;
    const int most = area.width() / 2;
    // Example: an area 1000 pixels wide gives most = 500 and fallback = min(max(300, 240), 500) =
    // 300. A stored width of 700 is cut to 500, and the console gets 1000 - 500 minus the handle's
    // width.
    const int fallback = std::min(std::max(area.width() * 3 / 10, 240), most);
    const int width = std::min(
        LayoutSettings(m_program.platform.folders).number(kPanelWidthKey).value_or(fallback), most);
    // The panel never gets less than 80 pixels, even when half the area is less. For example, an
    // area 120 wide gives most = 60, but the panel gets 80.
    m_splitter->setSizes({area.width() - width - m_splitter->handleWidth(), std::max(width, 80)});
}

void ConsoleWindow::applyFitted()
{
    placeConsoleAndPanel(QSize(px(m_fitted.consoleWidth), px(m_fitted.consoleHeight)));
    m_il1->move(m_il1->x(), px(m_fitted.logoTop));
    // The caption gives way to the logo when the window is short.
    m_lbCaptura->resize(m_lbCaptura->width(), std::max(0, m_il1->y() - m_lbCaptura->y() - px(60)));
    m_pictureYoutube->move(px(m_fitted.videoLeft), px(m_fitted.videoTop));
}

void ConsoleWindow::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        // An open line closes with the console; the capture stays with the session.
        if (m_session.state() != CaptureSession::State::Disconnected && m_hooks.toggleConnection)
            m_hooks.toggleConnection();
        // An unloaded console follows the session no more, even before it is deleted.
        disconnect(&m_session, nullptr, this, nullptr);
        disconnect(&m_session.log(), nullptr, m_pictureYoutube, nullptr);
        Q_EMIT unloaded();
    }
    // The close is always accepted; unloading happens on the first close only.
    event->accept();
}

}  // namespace qv
