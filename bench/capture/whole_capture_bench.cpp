// The whole program's capture path, side by side for the console's own view and
// a plain QPlainTextEdit console: the real main window (offscreen), its serial
// connection and receive loop, and the console window in its sub-window, fed by
// quillon-devsim through a pseudo-terminal.
//
// Full speed (--rate 0): a log of 72-byte lines ending in CR LF. Reported per
// run: MB/s from the device's first byte until the console holds the last
// (MB = 2^20 bytes), bytes lost (the console's exact text against the log with
// each LF made CR LF), CPU seconds of this process per MB, growth of peak RSS
// per KB captured, and the longest gap between two ticks of a 1 ms timer while
// the data flows (how long the window could not answer).
// At 115200 baud (the device's default pace): CPU percent of one core over a
// stretch of seconds; beside it the same with the line open and nothing coming,
// and a bare QSerialPort reader of the same device (what reading alone costs).
//
// Each run is a child process of its own (so that peak RSS is the run's own);
// the parent runs every kind a few times, interleaved, and prints medians with
// the machine's load.
//
//   bench_whole_capture [--megabytes N] [--runs N] [--slow-seconds S] [--no-slow]
//                       [--only indexed|plain|journal|faults[,...]]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "PeakMemory.h"
#include "PlainConsoleView.h"
#include "capture/CaptureSession.h"
#include "capture/ConsoleText.h"
#include "capture/Journal.h"
#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"
#include "faults/FaultDatabase.h"
#include "faults/FaultDatabaseStore.h"
#include "main/MainWindow.h"
#include "main/QtPlatform.h"
#include "serial/ConnectionControl.h"
#include "system/Program.h"
#include "system/Settings.h"

namespace {

constexpr int kDeviceDelayMs = 1500;  // the device waits this long before its first byte
constexpr double kMB = 1024.0 * 1024.0;

// A boot log of `size` bytes in 72-byte lines: 70 characters, CR, LF.
QByteArray deviceLog(qsizetype size)
{
    QByteArray log;
    log.reserve(size + 72);
    for (qint64 i = 0; log.size() < size; ++i) {
        QByteArray line = QStringLiteral("[%1] halv,driver-%2: probe ok, irq %3, regs 0x%4")
                              .arg(i * 0.000731, 12, 'f', 6)
                              .arg(i % 20)
                              .arg(32 + i % 400)
                              .arg(i % 0x100000, 8, 16, QLatin1Char('0'))
                              .toLatin1();
        line = line.leftJustified(70, '.', true);
        log += line + "\r\n";
    }
    log.truncate(size);
    return log;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long currentRssKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// ---- one run (a child process) ---------------------------------------------------------------

struct Device {
    QProcess process;
    QString path;
    qint64 pathAtMs = 0;
};

bool startDevice(Device& device, const QString& file, bool fullSpeed, int delayMs,
                 const QElapsedTimer& clock)
{
    QStringList arguments = {QStringLiteral("--file"),     file,
                             QStringLiteral("--delay"),    QString::number(delayMs),
                             QStringLiteral("--line-end"), QStringLiteral("keep"),
                             QStringLiteral("--hold"),     QStringLiteral("2000")};
    if (fullSpeed) arguments << QStringLiteral("--rate") << QStringLiteral("0");
    device.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    device.process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quillon-devsim"),
                         arguments);
    if (!device.process.waitForStarted(5000)) return false;
    while (!device.process.canReadLine() && device.process.waitForReadyRead(5000)) {
    }
    device.path = QString::fromLocal8Bit(device.process.readLine()).trimmed();
    device.pathAtMs = clock.elapsed();
    return device.path.startsWith(QLatin1String("/dev/"));
}

// A fault database of the starter rules and generated ones up to 500, dated so
// that it is newer than the one built in: three in four literals, the rest regexes.
QByteArray fiveHundredRules()
{
    QJsonObject document = QJsonDocument::fromJson(qv::FaultDatabase::builtInJson()).object();
    QJsonArray rules = document.value(QLatin1String("rules")).toArray();
    const QJsonObject words{{QStringLiteral("event"), QStringLiteral("generated")},
                            {QStringLiteral("parts"), QJsonArray{QStringLiteral("part")}},
                            {QStringLiteral("rails"), QJsonArray{QStringLiteral("rail")}}};
    for (int n = 0; rules.size() < 500; ++n) {
        const QString part = QStringLiteral("AppleUnit%1").arg(n);
        const QJsonObject match =
            n % 4 ? QJsonObject{{QStringLiteral("literal"), part + QStringLiteral(": timeout")}}
                  : QJsonObject{
                        {QStringLiteral("regex"), part + QStringLiteral("::\\w+ .*\\berror\\b")}};
        rules.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("generated-%1").arg(n)},
                                 {QStringLiteral("match"), match},
                                 {QStringLiteral("severity"), QStringLiteral("warning")},
                                 {QStringLiteral("confidence"), QStringLiteral("first-guess")},
                                 {QStringLiteral("pt"), words},
                                 {QStringLiteral("en"), words},
                                 {QStringLiteral("es"), words}});
    }
    document.insert(QStringLiteral("rules"), rules);
    document.insert(QStringLiteral("date"), QStringLiteral("2099-01-01"));
    return QJsonDocument(document).toJson();
}

int runOnce(const QString& kind, const QString& mode, const QString& file, int slowSeconds)
{
    // "journal": every byte also to a capture journal; "faults": every line also
    // checked against 500 fault rules; "indexed" neither; "plain" the old console.
    QTemporaryDir data;
    std::unique_ptr<qv::FaultDatabaseStore> faults;
    if (kind == QLatin1String("faults")) {
        QFile rules(data.filePath(QStringLiteral("faults.json")));
        if (!rules.open(QIODevice::WriteOnly) || rules.write(fiveHundredRules()) < 0) return 1;
        rules.close();
        faults = std::make_unique<qv::FaultDatabaseStore>(data.path());
        faults->load();
        if (faults->database().size() != 500) {
            std::fprintf(stderr, "the 500 rules were not taken\n");
            return 1;
        }
    }
    const bool fullSpeed = mode == QLatin1String("full");
    // "idle": the line open and nothing arriving, for comparison with 115200 baud.
    const bool idle = mode == QLatin1String("idle");
    const int delayMs = idle ? 600000 : kDeviceDelayMs;
    QByteArray log;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return 1;
        if (fullSpeed) log = f.readAll();
    }

    qv::QtPlatform outside;
    qv::Program program(outside.platform(), qv::Settings::defaults());
    program.state.languageId = 2;
    program.state.appVersion = QStringLiteral("2.0");
    qv::CaptureSession session(outside.platform().serial.line());
    qv::Journal journal(data.filePath(QStringLiteral("captures")), program.platform.clock);
    if (kind == QLatin1String("journal")) session.setJournal(&journal, &program.platform.clock);
    qv::MainWindow window(program, session, faults.get());
    window.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    Device device;
    if (!startDevice(device, file, fullSpeed, delayMs, clock)) {
        std::fprintf(stderr, "the simulated device did not start\n");
        return 1;
    }
    const qint64 firstByteMs = device.pathAtMs + (idle ? 0 : delayMs);
    window.setPortEditText(device.path);
    const long rssBefore = currentRssKb();
    window.connection()->toggleConnection();
    qv::ConsoleWindow* console = window.console();
    if (!window.connection()->isConnected() || !console) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(device.path));
        return 1;
    }
    const qv::ConsoleText& model = session.log().text();
    if (kind == QLatin1String("plain")) {
        // The console as it once was: a QPlainTextEdit holding a copy of all the text,
        // in the place of the console's own view.
        qv::ConsoleView* own = console->view();
        auto* plain = new qv::PlainConsoleView(model, console);
        plain->setGeometry(own->geometry());
        plain->setFont(own->font());
        own->hide();
        plain->show();
    }

    // Waits without spinning (a timer wakes the loop in time).
    auto waitUntil = [&clock](qint64 ms) {
        QTimer wake;
        wake.start(10);
        while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };

    if (!fullSpeed) {
        // A stretch of steady 115200-baud traffic, after the first second of it.
        waitUntil(firstByteMs + 1000);
        const double cpuFrom = cpuSeconds();
        const qint64 sizeFrom = model.store().shownBytes();
        QElapsedTimer stretch;
        stretch.start();
        while (stretch.elapsed() < slowSeconds * 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double cpu = cpuSeconds() - cpuFrom;
        const double wall = stretch.elapsed() / 1000.0;
        std::printf("RESULT cpu_percent=%.3f received_bytes_per_s=%.0f\n", 100.0 * cpu / wall,
                    double(model.store().shownBytes() - sizeFrom) / wall);
        window.connection()->toggleConnection();
        device.process.kill();
        device.process.waitForFinished(5000);
        return 0;
    }

    const qint64 expectedSize = log.size();
    qint64 lastAppendMs = 0;
    QObject::connect(&model, &qv::ConsoleText::textAppended,
                     [&lastAppendMs, &clock] { lastAppendMs = clock.elapsed(); });
    // How long the window cannot answer: the longest gap between ticks of a 1 ms timer.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    qint64 lastBeatNs = clock.nsecsElapsed();
    qint64 longestGapNs = 0;
    bool flowingAtLastBeat = false;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const bool flowing =
            now / 1000000 >= firstByteMs && model.store().shownBytes() < expectedSize;
        // A gap counts when data was flowing at either of its ends.
        if (flowing || flowingAtLastBeat) longestGapNs = std::max(longestGapNs, now - lastBeatNs);
        flowingAtLastBeat = flowing;
        lastBeatNs = now;
    });
    heartbeat.start(1);
    // Counted from just before the device's first byte: the program's cost of the capture.
    waitUntil(firstByteMs - 50);
    const double cpuBefore = cpuSeconds();

    qint64 quietSinceMs = -1;
    while (model.store().shownBytes() < expectedSize && clock.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The device hung up and nothing more comes: stop waiting.
        if (!window.connection()->isConnected()) {
            if (quietSinceMs < 0) quietSinceMs = clock.elapsed();
            if (clock.elapsed() - quietSinceMs > 3000) break;
        }
    }
    const double cpu = cpuSeconds() - cpuBefore;
    // The gap that ended with the last append is seen at the next tick.
    waitUntil(clock.elapsed() + 50);
    heartbeat.stop();
    const long peak = peakRssKb();

    // Bytes lost: the capture's bytes against the log, window by window.
    qint64 matching = 0;
    {
        const qv::CaptureLog& held = session.log();
        const qint64 window = qint64(1) << 20;
        bool same = true;
        for (qint64 at = 0; at < log.size() && same; at += window) {
            same = held.bytes(at, window) == log.mid(at, window);
            if (same) matching += std::min<qint64>(window, log.size() - at);
        }
        if (same && held.byteCount() != expectedSize) matching = -1;  // more than was sent
    }
    const qint64 lost = matching < 0 ? -1 : log.size() - matching;
    const double seconds = (lastAppendMs - firstByteMs) / 1000.0;
    const double mb = log.size() / kMB;
    std::printf(
        "RESULT mb_per_s=%.2f lost=%lld cpu_s_per_mb=%.4f rss_kb_per_kb=%.3f peak_rss_mb=%.1f "
        "gap_ms=%.1f seconds=%.2f\n",
        seconds > 0 ? mb / seconds : 0.0, static_cast<long long>(lost), cpu / mb,
        double(peak - rssBefore) / (log.size() / 1024.0), peak / 1024.0, longestGapNs / 1e6,
        seconds);
    if (window.connection()->isConnected()) window.connection()->toggleConnection();
    device.process.kill();
    device.process.waitForFinished(5000);
    return 0;
}

// The floor under the 115200-baud figure: a bare QSerialPort read every 300 ms
// from the same device at the same pace, with no window at all.
int runBareReader(const QString& file, int slowSeconds)
{
    QElapsedTimer clock;
    clock.start();
    Device device;
    if (!startDevice(device, file, false, kDeviceDelayMs, clock)) return 1;
    QSerialPort port(device.path);
    port.setBaudRate(QSerialPort::Baud115200);
    if (!port.open(QIODevice::ReadOnly)) return 1;
    qint64 received = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { received += port.readAll().size(); });
    poll.start(qv::CaptureSession::kPollMs);
    {
        QTimer wake;
        wake.start(10);
        while (clock.elapsed() < device.pathAtMs + kDeviceDelayMs + 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double cpuFrom = cpuSeconds();
    const qint64 receivedFrom = received;
    QElapsedTimer stretch;
    stretch.start();
    while (stretch.elapsed() < slowSeconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wall = stretch.elapsed() / 1000.0;
    std::printf("RESULT cpu_percent=%.3f received_bytes_per_s=%.0f\n",
                100.0 * (cpuSeconds() - cpuFrom) / wall, double(received - receivedFrom) / wall);
    port.close();
    device.process.kill();
    device.process.waitForFinished(5000);
    return 0;
}

// ---- the parent: runs, medians, the table ----------------------------------------------------

QMap<QString, double> runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    QMap<QString, double> result;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("RESULT ")) continue;
        for (const QByteArray& pair : line.mid(7).split(' ')) {
            const int eq = pair.indexOf('=');
            if (eq > 0)
                result.insert(QString::fromLatin1(pair.left(eq)), pair.mid(eq + 1).toDouble());
        }
    }
    if (result.isEmpty())
        std::fprintf(stderr, "a run gave no result (%s)\n", qPrintable(arguments.join(' ')));
    return result;
}

double median(QList<double> values)
{
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

struct Figure {
    const char* key;
    const char* label;
    const char* format;
};

int runAll(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    auto option = [&args](const char* name, const QString& fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const qsizetype megabytes = option("--megabytes", QStringLiteral("50")).toLongLong();
    const int runs = option("--runs", QStringLiteral("3")).toInt();
    const int slowSeconds = option("--slow-seconds", QStringLiteral("20")).toInt();
    const bool slow = !args.contains(QLatin1String("--no-slow"));
    QStringList kinds = {QStringLiteral("indexed"), QStringLiteral("plain")};
    if (args.contains(QLatin1String("--only")))
        kinds = option("--only", QStringLiteral("indexed")).split(QLatin1Char(','));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("device.log"));
    {
        QFile f(file);
        const QByteArray log = deviceLog(megabytes * 1024 * 1024);
        if (!f.open(QIODevice::WriteOnly) || f.write(log) != log.size()) return 1;
    }
    std::printf("whole capture path, %lld MB of 72-byte CR LF lines, %d runs per figure\n",
                static_cast<long long>(megabytes), runs);
    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);

    QMap<QString, QMap<QString, QList<double>>> results;  // kind -> key -> values
    QList<double> floor;                                  // the bare reader's CPU at 115200 baud
    for (int run = 0; run < runs; ++run) {
        for (const QString& kind : kinds) {
            const QMap<QString, double> r = runChild(
                {QStringLiteral("--child"), kind, QStringLiteral("full"), file, QString()});
            for (auto it = r.begin(); it != r.end(); ++it)
                results[kind][it.key()].append(it.value());
            std::printf(
                "  run %d %-7s full speed: %.2f MB/s, lost %.0f, %.4f CPU-s/MB, %.3f KB/KB, "
                "gap %.1f ms (load %s)\n",
                run + 1, qPrintable(kind), r.value(QStringLiteral("mb_per_s")),
                r.value(QStringLiteral("lost")), r.value(QStringLiteral("cpu_s_per_mb")),
                r.value(QStringLiteral("rss_kb_per_kb")), r.value(QStringLiteral("gap_ms")),
                qPrintable(loadAverage()));
            std::fflush(stdout);
        }
    }
    if (slow) {
        for (int run = 0; run < runs; ++run) {
            for (const QString& kind : kinds) {
                const QMap<QString, double> r =
                    runChild({QStringLiteral("--child"), kind, QStringLiteral("slow"), file,
                              QString::number(slowSeconds)});
                for (auto it = r.begin(); it != r.end(); ++it)
                    results[kind][it.key()].append(it.value());
                std::printf("  run %d %-7s 115200 baud: %.3f %% of a core, %.0f B/s (load %s)\n",
                            run + 1, qPrintable(kind), r.value(QStringLiteral("cpu_percent")),
                            r.value(QStringLiteral("received_bytes_per_s")),
                            qPrintable(loadAverage()));
                const QMap<QString, double> quiet =
                    runChild({QStringLiteral("--child"), kind, QStringLiteral("idle"), file,
                              QString::number(slowSeconds)});
                results[kind][QStringLiteral("idle_percent")].append(
                    quiet.value(QStringLiteral("cpu_percent")));
                std::printf("  run %d %-7s line open, nothing coming: %.3f %% of a core\n", run + 1,
                            qPrintable(kind), quiet.value(QStringLiteral("cpu_percent")));
                std::fflush(stdout);
            }
            const QMap<QString, double> bare =
                runChild({QStringLiteral("--child"), QStringLiteral("bare"), QStringLiteral("slow"),
                          file, QString::number(slowSeconds)});
            floor.append(bare.value(QStringLiteral("cpu_percent")));
            std::printf("  run %d bare QSerialPort reader at 115200 baud: %.3f %% of a core\n",
                        run + 1, bare.value(QStringLiteral("cpu_percent")));
            std::fflush(stdout);
        }
    }

    const Figure figures[] = {
        {"mb_per_s", "drained, MB/s (target >= 10)", "%12.2f"},
        {"lost", "bytes lost (target 0)", "%12.0f"},
        {"cpu_s_per_mb", "CPU s per MB (target <= 0.1)", "%12.4f"},
        {"rss_kb_per_kb", "peak RSS KB per KB (target <= 5)", "%12.3f"},
        {"peak_rss_mb", "peak RSS, MB", "%12.1f"},
        {"gap_ms", "longest gap, ms (target <= 100)", "%12.1f"},
        {"cpu_percent", "115200 baud, % of a core (< 1)", "%12.3f"},
        {"idle_percent", "line open, nothing coming, % of a core", "%12.3f"},
    };
    std::printf("\nmedians of %d runs   %35s", runs, "");
    for (const QString& kind : kinds)
        std::printf("%12s", kind == QLatin1String("plain") ? "QPlainText" : qPrintable(kind));
    std::printf("\n");
    for (const Figure& f : figures) {
        std::printf("  %-52s", f.label);
        for (const QString& kind : kinds) {
            const QList<double> values = results[kind].value(QLatin1String(f.key));
            if (values.isEmpty())
                std::printf("%12s", "-");
            else
                std::printf(f.format, median(values));
        }
        std::printf("\n");
    }
    if (!floor.isEmpty())
        std::printf("  bare QSerialPort reader at 115200 baud, %% of a core: %.3f\n",
                    median(floor));
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 5 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        const QString kind = QString::fromLocal8Bit(argv[2]);
        const QString mode = QString::fromLocal8Bit(argv[3]);
        const QString file = QString::fromLocal8Bit(argv[4]);
        const int seconds = argc >= 6 ? QByteArray(argv[5]).toInt() : 20;
        if (kind == QLatin1String("bare")) return runBareReader(file, seconds);
        return runOnce(kind, mode, file, seconds);
    }
    return runAll(argc, argv);
}
