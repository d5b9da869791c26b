// The link list: every entry is set again, to the empty text, to a piece of the
// answer, or (impossible bounds) to its value from before.

#include "FuzzCheck.h"
#include "online/AnswerParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qvfuzz::check;
    const QString answer = qvfuzz::textOf(data, size);
    qv::LinkList before{};
    for (int n = 1; n <= 20; ++n) before[n] = QStringLiteral("\x01before %1\x01").arg(n);
    const qv::LinkList after = qv::parseLinks(answer, before);

    for (int n = 1; n <= 20; ++n) {
        const QString& entry = after[n];
        check(entry.isEmpty() || entry == before[n] || answer.contains(entry),
              "entry emptied, kept or read");
        const QString number = QString::number(n);
        const bool tagged = answer.contains(QStringLiteral("[PG") + number + QLatin1Char(']')) &&
                            answer.contains(QStringLiteral("[/PG") + number + QLatin1Char(']'));
        if (!tagged) check(entry.isEmpty(), "an entry without both tags is empty");
    }
    return 0;
}
