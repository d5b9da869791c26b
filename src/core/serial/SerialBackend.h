#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "system/UntrustedFile.h"

namespace qv {

class DeviceEvents;

// One serial port as the system lists it.
struct SerialPortEntry {
    QString portName;     // "COM3" on Windows, "ttyUSB0" elsewhere
    QString description;  // the device's description, often empty outside Windows
    bool hasUsbIds = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;  // the USB adapter's serial number; empty when it has none
};

// How an attempt to open a port ended.
struct SerialOpenResult {
    enum Outcome { Opened, InUse, NotFound, Forbidden, Other };
    SerialOpenResult() = default;
    SerialOpenResult(Outcome outcome, QString description, int number)
        : outcome(outcome), description(std::move(description)), number(number)
    {
    }
    Outcome outcome = Other;
    QString description;  // the system's description of the failure
    int number = 0;       // a number for the failure, shown to the user
    // For InUse, when known: the processes holding the port ("cat (pid 4242)"),
    // or a lock file no live process holds that this user may not remove, and
    // what lies there when it is no lock file at all (a FIFO, a link, a folder).
    QStringList holders;
    QString staleLock;
    UntrustedFile::Kind staleLockKind = UntrustedFile::Kind::Regular;
};

// The serial line: receive only, 115200 baud, 8N1, no handshake.
class SerialLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual SerialOpenResult open(const QString& portPath) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Everything received and not read yet (also after a failure, until closed).
    virtual QByteArray readAll() = 0;
    // True once the line reported an error other than "no error" since it was opened.
    virtual bool hasFailed() const = 0;
    // The system's description of the failure, once the line has failed.
    virtual QString errorText() const { return QString(); }
    // Bytes received and not read yet.
    virtual qint64 bytesWaiting() const { return 0; }

Q_SIGNALS:
    // Emitted once, at the first real error after opening (a pulled cable, say).
    void failed();
    // New bytes wait to be read.
    void bytesArrived();
};

// The system's serial ports and the line the program listens on.
class SerialBackend {
public:
    virtual ~SerialBackend() = default;
    virtual QList<SerialPortEntry> availablePorts() const = 0;
    virtual SerialLine& line() = 0;
    // The system's word that serial devices came or went; null where it gives none.
    virtual DeviceEvents* deviceEvents() const { return nullptr; }
};

}  // namespace qv
