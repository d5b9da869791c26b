/*
 * Implements scripted doubles. Each fake records its calls in public lists and answers from a
 * queue, map or callback the test sets, with a fixed fallback when nothing is scripted.
 * FakePlatform gathers the fakes into a Platform, and FakeProgram builds a Program over it with
 * the test settings. startProgram and fetchNow turn the event loop through QTest::qWaitFor until
 * the asynchronous work ends or the timeout passes. FakeHttp works out its answer at once but
 * hands it over from a timer, so a caller sees it only after going back to the event loop.
 */
#include "support/FakePlatform.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <optional>

#include "main/Startup.h"

namespace qv::test {

MessageAnswer FakeDialogs::messageBox(const QString& text, MessageKind style, const QString& title)
{
    // The box is recorded before onBox runs, so the hook finds it as the last element of boxes.
    boxes.append(ShownBox{text, style, title});
    if (onBox) onBox(boxes.last());
    // Only Question boxes use up the answers queue; every other kind returns Ok and leaves the
    // queue as it is.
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
    // Only the program and Desktop folders are created; config stays absent.
    QDir().mkpath(program);
    QDir().mkpath(desktop);
}

void FakeTerminator::endProgram(int exitStatus)
{
    // The status is recorded before onEnd runs, so ended() is already true inside the callback.
    statuses.append(exitStatus);
    if (onEnd) onEnd(exitStatus);
}

SerialOpenResult FakeSerialLine::open(const QString& portPath)
{
    openedPaths.append(portPath);
    // With nothing queued, an open succeeds with an empty string and a zero.
    SerialOpenResult result{SerialOpenResult::Opened, QString(), 0};
    if (!openResults.isEmpty()) result = openResults.dequeue();
    m_open = result.outcome == SerialOpenResult::Opened;
    // Opening clears the failed flag, so a line that failed can be reopened and made to fail
    // again.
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
    // The swap hands over the pending bytes and leaves pending empty, so each byte is read only
    // once.
    data.swap(pending);
    return data;
}

void FakeSerialLine::fail()
{
    // Only the first fail() after an open emits failed(); later calls do nothing until the next
    // open resets the flag.
    if (m_failed) return;
    m_failed = true;
    Q_EMIT failed();
}

HttpResult FakeHttp::answer(const HttpRequest& request)
{
    requests.append(request);
    // A responder takes precedence over the map; the request is recorded either way.
    if (responder) return responder(request);
    // The key is the whole URL string, query included, as in the status URL that allowStartup
    // scripts.
    const auto it = answers.find(request.url.toString());
    if (it == answers.end()) return HttpResult::failed(QStringLiteral("no answer scripted"));
    return HttpResult::answered(200, it->second.toUtf8());
}

void FakeHttp::send(const HttpRequest& request, QObject* context,
                    std::function<void(const HttpResult&)> done)
{
    // The answer is fixed at send time, so changing answers or responder afterwards does not
    // change this reply.
    const HttpResult result = answer(request);
    QPointer<QObject> guard(context);
    // The guard lets the lambda skip done() if context has been destroyed before the timer fires.
    QTimer::singleShot(delayMs, context, [guard, done, result] {
        if (guard) done(result);
    });
}

std::unique_ptr<MainWindow> startProgram(Program& program, CaptureSession& session,
                                         FaultDatabaseStore* faults, int timeoutMs)
{
    Startup startup(program, session, faults);
    startup.start();
    // A timeout also returns null; the Startup object is then destroyed with whatever work it
    // still had pending.
    if (!QTest::qWaitFor([&] { return startup.isFinished(); }, timeoutMs)) return nullptr;
    return startup.takeMainWindow();
}

HttpResult fetchNow(HttpClient& http, const HttpRequest& request, int timeoutMs)
{
    std::optional<HttpResult> result;
    // The context lives on this stack frame; after a timeout it is destroyed on return, and
    // FakeHttp's guard then drops the late callback.
    QObject context;
    http.send(request, &context, [&result](const HttpResult& r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, timeoutMs))
        return HttpResult::failed(QStringLiteral("the test gave up waiting"));
    return *result;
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
    // The version must match the version=2.0 query in the status URL that allowStartup scripts.
    program.state.languageId = 1;
    program.state.appVersion = QStringLiteral("2.0");
}

void FakeProgram::allowStartup()
{
    const Settings& s = program.settings;
    outside.http.answers[s.probeUrl] = QStringLiteral("<html>probe</html>");
    // The body carries the clock's day of the month at the time of this call, so the default clock
    // gives "[i]OK[/i][dia]5[/dia]". Advancing the clock past midnight afterwards leaves the
    // scripted day behind.
    outside.http.answers[s.serviceUrl + QStringLiteral("/status?version=2.0&app=qv")] =
        QStringLiteral("[i]OK[/i][dia]%1[/dia]").arg(outside.clock.current.date().day());
}

}  // namespace qv::test
