/*
 * Drives the main window's toolbar through a started program: each button's action, the clock
 * check that can end the program before any action runs, the single About and language windows,
 * relabelling after a language change while a line stays connected, and the disconnect on close.
 * Each test builds a Started, whose program passes startup and keeps the shown MainWindow. The
 * test then sets inputs through p's state and checks what the program did through p.outside's
 * records, the window's accessors and child widgets found by object name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

#include "console/ConsoleWindow.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/LanguageWindow.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// The program started against a scripted service, its main window shown.
struct Started {
    // allowStartup must come before startProgram so that startup passes. An empty max.txt is
    // created in the program folder before the start. startProgram can return null, which is why
    // tests assert on window before using it.
    Started()
    {
        p.allowStartup();
        QFile max(p.outside.folders.program + QStringLiteral("/max.txt"));
        max.open(QIODevice::WriteOnly);
        window = test::startProgram(p.program, p.session);
    }
    // Sets the combo's edit text as if typed, without choosing a list entry. The next Connect
    // opens exactly this text as the path.
    void typePort(const QString& text)
    {
        auto* ports = window->findChild<QComboBox*>(QStringLiteral("cbPortas"));
        ports->setEditText(text);
    }
    // A real left click on the toolbar button, so the click goes through the button itself. The
    // first test instead calls onToolbarButton directly.
    void click(ToolbarButton button)
    {
        QTest::mouseClick(window->toolbarButton(button), Qt::LeftButton);
    }

    FakeProgram p;
    std::unique_ptr<MainWindow> window;
};

// Every listed button must pass the clock check before its action. With the server day set apart
// from the clock's day, the program ends with status 1 after a single box titled Update!, and none
// of the button actions leaves a trace.
TEST(Toolbar, FailingClockCheckEndsTheProgramBeforeTheAction)
{
    for (ToolbarButton index :
         {ToolbarButton::About, ToolbarButton::Connect, ToolbarButton::Console,
          ToolbarButton::Language, ToolbarButton::AnalysisSite, ToolbarButton::RightPanel,
          ToolbarButton::LeftPanel}) {
        // A fresh program for each button, since the failed check ends the program. The index is
        // streamed into each expectation to name the button that failed.
        Started s;
        ASSERT_TRUE(s.window);
        // Each action is given what it needs so that it would show if it ran: a site link, a port
        // path, and a closed console that a run would reopen.
        s.p.state().links[2] = QStringLiteral("https://ravelin.example.test/");
        s.typePort(QStringLiteral("/dev/pts/9"));
        s.window->console()->parentWidget()->close();
        // After its parent window closes, console() reads null, so a non-null console after the
        // call would mean the Console action ran.
        ASSERT_EQ(s.window->console(), nullptr);
        s.p.state().serverDay = QStringLiteral("20");  // the fake clock reads the 5th
        s.window->onToolbarButton(index);
        EXPECT_EQ(s.p.outside.terminator.statuses, QList<int>{1}) << int(index);
        EXPECT_EQ(s.p.outside.dialogs.boxes.size(), 1) << int(index);
        EXPECT_EQ(s.p.outside.dialogs.boxes.value(0).title, QStringLiteral("Update!"));
        // Nothing of the button's own action happened.
        EXPECT_TRUE(s.p.outside.serial.fakeLine.openedPaths.isEmpty()) << int(index);
        EXPECT_EQ(s.window->aboutWindow(), nullptr) << int(index);
        EXPECT_EQ(s.window->languageWindow(), nullptr) << int(index);
        EXPECT_EQ(s.window->console(), nullptr) << int(index);
        EXPECT_TRUE(s.p.outside.shell.opened.isEmpty()) << int(index);
    }
}

// With the server day left alone the clock check passes. Each action then runs in turn on one
// program, and the program must not end.
TEST(Toolbar, PassingClockCheckRunsEachButtonsAction)
{
    Started s;
    s.p.state().links[2] = QStringLiteral("https://ravelin.example.test/");
    // AnalysisSite opens links[2] through the shell, once per click.
    s.click(ToolbarButton::AnalysisSite);
    ASSERT_EQ(s.p.outside.shell.opened.size(), 1);
    EXPECT_EQ(s.p.outside.shell.opened.first(),
              QUrl(QStringLiteral("https://ravelin.example.test/")));

    // The console is closed first, so the Console click has to build it again and load it.
    s.window->console()->parentWidget()->close();
    s.click(ToolbarButton::Console);
    ASSERT_NE(s.window->console(), nullptr);
    EXPECT_TRUE(s.window->consoleLoaded());

    s.typePort(QStringLiteral("/dev/pts/9"));
    // Connect opens the typed path and turns its caption to Desconectar. The second click turns
    // the caption back to Conectar.
    s.click(ToolbarButton::Connect);
    EXPECT_EQ(s.p.outside.serial.fakeLine.openedPaths, QStringList{QStringLiteral("/dev/pts/9")});
    EXPECT_EQ(s.window->toolbarButton(ToolbarButton::Connect)->text(),
              QStringLiteral("Desconectar"));
    // A toolbar click leaves the keyboard focus where it was (Tab still reaches the button).
    EXPECT_FALSE(s.window->toolbarButton(ToolbarButton::Connect)->focusPolicy() & Qt::ClickFocus);
    s.click(ToolbarButton::Connect);
    EXPECT_EQ(s.window->toolbarButton(ToolbarButton::Connect)->text(), QStringLiteral("Conectar"));
    EXPECT_FALSE(s.p.outside.terminator.ended());
}

// The About window is single: a second click returns the same object and leaves one AboutWindow
// child. Only after that window is deleted does a click build a new one.
TEST(Toolbar, SecondAboutClickBringsTheSameWindowForward)
{
    Started s;
    s.click(ToolbarButton::About);
    QPointer<AboutWindow> first = s.window->aboutWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), s.window->toolbarButton(ToolbarButton::AnalysisSite)->text());
    s.click(ToolbarButton::About);
    EXPECT_EQ(s.window->aboutWindow(), first.data());
    EXPECT_EQ(s.window->findChildren<AboutWindow*>().size(), 1);
    // Closed, the next click creates it afresh.
    first->close();
    // The window is gone only once posted DeferredDelete events run, so they are flushed before
    // the QPointer can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    s.click(ToolbarButton::About);
    EXPECT_NE(s.window->aboutWindow(), nullptr);
}

// A language change relabels every open window without closing the serial line or replacing the
// console, and no received byte is lost or repeated.
TEST(Toolbar, LanguageChangeWhileConnectedKeepsTheLineAndTheConsole)
{
    Started s;
    s.typePort(QStringLiteral("/dev/pts/9"));
    s.click(ToolbarButton::Connect);
    ASSERT_TRUE(s.p.session.isConnected());
    QPointer<ConsoleWindow> console = s.window->console();
    ASSERT_TRUE(console);
    // Queues bytes on the serial line and runs one poll, so the session reads them into its log.
    auto receive = [&s](const QByteArray& bytes) {
        s.p.outside.serial.fakeLine.pending += bytes;
        s.p.session.onPollTimer();
    };
    receive("before\r\n");
    s.click(ToolbarButton::Language);
    LanguageWindow* language = s.window->languageWindow();
    ASSERT_TRUE(language);
    // A second Language click must leave a single LanguageWindow.
    s.click(ToolbarButton::Language);
    EXPECT_EQ(s.window->findChildren<LanguageWindow*>().size(), 1);

    // Bytes that were on their way while the windows relabel are kept too.
    s.p.outside.serial.fakeLine.pending += "during\r\n";
    // Picks language 2. The bytes queued just before are read by the poll that follows the
    // relabelling.
    QTest::mouseClick(language->btIdioma(2), Qt::LeftButton);
    s.p.session.onPollTimer();
    receive("after\r\n");
    // Flushes posted events and deferred deletions, so any queued relabel or deletion has happened
    // before the checks.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(s.p.state().languageId, 2);
    EXPECT_TRUE(s.p.session.isConnected());
    EXPECT_TRUE(s.p.outside.serial.fakeLine.isOpen());
    EXPECT_EQ(s.p.outside.serial.fakeLine.closeCount, 0);
    // The three chunks in order show that reads went on across the relabel.
    EXPECT_EQ(s.p.session.log().bytes(), QByteArray("before\r\nduring\r\nafter\r\n"));
    ASSERT_EQ(s.window->console(), console.data()) << "the same console stays open";
    // Every window relabels: the toolbar, the console's buttons, the language window.
    EXPECT_EQ(s.window->toolbarButton(ToolbarButton::Connect)->text(),
              QStringLiteral("Disconnect"));
    EXPECT_EQ(console->findChild<QPushButton*>(QStringLiteral("btReset"))->text(),
              QStringLiteral("Stop"));
    EXPECT_EQ(console->findChild<QPushButton*>(QStringLiteral("btLimpar"))->text(),
              QStringLiteral("Clean"));
    EXPECT_EQ(language->windowTitle(), QStringLiteral("Language"));
    // What keeps its design caption keeps it; the status label changes with the line only.
    EXPECT_EQ(s.window->toolbarButton(ToolbarButton::Console)->text(), QStringLiteral("Quillon"));
    EXPECT_EQ(s.window->findChild<QLabel*>(QStringLiteral("St1"))->text(),
              QStringLiteral("Conectado"));
    // The chosen id is stored in the language setting file, padded by spaces and ended by CR LF:
    // id 2 is written as " 2 \r\n".
    QFile idioma(s.p.program.languageSetting.path());
    ASSERT_TRUE(idioma.open(QIODevice::ReadOnly));
    EXPECT_EQ(idioma.readAll(), QByteArray(" 2 \r\n"));
}

// An About window opened before the change relabels in place. chooseLanguage(2) is called
// directly, and the FrameAdd title becomes TextFor of its original text.
TEST(Toolbar, LanguageChangeRelabelsAnOpenAboutWindow)
{
    Started s;
    s.click(ToolbarButton::About);
    QPointer<AboutWindow> about = s.window->aboutWindow();
    ASSERT_TRUE(about);
    auto* frame = about->findChild<QGroupBox*>(QStringLiteral("FrameAdd"));
    const QString portuguese = frame->title();
    s.click(ToolbarButton::Language);
    s.window->languageWindow()->chooseLanguage(2);
    ASSERT_EQ(s.window->aboutWindow(), about.data());
    EXPECT_NE(frame->title(), portuguese);
    EXPECT_EQ(frame->title(), s.p.program.TextFor(QStringLiteral("Informações adicionais")));
}

// onEnd runs when the terminator ends the program and records whether the line was still open at
// that moment. Closing the window must close the line first, then end with status 0.
TEST(MainWindow, ClosingWhileConnectedDisconnectsBeforeTheEnd)
{
    Started s;
    s.typePort(QStringLiteral("/dev/pts/9"));
    s.click(ToolbarButton::Connect);
    ASSERT_TRUE(s.p.outside.serial.fakeLine.isOpen());
    bool openAtEnd = true;
    // Captured by reference, so the check after close sees the value set inside the callback.
    s.p.outside.terminator.onEnd = [&](int) { openAtEnd = s.p.outside.serial.fakeLine.isOpen(); };
    s.window->close();
    EXPECT_EQ(s.p.outside.terminator.statuses, QList<int>{0});
    EXPECT_FALSE(openAtEnd);
}

// With no scripted answer the startup probe fails. startProgram returns null, the program ends
// with status 1, and no MainWindow remains among the top-level widgets.
TEST(MainWindow, RefusedStartupShowsNoWindow)
{
    FakeProgram p;  // nothing answers: the probe finds no internet
    EXPECT_EQ(test::startProgram(p.program, p.session), nullptr);
    EXPECT_EQ(p.outside.terminator.statuses, QList<int>{1});
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return qobject_cast<MainWindow*>(w) != nullptr; }));
}

}  // namespace
}  // namespace qv::test
