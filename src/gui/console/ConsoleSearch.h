#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "capture/FindWorker.h"
#include "capture/ShownTextFinder.h"

namespace qv {

class ConsoleText;

// Finds every place a text occurs in the console's shown text (see
// ConsoleStore). The search runs on its own thread over the capture's bytes
// (FindWorker), and the matches come back here in batches through the event
// loop, so the window keeps answering however large the capture is. Text the
// device adds later is searched as it comes; a text replaced (a clear) or a new
// needle starts the search again, and the older search is given up.
//
// Matches do not overlap and never span a line break (the shown text breaks
// lines with LF; a needle holding one finds nothing). Positions are shown
// positions, in order.
class ConsoleSearch : public QObject {
    Q_OBJECT
public:
    // Shown characters looked at in one go.
    static constexpr qint64 kWindow = ShownTextFinder::kWindow;
    // Positions kept for going from match to match; past this only counted.
    static constexpr std::size_t kMaxKept = FindWorker::kMaxKept;

    explicit ConsoleSearch(const ConsoleText& text, QObject* parent = nullptr);
    ~ConsoleSearch() override;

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
    bool searching() const;
    // How much of the shown text has been looked at.
    qint64 searchedUpTo() const { return m_shownRead; }

    // How long the search gathers matches before handing them over
    // (FindWorker::kReportEveryMs unless set; 0: after every piece it reads).
    void setReportEvery(int ms);
    // Waits until the text shown so far has been searched and takes the results.
    void finish();

Q_SIGNALS:
    // Matches were found, the search caught up with the text, or it was reset.
    void changed();

private:
    void restart();
    void textAdded();
    // Hands the shown bytes as they are now to the worker.
    void post(bool restart);
    void takeResults();

    const ConsoleText& m_text;
    QString m_needle;
    Qt::CaseSensitivity m_sensitivity = Qt::CaseInsensitive;
    bool m_looking = false;  // the needle can be found at all
    std::vector<qint64> m_matches;
    qint64 m_count = 0;
    qint64 m_shownRead = 0;
    quint64 m_generation = 0;
    qint64 m_postedEnd = 0;  // shown bytes handed to the worker
    qint64 m_readBytes = 0;  // of which it has searched
    std::unique_ptr<FindWorker> m_worker;
};

}  // namespace qv
