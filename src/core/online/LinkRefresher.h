#pragma once

#include <QObject>
#include <QTimer>

#include "online/HttpClient.h"

namespace qv {

class Program;

// Keeps the link list fresh: TimerCarregaLinks fires every 500 ms from the main
// window's load on, and each tick fetches the list in the background. A fetch that
// is still running when the next tick comes is left alone (no second one starts),
// so a slow service never stalls the windows or piles up requests; each fetch ends
// by the HTTP client's total deadline at the latest. When a fetch ends, Links is
// filled from a successful (2xx) answer; a fetch that fails or gets an error status
// keeps the last good entries, so the link buttons go on working while the service
// is away. fetched() tells which it was.
//
// The service may set a slower pace: after a 2xx answer with "Cache-Control:
// max-age=N" the ticks of the next N seconds (counted from the request) fetch
// nothing. Its ETag is sent back as If-None-Match, and a 304 keeps the list as it
// is and counts as a success. Without such headers, or with no-cache, no-store or
// max-age=0, every tick fetches as before; after a failed fetch the next tick does.
class LinkRefresher : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 500;

    explicit LinkRefresher(Program& program, QObject* parent = nullptr);

    // Starts the timer; the first fetch comes one interval later. Called when the
    // main window loads.
    void start();
    // Enables the timer again (the language window does so after a language change);
    // a running timer keeps its rhythm.
    void enable();

    // The timer's handler: starts a fetch unless one is running or the last answer
    // is still fresh. Returns whether it started one.
    bool onRefreshTimer();

    bool fetchInFlight() const { return m_inFlight; }
    QTimer& timer() { return m_timer; }

Q_SIGNALS:
    // After every fetch: whether the service answered it (the main window shows
    // "Online" while fetches succeed, and nothing while they fail).
    void fetched(bool succeeded);

private:
    void onResult(const HttpResult& result);
    // Keeps what a successful answer says about reusing the list.
    void keepCaching(const HttpResult& result);

    Program& m_program;
    QTimer m_timer;
    bool m_inFlight = false;
    qint64 m_fetchStartedMs = 0;  // Clock::monotonicMs() when the running fetch began
    qint64 m_freshUntilMs = 0;    // no fetch before this; 0: the next tick fetches
    QByteArray m_etag;            // of the list held; sent as If-None-Match
    QByteArray m_cacheControl;    // of the list held; a 304 may bring a new one
};

}  // namespace qv
