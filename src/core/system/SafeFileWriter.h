#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// Writes one of the program's own files whole, in one step: the bytes go to a new
// file beside it, which is synced and then renamed over the path. Should anything
// fail (a full disk among others) the old file stays as it was and no half or
// empty file is left. A symbolic link at the path is replaced by the file, never
// written through (QSaveFile writes to the link's target); a FIFO, device, socket
// or folder at the path is left alone and the write fails.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const QString& path);

    bool write(const QByteArray& bytes);
    // Why the last write failed, as the system says it; empty after a success.
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};

}  // namespace qv
