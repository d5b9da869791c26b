// The console's store: lines and shown text derived from the device's bytes
// through the line index, whatever the blocks' size and wherever reads were cut.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "capture/ConsoleStore.h"
#include "capture/DeviceTextDecoder.h"

namespace qv {
namespace {

// The lines a reader must see in `bytes`: the streaming decoder's text split at
// every line end form (CR... LF, LF CR..., LF, CR...).
QStringList referenceLines(const QByteArray& bytes)
{
    DeviceTextDecoder decoder;
    QString text = decoder.decode(bytes);
    decoder.finish(text);
    static const QRegularExpression lineEnd(QStringLiteral("\\r+\\n|\\n\\r*|\\r+"));
    return text.split(lineEnd);
}

// Bytes kept the way a capture keeps them: blocks of `blockBytes`.
struct Blocks {
    explicit Blocks(qint64 size) : blockBytes(size) { store.setBlocks(&blocks, blockBytes); }
    void append(const QByteArray& more)
    {
        for (const char b : more) {
            if (blocks.isEmpty() || blocks.last().size() == blockBytes) blocks.append(QByteArray());
            blocks.last().append(b);
        }
        total += more.size();
        store.showUpTo(total, false);
    }
    qint64 blockBytes;
    qint64 total = 0;
    QList<QByteArray> blocks;
    ConsoleStore store;
};

// Every fact the store gives, checked against the reference lines.
void expectLines(const ConsoleStore& store, const QStringList& lines, const std::string& where)
{
    SCOPED_TRACE(where);
    const QString shown = lines.join(QLatin1Char('\n'));
    ASSERT_EQ(store.lineCount(), lines.size());
    ASSERT_EQ(store.shownSize(), shown.size());
    EXPECT_EQ(store.shownText(0, store.shownSize()), shown);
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
    for (qint64 from = 0; from <= shown.size(); ++from)
        EXPECT_EQ(store.shownText(from, shown.size()), shown.mid(from)) << "from " << from;
}

// The devices' line ends: every one gives the same console lines. (A run of CRs
// is one break, so a device that ends lines with CR alone shows no empty line.)
TEST(ConsoleStore, EveryDevicesLineEndGivesTheSameLines)
{
    for (const char* end : {"\n", "\r\n", "\r", "\r\r\n", "\n\r"}) {
        const QByteArray e(end);
        QStringList lines = {QStringLiteral("boot"), QStringLiteral("SMC PANIC"), QString(),
                             QStringLiteral("halt"), QString()};
        if (e == "\r") lines.removeAt(2);
        const QByteArray bytes = "boot" + e + "SMC PANIC" + e + e + "halt" + e;
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            Blocks b(3);
            b.append(bytes.left(cut));
            b.append(bytes.mid(cut));
            expectLines(b.store, lines,
                        QByteArray(end).toPercentEncoding().toStdString() + " cut at " +
                            std::to_string(cut));
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(ConsoleStore, LinesAndShownTextDoNotDependOnBlocksOrCuts)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"mixed line ends", "a\nb\r\nc\rd\r\r\ne\n\rf\n\n\r\ng"},
        {"progress with lone CRs", "50%\r60%\r\r70%\r\n"},
        {"empty lines and CR runs", "\r\n\r\r\r\n\nx\r"},
        {"UTF-8 between breaks",
         "temp 41.5\xc2\xb0"
         "C\r\n\xe2\x82\xac 3\r\r\n\xf0\x9f\x98\x80\n"},
        {"invalid bytes and a cut sequence", "a\xe2\x82\nb\xff\xc3(\r\nz\xe2\x82"},
        {"control characters", QByteArray("a\0b\x07\r\r\n\x1b[0m", 11)},
    };
    for (const auto& c : cases) {
        for (const qint64 blockBytes : {qint64(1), qint64(2), qint64(5), qint64(1) << 20}) {
            for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
                Blocks b(blockBytes);
                b.append(c.bytes.left(cut));
                b.append(c.bytes.mid(cut));
                b.store.showUpTo(b.total, true);
                expectLines(b.store, referenceLines(c.bytes),
                            std::string(c.name) + " in blocks of " + std::to_string(blockBytes) +
                                " cut at " + std::to_string(cut));
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

TEST(ConsoleStore, ACharacterCutAtTheEndWaitsUntilItIsCompleteOrTheEnd)
{
    Blocks b(4);
    b.append("temp 41\xc2");
    EXPECT_EQ(b.store.lineText(0), QStringLiteral("temp 41"));
    b.append("\xb0");
    EXPECT_EQ(b.store.lineText(0), QStringLiteral("temp 41\u00b0"));
    b.append("\xe2");
    b.store.showUpTo(b.total, true);  // the end: the cut byte shows alone, for good
    b.append("\x82\xac");
    EXPECT_EQ(b.store.lineText(0), QStringLiteral("temp 41\u00b0\u00e2\u201a\u00ac"));
    EXPECT_EQ(b.store.lineShownLength(0), 11);
}

TEST(ConsoleStore, KnowsItsLongestLineAsLinesComeAndGrow)
{
    Blocks b(16);
    EXPECT_EQ(b.store.longestLine(), 0);
    b.append("abc\r\r\nabcdef\r\nxyzuvw\n");
    EXPECT_EQ(b.store.longestLine(), 1);  // the first of equals; line ends do not count
    b.append("a\xc2\xb0");
    EXPECT_EQ(b.store.longestLine(), 1);
    b.append("cdefgh");  // the unfinished last line grows past it
    EXPECT_EQ(b.store.longestLine(), 3);
    b.store.clear();
    EXPECT_EQ(b.store.longestLine(), 0);
    EXPECT_EQ(b.store.lineCount(), 1);
    EXPECT_EQ(b.store.shownSize(), 0);
}

TEST(ConsoleStore, ManyLinesAcrossIndexSegments)
{
    // More lines than one segment of the index holds, one of them long.
    Blocks b(1 << 16);
    QByteArray bytes;
    QStringList lines;
    for (int i = 0; i < 40000; ++i) {
        const QByteArray line = i == 20000 ? QByteArray(100000, 'x') : QByteArray::number(i);
        bytes += line + "\r\n";
        lines.append(QString::fromLatin1(line));
    }
    lines.append(QString());
    b.append(bytes);
    ASSERT_EQ(b.store.lineCount(), lines.size());
    qint64 start = 0;
    for (qint64 line = 0; line < b.store.lineCount(); ++line) {
        ASSERT_EQ(b.store.lineShownStart(line), start) << line;
        ASSERT_EQ(b.store.lineAt(start), line);
        ASSERT_EQ(b.store.lineAt(start + lines.at(line).size()), line);
        start += lines.at(line).size() + 1;
    }
    EXPECT_EQ(b.store.lineText(39999), QStringLiteral("39999"));
    EXPECT_EQ(b.store.lineText(20000, 99998), QStringLiteral("xx"));
    EXPECT_EQ(b.store.longestLine(), 20000);
}

}  // namespace
}  // namespace qv
