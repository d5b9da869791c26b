#pragma once

// Scripted doubles for the outside world: they answer from a script and
// record every call, and no modal box ever waits for a person.

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

#include "capture/CaptureSession.h"
#include "main/MainWindow.h"
#include "system/Platform.h"
#include "system/Program.h"

namespace qv::test {

struct ShownBox {
    QString text;
    MessageKind style = MessageKind::Plain;
    QString title;
};

struct ShownNotice {
    QString title;
    QString portuguese;
    QString english;
    QString spanish;
};

class FakeDialogs : public Dialogs {
public:
    MessageAnswer messageBox(const QString& text, MessageKind style, const QString& title) override;
    void notice(const QString& title, const QString& portuguese, const QString& english,
                const QString& spanish) override;

    // Answers for Yes/No boxes, in order; when empty, Yes/No boxes answer No.
    QQueue<MessageAnswer> answers;
    QList<ShownBox> boxes;
    QList<ShownNotice> notices;
    // Runs while a box is "open", to look at the program's state at that moment.
    std::function<void(const ShownBox&)> onBox;
};

class FakeShell : public Shell {
public:
    void openUrl(const QUrl& url) override { opened.append(url); }
    QList<QUrl> opened;
};

class FakeClock : public Clock {
public:
    QDateTime now() const override { return current; }
    qint64 monotonicMs() const override { return monotonic; }
    // Time passing: both clocks move on.
    void advance(qint64 ms)
    {
        current = current.addMSecs(ms);
        monotonic += ms;
    }
    QDateTime current = QDateTime(QDate(2026, 12, 5), QTime(7, 30, 0));
    qint64 monotonic = 1000;
};

// Program, settings and Desktop folders inside one temporary folder.
class FakeFolders : public Folders {
public:
    FakeFolders();
    QString programFolder() const override { return program; }
    QString settingsFolder() const override { return program; }
    QString configFolder() const override { return config; }
    QString desktopFolder() const override { return desktop; }

    QTemporaryDir root;
    QString program;
    QString config;  // not made: like a user's configuration folder before first use
    QString desktop;
};

class FakeTerminator : public Terminator {
public:
    void endProgram(int exitStatus) override;
    bool ended() const { return !statuses.isEmpty(); }
    QList<int> statuses;
    std::function<void(int)> onEnd;
};

class FakeSerialLine : public SerialLine {
    Q_OBJECT
public:
    SerialOpenResult open(const QString& portPath) override;
    bool isOpen() const override { return m_open; }
    void close() override;
    QByteArray readAll() override;
    bool hasFailed() const override { return m_failed; }

    // Script: the result of the next open() calls, in order (default: opened).
    QQueue<SerialOpenResult> openResults;
    // Bytes the "device" has sent and that wait to be read.
    QByteArray pending;
    // Makes the line fail as a pulled cable does.
    void fail();

    QStringList openedPaths;
    int closeCount = 0;
    // Runs inside close(), to look at the program's state at that moment.
    std::function<void()> onClose;

private:
    bool m_open = false;
    bool m_failed = false;
};

class FakeSerialBackend : public SerialBackend {
public:
    QList<SerialPortEntry> availablePorts() const override { return ports; }
    SerialLine& line() override { return fakeLine; }
    QList<SerialPortEntry> ports;
    FakeSerialLine fakeLine;
};

class FakeHttp : public HttpClient {
public:
    void send(const HttpRequest& request, QObject* context,
              std::function<void(const HttpResult&)> done) override;

    // Answers (status 200, this body) by exact URL; anything not scripted fails as a
    // request without an answer does.
    std::map<QString, QString> answers;
    // When set, answers every request instead of the map.
    std::function<HttpResult(const HttpRequest&)> responder;
    // Answers come this long after the request (0: at the next turn of the event loop).
    int delayMs = 0;
    QList<HttpRequest> requests;

private:
    HttpResult answer(const HttpRequest& request);
};

// The whole outside world scripted, and a Program over it.
class FakePlatform {
public:
    FakePlatform();
    Platform platform();
    static Settings testSettings();

    FakeDialogs dialogs;
    FakeShell shell;
    FakeClock clock;
    FakeFolders folders;
    FakeTerminator terminator;
    FakeSerialBackend serial;
    FakeHttp http;
};

// A Program over a FakePlatform, language Portuguese and version "2.0".
struct FakeProgram {
    FakeProgram();
    // Scripts the web service so that the start-up checks pass: the probe answers
    // and the status says OK with the fake clock's day of the month.
    void allowStartup();
    FakePlatform outside;
    Program program;
    // The capture session over the fake serial line, as the program makes one.
    CaptureSession session{outside.serial.fakeLine};
    AppState& state() { return program.state; }
};

// Runs the program's start-up to its end, turning the event loop meanwhile (at most
// `timeoutMs`): the shown main window, or nothing when a check ended the program.
std::unique_ptr<MainWindow> startProgram(Program& program, CaptureSession& session,
                                         FaultDatabaseStore* faults = nullptr,
                                         int timeoutMs = 60000);
// Sends one request and turns the event loop until it ends; a request that has not
// ended after `timeoutMs` gives a result whose error says so.
HttpResult fetchNow(HttpClient& http, const HttpRequest& request, int timeoutMs = 60000);

}  // namespace qv::test
