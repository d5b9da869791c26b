#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "capture/CaptureLog.h"
#include "capture/Journal.h"
#include "serial/SerialBackend.h"
#include "serial/UsbIdentity.h"

namespace qv {

class Clock;
class DeviceEvents;

// The capture session: one for the whole run. It owns the serial line while a
// port is open, reads it every kPollMs, and keeps everything received in its
// log, which outlives every window; with a journal, every byte also goes to
// disk in the poll that read it. Windows observe its signals and send it
// commands; it never touches a widget. The line is only ever read.
//
// When the line fails while connected (an adapter pulled, a phone that
// re-enumerates), the session keeps the capture and waits for the same
// adapter to come back, reopening it within a second of its return and
// appending to the same capture and journal; after kReconnectForMs, or a
// disconnect, it gives up. A USB adapter is known by its identity and found
// again under whatever name it returns; any other port by its path.
class CaptureSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 300;
    // A fast device's bytes are taken from the line as soon as this many wait
    // (kept, not yet shown), so the line's own buffer never grows large.
    static constexpr qint64 kEagerReadBytes = 256 * 1024;
    static constexpr int kReconnectTryMs = 250;
    static constexpr qint64 kReconnectForMs = 10 * 60 * 1000;

    enum class State { Disconnected, Connected, Reconnecting };

    explicit CaptureSession(SerialLine& line, QObject* parent = nullptr);
    ~CaptureSession() override;

    // Commands.
    // Opens `portPath` at 115200 8N1 and starts reading; the log is kept.
    SerialOpenResult connectTo(const QString& portPath);
    // Takes what is still waiting in the line, closes it and stops reading (or
    // stops waiting for a pulled adapter to come back).
    void disconnectLine();
    // Empties the log.
    void clear() { m_log.clear(); }
    // One poll: moves everything received into the log (the poll timer calls it).
    void onPollTimer();

    bool isConnected() const { return m_line.isOpen(); }
    State state() const { return m_state; }

    // Every byte received also goes to `journal` (begun at each connect, ended
    // at each disconnect); `clock` dates it and times each read in the log's
    // times (a null journal with a clock only times). Both must outlive the session.
    void setJournal(Journal* journal, const Clock* clock);
    Journal* journal() const { return m_journal.data(); }
    // Whether a failed line is waited for (on unless set); `exists` tells whether
    // a device path is there again (tests script it).
    void setReconnect(bool enabled) { m_reconnect = enabled; }
    void setPortExists(std::function<bool(const QString&)> exists) { m_exists = std::move(exists); }
    // The system's ports, so that a pulled USB adapter is found again under
    // another name; `events`, when given, says when to look again (else every try).
    void setPortSource(std::function<QList<SerialPortEntry>()> ports,
                       DeviceEvents* events = nullptr);
    // The port opened last (also after it closed).
    QString portPath() const { return m_portPath; }
    CaptureLog& log() { return m_log; }
    const CaptureLog& log() const { return m_log; }
    const QTimer& pollTimer() const { return m_pollTimer; }

Q_SIGNALS:
    // The line opened or closed (by a command or by a failure).
    void stateChanged(bool connected);
    // The line failed while open (a pulled cable, say); what it had received is
    // in the log and the line is closed. `reason` is the system's description.
    void lineFailed(const QString& reason);
    // The session waits for a failed line's port to come back (true), or stopped waiting.
    void reconnectingChanged(bool reconnecting);
    // The adapter came back and its line is open again, on `portPath`; it left
    // from `formerPath` (another name when the system renamed it).
    void reopened(const QString& portPath, const QString& formerPath);
    // The journal could not be written; the capture goes on in memory.
    void journalFailed(const QString& reason);

private:
    void onLineFailed();
    void closeLine();
    void receive(const QByteArray& bytes, bool show = true);
    void onBytesArrived();
    void tryReconnect();
    QString returnedPortPath();
    UsbIdentity adapterAt(const QString& portPath) const;
    void stopReconnecting();
    void endJournal();

    SerialLine& m_line;
    QTimer m_pollTimer;
    CaptureLog m_log;
    QString m_portPath;
    State m_state = State::Disconnected;
    QPointer<Journal> m_journal;  // may go before the session
    const Clock* m_clock = nullptr;
    bool m_reconnect = true;
    std::function<bool(const QString&)> m_exists;
    QTimer m_reconnectTimer;
    QElapsedTimer m_reconnectingFor;
    std::function<QList<SerialPortEntry>()> m_ports;
    QPointer<DeviceEvents> m_deviceEvents;
    bool m_portsMayHaveChanged = true;
    UsbIdentity m_adapter;  // of the port opened last, when it is a USB adapter
};

}  // namespace qv
