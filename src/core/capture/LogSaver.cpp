/*
 * Builds the saved log's name and bytes from the console text and writes them to the Desktop in
 * one step, on the calling thread. save() reads the clock once and checks the Desktop folder. It
 * then turns the text into bytes through fileText() and fileBytes() and writes them through
 * QSaveFile, so the file appears only at commit. Every failure shows one critical box, with the
 * system's description as its text and the number as its title, and returns an empty path; success
 * shows the native path and returns it.
 */
#include "capture/LogSaver.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <cerrno>

#include "system/Program.h"

namespace qv {
namespace LogSaver {

namespace {

// What an error box shows: `description` as its message and `number` as its title.
struct Failure {
    QString description;
    int number = 0;
};

// The system's description and number for the last failed file call, or the
// file's own report when the system left none.
Failure failureOf(const QFileDevice& file, int systemError)
{
    // save() clears errno before each file call, so a nonzero value belongs to that call;
    // otherwise QFileDevice's own error code is shown as the number.
    if (systemError != 0) return Failure{qt_error_string(systemError), systemError};
    return Failure{file.errorString(), static_cast<int>(file.error())};
}

}  // namespace

QString fileName(const QDateTime& when, int languageId)
{
    // For 5 December 2026, 07:30:00 this gives "2026-12-05" with language 2 and "05-12-2026" with
    // any other id; the hour is 24-hour ("HH").
    const QString date = when.date().toString(languageId == 2 ? QStringLiteral("yyyy-MM-dd")
                                                              : QStringLiteral("dd-MM-yyyy"));
    const QString time = when.time().toString(QStringLiteral("HH-mm-ss"));
    return QStringLiteral("quillon ") + date + QLatin1Char(' ') + time + QStringLiteral(".txt");
}

QString fileText(const QString& consoleText)
{
    const QChar cr(u'\r');
    const QChar lf(u'\n');
    const qsizetype n = consoleText.size();
    QString out;
    // Two more than the input: the worst case drops nothing and adds the closing CR LF.
    out.reserve(n + 2);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = consoleText.at(i);
        // Traced: "a\r\nb\r\n" (device LF lines) keeps a CR at 1 and drops the final pair, giving
        // "a\rb"; in "a\r\r\nb" (a device CR LF) the CR at 1 is not followed by LF and is copied,
        // and the pair at 2 comes after a CR and is dropped.
        if (c == cr && i + 1 < n && consoleText.at(i + 1) == lf) {
            const bool afterCr = i > 0 && consoleText.at(i - 1) == cr;
            const bool atEnd = i + 2 == n;
            if (!afterCr && !atEnd) out += cr;
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    // Always added, so an empty console text is saved as one CR LF.
    out += QStringLiteral("\r\n");
    return out;
}

QByteArray fileBytes(const QString& consoleText)
{
    QStringEncoder encoder(QStringEncoder::System);
    return encoder.encode(fileText(consoleText));
}

QString save(Program& program, const QString& consoleText)
{
    Dialogs& dialogs = program.platform.dialogs;
    auto fail = [&dialogs](const Failure& f) {
        dialogs.messageBox(f.description, StyleCritical, QString::number(f.number));
        return QString();
    };

    // One reading gives both date and time, so a save at midnight cannot name
    // the file after the day before.
    const QDateTime now = program.platform.clock.now();
    const QString folder = program.platform.folders.desktopFolder();
    const QFileInfo desktop(folder);
    // A missing or non-folder Desktop is reported with the system's own number and words, as a
    // failed open would be.
    if (!desktop.exists()) return fail(Failure{qt_error_string(ENOENT), ENOENT});
    if (!desktop.isDir()) return fail(Failure{qt_error_string(ENOTDIR), ENOTDIR});

    const QString path = folder + QLatin1Char('/') + fileName(now, program.state.languageId);
    // A folder already at the file's name is refused before anything is written.
    if (QFileInfo(path).isDir()) return fail(Failure{qt_error_string(EISDIR), EISDIR});
    const QByteArray bytes = fileBytes(consoleText);
    // Written aside and renamed on success: a failed write leaves no half file.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return fail(failureOf(file, errno));
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting(), whose own work could change errno and the file's error.
        const Failure f = failureOf(file, errno);
        // The write is abandoned, so the target name is never created or replaced.
        file.cancelWriting();
        return fail(f);
    }
    errno = 0;
    if (!file.commit()) return fail(failureOf(file, errno));

    const QString shown = QDir::toNativeSeparators(path);
    dialogs.messageBox(
        program.TextFor(QStringLiteral("ArquivoSalvo")) + QStringLiteral("\r\n") + shown,
        StylePlain, program.TextFor(QStringLiteral("Salvar")));
    return path;
}

}  // namespace LogSaver
}  // namespace qv
