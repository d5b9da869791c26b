#pragma once

#include <QObject>
#include <QTimer>

namespace qv {

class Program;

// Keeps the link list fresh: TimerCarregaLinks fires every 500 ms from the main
// window's load on, and each tick fetches the list in the background. A fetch that
// is still running when the next tick comes is left alone (no second one starts),
// so a slow service never stalls the windows or piles up requests. When a fetch
// ends, Links is filled from its answer (a failed fetch empties all 20 entries) and
// linksLoaded() is emitted.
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
    // After every fetch, successful or not (the main window then shows "Online").
    void linksLoaded();

private:
    void onAnswer(const QString& answer);

    Program& m_program;
    QTimer m_timer;
    bool m_inFlight = false;
};

}  // namespace qv
