/*
 * Writes and reads a journal's times sidecar. The file is a header line, then one "byte ms" record
 * for each read that moved both the byte and the time, and an "R byte" record for each
 * reconnection. The writer appends records unbuffered and deletes the whole file at the first
 * short write. The reader loads the file under a size limit through UntrustedFile, checks the
 * order of every record, and rebuilds an ArrivalTimes that begins with a connection at byte 0.
 */
#include "capture/TimesSidecar.h"

#include <QFileInfo>
#include <cerrno>

#include "system/UntrustedFile.h"

namespace qv {

namespace {

// The reader refuses a file whose first bytes are not exactly these.
const QByteArray kHeader = QByteArrayLiteral("quillon-times 1\n");
// About ten days of reads at the capture's poll rate; the reader refuses more.
constexpr qint64 kMaxSidecarBytes = qint64(64) * 1024 * 1024;
// A number of at most this many digits fits any offset or time a capture has.
constexpr qsizetype kMaxDigits = 15;

// Digits only, with no sign or spaces; 15 digits at most keep value * 10 far below the qint64
// limit.
bool parseNumber(QByteArrayView text, qint64& value)
{
    if (text.isEmpty() || text.size() > kMaxDigits) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

QString timesSidecarPath(const QString& journalPath)
{
    return journalPath + QStringLiteral(".times");
}

bool TimesSidecarWriter::begin(const QString& journalPath)
{
    // Closes any earlier sidecar first, so begin() can be called once per new journal.
    end();
    m_lastByte = -1;
    m_lastMs = -1;
    m_file.setFileName(timesSidecarPath(journalPath));
    // The journal is new: a sidecar by its name belongs to a journal that is gone.
    const QFileInfo stale(m_file.fileName());
    // NewOnly fails when the name is taken, so a leftover would otherwise stop the times. A
    // dangling link is not a file to isFile(), and is checked separately.
    if (stale.isSymLink() || stale.isFile()) QFile::remove(m_file.fileName());
    // Unbuffered: each record is with the system once written, like the journal's bytes.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return false;
    write(kHeader);
    // write() closes and removes the file when the header does not go through, so this reports
    // whether it did.
    return isWriting();
}

void TimesSidecarWriter::read(qint64 byte, qint64 clockMs)
{
    if (!isWriting()) return;
    // The first read fixes the origin, so its time is 0, which the reader requires of the first
    // record.
    if (m_lastByte < 0) m_originMs = clockMs;
    const qint64 ms = clockMs - m_originMs;
    // Only a read that moved the time is worth a record (as in ArrivalTimes).
    if (byte <= m_lastByte || ms <= m_lastMs) return;
    m_lastByte = byte;
    m_lastMs = ms;
    write(QByteArray::number(byte) + ' ' + QByteArray::number(ms) + '\n');
}

void TimesSidecarWriter::reconnect(qint64 byte)
{
    // Not checked for order here; the reader requires each one not to come before the previous
    // reconnection.
    if (isWriting()) write("R " + QByteArray::number(byte) + '\n');
}

void TimesSidecarWriter::end()
{
    if (m_file.isOpen()) m_file.close();
}

void TimesSidecarWriter::write(const QByteArray& record)
{
    // After a short write isWriting() is false, so every later call does nothing.
    if (m_file.write(record) == record.size()) return;
    m_file.close();
    m_file.remove();
}

TimesSidecarContents readTimesSidecar(const QString& journalPath)
{
    TimesSidecarContents contents;
    UntrustedFile file(timesSidecarPath(journalPath), kMaxSidecarBytes);
    const auto refuse = [&contents](const QString& reason) {
        contents.status = TimesSidecarContents::Status::Refused;
        contents.times.clear();
        contents.reason = reason;
        return contents;
    };
    switch (file.readAll()) {
        case UntrustedFile::Status::Read:
            break;
        case UntrustedFile::Status::Missing:
            // No sidecar: the default contents, Missing with no times.
            return contents;
        case UntrustedFile::Status::NotRegular:
            return refuse(QStringLiteral("not a regular file"));
        case UntrustedFile::Status::TooBig:
            return refuse(qt_error_string(EFBIG));
        case UntrustedFile::Status::Failed:
            return refuse(file.errorString());
    }
    const QByteArray& bytes = file.bytes();
    if (!bytes.startsWith(kHeader)) return refuse(QStringLiteral("not a times file"));

    ArrivalTimes& times = contents.times;
    // Byte 0 is a connection even when no record says so.
    times.markConnection(0, ArrivalTimes::ConnectionKind::Connect);
    qint64 lastByte = -1;
    qint64 lastMs = -1;
    qint64 lastReconnect = 0;
    qsizetype at = kHeader.size();
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', at);
        // Bytes after the last LF are a record cut short and are ignored, not refused.
        if (end < 0) break;  // nothing, or a record cut short
        const QByteArrayView record = QByteArrayView(bytes).sliced(at, end - at);
        at = end + 1;
        const qsizetype space = record.indexOf(' ');
        if (space < 0) return refuse(QStringLiteral("a record without its two fields"));
        const QByteArrayView first = record.first(space);
        const QByteArrayView second = record.sliced(space + 1);
        qint64 byte = 0;
        qint64 ms = 0;
        if (first == "R") {
            // Equal reconnection bytes are accepted; only going back is refused.
            if (!parseNumber(second, byte) || byte < lastReconnect)
                return refuse(QStringLiteral("a reconnection out of order"));
            lastReconnect = byte;
            times.markConnection(byte, ArrivalTimes::ConnectionKind::Reconnect);
            continue;
        }
        if (!parseNumber(first, byte) || !parseNumber(second, ms))
            return refuse(QStringLiteral("a record that is not two numbers"));
        // The first read must be exactly "0 0"; each later one must move both fields forward.
        if (lastByte < 0 ? (byte != 0 || ms != 0) : (byte <= lastByte || ms <= lastMs))
            return refuse(QStringLiteral("reads out of order"));
        lastByte = byte;
        lastMs = ms;
        times.restore(byte, ms);
    }
    contents.status = TimesSidecarContents::Status::Read;
    return contents;
}

}  // namespace qv
