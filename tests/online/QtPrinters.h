/*
 * GoogleTest uses these PrintTo overloads to print Qt strings, byte arrays and string lists in
 * quotes when a comparison fails.
 */
#pragma once

// Readable Qt values in GoogleTest's failure messages.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    constexpr qsizetype kShown = 400;  // huge answers are cut in messages
    *os << '"' << text.left(kShown).toStdString() << '"';
    // A 1000-character answer shows its first 400 characters, then "... (1000 characters)".
    if (text.size() > kShown) *os << "... (" << text.size() << " characters)";
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{";
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : " ") << '"' << list[i].toStdString() << '"';
    *os << " }";
}
