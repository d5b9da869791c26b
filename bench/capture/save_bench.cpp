// Saving a large capture: how long the window waits (the longest gap between
// ticks of a 1 ms timer while the file is written) and how much peak memory
// grows, for captures of 50 and 300 MB.
//
//   bench_save [MEGABYTES...]   (default 50 300)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "BootLog.h"
#include "PeakMemory.h"
#include "capture/CaptureLog.h"
#include "capture/LogFile.h"
#include "i18n/TextCatalog.h"
#include "system/AppState.h"
#include "system/Dialogs.h"
#include "system/Settings.h"

namespace {

// Answers every message box with Ok and drops every notice, so the saver never waits on a person.
class SilentDialogs : public qv::Dialogs {
public:
    qv::MessageAnswer messageBox(const QString&, qv::MessageKind, const QString&) override
    {
        return qv::MessageAnswer::Ok;
    }
    void notice(const QString&, const QString&, const QString&, const QString&) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<qsizetype> sizes;
    // An argument that is not a number gives 0 MB.
    for (int i = 1; i < argc; ++i) sizes.append(QByteArray(argv[i]).toLongLong());
    if (sizes.isEmpty()) sizes = {50, 300};
    qv::AppState state;
    state.languageId = 2;
    SilentDialogs dialogs;
    const qv::Settings settings = qv::Settings::defaults();
    qv::TextCatalog texts(state, dialogs, settings);
    QTemporaryDir desktop;
    for (const qsizetype megabytes : sizes) {
        qv::CaptureLog log;
        // The log grows in whole 4 MB chunks until it reaches the size, so it can pass it by up to
        // one chunk: 50 MB takes 13 chunks, or 52 MB.
        const QByteArray chunk = bootLog(4 * 1024 * 1024, QStringLiteral("\n")).toLatin1();
        while (log.byteCount() < megabytes * 1024 * 1024) log.append(chunk);
        log.finishShowing();
        // Measured after the capture is built, so the growth shows the save's own memory.
        const long before = peakRssKb();
        qv::CaptureSaver saver(dialogs, texts);
        QSignalSpy saved(&saver, &qv::CaptureSaver::saved);
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        qint64 longest = 0;
        QTimer beat;
        // A precise timer keeps 1 ms ticks from being coalesced, so a gap reflects the blocked
        // loop rather than timer slack.
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        beat.start(1);
        // Each size gets a different capture time, one second per megabyte later.
        saver.save(log, QDateTime::currentDateTime().addSecs(megabytes), desktop.path(), 2);
        saved.wait(600000);
        // Includes the time the saved signal took to arrive, so it covers the whole save.
        const double seconds = clock.nsecsElapsed() / 1e9;
        const QString path = saved.value(0).value(0).toString();
        std::printf(
            "save of %lld MB: %.2f s (%.0f MB/s), longest wait of the window %.1f ms, "
            "peak RSS +%.1f MB, file %lld bytes\n",
            static_cast<long long>(megabytes), seconds, megabytes / seconds, longest / 1e6,
            (peakRssKb() - before) / 1024.0, static_cast<long long>(QFileInfo(path).size()));
        // Removes each file before the next size, so the desktop folder never holds more than one
        // saved capture.
        QFile::remove(path);
    }
    return 0;
}
