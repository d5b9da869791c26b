#pragma once

#include <QString>

// Boot-log-like lines for the benchmarks: `size` characters of driver lines, each
// ended by `lineEnd`, cut at `size`.
inline QString bootLog(qsizetype size, const QString& lineEnd)
{
    QString text;
    text.reserve(size + 128);
    for (int i = 0; text.size() < size; ++i) {
        text += QStringLiteral("[%1] halv,driver-%2: probe ok, irq %3, regs 0x2000%4")
                    .arg(i * 0.000731, 12, 'f', 6)
                    .arg(i % 20)
                    .arg(32 + i % 400)
                    .arg(i % 0x10000, 4, 16, QLatin1Char('0')) +
                lineEnd;
    }
    text.truncate(size);
    return text;
}
