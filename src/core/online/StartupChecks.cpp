/*
 * Runs the start-up checks as chains of HTTP callbacks (the probe, then the status GET with a POST
 * fallback, then the notice texts), plus the toolbar's clock check. actOnStatus stores the
 * server's day and the monotonic moment it was taken in program.state, and CheckClockDay reads
 * both later; without a stored server day the clock check passes. Every path that stops the
 * program goes through endProgram, whose false result is what done and CheckClockDay report.
 */
#include "online/StartupChecks.h"

#include <cstdlib>

#include "online/AnswerParsers.h"
#include "online/OpenLink.h"
#include "online/ServiceRequests.h"
#include "system/Program.h"

namespace qv {

namespace {

constexpr int kEndStatus = 1;
const QString kCrLfCrLf = QStringLiteral("\r\n\r\n");
const QString kTwoSpaces = QStringLiteral("  ");
const QString kOneSpace = QStringLiteral(" ");

// Returns false so callers can write done(endProgram(program)); the Terminator is asked to end
// first.
bool endProgram(Program& program)
{
    program.platform.terminator.endProgram(kEndStatus);
    return false;
}

// Only a case-sensitive "[i]" marks a status answer. An error page without it sends CheckService
// on to the POST, then to the failure message.
bool hasStatusTag(const QString& answer)
{
    return answer.contains(QLatin1String("[i]"), Qt::CaseSensitive);
}

}  // namespace

void ProbeInternet(Program& program, QObject* context, CheckDone done)
{
    program.platform.http.send(ServiceRequests::probe(program.settings), context,
                               [&program, done](const HttpResult& result) {
                                   // text() is empty both for a failed request and for an empty
                                   // body, so both count as no internet; any non-empty body
                                   // passes, whatever its status.
                                   if (!result.text().isEmpty()) return done(true);
                                   program.ShowCatalogMessage(QStringLiteral("MSG_INTERNET_GERAL"));
                                   done(endProgram(program));
                               });
}

QString boundedServiceText(const QString& text)
{
    if (text.size() <= kMaxServiceTextChars) return text;
    qsizetype cut = kMaxServiceTextChars;
    // Never leave half of a character that takes two UTF-16 units.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    // A text of 2500 units becomes its first 2000 units (1999 when the last kept unit is a high
    // surrogate) followed by U+2026.
    return text.left(cut) + QChar(0x2026);
}

void LoadServerTexts(Program& program, int number, QObject* context,
                     std::function<void(std::optional<QString>)> done)
{
    program.platform.http.send(ServiceRequests::serverText(program.settings, number), context,
                               [&program, done](const HttpResult& result) {
                                   // Only a failed request gives nothing here; an answered error
                                   // status still goes to parseServerText, whose result is passed
                                   // on.
                                   if (!result.isAnswered()) return done(std::nullopt);
                                   std::optional<QString> text =
                                       parseServerText(result.text(), program.state.languageId);
                                   // The cap applies to the text parseServerText returned, not to
                                   // the raw body.
                                   if (text) text = boundedServiceText(*text);
                                   done(text);
                               });
}

namespace {

// Decides on a status answer that holds "[i]".
void actOnStatus(Program& program, const QString& answer, QObject* context, CheckDone done)
{
    // The parse is given the stored serverDay as well, and its result replaces serverDay and
    // faultDatabaseDate before any status word is looked at.
    const StatusAnswer status = parseStatusAnswer(answer, program.state.serverDay);
    program.state.serverDay = status.serverDay;
    program.state.faultDatabaseDate = status.databaseDate;
    // The clock check carries the server's day forward from this moment.
    program.state.serverDayTakenMs = program.platform.clock.monotonicMs();
    Dialogs& dialogs = program.platform.dialogs;
    // These are cut for display only; OpenLink gets the uncut addresses, which openableLink
    // checks.
    const QString updatePage = boundedServiceText(status.updatePage);
    const QString maintenancePage = boundedServiceText(status.maintenancePage);

    if (status.status == QLatin1String("MANUTENCAO")) {
        // The callback copies the status and the bounded pages because actOnStatus returns before
        // the text arrives; program and dialogs are captured by reference and must outlive the
        // request.
        LoadServerTexts(program, 2, context, [=, &program, &dialogs](std::optional<QString> text) {
            const QString title = kOneSpace + program.TextFor(QStringLiteral("Manutenção"));
            const QString notice = program.TextFor(QStringLiteral("MANUTENCAO_SERVER"));
            // Without a text the box is skipped, but the page is still opened and the program
            // still ends.
            if (text)
                dialogs.messageBox(notice + *text + kCrLfCrLf + maintenancePage,
                                   MessageKind::Information, title);
            OpenLink(program, status.maintenancePage);
            done(endProgram(program));
        });
        return;
    }
    if (status.status == QLatin1String("OK")) return done(true);
    // An answer that holds "[i]" but no status word is handled like a mandatory update and ends
    // the program.
    if (status.status == QLatin1String("OBRIGATORIA") || status.status == QLatin1String("X") ||
        status.status.isEmpty()) {
        LoadServerTexts(program, 1, context, [=, &program, &dialogs](std::optional<QString> text) {
            const QString title =
                kOneSpace + program.TextFor(QStringLiteral("MSG_UPDATE_OBRIGATORIA_TITULO"));
            const QString notice = program.TextFor(QStringLiteral("MSG_UPDATE_OBRIGATORIA"));
            if (text)
                dialogs.messageBox(
                    kTwoSpaces + notice + *text + kCrLfCrLf + kTwoSpaces + updatePage,
                    MessageKind::Information, title);
            OpenLink(program, status.updatePage);
            done(endProgram(program));
        });
        return;
    }
    if (status.status == QLatin1String("OPCIONAL")) {
        LoadServerTexts(program, 1, context, [=, &program, &dialogs](std::optional<QString> text) {
            if (!text) return done(true);  // as if the user had declined
            const QString title = kOneSpace + program.TextFor(QStringLiteral("Atualização"));
            const QString question = program.TextFor(QStringLiteral("Atualização disponivel"));
            // Only an explicit No keeps the program running; any other answer opens the update
            // page and ends it.
            if (dialogs.messageBox(kTwoSpaces + question + *text, MessageKind::Question, title) ==
                MessageAnswer::No)
                return done(true);
            OpenLink(program, status.updatePage);
            done(endProgram(program));
        });
        return;
    }
    // Any other status word lets the program go on.
    done(true);
}

}  // namespace

void CheckService(Program& program, QObject* context, CheckDone done)
{
    HttpClient& http = program.platform.http;
    const QString version = program.state.appVersion;
    http.send(ServiceRequests::status(program.settings, version), context,
              [&program, &http, version, context, done](const HttpResult& first) {
                  // The POST is sent whenever the GET's text lacks the tag, whether the GET failed
                  // or gave an unexpected body.
                  if (hasStatusTag(first.text()))
                      return actOnStatus(program, first.text(), context, done);
                  http.send(ServiceRequests::statusPost(program.settings, version), context,
                            [&program, context, done](const HttpResult& second) {
                                if (hasStatusTag(second.text()))
                                    return actOnStatus(program, second.text(), context, done);
                                program.ShowCatalogMessage(QStringLiteral("MSG_FALHA_SERVER"));
                                // The link list is not loaded yet at this point, so there
                                // is no page to open.
                                done(endProgram(program));
                            });
              });
}

std::optional<int> ClockDayDistance(const QDate& today, const QString& serverDay)
{
    const QString digits = serverDay.trimmed();
    if (digits.isEmpty()) return std::nullopt;
    for (const QChar c : digits) {
        // Checking each character first rejects a sign such as "+5" or "-1", which toInt would
        // accept.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    bool ok = false;
    const int day = digits.toInt(&ok);
    if (!ok || day < 1 || day > 31 || !today.isValid()) return std::nullopt;

    std::optional<int> nearest;
    // Stepping from the 1st keeps addMonths from clamping the day: 31 March minus one month would
    // otherwise land on the last day of February.
    const QDate firstOfMonth(today.year(), today.month(), 1);
    // Example: today 3 May and serverDay "30": 30 April is 3 days away, 30 May 27 and 30 June 58,
    // so the result is 3.
    for (int offset = -1; offset <= 1; ++offset) {
        const QDate month = firstOfMonth.addMonths(offset);
        if (day > month.daysInMonth()) continue;  // no such day in that month
        const QDate candidate(month.year(), month.month(), day);
        const int distance = static_cast<int>(std::llabs(today.daysTo(candidate)));
        if (!nearest || distance < *nearest) nearest = distance;
    }
    return nearest;
}

QDate ClockDateAtServerCheck(const QDateTime& now, qint64 monotonicNowMs,
                             std::optional<qint64> serverDayTakenMs)
{
    if (!serverDayTakenMs) return now.date();
    const qint64 elapsed = monotonicNowMs - *serverDayTakenMs;
    // An elapsed time of zero or less, from a monotonic clock that has not moved, gives today's
    // date.
    if (elapsed <= 0) return now.date();
    // Example: with the day taken at 1000 ms and the clock now at 86401000 ms, elapsed is one day,
    // so the date is the one 24 hours before now.
    return now.addMSecs(-elapsed).date();
}

bool CheckClockDay(Program& program)
{
    const Clock& clock = program.platform.clock;
    const QDateTime now = clock.now();
    const QDate today = now.date();
    if (today.day() == 1 || today.day() == 2) return true;
    // Carrying the server's day forward by the time the program has run is the same
    // as taking the computer's date back by it: the distance between the two stays.
    const QDate then =
        ClockDateAtServerCheck(now, clock.monotonicMs(), program.state.serverDayTakenMs);
    const std::optional<int> distance = ClockDayDistance(then, program.state.serverDay);
    // A distance of exactly 3 still passes; 4 or more shows the message and ends the program.
    if (!distance || *distance <= 3) return true;
    program.ShowCatalogMessage(QStringLiteral("TEMPO_OF"));
    return endProgram(program);
}

}  // namespace qv
