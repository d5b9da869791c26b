/*
 * Saves the capture as a text file in a given folder. Naming helpers build the time-stamped name
 * and its numbered copies, and LineEndRule applies the saved file's line-end rule and closes every
 * file with CR LF. writeLog streams a ByteSource through the optional time prefixer and that rule,
 * on a thread LogWriter starts. On Unix the file is written hidden, synced, then given the first
 * free name; elsewhere it is opened new-only under that name. CaptureSaver prepares the folder,
 * picks the blocks or a journal as source, and reports the outcome by message box and the saved
 * signal.
 */
#include "capture/LogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include "capture/ArrivalTimes.h"
#include "capture/CaptureLog.h"
#include "capture/LineTimePrefixer.h"
#include "capture/TimesSidecar.h"
#include "i18n/TextCatalog.h"
#include "system/Dialogs.h"

namespace qv {

QString logFileName(const QDateTime& when, int languageId)
{
    // Language 2 gets year-first dates and every other language day-first; the time's parts are
    // joined by hyphens.
    const QString date = when.date().toString(languageId == 2 ? QStringLiteral("yyyy-MM-dd")
                                                              : QStringLiteral("dd-MM-yyyy"));
    const QString time = when.time().toString(QStringLiteral("HH-mm-ss"));
    return QStringLiteral("quillon ") + date + QLatin1Char(' ') + time + QStringLiteral(".txt");
}

QString timesLogFileName(const QDateTime& when, int languageId)
{
    QString name = logFileName(when, languageId);
    // The word goes before the final ".txt" that logFileName always adds.
    return name.insert(name.size() - int(qstrlen(".txt")), QStringLiteral(" times"));
}

QString numberedName(const QString& name, int copy)
{
    // Copy 1 keeps the plain name, and copy 3 of "log.txt" becomes "log (3).txt"; a name whose
    // only dot is its first character takes the number at its end.
    if (copy <= 1) return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return stem + QStringLiteral(" (%1)").arg(copy) + extension;
}

void LineEndRule::apply(QByteArrayView bytes, QByteArray& out)
{
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        if (m_pendingLf) {
            out.append('\r');  // the LF did not end the file
            m_pendingLf = false;
        }
        const void* found = std::memchr(at, '\n', std::size_t(end - at));
        const char* lf = found ? static_cast<const char*>(found) : end;
        if (lf > at) {
            out.append(at, lf - at);
            // When a piece starts with an LF, m_afterCr keeps its value from the previous piece,
            // so a CR and LF split between pieces are taken as one pair.
            m_afterCr = lf[-1] == '\r';
        }
        if (lf == end) break;
        if (!m_afterCr) m_pendingLf = true;
        m_afterCr = false;
        at = lf + 1;
    }
}

void LineEndRule::finish(QByteArray& out)
{
    // Every file ends with the CR LF added here, and no CR is written for a pending LF first.
    m_pendingLf = false;
    out.append("\r\n", 2);
}

QByteArray LineEndRule::fileBytes(QByteArrayView bytes)
{
    LineEndRule rule;
    QByteArray out;
    out.reserve(bytes.size() + 2);
    rule.apply(bytes, out);
    rule.finish(out);
    return out;
}

// How one write ended.
struct WriteOutcome {
    bool ok = false;
    QString path;
    QString reason;
    // Bytes taken from the source, before any time prefix or line-end change.
    qint64 deviceBytes = 0;
};

namespace {

// Enough copies for any number of saves within one second.
constexpr int kMaxCopies = 9999;
constexpr qint64 kJournalChunkBytes = 4 * 1024 * 1024;

// The device's bytes, a piece at a time: false when reading failed (`reason` says
// why); an empty piece ends them.
using ByteSource = std::function<bool(QByteArray& piece, QString& reason)>;

QString systemReason(int error, const QString& otherwise = QString())
{
    // Uses errno when a call set it, else the library's message, else EIO's text, so a failure
    // never comes without a reason.
    if (error != 0) return qt_error_string(error);
    return otherwise.isEmpty() ? qt_error_string(EIO) : otherwise;
}

// Each piece of `source` (with its lines' times, given `times`) through the
// line-end rule, then the file's end, written to `file` as it is made. False,
// with `reason`, when a read or a write fails.
bool writeThroughRule(QFile& file, const ByteSource& source, const ArrivalTimes* times,
                      qint64& deviceBytes, QString& reason)
{
    LineEndRule rule;
    std::optional<LineTimePrefixer> prefixer;
    if (times) prefixer.emplace(*times);
    QByteArray piece;
    QByteArray stamped;
    QByteArray out;
    deviceBytes = 0;
    for (;;) {
        piece.clear();
        if (!source(piece, reason)) return false;
        // An empty piece ends the source: the closing line end is written in the same turn, then
        // the loop returns.
        if (piece.isEmpty()) {
            rule.finish(out);
        } else if (prefixer) {
            stamped.clear();
            prefixer->apply(piece, stamped);
            rule.apply(stamped, out);
        } else {
            rule.apply(piece, out);
        }
        deviceBytes += piece.size();
        errno = 0;
        // Each piece's output is written before the next piece is read, so only one piece's output
        // is held at a time.
        if (file.write(out) != out.size()) {
            reason = systemReason(errno, file.errorString());
            return false;
        }
        out.clear();
        if (piece.isEmpty()) return true;
    }
}

#ifdef Q_OS_UNIX

// A hidden file beside the log, made with the permissions a new file gets here.
int createHidden(const QString& folder, QString& path)
{
    // Random 16-digit hex names opened with O_EXCL never open an existing file. A clash just tries
    // another name, up to 100 times, after which errno says EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path =
            folder + QStringLiteral("/.quillon-%1.part")
                         .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// File systems without hard links answer link() so.
bool noHardLinks(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK ||
           error == ENOSYS;
}

// Gives the written hidden file the first free name. link() fails when the name
// exists, whoever made it; where there are no hard links, the name is taken
// with O_EXCL first and the file renamed over that empty reservation.
WriteOutcome claimName(const QString& hidden, const QString& folder, const QString& name)
{
    const QByteArray from = QFile::encodeName(hidden);
    // Copy numbers are tried from 1 up, and a name that anyone has taken moves on to the next
    // number.
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const QString path = folder + QLatin1Char('/') + numberedName(name, copy);
        const QByteArray to = QFile::encodeName(path);
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return {true, path, QString()};
        }
        int error = errno;
        if (error == EEXIST) continue;
        if (noHardLinks(error)) {
            const int reserved =
                ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // A reservation that already exists is another file, so the next number is tried.
            if (reserved < 0 && errno == EEXIST) continue;
            if (reserved >= 0) {
                ::close(reserved);
                if (::rename(from.constData(), to.constData()) == 0) return {true, path, {}};
                error = errno;
                ::unlink(to.constData());
            } else {
                error = errno;
            }
        }
        ::unlink(from.constData());
        return {false, path, systemReason(error)};
    }
    ::unlink(from.constData());
    return {false, folder + QLatin1Char('/') + name, systemReason(EEXIST)};
}

WriteOutcome writeLog(const QString& folder, const QString& name, const ByteSource& source,
                      const ArrivalTimes* times)
{
    const QString intended = folder + QLatin1Char('/') + name;
    QString hidden;
    const int fd = createHidden(folder, hidden);
    // errno is still the one left by the failed open in createHidden.
    if (fd < 0) return {false, intended, systemReason(errno)};
    QFile file;
    // The QFile owns the descriptor from here, since AutoCloseHandle makes close() close it; only
    // a failed open closes it by hand.
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(QFile::encodeName(hidden).constData());
        return {false, intended, file.errorString()};
    }
    // Every failure after this point removes the hidden file, so a failed save leaves nothing in
    // the folder.
    auto abandon = [&](const QString& reason) {
        file.close();
        ::unlink(QFile::encodeName(hidden).constData());
        return WriteOutcome{false, intended, reason};
    };
    qint64 deviceBytes = 0;
    QString reason;
    if (!writeThroughRule(file, source, times, deviceBytes, reason)) return abandon(reason);
    // On the disk before it has a name: a power cut leaves a whole log or none.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return abandon(systemReason(errno));
    // File systems that cannot sync answer EINVAL or ENOTSUP, and these do not stop the save.
    file.close();
    WriteOutcome outcome = claimName(hidden, folder, name);
    outcome.deviceBytes = deviceBytes;
    return outcome;
}

#else

// Elsewhere the name is taken with a file opened as new only, then written.
WriteOutcome writeLog(const QString& folder, const QString& name, const ByteSource& source,
                      const ArrivalTimes* times)
{
    QFile file;
    QString path;
    for (int copy = 1; copy <= kMaxCopies && !file.isOpen(); ++copy) {
        path = folder + QLatin1Char('/') + numberedName(name, copy);
        file.setFileName(path);
        // A failed open on a name that exists is a clash, and the next number is tried; a failed
        // open on a free name is an error that ends the save.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(path))
            return {false, path, file.errorString()};
    }
    if (!file.isOpen()) return {false, path, systemReason(EEXIST)};
    qint64 deviceBytes = 0;
    QString reason;
    if (!writeThroughRule(file, source, times, deviceBytes, reason)) {
        // The partial file is removed, so a failed save leaves nothing under the name.
        file.remove();
        return {false, path, reason};
    }
    file.close();
    return {true, path, QString(), deviceBytes};
}

#endif

}  // namespace

LogWriter::LogWriter(QObject* parent) : QObject(parent) {}

// The writing thread is joined before the object goes, so it never outlives the object it posts
// its result back to.
LogWriter::~LogWriter() { wait(); }

// Busy from start until the posted result has joined the thread, just before finished is sent.
bool LogWriter::busy() const { return m_thread != nullptr; }

void LogWriter::start(const QString& folder, const QString& name, const QList<QByteArray>& blocks,
                      std::shared_ptr<const ArrivalTimes> times)
{
    run([folder, name, blocks, times] {
        qsizetype next = 0;
        return writeLog(
            folder, name,
            [&blocks, &next](QByteArray& piece, QString&) {
                while (next < blocks.size() && piece.isEmpty()) piece = blocks.at(next++);
                return true;
            },
            times.get());
    });
}

void LogWriter::start(const QString& folder, const QString& name, std::shared_ptr<QFile> journal,
                      std::shared_ptr<const ArrivalTimes> times)
{
    run([folder, name, journal, times] {
        const WriteOutcome outcome = writeLog(
            folder, name,
            [&journal](QByteArray& piece, QString& reason) {
                errno = 0;
                // A read at the journal's end gives an empty piece, which ends the file.
                piece = journal->read(kJournalChunkBytes);
                if (journal->error() == QFileDevice::NoError) return true;
                reason = systemReason(errno, journal->errorString());
                return false;
            },
            times.get());
        // The journal is closed on the writing thread once writing ends, whether it worked or not.
        journal->close();
        return outcome;
    });
}

void LogWriter::run(std::function<WriteOutcome()> work)
{
    // A previous save's thread is joined first, so only one writing thread runs at a time.
    wait();
    m_thread = QThread::create([this, work = std::move(work)] {
        const WriteOutcome outcome = work();
        // `finished` is sent on this object's thread, once the writing thread is done.
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                // The thread has posted this and is ending; joining it here frees it before
                // another save can start.
                wait();
                Q_EMIT finished(outcome.ok, outcome.path, outcome.reason, outcome.deviceBytes);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

void LogWriter::wait()
{
    if (!m_thread) return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

CaptureSaver::CaptureSaver(Dialogs& dialogs, const TextCatalog& texts, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_texts(texts)
{
    connect(&m_writer, &LogWriter::finished, this, &CaptureSaver::onFinished);
}

void CaptureSaver::fail(const QString& where, const QString& reason)
{
    // The message is the failure text, then the path in the platform's separators, a blank line,
    // and the system's reason.
    m_dialogs.messageBox(m_texts.TextFor(QStringLiteral("FalhaSalvar")) + QStringLiteral("\r\n") +
                             QDir::toNativeSeparators(where) + QStringLiteral("\r\n\r\n") + reason,
                         MessageKind::Critical, m_texts.TextFor(QStringLiteral("Salvar")));
}

bool CaptureSaver::makeFolder(const QString& desktopFolder)
{
    // A missing Desktop is made, as a file manager would.
    errno = 0;
    if (QFileInfo(desktopFolder).isDir() || QDir().mkpath(desktopFolder)) return true;
    // When errno was left unset, the reason given is ENOTDIR's text.
    fail(desktopFolder, qt_error_string(errno != 0 ? errno : ENOTDIR));
    // saved with an empty path tells listeners the save ended without a file.
    Q_EMIT saved(QString(), 0);
    return false;
}

bool CaptureSaver::save(const CaptureLog& log, const QDateTime& when, const QString& desktopFolder,
                        int languageId, SaveForm form)
{
    // A save that is already running makes this one return false, with no message and no saved
    // signal.
    if (busy() || !makeFolder(desktopFolder)) return false;
    QList<QByteArray> blocks = log.blocks();
    if (!log.hasDeviceBytes()) {
        // Nothing captured: the console's own text, as the device would have sent it.
        QByteArray shown = log.text().text().toUtf8();
        // The console's CR LF ends become single LFs, the form device bytes have before the
        // line-end rule.
        shown.replace("\r\n", "\n");
        blocks = {shown};
    }
    if (form == SaveForm::WithTimes)
        m_writer.start(desktopFolder, timesLogFileName(when, languageId), blocks,
                       std::make_shared<const ArrivalTimes>(log.times()));
    else
        m_writer.start(desktopFolder, logFileName(when, languageId), blocks);
    return true;
}

bool CaptureSaver::saveJournal(const QString& journalPath, const QDateTime& when,
                               const QString& desktopFolder, int languageId, SaveForm form)
{
    if (busy()) return false;
    auto journal = std::make_shared<QFile>(journalPath);
    errno = 0;
    // The journal is opened before the folder is made, so an unreadable journal gets its own
    // message and no folder is made.
    if (!journal->open(QIODevice::ReadOnly)) {
        m_dialogs.messageBox(m_texts.TextFor(QStringLiteral("CapturaIlegivel")) +
                                 QStringLiteral("\r\n") + QDir::toNativeSeparators(journalPath) +
                                 QStringLiteral("\r\n\r\n") +
                                 systemReason(errno, journal->errorString()),
                             MessageKind::Critical, m_texts.TextFor(QStringLiteral("Salvar")));
        Q_EMIT saved(QString(), 0);
        return false;
    }
    if (!makeFolder(desktopFolder)) return false;
    if (form == SaveForm::WithTimes)
        m_writer.start(desktopFolder, timesLogFileName(when, languageId), std::move(journal),
                       std::make_shared<const ArrivalTimes>(readTimesSidecar(journalPath).times));
    else
        m_writer.start(desktopFolder, logFileName(when, languageId), std::move(journal));
    return true;
}

void CaptureSaver::onFinished(bool ok, const QString& path, const QString& reason,
                              qint64 deviceBytes)
{
    if (!ok) {
        fail(path, reason);
        // Failure is told both in the box and by saved with an empty path and no bytes.
        Q_EMIT saved(QString(), 0);
        return;
    }
    m_dialogs.messageBox(m_texts.TextFor(QStringLiteral("ArquivoSalvo")) + QStringLiteral("\r\n") +
                             QDir::toNativeSeparators(path),
                         MessageKind::Plain, m_texts.TextFor(QStringLiteral("Salvar")));
    Q_EMIT saved(path, deviceBytes);
}

}  // namespace qv
