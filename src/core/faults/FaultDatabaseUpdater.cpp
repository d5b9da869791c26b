/*
 * Fetches a newer fault database in the background and hands it to the store. start() checks the
 * status answer's date against the held one, sends a GET carrying the held copy's entity tag,
 * starts the single-shot deadline, and ties the answer to a fresh context object. onResult() sorts
 * the answer into an unchanged copy, a failed or refused one, or one the store takes. end() is the
 * one exit for both the answer and the deadline: it stops the timer, drops the context so
 * isRunning() turns false, and emits finished once. m_expected keeps the status date for the later
 * date checks.
 */
#include "faults/FaultDatabaseUpdater.h"

#include "faults/FaultDatabase.h"
#include "faults/FaultDatabaseStore.h"
#include "system/Clock.h"

namespace qv {

FaultDatabaseUpdater::FaultDatabaseUpdater(HttpClient& http, const QString& serviceUrl,
                                           FaultDatabaseStore& store, const Clock& clock,
                                           QObject* parent)
    : QObject(parent), m_http(http), m_serviceUrl(serviceUrl), m_store(store), m_clock(clock)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &FaultDatabaseUpdater::onDeadline);
}

HttpRequest FaultDatabaseUpdater::request(const QString& serviceUrl)
{
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(serviceUrl + QStringLiteral("/faults?app=qv"), QUrl::StrictMode);
    return request;
}

QString FaultDatabaseUpdater::outcomeName(Outcome outcome)
{
    switch (outcome) {
        case Outcome::Updated:
            return QStringLiteral("updated");
        case Outcome::Refused:
            return QStringLiteral("refused");
        case Outcome::Current:
            return QStringLiteral("current");
        case Outcome::Failed:
            break;
    }
    return QStringLiteral("failed");
}

bool FaultDatabaseUpdater::start(const QString& statusDate)
{
    if (isRunning()) return false;
    const QDate offered = faultDatabaseDateFromStatus(statusDate);
    if (!offered.isValid()) return false;
    const QDate held = trustedHeldDate();
    // A held copy dated the same day as the status date starts no fetch.
    if (held.isValid() && !(held < offered)) return false;
    m_expected = offered;
    // The context is owned by this object; m_request watches it, so deleting it in end() is what
    // ends the run.
    auto* context = new QObject(this);
    m_request = context;
    m_deadline.start(m_deadlineMs);
    HttpRequest fetch = request(m_serviceUrl);
    fetch.ifNoneMatch = m_store.etag();
    // A 304 only counts as current when a tag was actually sent.
    m_sentEtag = !fetch.ifNoneMatch.isEmpty();
    m_http.send(fetch, context, [this, context](const HttpResult& result) {
        // The check against the context ignores an answer that arrives after this request has
        // already ended.
        if (m_request == context) onResult(result);
    });
    return true;
}

void FaultDatabaseUpdater::onResult(const HttpResult& result)
{
    if (!result.isAnswered()) {
        end(Outcome::Failed, QStringLiteral("the service gave no answer: ") + result.error);
        return;
    }
    if (result.isNotModified() && m_sentEtag) {
        end(Outcome::Current, m_store.date().toString(Qt::ISODate));
        return;
    }
    if (!result.isSuccess() || result.body.isEmpty()) {
        end(Outcome::Failed,
            QStringLiteral("the service gave no fault database (HTTP %1)").arg(result.status));
        return;
    }
    const QByteArray& answer = result.body;
    QString reason;
    const std::optional<FaultDatabase> fetched = FaultDatabase::fromJson(answer, &reason);
    if (!fetched) {
        end(Outcome::Refused, reason);
        return;
    }
    const QDate latest = latestAcceptedDate();
    // Example: the computer is on day 10 and the status says day 12; the earlier day is 10, so the
    // latest accepted is day 11 and a database dated day 12 is refused.
    if (fetched->date() > latest) {
        end(Outcome::Refused,
            QStringLiteral("its date %1 lies more than a day after the service's date (%2) or "
                           "the computer's (%3)")
                .arg(fetched->date().toString(Qt::ISODate), m_expected.toString(Qt::ISODate),
                     m_clock.now().date().toString(Qt::ISODate)));
        return;
    }
    const QDate held = trustedHeldDate();
    // An equal date is accepted, so a re-issued database of the same day replaces the held one.
    if (held.isValid() && fetched->date() < held) {
        end(Outcome::Refused,
            QStringLiteral("its date %1 is older than the database in use (%2)")
                .arg(fetched->date().toString(Qt::ISODate), held.toString(Qt::ISODate)));
        return;
    }
    // A failed write is reported as Failed, not Refused: the document itself was good.
    if (!m_store.offer(answer, &reason, result.etag)) {
        end(Outcome::Failed, reason);
        return;
    }
    end(Outcome::Updated, m_store.date().toString(Qt::ISODate));
}

QDate FaultDatabaseUpdater::latestAcceptedDate() const
{
    const QDate today = m_clock.now().date();
    QDate earlier = today;
    if (m_expected.isValid() && (!earlier.isValid() || m_expected < earlier)) earlier = m_expected;
    return earlier.addDays(kDaysAheadAllowed);
}

QDate FaultDatabaseUpdater::trustedHeldDate() const
{
    const QDate held = m_store.date();
    const QDate today = m_clock.now().date();
    // A held date more than a day past today is treated as absent, so any fetched date can replace
    // it.
    if (held.isValid() && today.isValid() && held > today.addDays(kDaysAheadAllowed)) return {};
    return held;
}

void FaultDatabaseUpdater::onDeadline()
{
    if (!isRunning()) return;
    end(Outcome::Failed,
        QStringLiteral("no fault database within %1 s").arg(m_deadlineMs / 1000.0));
}

void FaultDatabaseUpdater::end(Outcome outcome, const QString& detail)
{
    m_deadline.stop();
    // A late answer to this request is dropped along with its context.
    if (QObject* context = m_request.data()) context->deleteLater();
    m_request.clear();
    Q_EMIT finished(outcome, detail);
}

}  // namespace qv
