#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QFile;
class QThread;

namespace qv {

class ArrivalTimes;
class CaptureLog;
class Dialogs;
class TextCatalog;

// The saved log file: "quillon <date> <time>.txt" on the Desktop.
//
// "quillon 2026-12-05 07-30-00.txt" in English (language 2),
// "quillon 05-12-2026 07-30-00.txt" in every other language.
QString logFileName(const QDateTime& when, int languageId);
// The same with " times" before ".txt": the log with each line's arrival time.
QString timesLogFileName(const QDateTime& when, int languageId);

// `name` for the first copy, and with " (2)", " (3)", ... before the extension
// for the next ones.
QString numberedName(const QString& name, int copy);

// The line ends of a saved log, applied to the device's bytes as they stream
// by. The console shows every LF as CR LF; of that text, a CR LF right after a
// CR (a device line that ended in CR LF) or at the very end is dropped, and any
// other CR LF (a device line that ended in LF alone) becomes one CR, so lines of
// either kind of device stay apart. A CR LF ends the file. Every other byte is
// written as it came.
class LineEndRule {
public:
    void apply(QByteArrayView bytes, QByteArray& out);
    void finish(QByteArray& out);

    // The whole file for `bytes`.
    static QByteArray fileBytes(QByteArrayView bytes);

private:
    bool m_afterCr = false;
    bool m_pendingLf = false;  // an LF not after a CR, written as CR unless it ends the file
};

// Writes a log to a new file off the GUI thread, from a snapshot of its blocks
// (shared, not copied) or straight from a journal file. The file is written
// whole under a hidden name first, then given the first free name of `name`,
// `name (2)`, ... with link(): a name is never replaced, not even one another
// program takes in the same second, and a failed write leaves no half file.
struct WriteOutcome;

class LogWriter : public QObject {
    Q_OBJECT
public:
    explicit LogWriter(QObject* parent = nullptr);
    ~LogWriter() override;

    bool busy() const;
    // Starts writing `blocks` (their bytes through the line-end rule) as `name`
    // in `folder`; `finished` follows on this object's thread. With `times`,
    // each line begins with its arrival time (LineTimePrefixer).
    void start(const QString& folder, const QString& name, const QList<QByteArray>& blocks,
               std::shared_ptr<const ArrivalTimes> times = nullptr);
    // The same from a journal file opened for reading; it is read to its end.
    void start(const QString& folder, const QString& name, std::shared_ptr<QFile> journal,
               std::shared_ptr<const ArrivalTimes> times = nullptr);
    // Waits until the writing ends (tests, and the program's end).
    void wait();

Q_SIGNALS:
    // `reason` is the system's description of what failed, empty on success;
    // `path` the file written, or the one that failed; `deviceBytes` how many of
    // the device's bytes the file holds.
    void finished(bool ok, const QString& path, const QString& reason, qint64 deviceBytes);

private:
    // Runs `work` on a thread of its own and sends `finished` with its outcome.
    void run(std::function<WriteOutcome()> work);

    QThread* m_thread = nullptr;
};

// The plain log, or the log with each line's arrival time under timesLogFileName().
enum class SaveForm { Plain, WithTimes };

// `btSalvar`: saves the capture to a new file in the Desktop folder (created
// when missing, as a file manager would) and confirms with the path, or says
// what failed, where and why. The window answers while a large log is written.
class CaptureSaver : public QObject {
    Q_OBJECT
public:
    CaptureSaver(Dialogs& dialogs, const TextCatalog& texts, QObject* parent = nullptr);

    // Starts saving `log` (its device bytes, or the text it shows when it holds
    // none) as of `when` into `desktopFolder`. False when a save is still running
    // or it failed at once (its box shown).
    bool save(const CaptureLog& log, const QDateTime& when, const QString& desktopFolder,
              int languageId, SaveForm form = SaveForm::Plain);
    // The same for a journal's file, read from the disk as it is written out
    // (with the times of its sidecar, when it has them). A journal that cannot be
    // read (removed meanwhile, say) is said so.
    bool saveJournal(const QString& journalPath, const QDateTime& when,
                     const QString& desktopFolder, int languageId, SaveForm form = SaveForm::Plain);
    bool busy() const { return m_writer.busy(); }
    void wait() { m_writer.wait(); }

Q_SIGNALS:
    // The save ended and its box was dismissed; `path` is empty when it failed.
    // `deviceBytes`: how many of the device's bytes the file holds.
    void saved(const QString& path, qint64 deviceBytes);

private:
    void fail(const QString& where, const QString& reason);
    bool makeFolder(const QString& desktopFolder);
    void onFinished(bool ok, const QString& path, const QString& reason, qint64 deviceBytes);

    Dialogs& m_dialogs;
    const TextCatalog& m_texts;
    LogWriter m_writer;
};

}  // namespace qv
