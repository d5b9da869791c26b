#include "capture/LogFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "capture/CaptureLog.h"
#include "i18n/TextCatalog.h"
#include "system/Dialogs.h"

namespace qv {

QString logFileName(const QDateTime& when, int languageId)
{
    const QString date = when.date().toString(languageId == 2 ? QStringLiteral("yyyy-MM-dd")
                                                              : QStringLiteral("dd-MM-yyyy"));
    const QString time = when.time().toString(QStringLiteral("HH-mm-ss"));
    return QStringLiteral("quillon ") + date + QLatin1Char(' ') + time + QStringLiteral(".txt");
}

QString unusedPath(const QString& folder, const QString& name)
{
    const QString first = folder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(first) && !QFileInfo(first).isSymLink()) return first;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString path =
            folder + QLatin1Char('/') + stem + QStringLiteral(" (%1)").arg(n) + extension;
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
    }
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

namespace {

struct WriteOutcome {
    bool ok = false;
    QString reason;
};

QString systemReason(const QFileDevice& file, int error)
{
    return error != 0 ? qt_error_string(error) : file.errorString();
}

WriteOutcome writeLog(const QString& path, const QList<QByteArray>& blocks)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return {false, systemReason(file, errno)};
    LineEndRule rule;
    QByteArray out;
    // Each block through the rule, then the file's end, written as it is made.
    for (qsizetype i = 0; i <= blocks.size(); ++i) {
        if (i < blocks.size())
            rule.apply(blocks.at(i), out);
        else
            rule.finish(out);
        errno = 0;
        if (file.write(out) != out.size()) {
            const WriteOutcome failed{false, systemReason(file, errno)};
            file.cancelWriting();
            return failed;
        }
        out.clear();
    }
    errno = 0;
    if (!file.commit()) return {false, systemReason(file, errno)};
    return {true, QString()};
}

}  // namespace

LogWriter::LogWriter(QObject* parent) : QObject(parent) {}

LogWriter::~LogWriter() { wait(); }

bool LogWriter::busy() const { return m_thread != nullptr; }

void LogWriter::start(const QString& path, const QList<QByteArray>& blocks)
{
    wait();
    m_thread = QThread::create([this, path, blocks] {
        const WriteOutcome outcome = writeLog(path, blocks);
        QMetaObject::invokeMethod(
            this,
            [this, path, outcome] {
                wait();
                Q_EMIT finished(outcome.ok, path, outcome.reason);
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
    m_dialogs.messageBox(m_texts.TextFor(QStringLiteral("FalhaSalvar")) + QStringLiteral("\r\n") +
                             QDir::toNativeSeparators(where) + QStringLiteral("\r\n\r\n") + reason,
                         MessageKind::Critical, m_texts.TextFor(QStringLiteral("Salvar")));
}

bool CaptureSaver::save(const CaptureLog& log, const QDateTime& when, const QString& desktopFolder,
                        int languageId)
{
    if (busy()) return false;
    // A missing Desktop is made, as a file manager would.
    errno = 0;
    if (!QFileInfo(desktopFolder).isDir() && !QDir().mkpath(desktopFolder)) {
        fail(desktopFolder, qt_error_string(errno != 0 ? errno : ENOTDIR));
        Q_EMIT saved(QString());
        return false;
    }
    const QString path = unusedPath(desktopFolder, logFileName(when, languageId));
    QList<QByteArray> blocks = log.blocks();
    if (!log.hasDeviceBytes()) {
        // Nothing captured: the console's own text, as the device would have sent it.
        QByteArray shown = log.text().text().toUtf8();
        shown.replace("\r\n", "\n");
        blocks = {shown};
    }
    m_writer.start(path, blocks);
    return true;
}

void CaptureSaver::onFinished(bool ok, const QString& path, const QString& reason)
{
    if (!ok) {
        fail(path, reason);
        Q_EMIT saved(QString());
        return;
    }
    m_dialogs.messageBox(m_texts.TextFor(QStringLiteral("ArquivoSalvo")) + QStringLiteral("\r\n") +
                             QDir::toNativeSeparators(path),
                         MessageKind::Plain, m_texts.TextFor(QStringLiteral("Salvar")));
    Q_EMIT saved(path);
}

}  // namespace qv
