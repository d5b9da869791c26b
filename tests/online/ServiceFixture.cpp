/*
 * Runs quillon-service as a child process and reads its standard output: the first line gives the
 * base URL, and each later line is a request log entry kept for the tests. Answer files go into a
 * temporary folder passed with --answers, so tests change the service's replies by writing or
 * removing files there. RawHttpServer gives one canned reply per connection once a request head is
 * complete and records each head. NetProgram joins real HTTP with a scripted outside world, and
 * checkNow turns the event loop until an asynchronous check reports.
 */
#include "ServiceFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <memory>

namespace qv::test {

ServiceProcess::ServiceProcess()
{
    // The service binary is expected beside the test binary.
    m_process.setProgram(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/quillon-service"));
    // Port 0 lets the service take a free port; start() learns which one from its first output
    // line.
    m_process.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                            QStringLiteral("--port"), QStringLiteral("0"),
                            QStringLiteral("--answers"), m_answers.path()});
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
}

ServiceProcess::~ServiceProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

bool ServiceProcess::start()
{
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start ") + m_process.program() + QStringLiteral(": ") +
                  m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(20000);
    // Reads until a whole first line arrives, the child exits or 20 s pass, whichever comes first.
    while (!m_pending.contains('\n') && !deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning) break;
        m_process.waitForReadyRead(100);
        m_pending += m_process.readAllStandardOutput();
    }
    const qsizetype end = m_pending.indexOf('\n');
    if (end < 0) {
        m_error = QStringLiteral("no listening line; stderr: ") +
                  QString::fromUtf8(m_process.readAllStandardError());
        return false;
    }
    const QString first = QString::fromUtf8(m_pending.left(end));
    // Bytes after the listening line stay in m_pending, so the first request log lines are not
    // lost to readOutput.
    m_pending.remove(0, end + 1);
    // The port must start with 1-9, so a line reporting port 0 or no port is rejected as
    // unexpected.
    static const QRegularExpression line(
        QStringLiteral("^listening on (http://127\\.0\\.0\\.1:[1-9][0-9]*)$"));
    const QRegularExpressionMatch match = line.match(first);
    if (!match.hasMatch()) {
        m_error = QStringLiteral("unexpected first line: ") + first;
        return false;
    }
    m_baseUrl = match.captured(1);
    return true;
}

void ServiceProcess::setAnswer(const QString& file, const QByteArray& content)
{
    QFile f(QDir(m_answers.path()).filePath(file));
    // When the file cannot be opened, nothing is written and no error is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

void ServiceProcess::removeAnswer(const QString& file)
{
    QFile::remove(QDir(m_answers.path()).filePath(file));
}

void ServiceProcess::removeAllAnswers()
{
    for (const char* name : {"status.txt", "status-post.txt", "texts-update.txt",
                             "texts-maintenance.txt", "links.txt", "probe.txt"})
        removeAnswer(QString::fromLatin1(name));
}

void ServiceProcess::readOutput()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    // Only complete lines are taken; a partial tail waits in m_pending for the next read.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
}

QStringList ServiceProcess::requests(int atLeast, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    readOutput();
    // Stops once atLeast lines are held or the deadline passes; with atLeast 0 this loop is
    // skipped.
    while (m_lines.size() < atLeast && !deadline.hasExpired()) {
        m_process.waitForReadyRead(50);
        readOutput();
    }
    // Lines of requests already answered are in the pipe by now; take them too.
    while (m_process.waitForReadyRead(30)) readOutput();
    return m_lines;
}

void ServiceProcess::clearRequests()
{
    // With a zero timeout this only drains output already waiting, so those lines are dropped
    // along with the rest instead of showing up after the clear.
    requests(0, 0);
    m_lines.clear();
}

RawHttpServer::RawHttpServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Parented to the server, so each socket is deleted with it at the latest.
            socket->setParent(this);
            // Each socket has its own buffer, shared by its lambda, because a request head may
            // arrive across several reads.
            auto head = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                *head += socket->readAll();
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0) return;
                // The head is stored without its blank line; then the whole canned response is
                // sent and the connection is closed, so each connection gets exactly one answer.
                requestHeads.append(head->left(end));
                head->clear();
                socket->write(response);
                socket->disconnectFromHost();
            });
        }
    });
}

bool RawHttpServer::listen() { return m_server.listen(QHostAddress::LocalHost, 0); }

QString RawHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort());
}

quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    // The port is released before returning, so nothing of this process listens there.
    server.close();
    return port;
}

NetProgram::NetProgram(const QString& serviceUrl, int deadlineMs)
    : http(deadlineMs),
      platform{outside.dialogs,    outside.shell,  outside.clock, outside.folders,
               outside.terminator, outside.serial, http},
      program(platform, [&serviceUrl] {
          // The lambda runs at once during member initialisation, so capturing serviceUrl by
          // reference is enough.
          Settings s = FakePlatform::testSettings();
          s.serviceUrl = serviceUrl;
          s.probeUrl = serviceUrl + QStringLiteral("/probe");
          return s;
      }())
{
    program.state.languageId = 1;
    program.state.appVersion = QStringLiteral("2.0");
}

std::optional<bool> checkNow(const std::function<void(QObject*, CheckDone)>& check, int timeoutMs)
{
    std::optional<bool> reported;
    QObject context;
    // The callback only stores the outcome; context lives on this stack frame and is destroyed
    // when checkNow returns, on timeout too.
    check(&context, [&reported](bool goOn) { reported = goOn; });
    // std::nullopt means the check never reported within timeoutMs.
    if (!QTest::qWaitFor([&] { return reported.has_value(); }, timeoutMs)) return std::nullopt;
    return reported;
}

}  // namespace qv::test
