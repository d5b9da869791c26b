#include "capture/JournalLoader.h"

#include <cerrno>

#include "capture/CaptureLog.h"
#include "capture/TimesSidecar.h"

namespace qv {

// A piece fills one block of the log, which then goes to the fault checks
// shared rather than copied, however far behind they are.
static_assert(JournalLoader::kPieceBytes == CaptureLog::kBlockBytes);

JournalLoader::JournalLoader(CaptureLog& log, QObject* parent) : QObject(parent), m_log(log)
{
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &JournalLoader::readTurn);
    // Emptied by someone else meanwhile: what was being read has no place any more.
    connect(&m_log, &CaptureLog::cleared, this, [this] {
        if (!m_clearing && isLoading()) finish(false, QString());
    });
}

bool JournalLoader::start(const QString& path, QString* reason)
{
    if (isLoading()) finish(false, QString());
    m_file.setFileName(path);
    errno = 0;
    if (!m_file.open(QIODevice::ReadOnly)) {
        if (reason) *reason = errno != 0 ? qt_error_string(errno) : m_file.errorString();
        return false;
    }
    m_read = 0;
    m_total = m_file.size();
    m_sinceProgress.invalidate();
    m_clearing = true;
    m_log.clear();
    m_clearing = false;
    // A journal without its times (or with times not to be trusted) opens without.
    m_log.times() = readTimesSidecar(path).times;
    m_turn.start();
    return true;
}

void JournalLoader::cancel()
{
    if (isLoading()) finish(false, QString());
}

void JournalLoader::readTurn()
{
    QElapsedTimer spent;
    spent.start();
    // The log shows a large piece over several turns of its own; the next piece
    // waits for it.
    bool first = true;
    while (m_log.unshownBytes() == 0 && (first || spent.elapsed() < m_turnBudgetMs)) {
        first = false;
        errno = 0;
        const QByteArray piece = m_file.read(kPieceBytes);
        if (m_file.error() != QFileDevice::NoError) {
            finish(false, errno != 0 ? qt_error_string(errno) : m_file.errorString());
            return;
        }
        if (piece.isEmpty()) {
            finish(true, QString());
            return;
        }
        m_read += piece.size();
        m_log.append(piece);
    }
    // A progress box repaints (and, when modal, runs the event loop) at each
    // step: told now and then is enough for a bar.
    if (!m_sinceProgress.isValid() || m_sinceProgress.elapsed() >= kProgressIntervalMs) {
        m_sinceProgress.start();
        Q_EMIT progress(m_read, totalBytes());
    }
    if (isLoading()) m_turn.start();  // not when cancelled meanwhile
}

void JournalLoader::finish(bool complete, const QString& reason)
{
    m_turn.stop();
    m_file.close();
    m_log.finishShowing();
    Q_EMIT progress(m_read, totalBytes());
    Q_EMIT finished(complete, reason);
}

}  // namespace qv
