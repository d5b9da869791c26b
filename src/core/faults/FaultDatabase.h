#pragma once

// The fault database: rules that recognise events in a boot log and say, in the
// three languages, which parts are the likely cause and which rails to measure.
// The JSON format (format 1, described in full in docs/fault-database.md):
//   { "format": 1, "date": "YYYY-MM-DD",
//     "rules": [ { "id", "match": {"literal"|"regex"}, "models"?, "severity",
//                  "confidence", "specificity"?, "explains"?, "mustMatch"?,
//                  "mustNotMatch"?, "pt"/"en"/"es": {"event", "parts", "rails"} } ],
//     "bootStarts"?: [ { "id", "match", "models"?, "mustMatch"?, "mustNotMatch"? } ] }
// Keys marked ? may be left out, so a database written before they existed loads
// as it did. A document with one bad rule is refused whole: nothing of it is used.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace qv {

enum class FaultSeverity { Fault, Warning, Event };
enum class FaultConfidence { Established, FirstGuess };
// A concrete rule names a cause (a missing sensor, a bus held low); a generic one a
// symptom many causes share (a watchdog, a panic). Concrete ones are listed first.
enum class FaultSpecificity { Concrete, Generic };

// One language's words for a rule.
struct FaultTexts {
    QString event;      // the event's name
    QStringList parts;  // probable faulty parts, most likely first
    QStringList rails;  // power rails or test points to measure
};

struct FaultRule {
    QString id;
    bool isRegex = false;
    QString pattern;     // the literal, or the regular expression's source
    QStringList models;  // model-list entries; empty means every model
    FaultSeverity severity = FaultSeverity::Event;
    FaultConfidence confidence = FaultConfidence::FirstGuess;
    FaultSpecificity specificity = FaultSpecificity::Concrete;
    // Ids of rules whose lines this one explains: in a boot where this rule
    // matched, theirs add no event.
    QStringList explains;
    // Lines the rule must match and lines it must not; checked when the database
    // is read.
    QStringList mustMatch;
    QStringList mustNotMatch;
    std::array<FaultTexts, 3> texts;  // Portuguese, English, Spanish

    // Whether the rule is checked for `model`; the empty model takes every rule.
    bool appliesTo(const QString& model) const;
    // The texts of language 1 (Portuguese), 2 (English) or 3 (Spanish); any other
    // number gives the English ones.
    const FaultTexts& textsFor(int languageId) const;
};

class FaultDatabase {
public:
    static constexpr int kFormat = 1;
    // Where the database built into the program lives among the resources.
    static constexpr const char* kBuiltInResource = ":/starter-faults.json";

    // An empty database: no date, no rules.
    FaultDatabase() = default;

    // Reads and checks a whole document. Nothing when it is refused; `error` then
    // says why (which rule and what is wrong with it).
    static std::optional<FaultDatabase> fromJson(const QByteArray& json, QString* error = nullptr);

    // The starter database compiled into the program, and its document.
    static const FaultDatabase& builtIn();
    static QByteArray builtInJson();

    QDate date() const { return m_date; }
    const std::vector<FaultRule>& rules() const { return m_rules; }
    int size() const { return static_cast<int>(m_rules.size()); }
    bool isEmpty() const { return m_rules.empty(); }
    // Index of the rule with this id, -1 when there is none.
    int indexOf(const QString& id) const;
    const FaultRule& rule(int index) const { return m_rules[static_cast<size_t>(index)]; }
    // Indexes of the rules that name rule `index` in their "explains", ascending.
    const std::vector<int>& explainersOf(int index) const
    {
        return m_explainers[static_cast<size_t>(index)];
    }

    // The rules that find the first line of a boot (the boot loader's banner). Only
    // their id, match and models are used; they raise no event.
    const std::vector<FaultRule>& bootStartRules() const { return m_bootStarts; }

    static QString severityName(FaultSeverity severity);
    static QString confidenceName(FaultConfidence confidence);
    static QString specificityName(FaultSpecificity specificity);

private:
    QDate m_date;
    std::vector<FaultRule> m_rules;
    std::vector<std::vector<int>> m_explainers;  // per rule
    std::vector<FaultRule> m_bootStarts;
};

// The status answer's "[dt]" field (dd/MM/yyyy) as a date; invalid when it is not one.
QDate faultDatabaseDateFromStatus(const QString& text);
// A date written as the status answer writes it.
QString faultDatabaseDateForStatus(const QDate& date);

}  // namespace qv
