#include "capture/CaptureSession.h"

#include <QFileInfo>

#include "capture/Journal.h"
#include "serial/DeviceEvents.h"
#include "serial/PortNaming.h"
#include "system/Clock.h"

namespace qv {

CaptureSession::CaptureSession(SerialLine& line, QObject* parent) : QObject(parent), m_line(line)
{
    m_pollTimer.setObjectName(QStringLiteral("TimerLoop"));
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &CaptureSession::onPollTimer);
    connect(&m_line, &SerialLine::failed, this, &CaptureSession::onLineFailed);
    connect(&m_line, &SerialLine::bytesArrived, this, &CaptureSession::onBytesArrived);
    m_reconnectTimer.setInterval(kReconnectTryMs);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &CaptureSession::tryReconnect);
    // A device path that is there again; a bare name is looked up under /dev as Qt does.
    m_exists = [](const QString& path) {
        return QFileInfo::exists(path.contains(QLatin1Char('/')) ? path
                                                                 : QStringLiteral("/dev/") + path);
    };
}

CaptureSession::~CaptureSession()
{
    disconnect(&m_line, nullptr, this, nullptr);
    if (m_line.isOpen()) m_line.close();
    endJournal();
}

void CaptureSession::setJournal(Journal* journal, const Clock* clock)
{
    if (m_journal) disconnect(m_journal, nullptr, this, nullptr);
    m_journal = journal;
    m_clock = clock;
    if (m_journal) connect(m_journal, &Journal::failed, this, &CaptureSession::journalFailed);
}

SerialOpenResult CaptureSession::connectTo(const QString& portPath)
{
    if (m_state == State::Reconnecting) stopReconnecting();
    if (m_line.isOpen()) closeLine();
    const SerialOpenResult result = m_line.open(portPath);
    if (result.outcome != SerialOpenResult::Opened) return result;
    m_portPath = portPath;
    m_adapter = adapterAt(portPath);
    m_portsMayHaveChanged = true;
    m_state = State::Connected;
    // Text of an earlier connection is shown whole before this one's starts.
    m_log.finishShowing();
    if (m_journal && m_clock) m_journal->begin(portPath, m_clock->now());
    m_log.times().markConnection(m_log.byteCount(), ArrivalTimes::ConnectionKind::Connect);
    m_pollTimer.start();
    Q_EMIT stateChanged(true);
    return result;
}

void CaptureSession::receive(const QByteArray& bytes, bool show)
{
    if (m_clock && !bytes.isEmpty())
        m_log.times().record(m_log.byteCount(), m_clock->monotonicMs());
    // To disk first, in the read that took them: a crash right after loses nothing.
    if (m_journal && !bytes.isEmpty()) m_journal->append(bytes);
    if (show)
        m_log.append(bytes);
    else
        m_log.appendUnshown(bytes);
}

void CaptureSession::onBytesArrived()
{
    // The console still shows what came at each poll; only the keeping is eager
    // (showing each read at once costs more CPU for no gain a person sees).
    if (m_line.isOpen() && m_line.bytesWaiting() >= kEagerReadBytes)
        receive(m_line.readAll(), false);
}

void CaptureSession::closeLine()
{
    m_pollTimer.stop();
    // What arrived since the last poll still belongs to the log.
    receive(m_line.readAll());
    m_line.close();
    m_log.finishShowing();
}

void CaptureSession::endJournal()
{
    if (m_journal && m_journal->isOpen())
        m_journal->end(m_clock ? m_clock->now() : QDateTime::currentDateTime());
}

void CaptureSession::disconnectLine()
{
    if (m_state == State::Reconnecting) {
        stopReconnecting();
        return;
    }
    if (!m_line.isOpen()) return;
    closeLine();
    m_state = State::Disconnected;
    endJournal();
    Q_EMIT stateChanged(false);
}

void CaptureSession::onPollTimer()
{
    if (!m_line.isOpen()) {
        m_pollTimer.stop();
        return;
    }
    receive(m_line.readAll());
    if (m_line.hasFailed()) onLineFailed();
}

void CaptureSession::onLineFailed()
{
    // The first error closes the line at once (a pulled cable makes the port
    // report errors without end); what was received before it is kept.
    if (!m_line.isOpen()) return;
    const QString reason = m_line.errorText();
    closeLine();
    if (m_reconnect) {
        // The capture goes on when the port comes back: its journal stays open.
        if (m_journal) m_journal->sync();
        m_state = State::Reconnecting;
        m_reconnectingFor.start();
        m_reconnectTimer.start();
        Q_EMIT stateChanged(false);
        Q_EMIT lineFailed(reason);
        Q_EMIT reconnectingChanged(true);
        return;
    }
    m_state = State::Disconnected;
    endJournal();
    Q_EMIT stateChanged(false);
    Q_EMIT lineFailed(reason);
}

void CaptureSession::setPortSource(std::function<QList<SerialPortEntry>()> ports,
                                   DeviceEvents* events)
{
    if (m_deviceEvents) disconnect(m_deviceEvents, nullptr, this, nullptr);
    m_ports = std::move(ports);
    m_deviceEvents = events && events->isWatching() ? events : nullptr;
    if (!m_deviceEvents) return;
    connect(m_deviceEvents, &DeviceEvents::serialDevicesChanged, this, [this] {
        m_portsMayHaveChanged = true;
        // A returning adapter is taken at once, not at the next try.
        if (m_state == State::Reconnecting) tryReconnect();
    });
}

UsbIdentity CaptureSession::adapterAt(const QString& portPath) const
{
    if (!m_ports) return UsbIdentity();
    // A link such as /dev/serial/by-id/... stands for the port it points to.
    const QFileInfo file(portPath);
    const QString target = file.isSymLink() ? file.symLinkTarget() : QString();
    for (const SerialPortEntry& port : m_ports()) {
        const QString listed = platformPortNaming().target(port.portName).path;
        if (listed == portPath || (!target.isEmpty() && listed == target))
            return UsbIdentity::of(port);
    }
    return UsbIdentity();
}

QString CaptureSession::returnedPortPath()
{
    if (!m_adapter.known || !m_ports) return m_exists(m_portPath) ? m_portPath : QString();
    // That adapter under whatever name it has now; another one that took its
    // old name is left alone.
    if (!m_portsMayHaveChanged) return QString();
    const AdapterSearch search = findAdapter(m_adapter, m_ports());
    if (search.result != AdapterSearch::Found) {
        // With the system's events the next look waits for the next event.
        if (m_deviceEvents) m_portsMayHaveChanged = false;
        return QString();
    }
    const QString path = platformPortNaming().target(search.portName).path;
    return m_exists(path) ? path : QString();
}

void CaptureSession::tryReconnect()
{
    if (m_reconnectingFor.elapsed() >= kReconnectForMs) {
        stopReconnecting();
        return;
    }
    const QString path = returnedPortPath();
    if (path.isEmpty()) return;
    if (m_line.open(path).outcome != SerialOpenResult::Opened) return;
    const QString former = m_portPath;
    m_portPath = path;
    m_reconnectTimer.stop();
    m_state = State::Connected;
    m_log.times().markConnection(m_log.byteCount(), ArrivalTimes::ConnectionKind::Reconnect);
    if (m_journal) m_journal->markReconnect();
    m_pollTimer.start();
    Q_EMIT reconnectingChanged(false);
    Q_EMIT stateChanged(true);
    Q_EMIT reopened(path, former);
}

void CaptureSession::stopReconnecting()
{
    m_reconnectTimer.stop();
    m_state = State::Disconnected;
    endJournal();
    Q_EMIT reconnectingChanged(false);
}

}  // namespace qv
