// The notice texts: the first byte picks the language (0 to 4, outside 1 to 3 too),
// the rest is the answer. The result is empty, nothing (impossible bounds), or
// CR LF CR LF and a piece of the answer.

#include "FuzzCheck.h"
#include "online/AnswerParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qvfuzz::check;
    if (size == 0) return 0;
    const int language = data[0] % 5;
    const QString answer = qvfuzz::textOf(data + 1, size - 1);
    const std::optional<QString> text = qv::parseServerText(answer, language);

    if (answer.contains(QLatin1String("404")) || language < 1 || language > 3)
        check(text.has_value() && text->isEmpty(), "nothing read past 404 or a foreign language");
    if (text && !text->isEmpty()) {
        check(text->startsWith(QLatin1String("\r\n\r\n")), "a text starts with its gap");
        check(answer.contains(text->mid(4)), "the text is a piece of the answer");
    }
    return 0;
}
