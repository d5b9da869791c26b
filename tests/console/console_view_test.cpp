// The console's model keeps the exact text; its view draws every kind of line
// end as one break, wherever the chunks were cut.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "capture/ConsoleText.h"
#include "console/ConsoleView.h"

namespace qv {
namespace {

// Each call gets a fresh model and view, and the view is built before any chunk is appended. It
// therefore has to follow the appends chunk by chunk, and a line end split across two chunks is
// drawn right only if the view carries over what ended the previous chunk.
QString shownAfter(const QStringList& chunks)
{
    ConsoleText model;
    ConsoleView view(model);
    for (const QString& chunk : chunks) model.append(chunk);
    return view.toPlainText();
}

TEST(ConsoleView, DrawsOneBreakPerLineEnd)
{
    // Each case lists the chunks appended in order and the text the view must show. In "empty
    // lines" each CR CR LF run counts as one break, so two runs leave one empty line between a and
    // b.
    const struct {
        const char* name;
        QStringList chunks;
        QString shown;
    } cases[] = {
        {"CR LF", {QStringLiteral("a\r\nb")}, QStringLiteral("a\nb")},
        {"CR CR LF", {QStringLiteral("a\r\r\nb")}, QStringLiteral("a\nb")},
        {"lone CR", {QStringLiteral("a\rb")}, QStringLiteral("a\nb")},
        {"LF CR", {QStringLiteral("a\n\rb")}, QStringLiteral("a\nb")},
        {"LF ends a chunk, CR starts the next",
         {QStringLiteral("a\n"), QStringLiteral("\rb")},
         QStringLiteral("a\nb")},
        {"lone LF", {QStringLiteral("a\nb")}, QStringLiteral("a\nb")},
        {"CR ends a chunk, LF starts the next",
         {QStringLiteral("a\r"), QStringLiteral("\nb")},
         QStringLiteral("a\nb")},
        {"CR CR ends a chunk, LF starts the next",
         {QStringLiteral("a\r\r"), QStringLiteral("\nb")},
         QStringLiteral("a\nb")},
        {"empty lines", {QStringLiteral("a\r\r\n\r\r\nb")}, QStringLiteral("a\n\nb")},
    };
    for (const auto& c : cases) EXPECT_EQ(shownAfter(c.chunks), c.shown) << c.name;
}

TEST(ConsoleView, WhereChunksAreCutDoesNotMatter)
{
    const QString text = QStringLiteral("boot\r\r\nrom\r\n\r\nx\ry\r\r\r\nz\n");
    const QString whole = shownAfter({text});
    // Every first cut from 0 to the end is tried, with a second cut at every third position after
    // it. Equal cuts, or a cut at either end, give an empty chunk, which must change nothing.
    for (int cut = 0; cut <= text.size(); ++cut) {
        for (int second = cut; second <= text.size(); second += 3) {
            EXPECT_EQ(shownAfter({text.left(cut), text.mid(cut, second - cut), text.mid(second)}),
                      whole)
                << "cut at " << cut << " and " << second;
        }
    }
}

TEST(ConsoleView, FollowsAReplacedTextAndKeepsTheCaretAtTheEndAfterAppends)
{
    ConsoleText model;
    ConsoleView view(model);
    model.setText(QStringLiteral("usage\r\ntext"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("usage\ntext"));
    model.append(QStringLiteral("\r\nmore"));
    // Once more text is appended, the caret sits after the last shown character.
    EXPECT_EQ(view.caretPosition(), view.toPlainText().size());
    model.clear();
    EXPECT_EQ(view.toPlainText(), QString());
}

TEST(ConsoleText, KeepsTheExactTextAndReportsOnlyWhatIsNew)
{
    ConsoleText model;
    QSignalSpy appended(&model, &ConsoleText::textAppended);
    model.setText(QStringLiteral("a\r"));
    model.append(QStringLiteral("\r\n"));
    model.append(QString());  // nothing to report
    EXPECT_EQ(model.text(), QStringLiteral("a\r\r\n"));
    EXPECT_EQ(model.store().lineCount(), 2);
    // Of the three calls only the non-empty append is reported: neither setText nor the empty
    // append adds to the spy.
    EXPECT_EQ(appended.count(), 1);
}

}  // namespace
}  // namespace qv
