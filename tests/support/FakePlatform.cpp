#include "support/FakePlatform.h"

#include <QMetaObject>
#include <QPointer>

namespace qv::test {

MessageAnswer FakeDialogs::messageBox(const QString& text, MessageKind style, const QString& title)
{
    boxes.append(ShownBox{text, style, title});
    if (onBox) onBox(boxes.last());
    if (style == MessageKind::Question)
        return answers.isEmpty() ? MessageAnswer::No : answers.dequeue();
    return MessageAnswer::Ok;
}

void FakeDialogs::notice(const QString& title, const QString& portuguese, const QString& english,
                         const QString& spanish)
{
    notices.append(ShownNotice{title, portuguese, english, spanish});
}

FakeFolders::FakeFolders()
{
    program = root.path() + QStringLiteral("/program");
    desktop = root.path() + QStringLiteral("/Desktop");
    config = root.path() + QStringLiteral("/config");
    QDir().mkpath(program);
    QDir().mkpath(desktop);
}

void FakeTerminator::endProgram(int exitStatus)
{
    statuses.append(exitStatus);
    if (onEnd) onEnd(exitStatus);
}

SerialOpenResult FakeSerialLine::open(const QString& portPath)
{
    openedPaths.append(portPath);
    SerialOpenResult result{SerialOpenResult::Opened, QString(), 0};
    if (!openResults.isEmpty()) result = openResults.dequeue();
    m_open = result.outcome == SerialOpenResult::Opened;
    m_failed = false;
    return result;
}

void FakeSerialLine::close()
{
    ++closeCount;
    if (onClose) onClose();
    m_open = false;
}

QByteArray FakeSerialLine::readAll()
{
    QByteArray data;
    data.swap(pending);
    return data;
}

void FakeSerialLine::fail()
{
    if (m_failed) return;
    m_failed = true;
    Q_EMIT failed();
}

QString FakeHttp::answer(const HttpRequest& request)
{
    requests.append(request);
    if (responder) return responder(request);
    const auto it = answers.find(request.url.toString());
    return it == answers.end() ? QString() : it->second;
}

QString FakeHttp::fetch(const HttpRequest& request) { return answer(request); }

void FakeHttp::fetchAsync(const HttpRequest& request, QObject* context,
                          std::function<void(const QString&)> done)
{
    const QString text = answer(request);
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, done, text] {
            if (guard) done(text);
        },
        Qt::QueuedConnection);
}

FakePlatform::FakePlatform() = default;

Platform FakePlatform::platform()
{
    return Platform{dialogs, shell, clock, folders, terminator, serial, http};
}

Settings FakePlatform::testSettings()
{
    Settings s;
    s.serviceUrl = QStringLiteral("http://127.0.0.1:9/svc");
    s.probeUrl = QStringLiteral("http://127.0.0.1:9/probe");
    s.analysisSite = QStringLiteral("ravelin.example.test");
    s.productSite = QStringLiteral("www.quillon.example.test");
    return s;
}

FakeProgram::FakeProgram() : program(outside.platform(), FakePlatform::testSettings())
{
    program.state.languageId = 1;
    program.state.appVersion = QStringLiteral("2.0");
}

void FakeProgram::allowStartup()
{
    const Settings& s = program.settings;
    outside.http.answers[s.probeUrl] = QStringLiteral("<html>probe</html>");
    outside.http.answers[s.serviceUrl + QStringLiteral("/status?version=2.0&app=qv")] =
        QStringLiteral("[i]OK[/i][dia]%1[/dia]").arg(outside.clock.current.date().day());
}

}  // namespace qv::test
