#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "capture/ConsoleStore.h"
#include "capture/ShownTextFinder.h"

class QThread;

namespace qv {

// Find's thread: runs a ShownTextFinder over snapshots of the console's shown
// bytes and hands what it found over in batches, so that searching a capture of
// hundreds of MB never holds up the window.
class FindWorker {
public:
    // Positions kept for going from match to match; past this only counted.
    static constexpr std::size_t kMaxKept = 4'000'000;
    // While a search runs, what it found so far is handed over this often.
    static constexpr int kReportEveryMs = 20;

    struct Job {
        quint64 generation = 0;
        // A new needle: the search starts again from the first byte. Otherwise the
        // search of the same generation goes on to the snapshot's end.
        bool restart = false;
        QString needle;
        Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
        ConsoleStore::Snapshot shown;
    };
    struct Results {
        quint64 generation = 0;
        std::vector<qint64> found;  // new since the last take, in order
        qint64 count = 0;           // every match so far, kept or not
        qint64 readBytes = 0;       // of the shown bytes
        qint64 shownRead = 0;       // of the shown text
    };

    // `ready` is called on the worker's thread when results wait to be taken
    // (once until they are).
    explicit FindWorker(std::function<void()> ready);
    ~FindWorker();
    FindWorker(const FindWorker&) = delete;
    FindWorker& operator=(const FindWorker&) = delete;

    // Hands a job over. A restart makes the search running and the jobs waiting moot.
    void post(Job job);
    // Waits until every job handed over is done.
    void waitUntilIdle();
    // What was published since the last take (the positions move out).
    Results take();
    // How long matches are gathered before they are handed over (kReportEveryMs
    // unless set; 0 hands over after every piece read).
    void setReportEvery(int ms) { m_reportEveryMs = ms; }

private:
    void run();
    void process(Job& job);
    void collect();
    void publish();

    std::function<void()> m_ready;
    QThread* m_thread = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_working = false;
    bool m_stopping = false;
    bool m_announced = false;
    Results m_published;
    std::atomic<quint64> m_latestGeneration{0};
    std::atomic<int> m_reportEveryMs{kReportEveryMs};

    // Owned by the worker's thread.
    ShownTextFinder m_finder;
    Results m_results;
    qint64 m_kept = 0;
};

}  // namespace qv
