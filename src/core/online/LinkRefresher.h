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

    // The timer's handler: starts a fetch unless one is running. Returns whether it
    // started one.
    bool onRefreshTimer();

    bool fetchInFlight() const { return m_inFlight; }
    QTimer& timer() { return m_timer; }

Q_SIGNALS:
    // After every fetch: whether the service answered it (the main window shows
    // "Online" while fetches succeed, and nothing while they fail).
    void fetched(bool succeeded);

private:
    void onResult(const HttpResult& result);

    Program& m_program;
    QTimer m_timer;
    bool m_inFlight = false;
};

}  // namespace qv
