// The console window Leitura: its load, controls, waiting block, buttons,
// zoom, links, unload, and its geometry on load and on resize.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "main/Twips.h"
#include "console/ConsoleLayout.h"
#include "console/ConsoleView.h"
#include "console/Leitura.h"
#include "i18n/TextCatalog.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

const QSize kMainWindow(1324, 679);

struct Console {
    explicit Console(int language = 1, const QString& link3 = QString())
    {
        p.state().languageId = static_cast<std::uint8_t>(language);
        p.state().links[2] = QStringLiteral("https://quillon.example.test/");
        p.state().links[3] = link3;
        p.state().links[15] = QStringLiteral("https://ravelin.example.test/");
        hooks.conectar = [this] { ++conectarCalls; };
        hooks.isConnected = [this] { return connected; };
        hooks.openLink = [this](const QString& link) { opened.append(link); };
        window = std::make_unique<Leitura>(p.program, hooks, kMainWindow);
    }
    template <typename T>
    T* child(const char* name)
    {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString usage() { return p.program.TextFor(QStringLiteral("InfoUsoConsole")); }
    QString waitingBlock()
    {
        return QStringLiteral("\r\n\r\n") + p.program.TextFor(QStringLiteral("AguardandoDevice")) +
               QStringLiteral("\r\n\r\n") + TextCatalog::separatorLine();
    }
    double fontSize() { return child<QPlainTextEdit>("txtConsole")->font().pointSizeF(); }

    FakeProgram p;
    ConsoleHooks hooks;
    int conectarCalls = 0;
    bool connected = false;
    QStringList opened;
    std::unique_ptr<Leitura> window;
};

TEST(ConsoleLoad, SetsTheStateAndTheTextsOfTheLanguage)
{
    const struct {
        int language;
        QString link3;
        QString save, clear, site;
    } cases[] = {
        {1, QString(), QStringLiteral("Salvar txt"), QStringLiteral("Limpar"),
         QStringLiteral("Analisar Online")},
        {2, QStringLiteral("https://video.example.test/"), QStringLiteral("Save txt"),
         QStringLiteral("Clean"), QStringLiteral("Analyze Online")},
        {3, QStringLiteral("https://video.example.test/"), QStringLiteral("Guardar txt"),
         QStringLiteral("Limpiar"), QStringLiteral("Analizar en línea")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Console k(c.language, c.link3);
        EXPECT_TRUE(k.p.state().consoleOpen);
        EXPECT_TRUE(k.p.state().clearOnFirstData);
        EXPECT_EQ(k.window->model().text(), k.usage());
        EXPECT_EQ(k.child<QPushButton>("btSalvar")->text(), c.save);
        EXPECT_EQ(k.child<QPushButton>("btLimpar")->text(), c.clear);
        EXPECT_EQ(k.child<QPushButton>("btSite")->text(), c.site);
        // The start button keeps its designed caption until the first connect.
        EXPECT_EQ(k.child<QPushButton>("btReset")->text(), QStringLiteral("Iniciar"));
        const bool panel = !c.link3.isEmpty();
        EXPECT_EQ(!k.child<QLabel>("PictureYoutube")->isHidden(), panel);
        EXPECT_EQ(k.child<QLabel>("lbYoutube")->text(),
                  panel ? k.p.program.TextFor(QStringLiteral("InfoUsoVideo")) : QString());
    }
}

TEST(ConsoleLoad, ControlsCarryTheirNamesColoursAndFont)
{
    Console k;
    EXPECT_EQ(k.window->objectName(), QStringLiteral("Leitura"));
    EXPECT_EQ(k.window->windowTitle(), QStringLiteral("Quillon Varda"));
    for (const char* name : {"btReset", "btLimpar", "btSalvar", "btSite"})
        EXPECT_DOUBLE_EQ(k.child<QPushButton>(name)->font().pointSizeF(), 8.25) << name;
    k.child<QToolButton>("btZoomMais");
    k.child<QToolButton>("btZoomMenos");
    k.child<QLabel>("il1");
    k.child<QLabel>("lbLinkBotao");
    EXPECT_EQ(k.child<QPushButton>("btSalvar")->toolTip(),
              QStringLiteral("Salvar Log txt no Desktop"));
    QPlainTextEdit* text = k.child<QPlainTextEdit>("txtConsole");
    EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(text->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_EQ(text->font().families().value(0), QStringLiteral("Verdana"));
    EXPECT_DOUBLE_EQ(text->font().pointSizeF(), 9.0);
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(WaitingBlock, IsAddedOnlyWhileTheUsageTextIsShown)
{
    Console k;
    k.window->AguardandoDispositivo();
    k.window->AguardandoDispositivo();  // connect, disconnect, connect: two blocks
    EXPECT_EQ(k.window->model().text(), k.usage() + k.waitingBlock() + k.waitingBlock());

    k.window->btLimpar_Click();
    k.window->AguardandoDispositivo();
    EXPECT_EQ(k.window->model().text(), QString());

    k.window->model().setText(QStringLiteral("device text"));
    k.window->AguardandoDispositivo();
    EXPECT_EQ(k.window->model().text(), QStringLiteral("device text"));
}

TEST(ConsoleButtons, ClearEmptiesAndHidesTheVideoButLeavesFirstDataClearing)
{
    Console k(1, QStringLiteral("https://video.example.test/"));
    ASSERT_FALSE(k.child<QLabel>("PictureYoutube")->isHidden());
    k.window->show();
    QTest::mouseClick(k.child<QPushButton>("btLimpar"), Qt::LeftButton);
    EXPECT_EQ(k.window->model().text(), QString());
    EXPECT_EQ(k.child<ConsoleView>("txtConsole")->toPlainText(), QString());
    EXPECT_TRUE(k.child<QLabel>("PictureYoutube")->isHidden());
    EXPECT_TRUE(k.p.state().clearOnFirstData);
}

TEST(ConsoleButtons, StartStopCallsConectar)
{
    Console k;
    k.window->show();
    QTest::mouseClick(k.child<QPushButton>("btReset"), Qt::LeftButton);
    EXPECT_EQ(k.conectarCalls, 1);
}

TEST(ConsoleButtons, SaveWritesTheConsoleToTheDesktop)
{
    Console k;
    k.window->model().setText(QStringLiteral("abc\r\r\ndef\r\n"));
    k.window->show();
    QTest::mouseClick(k.child<QPushButton>("btSalvar"), Qt::LeftButton);
    QFile saved(k.p.outside.folders.desktop + QStringLiteral("/quillon 05-12-2026 07-30-00.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("abc\rdef\r\n"));
    EXPECT_EQ(k.window->model().text(), QStringLiteral("abc\r\r\ndef\r\n"));  // unchanged
}

TEST(ConsoleZoom, StepsOnePointAndIgnoresRefusedSizes)
{
    Console k;
    k.window->btZoomMais_Click();
    EXPECT_DOUBLE_EQ(k.fontSize(), 10.0);
    for (int i = 0; i < 9; ++i) k.window->btZoomMenos_Click();
    EXPECT_DOUBLE_EQ(k.fontSize(), 1.0);
    k.window->btZoomMenos_Click();  // zero points: refused, nothing happens
    k.window->btZoomMenos_Click();
    EXPECT_DOUBLE_EQ(k.fontSize(), 1.0);
    k.window->btZoomMais_Click();
    EXPECT_DOUBLE_EQ(k.fontSize(), 2.0);
}

TEST(ConsoleLinks, EachPictureAndButtonOpensItsLinkEvenWhenEmpty)
{
    for (const QString& video : {QStringLiteral("https://video.example.test/"), QString()}) {
        Console k(1, video);
        k.p.state().links[3] = video;
        k.window->show();
        QTest::mouseClick(k.child<QPushButton>("btSite"), Qt::LeftButton);
        QTest::mouseClick(k.child<QLabel>("il1"), Qt::LeftButton);
        k.window->lbLinkBotao_Click();
        EXPECT_EQ(k.opened, (QStringList{QStringLiteral("https://ravelin.example.test/"),
                                         QStringLiteral("https://quillon.example.test/"), video}));
    }
}

TEST(ConsoleLinks, TheVideoLinkLooksPressedWhileTheButtonIsDown)
{
    Console k(1, QStringLiteral("https://video.example.test/"));
    k.window->show();
    QLabel* link = k.child<QLabel>("lbLinkBotao");
    const QPoint inside = link->rect().center();
    QTest::mousePress(link, Qt::LeftButton, {}, inside);
    EXPECT_EQ(link->frameShape(), QFrame::Box);
    EXPECT_TRUE(k.opened.isEmpty());
    QTest::mouseRelease(link, Qt::LeftButton, {}, inside);
    EXPECT_EQ(link->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(k.opened, QStringList{QStringLiteral("https://video.example.test/")});
}

TEST(ConsoleUnload, DisconnectsAnOpenLineOnlyAndClearsConsoleOpen)
{
    for (const bool connected : {true, false}) {
        Console k;
        k.connected = connected;
        QSignalSpy unloaded(k.window.get(), &Leitura::unloaded);
        k.window->show();
        k.window->close();
        k.window->close();  // a second close unloads nothing more
        EXPECT_EQ(k.conectarCalls, connected ? 1 : 0);
        EXPECT_FALSE(k.p.state().consoleOpen);
        EXPECT_EQ(unloaded.count(), 1);
    }
}

TEST(ConsoleUnload, ClosingItsSubWindowUnloadsAndDestroysIt)
{
    // As the main window holds it: a sub-window that deletes itself on close.
    FakeProgram p;
    int conectarCalls = 0;
    ConsoleHooks hooks;
    hooks.conectar = [&conectarCalls] { ++conectarCalls; };
    hooks.isConnected = [] { return true; };
    QMdiArea area;
    area.show();
    QPointer<Leitura> console = new Leitura(p.program, hooks, kMainWindow);
    QMdiSubWindow* sub = area.addSubWindow(console);
    sub->show();
    ASSERT_TRUE(p.state().consoleOpen);

    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(conectarCalls, 1);
    EXPECT_FALSE(p.state().consoleOpen);
    EXPECT_TRUE(console.isNull());
}

TEST(ConsoleGeometry, LoadPlacementFollowsTheMainWindow)
{
    const struct {
        double mainWidth, mainHeight;
        QRectF expected;
    } cases[] = {
        {19860, 10185, QRectF(270, -382.5, 19320, 8850)},
        {19860, 11000, QRectF(270, 25, 19320, 8850)},  // not taller than 11000
        {19861, 11001, QRectF(270.5, 200, 19320, 8501)},
        {28800, 16200, QRectF(4740, 200, 19320, 13700)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConsoleLayout::loadGeometry(c.mainWidth, c.mainHeight), c.expected)
            << c.mainWidth << " x " << c.mainHeight;
    }
}

TEST(ConsoleGeometry, ResizeStepsStopAtTheFirstRefusedOne)
{
    using F = ConsoleLayout::Fitted;
    const F design;
    const struct {
        int width, height;
        F expected;
    } cases[] = {
        {19320, 8850, F{17420, 8280, 6750, 7250, 2010}},
        {1899, 8850, design},                         // width refused: nothing changes
        {1900, 569, F{0, 8175, 6780, 7320, 13680}},   // only the width follows
        {3000, 570, F{1100, 0, -1530, -1030, 2010}},  // tops may go negative
        {30000, 20000, F{28100, 19430, 17900, 18400, 2010}},
    };
    for (const auto& c : cases) {
        const F got = ConsoleLayout::resized(design, c.width, c.height);
        EXPECT_TRUE(got == c.expected)
            << c.width << " x " << c.height << ": " << got.consoleWidth << ", " << got.consoleHeight
            << ", " << got.logoTop << ", " << got.videoTop << ", " << got.videoLeft;
    }
}

TEST(ConsoleGeometry, InASubWindowTheOuterFrameIsPlacedAndFollowed)
{
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    Console k;
    QMdiSubWindow* sub = area.addSubWindow(k.window.get());
    sub->show();
    EXPECT_EQ(sub->geometry(), ConsoleLayout::loadGeometryPixels(kMainWindow));

    sub->resize(1000, 600);  // 15000 x 9000 twips outer
    QPlainTextEdit* text = k.child<QPlainTextEdit>("txtConsole");
    EXPECT_EQ(text->geometry(), QRect(px(1710), px(120), px(13100), px(8430)));
    EXPECT_EQ(k.child<QLabel>("il1")->y(), px(6900));
    EXPECT_EQ(k.child<QLabel>("PictureYoutube")->pos(), QPoint(px(2010), px(7400)));

    sub->resize(120, 600);  // narrower than 1900 twips: nothing moves
    EXPECT_EQ(text->geometry(), QRect(px(1710), px(120), px(13100), px(8430)));
    sub->setWidget(nullptr);  // the console is owned by the test
}

}  // namespace
}  // namespace qv::test
