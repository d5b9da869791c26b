#pragma once

// The fault database: rules that recognise events in a boot log and say, in the
// three languages, which parts are the likely cause and which rails to measure.
// The JSON format is fixed (format 1):
//   { "format": 1, "date": "YYYY-MM-DD",
//     "rules": [ { "id", "match": {"literal"|"regex"}, "models"?, "severity",
//                  "confidence", "pt"/"en"/"es": {"event", "parts", "rails"} } ] }
// A document with one bad rule is refused whole: nothing of it is used.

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

    static QString severityName(FaultSeverity severity);
    static QString confidenceName(FaultConfidence confidence);

private:
    QDate m_date;
    std::vector<FaultRule> m_rules;
};

// The status answer's "[dt]" field (dd/MM/yyyy) as a date; invalid when it is not one.
QDate faultDatabaseDateFromStatus(const QString& text);
// A date written as the status answer writes it.
QString faultDatabaseDateForStatus(const QDate& date);

}  // namespace qv
