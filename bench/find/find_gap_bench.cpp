// Find in a large console: a console of 300 MB (about five million lines of a
// boot log) on screen, the find bar searching it, and a 1 ms timer that notes
// the longest time between two of its ticks, which is the longest the window
// went without answering. Prints one line per needle.
//
//   bench_find_gap [megabytes]   (QT_QPA_PLATFORM=offscreen without a display)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "capture/ConsoleText.h"
#include "console/ConsoleSearch.h"
#include "console/ConsoleView.h"
#include "console/FindBar.h"

namespace {

QString bootChunk(int first, int lines)
{
    QString text;
    for (int i = first; i < first + lines; ++i) {
        text += QStringLiteral("[%1.%2] AppleH10CamIn: power up sequence step %3 ok usb 1-1\r\n")
                    .arg(i / 1000, 6)
                    .arg(i % 1000, 3, 10, QLatin1Char('0'))
                    .arg(i % 97);
        if (i % 250000 == 123)
            text += QStringLiteral("panic(cpu 1 caller 0xfffffff0): SMC PANIC\r\n");
    }
    return text;
}

struct Result {
    qint64 longestGapMs = 0;
    qint64 totalMs = 0;
    qint64 matches = 0;
};

Result measure(qv::ConsoleView& view, const QString& needle)
{
    view.openFind();
    qv::ConsoleSearch& search = view.search();
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    Result result;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        result.longestGapMs = std::max(result.longestGapMs, sinceTick.restart());
        if (!search.searching()) QCoreApplication::exit();
    });
    clock.start();
    sinceTick.start();
    ticks.start();
    view.findBar()->field()->setText(needle);  // starts the search
    QCoreApplication::exec();
    result.totalMs = clock.elapsed();
    result.matches = search.count();
    view.findBar()->close();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    qv::ConsoleText text;
    qv::ConsoleView view(text);
    view.setTextSource([](const QString& key) {
        return key == QLatin1String("LocalizarContagem") ? QStringLiteral("%1 of %2") : key;
    });
    view.resize(1200, 700);
    view.show();
    const QString chunk = bootChunk(0, 16000);  // about 1.1 MB
    int line = 0;
    while (text.store().shownSize() < qint64(megabytes) * 1024 * 1024) {
        text.append(line % 250000 < 16000 && line > 0 ? bootChunk(line, 16000) : chunk);
        line += 16000;
    }
    QCoreApplication::processEvents();
    std::printf("console: %.1f MB, %lld lines\n", double(text.store().shownSize()) / (1024 * 1024),
                static_cast<long long>(text.store().lineCount()));
    for (const QString& needle :
         {QStringLiteral("smc panic"), QStringLiteral("usb 1-1"), QStringLiteral("no such text")}) {
        const Result r = measure(view, needle);
        std::printf(
            "find %-14s %9lld matches  whole search %6lld ms  longest event-loop gap %4lld ms\n",
            qPrintable(QLatin1Char('"') + needle + QLatin1Char('"')),
            static_cast<long long>(r.matches), static_cast<long long>(r.totalMs),
            static_cast<long long>(r.longestGapMs));
    }
    return 0;
}
