#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qv {

class Program;

// The saved log file: "quillon <date> <time>.txt" on the Desktop.
namespace LogSaver {

// "quillon 2026-12-05 07-30-00.txt" in English (language 2),
// "quillon 05-12-2026 07-30-00.txt" in every other language.
QString fileName(const QDateTime& when, int languageId);

// The text written for a console text, line end included. A CR LF right after a
// CR (a device line that ended in CR LF) or at the very end is dropped, any
// other CR LF (a device line that ended in LF alone) becomes one CR, so lines
// of either kind of device stay apart. A CR LF ends the file.
QString fileText(const QString& consoleText);

// fileText in the system's code page, without a byte-order mark.
QByteArray fileBytes(const QString& consoleText);

// `btSalvar`: writes the console text to a new file on the Desktop and reports
// the path; any failure shows one error box and writes nothing. Returns the
// full path written, or an empty text.
QString save(Program& program, const QString& consoleText);

}  // namespace LogSaver

}  // namespace qv
