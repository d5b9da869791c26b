#pragma once

// The real reference web service (quillon-service) in a child process on a free
// local port, with a private answers folder, and a tiny raw HTTP server for answers
// the service does not give (error statuses with a body, cookies, huge bodies).

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "online/QtHttpClient.h"
#include "online/StartupChecks.h"
#include "support/FakePlatform.h"
#include "system/Program.h"

namespace qv::test {

class ServiceProcess {
public:
    ServiceProcess();
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts the service; false (with the reason in error()) when it did not come up.
    bool start();
    QString error() const { return m_error; }
    // "http://127.0.0.1:PORT", no trailing slash.
    QString baseUrl() const { return m_baseUrl; }

    // Replaces an answer file ("status.txt", "links.txt"...) or removes it (built-in answer).
    void setAnswer(const QString& file, const QByteArray& content);
    void removeAnswer(const QString& file);
    void removeAllAnswers();

    // The request log lines seen since the last clear, waiting up to `timeoutMs` for at
    // least `atLeast` of them and then for anything still in the pipe.
    QStringList requests(int atLeast = 0, int timeoutMs = 5000);
    void clearRequests();

private:
    void readOutput();

    QTemporaryDir m_answers;
    QProcess m_process;
    QString m_baseUrl;
    QString m_error;
    QByteArray m_pending;
    QStringList m_lines;
};

// One canned raw HTTP answer per connection; records the requests' header blocks.
class RawHttpServer : public QObject {
public:
    RawHttpServer();
    bool listen();
    QString baseUrl() const;
    // The whole answer, status line and headers included.
    QByteArray response;
    QList<QByteArray> requestHeads;

private:
    QTcpServer m_server;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

// A Program whose HTTP is real (QtHttpClient) and whose other outside world is scripted.
struct NetProgram {
    explicit NetProgram(const QString& serviceUrl, int deadlineMs = HttpClient::kDeadlineMs);
    FakePlatform outside;
    QtHttpClient http;
    Platform platform;
    Program program;
    CaptureSession session{outside.serial.fakeLine};
    AppState& state() { return program.state; }
};

// Runs one asynchronous check to its end, turning the event loop meanwhile: what
// it reported, or nothing when it had not reported after `timeoutMs`.
std::optional<bool> checkNow(const std::function<void(QObject*, CheckDone)>& check,
                             int timeoutMs = 60000);

}  // namespace qv::test
