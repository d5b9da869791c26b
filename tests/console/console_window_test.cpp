// The console window: its load, controls, waiting block, buttons, zoom, links,
// unload, and its geometry on load and on resize.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "capture/LogFile.h"
#include "console/ConsoleLayout.h"
#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"
#include "i18n/TextCatalog.h"
#include "main/Twips.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// These are pixels; at 15 twips a pixel this is 19860 x 10185 twips, the first load case below,
// whose top is negative.
const QSize kMainWindow(1324, 679);

// Builds a console window over a fake program in the chosen language, with links set and with
// hooks that count toggles, save through the test's saver and record each link instead of opening
// it. The window is made last, once the state and hooks are in place.
struct Console {
    explicit Console(int language = 1, const QString& link3 = QString())
    {
        p.state().languageId = static_cast<std::uint8_t>(language);
        // As the link test shows, link 2 is opened by the picture il1, link 3 is the video link
        // and link 15 is opened by btSite.
        p.state().links[2] = QStringLiteral("https://quillon.example.test/");
        p.state().links[3] = link3;
        p.state().links[15] = QStringLiteral("https://ravelin.example.test/");
        // Counts every call but disconnects only an open line, so the unload test can tell whether
        // the window asked for a disconnect.
        hooks.toggleConnection = [this] {
            ++toggleCalls;
            if (p.session.isConnected()) p.session.disconnectLine();
        };
        // Saves as the SaveLog fixture does: the session's log, the fake clock's time, the fake
        // Desktop and the current language. These give the file name checked in the save test.
        hooks.save = [this] {
            saver.save(p.session.log(), p.outside.clock.current, p.outside.folders.desktop,
                       p.state().languageId);
        };
        hooks.openLink = [this](const QString& link) { opened.append(link); };
        window = std::make_unique<ConsoleWindow>(p.program, p.session, hooks, kMainWindow);
    }
    // Fails the test when no child has that object name, so a bare call is itself a check that the
    // control exists.
    template <typename T>
    T* child(const char* name)
    {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString usage() { return p.program.TextFor(QStringLiteral("InfoUsoConsole")); }
    // The exact block the window adds while waiting for a device: two CR LF, the waiting text, two
    // CR LF and the separator line.
    QString waitingBlock()
    {
        return QStringLiteral("\r\n\r\n") + p.program.TextFor(QStringLiteral("AguardandoDevice")) +
               QStringLiteral("\r\n\r\n") + TextCatalog::separatorLine();
    }
    double fontSize() { return child<ConsoleView>("txtConsole")->font().pointSizeF(); }
    // The exact text held by the log's text model, CR LF pairs included, not what the view draws.
    QString text() { return p.session.log().text().text(); }

    FakeProgram p;
    CaptureSaver saver{p.outside.dialogs, p.program.texts};
    ConsoleHooks hooks;
    int toggleCalls = 0;
    QStringList opened;
    std::unique_ptr<ConsoleWindow> window;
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
        EXPECT_TRUE(k.p.session.log().introShown());
        EXPECT_EQ(k.text(), k.usage());
        EXPECT_EQ(k.child<QPushButton>("btSalvar")->text(), c.save);
        EXPECT_EQ(k.child<QPushButton>("btLimpar")->text(), c.clear);
        EXPECT_EQ(k.child<QPushButton>("btSite")->text(), c.site);
        // The start button keeps its designed caption until the first connect.
        EXPECT_EQ(k.child<QPushButton>("btReset")->text(), QStringLiteral("Iniciar"));
        // The video panel shows only when link 3 is set, and its label is empty otherwise.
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
    ConsoleView* text = k.child<ConsoleView>("txtConsole");
    EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(text->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_EQ(text->font().families().value(0), QStringLiteral("Verdana"));
    EXPECT_DOUBLE_EQ(text->font().pointSizeF(), 9.0);
}

TEST(WaitingBlock, IsAddedOnlyWhileTheUsageTextIsShown)
{
    Console k;
    k.window->showWaitingBlock();
    k.window->showWaitingBlock();  // connect, disconnect, connect: two blocks
    EXPECT_EQ(k.text(), k.usage() + k.waitingBlock() + k.waitingBlock());

    // After a clear the usage text is gone, so no block goes into the empty capture; device text
    // likewise stops any further block.
    k.window->clearCapture();
    k.window->showWaitingBlock();
    EXPECT_EQ(k.text(), QString());

    k.p.session.log().append("device text");
    k.window->showWaitingBlock();
    EXPECT_EQ(k.text(), QStringLiteral("device text"));
}

TEST(ConsoleButtons, ClearEmptiesTheCaptureAndHidesTheVideo)
{
    Console k(1, QStringLiteral("https://video.example.test/"));
    ASSERT_FALSE(k.child<QLabel>("PictureYoutube")->isHidden());
    k.window->show();
    k.p.session.log().append("captured");
    QTest::mouseClick(k.child<QPushButton>("btLimpar"), Qt::LeftButton);
    EXPECT_EQ(k.text(), QString());
    EXPECT_EQ(k.p.session.log().byteCount(), 0);
    EXPECT_EQ(k.child<ConsoleView>("txtConsole")->toPlainText(), QString());
    EXPECT_TRUE(k.child<QLabel>("PictureYoutube")->isHidden());
}

TEST(ConsoleButtons, StartStopTogglesTheConnection)
{
    Console k;
    k.window->show();
    QTest::mouseClick(k.child<QPushButton>("btReset"), Qt::LeftButton);
    EXPECT_EQ(k.toggleCalls, 1);
}

TEST(ConsoleButtons, SaveWritesTheDevicesBytesToTheDesktop)
{
    Console k;
    // The bytes hold a CR LF, a lone LF and two bytes that are not UTF-8 text.
    k.p.session.log().append("abc\r\ndef\n\xff\x80");
    k.window->show();
    QSignalSpy saved(&k.saver, &CaptureSaver::saved);
    QTest::mouseClick(k.child<QPushButton>("btSalvar"), Qt::LeftButton);
    // The save finishes later and reports through the saved signal, so the test waits up to ten
    // seconds for it.
    ASSERT_TRUE(saved.wait(10000));
    // The name comes from the fake clock, in language 1's day-month-year form.
    QFile file(k.p.outside.folders.desktop + QStringLiteral("/quillon 05-12-2026 07-30-00.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // CR LF and the lone LF each become CR, the non-text bytes pass unchanged and CR LF closes the
    // file.
    EXPECT_EQ(file.readAll(), QByteArray("abc\rdef\r\xff\x80\r\n"));
    EXPECT_EQ(k.p.session.log().bytes(), QByteArray("abc\r\ndef\n\xff\x80"));  // unchanged
}

TEST(ConsoleButtons, ACopyTooLargeForTheClipboardIsRefusedWithAWord)
{
    Console k;
    k.p.session.log().append("0123456789abcdefghij\n");
    ConsoleView* view = k.child<ConsoleView>("txtConsole");
    // With a limit of ten characters, a twenty-character selection is refused and a selection of
    // exactly ten is copied.
    view->setMaxCopyCharacters(10);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    view->select(0, 20);
    view->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    ASSERT_EQ(k.p.outside.dialogs.boxes.size(), 1);
    EXPECT_TRUE(k.p.outside.dialogs.boxes[0].text.contains(QStringLiteral("Salvar txt")));
    view->select(0, 10);
    view->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0123456789"));
}

TEST(ConsoleZoom, StepsOnePointAndIgnoresRefusedSizes)
{
    Console k;
    // Zoom steps one point at a time from 9: up to 10, then nine steps down reach 1.
    k.window->zoomIn();
    EXPECT_DOUBLE_EQ(k.fontSize(), 10.0);
    for (int i = 0; i < 9; ++i) k.window->zoomOut();
    EXPECT_DOUBLE_EQ(k.fontSize(), 1.0);
    k.window->zoomOut();  // zero points: refused, nothing happens
    k.window->zoomOut();
    EXPECT_DOUBLE_EQ(k.fontSize(), 1.0);
    k.window->zoomIn();
    EXPECT_DOUBLE_EQ(k.fontSize(), 2.0);
}

TEST(ConsoleLinks, EachPictureAndButtonOpensItsLinkEvenWhenEmpty)
{
    // Runs once with a video link and once with none; an empty link is still passed to the hook.
    for (const QString& video : {QStringLiteral("https://video.example.test/"), QString()}) {
        Console k(1, video);
        k.p.state().links[3] = video;
        k.window->show();
        QTest::mouseClick(k.child<QPushButton>("btSite"), Qt::LeftButton);
        QTest::mouseClick(k.child<QLabel>("il1"), Qt::LeftButton);
        k.window->openVideo();
        // The expected order follows the clicks: btSite opens link 15, il1 opens link 2 and
        // openVideo opens link 3.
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

TEST(ConsoleUnload, DisconnectsAnOpenLineOnlyAndKeepsTheCapture)
{
    // An open line gets exactly one toggle call on close, and a closed one gets none.
    for (const bool connected : {true, false}) {
        Console k;
        if (connected) k.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
        k.p.session.log().append("captured\n");
        QSignalSpy unloaded(k.window.get(), &ConsoleWindow::unloaded);
        k.window->show();
        k.window->close();
        k.window->close();  // a second close unloads nothing more
        EXPECT_EQ(k.toggleCalls, connected ? 1 : 0);
        EXPECT_FALSE(k.p.session.isConnected());
        EXPECT_EQ(unloaded.count(), 1);
        EXPECT_EQ(k.p.session.log().bytes(), QByteArray("captured\n"));
    }
}

TEST(ConsoleUnload, ClosingItsSubWindowUnloadsAndDestroysIt)
{
    // As the main window holds it: a sub-window that deletes itself on close.
    FakeProgram p;
    p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    int toggleCalls = 0;
    ConsoleHooks hooks;
    hooks.toggleConnection = [&] {
        ++toggleCalls;
        p.session.disconnectLine();
    };
    QMdiArea area;
    area.show();
    QPointer<ConsoleWindow> console = new ConsoleWindow(p.program, p.session, hooks, kMainWindow);
    QMdiSubWindow* sub = area.addSubWindow(console);
    sub->show();

    area.closeAllSubWindows();
    // The deletion is deferred, so the posted DeferredDelete events are delivered here to carry it
    // out before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(toggleCalls, 1);
    EXPECT_FALSE(p.session.isConnected());
    EXPECT_TRUE(console.isNull());
}

// The expected values fit this rule. The width stays 19320 and the left is (width - 19320) / 2,
// e.g. (19861 - 19320) / 2 = 270.5. Up to 11000 tall, the height stays 8850 and the top is (height
// - 8850) / 2 - 1050, e.g. 667.5 - 1050 = -382.5. Taller, the top is 200 and the height is the
// main height less 2500, e.g. 11001 gives 8501.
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

// In the expected values, the console is the width less 1900 and the height less 570, the logo top
// is the height less 2100, the video top is the height less 1600 and the video left is 2010; e.g.
// 19320 x 8850 gives 17420, 8280, 6750 and 7250. A width under 1900 stops every step, and a height
// under 570 leaves all but the width at the design values.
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
    // The load geometry for this main window would put the title bar above the
    // client area (top -25): the window comes down to the area's top edge.
    const QRect load = ConsoleLayout::loadGeometryPixels(kMainWindow);
    ASSERT_LT(load.top(), 0);
    EXPECT_EQ(sub->geometry(), QRect(QPoint(load.left(), 0), load.size()));

    // The console fills 15000 - 1900 = 13100 by 9000 - 570 = 8430 twips at 1710, 120. The logo top
    // is 9000 - 2100, and the video sits at 2010, 9000 - 1600.
    sub->resize(1000, 600);  // 15000 x 9000 twips outer
    ConsoleView* text = k.child<ConsoleView>("txtConsole");
    EXPECT_EQ(text->geometry(), QRect(px(1710), px(120), px(13100), px(8430)));
    EXPECT_EQ(k.child<QLabel>("il1")->y(), px(6900));
    EXPECT_EQ(k.child<QLabel>("PictureYoutube")->pos(), QPoint(px(2010), px(7400)));

    // 120 pixels is 1800 twips, under the 1900 the width step needs.
    sub->resize(120, 600);  // narrower than 1900 twips: nothing moves
    EXPECT_EQ(text->geometry(), QRect(px(1710), px(120), px(13100), px(8430)));
    sub->setWidget(nullptr);  // the console is owned by the test
}

}  // namespace
}  // namespace qv::test
