// What syncing the capture journal to the disk once a second costs: a feed
// appends to a journal for a while at a given rate (0: as fast as it can, in
// 64 KB reads), once with the journal's own syncs and once with them put off,
// and tells the bytes written, the CPU time (all threads) per MB, the syncs
// made and the longest append (the receive loop must never wait for a sync).
//
//   bench_journal_sync [SECONDS [BYTES_PER_SECOND...]]   (default 10 s; 11520 1048576 0)

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <climits>
#include <cstdio>

#include "capture/Journal.h"
#include "system/SystemSeams.h"

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Outcome {
    qint64 bytes = 0;
    double cpu = 0;
    int syncs = 0;
    qint64 longestAppendUs = 0;
};

Outcome feed(int seconds, qint64 rate, bool syncing)
{
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/journal-bench-XXXXXX"));
    qv::SystemClock clock;
    qv::Journal journal(folder.path(), clock);
    if (!syncing) journal.setSyncInterval(INT_MAX);
    journal.begin(QStringLiteral("/dev/ttyUSB0"), QDateTime::currentDateTime());
    const QByteArray chunk(64 * 1024, 'x');
    Outcome out;
    qint64 lastSynced = 0;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    // As the receive loop does: every poll takes what the line holds.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const qint64 due =
            rate > 0 ? rate * elapsed.elapsed() / 1000 - out.bytes : qint64(chunk.size()) * 16;
        for (qint64 left = due; left > 0; left -= chunk.size()) {
            QElapsedTimer one;
            one.start();
            journal.append(QByteArrayView(chunk).first(qMin<qint64>(left, chunk.size())));
            out.longestAppendUs = qMax(out.longestAppendUs, one.nsecsElapsed() / 1000);
            out.bytes += qMin<qint64>(left, chunk.size());
        }
        if (journal.syncedBytes() > lastSynced) {
            lastSynced = journal.syncedBytes();
            ++out.syncs;
        }
        if (elapsed.elapsed() >= seconds * 1000) QCoreApplication::exit(0);
    });
    poll.start(rate > 0 ? 300 : 0);
    QCoreApplication::exec();
    journal.end(QDateTime::currentDateTime());
    out.cpu = cpuSeconds() - cpuBefore;
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? atoi(argv[1]) : 10;
    QList<qint64> rates;
    for (int i = 2; i < argc; ++i) rates.append(atoll(argv[i]));
    if (rates.isEmpty()) rates = {11520, 1024 * 1024, 0};
    std::printf("%-12s %-8s %10s %10s %8s %12s\n", "rate B/s", "syncs", "MB", "CPU-s/MB", "syncs/s",
                "max append");
    for (const qint64 rate : rates) {
        for (const bool syncing : {false, true}) {
            const Outcome o = feed(seconds, rate, syncing);
            const double mb = double(o.bytes) / (1024.0 * 1024.0);
            std::printf("%-12s %-8s %10.1f %10.4f %8.2f %9lld us\n",
                        rate > 0 ? qPrintable(QString::number(rate)) : "full",
                        syncing ? "on" : "off", mb, mb > 0 ? o.cpu / mb : 0.0,
                        double(o.syncs) / seconds, static_cast<long long>(o.longestAppendUs));
            std::fflush(stdout);
        }
    }
    return 0;
}
