#pragma once

#include <QObject>
#include <QTimer>

#include "capture/CaptureLog.h"
#include "serial/SerialBackend.h"

namespace qv {

// The capture session: one for the whole run. It owns the serial line while a
// port is open, reads it every kPollMs, and keeps everything received in its
// log, which outlives every window. Windows observe its signals and send it
// commands; it never touches a widget. The line is only ever read.
class CaptureSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 300;

    explicit CaptureSession(SerialLine& line, QObject* parent = nullptr);
    ~CaptureSession() override;

    // Commands.
    // Opens `portPath` at 115200 8N1 and starts reading; the log is kept.
    SerialOpenResult connectTo(const QString& portPath);
    // Takes what is still waiting in the line, closes it and stops reading.
    void disconnectLine();
    // Empties the log.
    void clear() { m_log.clear(); }
    // One poll: moves everything received into the log (the poll timer calls it).
    void onPollTimer();

    bool isConnected() const { return m_line.isOpen(); }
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

private:
    void onLineFailed();
    void closeLine();

    SerialLine& m_line;
    QTimer m_pollTimer;
    CaptureLog m_log;
    QString m_portPath;
};

}  // namespace qv
