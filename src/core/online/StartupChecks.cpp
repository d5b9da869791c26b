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

bool endProgram(Program& program)
{
    program.platform.terminator.endProgram(kEndStatus);
    return false;
}

bool hasStatusTag(const QString& answer)
{
    return answer.contains(QLatin1String("[i]"), Qt::CaseSensitive);
}

}  // namespace

bool ProbeInternet(Program& program)
{
    const QString answer = program.platform.http.fetch(ServiceRequests::probe(program.settings));
    if (!answer.isEmpty()) return true;
    program.ShowCatalogMessage(QStringLiteral("MSG_INTERNET_GERAL"));
    return endProgram(program);
}

std::optional<QString> LoadServerTexts(Program& program, int number)
{
    const HttpAnswer answer =
        program.platform.http.fetchAnswer(ServiceRequests::serverText(program.settings, number));
    if (answer.failed) return std::nullopt;
    return parseServerText(answer.text, program.state.languageId);
}

bool CheckService(Program& program)
{
    HttpClient& http = program.platform.http;
    const QString version = program.state.appVersion;

    QString answer = http.fetch(ServiceRequests::status(program.settings, version));
    if (!hasStatusTag(answer)) {
        answer = http.fetch(ServiceRequests::statusPost(program.settings, version));
        if (!hasStatusTag(answer)) {
            program.ShowCatalogMessage(QStringLiteral("MSG_FALHA_SERVER"));
            // The link list is not loaded yet at this point, so there is no page to open.
            return endProgram(program);
        }
    }

    const StatusAnswer status = parseStatusAnswer(answer, program.state.serverDay);
    program.state.serverDay = status.serverDay;
    program.state.faultDatabaseDate = status.databaseDate;
    // The clock check carries the server's day forward from this moment.
    program.state.serverDayTakenMs = program.platform.clock.monotonicMs();
    Dialogs& dialogs = program.platform.dialogs;

    if (status.status == QLatin1String("MANUTENCAO")) {
        const QString title = kOneSpace + program.TextFor(QStringLiteral("Manutenção"));
        const QString notice = program.TextFor(QStringLiteral("MANUTENCAO_SERVER"));
        if (const std::optional<QString> text = LoadServerTexts(program, 2))
            dialogs.messageBox(notice + *text + kCrLfCrLf + status.maintenancePage,
                               MessageKind::Information, title);
        OpenLink(program, status.maintenancePage);
        return endProgram(program);
    }
    if (status.status == QLatin1String("OK")) return true;
    if (status.status == QLatin1String("OBRIGATORIA") || status.status == QLatin1String("X") ||
        status.status.isEmpty()) {
        const QString title =
            kOneSpace + program.TextFor(QStringLiteral("MSG_UPDATE_OBRIGATORIA_TITULO"));
        const QString notice = program.TextFor(QStringLiteral("MSG_UPDATE_OBRIGATORIA"));
        if (const std::optional<QString> text = LoadServerTexts(program, 1))
            dialogs.messageBox(
                kTwoSpaces + notice + *text + kCrLfCrLf + kTwoSpaces + status.updatePage,
                MessageKind::Information, title);
        OpenLink(program, status.updatePage);
        return endProgram(program);
    }
    if (status.status == QLatin1String("OPCIONAL")) {
        const QString title = kOneSpace + program.TextFor(QStringLiteral("Atualização"));
        const QString question = program.TextFor(QStringLiteral("Atualização disponivel"));
        const std::optional<QString> text = LoadServerTexts(program, 1);
        if (!text) return true;  // as if the user had declined
        if (dialogs.messageBox(kTwoSpaces + question + *text, MessageKind::Question, title) ==
            MessageAnswer::No)
            return true;
        OpenLink(program, status.updatePage);
        return endProgram(program);
    }
    return true;
}

std::optional<int> ClockDayDistance(const QDate& today, const QString& serverDay)
{
    const QString digits = serverDay.trimmed();
    if (digits.isEmpty()) return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    bool ok = false;
    const int day = digits.toInt(&ok);
    if (!ok || day < 1 || day > 31 || !today.isValid()) return std::nullopt;

    std::optional<int> nearest;
    const QDate firstOfMonth(today.year(), today.month(), 1);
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
    if (elapsed <= 0) return now.date();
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
    if (!distance || *distance <= 3) return true;
    program.ShowCatalogMessage(QStringLiteral("TEMPO_OF"));
    return endProgram(program);
}

}  // namespace qv
