// The console window fills the main window's client area when it opens; restored,
// it is wholly inside it (title bar and scroll bars within reach) on common
// screens, at 100 % and 200 %, when it opens again and when the main window
// shrinks later.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include "console/ConsoleLayout.h"
#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

TEST(ConsoleInView, AWindowThatFitsStaysAndOneThatDoesNotComesIn)
{
    const struct {
        const char* what;
        QRect wanted;
        QSize area;
        QRect expected;
    } cases[] = {
        {"fits", QRect(10, 20, 300, 200), QSize(800, 600), QRect(10, 20, 300, 200)},
        {"title bar above the area", QRect(18, -25, 1288, 590), QSize(1400, 900),
         QRect(18, 0, 1288, 590)},
        {"left of the area", QRect(-40, 30, 300, 200), QSize(800, 600), QRect(0, 30, 300, 200)},
        {"past the right edge", QRect(600, 100, 300, 200), QSize(800, 600),
         QRect(500, 100, 300, 200)},
        {"past the bottom", QRect(100, 500, 300, 200), QSize(800, 600), QRect(100, 400, 300, 200)},
        {"wider than the area", QRect(-132, 10, 1288, 590), QSize(1000, 700),
         QRect(0, 10, 1000, 590)},
        {"larger both ways", QRect(-132, -25, 1288, 590), QSize(500, 300), QRect(0, 0, 500, 300)},
        {"no area yet", QRect(-132, -25, 1288, 590), QSize(0, 0), QRect(-132, -25, 1288, 590)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsoleLayout::clampedToArea(c.wanted, c.area), c.expected) << c.what;
}

struct Rig {
    Rig()
    {
        p.allowStartup();
        QFile max(p.outside.folders.program + QStringLiteral("/max.txt"));
        EXPECT_TRUE(max.open(QIODevice::WriteOnly));  // a normal window the test sizes
        max.close();
        window = test::startProgram(p.program, p.session);
    }
    QMdiSubWindow* frame() const
    {
        return window->console() ? qobject_cast<QMdiSubWindow*>(window->console()->parentWidget())
                                 : nullptr;
    }
    void reopenConsole()
    {
        window->unloadConsole();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->console(), nullptr);
        window->showConsole();
        QCoreApplication::processEvents();
    }
    // The console restored from filling the client area, as its restore button does.
    void restoreConsole()
    {
        frame()->showNormal();
        QCoreApplication::processEvents();
    }
    FakeProgram p;
    std::unique_ptr<MainWindow> window;
};

// The console covers the whole client area, and the title stays the main window's own.
void expectCovering(const Rig& k, const std::string& where)
{
    SCOPED_TRACE(where);
    QMdiSubWindow* sub = k.frame();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->geometry(), QRect(QPoint(0, 0), k.window->mdiArea()->viewport()->size()));
    EXPECT_EQ(k.window->windowTitle(), QStringLiteral("Quillon Varda - v2.0 ravelin.example.test"));
}

// Every part of the console, its scroll bars included, inside the client area.
void expectWhollyInside(const Rig& k, const std::string& where)
{
    SCOPED_TRACE(where);
    QMdiSubWindow* sub = k.frame();
    ASSERT_NE(sub, nullptr);
    const QRect area(QPoint(0, 0), k.window->mdiArea()->viewport()->size());
    EXPECT_TRUE(area.contains(sub->geometry()))
        << "console " << sub->geometry().x() << "," << sub->geometry().y() << " "
        << sub->geometry().width() << "x" << sub->geometry().height() << " in " << area.width()
        << "x" << area.height();
    ConsoleView* view = k.window->console()->view();
    for (QWidget* bar : {static_cast<QWidget*>(view->lineScrollBar()),
                         static_cast<QWidget*>(view->pixelScrollBar())}) {
        const QRect onArea(bar->mapTo(k.window->mdiArea()->viewport(), QPoint(0, 0)), bar->size());
        EXPECT_TRUE(area.contains(onArea)) << bar->objectName().toStdString();
    }
}

TEST(ConsoleInView, OnCommonScreensAtEveryScaleAndEveryOpening)
{
    const QSize screens[] = {{1024, 768}, {1280, 800}, {1366, 768}, {1920, 1080}};
    // The main window fills the screen but for a 40-pixel panel, in the
    // device-independent pixels windows are laid out in: half at 200 %.
    for (const int scale : {1, 2}) {
        for (const QSize& screen : screens) {
            const std::string where = std::to_string(screen.width()) + "x" +
                                      std::to_string(screen.height()) + " at " +
                                      std::to_string(scale * 100) + " %";
            Rig k;
            ASSERT_TRUE(k.window);
            const QSize outer = QSize(screen.width(), screen.height() - 40) / scale;
            k.window->resize(outer);
            QCoreApplication::processEvents();
            // Opened before the main window took the screen's size (as at start-up),
            // the console follows the client area.
            expectCovering(k, where + ", first opening");
            expectWhollyInside(k, where + ", first opening");
            k.restoreConsole();
            expectWhollyInside(k, where + ", first opening, restored");

            k.reopenConsole();
            expectCovering(k, where + ", opened again");
            k.restoreConsole();
            expectWhollyInside(k, where + ", opened again, restored");
            const QRect load = ConsoleLayout::loadGeometryPixels(k.window->frameGeometry().size());
            const QSize area = k.window->mdiArea()->viewport()->size();
            if (QRect(QPoint(0, 0), area).contains(load)) {
                // Where the designed place fits, it is kept exactly.
                EXPECT_EQ(k.frame()->geometry(), load) << where;
            } else {
                // Otherwise as little is taken off as needed: a side that is cut is
                // exactly the area's.
                const QRect got = k.frame()->geometry();
                EXPECT_EQ(got.width(), std::min(load.width(), area.width())) << where;
                EXPECT_EQ(got.height(), std::min(load.height(), area.height())) << where;
            }

            // Opened again at the same size: the same place once restored.
            const QRect before = k.frame()->geometry();
            k.reopenConsole();
            k.restoreConsole();
            EXPECT_EQ(k.frame()->geometry(), before) << where;
        }
    }
}

TEST(ConsoleInView, LargeScreensKeepTheDesignedSize)
{
    Rig k;
    ASSERT_TRUE(k.window);
    k.window->resize(2560, 1400);
    k.reopenConsole();
    expectCovering(k, "2560x1400");
    k.restoreConsole();
    const QRect load = ConsoleLayout::loadGeometryPixels(k.window->frameGeometry().size());
    EXPECT_EQ(k.frame()->geometry(), load);
    EXPECT_EQ(load.width(), 1288);  // 19320 twips
}

TEST(ConsoleInView, AConsoleTheUserMovedStaysWhereTheyPutItWhileItFits)
{
    Rig k;
    ASSERT_TRUE(k.window);
    k.window->resize(1600, 1000);
    k.reopenConsole();
    k.restoreConsole();
    k.frame()->setGeometry(40, 30, 600, 400);
    k.window->resize(1500, 950);
    QCoreApplication::processEvents();
    EXPECT_EQ(k.frame()->geometry(), QRect(40, 30, 600, 400));
    k.window->resize(500, 400);
    QCoreApplication::processEvents();
    expectWhollyInside(k, "after the main window shrank");
}

}  // namespace
}  // namespace qv::test
