#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace qvservice {

// What the service does with one request.
struct Answer {
    enum Kind { Body, NotFound, Drop, Hang };
    Kind kind = Body;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
};

// The answer file that replaces the built-in answer of a path ("status.txt" for
// "/status"), or the empty text for a path the service does not know.
QString answerFileFor(const QString& path);

// The built-in answer of a known path on `today` (the status carries its day, and
// the date of the built-in fault database as "[dt]").
Answer builtInAnswer(const QString& path, const QDate& today);

// The built-in fault database (JSON) and its date, read from its "date" field.
QByteArray builtInFaultDatabase();
QDate builtInFaultDatabaseDate();

// The content type of a path's answers from a file (the built-in probe page is HTML).
QByteArray contentTypeFor(const QString& path);

// The methods a known path answers, as an Allow header lists them ("GET, HEAD" or
// "POST"), or the empty text for a path the service does not know.
QByteArray allowedMethods(const QString& path);

// Larger than any answer the program takes (QtHttpClient's 4 MB).
constexpr qint64 kMaxAnswerFileBytes = 4 * 1024 * 1024;

// An answer file as read from the answers folder. Only a regular file whose real
// place, symbolic links followed, is inside the folder's real place is read, and
// only up to the cap; anything else under that name is refused with the reason.
struct AnswerFile {
    enum State { Missing, Refused, Read };
    State state = Missing;
    QByteArray content;
    QString problem;
};
AnswerFile readAnswerFile(const QString& folder, const QString& name,
                          qint64 maxBytes = kMaxAnswerFileBytes);

// An answer file's content: "@404", "@drop" or "@hang" alone (blanks and line
// breaks around them do not count) are directives; anything else is the body.
Answer answerFromFile(const QByteArray& content);

// One line for the request log: method, path with query, the Content-type header
// when sent, and the body, with line breaks and other control characters escaped.
// A line longer than maxLength (without its line end) is cut to that length,
// ending in kLogCutMark.
constexpr qsizetype kMaxLogLine = 4096;
constexpr char kLogCutMark[] = " ...[cut]";
QByteArray logLine(const QByteArray& method, const QByteArray& pathAndQuery,
                   const QByteArray& contentType, const QByteArray& body,
                   qsizetype maxLength = kMaxLogLine);

}  // namespace qvservice
