// The link list: every entry is set again, to the empty text, to a piece of the
// answer, or (impossible bounds) to its value from before.

#include "FuzzCheck.h"
#include "online/AnswerParsers.h"

namespace {

// Values from before and the tags, built once.
struct Fixed {
    qv::LinkList before{};
    QString open[21];
    QString close[21];
    Fixed()
    {
        for (int n = 1; n <= 20; ++n) {
            before[n] = QStringLiteral("\x01before %1\x01").arg(n);
            open[n] = QStringLiteral("[PG%1]").arg(n);
            close[n] = QStringLiteral("[/PG%1]").arg(n);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qvfuzz::check;
    static const Fixed fixed;
    const QString answer = qvfuzz::textOf(data, size);
    const qv::LinkList after = qv::parseLinks(answer, fixed.before);

    for (int n = 1; n <= 20; ++n) {
        const QString& entry = after[n];
        check(entry.isEmpty() || entry == fixed.before[n] || answer.contains(entry),
              "entry emptied, kept or read");
        const bool tagged = answer.contains(fixed.open[n]) && answer.contains(fixed.close[n]);
        if (!tagged) check(entry.isEmpty(), "an entry without both tags is empty");
    }
    return 0;
}
