#pragma once

#include <QFile>
#include <QString>

#include "capture/ArrivalTimes.h"

namespace qv {

// A journal's arrival times, in a file of its own beside the journal (the
// journal's name + ".times"), so that the journal keeps the device's bytes and
// nothing else. The format is in docs/capture-times.md.
QString timesSidecarPath(const QString& journalPath);

// Writes the sidecar of one journal as its reads arrive. Each record goes to the
// system before the journal's bytes it times, so a crash leaves no byte without
// its time. Nothing here stops a capture: a sidecar that cannot be written is
// removed (times that stop part-way would put later bytes at the wrong time)
// and the journal goes on without times.
class TimesSidecarWriter {
public:
    ~TimesSidecarWriter() { end(); }

    // Starts the sidecar of the journal just made at `journalPath`: a sidecar
    // already there is another journal's that is gone, and is replaced (never
    // written into). False when it could not be made.
    bool begin(const QString& journalPath);
    // The journal's next bytes, from `byte` on, arrived at `clockMs` on a
    // monotonic clock (its first reading is time 0).
    void read(qint64 byte, qint64 clockMs);
    // The line came back after a replug: its bytes start at `byte`.
    void reconnect(qint64 byte);
    void end();

    bool isWriting() const { return m_file.isOpen(); }

private:
    void write(const QByteArray& record);

    QFile m_file;
    qint64 m_originMs = 0;
    qint64 m_lastByte = -1;
    qint64 m_lastMs = -1;
};

// A sidecar read back, or why it was not.
struct TimesSidecarContents {
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    ArrivalTimes times;  // empty unless Read
    QString reason;      // for Refused: what is wrong with the file, or the system's words
};

// Reads the sidecar of the journal at `journalPath` as a file anyone may have
// put there: a link, FIFO or device, a file too big for any capture, or
// contents out of order are refused whole. A record cut short at the end (a
// crash while it was written) is left out. The journal's first byte is a
// connection's.
TimesSidecarContents readTimesSidecar(const QString& journalPath);

}  // namespace qv
