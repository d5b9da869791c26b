#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

class Program;

// The start-up checks against the internet and the product's web service, and the
// clock check of the toolbar. Each returns whether the program may go on: false
// means it showed its message and ended the program (exit status 1) through the
// Terminator, and the caller must return at once.

// Fetches the probe page; no answer at all (the empty text) means no internet:
// "MSG_INTERNET_GERAL", then the end. Any text, even an error page, passes.
bool ProbeInternet(Program& program);

// Asks the service whether this version may run (GET, then a fresh POST when the
// answer holds no "[i]"), stores the server's day of the month in ServerDay and acts
// on the status word: maintenance and mandatory update notices, the optional update
// question, or nothing.
bool CheckService(Program& program);

// One of the service's notice texts (1 update, 2 maintenance) in the current
// language: empty or CR LF CR LF and the text. Nothing when it failed (the request
// failed, or the text's bounds are impossible): the notice that wanted it is not shown.
std::optional<QString> LoadServerTexts(Program& program, int number);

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
