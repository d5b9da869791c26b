// The status answer: any text, never a crash; every value read is a piece of the
// answer, and a field that cannot be read keeps the value it had.

#include "FuzzCheck.h"
#include "online/AnswerParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qvfuzz::check;
    const QString answer = qvfuzz::textOf(data, size);
    const QString dayBefore = QStringLiteral("17");
    const qv::StatusAnswer a = qv::parseStatusAnswer(answer, dayBefore);

    check(a.hasStatusTag == answer.contains(QLatin1String("[i]")), "status tag seen");
    check(a.hasStatusTag || a.status.isEmpty(), "no status without its tag");
    for (const QString* value : {&a.status, &a.updatePage, &a.maintenancePage})
        check(answer.contains(*value), "value is a piece of the answer");
    check(a.serverDay == dayBefore || answer.contains(a.serverDay), "day read or kept");
    if (!answer.contains(QLatin1String("[dia]")))
        check(a.serverDay == dayBefore, "day kept without its tag");
    return 0;
}
