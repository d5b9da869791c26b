// A program that writes a capture journal, for the tests that must end a writer
// from outside (a kill) or limit what it may write (as a full disk does).
//
//   journal_writer FOLDER flood
//       appends 4 KB every 2 ms until killed; after each append prints
//       "a <bytes written>", and "s <bytes synced>" whenever that grows.
//   journal_writer FOLDER limit MAX_FILE_BYTES TOTAL_BYTES
//       cannot grow a file beyond MAX_FILE_BYTES (RLIMIT_FSIZE); appends TOTAL_BYTES
//       in 1000-byte chunks, prints "failed <reason>" for each failed() signal, then
//       "written <bytes written>" and ends the journal.

#include <signal.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "JournalPattern.h"
#include "capture/Journal.h"
#include "system/SystemSeams.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: journal_writer FOLDER flood\n"
                 "       journal_writer FOLDER limit MAX_FILE_BYTES TOTAL_BYTES\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) return usage();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool flood = std::strcmp(argv[2], "flood") == 0;
    const bool limit = std::strcmp(argv[2], "limit") == 0 && argc == 5;
    if (!flood && !limit) return usage();

    qv::SystemClock clock;
    qv::Journal journal(folder, clock);
    QObject::connect(&journal, &qv::Journal::failed, [](const QString& reason) {
        std::printf("failed %s\n", qPrintable(reason));
        std::fflush(stdout);
    });

    if (limit) {
        const rlim_t maxFileBytes = std::strtoull(argv[3], nullptr, 10);
        const qint64 total = std::strtoll(argv[4], nullptr, 10);
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        const rlimit l{maxFileBytes, maxFileBytes};
        if (::setrlimit(RLIMIT_FSIZE, &l) != 0) return 3;
        journal.begin(QStringLiteral("/dev/ttyUSB0"), QDateTime::currentDateTime());
        constexpr qint64 kChunk = 1000;
        for (qint64 at = 0; at < total; at += kChunk)
            journal.append(qv::test::patternBytes(at, qMin(kChunk, total - at)));
        journal.sync();
        std::printf("written %lld\n", static_cast<long long>(journal.bytesWritten()));
        journal.end(QDateTime::currentDateTime());
        std::fflush(stdout);
        return 0;
    }

    journal.begin(QStringLiteral("/dev/pts/9"), QDateTime::currentDateTime());
    qint64 reportedSync = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        constexpr qint64 kChunk = 4096;
        journal.append(qv::test::patternBytes(journal.bytesWritten(), kChunk));
        std::printf("a %lld\n", static_cast<long long>(journal.bytesWritten()));
        if (journal.syncedBytes() > reportedSync) {
            reportedSync = journal.syncedBytes();
            std::printf("s %lld\n", static_cast<long long>(reportedSync));
        }
        std::fflush(stdout);
    });
    feed.start(2);
    return app.exec();
}
