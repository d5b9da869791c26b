// The main window's fault checks and recent captures: events found as lines
// arrive (and checked again for another model), the panel and its marks, the
// copied report; the journal's captures opened (in pieces, with a Cancel) and
// saved, marked saved only when saved whole, deleted; an unfinished one offered
// back once, before the journal's limits remove saved captures only.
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
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <cerrno>

#include "capture/ConsoleText.h"
#include "capture/Journal.h"
#include "capture/JournalLoader.h"
#include "capture/LogFile.h"
#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"
#include "console/FaultsPanel.h"
#include "console/FaultsPanelModel.h"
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
        // The session records each connection in this journal with the test clock, so journal
        // names and times follow clock.current.
        p.session.setJournal(&journal, &p.outside.clock);
        // The session is told that no port exists.
        p.session.setPortExists([](const QString&) { return false; });
    }
    // Kept apart from the constructor so a test can plant journals or queue dialog answers before
    // start-up.
    void start() { window = test::startProgram(p.program, p.session, &store); }
    void receive(const QByteArray& bytes)
    {
        // The bytes wait on the serial line, one poll reads them, and finishShowing makes the log
        // show them at once, so a test can inspect the console straight after.
        p.outside.serial.fakeLine.pending += bytes;
        p.session.onPollTimer();
        p.session.log().finishShowing();
    }
    // A journal as an earlier run left it: ended or not, saved whole, in part or not.
    QString plantJournal(const QDateTime& start, const QByteArray& bytes, bool ended,
                         qint64 savedBytes = -1)
    {
        // Writes the file, then records it as begun. ended adds an end 60 seconds after start with
        // the file's size. A savedBytes of 0 or more marks it saved under "/elsewhere/" with that
        // many bytes, while the default -1 leaves it unsaved.
        JournalIndex& index = journal.index();
        const QString name = JournalIndex::journalFileName(start, QStringLiteral("/dev/ttyUSB0"));
        QDir().mkpath(index.folder());
        QFile file(index.pathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        JournalEntry entry;
        entry.fileName = name;
        entry.start = start;
        entry.port = QStringLiteral("/dev/ttyUSB0");
        EXPECT_TRUE(index.recordBegun(entry));
        if (ended) index.recordEnded(name, start.addSecs(60), bytes.size());
        if (savedBytes >= 0)
            index.markSaved(name, QStringLiteral("/elsewhere/") + name + ".txt", savedBytes);
        return name;
    }
    // Saves what the console holds, as its save button does, and waits for the box.
    QString saveConsole()
    {
        // The spy exists before the save starts, so the signal cannot be missed. If the wait times
        // out, the empty spy gives an empty path.
        QSignalSpy saved(window->saver(), &CaptureSaver::saved);
        window->console()->saveCapture();
        EXPECT_TRUE(saved.wait(10000));
        return saved.value(0).value(0).toString();
    }
    bool waitForOpen()
    {
        // Opening a journal runs in pieces; this waits up to 20 s for it to stop.
        return QTest::qWaitFor([&] { return !window->isOpeningJournal(); }, 20000);
    }
    JournalEntry entryOf(const QString& name)
    {
        // An unknown name gives a default entry, so a check on its fields fails instead of
        // crashing.
        return journal.index().entry(name).value_or(JournalEntry());
    }
    // St2 is the status strip label that notices are written to.
    QString notice() { return window->findChild<QLabel*>(QStringLiteral("St2"))->text(); }
    QStringList panelEvents()
    {
        QStringList names;
        const FaultsPanelModel* model = window->console()->faultsPanel()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    // data is declared first and so destroyed last: store and journal use folders inside it until
    // they are gone.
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
    // The first read ends right after "TG0", so that line is not checked until "B\n" completes it
    // as "...TG0B".
    EXPECT_TRUE(b.panelEvents().isEmpty());
    b.receive("B\nSMC PANIC - ASSERT\n");
    b.p.session.disconnectLine();
    // finishNow completes the pending checks before the panel is read.
    b.window->faultFeed()->finishNow();
    // No model chosen: every rule.
    EXPECT_EQ(b.panelEvents(),
              (QStringList{
                  QStringLiteral("Sensor ausente: TG0B (temperatura da bateria) (Encontrado 1x)"),
                  QStringLiteral(
                      "Pânico do SMC (controlador de gerenciamento do sistema) (Encontrado 1x)")}))
        << b.panelEvents().join(QLatin1Char('|')).toStdString();
    // The console marks the lines that raised them.
    EXPECT_EQ(b.window->console()->view()->markedLines(), (QSet<qint64>{1, 2}));

    // A model the battery rule is not for: checked again, the event goes; the line
    // still names a missing sensor, one the database does not know for this model,
    // and that generic event comes below the concrete panic.
    b.window->findChild<QComboBox*>(QStringLiteral("cbModelos"))
        ->setCurrentText(QStringLiteral("8"));
    b.window->faultFeed()->finishNow();
    ASSERT_EQ(b.panelEvents().size(), 2) << b.panelEvents().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(b.panelEvents().value(0).startsWith(QStringLiteral("Pânico do SMC")));
    EXPECT_EQ(b.panelEvents().value(1),
              QStringLiteral("Sensor ausente (um nome que esta base não conhece) (Encontrado 1x)"));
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
    b.window->faultFeed()->finishNow();
    FaultsPanel* panel = b.window->console()->faultsPanel();
    QTreeView* list = panel->events();
    ASSERT_EQ(panel->model()->rowCount(), 1);
    list->setCurrentIndex(panel->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ConsoleView* view = b.window->console()->view();
    EXPECT_LE(view->firstVisibleLine(), 300);
    EXPECT_GT(view->firstVisibleLine() + view->visibleLineCount(), 300);

    panel->findChild<QPushButton*>(QStringLiteral("btCopiarRelatorio"))->click();
    const QString report = QGuiApplication::clipboard()->text();
    // Language 2, set before the capture, makes the report English.
    EXPECT_TRUE(report.startsWith(QStringLiteral("Events and Possible Faults:\r\n")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("AOP panic"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Power Supplies: "))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Quillon Database 2026-12-12")));
    // Saving stays as it was: the log holds the log only.
    EXPECT_EQ(LineEndRule::fileBytes(b.p.session.log().bytes()).count("AOP PANIC"), 1);
}

// Whatever a device ends its lines with, the mark and "click an event to see its
// line" point at the console line that holds the event's text.
TEST(FaultChecks, MarksAndJumpsFindTheirLinesWithEveryDevicesLineEnd)
{
    // The five endings are LF, CR LF, CR, CR CR LF and LF CR. The trace percent-encodes each one
    // so a failure names its ending.
    for (const char* end : {"\n", "\r\n", "\r", "\r\r\n", "\n\r"}) {
        SCOPED_TRACE(QByteArray(end).toPercentEncoding().toStdString());
        // A new Bench for each ending keeps one run's marks out of the next.
        Bench b;
        b.start();
        b.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
        QByteArray log;
        for (int i = 0; i < 120; ++i) log += "driver " + QByteArray::number(i) + " ok" + end;
        b.receive(log + "AOP PANIC: sensor hub" + end + log + "SMC PANIC - ASSERT" + end);
        b.window->faultFeed()->finishNow();
        ConsoleView* view = b.window->console()->view();
        const ConsoleStore& store = view->model().store();
        EXPECT_EQ(view->markedLines(), (QSet<qint64>{120, 241}));
        EXPECT_EQ(store.lineText(120), QStringLiteral("AOP PANIC: sensor hub"));
        EXPECT_EQ(store.lineText(241), QStringLiteral("SMC PANIC - ASSERT"));
        FaultsPanel* panel = b.window->console()->faultsPanel();
        ASSERT_EQ(panel->model()->rowCount(), 2);
        view->scrollToLine(0);
        // The two panics rank alike: the first to happen stands first.
        Q_EMIT panel->events()->clicked(panel->model()->index(0, 0));
        EXPECT_LE(view->firstVisibleLine(), 120);
        EXPECT_GT(view->firstVisibleLine() + view->visibleLineCount(), 120);
    }
}

// A fault database of one rule, as the service sends it.
QByteArray oneRuleDatabase(const QString& date, const QString& id, const char* kind,
                           const QString& pattern)
{
    // The same texts serve all three languages, so the event reads "Evento <id>" in each.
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
    // Format 1 with the given date and one rule; the panel shows the date once this database is in
    // use.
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
    // The database used at start-up carries its own date before any update.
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
    // With "boot ok" held, the new date shows only after the recheck is finished.
    b.window->faultFeed()->finishNow();
    EXPECT_EQ(date->text(), QStringLiteral("Base de Dados Quillon 2026-12-21"))
        << date->text().toStdString();
}

TEST(FaultChecks, ARuleThatReachesItsMatchLimitIsNamedInTheStatusStrip)
{
    Bench b;
    b.start();
    // The nested repetition over word characters makes lines that nearly match costly for the
    // rule.
    ASSERT_TRUE(
        b.store.offer(oneRuleDatabase(QStringLiteral("2026-12-20"), QStringLiteral("hex-words"),
                                      "regex", QStringLiteral("^(\\w+\\s?)+$"))));
    b.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    b.receive("boot ok\n");
    b.window->faultFeed()->finishNow();
    // "boot ok" matches the pattern, so one event is found before any limit is reached.
    EXPECT_EQ(b.panelEvents().size(), 1);
    QByteArray hexLines;
    // 400 lines of 400 'f' each end in '!', so each line runs as a word sequence and then fails;
    // these lines push the rule to its limit.
    for (int i = 0; i < 400; ++i) hexLines += QByteArray(400, 'f') + "!\n";
    b.receive(hexLines + "boot ok\n");
    b.window->faultFeed()->finishNow();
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
    // Byte 0xFF must come back unchanged from the journal, while the text shows it as ÿ.
    b.receive("first capture \xff\n");
    b.p.session.disconnectLine();
    // 90 seconds later, the second capture starts later, so it is listed first.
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
    // Column 3 shows whether a capture was saved: "Não" until it is.
    EXPECT_EQ(list->topLevelItem(1)->text(3), QStringLiteral("Não"));

    list->setCurrentItem(list->topLevelItem(1));
    recent->findChild<QPushButton*>(QStringLiteral("btAbrirCaptura"))->click();
    ASSERT_TRUE(b.waitForOpen());
    EXPECT_EQ(b.p.session.log().bytes(), QByteArray("first capture \xff\n"));
    EXPECT_EQ(b.p.session.log().text().text(), QStringLiteral("first capture ÿ\n"));

    list->setCurrentItem(list->topLevelItem(1));
    recent->findChild<QPushButton*>(QStringLiteral("btSalvarCaptura"))->click();
    // The file is named for the capture's own start time, not for when it was saved.
    const QString saved =
        b.p.outside.folders.desktop + QStringLiteral("/quillon 05-12-2026 07-30-00.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(saved); }, 10000));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file ends its lines with CR LF, while the journal keeps the bytes as they arrived.
    EXPECT_EQ(file.readAll(), QByteArray("first capture \xff\r\n"));
    // The Sim appears only once the save has finished and the list has been read again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list->topLevelItem(1)->text(3) == QStringLiteral("Sim"); }, 10000));
    // The list was read again, and the capture chosen stays chosen.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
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
    // The Yes queued before start-up answers the offer, and the capture then opens.
    b.p.outside.dialogs.answers.enqueue(MessageAnswer::Yes);
    b.start();
    b.window->offerUnfinishedCaptures();
    ASSERT_EQ(b.p.outside.dialogs.boxes.size(), 1);
    EXPECT_EQ(b.p.outside.dialogs.boxes[0].style, MessageKind::Question);
    // The box names the capture's start time.
    EXPECT_TRUE(b.p.outside.dialogs.boxes[0].text.contains(QStringLiteral("2026-12-04 22:15:00")))
        << b.p.outside.dialogs.boxes[0].text.toStdString();
    ASSERT_TRUE(b.waitForOpen());
    EXPECT_EQ(b.p.session.log().bytes(), QByteArray("left behind \x80\n"));
    // Once only.
    b.window->offerUnfinishedCaptures();
    // Calling the offer again shows no second box.
    EXPECT_EQ(b.p.outside.dialogs.boxes.size(), 1);
}

TEST(RecentCaptures, AtStartUpCrashedCapturesAreOfferedFirstAndTheLimitsRemoveOnlySavedOnes)
{
    Bench b;
    // 30 days and 100 bytes are this run's journal limits.
    b.p.program.settings.journalMaxAgeDays = 30;
    b.p.program.settings.journalMaxTotalBytes = 100;
    const QDateTime now = b.p.outside.clock.current;
    // Oldest first: 290 bytes against a limit of 100.
    const QString crashed = b.plantJournal(now.addDays(-42), QByteArray(50, 'c'), false);
    const QString savedOld = b.plantJournal(now.addDays(-40), QByteArray(60, 'o'), true, 60);
    const QString partWay = b.plantJournal(now.addDays(-35), QByteArray(40, 'p'), true, 20);
    const QString unsaved = b.plantJournal(now.addDays(-2), QByteArray(80, 'u'), true);
    const QString savedNew = b.plantJournal(now.addDays(-1), QByteArray(60, 'n'), true, 60);
    const QStringList all{crashed, savedOld, partWay, unsaved, savedNew};
    JournalIndex& index = b.journal.index();
    bool allThereWhenOffered = false;
    // Runs when the box appears, recording whether every file was still there, which shows the
    // limits are applied after the offer.
    b.p.outside.dialogs.onBox = [&](const ShownBox&) {
        allThereWhenOffered = std::all_of(all.begin(), all.end(), [&](const QString& name) {
            return QFile::exists(index.pathOf(name));
        });
    };
    b.start();
    b.window->offerUnfinishedCaptures();  // answered No
    ASSERT_EQ(b.p.outside.dialogs.boxes.size(), 1);
    // 42 days before the test clock is the crashed capture's start, and the box names it.
    EXPECT_TRUE(b.p.outside.dialogs.boxes[0].text.contains(QStringLiteral("2026-10-24 07:30:00")));
    EXPECT_TRUE(allThereWhenOffered);

    // The saved ones went, oldest first; nothing unsaved did, though it alone breaks
    // both limits, and the status strip says so.
    EXPECT_FALSE(QFile::exists(index.pathOf(savedOld)));
    EXPECT_FALSE(QFile::exists(index.pathOf(savedNew)));
    for (const QString& kept : {crashed, partWay, unsaved})
        EXPECT_TRUE(QFile::exists(index.pathOf(kept))) << kept.toStdString();
    // Unsaved are crashed, partWay and unsaved: 50 + 40 + 80 = 170 bytes.
    const QString said = QStringLiteral(
        "3 capturas não salvas ocupam 170 B, além do que o diário guarda (100 B, 30 dias): "
        "salve-as ou apague-as.");
    EXPECT_EQ(b.notice(), said);

    // Captures says it too, and offers to delete or save them.
    b.window->showRecentCaptures();
    auto* recent = b.window->findChild<RecentCapturesWindow*>();
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->unsavedNotice()->isVisibleTo(recent));
    EXPECT_EQ(recent->unsavedNotice()->text(), said);
    QTreeWidget* list = recent->list();
    // The saved ones are gone. Newest first, the rest are unsaved, partWay and crashed.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    list->setCurrentItem(list->topLevelItem(0));  // the unsaved one, newest
    // With no answer queued, this box is answered No; its text ends by saying the capture was not
    // saved.
    recent->findChild<QPushButton*>(QStringLiteral("btApagarCaptura"))->click();  // answered No
    EXPECT_TRUE(QFile::exists(index.pathOf(unsaved)));
    EXPECT_TRUE(
        b.p.outside.dialogs.boxes.last().text.endsWith(QStringLiteral("Ela não foi salva.")))
        << b.p.outside.dialogs.boxes.last().text.toStdString();
    b.p.outside.dialogs.answers.enqueue(MessageAnswer::Yes);
    recent->findChild<QPushButton*>(QStringLiteral("btApagarCaptura"))->click();
    EXPECT_FALSE(QFile::exists(index.pathOf(unsaved)));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // crashed and partWay remain, both older than 30 days, so the notice stays.
    EXPECT_TRUE(recent->unsavedNotice()->isVisibleTo(recent));  // two, past 30 days

    // Row 0 is partWay and row 1 is crashed. The notice hides only after both are saved.
    for (int row : {0, 1}) {
        list->setCurrentItem(list->topLevelItem(row));
        recent->findChild<QPushButton*>(QStringLiteral("btSalvarCaptura"))->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return list->topLevelItem(row)->text(3) == QStringLiteral("Sim"); }, 10000));
    }
    EXPECT_FALSE(recent->unsavedNotice()->isVisibleTo(recent));
    EXPECT_TRUE(b.entryOf(partWay).isSaved());
    // The new save covers the whole file, so savedBytes grows from 20 to 40.
    EXPECT_EQ(b.entryOf(partWay).savedBytes, 40);
}

TEST(RecentCaptures, AJournalOpensAPieceATurnAndOneSavedPartWayIsNotMarkedSaved)
{
    Bench b;
    const QDateTime start(QDate(2026, 12, 5), QTime(6, 0, 0));
    // One piece is the amount the loader reads in a turn.
    const qint64 piece = JournalLoader::kPieceBytes;
    QByteArray bytes;
    while (bytes.size() < 2 * piece + 100) bytes += "[boot] rail vdd_cpu ok, pll locked\n";
    const QString name = b.plantJournal(start, bytes, true);
    b.start();
    auto* loader = b.window->findChild<JournalLoader*>();
    ASSERT_NE(loader, nullptr);
    loader->setTurnBudget(0);

    // Cancel as soon as the first piece is in.
    QMetaObject::Connection cancelling =
        QObject::connect(loader, &JournalLoader::progress, b.window.get(), [&] {
            if (QProgressDialog* progress = b.window->openProgress())
                progress->findChild<QPushButton*>()->click();  // its Cancel
        });
    ASSERT_TRUE(b.window->openJournal(name));
    EXPECT_TRUE(b.window->isOpeningJournal());
    ASSERT_NE(b.window->openProgress(), nullptr);
    EXPECT_TRUE(
        b.window->openProgress()->labelText().contains(QStringLiteral("2026-12-05 06:00:00")));
    ASSERT_TRUE(b.waitForOpen());
    QObject::disconnect(cancelling);
    // After the cancel, the log holds exactly the first piece.
    EXPECT_EQ(b.p.session.log().bytes(), bytes.first(piece));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.window->openProgress() == nullptr; }, 5000));
    QLabel* caption = b.window->console()->captureCaption();
    EXPECT_EQ(caption->text(),
              QStringLiteral("Captura de 2026-12-05 06:00:00, porta /dev/ttyUSB0 (parcial: 1.0 MB "
                             "de 2.0 MB)"));

    ASSERT_FALSE(b.saveConsole().isEmpty());
    // The save records one piece's worth of bytes, but the journal is not marked saved: the file
    // lacks the rest.
    EXPECT_EQ(b.entryOf(name).savedBytes, piece);
    EXPECT_FALSE(b.entryOf(name).isSaved());

    ASSERT_TRUE(b.window->openJournal(name));
    ASSERT_TRUE(b.waitForOpen());
    // Opened again without a cancel, the whole journal loads and the caption loses its partial
    // note.
    EXPECT_EQ(b.p.session.log().bytes(), bytes);
    EXPECT_EQ(caption->text(),
              QStringLiteral("Captura de 2026-12-05 06:00:00, porta /dev/ttyUSB0"));
    const QString path = b.saveConsole();
    // savedAs holds the path that the saved signal reported.
    EXPECT_EQ(b.entryOf(name).savedAs, path);
    EXPECT_TRUE(b.entryOf(name).isSaved());
}

TEST(RecentCaptures, ALiveCaptureIsMarkedSavedOnlyWhenTheFileHoldsItWhole)
{
    Bench b;
    b.start();
    b.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(b.window->console()->captureCaption()->text(),
              QStringLiteral("Captura ao vivo, porta /dev/ttyUSB0"));
    b.receive("first part\n");
    // fileName() names the journal being written for the live capture.
    const QString live = b.journal.fileName();
    b.saveConsole();
    EXPECT_TRUE(b.entryOf(live).isSaved());
    b.receive("more\n");
    EXPECT_FALSE(b.entryOf(live).isSaved());  // the file lacks what came after
    b.p.session.disconnectLine();
    b.saveConsole();
    EXPECT_TRUE(b.entryOf(live).isSaved());
    // After disconnecting, the caption changes from a live capture to the capture's start time.
    EXPECT_TRUE(b.window->console()->captureCaption()->text().startsWith(
        QStringLiteral("Captura de 2026-12-05 07:30:00")));

    // Cleared part-way: a save holds the capture's end only.
    b.p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    b.receive("beginning\n");
    const QString second = b.journal.fileName();
    // Clearing drops "beginning" from the console, so a later save holds only "end".
    b.window->console()->clearCapture();
    b.receive("end\n");
    b.p.session.disconnectLine();
    b.saveConsole();
    // savedAs stays empty because the file lacks the capture's beginning.
    EXPECT_TRUE(b.entryOf(second).savedAs.isEmpty());
}

TEST(RecentCaptures, AJournalRemovedMeanwhileIsSaidSoOnSaveAndOnOpen)
{
    Bench b;
    const QString name = b.plantJournal(QDateTime(QDate(2026, 12, 5), QTime(6, 0, 0)), "x\n", true);
    b.start();
    b.window->showRecentCaptures();
    auto* recent = b.window->findChild<RecentCapturesWindow*>();
    ASSERT_NE(recent, nullptr);
    recent->list()->setCurrentItem(recent->list()->topLevelItem(0));
    // The file is removed after the list was filled, so the list still offers it.
    ASSERT_TRUE(QFile::remove(b.journal.index().pathOf(name)));
    const qsizetype before = b.p.outside.dialogs.boxes.size();
    const QByteArray shown = b.p.session.log().bytes();

    recent->findChild<QPushButton*>(QStringLiteral("btSalvarCaptura"))->click();
    b.window->openJournal(name);
    // Two critical boxes appear: one from the save and one from the open.
    ASSERT_EQ(b.p.outside.dialogs.boxes.size(), before + 2);
    for (const ShownBox& box : b.p.outside.dialogs.boxes.mid(before)) {
        EXPECT_EQ(box.style, MessageKind::Critical);
        // The path appears with native separators, after the fixed first line.
        EXPECT_TRUE(
            box.text.startsWith(QStringLiteral("Não foi possível ler a captura do diário:\r\n") +
                                QDir::toNativeSeparators(b.journal.index().pathOf(name))))
            << box.text.toStdString();
        // The system's words, in the program's language.
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("\r\n\r\n") + qt_error_string(ENOENT)))
            << box.text.toStdString();
    }
    // A failed read writes nothing to the desktop.
    EXPECT_TRUE(QDir(b.p.outside.folders.desktop).entryList(QDir::Files).isEmpty());
    // The console keeps what it showed before.
    EXPECT_EQ(b.p.session.log().bytes(), shown);
}

}  // namespace
}  // namespace qv::test
