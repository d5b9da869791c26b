// What the console shows for the device's bytes: UTF-8 where it is valid, the
// Windows-1252 character of every other byte, pictures for controls, and the
// same text wherever the reads were cut.
#include <gtest/gtest.h>

#include "capture/DeviceTextDecoder.h"

namespace qv::test {
namespace {

// Decodes one buffer, then finish() flushes any held incomplete tail byte by byte, as a disconnect
// does.
QString shown(const QByteArray& bytes)
{
    DeviceTextDecoder decoder;
    QString out = decoder.decode(bytes);
    decoder.finish(out);
    return out;
}

TEST(DeviceText, EachByteShowsAsUtf8OrItsSingleByteCharacter)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain ASCII", "kernel: ok", QStringLiteral("kernel: ok")},
        {"tab and line ends stay", "a\tb\r\nc\n", QStringLiteral("a\tb\r\nc\n")},
        {"valid two, three and four byte sequences", "\xc2\xb0 \xe2\x82\xac \xf0\x9f\x94\x8b",
         QStringLiteral("° € \U0001F50B")},
        {"a lone high byte is its Windows-1252 character", "\xff\x80\x99", QStringLiteral("ÿ€™")},
        {"the five undefined bytes stay C1 controls", "\x81\x8d\x8f\x90\x9d",
         QStringLiteral("\u0081\u008d\u008f\u0090\u009d")},
        {"an overlong form is no character", "\xc0\xaf", QStringLiteral("À¯")},
        {"a surrogate's encoding is no character", "\xed\xa0\x80", QStringLiteral("í\u00a0€")},
        {"beyond U+10FFFF is no character", "\xf4\x90\x80\x80", QStringLiteral("ô\u0090€€")},
        {"a sequence broken by ASCII", "\xe2\x82x", QStringLiteral("â‚x")},
        {"controls show as pictures", QByteArray("\0\x07\x1b[0m\x7f", 7),
         QStringLiteral("\u2400\u2407\u241b[0m\u2421")},
        {"a cut sequence at the very end shows byte by byte", "ok\xe2\x82", QStringLiteral("okâ‚")},
    };
    // The table shows the rules: CR, LF and tab stay; other controls become control pictures (NUL
    // is U+2400, ESC U+241B, DEL U+2421); a prefix broken by ASCII, as E2 82 then x, shows each
    // byte alone as â and ‚.
    for (const auto& c : cases) EXPECT_EQ(shown(c.bytes), c.text) << c.name;
}

TEST(DeviceText, NoByteValueIsLostOrMerged)
{
    // Every byte value alone gives exactly one character, none of them NUL.
    for (int b = 0; b < 256; ++b) {
        // Every byte value alone must yield exactly one UTF-16 unit and never NUL, so byte 0 too
        // becomes a picture.
        const QString text = shown(QByteArray(1, char(b)));
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_NE(text.at(0), QChar(0)) << b;
    }
}

TEST(DeviceText, WhereReadsAreCutDoesNotMatter)
{
    // Seventeen bytes mixing 2-, 3- and 4-byte sequences, CR LF, a lone FF, a broken prefix and a
    // trailing lead C3; the two cut points give 18 × 19 / 2 = 171 splits, empty pieces included.
    const QByteArray bytes("a\xc2\xb0\xe2\x82\xac\r\n\xf0\x9f\x94\x8b\xff\xe2\x82x\xc3");
    const QString whole = shown(bytes);
    for (int cut = 0; cut <= bytes.size(); ++cut) {
        for (int second = cut; second <= bytes.size(); ++second) {
            DeviceTextDecoder decoder;
            QString out;
            // This overload appends to out, so the three pieces and finish() build one string.
            decoder.decode(bytes.left(cut), out);
            decoder.decode(bytes.mid(cut, second - cut), out);
            decoder.decode(bytes.mid(second), out);
            decoder.finish(out);
            EXPECT_EQ(out, whole) << "cut at " << cut << " and " << second;
        }
    }
}

TEST(DeviceText, ACutSequenceWaitsForItsRestOneByteAtATime)
{
    DeviceTextDecoder decoder;
    QString out;
    // F0 9F 94, fed one byte at a time, are all held, with nothing shown, until 8B completes
    // U+1F50B.
    for (char b : QByteArray("\xf0\x9f\x94")) decoder.decode(QByteArray(1, b), out);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(decoder.hasPending());
    decoder.decode("\x8b", out);
    EXPECT_EQ(out, QStringLiteral("\U0001F50B"));
    EXPECT_FALSE(decoder.hasPending());
}

// Plain runs are read sixteen bytes at a time: a byte that is not plain, at any
// place of a long run, is still decoded as itself, and counting agrees with decoding.
TEST(DeviceText, WholeDecodingAndCountingAgreeWhereverAnOddByteStands)
{
    for (const QByteArray& odd : {QByteArray(1, '\0'), QByteArray("\x1b"), QByteArray("\x7f"),
                                  QByteArray("\t"), QByteArray("\r"), QByteArray("\xc2\xb0"),
                                  QByteArray("\xff"), QByteArray("\xf0\x9f\x94\x8b")}) {
        // The odd piece is inserted at each position from 0 to 39 in a run of forty x bytes.
        for (int at = 0; at < 40; ++at) {
            QByteArray bytes(40, 'x');
            bytes.insert(at, odd);
            const QString expected = shown(bytes);
            EXPECT_EQ(DeviceTextDecoder::decodeWhole(bytes), expected) << at;
            qint64 units = 0;
            EXPECT_EQ(DeviceTextDecoder::countUnits(bytes, true, units), bytes.size());
            // The count is in UTF-16 units, so U+1F50B counts two, as the decoded text does.
            EXPECT_EQ(units, expected.size()) << at;
            // Tab and CR do not end a plain run, so the run is the whole buffer; any other odd
            // piece ends it at its insertion point, e.g. ESC at 17 gives 17.
            const bool plain = odd == "\t" || odd == "\r";
            EXPECT_EQ(DeviceTextDecoder::plainRunLength(
                          reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()),
                      plain ? bytes.size() : at)
                << at;
        }
    }
}

TEST(DeviceText, ACutTailIsOnlyTheStartOfASequenceThatMayStillComplete)
{
    const struct {
        QByteArray bytes;
        qsizetype cut;
    } cases[] = {
        {"abc", 0},
        {"ab\xc2", 1},
        {"ab\xe2\x82", 2},
        {"\xf0\x9f\x94", 3},
        {"a\xf0\x9f\x94\x8b", 0},
        {"a\xe2\x28", 0},
        {"a\x82", 0},
        {"a\xe0\x80", 0},
        {"a\xff", 0},
    };
    // cutTail counts trailing bytes only if they can still complete: E2 82 gives 2; E2 then 28, a
    // lone 82, E0 80 (overlong) and FF give 0, as does a complete sequence.
    for (const auto& c : cases)
        EXPECT_EQ(DeviceTextDecoder::cutTail(c.bytes), c.cut) << c.bytes.toHex().toStdString();
}

}  // namespace
}  // namespace qv::test
