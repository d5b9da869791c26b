// Start-up shows itself: the loading window while the checks wait on the network,
// gone for the first message box or the main window; and the status strip's
// "Online" follows the link fetches.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <optional>

#include "dialogs/LoadingWindow.h"
#include "main/MainWindow.h"
#include "main/QtPlatform.h"
#include "main/Startup.h"
#include "online/LinkRefresher.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// Three language cases are run, each from a fresh FakeProgram.
TEST(StartupLoadingWindow, ShowsInTheLanguageWhileTheChecksWaitAndGoesForTheMainWindow)
{
    const struct {
        QByteArray languageFile;  // empty: none
        QString text;
    } cases[] = {{QByteArray(), QStringLiteral("Carregando sistema...")},
                 {" 2 \r\n", QStringLiteral("Loading system...")},
                 {" 3 \r\n", QStringLiteral("Sistema de carga...")}};
    for (const auto& c : cases) {
        FakeProgram p;
        p.allowStartup();
        p.outside.http.delayMs = 150;  // each answer takes a while
        // An empty languageFile writes no file, so the first case shows the default language's
        // text.
        if (!c.languageFile.isEmpty()) {
            QFile file(p.program.languageSetting.path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.languageFile);
        }
        // start() returns at once while the HTTP answers are delayed, so the loading window can be
        // checked before start-up ends.
        Startup startup(p.program, p.session);
        startup.start();
        // start() returned at once: the checks wait, the loading window is up.
        EXPECT_FALSE(startup.isFinished());
        ASSERT_NE(startup.loadingWindow(), nullptr);
        EXPECT_TRUE(startup.loadingWindow()->isVisible());
        EXPECT_EQ(startup.loadingWindow()->textLabel()->text(), c.text);
        EXPECT_EQ(startup.mainWindow(), nullptr);

        // Still there while the status check waits, after the probe passed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.outside.http.requests.size() == 2; }, 10000));
        // Two requests have been seen, but the second answer is still pending, so start-up cannot
        // have finished.
        EXPECT_FALSE(startup.isFinished());
        ASSERT_NE(startup.loadingWindow(), nullptr);
        EXPECT_TRUE(startup.loadingWindow()->isVisible());

        ASSERT_TRUE(QTest::qWaitFor([&] { return startup.isFinished(); }, 10000));
        // Once start-up has finished, the loading window is gone and the main window is shown.
        EXPECT_EQ(startup.loadingWindow(), nullptr);
        ASSERT_NE(startup.mainWindow(), nullptr);
        EXPECT_TRUE(startup.mainWindow()->isVisible());
    }
}

// With the real message boxes: the loading window steps aside before the first box.
TEST(StartupLoadingWindow, StepsAsideForTheFirstMessageBox)
{
    FakeProgram fake;  // nothing scripted: the probe gets no answer
    QtDialogs dialogs;
    Platform platform = fake.outside.platform();
    // Every platform part is copied from the fake except dialogs, which is swapped for QtDialogs
    // so that a real modal QMessageBox appears.
    Platform withBoxes{dialogs,          platform.shell,      platform.clock,
                       platform.folders, platform.terminator, platform.serial,
                       platform.http};
    Program program(withBoxes, FakePlatform::testSettings());
    CaptureSession session(fake.outside.serial.fakeLine);
    Startup startup(program, session);

    // This stays empty until the first box is seen, so only the loading window's state at that
    // first box is recorded.
    std::optional<bool> loadingVisibleAtBox;
    QString boxTitle;
    QTimer closer;  // answers the box as a person would, and never lets it hang
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer fires every 20 ms and does nothing until a message box is the active modal
        // widget.
        if (!box) return;
        if (!loadingVisibleAtBox)
            loadingVisibleAtBox = startup.loadingWindow() && startup.loadingWindow()->isVisible();
        boxTitle = box->windowTitle();
        // Clicking Ok lets the blocking box return, so start-up can go on to finish.
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(20);
    // This starts as true, so only an actual finished(false) can make the check below pass.
    bool shown = true;
    QObject::connect(&startup, &Startup::finished,
                     [&](bool mainWindowShown) { shown = mainWindowShown; });
    startup.start();
    ASSERT_TRUE(startup.loadingWindow() && startup.loadingWindow()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return startup.isFinished(); }, 10000));

    ASSERT_TRUE(loadingVisibleAtBox.has_value()) << "no box was shown";
    EXPECT_FALSE(*loadingVisibleAtBox);
    EXPECT_EQ(boxTitle, QStringLiteral(" Pellmark Varda Quillon - Erro de conexão"));
    EXPECT_FALSE(shown);
    EXPECT_EQ(startup.mainWindow(), nullptr);
    // A failed start-up ends the program through the terminator with status 1.
    EXPECT_EQ(fake.outside.terminator.statuses, QList<int>{1});
}

TEST(StatusStrip, OnlineWhileLinkFetchesSucceedAndClearedWhileTheyFail)
{
    FakeProgram p;
    p.allowStartup();
    bool serviceUp = true;
    // Scripted answers are served first, matched by full URL. Any other path that does not end in
    // /links fails. The /links answer depends on serviceUp, and its failing form carries a
    // different link.
    p.outside.http.responder = [&](const HttpRequest& request) {
        const auto it = p.outside.http.answers.find(request.url.toString());
        if (it != p.outside.http.answers.end())
            return HttpResult::answered(200, it->second.toUtf8());
        if (!request.url.path().endsWith(QStringLiteral("/links")))
            return HttpResult::failed(QStringLiteral("not scripted"));
        return serviceUp ? HttpResult::answered(200, "[PG2]https://site.example.test/[/PG2]")
                         : HttpResult::answered(503, "[PG2]https://elsewhere.example.test/[/PG2]");
    };
    auto window = startProgram(p.program, p.session);
    ASSERT_TRUE(window);
    auto* strip = window->findChild<QLabel*>(QStringLiteral("lbDataPanic"));
    ASSERT_NE(strip, nullptr);
    LinkRefresher* links = window->linkRefresher();
    ASSERT_NE(links, nullptr);
    // A 10 ms refresh interval makes link fetches repeat quickly enough for the waits below.
    links->timer().setInterval(10);

    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->text() == QStringLiteral("Online"); }, 10000));
    // Link 2 is taken from the [PG2] part of the successful answer's body.
    EXPECT_EQ(p.state().link(2), QStringLiteral("https://site.example.test/"));

    serviceUp = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->text().isEmpty(); }, 10000));
    // The 503 answer clears "Online" but its link is not stored, so the earlier link remains.
    EXPECT_EQ(p.state().link(2), QStringLiteral("https://site.example.test/"));

    serviceUp = true;
    // A later successful fetch brings "Online" back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->text() == QStringLiteral("Online"); }, 10000));
}

}  // namespace
}  // namespace qv::test
