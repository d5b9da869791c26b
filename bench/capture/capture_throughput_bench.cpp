// 50 MB from quillon-devsim at full speed through a pseudo-terminal, the real
// serial back end, the capture session and the console window. Reports the
// bytes lost (must be 0), the sustained rate and the peak memory.
//
//   bench_capture_throughput [MEGABYTES]   (default 50)

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "BootLog.h"
#include "PeakMemory.h"
#include "capture/CaptureSession.h"
#include "console/ConsoleWindow.h"
#include "main/QtPlatform.h"
#include "serial/ConnectionControl.h"
#include "system/Program.h"
#include "system/Settings.h"

namespace {

// Just enough of a main window: a console window, no list or captions.
class BenchView : public qv::ConnectionView {
public:
    BenchView(qv::Program& program, qv::CaptureSession& session)
        : m_program(program), m_session(session)
    {
    }
    QString portEditText() const override { return port; }
    void setPortEditText(const QString& text) override { port = text; }
    void setPortEntries(const QStringList&, int) override {}
    void focusPortList() override {}
    void setRefreshPictureBorder(bool) override {}
    void setConnectCaption(const QString&) override {}
    void setStatusText(const QString&) override {}
    void setStatusDot(qv::StatusDot) override {}
    // The console window is built on the first call only and shown again on later calls, so the
    // session keeps one window.
    void showConsole() override
    {
        if (!console_)
            console_ = std::make_unique<qv::ConsoleWindow>(m_program, m_session, qv::ConsoleHooks{},
                                                           QSize(1324, 679));
        console_->show();
    }

    QString port;
    std::unique_ptr<qv::ConsoleWindow> console_;

private:
    qv::Program& m_program;
    qv::CaptureSession& m_session;
};

// Each character of the boot log is Latin-1, so every character becomes exactly one byte and the
// byte count equals `size`.
QByteArray deviceLog(qsizetype size) { return bootLog(size, QStringLiteral("\n")).toLatin1(); }

}  // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument converts to 0, which gives an empty log.
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    const qsizetype size = megabytes * 1024 * 1024;

    QTemporaryDir folder;
    const QString logPath = folder.filePath(QStringLiteral("device.log"));
    const QByteArray log = deviceLog(size);
    {
        QFile f(logPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(log) != log.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(logPath));
            return 1;
        }
    }
    // Taken after the log and its file exist, so the peak counts the capture and not the generated
    // log.
    const long rssBefore = peakRssKb();

    QProcess device;
    device.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    device.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/quillon-devsim"),
        {QStringLiteral("--file"), logPath, QStringLiteral("--delay"), QStringLiteral("300"),
         QStringLiteral("--rate"), QStringLiteral("0"), QStringLiteral("--line-end"),
         QStringLiteral("keep"), QStringLiteral("--hold"), QStringLiteral("0")});
    if (!device.waitForStarted(5000)) return 1;
    // Waits until the device has written a whole line, or until a 5 s wait brings nothing; that
    // first line is the pseudo-terminal path to open.
    while (!device.canReadLine() && device.waitForReadyRead(5000)) {
    }
    const QString port = QString::fromLocal8Bit(device.readLine()).trimmed();

    qv::QtPlatform outside;
    qv::Program program(outside.platform(), qv::Settings::defaults());
    program.state.languageId = 2;
    program.state.appVersion = QStringLiteral("2.0");
    qv::CaptureSession session(outside.platform().serial.line());
    BenchView view(program, session);
    qv::ConnectionControl link(program, session, view);
    view.port = port;
    QElapsedTimer clock;
    clock.start();
    // Opens the port that the view reports through portEditText, set just above from the device's
    // line.
    link.toggleConnection();
    if (!link.isConnected()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(port));
        return 1;
    }

    // Counted from here on: the waiting block of the connect is not a poll.
    qint64 lastMs = -1;
    int chunks = 0;
    // Each append marks the time of the latest chunk, so the rate below runs from the connect to
    // the last chunk, not to when the loop stopped.
    QObject::connect(&session.log().text(), &qv::ConsoleText::textAppended, [&] {
        lastMs = clock.elapsed();
        ++chunks;
    });
    // How long the window stays unresponsive: the longest gap between ticks of
    // a 10 ms timer.
    QTimer heartbeat;
    qint64 lastBeat = clock.elapsed();
    qint64 longestStall = 0;
    // With a 10 ms period, a gap of, say, 180 ms means the event loop was blocked for about 170
    // ms.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastBeat);
        lastBeat = now;
    });
    heartbeat.start(10);
    // The device hangs up after its last byte; the line then closes by itself.
    while (link.isConnected() && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Lets the device process end before the results are read.
    device.waitForFinished(10000);
    // Before the checks below build their own copies of the text.
    const long peakKb = peakRssKb();

    const qsizetype received = session.log().byteCount();
    // Checks both the raw bytes and the console's text. Latin-1 maps each byte to one character,
    // so any dropped or changed byte breaks either match.
    const bool exact =
        session.log().bytes() == log && session.log().text().text() == QString::fromLatin1(log);
    // If no chunk ever arrived, lastMs stays -1, seconds is negative, and the rate prints as 0.
    const double seconds = lastMs / 1000.0;
    const double mb = double(size) / (1024 * 1024);

    std::printf("capture through a pty at full speed\n");
    std::printf("  sent               %.1f MB (%lld bytes)\n", mb, static_cast<long long>(size));
    // Negative when more bytes arrived than were sent.
    std::printf("  bytes lost         %lld\n", static_cast<long long>(size - received));
    std::printf("  console identical  %s\n", exact ? "yes" : "NO");
    std::printf("  polls with data    %d\n", chunks);
    std::printf("  connect to last    %.2f s (the device sends from the start)\n", seconds);
    std::printf("  sustained          %.2f MB/s\n", seconds > 0 ? mb / seconds : 0.0);
    std::printf("  longest stall      %lld ms\n", static_cast<long long>(longestStall));
    std::printf("  peak RSS           %.1f MB (%.1f MB before the capture)\n", peakKb / 1024.0,
                rssBefore / 1024.0);
    // Returns 2 for a capture that differs from the log, and 1 for a failure to start or open
    // earlier.
    return exact ? 0 : 2;
}
