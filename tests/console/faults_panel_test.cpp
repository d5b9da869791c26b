// The faults panel: its model follows the feed's events row by row (a new event
// above keeps the selected one selected, a count repaints one row, an event a cause
// explains leaves), rows wrap to the panel's width with the whole event as tooltip,
// Enter or a click on a row shows its line, and the width the user gives the panel
// beside the console is kept for the next window.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"
#include "console/FaultsPanel.h"
#include "console/FaultsPanelModel.h"
#include "faults/FaultLineFeed.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

struct Panel {
    Panel()
    {
        p.state().languageId = 2;
        feed.setDatabase(FaultDatabase::builtIn(), QString());
        panel = std::make_unique<FaultsPanel>(p.program, feed);
        panel->resize(400, 500);
        panel->show();
    }
    void receive(const QByteArray& bytes)
    {
        feed.feed(bytes);
        feed.finishNow();
    }
    FaultsPanelModel& model() { return *panel->model(); }
    QStringList ids()
    {
        QStringList out;
        for (int row = 0; row < model().rowCount(); ++row)
            out.append(model().index(row, 0).data(FaultsPanelModel::RuleIdRole).toString());
        return out;
    }

    FakeProgram p;
    FaultLineFeed feed;
    std::unique_ptr<FaultsPanel> panel;
};

TEST(FaultsPanelModel, UpdatesRowByRowKeepingTheSelection)
{
    Panel k;
    QTreeView* view = k.panel->events();
    k.receive("*** KERNEL PANIC on cpu 4 ***\n");
    ASSERT_EQ(k.ids(), QStringList{QStringLiteral("kernel-panic")});
    view->setCurrentIndex(k.model().index(0, 0));
    const QPersistentModelIndex chosen(k.model().index(0, 0));

    QSignalSpy resets(&k.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&k.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&k.model(), &QAbstractItemModel::dataChanged);
    // A fault comes in above the panic: the panic stays chosen, one row further down.
    k.receive("SMC PANIC - ASSERTION FAILED\n");
    EXPECT_EQ(k.ids(), (QStringList{QStringLiteral("smc-panic"), QStringLiteral("kernel-panic")}));
    EXPECT_EQ(chosen.row(), 1);
    EXPECT_EQ(view->currentIndex(), QModelIndex(chosen));
    EXPECT_TRUE(view->selectionModel()->isSelected(chosen));
    EXPECT_TRUE(view->isExpanded(k.model().index(0, 0)));  // the new one shows its parts

    // A count repaints its row; nothing is taken out and put back.
    changed.clear();
    k.receive("*** KERNEL PANIC on cpu 1 ***\n");
    EXPECT_TRUE(chosen.data().toString().contains(QStringLiteral("2x")))
        << chosen.data().toString().toStdString();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), QModelIndex(chosen));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_TRUE(view->selectionModel()->isSelected(chosen));
}

TEST(FaultsPanelModel, ARowACauseExplainsLeavesAndTheCauseStandsAbove)
{
    Panel k;
    k.receive("reason: watchdog expired: thermalmond stopped checking in (180 s)\n");
    EXPECT_EQ(k.ids(), QStringList{QStringLiteral("thermal-monitor-watchdog")});
    QSignalSpy removed(&k.model(), &QAbstractItemModel::rowsRemoved);
    k.receive("Missing sensor(s): TG0B\n");
    EXPECT_EQ(k.ids(), QStringList{QStringLiteral("missing-sensor-tg0b")});
    EXPECT_EQ(removed.count(), 1);
    // Its parts and rails below it, the whole event as the tooltip of each row.
    const QModelIndex event = k.model().index(0, 0);
    ASSERT_GE(k.model().rowCount(event), 2);
    const QString whole = event.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(whole.startsWith(event.data().toString() + QLatin1Char('\n')));
    EXPECT_TRUE(whole.contains(QStringLiteral("(Found 1x)"))) << whole.toStdString();
    EXPECT_EQ(k.model().index(1, 0, event).data(Qt::ToolTipRole).toString(), whole);
    EXPECT_EQ(k.model().index(1, 0, event).parent(), event);
}

TEST(FaultsPanelModel, RowsWrapToThePanelsWidthAndAreRetranslated)
{
    Panel k;
    k.receive("Missing sensor(s): TG0B\n");
    QTreeView* view = k.panel->events();
    const QModelIndex event = k.model().index(0, 0);
    k.panel->resize(700, 500);
    QApplication::processEvents();
    const int wide = view->visualRect(event).height();
    k.panel->resize(140, 500);
    QApplication::processEvents();
    const int narrow = view->visualRect(event).height();
    EXPECT_GT(narrow, wide);  // more lines, none cut short
    EXPECT_GE(view->visualRect(event).right(), 0);

    const FaultRule& rule = FaultDatabase::builtIn().rule(
        FaultDatabase::builtIn().indexOf(QStringLiteral("missing-sensor-tg0b")));
    EXPECT_TRUE(event.data().toString().startsWith(rule.textsFor(2).event));
    k.p.state().languageId = 3;
    k.panel->refresh();
    EXPECT_TRUE(event.data().toString().startsWith(rule.textsFor(3).event + QStringLiteral(" (")))
        << event.data().toString().toStdString();
    EXPECT_EQ(k.model().rowCount(), 1);
}

TEST(FaultsPanelModel, EnterOrAClickOnAnyRowOfAnEventShowsItsFirstLine)
{
    Panel k;
    k.receive("boot\nboot\nAOP PANIC - sensor hub\nAOP PANIC - again\n");
    QTreeView* view = k.panel->events();
    QSignalSpy chosen(k.panel.get(), &FaultsPanel::lineChosen);
    const QModelIndex event = k.model().index(0, 0);
    view->setCurrentIndex(k.model().index(1, 0, event));  // a part of the event
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_GE(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toLongLong(), 2);

    chosen.clear();
    QApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(event).center());
    ASSERT_GE(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toLongLong(), 2);
}

TEST(FaultsPanelBesideTheConsole, TheWidthTheUserGivesItIsKeptForTheNextWindow)
{
    FakeProgram p;
    FaultLineFeed feed;
    ConsoleHooks hooks;
    hooks.faults = &feed;
    auto open = [&] {
        auto window =
            std::make_unique<ConsoleWindow>(p.program, p.session, hooks, QSize(1324, 679));
        window->show();
        QApplication::processEvents();
        return window;
    };
    auto window = open();
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("splFalhas"));
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_EQ(splitter->widget(0), window->view());
    EXPECT_EQ(splitter->widget(1), window->faultsPanel());
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    const int first = window->faultsPanel()->width();
    EXPECT_GT(first, 200);
    EXPECT_LE(first, total / 2);

    // The user drags the handle: the panel widens.
    const int wanted = first + 90;
    splitter->setSizes({total - wanted, wanted});
    Q_EMIT splitter->splitterMoved(total - wanted, 1);
    window.reset();

    window = open();
    splitter = window->findChild<QSplitter*>(QStringLiteral("splFalhas"));
    EXPECT_EQ(window->faultsPanel()->width(), wanted);
    EXPECT_EQ(splitter->sizes().value(1), wanted);
}

}  // namespace
}  // namespace qv::test
