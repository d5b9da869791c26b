#pragma once

#include <QSerialPort>
#include <memory>

#include "serial/PortClaims.h"
#include "serial/SerialBackend.h"
#include "serial/UdevDeviceEvents.h"

namespace qv {

class QtSerialLine : public SerialLine {
    Q_OBJECT
public:
    explicit QtSerialLine(QObject* parent = nullptr);
    SerialOpenResult open(const QString& portPath) override;
    bool isOpen() const override;
    void close() override;
    QByteArray readAll() override;
    bool hasFailed() const override;
    QString errorText() const override { return m_errorText; }
    qint64 bytesWaiting() const override { return m_port.bytesAvailable(); }

    // Sorts an open() failure into the outcomes the program tells apart, by the
    // rules of Windows or of the other systems.
    static SerialOpenResult classify(QSerialPort::SerialPortError error, const QString& text,
                                     bool windowsRules = kWindowsRules);

#ifdef Q_OS_WIN
    static constexpr bool kWindowsRules = true;
#else
    static constexpr bool kWindowsRules = false;
#endif

private:
    void onError(QSerialPort::SerialPortError error);
    // True with `result` set when another process holds `device` (its lock
    // file or, on Linux, an open file) or a stale lock cannot be removed.
    bool claimedElsewhere(const QString& device, SerialOpenResult& result);
    static SerialOpenResult heldBy(const QList<PortHolder>& holders);
    // Removes what lies at a lock file's place; true when nothing is left there.
    static bool removeLock(const QString& lockPath, UntrustedFile::Kind shape);

    QSerialPort m_port;
    bool m_opening = false;
    bool m_failed = false;
    QString m_errorText;
};

class QtSerialBackend : public SerialBackend {
public:
    QList<SerialPortEntry> availablePorts() const override;
    SerialLine& line() override { return m_line; }
    // udev's monitor, made at the first call (its socket needs the event loop's thread).
    DeviceEvents* deviceEvents() const override;

private:
    QtSerialLine m_line;
    mutable std::unique_ptr<UdevDeviceEvents> m_events;
};

}  // namespace qv
