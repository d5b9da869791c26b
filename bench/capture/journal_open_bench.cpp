// Opening a large journal into the capture log, as the recent captures' Open
// does: how long it takes, how long the window waits at most (the longest gap
// between ticks of a 1 ms timer) and how much peak memory grows against the
// journal's size.
//
//   bench_journal_open [MEGABYTES...]   (default 300 1536)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "BootLog.h"
#include "PeakMemory.h"
#include "capture/CaptureLog.h"
#include "capture/JournalLoader.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<qint64> sizes;
    for (int i = 1; i < argc; ++i) sizes.append(atoll(argv[i]));
    if (sizes.isEmpty()) sizes = {300, 1536};
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/journal-open-XXXXXX"));
    for (const qint64 megabytes : sizes) {
        const QString path = folder.filePath(QStringLiteral("journal.raw"));
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) return 1;
            const QByteArray boot = bootLog(8 * 1024 * 1024, QStringLiteral("\n")).toLatin1();
            for (qint64 left = megabytes * 1024 * 1024; left > 0; left -= boot.size())
                file.write(boot.constData(), qMin<qint64>(left, boot.size()));
        }
        const long before = peakRssKb();
        qv::CaptureLog log;
        qv::JournalLoader loader(log);
        QSignalSpy finished(&loader, &qv::JournalLoader::finished);
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout,
                         [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        QElapsedTimer elapsed;
        elapsed.start();
        sinceTick.start();
        tick.start(1);
        loader.start(path);
        while (finished.isEmpty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 ms = elapsed.elapsed();
        std::printf(
            "%5lld MB: opened in %.1f s, the window waited %lld ms at most, peak memory "
            "grew %.0f MB (%.2f x the journal)\n",
            static_cast<long long>(megabytes), ms / 1000.0, static_cast<long long>(longestGap),
            (peakRssKb() - before) / 1024.0, (peakRssKb() - before) / 1024.0 / double(megabytes));
        std::fflush(stdout);
        QFile::remove(path);
    }
    return 0;
}
