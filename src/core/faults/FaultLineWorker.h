#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "capture/LineBreaks.h"
#include "faults/FaultDatabase.h"
#include "faults/FaultLineFeed.h"
#include "faults/FaultMatcher.h"
#include "faults/FaultTally.h"

class QThread;

namespace qv {

// FaultLineFeed's thread: splits the bytes into lines, decodes and matches each,
// and publishes what it found for the feed to take.
class FaultLineWorker {
public:
    // What of a line is matched: its first 64 KiB. A boot log's lines are far
    // shorter; a longer one is noise (a wrong speed, binary data), where matching
    // all of it would hold a line without end a second time here and hand the
    // rules' expressions unbounded text. The capture keeps every byte regardless.
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;

    struct Job {
        enum class Kind { Bytes, Flush, Reset, Recheck, Rules, Boots };
        Kind kind = Kind::Bytes;
        quint64 generation = 0;
        QByteArray bytes;                // Bytes
        QList<QByteArray> held;          // Recheck
        FaultDatabase database;          // Recheck, Rules
        QString model;                   // Recheck, Rules
        std::vector<qint64> bootStarts;  // Recheck, Boots: all of them
    };
    struct Results {
        quint64 generation = 0;
        quint64 version = 0;  // moves on whenever anything below changed
        std::vector<FaultEvent> events;
        std::vector<int> eventOfRule;
        qint64 lineCount = 0;
        int checkedRules = 0;
        std::vector<int> switchedOffRules;  // in the order they were switched off
        quint64 rechecksDone = 0;
        qint64 heldLineBytes = 0;  // of the incomplete last line, kept for matching
    };

    // `ready` is called on the worker's thread when results wait to be taken
    // (once until they are).
    explicit FaultLineWorker(std::function<void()> ready, qsizetype maxLineBytes = kMaxLineBytes);
    ~FaultLineWorker();

    // Hands a job over. A reset or recheck makes the jobs still waiting moot: they go.
    void post(Job job);
    // Waits until every job handed over is done.
    void waitUntilIdle();
    Results take();

private:
    void run();
    void process(Job& job);
    void resetText();
    void setRules(const FaultDatabase& database, const QString& model);
    void read(QByteArrayView bytes);
    void matchLine(QByteArrayView line);
    // Keeps what fits of `piece` in the pending line.
    void hold(QByteArrayView piece);
    // Matches m_lineText into m_hits.
    void match();
    void record(int rule);
    void takeTally();
    void publish();

    std::function<void()> m_ready;
    const qsizetype m_maxLineBytes;
    QThread* m_thread = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_working = false;
    bool m_stopping = false;
    bool m_announced = false;
    Results m_published;
    quint64 m_droppedRechecks = 0;
    std::atomic<quint64> m_latestGeneration{0};

    // Owned by the worker's thread.
    FaultMatcher m_matcher;
    LineBreaks m_breaks;
    QByteArray m_pending;  // the first bytes of the incomplete last line
    QString m_lineText;
    std::vector<int> m_hits;
    std::vector<int> m_flushedRules;  // rules flush() recorded for the pending line
    Results m_results;
    FaultTally m_tally;
    quint64 m_talliedVersion = 0;  // of m_results when its events were taken from the tally
    QElapsedTimer m_sincePublished;
};

}  // namespace qv
