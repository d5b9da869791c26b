#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace qv {

class Program;

// The start-up checks against the internet and the product's web service, and the
// clock check of the toolbar.
//
// The online checks never wait: each starts its requests and returns at once, and
// reports through `done` on the GUI thread once it has decided, unless `context` is
// gone by then. `done(true)` means the program may go on; `done(false)` means the
// check showed its message and ended the program (exit status 1) through the
// Terminator. Every request has the HTTP client's total deadline, so each check ends.
using CheckDone = std::function<void(bool goOn)>;

// Fetches the probe page; no answer at all (a failed request, or an empty body) means
// no internet: "MSG_INTERNET_GERAL", then the end. Any text, even an error page, passes.
void ProbeInternet(Program& program, QObject* context, CheckDone done);

// Asks the service whether this version may run (GET, then a fresh POST when the
// answer holds no "[i]"), stores the server's day of the month in ServerDay and acts
// on the status word: maintenance and mandatory update notices, the optional update
// question, or nothing.
void CheckService(Program& program, QObject* context, CheckDone done);

// Texts from the service shown in a box are cut to this many characters (and "…"),
// so that a runaway answer cannot make a box that takes minutes to lay out.
constexpr qsizetype kMaxServiceTextChars = 2000;
QString boundedServiceText(const QString& text);

// One of the service's notice texts (1 update, 2 maintenance) in the current
// language: empty or CR LF CR LF and the text (cut to kMaxServiceTextChars). Nothing
// when it failed (the request failed, or the text's bounds are impossible): the
// notice that wanted it is not shown.
void LoadServerTexts(Program& program, int number, QObject* context,
                     std::function<void(std::optional<QString>)> done);

// Days between `today` and the nearest date whose day of the month is `serverDay`
// (in today's month, the one before or the one after; months without that day are
// skipped). Nothing when `serverDay` is not a day of the month (empty, not a decimal
// number, or outside 1 to 31).
std::optional<int> ClockDayDistance(const QDate& today, const QString& serverDay);

// The computer's date at the moment of the start-up check as its clock shows it
// now: `now` taken back by the time measured on the monotonic clock since
// `serverDayTakenMs`. A clock set by hand since then shows in this date; a long
// run does not. Without a moment of the check (or with a monotonic clock that has
// not moved on), today's date.
QDate ClockDateAtServerCheck(const QDateTime& now, qint64 monotonicNowMs,
                             std::optional<qint64> serverDayTakenMs);

// At every toolbar click: the computer's date must lie within 3 days of the server's
// day of the month carried forward by the time since the start-up check, so that a
// program left running for days keeps running while a clock changed by hand is
// caught. Days 1 and 2 of a month, and a server day that is no day of the month,
// always pass. Otherwise "TEMPO_OF", then the end.
bool CheckClockDay(Program& program);

}  // namespace qv
