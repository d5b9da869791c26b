// The main window's fault checks and recent captures: events found as lines
// arrive (and checked again for another model), the panel and its marks, the
// copied report; the journal's captures opened and saved, and an unfinished one
// offered back once.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "capture/Journal.h"
#include "capture/LogFile.h"
#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"
#include "console/FaultsPanel.h"
#include "console/RecentCapturesWindow.h"
#include "faults/FaultDatabaseStore.h"
#include "faults/FaultLineFeed.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

struct Bench {
    Bench()
    {
        p.allowStartup();
        QFile(p.outside.folders.program + QStringLiteral("/max.txt")).open(QIODevice::WriteOnly);
        store.load();
        p.session.setJournal(&journal, &p.outside.clock);
        p.session.setPortExists([](const QString&) { return false; });
    }
    void start() { window = test::startProgram(p.program, p.session, &store); }
    void receive(const QByteArray& bytes)
    {
        p.outside.serial.fakeLine.pending += bytes;
        p.session.onPollTimer();
        p.session.log().finishShowing();
    }
    QStringList panelEvents()
    {
        QStringList names;
        QTreeWidget* list = window->console()->faultsPanel()->events();
        for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
        return names;
    }

    QTemporaryDir data;
    FakeProgram p;
    FaultDatabaseStore store{data.filePath(QStringLiteral("faults"))};
    Journal journal{data.filePath(QStringLiteral("captures")), p.outside.clock};
    std::unique_ptr<MainWindow> window;
};

TEST(FaultChecks, EventsShowAsLinesArriveAndFollowTheChosenModel)
{
    Bench b;
    b.start();
    ASSERT_TRUE(b.window);
    ASSERT_NE(b.window->console(), nullptr);
    ASSERT_NE(b.window->console()->faultsPanel(), nullptr);
    EXPECT_TRUE(b.panelEvents().isEmpty());  // nothing matched: empty, not hidden
    EXPECT_TRUE(b.window->console()->faultsPanel()->isVisibleTo(b.window->console()));

    b.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    // A line in two reads is checked once, whole.
    b.receive("boot ok\nthermalmonitord: Missing sensor(s): TG0");
    EXPECT_TRUE(b.panelEvents().isEmpty());
    b.receive("B\nSMC PANIC - ASSERT\n");
    b.p.session.disconnectLine();
    // No model chosen: every rule.
    EXPECT_EQ(b.panelEvents(),
              (QStringList{
                  QStringLiteral("Sensor ausente: TG0B (temperatura da bateria) (Encontrado 1x)"),
                  QStringLiteral(
                      "Pânico do SMC (controlador de gerenciamento do sistema) (Encontrado 1x)")}))
        << b.panelEvents().join(QLatin1Char('|')).toStdString();
    // The console marks the lines that raised them.
    EXPECT_EQ(b.window->console()->view()->markedLines(), (QSet<qint64>{1, 2}));

    // A model the battery rule is not for: checked again, the event goes.
    b.window->findChild<QComboBox*>(QStringLiteral("cbModelos"))
        ->setCurrentText(QStringLiteral("8"));
    b.window->faultFeed()->finishNow();
    EXPECT_EQ(b.panelEvents().size(), 1);
    EXPECT_TRUE(b.panelEvents().value(0).startsWith(QStringLiteral("Pânico do SMC")));
}

TEST(FaultChecks, ClickingAnEventShowsItsLineAndCopyGivesTheReport)
{
    Bench b;
    b.start();
    b.p.state().languageId = 2;
    b.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    QByteArray log;
    for (int i = 0; i < 300; ++i) log += "driver " + QByteArray::number(i) + " ok\n";
    b.receive(log + "AOP PANIC: sensor hub\n" + log);
    FaultsPanel* panel = b.window->console()->faultsPanel();
    QTreeWidget* list = panel->events();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    emit list->itemClicked(list->topLevelItem(0), 0);
    ConsoleView* view = b.window->console()->view();
    EXPECT_LE(view->firstVisibleLine(), 300);
    EXPECT_GT(view->firstVisibleLine() + view->visibleLineCount(), 300);

    panel->findChild<QPushButton*>(QStringLiteral("btCopiarRelatorio"))->click();
    const QString report = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Events and Possible Faults:\r\n")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("AOP panic"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Power Supplies: "))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Quillon Database 2026-12-12")));
    // Saving stays as it was: the log holds the log only.
    EXPECT_EQ(LineEndRule::fileBytes(b.p.session.log().bytes()).count("AOP PANIC"), 1);
}

// A fault database of one rule, as the service sends it.
QByteArray oneRuleDatabase(const QString& date, const QString& id, const char* kind,
                           const QString& pattern)
{
    QJsonObject texts{{QStringLiteral("event"), QStringLiteral("Evento ") + id},
                      {QStringLiteral("parts"), QJsonArray{}},
                      {QStringLiteral("rails"), QJsonArray{}}};
    QJsonObject rule{{QStringLiteral("id"), id},
                     {QStringLiteral("match"), QJsonObject{{QLatin1String(kind), pattern}}},
                     {QStringLiteral("severity"), QStringLiteral("fault")},
                     {QStringLiteral("confidence"), QStringLiteral("established")},
                     {QStringLiteral("pt"), texts},
                     {QStringLiteral("en"), texts},
                     {QStringLiteral("es"), texts}};
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), 1},
                                     {QStringLiteral("date"), date},
                                     {QStringLiteral("rules"), QJsonArray{rule}}})
        .toJson();
}

TEST(FaultChecks, ThePanelShowsTheDateOfTheDatabaseInUse)
{
    Bench b;
    b.start();
    auto* date =
        b.window->console()->faultsPanel()->findChild<QLabel*>(QStringLiteral("lbBaseDados"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->text(), QStringLiteral("Base de Dados Quillon 2026-12-12"));
    // An update with nothing found before or after it.
    ASSERT_TRUE(b.store.offer(oneRuleDatabase(QStringLiteral("2026-12-20"), QStringLiteral("x"),
                                              "literal", QStringLiteral("NEVER SEEN"))));
    EXPECT_EQ(date->text(), QStringLiteral("Base de Dados Quillon 2026-12-20"))
        << date->text().toStdString();
    // And with a capture held, once it is checked again.
    b.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    b.receive("boot ok\n");
    ASSERT_TRUE(b.store.offer(oneRuleDatabase(QStringLiteral("2026-12-21"), QStringLiteral("x"),
                                              "literal", QStringLiteral("NEVER SEEN"))));
    b.window->faultFeed()->finishNow();
    EXPECT_EQ(date->text(), QStringLiteral("Base de Dados Quillon 2026-12-21"))
        << date->text().toStdString();
}

TEST(FaultChecks, ARuleThatReachesItsMatchLimitIsNamedInTheStatusStrip)
{
    Bench b;
    b.start();
    ASSERT_TRUE(
        b.store.offer(oneRuleDatabase(QStringLiteral("2026-12-20"), QStringLiteral("hex-words"),
                                      "regex", QStringLiteral("^(\\w+\\s?)+$"))));
    b.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    b.receive("boot ok\n");
    EXPECT_EQ(b.panelEvents().size(), 1);
    QByteArray hexLines;
    for (int i = 0; i < 400; ++i) hexLines += QByteArray(400, 'f') + "!\n";
    b.receive(hexLines + "boot ok\n");
    auto* notice = b.window->findChild<QLabel*>(QStringLiteral("St2"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("Regra de falha desligada por demorar demais: "
                                             "Evento hex-words (hex-words)"));
    // Switched off: the line after the hex ones no longer counts.
    EXPECT_EQ(b.panelEvents(), QStringList{QStringLiteral("Evento hex-words (Encontrado 1x)")});
}

TEST(RecentCaptures, AreListedNewestFirstOpenedExactlyAndSavedUnderTheirOwnTime)
{
    Bench b;
    b.start();
    b.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    b.receive("first capture \xff\n");
    b.p.session.disconnectLine();
    b.p.outside.clock.current = b.p.outside.clock.current.addSecs(90);
    b.p.session.connectTo(QStringLiteral("/dev/ttyUSB1"));
    b.receive("second\n");
    b.p.session.disconnectLine();

    b.window->showRecentCaptures();
    auto* recent = b.window->findChild<RecentCapturesWindow*>();
    ASSERT_NE(recent, nullptr);
    QTreeWidget* list = recent->list();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(list->topLevelItem(1)->text(3), QStringLiteral("Não"));

    list->setCurrentItem(list->topLevelItem(1));
    recent->findChild<QPushButton*>(QStringLiteral("btAbrirCaptura"))->click();
    EXPECT_EQ(b.p.session.log().bytes(), QByteArray("first capture \xff\n"));
    EXPECT_EQ(b.p.session.log().text().text(), QStringLiteral("first capture ÿ\n"));

    list->setCurrentItem(list->topLevelItem(1));
    recent->findChild<QPushButton*>(QStringLiteral("btSalvarCaptura"))->click();
    const QString saved =
        b.p.outside.folders.desktop + QStringLiteral("/quillon 05-12-2026 07-30-00.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(saved); }, 10000));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first capture \xff\r\n"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list->topLevelItem(1)->text(3) == QStringLiteral("Sim"); }, 10000));
}

TEST(RecentCaptures, AnUnfinishedCaptureIsOfferedBackOnce)
{
    Bench b;
    // What a killed run leaves: a journal begun and never ended.
    const QDateTime start(QDate(2026, 12, 4), QTime(22, 15, 0));
    JournalIndex& index = b.journal.index();
    const QString name = JournalIndex::journalFileName(start, QStringLiteral("/dev/ttyUSB0"));
    {
        QFile file(index.pathOf(name));
        ASSERT_TRUE(QDir().mkpath(index.folder()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left behind \x80\n");
    }
    JournalEntry entry;
    entry.fileName = name;
    entry.start = start;
    entry.port = QStringLiteral("/dev/ttyUSB0");
    ASSERT_TRUE(index.recordBegun(entry));
    b.p.outside.dialogs.answers.enqueue(MessageAnswer::Yes);
    b.start();
    b.window->offerUnfinishedCaptures();
    ASSERT_EQ(b.p.outside.dialogs.boxes.size(), 1);
    EXPECT_EQ(b.p.outside.dialogs.boxes[0].style, MessageKind::Question);
    EXPECT_TRUE(b.p.outside.dialogs.boxes[0].text.contains(QStringLiteral("2026-12-04 22:15:00")))
        << b.p.outside.dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(b.p.session.log().bytes(), QByteArray("left behind \x80\n"));
    // Once only.
    b.window->offerUnfinishedCaptures();
    EXPECT_EQ(b.p.outside.dialogs.boxes.size(), 1);
}

}  // namespace
}  // namespace qv::test
