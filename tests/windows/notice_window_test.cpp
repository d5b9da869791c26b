#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "main/QtPlatform.h"
#include "dialogs/NoticeWindow.h"

namespace qv {
namespace {

TEST(NoticeWindow, ShowsEachLanguageBesideItsFlag)
{
    NoticeWindow window;
    window.setTexts(QStringLiteral("Porta inválida - Port invalid - Puerto inválido"),
                    QStringLiteral("pt\r\nlinha"), QStringLiteral("en"), QStringLiteral("es"));
    EXPECT_EQ(window.objectName(), QStringLiteral("x_Mensagens"));
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Porta inválida - Port invalid - Puerto inválido"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("infoBr"))->text(),
              QStringLiteral("pt\r\nlinha"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("infoEn"))->text(), QStringLiteral("en"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("infoES"))->text(), QStringLiteral("es"));
    // Each flag stands left of and above its own text.
    for (const auto& [flag, text] : {std::pair{"Image4", "infoBr"}, std::pair{"Image6", "infoEn"},
                                     std::pair{"Image5", "infoES"}}) {
        const QRect f = window.findChild<QLabel*>(QLatin1String(flag))->geometry();
        const QRect t = window.findChild<QLabel*>(QLatin1String(text))->geometry();
        EXPECT_LT(f.left(), t.left()) << flag;
        EXPECT_LT(f.bottom(), t.top()) << flag;
        EXPECT_FALSE(window.findChild<QLabel*>(QLatin1String(flag))->pixmap().isNull()) << flag;
    }
}

TEST(NoticeWindow, KeepsItsDesignUnlessATextNeedsMoreRoom)
{
    // A catalogue notice fits as designed; one with advice added (a lock to
    // remove, say) would lose its last lines: its label grows, the rows below
    // and OK move down, the window with them.
    const QString shortText = QStringLiteral("Port in use.");
    QString longText = shortText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral(
            "\r\nIn place of the lock file /run/lock/LCK..ttyUSB0 there is "
            "a named pipe (FIFO). Fix: sudo rm /run/lock/LCK..ttyUSB0");
    NoticeWindow designed;
    designed.setTexts(QStringLiteral("t"), shortText, shortText, shortText);
    NoticeWindow grown;
    grown.setTexts(QStringLiteral("t"), shortText, longText, shortText);

    const auto geometry = [](const NoticeWindow& w, const char* name) {
        return w.findChild<QWidget*>(QLatin1String(name))->geometry();
    };
    EXPECT_EQ(geometry(grown, "infoBr"), geometry(designed, "infoBr"));
    EXPECT_EQ(geometry(grown, "Image6"), geometry(designed, "Image6"));
    QLabel* english = grown.infoEn();
    EXPECT_GE(english->height(), english->heightForWidth(english->width()));
    const int extra = english->height() - designed.infoEn()->height();
    EXPECT_GT(extra, 0);
    for (const char* below : {"Image5", "infoES", "Command1"})
        EXPECT_EQ(geometry(grown, below), geometry(designed, below).translated(0, extra)) << below;
    EXPECT_LT(english->geometry().bottom(), geometry(grown, "Image5").top());
    EXPECT_EQ(grown.size(), designed.size() + QSize(0, extra));
    EXPECT_LE(geometry(grown, "Command1").bottom(), grown.height());

    // The next notice in the same window fits as designed again.
    grown.setTexts(QStringLiteral("t"), shortText, shortText, shortText);
    EXPECT_EQ(grown.size(), designed.size());
    EXPECT_EQ(geometry(grown, "Command1"), geometry(designed, "Command1"));
}

TEST(NoticeWindow, ModalUntilOkIsPressed)
{
    // The real dialogs seam: notice() returns only once the window's OK was pressed.
    QtDialogs dialogs;
    bool pressed = false;
    QTimer::singleShot(50, [&] {
        auto* window = qobject_cast<NoticeWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->infoEn()->text(), QStringLiteral("english text"));
        pressed = true;
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command1")),
                          Qt::LeftButton);
    });
    // Never hang: whatever is still modal after a while is closed.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    dialogs.notice(QStringLiteral("t"), QStringLiteral("pt"), QStringLiteral("english text"),
                   QStringLiteral("es"));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace qv
