/*
 * Builds a fixed-size white about window from absolutely placed labels and pictures. It holds name
 * and version texts, a clickable logo, banner, social row and video picture, and a group box with
 * notices and the result of a component check. Each picture click calls open with a link number,
 * which reads the current link from the program state and passes it to the OpenLink callback. load
 * positions the window beside the main window, applies the texts and shows the component state.
 * applyTexts runs again on each language change, and it also makes the clickable labels keyboard
 * links in a fixed Tab order.
 */
#include "dialogs/AboutWindow.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>

#include "dialogs/ClickableLabel.h"
#include "dialogs/ComponentCheck.h"
#include "dialogs/Placement.h"
#include "main/Twips.h"
#include "pictures/Pictures.h"
#include "system/Program.h"

namespace qv {

namespace {

// Links the pictures open, by their number in the link list.
constexpr int kLinkSite = 2;
constexpr int kLinkSocial = 11;
constexpr int kLinkVideos = 12;

// Shown as the social row's text and reused as that link's accessible name.
const char* const kHandle = "@ p e l l m a r k . t e c h";

// Plain-text format means the strings are never read as rich text; the colour goes into the
// WindowText role of the label's own palette.
QLabel* textLabel(QWidget* parent, const char* name, const QRect& geometry, const QFont& font,
                  const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    // Weight set explicitly, so that the bold frame title does not make the frame's texts bold.
    QFont own(font);
    own.setBold(font.bold());
    label->setFont(own);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// One template serves both plain and clickable labels; the pixmap is requested at the rectangle's
// size.
template <typename Label>
Label* picture(QWidget* parent, const char* name, const QString& pictureName, const QRect& geometry)
{
    auto* label = new Label(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setPixmap(Pictures::pixmap(pictureName, geometry.size()));
    return label;
}

// Takes the font by value and returns a bold copy, leaving the caller's font unchanged.
QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

}  // namespace

// When componentFiles is given, it replaces the system's files in the component check. Otherwise a
// local SystemComponentFiles is used, which lives only until the constructor returns.
AboutWindow::AboutWindow(const Program& program, const QString& title, OpenLink openLink,
                         const QSize& mainWindowOuterSize, QWidget* parent,
                         const ComponentFiles* componentFiles)
    : QWidget(parent, Qt::Window), m_program(program), m_openLink(std::move(openLink))
{
    setObjectName(QStringLiteral("Sobre"));
    // Closing destroys the window, so a caller's pointer to it is no longer valid after close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Gives a title bar with only a close button, plus the Windows fixed-size dialog hint.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(Pictures::icon(QStringLiteral("icon")));
    setFixedSize(px(5715), px(5205));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    const QColor ink(0x1b, 0x33, 0x44);
    const QColor muted(0x5f, 0x70, 0x7d);

    // Name, version and maker, beside the logo.
    auto* name = textLabel(this, "Label1", QRect(16, 14, 246, 30), bold(Pictures::tahoma(15)), ink);
    name->setText(QStringLiteral("Quillon Varda"));
    m_lbVersao = textLabel(this, "lbVersao", QRect(17, 46, 246, 18), Pictures::tahoma(9), muted);
    m_lbDes = textLabel(this, "lbDes", QRect(17, 74, 246, 16), Pictures::tahoma(8.25), muted);
    auto* maker =
        textLabel(this, "Label4", QRect(17, 90, 246, 22), bold(Pictures::tahoma(11)), ink);
    maker->setText(QStringLiteral("Pellmark"));

    auto* logo = picture<ClickableLabel>(this, "Image2", QStringLiteral("logo"),
                                         QRect(px(4020), px(285), px(1500), px(1500)));
    connect(logo, &ClickableLabel::clicked, this, &AboutWindow::Image2_Click);
    auto* banner = picture<ClickableLabel>(this, "Image3", QStringLiteral("banner"),
                                           QRect(px(0), px(2040), px(5745), px(885)));
    connect(banner, &ClickableLabel::clicked, this, &AboutWindow::Image3_Click);

    // The social-page row: pill, mark and handle, with one click area laid over all three.
    const QRect socialRow(px(240), px(3000), px(3495), px(375));
    picture<QLabel>(this, "Image11", QStringLiteral("social-frame"), socialRow);
    picture<QLabel>(this, "Image4", QStringLiteral("social"),
                    QRect(socialRow.left() + 3, socialRow.top() + 2, 21, 21));
    auto* handle = textLabel(
        this, "Label9",
        QRect(socialRow.left() + 30, socialRow.top(), socialRow.width() - 36, socialRow.height()),
        bold(Pictures::tahoma(8.25)), QColor(0x5b, 0x3f, 0xc4));
    handle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    handle->setText(QString::fromUtf8(kHandle));
    auto* linkIns = new ClickableLabel(this);
    linkIns->setObjectName(QStringLiteral("linkIns"));
    linkIns->setGeometry(socialRow);
    linkIns->setToolTip(QStringLiteral("Abrir / Open Instagram"));
    connect(linkIns, &ClickableLabel::clicked, this, &AboutWindow::openSocialLink);

    auto* videos = picture<ClickableLabel>(this, "LYou", QStringLiteral("video-site"),
                                           QRect(px(4200), px(3000), px(1350), px(300)));
    connect(videos, &ClickableLabel::clicked, this, &AboutWindow::LYou_Click);

    // Additional information: the notices and the component's state.
    m_frameAdd = new QGroupBox(this);
    m_frameAdd->setObjectName(QStringLiteral("FrameAdd"));
    m_frameAdd->setGeometry(px(120), px(3510), px(5475), px(1575));
    m_frameAdd->setFont(bold(Pictures::tahoma(8.25)));
    // The disclaimer wraps within its box, and applyTexts fills it with two texts joined by a line
    // break.
    m_lblDisclaimer =
        textLabel(m_frameAdd, "lblDisclaimer", QRect(10, 22, 345, 44), Pictures::tahoma(8), muted);
    m_lblDisclaimer->setWordWrap(true);
    m_lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ok = picture<QLabel>(m_frameAdd, "ok", QStringLiteral("ok-mark"), QRect(10, 76, 16, 16));
    m_ok->setProperty("index", 3);
    m_no = picture<QLabel>(m_frameAdd, "no", QStringLiteral("no-mark"), QRect(30, 76, 16, 16));
    m_no->setProperty("index", 3);
    m_lbOCX =
        textLabel(m_frameAdd, "lbOCX", QRect(34, 74, 320, 20), bold(Pictures::tahoma(8.25)), ink);
    m_lbOCX->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    const SystemComponentFiles systemFiles;
    load(title, mainWindowOuterSize, componentFiles ? *componentFiles : systemFiles);
    makeSideWindow(this);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::load(const QString& title, const QSize& mainWindowOuterSize,
                       const ComponentFiles& componentFiles)
{
    // The position is derived from the main window's outer size, this window's frame size and
    // kAboutWindowRaise, before any text is set.
    move(placeAgainstMainWindow(mainWindowOuterSize, frameGeometry().size(), kAboutWindowRaise));
    applyTexts();
    setWindowTitle(title);

    const ComponentState component = checkComponent(componentFiles, ComponentRule::forThisSystem());
    m_lbOCX->setText(component.text);
    m_ok->setVisible(component.okVisible);
    m_no->setVisible(component.noVisible);
    // The text follows whichever mark is left; with both marks shown there is no text.
    if (!component.okVisible) m_no->move(m_ok->pos());
}

void AboutWindow::applyTexts()
{
    // Reads as the translated word, a space, the app version and BETA.
    m_lbVersao->setText(m_program.TextFor(QStringLiteral("Versão")) + QLatin1Char(' ') +
                        m_program.state.appVersion + QStringLiteral(" BETA"));
    m_lbDes->setText(m_program.TextFor(QStringLiteral("Desenvolvido por")));
    m_lblDisclaimer->setText(m_program.TextFor(QStringLiteral("Soft_Reg")) +
                             QStringLiteral("\r\n") +
                             m_program.TextFor(QStringLiteral("Autorais")));
    m_frameAdd->setTitle(m_program.TextFor(QStringLiteral("Informações adicionais")));
    // The links in Tab order, each named for the keyboard and the screen reader.
    const QString site = m_program.TextFor(QStringLiteral("AcessSiteProduto"));
    const struct {
        const char* name;
        QString accessibleName;
    } links[] = {{"Image2", site},
                 {"Image3", site},
                 {"linkIns", QString::fromUtf8(kHandle)},
                 {"LYou", m_program.TextFor(QStringLiteral("AcessVideos"))}};
    // Chains the Tab order in array order: logo, banner, social row, then videos. findChild finds
    // each label by object name, so every name here must match one set in the constructor.
    QWidget* previous = nullptr;
    for (const auto& link : links) {
        auto* label = findChild<ClickableLabel*>(QLatin1String(link.name));
        label->makeKeyboardLink(link.accessibleName);
        if (previous) setTabOrder(previous, label);
        previous = label;
    }
}

void AboutWindow::changeEvent(QEvent* event)
{
    // Relabels the window before passing the event to the base class.
    if (event->type() == QEvent::LanguageChange) applyTexts();
    QWidget::changeEvent(event);
}

// Showing, raising and activating brings the window to the front even when it is already open.
void AboutWindow::present()
{
    show();
    raise();
    activateWindow();
}

void AboutWindow::open(int linkNumber) const
{
    // Read at click time: the link list is refreshed while the window is open.
    if (m_openLink) m_openLink(m_program.state.link(linkNumber));
}

// The logo and the banner both open the site link.
void AboutWindow::Image2_Click() { open(kLinkSite); }
void AboutWindow::Image3_Click() { open(kLinkSite); }
void AboutWindow::LYou_Click() { open(kLinkVideos); }
void AboutWindow::openSocialLink() { open(kLinkSocial); }

}  // namespace qv
