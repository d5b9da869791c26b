/*
 * Decides what the service answers for each known path and reads what those answers are built
 * from. A path maps to an answer file name, readAnswerFile fetches that file from the answers
 * folder after checking where its links lead and what kind of file it is, answerFromFile turns its
 * content into a body or a directive, and builtInAnswer supplies the compiled-in text when no file
 * is used. Alongside the answer it derives the caching headers, a Cache-Control value from a
 * sidecar file and an entity tag matched against If-None-Match, and it formats the escaped,
 * length-capped request log line. The only state is the built-in fault database and its date,
 * loaded once on first use.
 */
#include "ServiceAnswers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "system/UntrustedFile.h"

namespace qvservice {

namespace {

// Both bases come from build-time macros, so the served links follow the build and not the answers
// folder.
const QString kProductSite = QStringLiteral("https://" QUILLON_PRODUCT_SITE);
const QString kAnalysisSite = QStringLiteral("https://" QUILLON_ANALYSIS_SITE "/");

// The day is written without padding, so the 5th gives "[dia]5[/dia]"; an invalid database date
// gives an empty "[dt][/dt]", since QDate::toString yields an empty string for it.
QByteArray statusAnswer(const QDate& today)
{
    return (QStringLiteral("[i]OK[/i]") + QStringLiteral("[pg_u]") + kProductSite +
            QStringLiteral("/download[/pg_u]") + QStringLiteral("[pg_m]") + kProductSite +
            QStringLiteral("/maintenance[/pg_m]") + QStringLiteral("[dt]") +
            builtInFaultDatabaseDate().toString(QStringLiteral("dd/MM/yyyy")) +
            QStringLiteral("[/dt]") + QStringLiteral("[dia]") + QString::number(today.day()) +
            QStringLiteral("[/dia]"))
        .toUtf8();
}

// One character (a blank) follows each opening tag: readers skip it.
QByteArray updateText()
{
    return QStringLiteral(
               "[BR] Uma nova versão do Quillon Varda está disponível no nosso site.[/BR]\r\n"
               "[EN] A new version of Quillon Varda is available on our web site.[/EN]\r\n"
               "[ES] Una nueva versión de Quillon Varda está disponible en nuestro sitio "
               "web.[/ES]\r\n")
        .toUtf8();
}

QByteArray maintenanceText()
{
    return QStringLiteral(
               "[BR] O serviço está em manutenção programada. Tente novamente mais tarde.[/BR]\r\n"
               "[EN] The service is under scheduled maintenance. Please try again later.[/EN]\r\n"
               "[ES] El servicio está en mantenimiento programado. Inténtelo de nuevo más "
               "tarde.[/ES]\r\n")
        .toUtf8();
}

// Only numbers 1, 2, 3, 11, 12 and 15 have their own pages; any other n, such as 7, gives the
// product site followed by "/link/7".
QString linkValue(int n)
{
    switch (n) {
        case 1:
        case 2:
            return kProductSite + QLatin1Char('/');
        case 3:
            return kProductSite + QStringLiteral("/videos");
        case 11:
            return kProductSite + QStringLiteral("/social");
        case 12:
            return kProductSite + QStringLiteral("/channel");
        case 15:
            return kAnalysisSite;
        default:
            return kProductSite + QStringLiteral("/link/") + QString::number(n);
    }
}

// Always twenty lines, [PG1] to [PG20], each ending in CR LF like the notice texts.
QByteArray linkList()
{
    QString text;
    for (int n = 1; n <= 20; ++n) {
        const QString number = QString::number(n);
        text += QStringLiteral("[PG") + number + QLatin1Char(']') + linkValue(n) +
                QStringLiteral("[/PG") + number + QStringLiteral("]\r\n");
    }
    return text.toUtf8();
}

// Stops once the line is longer than `limit`: the rest would be cut anyway.
void appendEscaped(QByteArray& line, const QByteArray& text, qsizetype limit)
{
    // The check runs before each character, so one escape can still push the line a few bytes past
    // the limit (up to four for "\x7f"); logLine cuts it back.
    for (const char c : text) {
        if (line.size() > limit) return;
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            line += "\\r";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\t')
            line += "\\t";
        else if (c == '\\')
            line += "\\\\";
        else if (byte < 0x20 || byte == 0x7f)
            line += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            line += c;
    }
}

// The path with every symbolic link followed, or the empty text when it leads nowhere.
QByteArray realPath(const QByteArray& path)
{
    // With a null buffer realpath allocates the result with malloc, which the unique_ptr hands
    // back to free; a failure (missing target, broken link) gives a null pointer and so the empty
    // text.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                     &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

}  // namespace

QString answerFileFor(const QString& path)
{
    // Matching is exact and case sensitive: "/status/" or "/Status" maps to no file.
    if (path == QLatin1String("/status")) return QStringLiteral("status.txt");
    if (path == QLatin1String("/status-post")) return QStringLiteral("status-post.txt");
    if (path == QLatin1String("/texts/update")) return QStringLiteral("texts-update.txt");
    if (path == QLatin1String("/texts/maintenance")) return QStringLiteral("texts-maintenance.txt");
    if (path == QLatin1String("/links")) return QStringLiteral("links.txt");
    if (path == QLatin1String("/probe")) return QStringLiteral("probe.txt");
    if (path == QLatin1String("/faults")) return QStringLiteral("faults.json");
    return QString();
}

QByteArray builtInFaultDatabase()
{
    // Loaded once, on first call, and kept for the life of the process; an unreadable resource
    // leaves it empty for good.
    static const QByteArray json = [] {
        QFile file(QStringLiteral(":/service/starter-faults.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return json;
}

QDate builtInFaultDatabaseDate()
{
    // An absent "date" field or one not in ISO form gives an invalid QDate.
    static const QDate date = QDate::fromString(QJsonDocument::fromJson(builtInFaultDatabase())
                                                    .object()
                                                    .value(QLatin1String("date"))
                                                    .toString(),
                                                Qt::ISODate);
    return date;
}

QByteArray contentTypeFor(const QString& path)
{
    // A probe.txt from the folder is therefore served as plain text; only the built-in probe page
    // is HTML.
    if (path == QLatin1String("/faults")) return QByteArrayLiteral("application/json");
    return QByteArrayLiteral("text/plain; charset=utf-8");
}

QByteArray allowedMethods(const QString& path)
{
    // "/status-post" is POST only, so a GET on it gets 405 from the handler.
    if (path == QLatin1String("/status-post")) return QByteArrayLiteral("POST");
    if (answerFileFor(path).isEmpty()) return QByteArray();
    return QByteArrayLiteral("GET, HEAD");
}

AnswerFile readAnswerFile(const QString& folder, const QString& name, qint64 maxBytes)
{
    AnswerFile file;
    const QByteArray entry = QFile::encodeName(QDir(folder).filePath(name));
    struct stat status {};
    // lstat does not follow a link, so a link whose target is gone still counts as present here
    // and is refused below instead of falling back to the built-in answer.
    if (::lstat(entry.constData(), &status) != 0) {
        // Only a name that is really absent yields Missing; any other failure, such as a
        // permission error, is Refused.
        if (errno == ENOENT || errno == ENOTDIR) return file;
        file.state = AnswerFile::Refused;
        file.problem = QString::fromLocal8Bit(std::strerror(errno));
        return file;
    }
    // From here on every early return reports Refused.
    file.state = AnswerFile::Refused;
    // The folder's real place is looked up at every request, so that the folder can
    // be a link switched to a new set of answers while the service runs.
    const QByteArray realFolder = realPath(QFile::encodeName(folder));
    const QByteArray realFile = realPath(entry);
    if (realFolder.isEmpty() || realFile.isEmpty()) {
        file.problem = QStringLiteral("a symbolic link that leads nowhere");
        return file;
    }
    // The slash keeps a sibling folder out: for "/srv/a", a file in "/srv/ab" does not start with
    // "/srv/a/". A name resolving to the folder itself fails too.
    const QByteArray inside = realFolder.endsWith('/') ? realFolder : realFolder + '/';
    if (!realFile.startsWith(inside)) {
        file.problem =
            QStringLiteral("leads out of the answers folder, to ") + QFile::decodeName(realFile);
        return file;
    }
    // The program's own reader of files it did not write: never blocks on a named
    // pipe, reads only a regular file and never more than the bound.
    qv::UntrustedFile answer(QFile::decodeName(realFile), maxBytes);
    switch (answer.readAll()) {
        case qv::UntrustedFile::Status::Read:
            file.state = AnswerFile::Read;
            file.content = answer.bytes();
            break;
        case qv::UntrustedFile::Status::NotRegular:
            file.problem = QStringLiteral("not a regular file");
            break;
        case qv::UntrustedFile::Status::TooBig:
            file.problem = QStringLiteral("larger than %1 bytes").arg(maxBytes);
            break;
        // Any other read status is refused with the reader's own message.
        default:
            file.problem = answer.errorString();
            break;
    }
    return file;
}

Answer builtInAnswer(const QString& path, const QDate& today)
{
    Answer answer;
    // Both status paths share one body.
    if (path == QLatin1String("/status") || path == QLatin1String("/status-post")) {
        answer.body = statusAnswer(today);
    } else if (path == QLatin1String("/texts/update")) {
        answer.body = updateText();
    } else if (path == QLatin1String("/texts/maintenance")) {
        answer.body = maintenanceText();
    } else if (path == QLatin1String("/links")) {
        answer.body = linkList();
    } else if (path == QLatin1String("/faults")) {
        answer.body = builtInFaultDatabase();
        answer.contentType = contentTypeFor(path);
    } else if (path == QLatin1String("/probe")) {
        answer.body = QByteArrayLiteral(
            "<!DOCTYPE html>\n<html><head><title>quillon-service</title></head>"
            "<body><p>quillon-service is online.</p></body></html>\n");
        answer.contentType = "text/html; charset=utf-8";
    } else {
        // An unknown path gets NotFound; every known path gets a body.
        answer.kind = Answer::NotFound;
    }
    return answer;
}

QString cacheControlFileFor(const QString& answerFile)
{
    return answerFile + QStringLiteral(".cache-control");
}

std::optional<QByteArray> cacheControlFrom(const QByteArray& content)
{
    // Trimming drops the usual trailing line break, so "max-age=60\n" gives "max-age=60"; a break
    // inside the value, or any control byte, makes it nothing.
    const QByteArray value = content.trimmed();
    const bool text = std::all_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7f;
    });
    if (value.isEmpty() || !text) return std::nullopt;
    return value;
}

QByteArray entityTagFor(const QByteArray& content)
{
    // The first 32 hex digits are the first 16 bytes of the digest, giving a 34-character tag with
    // its quotes.
    return '"' + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(32) +
           '"';
}

bool noneMatchNames(const QByteArray& ifNoneMatch, const QByteArray& tag)
{
    // "*" counts only as the whole header; an empty header splits into one empty member, which
    // never equals a quoted tag, so it never matches.
    if (ifNoneMatch.trimmed() == "*") return true;
    for (const QByteArray& member : ifNoneMatch.split(',')) {
        QByteArray named = member.trimmed();
        // Weak comparison: W/"abc" matches the tag "abc".
        if (named.startsWith("W/")) named = named.mid(2);
        if (named == tag) return true;
    }
    return false;
}

Answer answerFromFile(const QByteArray& content)
{
    Answer answer;
    const QByteArray word = content.trimmed();
    // Directives are case sensitive; the body is kept untrimmed.
    if (word == "@404")
        answer.kind = Answer::NotFound;
    else if (word == "@drop")
        answer.kind = Answer::Drop;
    else if (word == "@hang")
        answer.kind = Answer::Hang;
    else
        answer.body = content;
    return answer;
}

QByteArray logLine(const QByteArray& method, const QByteArray& pathAndQuery,
                   const QByteArray& contentType, const QByteArray& body, qsizetype maxLength)
{
    QByteArray line;
    appendEscaped(line, method, maxLength);
    line += ' ';
    appendEscaped(line, pathAndQuery, maxLength);
    if (!contentType.isEmpty()) {
        line += " Content-type: ";
        appendEscaped(line, contentType, maxLength);
    }
    if (!body.isEmpty()) {
        line += " body: ";
        appendEscaped(line, body, maxLength);
    }
    // With the default 4096 and a nine-byte mark, the line is cut to 4087 bytes and the mark
    // brings it back to 4096, before the line end. A maxLength below the mark's length leaves just
    // the mark.
    if (line.size() > maxLength) {
        const QByteArray mark(kLogCutMark);
        line.truncate(std::max<qsizetype>(0, maxLength - mark.size()));
        line += mark;
    }
    line += '\n';
    return line;
}

}  // namespace qvservice
