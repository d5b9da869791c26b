/*
 * Builds small fault database documents for tests as JSON. ruleJson fills every field a rule needs
 * and derives the language texts from the rule's id, so a test can tell which block was read.
 * literalRule and regexRule choose the match kind. documentJson wraps the rules with format 1 and
 * a date, and documentBytes turns that into compact bytes. databaseOf passes those bytes to
 * FaultDatabase::fromJson; if the document is refused, the test fails, but an empty database is
 * still returned so the caller can go on.
 */
#pragma once

// Small fault databases for the tests, built as JSON the way the service sends them.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "QtPrinters.h"
#include "faults/FaultDatabase.h"

namespace qv::test {

// Every text comes from `event`, so a test can see which language block it got. For event "en r"
// the parts are ["en r part"] and the rails are ["en r rail"].
inline QJsonObject languageTexts(const QString& event)
{
    return QJsonObject{{QStringLiteral("event"), event},
                       {QStringLiteral("parts"), QJsonArray{event + QStringLiteral(" part")}},
                       {QStringLiteral("rails"), QJsonArray{event + QStringLiteral(" rail")}}};
}

// A complete rule; `kind` is "literal" or "regex".
inline QJsonObject ruleJson(const QString& id, const char* kind, const QString& pattern,
                            const QStringList& models = {},
                            const QString& severity = QStringLiteral("fault"))
{
    // Confidence is always "established", and each of the three languages gets texts prefixed with
    // its own code. For id "smc" the pt event is "pt smc" and the es event is "es smc".
    QJsonObject rule{
        {QStringLiteral("id"), id},
        {QStringLiteral("match"), QJsonObject{{QLatin1String(kind), pattern}}},
        {QStringLiteral("severity"), severity},
        {QStringLiteral("confidence"), QStringLiteral("established")},
        {QStringLiteral("pt"), languageTexts(QStringLiteral("pt ") + id)},
        {QStringLiteral("en"), languageTexts(QStringLiteral("en ") + id)},
        {QStringLiteral("es"), languageTexts(QStringLiteral("es ") + id)},
    };
    // An empty list leaves the "models" key out rather than writing an empty array, so by default
    // a rule has no models list at all.
    if (!models.isEmpty())
        rule.insert(QStringLiteral("models"), QJsonArray::fromStringList(models));
    return rule;
}

inline QJsonObject literalRule(const QString& id, const QString& literal,
                               const QStringList& models = {})
{
    return ruleJson(id, "literal", literal, models);
}

inline QJsonObject regexRule(const QString& id, const QString& regex,
                             const QStringList& models = {})
{
    return ruleJson(id, "regex", regex, models);
}

inline QJsonObject documentJson(const QJsonArray& rules,
                                const QString& date = QStringLiteral("2026-12-01"))
{
    // The format is the number 1 and the date is in year-month-day form. The document tests below
    // show that a text "1" or a day/month/year date is refused.
    return QJsonObject{{QStringLiteral("format"), 1},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("rules"), rules}};
}

inline QByteArray documentBytes(const QJsonArray& rules,
                                const QString& date = QStringLiteral("2026-12-01"))
{
    // These compact bytes are what fromJson receives, so every helper-built rule goes through the
    // same parsing as a downloaded document.
    return QJsonDocument(documentJson(rules, date)).toJson(QJsonDocument::Compact);
}

// The database of `rules`; a refused one fails the test that asked for it.
inline FaultDatabase databaseOf(const QJsonArray& rules,
                                const QString& date = QStringLiteral("2026-12-01"))
{
    QString error;
    std::optional<FaultDatabase> database =
        FaultDatabase::fromJson(documentBytes(rules, date), &error);
    // EXPECT rather than ASSERT: the failure is recorded with fromJson's error text, and the
    // function still reaches its return.
    EXPECT_TRUE(database.has_value()) << error.toStdString();
    // On refusal the caller gets a default-constructed database, and its own checks then fail on
    // it instead of crashing on an empty optional.
    return database.value_or(FaultDatabase());
}

// The ids of rule indexes, for readable comparisons.
inline QStringList idsOf(const FaultDatabase& database, const std::vector<int>& indexes)
{
    QStringList ids;
    // Each index must be a valid rule index of `database`.
    for (const int index : indexes) ids.append(database.rule(index).id);
    // Sorted, so a comparison does not depend on the order in which the indexes were found.
    ids.sort();
    return ids;
}

// The entries of the program's model list.
inline const QStringList& modelList()
{
    // A function-local static, built on the first call; every caller gets a reference to the same
    // list.
    static const QStringList models{
        QStringLiteral("iPads"),      QStringLiteral("6"),         QStringLiteral("6s"),
        QStringLiteral("6 Plus"),     QStringLiteral("6s Plus"),   QStringLiteral("7"),
        QStringLiteral("7 Plus"),     QStringLiteral("8"),         QStringLiteral("8 Plus"),
        QStringLiteral("X"),          QStringLiteral("XR"),        QStringLiteral("XS"),
        QStringLiteral("XS Max"),     QStringLiteral("11"),        QStringLiteral("11 Pro"),
        QStringLiteral("11 Pro Max"), QStringLiteral("SE 2"),      QStringLiteral("12"),
        QStringLiteral("12 Mini"),    QStringLiteral("12 Pro"),    QStringLiteral("12 Pro Max"),
        QStringLiteral("13"),         QStringLiteral("13 Mini"),   QStringLiteral("13 Pro"),
        QStringLiteral("13 Pro Max"), QStringLiteral("14"),        QStringLiteral("14 Plus"),
        QStringLiteral("14 Pro"),     QStringLiteral("14 Pro Max")};
    return models;
}

}  // namespace qv::test
