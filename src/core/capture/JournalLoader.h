#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

namespace qv {

class CaptureLog;

// Reads a journal back into the capture log a piece at a time, on turns of the
// event loop, so the windows answer while a large journal opens and nothing but
// the log holds its bytes. The next piece is read only once the log shows the
// last one: what has been read is what the console shows.
class JournalLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPieceBytes = 1024 * 1024;
    static constexpr int kTurnBudgetMs = 10;
    // Progress is told after the first turn, then at most this often, and at the end.
    static constexpr int kProgressIntervalMs = 100;

    explicit JournalLoader(CaptureLog& log, QObject* parent = nullptr);

    // Empties the log and starts reading the journal at `path` into it. False,
    // with the system's `reason` and the log untouched, when it cannot be opened.
    bool start(const QString& path, QString* reason = nullptr);
    // Stops reading; what was read stays in the log, shown whole.
    void cancel();

    // How long one turn may read (kTurnBudgetMs unless set; 0 reads one piece a turn).
    void setTurnBudget(int ms) { m_turnBudgetMs = ms; }

    bool isLoading() const { return m_file.isOpen(); }
    qint64 bytesRead() const { return m_read; }
    // The journal's size when it was opened (more, when it grew meanwhile).
    qint64 totalBytes() const { return qMax(m_total, m_read); }

Q_SIGNALS:
    void progress(qint64 read, qint64 total);
    // Reading ended: `complete` when the journal was read to its end; `reason`
    // is the system's description when reading failed, empty otherwise.
    void finished(bool complete, const QString& reason);

private:
    void readTurn();
    void finish(bool complete, const QString& reason);

    CaptureLog& m_log;
    QFile m_file;
    QTimer m_turn;
    qint64 m_read = 0;
    qint64 m_total = 0;
    QElapsedTimer m_sinceProgress;
    int m_turnBudgetMs = kTurnBudgetMs;
    bool m_clearing = false;
};

}  // namespace qv
