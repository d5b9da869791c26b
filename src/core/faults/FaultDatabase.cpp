/*
 * Parses and checks the fault database's JSON: a format number, a date, a list of rules and an
 * optional list of boot starts. Each reading helper throws a Refusal that names where the problem
 * is, such as `rule 3 "x", en: no "event"`. fromJson() catches the first one and returns no
 * database, so a document is taken whole or not at all. Rules must have unique ids, a one-line
 * non-empty match that compiles, excerpts that agree with the match, and "explains" links without
 * circles; builtIn() parses the bundled resource once.
 */
#include "faults/FaultDatabase.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>

#include "faults/FaultMatcher.h"

namespace qv {

namespace {

// The order sets the index in FaultRule::texts: textsFor() uses languageId - 1, so language 1 is
// "pt", 2 "en", 3 "es".
const char* const kLanguageKeys[3] = {"pt", "en", "es"};

// A refusal on its way out: the first thing found wrong.
struct Refusal {
    // Thrown by the helpers below and caught only in fromJson().
    QString reason;
};

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// An absent key is reported as missing; any other type, null included, as "not a text".
QString stringOf(const QJsonObject& object, const char* key, const QString& where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) throw Refusal{where + QStringLiteral(": no ") + quoted(key)};
    if (!value.isString())
        throw Refusal{where + QStringLiteral(": ") + quoted(key) +
                      QStringLiteral(" is not a text")};
    return value.toString();
}

// Optional lists may be absent (an empty list) but, when present, must still be lists of texts.
QStringList stringListOf(const QJsonObject& object, const char* key, const QString& where,
                         bool required)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        if (required) throw Refusal{where + QStringLiteral(": no ") + quoted(key)};
        return {};
    }
    if (!value.isArray())
        throw Refusal{where + QStringLiteral(": ") + quoted(key) +
                      QStringLiteral(" is not a list")};
    QStringList list;
    for (const QJsonValue item : value.toArray()) {
        if (!item.isString())
            throw Refusal{where + QStringLiteral(": ") + quoted(key) +
                          QStringLiteral(" holds something that is not a text")};
        list.append(item.toString());
    }
    return list;
}

QJsonObject objectOf(const QJsonObject& object, const char* key, const QString& where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) throw Refusal{where + QStringLiteral(": no ") + quoted(key)};
    if (!value.isObject())
        throw Refusal{where + QStringLiteral(": ") + quoted(key) +
                      QStringLiteral(" is not an object")};
    return value.toObject();
}

void readMatch(const QJsonObject& ruleObject, FaultRule& rule, const QString& where)
{
    const QJsonObject match = objectOf(ruleObject, "match", where);
    const bool hasLiteral = match.contains(QLatin1String("literal"));
    const bool hasRegex = match.contains(QLatin1String("regex"));
    // True when both keys or neither are present.
    if (hasLiteral == hasRegex)
        throw Refusal{where + QStringLiteral(": \"match\" needs exactly one of \"literal\" and "
                                             "\"regex\"")};
    rule.isRegex = hasRegex;
    rule.pattern = stringOf(match, hasRegex ? "regex" : "literal", where);
    if (rule.pattern.isEmpty())
        throw Refusal{where + QStringLiteral(": the match is empty and would take every line")};
    // Only a literal is refused for a line end; a regex holding one still goes through the compile
    // and empty-line checks.
    if (rule.pattern.contains(QLatin1Char('\n')) || rule.pattern.contains(QLatin1Char('\r'))) {
        if (!rule.isRegex)
            throw Refusal{where +
                          QStringLiteral(": the literal holds a line end, so no line can hold it")};
    }
    if (!rule.isRegex) return;
    const QRegularExpression regex(rule.pattern);
    if (!regex.isValid())
        throw Refusal{where + QStringLiteral(": the regex does not compile (") +
                      regex.errorString() + QStringLiteral(" at offset ") +
                      QString::number(regex.patternErrorOffset()) + QStringLiteral(")")};
    // A pattern such as "a*" matches the empty string and would take every line, so it is refused.
    if (regex.match(QString()).hasMatch())
        throw Refusal{where + QStringLiteral(": the regex matches an empty line, so it would "
                                             "take every line")};
}

// Whether `line` holds what the rule looks for, as the matcher would find it.
bool ruleMatches(const FaultRule& rule, const QString& line)
{
    // A literal is compared case-sensitively.
    if (!rule.isRegex) return line.contains(rule.pattern, Qt::CaseSensitive);
    // Compiled the way FaultMatcher runs it, so an excerpt that passes here is matched the same
    // way at run time.
    const QRegularExpression regex(FaultMatcher::limitedPattern(rule.pattern));
    return regex.match(line).hasMatch();
}

// The excerpts a rule must match and must not, each checked against the rule.
void readExcerpts(const QJsonObject& object, FaultRule& rule, const QString& where)
{
    rule.mustMatch = stringListOf(object, "mustMatch", where, false);
    rule.mustNotMatch = stringListOf(object, "mustNotMatch", where, false);
    // One loop for both lists: `wanted` is true for mustMatch and false for mustNotMatch.
    for (const QStringList* list : {&rule.mustMatch, &rule.mustNotMatch}) {
        const bool wanted = list == &rule.mustMatch;
        for (const QString& line : *list) {
            if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
                throw Refusal{where + QStringLiteral(": the excerpt ") + quoted(line) +
                              QStringLiteral(" holds a line end; an excerpt is one line")};
            // Example: a literal "panic" with "kernel panic" in mustNotMatch is refused with
            // `takes "kernel panic", which is in "mustNotMatch"`.
            if (ruleMatches(rule, line) != wanted)
                throw Refusal{where + QStringLiteral(": the match ") +
                              (wanted ? QStringLiteral("misses ") : QStringLiteral("takes ")) +
                              quoted(line) +
                              (wanted ? QStringLiteral(", which is in \"mustMatch\"")
                                      : QStringLiteral(", which is in \"mustNotMatch\""))};
        }
    }
}

FaultSpecificity specificityOf(const QJsonObject& object, const QString& where)
{
    // An absent specificity means concrete; a present one must be one of the two texts.
    if (!object.contains(QLatin1String("specificity"))) return FaultSpecificity::Concrete;
    const QString text = stringOf(object, "specificity", where);
    if (text == QLatin1String("concrete")) return FaultSpecificity::Concrete;
    if (text == QLatin1String("generic")) return FaultSpecificity::Generic;
    throw Refusal{where + QStringLiteral(": specificity ") + quoted(text) +
                  QStringLiteral(" is not concrete or generic")};
}

FaultSeverity severityOf(const QString& text, const QString& where)
{
    if (text == QLatin1String("fault")) return FaultSeverity::Fault;
    if (text == QLatin1String("warning")) return FaultSeverity::Warning;
    if (text == QLatin1String("event")) return FaultSeverity::Event;
    throw Refusal{where + QStringLiteral(": severity ") + quoted(text) +
                  QStringLiteral(" is not fault, warning or event")};
}

FaultConfidence confidenceOf(const QString& text, const QString& where)
{
    if (text == QLatin1String("established")) return FaultConfidence::Established;
    if (text == QLatin1String("first-guess")) return FaultConfidence::FirstGuess;
    throw Refusal{where + QStringLiteral(": confidence ") + quoted(text) +
                  QStringLiteral(" is not established or first-guess")};
}

// What every kind of rule holds: its id, what it matches and the models it is for.
// `where` names it in a refusal.
FaultRule readRuleHead(const QJsonObject& object, QString& where)
{
    FaultRule rule;
    rule.id = stringOf(object, "id", where);
    // An id of spaces only counts as empty.
    if (rule.id.trimmed().isEmpty()) throw Refusal{where + QStringLiteral(": the id is empty")};
    where += QLatin1Char(' ') + quoted(rule.id);
    // `where` now holds the id as well, so later refusals name the rule, as in `rule 3 "x": ...`.
    readMatch(object, rule, where);
    rule.models = stringListOf(object, "models", where, false);
    return rule;
}

QJsonObject ruleObject(const QJsonValue& value, const QString& where)
{
    if (!value.isObject()) throw Refusal{where + QStringLiteral(" is not an object")};
    return value.toObject();
}

FaultRule readRule(const QJsonValue& value, int number)
{
    // Rules are numbered from 1 in list order.
    QString where = QStringLiteral("rule %1").arg(number);
    const QJsonObject object = ruleObject(value, where);
    FaultRule rule = readRuleHead(object, where);
    rule.severity = severityOf(stringOf(object, "severity", where), where);
    rule.confidence = confidenceOf(stringOf(object, "confidence", where), where);
    rule.specificity = specificityOf(object, where);
    rule.explains = stringListOf(object, "explains", where, false);
    // All three language objects are required, each with a named event and "parts" and "rails"
    // lists, which may be empty.
    for (int language = 0; language < 3; ++language) {
        const char* key = kLanguageKeys[language];
        const QString inLanguage = where + QStringLiteral(", ") + QLatin1String(key);
        const QJsonObject texts = objectOf(object, key, where);
        FaultTexts& target = rule.texts[static_cast<size_t>(language)];
        target.event = stringOf(texts, "event", inLanguage);
        if (target.event.trimmed().isEmpty())
            throw Refusal{inLanguage + QStringLiteral(": the event has no name")};
        target.parts = stringListOf(texts, "parts", inLanguage, true);
        target.rails = stringListOf(texts, "rails", inLanguage, true);
    }
    // The excerpts are checked last, against the match already read.
    readExcerpts(object, rule, where);
    return rule;
}

FaultRule readBootStart(const QJsonValue& value, int number)
{
    QString where = QStringLiteral("boot start %1").arg(number);
    const QJsonObject object = ruleObject(value, where);
    // A boot start has only the head and excerpts; severity, confidence, specificity and texts
    // stay at their defaults.
    FaultRule rule = readRuleHead(object, where);
    readExcerpts(object, rule, where);
    return rule;
}

// Per rule, the rules that explain it. An unknown id, a rule explaining itself or a
// circle of rules explaining each other (which would hide them all) is refused.
std::vector<std::vector<int>> explainersByRule(const std::vector<FaultRule>& rules)
{
    QHash<QString, int> indexOf;
    // fromJson() has already refused duplicate ids, so each id maps to exactly one index.
    for (size_t i = 0; i < rules.size(); ++i) indexOf.insert(rules[i].id, static_cast<int>(i));
    auto where = [&rules](size_t i) {
        return QStringLiteral("rule %1 %2").arg(i + 1).arg(quoted(rules[i].id));
    };
    // explained[i] lists what rule i explains; explainers is the reverse, and is what is returned.
    std::vector<std::vector<int>> explained(rules.size());  // what each rule explains
    std::vector<std::vector<int>> explainers(rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        for (const QString& id : rules[i].explains) {
            const auto it = indexOf.constFind(id);
            if (it == indexOf.constEnd())
                throw Refusal{where(i) + QStringLiteral(": \"explains\" names no rule ") +
                              quoted(id)};
            if (it.value() == static_cast<int>(i))
                throw Refusal{where(i) + QStringLiteral(": \"explains\" names the rule itself")};
            explained[i].push_back(it.value());
            explainers[static_cast<size_t>(it.value())].push_back(static_cast<int>(i));
        }
    }
    // A depth-first walk: a rule met again while its own walk is open closes a circle.
    enum class Mark { New, Open, Done };
    std::vector<Mark> marks(rules.size(), Mark::New);
    // Example: A explains B and B explains A. walk(A) opens A, walk(B) opens B, and B's link back
    // to A finds A still open, so A is named in the refusal.
    std::function<void(size_t)> walk = [&](size_t i) {
        marks[i] = Mark::Open;
        for (const int next : explained[i]) {
            const size_t n = static_cast<size_t>(next);
            if (marks[n] == Mark::Open)
                throw Refusal{where(n) + QStringLiteral(": \"explains\" leads back to it")};
            if (marks[n] == Mark::New) walk(n);
        }
        marks[i] = Mark::Done;
    };
    for (size_t i = 0; i < rules.size(); ++i)
        if (marks[i] == Mark::New) walk(i);
    // A rule named twice in one "explains" counts once, and explainers are listed by ascending
    // index.
    for (std::vector<int>& list : explainers) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return explainers;
}

}  // namespace

bool FaultRule::appliesTo(const QString& model) const
{
    // An empty model, or a rule with no models, means the rule applies everywhere.
    return model.isEmpty() || models.isEmpty() || models.contains(model);
}

const FaultTexts& FaultRule::textsFor(int languageId) const
{
    // Any id outside 1..3 falls back to 2, English.
    if (languageId < 1 || languageId > 3) languageId = 2;
    return texts[static_cast<size_t>(languageId - 1)];
}

std::optional<FaultDatabase> FaultDatabase::fromJson(const QByteArray& json, QString* error)
{
    auto refuse = [error](const QString& reason) -> std::optional<FaultDatabase> {
        // `error` may be null; the reason is then dropped.
        if (error) *error = reason;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("not JSON: ") + parseError.errorString() +
                      QStringLiteral(" at offset ") + QString::number(parseError.offset));
    if (!document.isObject()) return refuse(QStringLiteral("the document is not an object"));
    const QJsonObject root = document.object();

    try {
        const QJsonValue format = root.value(QLatin1String("format"));
        if (format.isUndefined()) throw Refusal{QStringLiteral("no \"format\"")};
        // The format must be a JSON number equal to kFormat; the text "1" is refused like any
        // other value.
        if (!format.isDouble() || format.toDouble() != kFormat)
            throw Refusal{QStringLiteral("format %1 is not format %2")
                              .arg(format.toVariant().toString())
                              .arg(kFormat)};
        FaultDatabase database;
        const QString date = stringOf(root, "date", QStringLiteral("the document"));
        // Only an ISO date (YYYY-MM-DD) gives a valid date.
        database.m_date = QDate::fromString(date, Qt::ISODate);
        if (!database.m_date.isValid())
            throw Refusal{QStringLiteral("the date ") + quoted(date) +
                          QStringLiteral(" is not a date (YYYY-MM-DD)")};
        const QJsonValue rules = root.value(QLatin1String("rules"));
        if (rules.isUndefined()) throw Refusal{QStringLiteral("no \"rules\"")};
        if (!rules.isArray()) throw Refusal{QStringLiteral("\"rules\" is not a list")};
        const QJsonArray list = rules.toArray();
        database.m_rules.reserve(static_cast<size_t>(list.size()));
        QSet<QString> ids;
        int number = 0;
        for (const QJsonValue value : list) {
            ++number;
            FaultRule rule = readRule(value, number);
            // A repeated id refuses the whole document, naming the later rule.
            if (ids.contains(rule.id))
                throw Refusal{QStringLiteral("rule %1 %2: the id is used by an earlier rule")
                                  .arg(number)
                                  .arg(quoted(rule.id))};
            ids.insert(rule.id);
            database.m_rules.push_back(std::move(rule));
        }
        // Run only after every rule is read, since "explains" may name a later rule.
        database.m_explainers = explainersByRule(database.m_rules);
        const QJsonValue bootStarts = root.value(QLatin1String("bootStarts"));
        // Boot starts are optional; their ids need be unique only among themselves, not against
        // the rules' ids.
        if (!bootStarts.isUndefined()) {
            if (!bootStarts.isArray())
                throw Refusal{QStringLiteral("\"bootStarts\" is not a list")};
            QSet<QString> startIds;
            number = 0;
            for (const QJsonValue value : bootStarts.toArray()) {
                ++number;
                FaultRule start = readBootStart(value, number);
                if (startIds.contains(start.id))
                    throw Refusal{
                        QStringLiteral("boot start %1 %2: the id is used by an earlier one")
                            .arg(number)
                            .arg(quoted(start.id))};
                startIds.insert(start.id);
                database.m_bootStarts.push_back(std::move(start));
            }
        }
        return database;
    } catch (const Refusal& refusal) {
        return refuse(refusal.reason);
    }
}

QByteArray FaultDatabase::builtInJson()
{
    QFile file(QString::fromLatin1(kBuiltInResource));
    // An unreadable resource gives empty bytes, for fromJson() to judge.
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

const FaultDatabase& FaultDatabase::builtIn()
{
    // The starter database is checked by the tests; should it ever be refused, the
    // program runs with no rules rather than with half of them.
    static const FaultDatabase database = fromJson(builtInJson()).value_or(FaultDatabase());
    return database;
}

int FaultDatabase::indexOf(const QString& id) const
{
    // A linear search over the rules, giving -1 when no rule has the id.
    for (size_t i = 0; i < m_rules.size(); ++i)
        if (m_rules[i].id == id) return static_cast<int>(i);
    return -1;
}

QString FaultDatabase::severityName(FaultSeverity severity)
{
    switch (severity) {
        case FaultSeverity::Fault:
            return QStringLiteral("fault");
        case FaultSeverity::Warning:
            return QStringLiteral("warning");
        case FaultSeverity::Event:
            break;
    }
    // Event ends here, as does any value outside the cases above.
    return QStringLiteral("event");
}

QString FaultDatabase::confidenceName(FaultConfidence confidence)
{
    // Any value other than Established gives "first-guess".
    return confidence == FaultConfidence::Established ? QStringLiteral("established")
                                                      : QStringLiteral("first-guess");
}

QString FaultDatabase::specificityName(FaultSpecificity specificity)
{
    return specificity == FaultSpecificity::Concrete ? QStringLiteral("concrete")
                                                     : QStringLiteral("generic");
}

QDate faultDatabaseDateFromStatus(const QString& text)
{
    // The status form is day/month/year, as in "05/12/2026"; surrounding spaces are ignored, and
    // any other text gives an invalid date.
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QString faultDatabaseDateForStatus(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace qv
