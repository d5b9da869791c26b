// The console's store: the exact text in Latin-1 or UTF-16 blocks, and the
// line index that the view and the accessibility interface read it through.
#include <gtest/gtest.h>

#include <QStringList>

#include "capture/ConsoleStore.h"

namespace qv {
namespace {

// What the store must agree with: the exact text, and the shown text built the
// obvious way (CRs dropped, LF breaks lines).
struct Reference {
    QString exact;
    QString shown() const
    {
        QString s = exact;
        s.remove(QLatin1Char('\r'));
        return s;
    }
    QStringList lines() const { return shown().split(QLatin1Char('\n')); }
};

// Every fact the store gives about `ref.exact`, checked against the reference.
void expectSame(const ConsoleStore& store, const Reference& ref, const std::string& where)
{
    SCOPED_TRACE(where);
    const QString shown = ref.shown();
    const QStringList lines = ref.lines();
    ASSERT_EQ(store.size(), ref.exact.size());
    EXPECT_EQ(store.text(), ref.exact);
    ASSERT_EQ(store.shownSize(), shown.size());
    EXPECT_EQ(store.shownText(0, store.shownSize()), shown);
    ASSERT_EQ(store.lineCount(), lines.size());
    qint64 start = 0;
    for (qint64 line = 0; line < store.lineCount(); ++line) {
        const QString& expected = lines.at(line);
        EXPECT_EQ(store.lineShownStart(line), start) << "line " << line;
        EXPECT_EQ(store.lineShownLength(line), expected.size()) << "line " << line;
        EXPECT_EQ(store.lineText(line), expected) << "line " << line;
        EXPECT_EQ(store.lineText(line, 1, 2), expected.mid(1, 2)) << "line " << line;
        for (qint64 column = 0; column <= expected.size(); ++column)
            EXPECT_EQ(store.lineAt(start + column), line) << "line " << line << " col " << column;
        start += expected.size() + 1;
    }
    for (qint64 from = 0; from <= shown.size(); ++from) {
        EXPECT_EQ(store.shownText(from, shown.size()), shown.mid(from)) << "from " << from;
        if (from < shown.size()) {
            // The exact position of a shown character holds that character.
            const qint64 at = store.exactPosition(from);
            EXPECT_EQ(ref.exact.at(at), shown.at(from)) << "shown " << from;
        }
    }
}

TEST(ConsoleStore, LinesAndShownTextDoNotDependOnWhereAppendsAreCut)
{
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"CR CR LF as the receive loop leaves a CR LF device",
         QStringLiteral("boot\r\r\nrom ok\r\r\n")},
        {"LF alone and CR LF", QStringLiteral("a\nb\r\nc")},
        {"lone CRs show nothing", QStringLiteral("50%\r60%\r\r70%\r\n")},
        {"empty lines and a CR run before LF", QStringLiteral("\r\n\r\r\r\n\nx\r")},
        {"text above Latin-1 between breaks",
         QStringLiteral("temp 41.5\u00b0C\r\n\u20ac 3\r\r\n\U0001F600\n")},
        {"control characters are kept", QString::fromLatin1("a\0b\x07\r\r\n\x1b[0m", 11)},
    };
    for (const auto& c : cases) {
        const QString& text = c.text;
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            for (qsizetype second = cut; second <= text.size(); ++second) {
                ConsoleStore store;
                store.append(QStringView(text).left(cut));
                store.append(QStringView(text).mid(cut, second - cut));
                store.append(QStringView(text).mid(second));
                expectSame(store, Reference{text},
                           std::string(c.name) + " cut at " + std::to_string(cut) + " and " +
                               std::to_string(second));
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

TEST(ConsoleStore, BlocksHoldLatin1AndWiderTextExactlyAcrossTheirEdges)
{
    constexpr qint64 kBlock = ConsoleStore::kBlockUnits;
    // Characters that Latin-1 cannot hold, on and around block edges; a
    // surrogate pair split by an edge.
    QString text;
    for (int i = 0; text.size() < 3 * kBlock + 500; ++i)
        text += QStringLiteral("line %1: probe ok\r\r\n").arg(i);
    text[kBlock - 1] = QChar(0x20ac);
    text[kBlock] = QChar(0x3b1);
    text[2 * kBlock - 1] = QChar(0xd83d);
    text[2 * kBlock] = QChar(0xde00);
    text[3 * kBlock + 10] = QChar(0xe9);  // Latin-1: its block stays narrow

    for (const qint64 chunk : {qint64(1) << 20, kBlock, kBlock - 1, kBlock + 1, qint64(4093)}) {
        SCOPED_TRACE(chunk);
        ConsoleStore store;
        for (qint64 at = 0; at < text.size(); at += chunk)
            store.append(QStringView(text).mid(at, chunk));
        EXPECT_EQ(store.text(), text);
        for (const qint64 edge : {kBlock, 2 * kBlock, 3 * kBlock}) {
            EXPECT_EQ(store.mid(edge - 3, 6), text.mid(edge - 3, 6)) << edge;
            EXPECT_TRUE(store.contains(text.mid(edge - 7, 14))) << edge;
        }
        const QString shown = Reference{text}.shown();
        EXPECT_EQ(store.shownText(kBlock - 100, 2 * kBlock + 100),
                  shown.mid(kBlock - 100, kBlock + 200));
        EXPECT_FALSE(store.contains(QStringLiteral("not in the log")));
    }
}

TEST(ConsoleStore, FindsTextAcrossItsSearchWindows)
{
    // contains() reads in windows of a MB; a needle over a window's edge is found.
    QString text(3 << 20, QLatin1Char('.'));
    const QString needle = QStringLiteral("InfoUsoConsole text");
    for (const qsizetype at : {qsizetype(0), qsizetype(1 << 20) - 5, qsizetype(2 << 20) - 1,
                               text.size() - needle.size()}) {
        QString withNeedle = text;
        withNeedle.replace(at, needle.size(), needle);
        ConsoleStore store;
        store.append(withNeedle);
        EXPECT_TRUE(store.contains(needle)) << at;
    }
    ConsoleStore without;
    without.append(text);
    EXPECT_FALSE(without.contains(needle));
    EXPECT_TRUE(without.contains(QString()));
}

TEST(ConsoleStore, KnowsItsLongestLineAsLinesComeAndGrow)
{
    ConsoleStore store;
    EXPECT_EQ(store.longestLine(), 0);
    store.append(QStringLiteral("abc\r\r\nabcdef\r\r\nxyzuvw\r\n"));
    EXPECT_EQ(store.longestLine(), 1);  // the first of equals; CRs do not count
    store.append(QStringLiteral("a\r\r\r\r\r\r\r\r\r\rb"));
    EXPECT_EQ(store.longestLine(), 1);
    store.append(QStringLiteral("cdefgh"));  // the unfinished last line grows past it
    EXPECT_EQ(store.longestLine(), 3);
    store.clear();
    EXPECT_EQ(store.longestLine(), 0);
    EXPECT_EQ(store.lineCount(), 1);
    EXPECT_EQ(store.size(), 0);
    store.append(QStringLiteral("x\r\ny"));
    expectSame(store, Reference{QStringLiteral("x\r\ny")}, "after clear");
}

}  // namespace
}  // namespace qv
