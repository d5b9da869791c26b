#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QHash>
#include <QPoint>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QScrollBar;
class QTextLayout;
class QThread;
class QToolButton;

namespace qv {

class ConsoleSearch;
class ConsoleText;
class FindBar;

// `txtConsole`: shows a ConsoleText and follows it. Read only: the log is what
// the device sent. Replacing the text puts the caret at the start.
//
// Following: while the view follows, every append scrolls to the end (and the
// caret goes there unless text is selected), so the newest line stays in view.
// Scrolling away from the end, selecting, or moving the caret away from the
// end lets go: the view and the selection then stay where they are while data
// arrives, and a "new lines below" mark appears over the bottom of the view.
// The mark, End, or scrolling back to the end follows again.
//
// Find (Ctrl+F, or openFind()): a find bar over the view searches the text in
// steps (ConsoleSearch); the view marks every match on screen.
//
// The view costs time in proportion to what is new and what is visible: it
// keeps no copy of the text, and lays out and paints only the lines on screen,
// straight from the model's store and its line index. Lines are not wrapped;
// both scroll bars are always shown. The vertical bar counts lines, the
// horizontal one pixels.
//
// Lines are LineBreaks' lines. Positions are shown positions (see ConsoleStore):
// line ends do not count, and each line break counts one. A copy puts the shown text on the
// clipboard, each line break a single LF, as the accessibility interface reads it.
class ConsoleView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Lines longer than this are laid out in pieces of this many characters, so
    // that a line without end costs no more to draw than the pieces on screen.
    static constexpr qint64 kPieceLength = 4096;
    // Space around the text, as Qt's text boxes leave.
    static constexpr int kMargin = 4;
    // The most a copy puts on the clipboard (unless set otherwise).
    static constexpr qint64 kMaxCopyCharacters = 32 * 1024 * 1024;
    void setMaxCopyCharacters(qint64 characters) { m_maxCopyCharacters = characters; }
    // Up to this many characters a copy is made at once; a larger one is read on a
    // thread of its own and reaches the clipboard a moment later.
    static constexpr qint64 kCopyAtOnceCharacters = 1024 * 1024;
    void setCopyAtOnceCharacters(qint64 characters) { m_copyAtOnce = characters; }

    explicit ConsoleView(const ConsoleText& model, QWidget* parent = nullptr);
    ~ConsoleView() override;

    const ConsoleText& model() const { return m_model; }

    // Where the view's own words come from (the mark, the find bar), by
    // catalogue key; until set, the keys themselves.
    using TextFor = std::function<QString(const QString& key)>;
    void setTextSource(TextFor textFor);

    // Following the end of the text (see above).
    bool isFollowing() const { return m_following; }
    // Scrolls to the end and follows from now on; a selection stays selected.
    void followEnd();
    // The "new lines below" mark (shown while new lines arrived out of sight).
    QToolButton* newLinesMark() const { return m_newLinesMark; }

    // Find: shows the find bar, its field focused.
    void openFind();
    FindBar* findBar() const { return m_findBar; }
    ConsoleSearch& search() const { return *m_search; }

    // The text as shown (CRs left out, LF line breaks), built from the model.
    QString toPlainText() const;

    // Caret and selection.
    qint64 caretPosition() const { return m_caret; }
    qint64 anchorPosition() const { return m_anchor; }
    bool hasSelection() const { return m_caret != m_anchor; }
    qint64 selectionStart() const { return std::min(m_caret, m_anchor); }
    qint64 selectionEnd() const { return std::max(m_caret, m_anchor); }
    QString selectedText() const;
    // Moves the caret (keeping the anchor extends the selection) and scrolls to it.
    void setCaretPosition(qint64 position, bool keepAnchor = false);
    void select(qint64 anchor, qint64 caret);
    void selectAll();
    // Puts the selected text on the clipboard.
    void copy();

    // Scrolling: the first line on screen and the whole lines that fit.
    qint64 firstVisibleLine() const { return m_topLine; }
    int visibleLineCount() const;
    // Puts `line` at the top, as far as the end of the text allows.
    void scrollToLine(qint64 line);
    // Lines drawn on a band (lines that raised an event); `showMarkedLine`
    // scrolls one to the middle and marks it more strongly.
    void setMarkedLines(const QSet<qint64>& lines);
    void addMarkedLines(const QList<qint64>& lines);
    void showMarkedLine(qint64 line);
    const QSet<qint64>& markedLines() const { return m_markedLines; }
    // Scrolls as little as needed for `position` to be on screen.
    void ensureVisible(qint64 position);
    int lineHeight() const { return m_lineHeight; }
    // Width in pixels the widest line known needs, margins included.
    qint64 contentWidth() const;
    QScrollBar* lineScrollBar() const { return m_vbar; }
    QScrollBar* pixelScrollBar() const { return m_hbar; }

    // Geometry in viewport coordinates.
    // The position nearest to `point` (a point above the text gives its start).
    qint64 positionAt(const QPoint& point) const;
    // The box of the character at `position` (a narrow box at a line's end).
    QRect characterRect(qint64 position) const;

Q_SIGNALS:
    void selectionChanged();
    void cursorPositionChanged();
    void copyAvailable(bool available);
    // A copy of `characters` was refused as too large (see kMaxCopyCharacters).
    void copyRefused(qint64 characters);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Puts the selected text on the clipboard (in `mode`), at once or from a thread.
    void putOnClipboard(QClipboard::Mode mode);
    void stopCopying();
    enum class Move {
        NextChar,
        PreviousChar,
        NextWord,
        PreviousWord,
        Down,
        Up,
        LineStart,
        LineEnd,
        Start,
        End,
        PageDown,
        PageUp
    };

    struct Piece {
        std::unique_ptr<QTextLayout> layout;
        qint64 from = 0;  // first column of the piece
        qreal x = 0;      // where it starts, from the line's start
    };

    void showReplaced();
    void showAppended();
    void fontChanged();
    void layoutScrollBars();
    void updateScrollBars();
    void setTopLine(qint64 line);
    void setLeft(qint64 left);
    int topOffset() const { return m_topLine == 0 ? kMargin : 0; }
    int lineY(qint64 line) const;

    // Layout of the piece of `line` that holds column `column`.
    Piece pieceAt(qint64 line, qint64 column) const;
    Piece layoutPiece(qint64 line, qint64 index) const;
    // Where each piece of a long line starts (one more entry for its end).
    const std::vector<qreal>& pieceStarts(qint64 line) const;
    qreal advanceWidth(QStringView text) const;
    // A line of printable Latin-1 (nearly every line of a log) is drawn as one
    // glyph run from tables made once per font, with no shaping per line.
    bool isPlain(QStringView text) const;
    qreal plainX(QStringView text, qint64 column) const;
    void drawPlain(QPainter& painter, QStringView text, qreal left, int y, qint64 selectedFrom,
                   qint64 selectedTo, qreal seenFrom, qreal seenTo) const;
    // Distance from the line's start to the caret before `column`.
    qreal columnX(qint64 line, qint64 column) const;
    qint64 columnAtX(qint64 line, qreal x) const;
    qreal lineWidth(qint64 line) const;
    void noteWidth(qreal width);

    void userScrolled();
    void updateFollowing();
    void placeOverlays();
    void paintMatches(QPainter& painter, qint64 line, qreal left, int y) const;

    void moveCaret(Move move, bool keepAnchor);
    qint64 wordStart(qint64 position, bool backwards) const;
    void selectWordAt(qint64 position);
    void caretMoved(qint64 oldCaret, qint64 oldAnchor);
    void restartBlink();
    void dragTo(const QPoint& point);

    const ConsoleText& m_model;
    QScrollBar* m_vbar;
    QScrollBar* m_hbar;
    QWidget* m_corner;
    QToolButton* m_newLinesMark;
    ConsoleSearch* m_search;
    FindBar* m_findBar = nullptr;
    TextFor m_textFor;
    bool m_following = true;

    qint64 m_topLine = 0;
    qint64 m_left = 0;           // pixels scrolled sideways
    qint64 m_leftRange = 0;      // the most m_left can be
    qint64 m_pixelsPerStep = 1;  // of the horizontal bar
    bool m_settingLeft = false;
    qint64 m_caret = 0;
    qint64 m_anchor = 0;
    qint64 m_shownSize = 0;
    qreal m_desiredX = -1;  // kept while the caret moves up and down

    int m_lineHeight = 1;
    qreal m_spaceWidth = 1;
    std::array<qreal, 256> m_advances{};  // of the Latin-1 characters, for long lines
    QRawFont m_rawFont;
    std::array<quint32, 256> m_plainGlyphs{};  // 0: not drawn as a plain glyph
    std::array<qreal, 256> m_plainAdvances{};
    qreal m_baseline = 0;  // from a line's top
    mutable QHash<qint64, std::pair<qint64, std::vector<qreal>>> m_pieceStarts;
    mutable qint64 m_measuredLongest = -1;  // the longest line and its length when measured
    mutable qint64 m_measuredLength = -1;
    mutable qreal m_longestWidth = 0;
    qreal m_widestSeen = 0;

    qint64 m_maxCopyCharacters = kMaxCopyCharacters;
    qint64 m_copyAtOnce = kCopyAtOnceCharacters;
    QThread* m_copyThread = nullptr;
    std::atomic<bool> m_copyCancelled{false};
    quint64 m_copyGeneration = 0;  // of the latest copy: an older one arriving late is dropped
    QSet<qint64> m_markedLines;
    qint64 m_currentMark = -1;
    QBasicTimer m_blink;
    bool m_caretShown = true;
    QBasicTimer m_dragScroll;
    QPoint m_dragPoint;
    bool m_dragging = false;
    bool m_updatingBars = false;
};

}  // namespace qv
