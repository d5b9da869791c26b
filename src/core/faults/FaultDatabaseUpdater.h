#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "online/HttpClient.h"

namespace qv {

class Clock;
class FaultDatabaseStore;

// Keeps the held fault database current. After the start-up service check, start()
// is given the status answer's "[dt]"; when that date is newer than the database in
// use, the database is fetched from B/faults?app=qv in the background, checked and
// handed to the store. Nothing ever waits for the answer: a service that never
// answers only ends in `finished(Failed, ...)` once the deadline passes. The entity
// tag of the held copy goes with the request (If-None-Match), and a 304 says that
// copy is still the service's: nothing changes.
// A database dated more than a day after the status answer's date or after the
// computer's is refused: a copy from the future would keep every later one out. For
// the same reason a held copy from the future does not count as newer.
class FaultDatabaseUpdater : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Updated,  // the fetched database is in use and held
        Refused,  // it came, but was refused (does not parse, a bad rule, older, from the
                  // future); old one kept
        Failed,   // no answer (no connection, an empty answer, the deadline passed)
        Current,  // the service says the held copy is its current one (304); kept
    };
    Q_ENUM(Outcome)

    // The whole fetch, from request to stored copy, ends within this time.
    static constexpr int kDeadlineMs = 45000;

    // How many days a database's date may lie after the service's and the computer's
    // date (time zones and a clock a little behind).
    static constexpr int kDaysAheadAllowed = 1;

    // `serviceUrl` is the service's base address B (no trailing slash); `clock` gives
    // the computer's date.
    FaultDatabaseUpdater(HttpClient& http, const QString& serviceUrl, FaultDatabaseStore& store,
                         const Clock& clock, QObject* parent = nullptr);

    void setDeadline(int milliseconds) { m_deadlineMs = milliseconds; }

    // `statusDate` is the "[dt]" field of the status answer (dd/MM/yyyy). Starts a
    // fetch when that date is later than the date of the database in use (unless that
    // one lies in the future) and none is running, and returns whether it did;
    // otherwise nothing is emitted.
    bool start(const QString& statusDate);
    bool isRunning() const { return !m_request.isNull(); }

    // The address fetched: B/faults?app=qv.
    static HttpRequest request(const QString& serviceUrl);
    // "updated", "refused", "failed" or "current".
    static QString outcomeName(Outcome outcome);

Q_SIGNALS:
    // Once per fetch that start() began. `detail` is the date now in use for
    // Updated and Current, and the reason for Refused and Failed (plain English, for the record;
    // the status strip shows its own words for the outcome).
    void finished(qv::FaultDatabaseUpdater::Outcome outcome, const QString& detail);

private:
    void onResult(const HttpResult& result);
    void onDeadline();
    void end(Outcome outcome, const QString& detail);
    // The latest date a database may have now: the day after the earlier of the
    // service's date and the computer's.
    QDate latestAcceptedDate() const;
    // The date of the database in use, or no date when it lies after
    // latestAcceptedDate() and so cannot tell what is newer.
    QDate trustedHeldDate() const;

    HttpClient& m_http;
    QString m_serviceUrl;
    FaultDatabaseStore& m_store;
    const Clock& m_clock;
    int m_deadlineMs = kDeadlineMs;
    QDate m_expected;
    bool m_sentEtag = false;  // the running request asks "if none match"
    // The context of the running request: deleting it drops a late answer.
    QPointer<QObject> m_request;
    QTimer m_deadline;
};

}  // namespace qv
