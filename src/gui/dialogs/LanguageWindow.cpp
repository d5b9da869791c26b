/*
 * Builds the language window: three flag-and-button rows from kRows inside Frame1, with a green
 * rounded label behind the flags that marks the language in force. Construction places the window,
 * sets the texts and moves the marker, in that order. A button click stores the new language,
 * relabels this window and the host's windows, saves the choice and re-enables the link timer.
 * Sizes are given in twips and turned into pixels by px.
 */
#include "dialogs/LanguageWindow.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "dialogs/Placement.h"
#include "main/Twips.h"
#include "pictures/Pictures.h"
#include "system/Program.h"

namespace qv {

namespace {

// For some rows flagTop differs slightly from buttonTop, e.g. 380 against 360 for the first row.
struct LanguageRow {
    const char* key;    // caption key of the button
    const char* flag;   // picture name
    const char* image;  // name of the flag picture control
    int buttonTop;      // twips, within Frame1
    int flagTop;
};

// Index 0 is language 1.
constexpr LanguageRow kRows[] = {
    {"PORTUGUÊS", "flag-br", "Image1", 360, 380},
    {"INGLÊS", "flag-uk", "Image2", 840, 840},
    {"ESPANHOL", "flag-es", "Image3", 1320, 1340},
};

}  // namespace

LanguageWindow::LanguageWindow(Program& program, LanguageWindowHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_program(program), m_host(host)
{
    setObjectName(QStringLiteral("x_Idioma"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(Pictures::icon(QStringLiteral("icon")));
    setFixedSize(px(4545), px(2160));

    m_frame1 = new QGroupBox(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setGeometry(px(100), px(20), px(4335), px(2040));
    m_frame1->setFont(Pictures::tahoma(8.25));

    // Made before the flags so that it lies behind them.
    m_lbFundoIdioma = new QLabel(m_frame1);
    m_lbFundoIdioma->setObjectName(QStringLiteral("lbFundoIdioma"));
    // The marker starts at the first row's top; markCurrentLanguage later moves it only
    // vertically.
    m_lbFundoIdioma->setGeometry(px(435), px(kRows[0].buttonTop), px(810), px(475));
    m_lbFundoIdioma->setStyleSheet(
        QStringLiteral("QLabel#lbFundoIdioma { background: #d9f6e5; border: 1px solid #2fbf6c;"
                       " border-radius: 8px; }"));

    for (int i = 0; i < 3; ++i) {
        const LanguageRow& row = kRows[i];
        auto* flag = new QLabel(m_frame1);
        flag->setObjectName(QLatin1String(row.image));
        flag->setGeometry(px(600), px(row.flagTop), px(450), px(450));
        flag->setPixmap(Pictures::pixmap(QLatin1String(row.flag), flag->size()));

        auto* button = new QPushButton(m_frame1);
        button->setObjectName(QStringLiteral("btIdioma"));
        // All three buttons share the object name btIdioma; this 1-based property tells them
        // apart.
        button->setProperty("index", i + 1);
        button->setGeometry(px(1800), px(row.buttonTop), px(2295), px(495));
        button->setFont(Pictures::tahoma(8.25));
        button->setCursor(Qt::PointingHandCursor);
        const int index = i + 1;
        // The lambda captures the 1-based index by value, so each button keeps its own number.
        connect(button, &QPushButton::clicked, this, [this, index] { chooseLanguage(index); });
        m_buttons[i] = button;
    }

    // load runs only after every child exists, because applyTexts writes into each button.
    load();
    makeSideWindow(this);
}

LanguageWindow::~LanguageWindow() = default;

QPushButton* LanguageWindow::btIdioma(int index) const
{
    // Maps the 1-based language number to its array slot; 0, 4 or any negative number gives
    // nullptr.
    return index >= 1 && index <= 3 ? m_buttons[index - 1] : nullptr;
}

std::optional<int> LanguageWindow::markingTop(int language)
{
    // English is marked at 830, not at its button's 840.
    switch (language) {
        case 1:
            return 360;
        case 2:
            return 830;
        case 3:
            return 1320;
        default:
            return std::nullopt;
    }
}

void LanguageWindow::load()
{
    placeWindow();
    applyTexts();
    markCurrentLanguage();
}

void LanguageWindow::applyTexts()
{
    // The colon is appended after translation, so the translated key itself carries none.
    m_frame1->setTitle(m_program.TextFor(QStringLiteral("Idiomas disponiveis")) + QLatin1Char(':'));
    setWindowTitle(m_program.TextFor(QStringLiteral("Idioma")));
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->setText(m_program.TextFor(QString::fromUtf8(kRows[i].key)));
}

void LanguageWindow::placeWindow()
{
    move(placeAgainstMainWindow(m_host.mainWindowOuterSize(), frameGeometry().size(),
                                kLanguageWindowRaise));
}

void LanguageWindow::markCurrentLanguage()
{
    // A language id outside 1 to 3 leaves the marker where it was, which after construction is the
    // first row.
    if (const std::optional<int> top = markingTop(m_program.state.languageId))
        m_lbFundoIdioma->move(m_lbFundoIdioma->x(), px(*top));
}

void LanguageWindow::chooseLanguage(int index)
{
    // Clicking the language already in force still does every step. Nothing is
    // closed: a capture under way goes on while the windows change language.
    m_program.state.languageId = static_cast<std::uint8_t>(index);
    // This runs after the new id is stored, because markCurrentLanguage reads languageId.
    applyTexts();
    markCurrentLanguage();
    m_host.retranslate();
    m_program.languageSetting.save(index);
    m_host.enableLinkTimer();
}

void LanguageWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // A LanguageChange event redoes the texts and the marker, as a choice does, but saves
        // nothing and does not call the host.
        applyTexts();
        markCurrentLanguage();
    }
    QWidget::changeEvent(event);
}

void LanguageWindow::present()
{
    show();
    raise();
    activateWindow();
}

}  // namespace qv
