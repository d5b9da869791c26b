/*
 * Opens real message boxes through QtDialogs::messageBox with texts from one word to 20,000
 * characters. While each box is modal, the test checks that the box lies within the primary
 * screen's available area and its first button is on screen. It also checks that the keyboard
 * default and focus are as expected and that the label holds the whole text. A zero-delay
 * single-shot timer runs inside the box's own modal loop, fills a Seen and clicks the answer
 * button, which ends messageBox. A guard timer closes any modal widget still open after 30 s. A
 * text that fits must give the size of a plain QMessageBox set up the same way; a long one must
 * sit in a scroll area with something to scroll.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QtTest/QTest>

#include "main/QtPlatform.h"

namespace qv {
namespace {

// Either means only bounds, buttons, keyboard and text are checked, not whether the text scrolls.
enum class Text { Fits, Scrolls, Either };

struct BoxCase {
    const char* name;
    QString text;
    MessageKind kind;
    Text expect;
};

// What the box looked like while it was open.
struct Seen {
    // Stays false when no modal QMessageBox was active, which fails the test at once.
    bool found = false;
    QRect frame;
    QRect screen;
    QRect firstButton;
    QSize size;
    bool scrollArea = false;
    // The sum of both scroll bars' maxima, so text overflowing either way counts.
    int scrollRange = 0;
    QString labelText;
    bool keyboardAsBefore = false;
};

// The size a QMessageBox of Qt's own takes for the same text: a text that fits must
// look the same in ours.
QSize plainBoxSize(const BoxCase& c)
{
    // Built with the same title, text, icon pixmap and buttons as ours, so only the handling of
    // the text can make the sizes differ.
    QMessageBox plain;
    plain.setWindowTitle(QStringLiteral("t"));
    plain.setText(c.text);
    plain.setIcon(c.kind == MessageKind::Question ? QMessageBox::Question
                                                  : QMessageBox::Information);
    // The pixmap is drawn at the style's own message-box icon size and a device pixel ratio of
    // 1.0.
    plain.setIconPixmap(messageIcon(
        c.kind, plain.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &plain), 1.0));
    plain.setStandardButtons(c.kind == MessageKind::Question ? QMessageBox::Yes | QMessageBox::No
                                                             : QMessageBox::Ok);
    // show(), unlike exec(), does not block; it lays the box out so size() gives the real size.
    plain.show();
    const QSize size = plain.size();
    plain.close();
    return size;
}

class MessageBoxBounds : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxBounds, StaysOnScreenWithItsButtonsInReach)
{
    const BoxCase& c = GetParam();
    const bool question = c.kind == MessageKind::Question;
    Seen seen;
    // The zero-delay timer fires once an event loop runs, which first happens inside the modal
    // loop that messageBox starts below.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Returning here leaves found false, so the test fails instead of probing a wrong widget.
        if (!box) return;
        seen.found = true;
        seen.frame = box->frameGeometry();
        seen.size = box->size();
        const QScreen* screen = QGuiApplication::primaryScreen();
        seen.screen = screen->availableGeometry();
        // For a question, Yes is checked for position, default and focus while No is clicked; an
        // OK box uses OK for both.
        QAbstractButton* first = box->button(question ? QMessageBox::Yes : QMessageBox::Ok);
        QAbstractButton* answer = box->button(question ? QMessageBox::No : QMessageBox::Ok);
        // With a button missing the box stays open, and the guard timer closes it.
        if (!first || !answer) return;
        // The keyboard works as before: the question's Yes is the default and has the
        // focus; an OK box has no default and the text never takes the focus.
        QWidget* focus = box->focusWidget();
        seen.keyboardAsBefore =
            question ? box->defaultButton() == first && focus == first
                     : box->defaultButton() == nullptr && (focus == nullptr || focus == first);
        // Global coordinates of the button's top-left corner, to compare with the screen
        // rectangle.
        seen.firstButton = QRect(first->mapToGlobal(QPoint(0, 0)), first->size());
        if (auto* scroll = box->findChild<QScrollArea*>()) {
            seen.scrollArea = true;
            seen.scrollRange =
                scroll->verticalScrollBar()->maximum() + scroll->horizontalScrollBar()->maximum();
        }
        // qt_msgbox_label is the object name of QMessageBox's text label; its text must be the
        // whole message, not a shortened one.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.labelText = label->text();
        // The click closes the box, so messageBox returns this answer.
        QTest::mouseClick(answer, Qt::LeftButton);
    });
    // A modal box never hangs the test; the guard ends with the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(30000);
    QtDialogs dialogs;
    const MessageAnswer answer = dialogs.messageBox(c.text, c.kind, QStringLiteral("t"));

    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, question ? MessageAnswer::No : MessageAnswer::Ok);
    EXPECT_TRUE(seen.screen.contains(seen.frame))
        << "box " << seen.frame.width() << "x" << seen.frame.height() << " at " << seen.frame.x()
        << "," << seen.frame.y();
    EXPECT_TRUE(seen.screen.contains(seen.firstButton));
    EXPECT_TRUE(seen.keyboardAsBefore);
    EXPECT_EQ(seen.labelText, c.text);
    if (c.expect == Text::Scrolls) {
        EXPECT_TRUE(seen.scrollArea);
        EXPECT_GT(seen.scrollRange, 0);  // all of the text can be reached
    }
    if (c.expect == Text::Fits) {
        EXPECT_FALSE(seen.scrollArea);
        // Compares with a plain box built only after ours has closed.
        EXPECT_EQ(seen.size, plainBoxSize(c));
    }
}

// Each line is the index right-aligned in four places and a space, padded with 'x' to length, plus
// a newline; lines(400, 50) gives 400 x 51 = 20,400 characters.
QString lines(int count, int length)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1 ").arg(i, 4).leftJustified(length, QLatin1Char('x')) + '\n';
    return text;
}

// Words, as a service notice (cut at 2,000 characters) has them.
QString prose(int length)
{
    // The 38-character sentence is repeated length / 30 times and then cut; for 2000 that is 66
    // copies, 2,508 characters, cut to 2,000.
    return QStringLiteral("Aviso do serviço com palavras comuns. ")
        .repeated(length / 30)
        .left(length);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MessageBoxBounds,
    ::testing::Values(
        BoxCase{"short_text", QStringLiteral("Porta inválida"), MessageKind::Critical, Text::Fits},
        BoxCase{"short_question", QStringLiteral("Salvar?"), MessageKind::Question, Text::Fits},
        BoxCase{"notice_of_2000_characters", prose(2000), MessageKind::Information, Text::Either},
        BoxCase{"lines_of_20_kb", lines(400, 50), MessageKind::Information, Text::Scrolls},
        BoxCase{"question_of_20_kb", prose(20000), MessageKind::Question, Text::Scrolls},
        BoxCase{"2000_line_breaks", QStringLiteral("\n").repeated(2000) + "end", MessageKind::Plain,
                Text::Scrolls},
        BoxCase{"word_of_2000_characters", QString(2000, QLatin1Char('W')), MessageKind::Critical,
                Text::Either},
        BoxCase{"word_of_20000_characters", QString(20000, QLatin1Char('W')), MessageKind::Critical,
                Text::Scrolls}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
