// The fault database as faults.json holds it: any bytes, never a crash; a database
// that is taken has a date and rules with distinct ids, each found by its id.

#include "FuzzCheck.h"
#include "faults/FaultDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qvfuzz::check;
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString reason;
    const std::optional<qv::FaultDatabase> database = qv::FaultDatabase::fromJson(json, &reason);
    if (!database) {
        check(!reason.isEmpty(), "a refusal says why");
        return 0;
    }
    check(database->date().isValid(), "a taken database has a date");
    for (int i = 0; i < database->size(); ++i) {
        const qv::FaultRule& rule = database->rule(i);
        check(database->indexOf(rule.id) == i, "each rule is found by its own id");
        for (const int explainer : database->explainersOf(i))
            check(explainer >= 0 && explainer < database->size() && explainer != i,
                  "a rule is explained by other rules of the document");
    }
    return 0;
}
