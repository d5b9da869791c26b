#pragma once

// Things that may lie where the program expects a file of its own, made at a path
// for the tests of the readers: every one must be read promptly or refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <future>
#include <ostream>

namespace qv::test {

enum class Hostile {
    Fifo,           // no writer: opening it for reading waits for ever
    FifoWithData,   // a writer holds it open with text waiting
    LinkToDevZero,  // endless zeros
    LinkToFifo,
    LinkToGoodFile,  // a good file elsewhere, reached through a link
    Directory,
    HugeSparse,     // good content, then 64 GiB of nothing
    AbsurdNumbers,  // the reader's own format, with numbers no file of ours holds
    Empty,
    Truncated,  // good content cut in half
};

inline const char* nameOf(Hostile h)
{
    switch (h) {
        case Hostile::Fifo:
            return "fifo";
        case Hostile::FifoWithData:
            return "fifo_with_data";
        case Hostile::LinkToDevZero:
            return "link_to_dev_zero";
        case Hostile::LinkToFifo:
            return "link_to_fifo";
        case Hostile::LinkToGoodFile:
            return "link_to_good_file";
        case Hostile::Directory:
            return "directory";
        case Hostile::HugeSparse:
            return "huge_sparse";
        case Hostile::AbsurdNumbers:
            return "absurd_numbers";
        case Hostile::Empty:
            return "empty";
        case Hostile::Truncated:
            return "truncated";
    }
    return "?";
}

inline const Hostile kAllHostile[] = {
    Hostile::Fifo,           Hostile::FifoWithData, Hostile::LinkToDevZero, Hostile::LinkToFifo,
    Hostile::LinkToGoodFile, Hostile::Directory,    Hostile::HugeSparse,    Hostile::AbsurdNumbers,
    Hostile::Empty,          Hostile::Truncated};

// Puts `h` at `path`; `good` and `absurd` are the reader's own contents. Keeps
// what must stay open, and opens the far end of a FIFO should a reader wait on it.
class HostileFile {
public:
    HostileFile(const QString& path, Hostile h, const QByteArray& good, const QByteArray& absurd)
        : m_path(path), m_elsewhere(path + QStringLiteral(".elsewhere"))
    {
        const QByteArray name = QFile::encodeName(path);
        const QByteArray other = QFile::encodeName(m_elsewhere);
        switch (h) {
            case Hostile::Fifo:
                made = ::mkfifo(name.constData(), 0600) == 0;
                m_fifo = name;
                break;
            case Hostile::FifoWithData:
                made = ::mkfifo(name.constData(), 0600) == 0;
                m_fifo = name;
                m_keptOpen = ::open(name.constData(), O_RDWR | O_NONBLOCK);
                made = made && m_keptOpen >= 0 &&
                       ::write(m_keptOpen, good.constData(), size_t(good.size())) ==
                           ssize_t(good.size());
                break;
            case Hostile::LinkToDevZero:
                made = ::symlink("/dev/zero", name.constData()) == 0;
                break;
            case Hostile::LinkToFifo:
                made = ::mkfifo(other.constData(), 0600) == 0 &&
                       ::symlink(other.constData(), name.constData()) == 0;
                m_fifo = other;
                break;
            case Hostile::LinkToGoodFile:
                made =
                    write(m_elsewhere, good) && ::symlink(other.constData(), name.constData()) == 0;
                break;
            case Hostile::Directory:
                made = QDir().mkdir(path);
                break;
            case Hostile::HugeSparse: {
                QFile file(path);
                made = file.open(QIODevice::WriteOnly) && file.write(good) == good.size() &&
                       file.resize(qint64(64) << 30);
                break;
            }
            case Hostile::AbsurdNumbers:
                made = write(path, absurd);
                break;
            case Hostile::Empty:
                made = write(path, QByteArray());
                break;
            case Hostile::Truncated:
                made = write(path, good.left(good.size() / 2));
                break;
        }
    }
    ~HostileFile()
    {
        if (m_keptOpen >= 0) ::close(m_keptOpen);
        if (!QFile::remove(m_path)) QDir().rmdir(m_path);
        QFile::remove(m_elsewhere);
    }

    // Runs `read`; false when it was still busy after a minute (it had waited on a
    // FIFO, which is then opened from the far end so that the reader can end).
    bool endsPromptly(const std::function<void()>& read)
    {
        auto done = std::async(std::launch::async, read);
        if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) return true;
        if (!m_fifo.isEmpty()) {
            const int reader = ::open(m_fifo.constData(), O_RDONLY | O_NONBLOCK);
            const int writer = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            done.wait();
            if (reader >= 0) ::close(reader);
        }
        return false;
    }

    bool made = false;

private:
    static bool write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    QString m_path;
    QString m_elsewhere;
    QByteArray m_fifo;
    int m_keptOpen = -1;
};

}  // namespace qv::test
