/*
 * Replaces a file's contents in one step by writing a new file with a unique name beside it and
 * renaming it over the path. Unix uses POSIX calls; other systems use QSaveFile, after first
 * removing a link at the path. Each failure leaves a reason in the error string.
 */
#include "system/SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include "system/UntrustedFile.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace qv {

SafeFileWriter::SafeFileWriter(const QString& path) : m_path(path) {}

bool SafeFileWriter::write(const QByteArray& bytes)
{
    m_error.clear();
    // Anything but nothing, a regular file or a link is refused. The read attempt on it only
    // supplies the system's text for the error.
    const UntrustedFile::Kind present = UntrustedFile::kindAt(m_path);
    if (present != UntrustedFile::Kind::Missing && present != UntrustedFile::Kind::Regular &&
        present != UntrustedFile::Kind::Link) {
        UntrustedFile look(m_path, 0);
        look.readStart();
        m_error = look.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    const QByteArray target = QFile::encodeName(m_path);
    // A new name beside the file, made with the usual permissions for a new file.
    QByteArray temporary;
    int fd = -1;
    // At most 100 random names are tried, and only a clash with an existing name (EEXIST) tries
    // again. O_EXCL with O_NOFOLLOW means the file written is always newly made, never an existing
    // file or a link.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary =
            target + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    auto failWith = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        m_error = qt_error_string(error);
        return false;
    };
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no bytes counts as a full disk, so the loop cannot spin for ever.
        if (n <= 0) return failWith(n < 0 ? errno : ENOSPC);
        done += n;
    }
    // A full disk may only show when the data reaches it.
    if (::fsync(fd) != 0) return failWith(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        m_error = qt_error_string(error);
        return false;
    }
    // rename acts on the name, so a link at the path is itself replaced and its target is left
    // untouched.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        m_error = qt_error_string(error);
        return false;
    }
    return true;
#else
    // QSaveFile would write through the link, so the link is removed first.
    if (present == UntrustedFile::Kind::Link && !QFile::remove(m_path)) {
        m_error = QStringLiteral("cannot replace the link");
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
#endif
}

}  // namespace qv
