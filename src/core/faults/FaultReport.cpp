#include "faults/FaultReport.h"

#include "faults/FaultLineFeed.h"
#include "i18n/TextCatalog.h"

namespace qv {

QString faultReport(const FaultLineFeed& feed, const TextCatalog& texts, int languageId)
{
    const FaultDatabase& database = feed.database();
    const QString crlf = QStringLiteral("\r\n");
    QString out = texts.TextFor(QStringLiteral("PossiveisFalhas")) + crlf;
    for (const FaultEvent& event : feed.events()) {
        const FaultRule& rule = database.rule(event.rule);
        const FaultTexts& words = rule.textsFor(languageId);
        out += crlf + words.event + QStringLiteral(" (") +
               texts.TextFor(QStringLiteral("Encontrado")) + QLatin1Char(' ') +
               QString::number(event.count) + QStringLiteral("x)") + crlf;
        for (int i = 0; i < words.parts.size(); ++i)
            out += QStringLiteral("  %1. ").arg(i + 1) + words.parts.at(i) + crlf;
        if (!words.rails.isEmpty())
            out += QStringLiteral("  ") + texts.TextFor(QStringLiteral("Tensões")) +
                   QStringLiteral(": ") + words.rails.join(QStringLiteral(", ")) + crlf;
    }
    out += crlf + texts.TextFor(QStringLiteral("BaseDados")) +
           database.date().toString(Qt::ISODate) + crlf;
    return out;
}

}  // namespace qv
