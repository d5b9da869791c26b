#include "online/AnswerParsers.h"

namespace qv {

namespace {

// Tags of the notice text blocks, by language 1 to 3.
struct LanguageTags {
    const char* open;
    const char* close;
};
constexpr LanguageTags kTextTags[] = {{"[BR]", "[/BR]"}, {"[EN]", "[/EN]"}, {"[ES]", "[/ES]"}};

const QString kCrLfCrLf = QStringLiteral("\r\n\r\n");

}  // namespace

qsizetype positionOf(const QString& text, const QString& needle)
{
    const qsizetype index = text.indexOf(needle, 0, Qt::CaseSensitive);
    return index < 0 ? 0 : index + 1;
}

bool extractField(const QString& text, const QString& open, const QString& close, QString& target)
{
    const qsizetype p = positionOf(text, open);
    const qsizetype q = positionOf(text, close);
    // Without its opening tag a field has no start; reading from the top of the
    // text would hand out whatever stands there.
    if (p <= 0) return false;
    const qsizetype start = p + open.size();
    const qsizetype length = q - start;
    if (length < 0) return false;
    target = text.mid(start - 1, length);
    return true;
}

StatusAnswer parseStatusAnswer(const QString& answer, const QString& serverDay)
{
    StatusAnswer result;
    result.serverDay = serverDay;
    result.hasStatusTag = positionOf(answer, QStringLiteral("[i]")) > 0;
    // Every extraction happens before any decision is taken on the status.
    extractField(answer, QStringLiteral("[i]"), QStringLiteral("[/i]"), result.status);
    extractField(answer, QStringLiteral("[pg_u]"), QStringLiteral("[/pg_u]"), result.updatePage);
    extractField(answer, QStringLiteral("[pg_m]"), QStringLiteral("[/pg_m]"),
                 result.maintenancePage);
    extractField(answer, QStringLiteral("[dia]"), QStringLiteral("[/dia]"), result.serverDay);
    extractField(answer, QStringLiteral("[dt]"), QStringLiteral("[/dt]"), result.databaseDate);
    return result;
}

std::optional<QString> parseServerText(const QString& answer, int languageId)
{
    if (answer.contains(QLatin1String("404"), Qt::CaseSensitive)) return QString();
    if (languageId < 1 || languageId > 3) return QString();
    const LanguageTags& tags = kTextTags[languageId - 1];
    const qsizetype s = positionOf(answer, QLatin1String(tags.open));
    const qsizetype e = positionOf(answer, QLatin1String(tags.close));
    if (s <= 0 || e <= 0) return QString();
    // The block starts one character after its opening tag: that character (a
    // blank or a line break in the service's texts) is skipped.
    const qsizetype start = s + 5;
    const qsizetype length = e - start;
    if (length < 0) return std::nullopt;
    return kCrLfCrLf + answer.mid(start - 1, length);
}

LinkList parseLinks(const QString& answer, const LinkList& previous)
{
    // "[PGn]" and "[/PGn]" for n = 1 to 20, built once.
    struct Tags {
        QString open[21];
        QString close[21];
        Tags()
        {
            for (int n = 1; n <= 20; ++n) {
                open[n] = QStringLiteral("[PG%1]").arg(n);
                close[n] = QStringLiteral("[/PG%1]").arg(n);
            }
        }
    };
    static const Tags tags;

    LinkList links = previous;
    for (int n = 1; n <= 20; ++n) {
        const qsizetype s = positionOf(answer, tags.open[n]);
        const qsizetype e = positionOf(answer, tags.close[n]);
        if (s <= 0 || e <= 0) {
            links[n].clear();
            continue;
        }
        const qsizetype start = s + 5 + (n >= 10 ? 1 : 0);
        const qsizetype length = e - start;
        if (length < 0) continue;  // keeps its previous value
        links[n] = answer.mid(start - 1, length);
    }
    return links;
}

}  // namespace qv
