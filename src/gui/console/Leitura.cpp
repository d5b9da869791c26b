/*
 * Builds the console window: push and zoom buttons, a logo, a black-and-green text view over a
 * ConsoleText model, and an optional video-link panel, all placed by converting layout values with
 * px. Clearing, saving and zooming are handled here, while reset and links go to the main window
 * through the ConsoleHooks callbacks; links are read by number from the program state. The
 * constructor marks the console open in the shared state. The first show places the outer window,
 * each resize refits the console, logo and video panel, and the first close calls conectar if the
 * line is open and clears the open flag.
 */
#include "console/Leitura.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "system/Program.h"
#include "main/Twips.h"
#include "console/ConsoleView.h"
#include "capture/LogSaver.h"
#include "i18n/TextCatalog.h"
#include "pictures/Pictures.h"

namespace qv {

namespace {

// Converts each of the four layout values with px to make a pixel rectangle.
QRect pixels(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace

// Emits pressed for the left button before the base class handles the event.
void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) Q_EMIT pressed();
    QLabel::mousePressEvent(event);
}

// released fires on every left-button release, but clicked fires only when the release lands
// inside the label, so dragging off cancels the click while still clearing the pressed look.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        Q_EMIT released();
        if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

Leitura::Leitura(Program& program, ConsoleHooks hooks, const QSize& mainWindowOuterSize,
                 QWidget* parent)
    : QWidget(parent), m_program(program), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("Leitura"));
    setWindowTitle(QStringLiteral("Quillon Varda"));
    setWindowIcon(Pictures::icon(QStringLiteral("icon")));

    // One font serves all four push buttons; the helper captures it by reference and is used only
    // inside the constructor.
    const QFont buttonFont = Pictures::tahoma(8.25);
    auto button = [this, &buttonFont](const char* name, const QRect& where) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFont(buttonFont);
        b->setGeometry(where);
        return b;
    };
    // Only the reset caption is set here; the other captions come from the language texts in
    // ApplyConsoleTexts.
    m_btReset = button("btReset", pixels(120, 120, 1455, 495));
    m_btReset->setText(QStringLiteral("Iniciar"));
    m_btLimpar = button("btLimpar", pixels(120, 720, 1455, 495));
    m_btSalvar = button("btSalvar", pixels(120, 1320, 1455, 495));
    m_btSalvar->setToolTip(QStringLiteral("Salvar Log txt no Desktop"));
    m_btSite = button("btSite", pixels(120, 1920, 1455, 495));
    m_btSite->setToolTip(
        QStringLiteral("Envie o arquivo de log salvo para análise no site Ravelin"));

    auto zoomButton = [this](const char* name, const char* picture, const QRect& where) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(where);
        b->setIcon(Pictures::icon(QLatin1String(picture)));
        // Making the icon 8 pixels smaller than the button in each direction leaves a margin
        // around it.
        b->setIconSize(where.size() - QSize(8, 8));
        return b;
    };
    m_btZoomMais = zoomButton("btZoomMais", "zoom-in", pixels(120, 3480, 495, 495));
    m_btZoomMenos = zoomButton("btZoomMenos", "zoom-out", pixels(720, 3480, 495, 495));

    m_il1 = new ClickLabel(this);
    m_il1->setObjectName(QStringLiteral("il1"));
    m_il1->setGeometry(pixels(120, 6780, 1500, 1500));
    m_il1->setPixmap(Pictures::pixmap(QStringLiteral("logo"), QSize(100, 100)));
    m_il1->setCursor(Qt::PointingHandCursor);

    // The view is created over m_model, so the model's text is what the console shows. Its first
    // size comes from m_fitted as it stands before any resize.
    m_txtConsole = createConsoleView(m_model, this);
    m_txtConsole->setObjectName(QStringLiteral("txtConsole"));
    m_txtConsole->setGeometry(pixels(ConsoleLayout::kConsoleLeft, ConsoleLayout::kConsoleTop,
                                     m_fitted.consoleWidth, m_fitted.consoleHeight));
    QPalette colours = m_txtConsole->palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, QColor(0, 255, 0));
    m_txtConsole->setPalette(colours);
    m_txtConsole->setFont(Pictures::verdana(kDesignFontPoints));

    // The video panel starts hidden and is shown only by ApplyConsoleTexts when link 3 is set. The
    // caption and the click area are its children, so hiding the panel hides them too.
    m_pictureYoutube = new QLabel(this);
    m_pictureYoutube->setObjectName(QStringLiteral("PictureYoutube"));
    m_pictureYoutube->setGeometry(pixels(m_fitted.videoLeft, m_fitted.videoTop, 4815, 495));
    m_pictureYoutube->setPixmap(
        Pictures::pixmap(QStringLiteral("video"), m_pictureYoutube->size()));
    m_pictureYoutube->hide();
    m_lbYoutube = new QLabel(m_pictureYoutube);
    m_lbYoutube->setObjectName(QStringLiteral("lbYoutube"));
    m_lbYoutube->move(0, px(100));
    m_lbLinkBotao = new ClickLabel(m_pictureYoutube);
    m_lbLinkBotao->setObjectName(QStringLiteral("lbLinkBotao"));
    m_lbLinkBotao->setGeometry(pixels(50, 70, 4680, 300));
    m_lbLinkBotao->setAttribute(Qt::WA_TranslucentBackground);
    m_lbLinkBotao->setCursor(Qt::PointingHandCursor);

    connect(m_btReset, &QPushButton::clicked, this, &Leitura::btReset_Click);
    connect(m_btLimpar, &QPushButton::clicked, this, &Leitura::btLimpar_Click);
    connect(m_btSalvar, &QPushButton::clicked, this, &Leitura::btSalvar_Click);
    connect(m_btSite, &QPushButton::clicked, this, &Leitura::btSite_Click);
    connect(m_btZoomMais, &QToolButton::clicked, this, &Leitura::btZoomMais_Click);
    connect(m_btZoomMenos, &QToolButton::clicked, this, &Leitura::btZoomMenos_Click);
    connect(m_il1, &ClickLabel::clicked, this, &Leitura::il1_Click);
    connect(m_lbLinkBotao, &ClickLabel::clicked, this, &Leitura::lbLinkBotao_Click);
    connect(m_lbLinkBotao, &ClickLabel::pressed, this, &Leitura::lbLinkBotao_MouseDown);
    connect(m_lbLinkBotao, &ClickLabel::released, this, &Leitura::lbLinkBotao_MouseUp);

    // Load.
    m_loadGeometry = ConsoleLayout::loadGeometryPixels(mainWindowOuterSize);
    // Only this widget is sized here; the outer window, the sub-window if there is one, is
    // positioned on the first show.
    resize(m_loadGeometry.size());
    // Marks the console open before the texts are applied; closeEvent or the destructor clears the
    // flag.
    m_program.state.consoleOpen = true;
    ApplyConsoleTexts();
    m_program.state.clearOnFirstData = true;
}

// Clears the open flag only if closeEvent has not already done so, which covers a window destroyed
// without being closed.
Leitura::~Leitura()
{
    if (!m_unloaded) m_program.state.consoleOpen = false;
}

// Sets the captions and puts the usage text into the model. When link 3 is empty it returns early,
// leaving the video panel as it was; otherwise it shows the panel and sizes the caption to its
// text.
void Leitura::ApplyConsoleTexts()
{
    m_btSalvar->setText(m_program.TextFor(QStringLiteral("Salvar")) + QStringLiteral(" txt"));
    m_btLimpar->setText(m_program.TextFor(QStringLiteral("Limpar")));
    m_model.setText(m_program.TextFor(QStringLiteral("InfoUsoConsole")));
    m_btSite->setText(m_program.TextFor(QStringLiteral("AnalisarOnline")));
    if (m_program.state.link(3).isEmpty()) return;
    m_pictureYoutube->show();
    m_lbYoutube->setText(m_program.TextFor(QStringLiteral("InfoUsoVideo")));
    m_lbYoutube->adjustSize();
}

// Appends only while the model still contains the usage text. The block is two line breaks, the
// waiting message, two more line breaks and a separator line.
void Leitura::AguardandoDispositivo()
{
    const QString usage = m_program.TextFor(QStringLiteral("InfoUsoConsole"));
    if (!m_model.contains(usage)) return;
    const QString crlf = QStringLiteral("\r\n");
    m_model.append(crlf + crlf + m_program.TextFor(QStringLiteral("AguardandoDevice")) + crlf +
                   crlf + TextCatalog::separatorLine());
}

void Leitura::appendReceived(const QString& text) { m_model.append(text); }

void Leitura::hideVideoPanel() { m_pictureYoutube->hide(); }

void Leitura::setResetCaption(const QString& caption) { m_btReset->setText(caption); }

// Forwards to the conectar hook when one was given; without a hook the button does nothing.
void Leitura::btReset_Click()
{
    if (m_hooks.conectar) m_hooks.conectar();
}

// Clearing also hides the video panel; afterwards only ApplyConsoleTexts shows it again.
void Leitura::btLimpar_Click()
{
    m_model.clear();
    m_pictureYoutube->hide();
}

// Saves the model's text, not what the view displays.
void Leitura::btSalvar_Click() { LogSaver::save(m_program, m_model.text()); }

// Looks the link up by number at click time and passes it to the hook; with no hook the click is
// ignored.
void Leitura::openLink(int n)
{
    if (m_hooks.openLink) m_hooks.openLink(m_program.state.link(n));
}

// 15, 2 and 3 are positions in the program state's link list.
void Leitura::btSite_Click() { openLink(15); }
void Leitura::il1_Click() { openLink(2); }
void Leitura::lbLinkBotao_Click() { openLink(3); }

// A box frame while the button is held gives the link a pressed look; the release handler removes
// it.
void Leitura::lbLinkBotao_MouseDown() { m_lbLinkBotao->setFrameStyle(QFrame::Box | QFrame::Plain); }

void Leitura::lbLinkBotao_MouseUp() { m_lbLinkBotao->setFrameStyle(QFrame::NoFrame); }

void Leitura::zoom(double step)
{
    // A size the text box cannot take is ignored, as the font stays as it was.
    const double size = m_txtConsole->font().pointSizeF() + step;
    // !(size > 0.0) also rejects NaN. Example: starting from 9 points, the smallest size that zoom
    // out can reach is 1, and one more step gives 0, which is ignored.
    if (!(size > 0.0)) return;
    QFont font = m_txtConsole->font();
    font.setPointSizeF(size);
    m_txtConsole->setFont(font);
}

void Leitura::btZoomMais_Click() { zoom(+1.0); }
void Leitura::btZoomMenos_Click() { zoom(-1.0); }

// Returns the widget that forms the on-screen window: the QMdiSubWindow parent when there is one,
// otherwise this widget.
QWidget* Leitura::frame()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

// Places the window on the first show only. A top-level widget gets just the load size and leaves
// its position to the window system; otherwise the outer widget gets the whole load rectangle.
void Leitura::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed) return;
    m_placed = true;
    QWidget* outer = frame();
    if (outer == this && isWindow())
        resize(m_loadGeometry.size());
    else
        outer->setGeometry(m_loadGeometry);
}

void Leitura::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToOuterSize();
}

// Uses the outer size, including the window frame when top-level, converts it with twips, and lets
// ConsoleLayout derive new fitted values from the previous ones before applying them.
void Leitura::fitToOuterSize()
{
    const QWidget* outer = frame();
    const QSize size = outer == this ? frameGeometry().size() : outer->size();
    m_fitted = ConsoleLayout::resized(m_fitted, twips(size.width()), twips(size.height()));
    applyFitted();
}

// Only the console's size, the logo's vertical position and the video panel's position follow the
// window; the logo keeps its x.
void Leitura::applyFitted()
{
    m_txtConsole->resize(px(m_fitted.consoleWidth), px(m_fitted.consoleHeight));
    m_il1->move(m_il1->x(), px(m_fitted.logoTop));
    m_pictureYoutube->move(px(m_fitted.videoLeft), px(m_fitted.videoTop));
}

// The unload steps run once even if close is requested again. If the isConnected hook reports true
// and conectar exists, conectar is called; then the open flag is cleared and unloaded is emitted.
// The close event is always accepted.
void Leitura::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        if (m_hooks.isConnected && m_hooks.isConnected() && m_hooks.conectar) m_hooks.conectar();
        m_program.state.consoleOpen = false;
        Q_EMIT unloaded();
    }
    event->accept();
}

}  // namespace qv
