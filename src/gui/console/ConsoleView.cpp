/*
 * Draws the console's shown text as a read-only view that scrolls and selects, and that holds
 * captures far larger than a text box can. Lines are fetched from the model's store when needed.
 * Short lines whose characters each have one glyph in the font are drawn as a direct glyph run.
 * Other lines go through QTextLayout, in pieces of fixed length whose pixel starts are cached for
 * each long line. The view owns its two scroll bars, because line counts and pixel widths exceed
 * an int, and maps them onto qint64 positions. Caret, anchor and a follow flag track the end of a
 * growing capture. Large clipboard copies are decoded on a thread, and caret moves also drive the
 * find and accessibility events.
 */
#include "console/ConsoleView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QThread>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "capture/ConsoleText.h"
#include "capture/ShownTextCopy.h"
#include "console/ConsoleSearch.h"
#include "console/ConsoleViewAccessible.h"
#include "console/FindBar.h"

namespace qv {

namespace {

// Accessibility events carry the text they report; a larger change is
// reported without it (readers ask for the text they want).
constexpr qint64 kAccessibleEventText = qint64(1) << 20;
// Lines are laid out on one line of this width: no wrapping.
constexpr qreal kNoWrapWidth = 4.0e6;
// Pixel widths beyond this are not scrolled to.
constexpr qreal kMaxContentWidth = 1.0e15;
// Pixels this far off screen are as good as any farther.
constexpr int kFarOff = 1 << 29;
// The most steps the horizontal bar is given.
constexpr qint64 kMaxBarSteps = 1'000'000'000;
// Reading around a position for word moves stays within this many characters.
constexpr qint64 kWordWindow = 4096;
// Long lines whose piece starts are kept; more than this and all are forgotten.
constexpr int kRememberedLongLines = 1024;

// Saturates to the range of an int, as a QScrollBar or an accessibility event takes it: negatives
// become 0, and 3e9 becomes 2147483647.
int toInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

// Letters, digits and the underscore count as word characters, both for word moves and for
// double-click selection.
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Pairs the move binding and the select binding of one caret move; what holds the Move value that
// it is cast to.
struct KeyMove {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    int what;
};

}  // namespace

// The text source starts as the identity, so keys show as they are until setTextSource supplies
// real texts.
ConsoleView::ConsoleView(const ConsoleText& model, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_model(model),
      m_vbar(new QScrollBar(Qt::Vertical, this)),
      m_hbar(new QScrollBar(Qt::Horizontal, this)),
      m_corner(new QWidget(this)),
      m_newLinesMark(new QToolButton(this)),
      m_search(new ConsoleSearch(model, this)),
      m_textFor([](const QString& key) { return key; })
{
    installConsoleViewAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // Input methods are off: the view takes no typed text, and inputMethodEvent ignores anything
    // that arrives.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    setAcceptDrops(false);
    // The view's own bars: a line count for the vertical one is wider than an int holds.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_vbar->setObjectName(QStringLiteral("consoleLines"));
    m_hbar->setObjectName(QStringLiteral("consoleColumns"));
    m_hbar->setSingleStep(20);
    m_corner->setAutoFillBackground(true);
    m_corner->setBackgroundRole(QPalette::Window);
    // Every change of the bar's value, whether from code or from the user, comes to setTopLine,
    // which does nothing for the line it already shows.
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int line) { setTopLine(line); });
    // Only the user's scrolling (wheel, bar, keys on the bar) decides following.
    connect(m_vbar, &QScrollBar::actionTriggered, this, &ConsoleView::userScrolled);
    m_newLinesMark->setObjectName(QStringLiteral("newLinesBelow"));
    m_newLinesMark->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_newLinesMark->setCursor(Qt::PointingHandCursor);
    m_newLinesMark->setFocusPolicy(Qt::NoFocus);
    m_newLinesMark->setStyleSheet(
        QStringLiteral("QToolButton { background: #f2c94c; color: #111; border: 1px solid #8a6d00;"
                       " border-radius: 9px; padding: 2px 10px; font-weight: bold; }"
                       "QToolButton:hover { background: #ffd95e; }"));
    m_newLinesMark->hide();
    connect(m_newLinesMark, &QToolButton::clicked, this, &ConsoleView::followEnd);
    // Any change in the matches repaints the viewport, so the highlights keep up with the search.
    connect(m_search, &ConsoleSearch::changed, viewport(), qOverload<>(&QWidget::update));
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int step) {
        // A step stands for m_pixelsPerStep pixels: step 7, at 3 pixels a step, asks for left 21.
        if (!m_settingLeft) setLeft(qint64(step) * m_pixelsPerStep);
    });
    connect(&model, &ConsoleText::textReplaced, this, &ConsoleView::showReplaced);
    connect(&model, &ConsoleText::textAppended, this, &ConsoleView::showAppended);
    // The order matters: texts and font metrics are set before the bars are first laid out, and
    // before showReplaced reads the model.
    setTextSource(nullptr);
    fontChanged();
    layoutScrollBars();
    showReplaced();
}

// Joins any copy thread before the members go away, since that thread's lambda captures this.
ConsoleView::~ConsoleView() { stopCopying(); }

QString ConsoleView::toPlainText() const
{
    // Builds the whole shown text as one string; showReplaced calls it only when that text is at
    // most kAccessibleEventText characters.
    const ConsoleStore& store = m_model.store();
    return store.shownText(0, store.shownSize());
}

// ---- following the model ------------------------------------------------------------------

void ConsoleView::setTextSource(TextFor textFor)
{
    // A null source keeps the current one, so a call with nullptr only applies the texts again to
    // the mark and the find bar.
    if (textFor) m_textFor = std::move(textFor);
    m_newLinesMark->setText(QStringLiteral("▼ ") + m_textFor(QStringLiteral("NovasLinhas")));
    m_newLinesMark->setAccessibleName(m_textFor(QStringLiteral("NovasLinhas")));
    m_newLinesMark->adjustSize();
    if (m_findBar) m_findBar->applyTexts();
    placeOverlays();
}

void ConsoleView::followEnd()
{
    // Set before the caret moves, so the view follows even when a selection keeps the caret where
    // it is.
    m_following = true;
    m_newLinesMark->hide();
    if (!hasSelection()) {
        setCaretPosition(m_shownSize);  // comes back to updateFollowing: still following
    }
    // Scrolled last, so the bottom of the text is what shows, wherever ensureVisible put the view
    // for the caret.
    setTopLine(m_vbar->maximum());
}

void ConsoleView::userScrolled()
{
    // The bar's new place is known before its value changes.
    m_following = m_vbar->sliderPosition() >= m_vbar->maximum();
    if (m_following) m_newLinesMark->hide();
}

void ConsoleView::updateFollowing()
{
    // The caret moved by the user (keys, mouse, find): at the very end with
    // nothing selected the view follows, anywhere else it stays.
    m_following = !hasSelection() && m_caret == m_shownSize && !m_dragging;
    if (m_following) m_newLinesMark->hide();
}

void ConsoleView::placeOverlays()
{
    const QRect area = viewport()->geometry();
    const QSize mark = m_newLinesMark->sizeHint();
    // The +1 turns QRect's inclusive right and bottom into edge coordinates: the mark sits 12
    // pixels in from the right and 6 up from the bottom.
    m_newLinesMark->setGeometry(area.right() - mark.width() - 12 + 1,
                                area.bottom() - mark.height() - 6 + 1, mark.width(), mark.height());
    m_newLinesMark->raise();
    if (m_findBar && m_findBar->isVisible()) {
        // On a narrow view the find bar is made narrower to keep 4-pixel margins, and its width
        // never goes below 0.
        const int width = std::min(m_findBar->sizeHint().width(), std::max(0, area.width() - 8));
        m_findBar->setGeometry(area.right() - width - 4 + 1, area.top() + 4, width,
                               m_findBar->sizeHint().height());
    }
}

void ConsoleView::openFind()
{
    // Created on first use only; later calls open the same bar again.
    if (!m_findBar) m_findBar = new FindBar(*this, *m_search, m_textFor);
    m_findBar->open();
    placeOverlays();
}

void ConsoleView::showReplaced()
{
    // The old caret and anchor are kept so that caretMoved can report the jump to 0.
    const qint64 oldShown = m_shownSize;
    const qint64 oldCaret = m_caret;
    const qint64 oldAnchor = m_anchor;
    m_shownSize = m_model.store().shownSize();
    // All measurement caches are dropped, since replaced text makes every cached line width and
    // piece start stale.
    m_pieceStarts.clear();
    m_measuredLongest = -1;
    m_widestSeen = 0;
    m_caret = m_anchor = 0;
    m_desiredX = -1;
    m_following = true;
    m_newLinesMark->hide();
    updateScrollBars();
    setTopLine(0);
    setLeft(0);
    viewport()->update();
    // Nothing is reported when the text was empty both before and after.
    if (QAccessible::isActive() && (oldShown > 0 || m_shownSize > 0)) {
        // As Qt's text boxes do, the removed text is told as spaces of its length.
        const QString removed =
            oldShown <= kAccessibleEventText ? QString(oldShown, QLatin1Char(' ')) : QString();
        const QString inserted = m_shownSize <= kAccessibleEventText ? toPlainText() : QString();
        QAccessibleTextUpdateEvent update(this, 0, removed, inserted);
        QAccessible::updateAccessibility(&update);
    }
    caretMoved(oldCaret, oldAnchor);
}

void ConsoleView::showAppended()
{
    const ConsoleStore& store = m_model.store();
    const qint64 oldShown = m_shownSize;
    const qint64 oldCaret = m_caret;
    const qint64 oldAnchor = m_anchor;
    m_shownSize = store.shownSize();
    updateScrollBars();
    // When following, the view scrolls to the bottom. When not following, the mark appears only if
    // there are lines below the last visible one.
    if (m_following) {
        // The caret goes to the end, as the console always did, unless text is
        // selected: the selection stays while the view scrolls on.
        if (!hasSelection()) {
            m_caret = m_anchor = m_shownSize;
            m_desiredX = -1;
            ensureVisible(m_caret);
        }
        setTopLine(m_vbar->maximum());
    } else if (store.lineCount() > m_topLine + visibleLineCount()) {
        m_newLinesMark->show();
        m_newLinesMark->raise();
    }
    viewport()->update();
    if (QAccessible::isActive() && m_shownSize > oldShown &&
        m_shownSize - oldShown <= kAccessibleEventText) {
        QAccessibleTextInsertEvent inserted(this, toInt(oldShown),
                                            store.shownText(oldShown, m_shownSize));
        QAccessible::updateAccessibility(&inserted);
    }
    // Restarted so the caret shows solid right after text arrives, not partway through a blink.
    restartBlink();
    caretMoved(oldCaret, oldAnchor);
}

void ConsoleView::fontChanged()
{
    const QFontMetricsF metrics(font(), viewport());
    // The line height is rounded up to whole pixels and kept at 1 or more, since it is used as a
    // divisor throughout.
    m_lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    m_spaceWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    // The advance widths of the first 256 code points feed advanceWidth, which sums them to place
    // pieces without laying out any text.
    for (int c = 0; c < 256; ++c) m_advances[std::size_t(c)] = metrics.horizontalAdvance(QChar(c));
    // Tab is given QTextOption's default tab stop distance instead of the font's advance for that
    // character.
    m_advances[std::size_t('\t')] = QTextOption().tabStopDistance();

    // The glyphs of the printable Latin-1 characters in the font that draws them.
    m_rawFont = QRawFont::fromFont(font());
    m_plainGlyphs.fill(0);
    for (int c = 0x20; c < 256; ++c) {
        // Characters below 0x20, from 0x7f to 0x9f, and the soft hyphen keep glyph 0, as does
        // everything when the raw font is invalid; isPlain then rejects any line that holds them.
        if ((c >= 0x7f && c < 0xa0) || c == 0xad || !m_rawFont.isValid()) continue;
        const QList<quint32> glyph = m_rawFont.glyphIndexesForString(QString(QChar(c)));
        // A character the font does not map to exactly one real glyph keeps glyph 0, so its line
        // goes through QTextLayout.
        if (glyph.size() != 1 || glyph.at(0) == 0) continue;
        m_plainGlyphs[std::size_t(c)] = glyph.at(0);
        m_plainAdvances[std::size_t(c)] = m_rawFont.advancesForGlyphIndexes(glyph).value(0).x();
    }
    // The baseline where QTextLayout puts it, so both kinds of line sit alike.
    QTextLayout sample(QStringLiteral("x"), font(), viewport());
    sample.beginLayout();
    QTextLine row = sample.createLine();
    row.setLeadingIncluded(true);
    sample.endLayout();
    // Falls back to the font's ascent if the layout made no line.
    m_baseline =
        row.isValid() ? row.ascent() + std::max<qreal>(0, row.leading()) : metrics.ascent();

    // Widths measured with the old font no longer hold, so the caches are reset as in
    // showReplaced.
    m_pieceStarts.clear();
    m_measuredLongest = -1;
    m_widestSeen = 0;
    updateScrollBars();
    viewport()->update();
}

// ---- scrolling ----------------------------------------------------------------------------

int ConsoleView::visibleLineCount() const
{
    // Partial lines at the bottom do not count, and the result never falls below 1, so a page move
    // always moves.
    return std::max(1, (viewport()->height() - kMargin) / m_lineHeight);
}

void ConsoleView::layoutScrollBars()
{
    const int barWidth = m_vbar->sizeHint().width();
    const int barHeight = m_hbar->sizeHint().height();
    // The viewport is shrunk by the size of the bars, and the bars are placed in the freed margin;
    // the corner widget fills the square where they meet.
    setViewportMargins(0, 0, barWidth, barHeight);
    const QRect inside = contentsRect();
    m_vbar->setGeometry(inside.right() - barWidth + 1, inside.top(), barWidth,
                        inside.height() - barHeight);
    m_hbar->setGeometry(inside.left(), inside.bottom() - barHeight + 1, inside.width() - barWidth,
                        barHeight);
    m_corner->setGeometry(inside.right() - barWidth + 1, inside.bottom() - barHeight + 1, barWidth,
                          barHeight);
}

void ConsoleView::updateScrollBars()
{
    const int visible = visibleLineCount();
    // The highest top line is the line count minus the visible lines, held at 0 or above and
    // within an int by toInt: 100 lines with 30 visible give 70.
    m_vbar->setRange(0, toInt(m_model.store().lineCount() - visible));
    m_vbar->setPageStep(visible);
    const int width = viewport()->width();
    // A line too wide for the bar's int steps is scrolled several pixels a step.
    m_leftRange = std::max<qint64>(0, contentWidth() - width);
    // A range of 999,999,999 pixels gives 1 pixel a step. A range of 2,500,000,000 gives 3, or
    // 833,333,333 steps, so the step count stays near kMaxBarSteps.
    m_pixelsPerStep = m_leftRange / kMaxBarSteps + 1;
    m_hbar->setRange(0, toInt(m_leftRange / m_pixelsPerStep));
    // Page and single steps are scaled the same way and are never below one step.
    m_hbar->setPageStep(toInt(std::max<qint64>(1, width / m_pixelsPerStep)));
    m_hbar->setSingleStep(toInt(std::max<qint64>(1, 20 / m_pixelsPerStep)));
}

void ConsoleView::setTopLine(qint64 line)
{
    // The bar's maximum bounds the top line, so once there are more lines than fit, the last page
    // is always full.
    line = std::clamp<qint64>(line, 0, m_vbar->maximum());
    if (m_vbar->value() != line) m_vbar->setValue(toInt(line));  // comes back here
    // The call that re-enters from the bar has already stored the line, so this check makes the
    // outer call do nothing more.
    if (line == m_topLine) return;
    m_topLine = line;
    viewport()->update();
}

void ConsoleView::setLeft(qint64 left)
{
    // Clamped to the range last worked out by updateScrollBars, which ensureVisible and noteWidth
    // widen as wider lines are found.
    left = std::clamp<qint64>(left, 0, m_leftRange);
    const int step = toInt(left / m_pixelsPerStep);
    // The bar's value stands for a range of pixels: set it only when it moves, so
    // that its signal does not round `left` back.
    if (m_hbar->value() != step) {
        m_settingLeft = true;
        m_hbar->setValue(step);
        m_settingLeft = false;
    }
    if (left == m_left) return;
    m_left = left;
    viewport()->update();
}

void ConsoleView::scrollToLine(qint64 line) { setTopLine(line); }

void ConsoleView::setMarkedLines(const QSet<qint64>& lines)
{
    // Marked lines are line numbers in the store; paintEvent draws each one as a band.
    m_markedLines = lines;
    viewport()->update();
}

void ConsoleView::addMarkedLines(const QList<qint64>& lines)
{
    for (const qint64 line : lines) m_markedLines.insert(line);
    viewport()->update();
}

void ConsoleView::showMarkedLine(qint64 line)
{
    m_currentMark = line;
    setTopLine(std::max<qint64>(0, line - visibleLineCount() / 2));
    viewport()->update();
}

void ConsoleView::ensureVisible(qint64 position)
{
    const ConsoleStore& store = m_model.store();
    position = std::clamp<qint64>(position, 0, m_shownSize);
    const qint64 line = store.lineAt(position);
    const int visible = visibleLineCount();
    // Scrolls as little as needed: a line above the view becomes the top line, and one below it
    // becomes the bottom line.
    if (line < m_topLine)
        setTopLine(line);
    else if (line >= m_topLine + visible)
        setTopLine(line - visible + 1);

    // As QPlainTextEdit: a caret out of sight sideways comes to the middle.
    const qreal x = columnX(line, position - store.lineShownStart(line));
    // A caret on a line wider than any measured so far widens the scroll range before the view
    // moves there.
    if (x > m_widestSeen) {
        m_widestSeen = x;
        updateScrollBars();
    }
    const int width = viewport()->width();
    const qint64 at = qint64(std::floor(kMargin + x));
    // at + 1 > m_left + width means the caret's pixel column lies past the right edge.
    if (at < m_left || at + 1 > m_left + width) setLeft(at - width / 2);
}

void ConsoleView::scrollContentsBy(int, int)
{
    // The base class's own bars are off; the view's bars call setTopLine/setLeft.
}

int ConsoleView::lineY(qint64 line) const
{
    // y can run far beyond an int for lines millions away; clamping it to ±kFarOff keeps it within
    // an int while it stays well off screen.
    const qint64 y = topOffset() + (line - m_topLine) * m_lineHeight;
    return static_cast<int>(std::clamp<qint64>(y, -qint64(kFarOff), qint64(kFarOff)));
}

qint64 ConsoleView::contentWidth() const
{
    const ConsoleStore& store = m_model.store();
    const qint64 longest = store.longestLine();
    const qint64 length = store.lineShownLength(longest);
    // The longest line is measured again only when its index or its length changed, because
    // lineWidth may have to measure a whole long line.
    if (longest != m_measuredLongest || length != m_measuredLength) {
        m_longestWidth = lineWidth(longest);
        m_measuredLongest = longest;
        m_measuredLength = length;
    }
    // A line of hundreds of MB, zoomed in, is wider than an int counts.
    const qreal widest = std::min<qreal>(std::max(m_longestWidth, m_widestSeen), kMaxContentWidth);
    // Both margins and one more pixel are added to the width, rounded up.
    return qint64(std::ceil(widest)) + 2 * kMargin + 1;
}

void ConsoleView::noteWidth(qreal width)
{
    // Only growth matters: widths never shrink until a replace or a font change resets
    // m_widestSeen.
    if (width <= m_widestSeen) return;
    m_widestSeen = width;
    // Painting found a line wider than known: widen the range once painting is over.
    if (contentWidth() - viewport()->width() > m_leftRange)
        QMetaObject::invokeMethod(this, &ConsoleView::updateScrollBars, Qt::QueuedConnection);
}

// ---- laying out lines ---------------------------------------------------------------------

ConsoleView::Piece ConsoleView::layoutPiece(qint64 line, qint64 index) const
{
    Piece piece;
    // Pieces are kPieceLength characters long. Piece 0 starts at x 0 without any starts being
    // worked out; other pieces take their x from the running sums in pieceStarts.
    piece.from = index * kPieceLength;
    piece.x = index == 0 ? 0 : pieceStarts(line)[std::size_t(index)];
    piece.layout = std::make_unique<QTextLayout>(
        m_model.store().lineText(line, piece.from, kPieceLength), font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    piece.layout->setTextOption(option);
    piece.layout->beginLayout();
    QTextLine row = piece.layout->createLine();
    if (row.isValid()) {
        row.setLeadingIncluded(true);
        // A huge line width, together with NoWrap, keeps the piece on one row; the position pins
        // it to the layout's origin.
        row.setLineWidth(kNoWrapWidth);
        row.setPosition(QPointF(0, 0));
    }
    piece.layout->endLayout();
    return piece;
}

ConsoleView::Piece ConsoleView::pieceAt(qint64 line, qint64 column) const
{
    const qint64 length = m_model.store().lineShownLength(line);
    // A short line is one piece. A longer one uses the piece that holds the column, clamped so
    // that the column at the line's end falls in the last piece: with length 2·kPieceLength, that
    // column is in piece 1.
    if (length <= kPieceLength) return layoutPiece(line, 0);
    const qint64 pieces = (length + kPieceLength - 1) / kPieceLength;
    return layoutPiece(line, std::clamp<qint64>(column / kPieceLength, 0, pieces - 1));
}

const std::vector<qreal>& ConsoleView::pieceStarts(qint64 line) const
{
    const ConsoleStore& store = m_model.store();
    const qint64 length = store.lineShownLength(line);
    // When more than kRememberedLongLines lines are cached and this line is new, the whole cache
    // is dropped instead of a single entry.
    if (m_pieceStarts.size() > kRememberedLongLines && !m_pieceStarts.contains(line))
        m_pieceStarts.clear();
    auto& [measured, starts] = m_pieceStarts[line];
    // measured == length means the line has not grown since it was measured, so the cached sums
    // still hold.
    if (!starts.empty() && measured == length) return starts;
    // Pieces that were whole when last measured have not changed (lines only grow).
    const qint64 pieces = std::max<qint64>(1, (length + kPieceLength - 1) / kPieceLength);
    // For example, a line measured at 2.5 pieces that is now 4 pieces long gives keep = 2: entries
    // 0 to 2 stay, and pieces 2 and 3 are summed again.
    const qint64 keep = starts.empty() ? 0 : std::min(measured / kPieceLength, pieces);
    starts.resize(std::size_t(keep + 1));
    starts[0] = 0;
    for (qint64 k = keep; k < pieces; ++k) {
        const QString text = store.lineText(line, k * kPieceLength, kPieceLength);
        // starts holds one entry more than there are pieces; its last entry is the full line
        // width, which lineWidth returns.
        starts.push_back(starts.back() + advanceWidth(text));
    }
    measured = length;
    return starts;
}

qreal ConsoleView::advanceWidth(QStringView text) const
{
    // Sums of advances: enough to place the pieces of a long line, and cheap.
    qreal width = 0;
    std::unique_ptr<QFontMetricsF> wide;
    for (const QChar c : text) {
        // Latin-1 characters use the table filled by fontChanged; a QFontMetricsF is built only if
        // a character outside it turns up.
        if (c.unicode() < 256) {
            width += m_advances[c.unicode()];
        } else {
            if (!wide) wide = std::make_unique<QFontMetricsF>(font(), viewport());
            width += wide->horizontalAdvance(c);
        }
    }
    return width;
}

bool ConsoleView::isPlain(QStringView text) const
{
    for (const QChar c : text) {
        // A line is plain when every character has a single glyph in the raw font, so it can be
        // drawn without QTextLayout.
        if (c.unicode() > 0xff || m_plainGlyphs[c.unicode()] == 0) return false;
    }
    return true;
}

qreal ConsoleView::plainX(QStringView text, qint64 column) const
{
    qreal x = 0;
    // No kerning or shaping is applied: the x of a column is the sum of the advances of the
    // characters before it.
    for (qint64 i = 0; i < column; ++i) x += m_plainAdvances[text[i].unicode()];
    return x;
}

void ConsoleView::drawPlain(QPainter& painter, QStringView text, qreal left, int y,
                            qint64 selectedFrom, qint64 selectedTo, qreal seenFrom,
                            qreal seenTo) const
{
    // Only the glyphs within sight.
    const qsizetype n = text.size();
    qsizetype first = 0;
    qreal x = 0;
    // Skips the characters whose right edge lies left of the visible region; x ends up at the left
    // edge of the first glyph drawn.
    while (first < n && x + m_plainAdvances[text[first].unicode()] < seenFrom)
        x += m_plainAdvances[text[first++].unicode()];
    QVarLengthArray<quint32, 256> glyphs;
    QVarLengthArray<QPointF, 256> positions;
    // Stops after the first glyph whose left edge passes the visible right edge.
    for (qsizetype i = first; i < n && x <= seenTo; ++i) {
        const char16_t c = text[i].unicode();
        glyphs.append(m_plainGlyphs[c]);
        positions.append(QPointF(x, 0));
        x += m_plainAdvances[c];
    }
    const qsizetype shown = glyphs.size();
    // The selection is made relative to the first glyph drawn and clamped to the glyphs drawn: a
    // selection from 3 to 10 with first = 5 is highlighted from 0 to 5.
    const qsizetype from = std::clamp<qint64>(selectedFrom - first, 0, shown);
    const qsizetype to = std::clamp<qint64>(selectedTo - first, from, shown);
    const QPointF baseline(left, y + m_baseline);
    auto run = [&](qsizetype a, qsizetype b, const QColor& colour) {
        if (a >= b) return;
        QGlyphRun glyphRun;
        glyphRun.setRawFont(m_rawFont);
        glyphRun.setRawData(glyphs.constData() + a, positions.constData() + a, int(b - a));
        painter.setPen(colour);
        painter.drawGlyphRun(baseline, glyphRun);
    };
    if (from < to) {
        // The highlight ends at the next unselected glyph, or at x, the right edge of the last
        // glyph drawn.
        const qreal end = to < shown ? positions[to].x() : x;
        painter.fillRect(
            QRectF(left + positions[from].x(), y, end - positions[from].x(), m_lineHeight),
            palette().brush(QPalette::Highlight));
    }
    const QColor normal = palette().color(QPalette::Text);
    // Three runs, so that the selected glyphs get the highlighted text colour over the filled
    // band.
    run(0, from, normal);
    run(from, to, palette().color(QPalette::HighlightedText));
    run(to, shown, normal);
}

qreal ConsoleView::columnX(qint64 line, qint64 column) const
{
    const qint64 length = m_model.store().lineShownLength(line);
    column = std::clamp<qint64>(column, 0, length);
    if (length <= kPieceLength) {
        const QString text = m_model.store().lineText(line);
        // A short plain line takes the summed advances; any other line lays out the piece that
        // holds the column.
        if (isPlain(text)) return plainX(text, column);
    }
    const Piece piece = pieceAt(line, column);
    const QTextLine row = piece.layout->lineAt(0);
    // cursorToX counts from the start of the piece, so the piece's x is added to it.
    return piece.x + (row.isValid() ? row.cursorToX(static_cast<int>(column - piece.from)) : 0);
}

qint64 ConsoleView::columnAtX(qint64 line, qreal x) const
{
    const qint64 length = m_model.store().lineShownLength(line);
    if (length <= kPieceLength) {
        const QString text = m_model.store().lineText(line);
        if (isPlain(text)) {
            qreal at = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const qreal width = m_plainAdvances[text[i].unicode()];
                // Rounds to the nearer character edge: a click more than halfway across a
                // character puts the caret after it.
                if (x < at + width / 2) return i;
                at += width;
            }
            return text.size();
        }
    }
    qint64 index = 0;
    if (length > kPieceLength) {
        const std::vector<qreal>& starts = pieceStarts(line);
        // upper_bound over all starts but the last finds the piece that starts at or left of x; an
        // x below 0 gives piece 0, and an x past the end gives the last piece.
        const auto after = std::upper_bound(starts.begin(), starts.end() - 1, x);
        index = std::max<qint64>(0, (after - starts.begin()) - 1);
    }
    const Piece piece = layoutPiece(line, index);
    const QTextLine row = piece.layout->lineAt(0);
    if (!row.isValid()) return 0;
    return piece.from + row.xToCursor(x - piece.x, QTextLine::CursorBetweenCharacters);
}

qreal ConsoleView::lineWidth(qint64 line) const
{
    const qint64 length = m_model.store().lineShownLength(line);
    // A long line uses its last cached start, the full width from the summed advances.
    if (length > kPieceLength) return pieceStarts(line).back();
    const QString text = m_model.store().lineText(line);
    if (isPlain(text)) return plainX(text, text.size());
    const Piece piece = layoutPiece(line, 0);
    const QTextLine row = piece.layout->lineAt(0);
    return row.isValid() ? row.naturalTextWidth() : 0;
}

// ---- drawing ------------------------------------------------------------------------------

void ConsoleView::paintMatches(QPainter& painter, qint64 line, qreal left, int y) const
{
    const std::vector<qint64>& found = m_search->matches();
    const qint64 n = m_search->length();
    // n is the length of the needle; with no matches, or an empty needle, nothing is painted.
    if (found.empty() || n == 0) return;
    const ConsoleStore& store = m_model.store();
    const qint64 start = store.lineShownStart(line);
    const qint64 length = store.lineShownLength(line);
    // A line holding thousands of matches marks those of its first screens only.
    constexpr int kMarkedPerLine = 512;
    static const QColor kMatch(0x8a, 0x6d, 0x00);
    // The matches are sorted, so a binary search finds the first one on this line, and the loop
    // stops at the line's end.
    auto at = std::lower_bound(found.begin(), found.end(), start);
    for (int marked = 0; at != found.end() && *at < start + length && marked < kMarkedPerLine;
         ++at, ++marked) {
        const qint64 from = *at - start;
        // A match that runs past the line's end is cut there.
        const qint64 to = std::min(from + n, length);
        const qreal x = columnX(line, from);
        painter.fillRect(QRectF(left + x, y, columnX(line, to) - x, m_lineHeight), kMatch);
    }
}

void ConsoleView::paintEvent(QPaintEvent* event)
{
    const ConsoleStore& store = m_model.store();
    QPainter painter(viewport());
    const QRect area = event->rect();
    const qint64 lines = store.lineCount();
    // Only the lines the paint rectangle touches are drawn; a rectangle starting above topOffset
    // begins at row 0.
    const qint64 first = m_topLine + std::max(0, (area.top() - topOffset()) / m_lineHeight);
    // last is capped at lineCount - 1, so space below the text draws nothing.
    const qint64 last =
        std::min(lines - 1, m_topLine + std::max(0, area.bottom() - topOffset()) / m_lineHeight);
    const qint64 selectedFrom = selectionStart();
    const qint64 selectedTo = selectionEnd();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const qreal left = kMargin - m_left;
    // seenFrom and seenTo are the visible x range in line coordinates; they are used to skip
    // glyphs and pieces out of sight.
    const qreal seenFrom = m_left - kMargin;
    const qreal seenTo = seenFrom + viewport()->width();

    for (qint64 line = first; line <= last; ++line) {
        const int y = lineY(line);
        // A line that raised an event has a band behind it.
        if (m_markedLines.contains(line))
            painter.fillRect(
                QRect(0, y, viewport()->width(), m_lineHeight),
                line == m_currentMark ? QColor(0x80, 0x20, 0x20) : QColor(0x45, 0x12, 0x12));
        const qint64 start = store.lineShownStart(line);
        const qint64 length = store.lineShownLength(line);
        qint64 firstPiece = 0;
        qint64 lastPiece = -1;
        qreal end = 0;
        // The match bands are drawn before the text, so the glyphs stay on top of them.
        paintMatches(painter, line, left, y);
        if (length <= kPieceLength) {
            const QString text = store.lineText(line);
            if (isPlain(text)) {
                drawPlain(painter, text, left, y, selectedFrom - start, selectedTo - start,
                          seenFrom, seenTo);
                end = plainX(text, text.size());
                // Painting reports the widths it measures, and these may widen the horizontal
                // range.
                noteWidth(end);
            } else {
                // A short line that is not plain becomes piece 0, drawn through QTextLayout below.
                lastPiece = 0;
            }
        } else {
            const std::vector<qreal>& starts = pieceStarts(line);
            const auto pieceOf = [&starts](qreal x) {
                const auto after = std::upper_bound(starts.begin(), starts.end() - 1, x);
                return std::max<qint64>(0, (after - starts.begin()) - 1);
            };
            // On a long line, only the pieces under the visible x range are laid out and drawn.
            firstPiece = pieceOf(seenFrom);
            lastPiece = pieceOf(seenTo);
            end = starts.back();
        }
        painter.setPen(palette().color(QPalette::Text));
        for (qint64 k = firstPiece; k <= lastPiece; ++k) {
            const Piece piece = layoutPiece(line, k);
            QList<QTextLayout::FormatRange> formats;
            const qint64 from = std::max<qint64>(selectedFrom - start - piece.from, 0);
            // The selection is clipped to this piece and counted from its first character; the
            // last piece of a line may be shorter than kPieceLength.
            const qint64 to = std::min<qint64>(selectedTo - start - piece.from,
                                               std::min(kPieceLength, length - piece.from));
            if (from < to) {
                QTextLayout::FormatRange range;
                range.start = static_cast<int>(from);
                range.length = static_cast<int>(to - from);
                range.format = selected;
                formats.append(range);
            }
            piece.layout->draw(&painter, QPointF(left + piece.x, y), formats);
            // A short line that is not plain is measured by its layout, which gives end for the
            // line-break band.
            if (length <= kPieceLength) {
                const QTextLine row = piece.layout->lineAt(0);
                end = row.isValid() ? row.naturalTextWidth() : 0;
                noteWidth(end);
            }
        }
        // A selected line break shows as a space's width of highlight.
        const qint64 lineBreak = start + length;
        // Only when there is a next line, since the last line has no break to select.
        if (line + 1 < lines && selectedFrom <= lineBreak && lineBreak < selectedTo)
            painter.fillRect(QRectF(left + end, y, m_spaceWidth, m_lineHeight),
                             palette().brush(QPalette::Highlight));
    }

    // The caret is drawn only while the view has focus, and only in the shown phase of the blink.
    if (hasFocus() && m_caretShown) {
        const qint64 line = store.lineAt(m_caret);
        if (line >= first && line <= last) {
            const qreal x = left + columnX(line, m_caret - store.lineShownStart(line));
            // Two pixels wide, so that it can be found on a busy screen.
            painter.fillRect(QRectF(x, lineY(line), 2, m_lineHeight),
                             palette().color(QPalette::Text));
        }
    }
}

// ---- geometry -----------------------------------------------------------------------------

qint64 ConsoleView::positionAt(const QPoint& point) const
{
    const ConsoleStore& store = m_model.store();
    const int y = point.y() - topOffset();
    // Floor division for points above topOffset: y = -1 gives row -1, not 0.
    const qint64 row = y >= 0 ? y / m_lineHeight : -((m_lineHeight - 1 - y) / m_lineHeight);
    // Clamped to real lines, so a point below the text lands on the last line.
    const qint64 line = std::clamp<qint64>(m_topLine + row, 0, store.lineCount() - 1);
    const qreal x = point.x() + m_left - kMargin;
    return store.lineShownStart(line) + columnAtX(line, x);
}

QRect ConsoleView::characterRect(qint64 position) const
{
    const ConsoleStore& store = m_model.store();
    position = std::clamp<qint64>(position, 0, m_shownSize);
    const qint64 line = store.lineAt(position);
    const qint64 column = position - store.lineShownStart(line);
    const qreal from = columnX(line, column);
    const qreal to =
        column < store.lineShownLength(line) ? columnX(line, column + 1) : from + m_spaceWidth;
    // A box far off screen is only ever compared with the screen: it is kept
    // within what a QRect's int counts.
    const qreal x = std::clamp<qreal>(kMargin - m_left + from, -kFarOff, kFarOff);
    const qreal width = std::clamp<qreal>(to - from, 1, kFarOff);
    // toAlignedRect grows the box to the whole pixels that cover it.
    return QRectF(x, lineY(line), width, m_lineHeight).toAlignedRect();
}

// ---- caret and selection ------------------------------------------------------------------

QString ConsoleView::selectedText() const
{
    return m_model.store().shownText(selectionStart(), selectionEnd());
}

void ConsoleView::setCaretPosition(qint64 position, bool keepAnchor)
{
    // Without keepAnchor the anchor joins the caret, and any selection is gone.
    select(keepAnchor ? m_anchor : position, position);
}

void ConsoleView::select(qint64 anchor, qint64 caret)
{
    const qint64 oldCaret = m_caret;
    const qint64 oldAnchor = m_anchor;
    m_anchor = std::clamp<qint64>(anchor, 0, m_shownSize);
    m_caret = std::clamp<qint64>(caret, 0, m_shownSize);
    m_desiredX = -1;
    // Every selection change scrolls to the caret, restarts the blink, repaints, works out
    // following again and reports the change, in that order; updateFollowing needs the new caret.
    ensureVisible(m_caret);
    restartBlink();
    viewport()->update();
    updateFollowing();
    caretMoved(oldCaret, oldAnchor);
}

void ConsoleView::selectAll() { select(0, m_shownSize); }

void ConsoleView::copy()
{
    if (!hasSelection()) return;
    // A copy is a second copy of the text, twice over on the clipboard: past a
    // size the save button is the way to take it, and the user is told so.
    if (selectionEnd() - selectionStart() > m_maxCopyCharacters) {
        Q_EMIT copyRefused(selectionEnd() - selectionStart());
        return;
    }
    putOnClipboard(QClipboard::Clipboard);
}

void ConsoleView::putOnClipboard(QClipboard::Mode mode)
{
    // Any copy still running is cancelled and joined before a new one starts.
    stopCopying();
    // The generation tags this copy; a queued result from an older copy sees a newer number and is
    // dropped.
    const quint64 generation = ++m_copyGeneration;
    // At or below m_copyAtOnce characters, the text is decoded and set on the clipboard right
    // here.
    if (selectionEnd() - selectionStart() <= m_copyAtOnce) {
        QGuiApplication::clipboard()->setText(selectedText(), mode);
        return;
    }
    // Decoding a large selection would stop the window: it is read from the
    // bytes on a thread, and only the clipboard is set here.
    m_copyCancelled = false;
    m_copyThread = QThread::create(
        [this, mode, generation,
         part = ShownTextCopy::what(m_model.store(), selectionStart(), selectionEnd())] {
            QString text = ShownTextCopy::read(part, m_copyCancelled);
            // A cancelled read is not handed back at all.
            if (m_copyCancelled) return;
            // Queued to this object, so the clipboard is set on the thread the object belongs to.
            QMetaObject::invokeMethod(
                this,
                [this, mode, generation, text = std::move(text)] {
                    // A copy made since replaces this one.
                    if (generation == m_copyGeneration)
                        QGuiApplication::clipboard()->setText(text, mode);
                },
                Qt::QueuedConnection);
        });
    m_copyThread->setObjectName(QStringLiteral("copy"));
    m_copyThread->start();
}

void ConsoleView::stopCopying()
{
    if (!m_copyThread) return;
    m_copyCancelled = true;
    // Sets the flag the reader was given, then joins the thread before deleting it.
    m_copyThread->wait();
    delete m_copyThread;
    m_copyThread = nullptr;
}

void ConsoleView::caretMoved(qint64 oldCaret, qint64 oldAnchor)
{
    const bool hadSelection = oldCaret != oldAnchor;
    if (m_caret != oldCaret) {
        Q_EMIT cursorPositionChanged();
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent moved(this, toInt(m_caret));
            QAccessible::updateAccessibility(&moved);
        }
    }
    // Compares the selected range, not the caret and the anchor: the same range with its ends
    // swapped is no change.
    const bool moved = std::min(oldCaret, oldAnchor) != selectionStart() ||
                       std::max(oldCaret, oldAnchor) != selectionEnd();
    // A caret moving with nothing selected either before or after sends no selection signals.
    if (moved && (hadSelection || hasSelection())) {
        Q_EMIT selectionChanged();
        // copyAvailable fires only when having a selection turns on or off.
        if (hadSelection != hasSelection()) Q_EMIT copyAvailable(hasSelection());
        if (QAccessible::isActive()) {
            QAccessibleTextSelectionEvent changed(this, toInt(selectionStart()),
                                                  toInt(selectionEnd()));
            QAccessible::updateAccessibility(&changed);
        }
    }
}

qint64 ConsoleView::wordStart(qint64 position, bool backwards) const
{
    const ConsoleStore& store = m_model.store();
    const qint64 line = store.lineAt(position);
    const qint64 start = store.lineShownStart(line);
    const qint64 length = store.lineShownLength(line);
    const qint64 column = position - start;
    if (!backwards) {
        // At the line's end, a forward word move steps over the break to the start of the next
        // line.
        if (column >= length) return std::min(position + 1, m_shownSize);  // over the break
        // Skips the rest of the current word and then the gap, landing on the next word's start,
        // within kWordWindow characters.
        const QString text = store.lineText(line, column, kWordWindow);
        qsizetype i = 0;
        while (i < text.size() && isWordCharacter(text.at(i))) ++i;
        while (i < text.size() && !isWordCharacter(text.at(i))) ++i;
        return position + i;
    }
    // At column 0, a backward move goes back over the break to the end of the line above.
    if (column == 0) return std::max<qint64>(position - 1, 0);
    const qint64 from = std::max<qint64>(0, column - kWordWindow);
    const QString text = store.lineText(line, from, column - from);
    // Skips the gap and then the word, landing on the start of the word before the caret.
    qsizetype i = text.size();
    while (i > 0 && !isWordCharacter(text.at(i - 1))) --i;
    while (i > 0 && isWordCharacter(text.at(i - 1))) --i;
    return start + from + i;
}

void ConsoleView::selectWordAt(qint64 position)
{
    const ConsoleStore& store = m_model.store();
    const qint64 line = store.lineAt(position);
    const qint64 start = store.lineShownStart(line);
    const qint64 column = position - start;
    const qint64 from = std::max<qint64>(0, column - kWordWindow);
    // Reads up to kWordWindow characters on each side of the position, so a word longer than that
    // is cut at the window.
    const QString text = store.lineText(line, from, 2 * kWordWindow);
    qsizetype at = column - from;
    if (at >= text.size() || !isWordCharacter(text.at(at))) {
        if (at > 0 && at <= text.size() && isWordCharacter(text.at(at - 1)))
            --at;  // just after a word: that word
        else {
            // Off a word, selects the single character at the position, or nothing at the line's
            // end.
            select(position, std::min(position + (at < text.size() ? 1 : 0), m_shownSize));
            return;
        }
    }
    qsizetype begin = at;
    qsizetype end = at;
    while (begin > 0 && isWordCharacter(text.at(begin - 1))) --begin;
    while (end < text.size() && isWordCharacter(text.at(end))) ++end;
    // Offsets within the window map back to shown positions by adding the line's start and the
    // window's start.
    select(start + from + begin, start + from + end);
}

void ConsoleView::moveCaret(Move move, bool keepAnchor)
{
    const ConsoleStore& store = m_model.store();
    const qint64 line = store.lineAt(m_caret);
    const qint64 lineStart = store.lineShownStart(line);
    qint64 target = m_caret;
    qint64 verticalLines = 0;
    switch (move) {
        case Move::NextChar:
            // NextChar and PreviousChar may go past either end; select clamps the result to
            // 0..m_shownSize, and a line break counts as one position.
            target = m_caret + 1;
            break;
        case Move::PreviousChar:
            target = m_caret - 1;
            break;
        case Move::NextWord:
            target = wordStart(m_caret, false);
            break;
        case Move::PreviousWord:
            target = wordStart(m_caret, true);
            break;
        case Move::LineStart:
            target = lineStart;
            break;
        case Move::LineEnd:
            target = lineStart + store.lineShownLength(line);
            break;
        case Move::Start:
            target = 0;
            break;
        case Move::End:
            target = m_shownSize;
            break;
        case Move::Down:
            verticalLines = 1;
            break;
        case Move::Up:
            verticalLines = -1;
            break;
        case Move::PageDown:
            verticalLines = visibleLineCount();
            break;
        case Move::PageUp:
            verticalLines = -visibleLineCount();
            break;
    }
    if (verticalLines == 0) {
        setCaretPosition(target, keepAnchor);
        return;
    }
    // Up and down keep to the column where the moves began, as text boxes do;
    // past the first or the last line the caret goes to the start or the end.
    const qreal x = m_desiredX >= 0 ? m_desiredX : columnX(line, m_caret - lineStart);
    const qint64 toLine = line + verticalLines;
    if (toLine < 0)
        target = 0;
    else if (toLine >= store.lineCount())
        target = m_shownSize;
    else
        target = store.lineShownStart(toLine) + columnAtX(toLine, x);
    // A page move scrolls the view by the same count before the caret moves, so the caret keeps
    // its place on screen.
    if (move == Move::PageDown || move == Move::PageUp) setTopLine(m_topLine + verticalLines);
    setCaretPosition(target, keepAnchor);
    // Stored after setCaretPosition, because select resets m_desiredX to -1.
    m_desiredX = x;
}

void ConsoleView::restartBlink()
{
    m_caretShown = true;
    // Blinks at half the platform's flash time; with a flash time of 0 or 1, or without focus, the
    // caret stays solid.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash >= 2)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

// Extends the selection from the anchor to the point; used while dragging and by the drag-scroll
// timer.
void ConsoleView::dragTo(const QPoint& point) { setCaretPosition(positionAt(point), true); }

// ---- events -------------------------------------------------------------------------------

namespace {

// The keys that move the caret, alone and with the selection.
constexpr KeyMove kKeyMoves[] = {
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, 0},
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, 1},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, 2},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, 3},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, 4},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, 5},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, 6},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, 7},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, 8},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, 9},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, 10},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, 11},
};

// Reports the first table entry whose move binding or select binding matches; select tells which
// of the two matched.
bool keyMove(QKeyEvent* key, int* what, bool* select)
{
    for (const KeyMove& m : kKeyMoves) {
        if (key->matches(m.move) || key->matches(m.select)) {
            *what = m.what;
            *select = key->matches(m.select);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ConsoleView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the view handles are not shortcuts of the windows around it.
        auto* key = static_cast<QKeyEvent*>(event);
        int what = 0;
        bool select = false;
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll) ||
            key->matches(QKeySequence::Find) || keyMove(key, &what, &select)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ConsoleView::keyPressEvent(QKeyEvent* event)
{
    // End goes to the end of the capture and follows it, as in a pager; Shift+End
    // still selects to the end of the line.
    if (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier) {
        // Setting the caret first clears the selection, so followEnd then follows with no
        // selection holding the view in place.
        setCaretPosition(m_shownSize);
        followEnd();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        openFind();
        return;
    }
    // FindNext and FindPrevious reach the find bar only while it is shown; otherwise they fall
    // through to the checks below.
    if (m_findBar && m_findBar->isVisible() &&
        (event->matches(QKeySequence::FindNext) || event->matches(QKeySequence::FindPrevious))) {
        if (event->matches(QKeySequence::FindNext))
            m_findBar->findNext();
        else
            m_findBar->findPrevious();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    int what = 0;
    bool select = false;
    if (keyMove(event, &what, &select)) {
        // A key that matches a move binding moves the caret, and the select binding extends the
        // selection.
        moveCaret(static_cast<Move>(what), select);
        return;
    }
    // Unhandled keys are ignored, so they go on to the parent widget.
    event->ignore();
}

void ConsoleView::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }

void ConsoleView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    m_dragPoint = event->position().toPoint();
    // Shift+click extends the selection from the current anchor; a plain click collapses it at the
    // point.
    setCaretPosition(positionAt(m_dragPoint), event->modifiers().testFlag(Qt::ShiftModifier));
}

void ConsoleView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) return;
    m_dragPoint = event->position().toPoint();
    dragTo(m_dragPoint);
    // Held outside the text, the selection keeps growing as the view scrolls.
    if (viewport()->rect().contains(m_dragPoint))
        m_dragScroll.stop();
    else if (!m_dragScroll.isActive())
        m_dragScroll.start(50, this);
}

void ConsoleView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) return;
    dragTo(event->position().toPoint());
    m_dragging = false;
    // Following is worked out only now, since it is held off while m_dragging is set.
    updateFollowing();
    m_dragScroll.stop();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the system has a selection clipboard, a finished drag selection is put there, under
    // the same size limit as copy.
    if (hasSelection() && clipboard->supportsSelection() &&
        selectionEnd() - selectionStart() <= m_maxCopyCharacters)
        putOnClipboard(QClipboard::Selection);
}

void ConsoleView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // A double click ends any drag that its press began.
    m_dragging = false;
    selectWordAt(positionAt(event->position().toPoint()));
}

void ConsoleView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // As the read-only text box did: Ctrl and the wheel change the font size.
        if (delta.y() != 0) {
            QFont bigger = font();
            // The size changes by one point per wheel event, however large the delta; a size of 0
            // or below is refused.
            const qreal size = bigger.pointSizeF() + (delta.y() > 0 ? 1.0 : -1.0);
            if (size > 0) {
                bigger.setPointSizeF(size);
                setFont(bigger);
            }
        }
        event->accept();
        return;
    }
    // The event goes to the bar that matches the larger delta, so the bar's own wheel handling and
    // step sizes apply.
    QScrollBar* bar = std::abs(delta.x()) > std::abs(delta.y()) ? m_hbar : m_vbar;
    QCoreApplication::sendEvent(bar, event);
}

void ConsoleView::contextMenuEvent(QContextMenuEvent* event)
{
    // Qt's own words for these, as the text box's menu had.
    QMenu menu(this);
    QAction* copying = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                      this, &ConsoleView::copy);
    copying->setShortcut(QKeySequence::Copy);
    // Copy is disabled without a selection, and Select All is disabled on empty text.
    copying->setEnabled(hasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"),
                                  this, &ConsoleView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(m_shownSize > 0);
    // exec blocks until the menu closes; the menu lives on the stack.
    menu.exec(event->globalPos());
}

void ConsoleView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
}

void ConsoleView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Stopping the blink leaves m_caretShown as it was; paintEvent draws no caret without focus in
    // any case.
    m_blink.stop();
    viewport()->update();
}

void ConsoleView::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }

void ConsoleView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        // Only the caret's box is repainted, widened by 2 pixels on each side for the 2-pixel
        // caret.
        viewport()->update(characterRect(m_caret).adjusted(-2, 0, 2, 0));
        return;
    }
    if (event->timerId() == m_dragScroll.timerId()) {
        // Each tick applies the last drag point again; positionAt clamps it to a line and column,
        // and setCaretPosition scrolls that place into view.
        dragTo(m_dragPoint);
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void ConsoleView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The bars are placed again for the new size, then the ranges are updated, then the overlays,
    // which read the viewport geometry set in the first step.
    layoutScrollBars();
    updateScrollBars();
    placeOverlays();
}

void ConsoleView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A font change measures everything again; a style change may change the size of the bars.
    if (event->type() == QEvent::FontChange)
        fontChanged();
    else if (event->type() == QEvent::StyleChange)
        layoutScrollBars();
}

}  // namespace qv
