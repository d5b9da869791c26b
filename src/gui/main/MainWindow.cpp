#include "main/MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/CaptureSession.h"
#include "capture/LogFile.h"
#include "console/ConsoleWindow.h"
#include "dialogs/AboutWindow.h"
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

QRect rectTw(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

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

MainWindow::MainWindow(Program& program, CaptureSession& session, QWidget* parent)
    : QMainWindow(parent), m_program(program), m_session(session)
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
    m_mdi->viewport()->installEventFilter(this);
    m_logo = Pictures::pixmap(QStringLiteral("logo"), QSize(px(kLogoWidth), px(kLogoHeight)));

    auto* status = new QWidget(central);
    status->setObjectName(QStringLiteral("Picture1"));
    status->setFixedHeight(px(kStatusHeight));
    buildStatusStrip(status);

    column->addWidget(toolbar);
    column->addWidget(m_mdi, 1);
    column->addWidget(status);
    setCentralWidget(central);
    resize(px(kClientWidth), px(kClientHeight));

    m_connection = new ConnectionControl(m_program, m_session, *this);
    m_connection->setParent(this);
    m_program.messages.setPortName(m_connection->portNameSource());
    m_saver = new CaptureSaver(m_program.platform.dialogs, m_program.texts, this);
    m_imgAtualizarPortas->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // The port messages read this window's port list; it is going away.
    m_program.messages.setPortName({});
}

void MainWindow::buildToolbar(QWidget* strip)
{
    // Buttons 16 and 15 are bare panels behind the port panel and right of the last button.
    for (const auto& [button, geometry] :
         {std::pair{ToolbarButton::LeftPanel, rectTw(-255, 0, 3870, 1215)},
          std::pair{ToolbarButton::RightPanel, rectTw(10200, 0, 59715, 1215)}}) {
        auto* panel = placed<QToolButton>(strip, "Botoes", geometry);
        panel->setProperty("index", static_cast<int>(button));
        panel->setAutoRaise(true);
        panel->setFocusPolicy(Qt::NoFocus);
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
    m_cbPortas->setEditable(true);
    m_cbPortas->setInsertPolicy(QComboBox::NoInsert);
    m_cbPortas->setFont(Pictures::verdana(8.25));
    m_imgAtualizarPortas =
        placed<QLabel>(m_framePorta, "imgAtualizarPortas", rectTw(3015, 240, 240, 240));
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
        button->setText(d.caption ? QString::fromUtf8(d.caption) : m_program.settings.analysisSite);
        button->setIcon(Pictures::icon(QString::fromLatin1(d.picture)));
        button->setIconSize(QSize(40, 40));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral(
            "QToolButton { color: #e8edf2; border: none; border-radius: 6px; padding: 2px; }"
            "QToolButton:hover { background: #26313b; }"
            "QToolButton:pressed { background: #33414e; }"));
        connect(button, &QToolButton::clicked, this,
                [this, which = d.button] { onToolbarButton(which); });
        m_buttons.insert(d.button, button);
    }

    // The site's address is long for a toolbar button: a smaller font, down to a floor,
    // keeps it readable in full.
    QToolButton* site = m_buttons.value(ToolbarButton::AnalysisSite);
    site->setToolTip(site->text());
    QFont siteFont = site->font();
    const int room = site->width() - 8;
    while (siteFont.pointSizeF() > 6.0 &&
           QFontMetrics(siteFont).horizontalAdvance(site->text()) > room)
        siteFont.setPointSizeF(siteFont.pointSizeF() - 0.25);
    site->setStyleSheet(
        site->styleSheet() +
        QStringLiteral("QToolButton { font-size: %1pt; }").arg(siteFont.pointSizeF()));

    auto* side = placed<QLabel>(strip, "PictureDizidovVoravo", rectTw(12240, 660, 855, 495));
    side->setPixmap(Pictures::pixmap(QStringLiteral("side-picture"), side->size()));

    // Stacking: the bare panels at the bottom.
    m_buttons.value(ToolbarButton::RightPanel)->lower();
    m_buttons.value(ToolbarButton::LeftPanel)->lower();
}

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

void MainWindow::fillModelList()
{
    for (const char* model : kModels) m_cbModelos->addItem(QString::fromUtf8(model));
    m_cbModelos->setCurrentIndex(-1);
    m_cbModelos->setEditText(QString());
}

QSize MainWindow::logoSize() { return QSize(px(kLogoWidth), px(kLogoHeight)); }

QPoint MainWindow::logoTopLeft() const
{
    const QSize area = m_mdi->viewport()->size();
    return QPoint((area.width() - logoSize().width()) / 2,
                  (area.height() - logoSize().height()) / 2);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The refresh picture: pressed look and "..." on press, plain on release, refill on click.
    if (watched == m_imgAtualizarPortas && (event->type() == QEvent::MouseButtonPress ||
                                            event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return true;
        if (event->type() == QEvent::MouseButtonPress) {
            m_connection->refreshPicturePressed();
        } else {
            m_connection->refreshPictureReleased();
            if (m_imgAtualizarPortas->rect().contains(mouse->position().toPoint()))
                m_connection->refreshPictureClicked();
        }
        return true;
    }
    // At every resize the client area gets a background of its own size with the
    // logo centred in it.
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        const QSize area = m_mdi->viewport()->size();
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
    load();
    show();
    // The console comes last, once the frame has its size; it may fail quietly.
    showConsole();
}

void MainWindow::load()
{
    AppState& state = m_program.state;
    setWindowTitle(QStringLiteral("Quillon Varda - v") + state.appVersion + QLatin1Char(' ') +
                   m_program.settings.analysisSite);
    // max.txt beside the program switches the start-up maximising off.
    const QString maxFile =
        m_program.platform.folders.settingsFolder() + QStringLiteral("/max.txt");
    if (!QFileInfo::exists(maxFile)) setWindowState(windowState() | Qt::WindowMaximized);
    retranslate();
    m_connection->listSerialPorts();
    fillModelList();

    m_links = new LinkRefresher(m_program, this);
    connect(m_links, &LinkRefresher::linksLoaded, this,
            [this] { m_lbDataPanic->setText(QStringLiteral("Online")); });
    m_links->start();

    m_portWatcher = new PortWatcher(m_program.platform.serial, this);
    connect(m_portWatcher, &PortWatcher::portsChanged, this,
            &MainWindow::refreshPortsKeepingChoice);
    m_portWatcher->start();
}

void MainWindow::refreshPortsKeepingChoice()
{
    const QString before = portEditText();
    m_connection->listSerialPorts();
    QStringList entries;
    for (int i = 0; i < m_cbPortas->count(); ++i) entries.append(m_cbPortas->itemText(i));
    const QString keep = choiceToKeep(before, entries, platformPortNaming(),
                                      [](const QString& path) { return QFileInfo::exists(path); });
    if (keep.isEmpty()) return;
    const int index = entries.indexOf(keep);
    if (index >= 0)
        m_cbPortas->setCurrentIndex(index);
    else
        m_cbPortas->setEditText(keep);
}

void MainWindow::retranslate()
{
    m_lbFramePorta->setText(m_program.TextFor(QStringLiteral("Porta COM")));
    m_cbPortas->setToolTip(
        m_program.TextFor(QStringLiteral("Porta COM de comunicação com o dispositivo")));
    m_lbModelo->setText(m_program.TextFor(QStringLiteral("Modelo")));
    m_buttons.value(ToolbarButton::Connect)
        ->setText(m_program.TextFor(m_session.isConnected() ? QStringLiteral("Desconectar")
                                                            : QStringLiteral("Conectar")));
    m_buttons.value(ToolbarButton::About)->setText(m_program.TextFor(QStringLiteral("Sobre")));
    m_buttons.value(ToolbarButton::Language)->setText(QStringLiteral("Idioma\r\nLanguage"));
    m_st2->setText(m_program.TextFor(QStringLiteral("VersaoBeta")));
}

void MainWindow::onToolbarButton(ToolbarButton button)
{
    if (!CheckClockDay(m_program)) return;
    switch (button) {
        case ToolbarButton::About:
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
    if (selected < 0) m_cbPortas->setEditText(QString());
}

void MainWindow::focusPortList() { m_cbPortas->setFocus(); }

void MainWindow::setRefreshPictureBorder(bool pressed)
{
    m_imgAtualizarPortas->setFrameShape(pressed ? QFrame::Box : QFrame::NoFrame);
}

void MainWindow::setConnectCaption(const QString& caption)
{
    m_buttons.value(ToolbarButton::Connect)->setText(caption);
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
        auto* console =
            new ConsoleWindow(m_program, m_session, std::move(hooks), mainWindowOuterSize());
        QMdiSubWindow* sub = m_mdi->addSubWindow(console);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(windowIcon());
        m_console = console;
        // Unloaded means gone at once for everyone asking, even before Qt deletes it.
        connect(console, &ConsoleWindow::unloaded, this, [this] { m_console = nullptr; });
    }
    m_console->parentWidget()->show();
    m_console->show();
    m_mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(m_console->parentWidget()));
}

void MainWindow::saveCapture()
{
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
    if (m_console) m_console->parentWidget()->close();
}

void MainWindow::enableLinkTimer()
{
    if (m_links) m_links->enable();
}

QSize MainWindow::mainWindowOuterSize() const { return frameGeometry().size(); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The console child unloads first (it disconnects an open line); a save
    // still being written is finished; then the program ends at once.
    m_mdi->closeAllSubWindows();
    m_session.disconnectLine();
    m_saver->wait();
    event->accept();
    m_program.platform.terminator.endProgram(0);
}

}  // namespace qv
