#pragma once

// Readers for the web service's answers. Pure functions of the text (Qt Core only),
// so that they can be checked and fuzzed on their own.

#include <QString>
#include <array>
#include <optional>

namespace qv {

// 1-based position of the first occurrence of `needle` in `text` (case counts), 0 when absent.
qsizetype positionOf(const QString& text, const QString& needle);

// Copies the value between the first `open` and the first `close` tag of `text` into
// `target`. The value starts right after the opening tag and ends right before the
// closing one. When the opening tag is absent, or the closing tag is absent or stands
// before the end of the opening tag, nothing is copied, `target` keeps its value and
// the result is false.
bool extractField(const QString& text, const QString& open, const QString& close, QString& target);

// The fields of the status answer that the program uses.
struct StatusAnswer {
    bool hasStatusTag = false;  // "[i]" occurs: the answer counts as an answer
    QString status;             // "[i]"
    QString updatePage;         // "[pg_u]"
    QString maintenancePage;    // "[pg_m]"
    QString serverDay;          // "[dia]"; keeps the value it was given when absent
    QString databaseDate;       // "[dt]": the fault database's date, dd/MM/yyyy
};

// Reads a status answer. `serverDay` is the day known so far, kept when the answer's
// "[dia]" field cannot be read; the other fields start empty.
StatusAnswer parseStatusAnswer(const QString& answer, const QString& serverDay = QString());

// The notice text of one language from a texts answer: the empty text when the answer
// holds "404" anywhere or lacks the language's block, else CR LF CR LF and the block.
// The character right after the opening tag is not part of the block. Nothing when the
// block's bounds are impossible (its closing tag stands less than one character after
// the end of its opening tag): the caller treats that as a failure.
std::optional<QString> parseServerText(const QString& answer, int languageId);

// The link list, entries 1 to 20 (index 0 unused).
using LinkList = std::array<QString, 21>;

// Reads a link list answer. Every entry is set again: absent entries become empty;
// an entry whose closing tag stands before the end of its opening tag keeps its
// value from `previous`.
LinkList parseLinks(const QString& answer, const LinkList& previous);

}  // namespace qv
