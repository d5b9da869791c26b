#include "serial/QtSerialBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include "serial/PortClaims.h"

namespace qv {

QtSerialLine::QtSerialLine(QObject* parent) : SerialLine(parent)
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialLine::onError);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLine::bytesArrived);
}

SerialOpenResult QtSerialLine::classify(QSerialPort::SerialPortError error, const QString& text,
                                        bool windowsRules)
{
    SerialOpenResult result;
    result.description = text;
    result.number = static_cast<int>(error);
    switch (error) {
        case QSerialPort::NoError:
            result.outcome = SerialOpenResult::Opened;
            break;
        case QSerialPort::DeviceNotFoundError:
            result.outcome = SerialOpenResult::NotFound;
            break;
        case QSerialPort::UnsupportedOperationError:
            // A regular file, a directory or an empty name: no serial port there.
            result.outcome = SerialOpenResult::NotFound;
            break;
        case QSerialPort::PermissionError:
            // Windows says "access denied" for a port another program holds. Elsewhere
            // Qt reports a port locked by another program ("...while locking the
            // device"), one held exclusively ("Device or resource busy") and one this
            // user may not open ("Permission denied") all as a permission error.
            if (!windowsRules &&
                (text.contains(QLatin1String("denied"), Qt::CaseInsensitive) ||
                 text.contains(QLatin1String("not permitted"), Qt::CaseInsensitive)))
                result.outcome = SerialOpenResult::Forbidden;
            else
                result.outcome = SerialOpenResult::InUse;
            break;
        case QSerialPort::OpenError:
            result.outcome = SerialOpenResult::InUse;  // already open
            break;
        default:
            result.outcome = SerialOpenResult::Other;
            break;
    }
    return result;
}

SerialOpenResult QtSerialLine::open(const QString& portPath)
{
    if (m_port.isOpen()) m_port.close();
    m_failed = false;
    m_port.setPortName(portPath);
    m_port.setBaudRate(QSerialPort::Baud115200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_errorText.clear();
    const QString device = serialSystemLocation(portPath);
    SerialOpenResult result;
    // A second try only when Qt refused on its lock file: it may have been
    // written or left between our look at it and Qt's.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (claimedElsewhere(device, result)) return result;
        m_opening = true;
        const bool ok = m_port.open(QIODevice::ReadOnly);
        m_opening = false;
        if (ok) {
            // A reader that opened while we looked would share every byte with us.
            const QList<PortHolder> holders =
                findPortHolders(device, QCoreApplication::applicationPid());
            if (holders.isEmpty()) return SerialOpenResult{SerialOpenResult::Opened, QString(), 0};
            m_port.close();
            m_port.clearError();
            return heldBy(holders);
        }
        result = classify(m_port.error(), m_port.errorString());
        if (result.outcome == SerialOpenResult::Opened) result.outcome = SerialOpenResult::Other;
#ifdef Q_OS_WIN
        const bool lockRefused = false;  // no lock files there
#else
        // Qt removes its own lock when the open fails: one still there is another's.
        const bool lockRefused = m_port.error() == QSerialPort::PermissionError &&
                                 QFileInfo::exists(serialLockFilePath(device));
#endif
        m_port.clearError();
        if (!lockRefused) break;
    }
    return result;
}

SerialOpenResult QtSerialLine::heldBy(const QList<PortHolder>& holders)
{
    SerialOpenResult result;
    result.outcome = SerialOpenResult::InUse;
    result.holders = describeHolders(holders);
    result.description = QStringLiteral("Held by ") + result.holders.join(QStringLiteral(", "));
    result.number = static_cast<int>(QSerialPort::PermissionError);
    return result;
}

bool QtSerialLine::claimedElsewhere(const QString& device, SerialOpenResult& result)
{
#ifdef Q_OS_WIN
    Q_UNUSED(device);
    Q_UNUSED(result);
    return false;
#else
    const qint64 self = QCoreApplication::applicationPid();
    // Another reader is seen by its open file, lock or not. This slow look at
    // every process comes first: nothing should stand between taking a stale
    // lock away and Qt's own look at its place.
    const QList<PortHolder> holders = findPortHolders(device, self);
    if (!holders.isEmpty()) {
        result = heldBy(holders);
        return true;
    }
    // Qt alone refuses an empty or garbage lock for its first 30 s and a dead
    // program's lock that it may not remove for ever, yet takes over a live
    // program's lock that names no program. Here only a live process other
    // than us holds a lock.
    const QString lockPath = serialLockFilePath(device);
    if (lockPath.isEmpty()) return false;
    const LockFileState lock = inspectLockFile(lockPath, device, self);
    if (lock.kind == LockFileState::Held) {
        result = heldBy({lock.holder});
        return true;
    }
    // Qt would wait for ever on a FIFO there, and follow a link: whatever is
    // no lock file goes like a stale one, or is named in the message.
    if ((lock.kind == LockFileState::Stale || lock.kind == LockFileState::NotALockFile) &&
        !removeLock(lockPath, lock.shape)) {
        result =
            SerialOpenResult{SerialOpenResult::InUse, QStringLiteral("Stale lock file ") + lockPath,
                             static_cast<int>(QSerialPort::PermissionError)};
        result.staleLock = lockPath;
        result.staleLockKind = lock.shape;
        return true;
    }
    return false;
#endif
}

bool QtSerialLine::removeLock(const QString& lockPath, UntrustedFile::Kind shape)
{
    // A link goes itself, never what it leads to; a folder only when empty.
    if (shape == UntrustedFile::Kind::Directory)
        QDir().rmdir(lockPath);
    else
        QFile::remove(lockPath);
    return UntrustedFile::kindAt(lockPath) == UntrustedFile::Kind::Missing;
}

bool QtSerialLine::isOpen() const { return m_port.isOpen(); }

void QtSerialLine::close()
{
    if (m_port.isOpen()) m_port.close();
    m_port.clearError();
}

QByteArray QtSerialLine::readAll() { return m_port.readAll(); }

bool QtSerialLine::hasFailed() const { return m_failed; }

void QtSerialLine::onError(QSerialPort::SerialPortError error)
{
    // Every open() reports "no error" first; failures while opening are read
    // from open()'s result instead.
    if (error == QSerialPort::NoError || m_opening || !m_port.isOpen() || m_failed) return;
    m_failed = true;
    m_errorText = m_port.errorString();
    Q_EMIT failed();
}

QList<SerialPortEntry> QtSerialBackend::availablePorts() const
{
    QList<SerialPortEntry> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        SerialPortEntry entry;
        entry.portName = info.portName();
        entry.description = info.description();
        entry.hasUsbIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        entry.vendorId = info.vendorIdentifier();
        entry.productId = info.productIdentifier();
        entry.serialNumber = info.serialNumber();
        ports.append(entry);
    }
    return ports;
}

DeviceEvents* QtSerialBackend::deviceEvents() const
{
    if (!m_events) m_events = std::make_unique<UdevDeviceEvents>();
    return m_events.get();
}

}  // namespace qv
