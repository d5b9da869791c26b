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
