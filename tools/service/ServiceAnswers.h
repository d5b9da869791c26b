#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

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

// A Cache-Control value for an answer: the answers folder's "<answer file>.cache-control"
// holds it on one line, read like an answer file but capped far smaller.
QString cacheControlFileFor(const QString& answerFile);
constexpr qint64 kMaxCacheControlBytes = 1024;
// The value a sidecar file holds (trimmed), or nothing when it is not one line of
// text a header can carry.
std::optional<QByteArray> cacheControlFrom(const QByteArray& content);

// A strong entity tag for an answer's content, quoted: part of its SHA-256, so that
// the same content always has the same tag, whichever service sent it.
QByteArray entityTagFor(const QByteArray& content);
// Whether an If-None-Match header names the tag: "*", or a list holding it (a weak
// "W/" tag compares by its opaque part, as If-None-Match asks).
bool noneMatchNames(const QByteArray& ifNoneMatch, const QByteArray& tag);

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
