/*
 * Turns the events of a capture into text in a chosen language. faultEventLines builds one event's
 * heading and detail lines from its rule's texts in that language, with catalogue words for the
 * fixed labels. faultReport stacks those lines for every event of the feed under a title and ends
 * with the database's date, separating lines with CRLF.
 */
#include "faults/FaultReport.h"

#include "faults/FaultLineFeed.h"
#include "i18n/TextCatalog.h"

namespace qv {

FaultEventLines faultEventLines(const FaultDatabase& database, const FaultEvent& event,
                                const TextCatalog& texts, int languageId)
{
    const FaultTexts& words = database.rule(event.rule).textsFor(languageId);
    FaultEventLines lines;
    // For example, event text "X" with a count of 3 gives "X (" plus the translated found-word,
    // then " 3x)".
    lines.heading = words.event + QStringLiteral(" (") +
                    texts.TextFor(QStringLiteral("Encontrado")) + QLatin1Char(' ') +
                    QString::number(event.count) + QStringLiteral("x)");
    // Parts are numbered from 1 in their stored order, as "1. first part".
    for (int i = 0; i < words.parts.size(); ++i)
        lines.details.append(QStringLiteral("%1. ").arg(i + 1) + words.parts.at(i));
    // The rails line is added only when the rule names rails.
    if (!words.rails.isEmpty())
        lines.details.append(texts.TextFor(QStringLiteral("Tensões")) + QStringLiteral(": ") +
                             words.rails.join(QStringLiteral(", ")));
    return lines;
}

QString faultReport(const FaultLineFeed& feed, const TextCatalog& texts, int languageId)
{
    const FaultDatabase& database = feed.database();
    const QString crlf = QStringLiteral("\r\n");
    QString out = texts.TextFor(QStringLiteral("PossiveisFalhas")) + crlf;
    for (const FaultEvent& event : feed.events()) {
        const FaultEventLines lines = faultEventLines(database, event, texts, languageId);
        // Each event starts after a blank line, and its detail lines are indented by two spaces.
        out += crlf + lines.heading + crlf;
        for (const QString& detail : lines.details) out += QStringLiteral("  ") + detail + crlf;
    }
    // The date follows the catalogue text directly with no separator added, in ISO form.
    out += crlf + texts.TextFor(QStringLiteral("BaseDados")) +
           database.date().toString(Qt::ISODate) + crlf;
    return out;
}

}  // namespace qv
