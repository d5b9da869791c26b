#include "capture/CaptureSession.h"

namespace qv {

CaptureSession::CaptureSession(SerialLine& line, QObject* parent) : QObject(parent), m_line(line)
{
    m_pollTimer.setObjectName(QStringLiteral("TimerLoop"));
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &CaptureSession::onPollTimer);
    connect(&m_line, &SerialLine::failed, this, &CaptureSession::onLineFailed);
}

CaptureSession::~CaptureSession()
{
    disconnect(&m_line, nullptr, this, nullptr);
    if (m_line.isOpen()) m_line.close();
}

SerialOpenResult CaptureSession::connectTo(const QString& portPath)
{
    if (m_line.isOpen()) closeLine();
    const SerialOpenResult result = m_line.open(portPath);
    if (result.outcome != SerialOpenResult::Opened) return result;
    m_portPath = portPath;
    // Text of an earlier connection is shown whole before this one's starts.
    m_log.finishShowing();
    m_pollTimer.start();
    Q_EMIT stateChanged(true);
    return result;
}

void CaptureSession::closeLine()
{
    m_pollTimer.stop();
    // What arrived since the last poll still belongs to the log.
    m_log.append(m_line.readAll());
    m_line.close();
    m_log.finishShowing();
}

void CaptureSession::disconnectLine()
{
    if (!m_line.isOpen()) return;
    closeLine();
    Q_EMIT stateChanged(false);
}

void CaptureSession::onPollTimer()
{
    if (!m_line.isOpen()) {
        m_pollTimer.stop();
        return;
    }
    m_log.append(m_line.readAll());
    if (m_line.hasFailed()) onLineFailed();
}

void CaptureSession::onLineFailed()
{
    // The first error closes the line at once (a pulled cable makes the port
    // report errors without end); what was received before it is kept.
    if (!m_line.isOpen()) return;
    const QString reason = m_line.errorText();
    closeLine();
    Q_EMIT stateChanged(false);
    Q_EMIT lineFailed(reason);
}

}  // namespace qv
