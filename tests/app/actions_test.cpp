/*
 * Tests the main window's command actions against FakeProgram. A command reached through its menu
 * must act as its button does, and every action needs a distinct shortcut that its tooltip names.
 * Buttons must keep their captions and run through the same action. Console commands must be
 * disabled while no console is loaded, and menu texts must follow the chosen language. Each test
 * builds a new Started, which starts the program with a loaded fault store and a port text already
 * typed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>

#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"
#include "console/FaultsPanel.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/LanguageWindow.h"
#include "dialogs/ShortcutsWindow.h"
#include "faults/FaultDatabaseStore.h"
#include "main/CommandActions.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// Startup is allowed first, and an empty max.txt is created in the program folder. The store is
// loaded before startProgram receives it.
struct Started {
    Started()
    {
        p.allowStartup();
        QFile(p.outside.folders.program + QStringLiteral("/max.txt")).open(QIODevice::WriteOnly);
        store.load();
        window = test::startProgram(p.program, p.session, &store);
        // This port text gives Connect and Ctrl+K a port to open.
        window->findChild<QComboBox*>(QStringLiteral("cbPortas"))
            ->setEditText(QStringLiteral("/dev/pts/9"));
    }
    QAction* action(Command command) const { return window->actions()->action(command); }

    FakeProgram p;
    FaultDatabaseStore store{p.outside.folders.program};
    std::unique_ptr<MainWindow> window;
};

// --- Every command reached from the menu bar does what its button does -------------------

struct MenuCase {
    const char* name;
    Command command;
    // Runs right after the action is triggered, on the same Started.
    std::function<void(Started&)> check;  // after the action was triggered
};

// Lets gtest print a failing case by its name.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuCommand : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuCommand, RunsItsCommand)
{
    Started s;
    ASSERT_TRUE(s.window);
    ASSERT_TRUE(s.window->console());
    // Reached the way a person does: through the menu that holds it.
    QAction* action = s.action(GetParam().command);
    bool inMenu = false;
    // findChildren searches recursively, so a command placed in a nested submenu counts as
    // reached.
    for (QMenu* menu : s.window->menuBar()->findChildren<QMenu*>())
        inMenu = inMenu || menu->actions().contains(action);
    EXPECT_TRUE(inMenu);
    // Set for every case so that AnalysisSite has a site to open; its check expects exactly this
    // URL.
    s.p.state().links[2] = QStringLiteral("https://ravelin.example.test/");
    action->trigger();
    GetParam().check(s);
    // Objects queued for deletion while the case ran are removed here, while the window still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MenuCommand,
    ::testing::Values(
        MenuCase{"Connect", Command::Connect,
                 [](Started& s) {
                     EXPECT_TRUE(s.p.session.isConnected());
                     // Connect relabels the action itself, and the toolbar button shows the same
                     // caption.
                     EXPECT_EQ(s.action(Command::Connect)->text(), QStringLiteral("Desconectar"));
                 }},
        MenuCase{"Clear", Command::Clear,
                 [](Started& s) { EXPECT_FALSE(s.p.session.log().introShown()); }},
        MenuCase{"ZoomIn", Command::ZoomIn,
                 [](Started& s) {
                     // One zoom step moves the console font one point away from its design size.
                     EXPECT_EQ(s.window->console()->view()->font().pointSizeF(),
                               ConsoleWindow::kDesignFontPoints + 1);
                 }},
        MenuCase{"ZoomOut", Command::ZoomOut,
                 [](Started& s) {
                     EXPECT_EQ(s.window->console()->view()->font().pointSizeF(),
                               ConsoleWindow::kDesignFontPoints - 1);
                 }},
        MenuCase{"FaultsPanel", Command::FaultsPanel,
                 [](Started& s) {
                     // The panel starts out shown, so the command hides it and unchecks its
                     // button.
                     EXPECT_FALSE(
                         s.window->console()->faultsPanel()->isVisibleTo(s.window->console()));
                     EXPECT_FALSE(s.window->console()
                                      ->findChild<QToolButton*>(QStringLiteral("btFalhas"))
                                      ->isChecked());
                 }},
        MenuCase{"About", Command::About, [](Started& s) { EXPECT_TRUE(s.window->aboutWindow()); }},
        MenuCase{"Language", Command::Language,
                 [](Started& s) { EXPECT_TRUE(s.window->languageWindow()); }},
        MenuCase{"Shortcuts", Command::Shortcuts,
                 [](Started& s) {
                     auto* list = s.window->findChild<ShortcutsWindow*>();
                     ASSERT_TRUE(list);
                     // The shortcuts window lists one row for each command.
                     EXPECT_EQ(list->table()->rowCount(), s.window->actions()->commands().size());
                 }},
        MenuCase{"AnalysisSite", Command::AnalysisSite,
                 [](Started& s) {
                     EXPECT_EQ(s.p.outside.shell.opened,
                               QList<QUrl>{QUrl(QStringLiteral("https://ravelin.example.test/"))});
                 }},
        MenuCase{"Quit", Command::Quit,
                 [](Started& s) { EXPECT_EQ(s.p.outside.terminator.statuses, QList<int>{0}); }}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

// --- Shortcuts ----------------------------------------------------------------------------

TEST(Actions, EachHasItsOwnShortcutNamedInItsTooltip)
{
    Started s;
    QSet<QString> seen;
    for (Command command : s.window->actions()->commands()) {
        const QAction* action = s.action(command);
        // Every command needs at least one shortcut; the object name identifies which one failed.
        ASSERT_FALSE(action->shortcuts().isEmpty()) << action->objectName().toStdString();
        EXPECT_TRUE(action->toolTip().contains(CommandActions::shortcutText(action)))
            << action->toolTip().toStdString();
        // Two actions on one key would make Qt run neither.
        for (const QKeySequence& key : action->shortcuts()) {
            EXPECT_FALSE(seen.contains(key.toString())) << key.toString().toStdString();
            // Keys are compared by their text, so the same combination on two actions counts as a
            // duplicate.
            seen.insert(key.toString());
        }
    }
}

TEST(Actions, ButtonsKeepTheirCaptionsAndShowTheShortcut)
{
    Started s;
    QToolButton* connect = s.window->toolbarButton(ToolbarButton::Connect);
    // The button's caption stays plain; the shortcut appears only in its tooltip.
    EXPECT_EQ(connect->text(), QStringLiteral("Conectar"));
    EXPECT_TRUE(connect->toolTip().contains(QStringLiteral("Ctrl+K")));
    auto* save = s.window->console()->findChild<QPushButton*>(QStringLiteral("btSalvar"));
    EXPECT_EQ(save->text(), QStringLiteral("Salvar txt"));
    EXPECT_EQ(save->toolTip(), QStringLiteral("Salvar Log txt no Desktop (Ctrl+S)"));
    // A key press goes through the same action as the button.
    QTest::keyClick(s.window.get(), Qt::Key_K, Qt::ControlModifier);
    // Ctrl+K connected to the port typed in Started and switched the caption, as clicking would.
    EXPECT_TRUE(s.p.session.isConnected());
    EXPECT_EQ(connect->text(), QStringLiteral("Desconectar"));
}

TEST(Actions, ConsoleCommandsWaitForAConsole)
{
    Started s;
    QAction* zoom = s.action(Command::ZoomIn);
    EXPECT_TRUE(zoom->isEnabled());
    // Without a console, every console command is disabled.
    s.window->unloadConsole();
    EXPECT_FALSE(zoom->isEnabled());
    EXPECT_FALSE(s.action(Command::Follow)->isEnabled());
    // No journal in this program: its list cannot open.
    EXPECT_FALSE(s.action(Command::Captures)->isEnabled());
    // Opening a console brings the zoom back, but Captures stays off because there is still no
    // journal.
    s.action(Command::OpenConsole)->trigger();
    ASSERT_TRUE(s.window->console());
    EXPECT_TRUE(zoom->isEnabled());
    EXPECT_FALSE(
        s.window->console()->findChild<QPushButton*>(QStringLiteral("btCapturas"))->isEnabled());
}

TEST(Actions, MenusFollowTheLanguage)
{
    Started s;
    QStringList titles;
    for (QAction* menu : s.window->menuBar()->actions()) titles << menu->text();
    // Start-up shows Portuguese titles; choosing language 2 rebuilds the titles and the action
    // texts in English.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Arquivo"), QStringLiteral("&Captura"),
                                   QStringLiteral("E&xibir"), QStringLiteral("Aj&uda")}));
    s.action(Command::Language)->trigger();
    s.window->languageWindow()->chooseLanguage(2);
    titles.clear();
    for (QAction* menu : s.window->menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Capture"),
                                   QStringLiteral("&View"), QStringLiteral("&Help")}));
    EXPECT_EQ(s.action(Command::Clear)->text(), QStringLiteral("Clean"));
    auto* help = s.window->menuBar()->findChild<QMenu*>(QStringLiteral("menuHelp"));
    QStringList helpItems;
    for (QAction* item : help->actions())
        if (!item->isSeparator()) helpItems << item->text();
    EXPECT_TRUE(helpItems.contains(QStringLiteral("About")));
    EXPECT_TRUE(helpItems.contains(QStringLiteral("Keyboard shortcuts")));
    EXPECT_TRUE(helpItems.contains(QStringLiteral("Manual (README)")));
}

}  // namespace
}  // namespace qv::test
