#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// Reads a file this run did not write: anyone may have put anything at its path.
// Nothing at the path may hold the program up or fill its memory: the path is
// opened without blocking and only a regular file is read, never more than a
// bound. A link is refused unless the caller follows links (a file the user may
// place by hand); a FIFO, device, socket or folder is never opened at all, since
// opening a serial device alone toggles its lines.
class UntrustedFile {
public:
    // What lies at the path (behind a followed link, what the link leads to).
    enum class Kind { Missing, Regular, Link, Fifo, Directory, Device, Socket, Unknown };
    enum class Links { Refuse, Follow };
    enum class Status {
        Read,        // bytes() holds the file (or its start)
        Missing,     // nothing at the path
        NotRegular,  // a link, FIFO, device, socket or folder: see kind()
        TooBig,      // more than the bound, for a whole read
        Failed,      // the system refused: see errorString()
    };

    UntrustedFile(const QString& path, qint64 maxBytes, Links links = Links::Refuse);

    // The whole file; TooBig when it holds more than the bound (its size is
    // taken from the file system and checked again while reading).
    Status readAll();
    // The file's first bytes, up to the bound, however long the file is.
    Status readStart();

    Status status() const { return m_status; }
    Kind kind() const { return m_kind; }
    const QByteArray& bytes() const { return m_bytes; }
    // The system's description of why nothing was read; empty after a read.
    QString errorString() const;
    // The errno behind errorString(), or 0.
    int systemError() const { return m_error; }

    // What lies at `path`, looked at without opening it and without following a link.
    static Kind kindAt(const QString& path);

private:
    Status read(bool whole);
    Status fail(Status status, int error);

    QString m_path;
    qint64 m_maxBytes;
    Links m_links;
    Status m_status = Status::Missing;
    Kind m_kind = Kind::Missing;
    QByteArray m_bytes;
    int m_error = 0;
};

}  // namespace qv
