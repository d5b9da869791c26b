#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

namespace qv {

class ConsoleText;

// Finds every place a text occurs in the console's shown text (see
// ConsoleStore), a step at a time: a capture of hundreds of MB is searched in
// windows, and when a step has taken its budget the rest waits for the next
// turn of the event loop, so the window keeps answering while it searches.
// Text the device adds later is searched as it comes; a text replaced (a
// clear) starts the search again.
//
// Matches do not overlap and never span a line break (the shown text breaks
// lines with LF; a needle holding one finds nothing). Positions are shown
// positions, in order.
class ConsoleSearch : public QObject {
    Q_OBJECT
public:
    // Shown characters looked at in one go.
    static constexpr qint64 kWindow = 128 * 1024;
    static constexpr int kStepBudgetMs = 20;
    // Positions kept for going from match to match; past this only counted.
    static constexpr std::size_t kMaxKept = 4'000'000;

    explicit ConsoleSearch(const ConsoleText& text, QObject* parent = nullptr);

    // Starts looking for `needle` from the start of the text; an empty needle
    // finds nothing.
    void start(const QString& needle, Qt::CaseSensitivity sensitivity);
    void stop();

    const QString& needle() const { return m_needle; }
    qint64 length() const { return m_needle.size(); }
    Qt::CaseSensitivity sensitivity() const { return m_sensitivity; }
    // Where the matches start, in order (the first kMaxKept of them).
    const std::vector<qint64>& matches() const { return m_matches; }
    // Every match found so far, kept or not.
    qint64 count() const { return m_count; }
    // Part of the text is still to be looked at.
    bool searching() const { return m_timer.isActive(); }
    qint64 searchedUpTo() const { return m_position; }

    // How long one step may run before the rest waits (kStepBudgetMs unless set).
    void setStepBudget(int ms) { m_budgetMs = ms; }
    // Searches the rest at once, without the event loop.
    void finish();

Q_SIGNALS:
    // Matches were found, the search caught up with the text, or it was reset.
    void changed();

private:
    void step();
    // Looks at one window; false when the text has been looked at to its end.
    bool lookOnce();
    void restart();
    void textAdded();

    const ConsoleText& m_text;
    QString m_needle;
    Qt::CaseSensitivity m_sensitivity = Qt::CaseInsensitive;
    std::vector<qint64> m_matches;
    qint64 m_count = 0;
    qint64 m_position = 0;  // where the next look starts
    qint64 m_lastEnd = 0;   // end of the last match: the next one starts no earlier
    QTimer m_timer;
    int m_budgetMs = kStepBudgetMs;
};

}  // namespace qv
