#pragma once

#include <QDialog>
#include <functional>

#include "capture/JournalIndex.h"

class QPushButton;
class QTreeWidget;

namespace qv {

class Program;

// The captures the journal holds, newest first: start date and time, port,
// size and whether it was saved. One can be opened into the console or saved
// to the Desktop under the usual name with its own start time.
class RecentCapturesWindow : public QDialog {
    Q_OBJECT
public:
    using Action = std::function<void(const JournalEntry&)>;

    RecentCapturesWindow(Program& program, JournalIndex& index, Action open, Action save,
                         QWidget* parent = nullptr);

    // Reads the journal's index again.
    void refresh();
    // A capture's start as the list and the start-up offer show it.
    static QString startText(const QDateTime& start);
    QTreeWidget* list() const { return m_list; }
    // The entry of the chosen row, if any.
    std::optional<JournalEntry> chosen() const;

private:
    void act(const Action& action);

    Program& m_program;
    JournalIndex& m_index;
    Action m_open;
    Action m_save;
    QList<JournalEntry> m_entries;
    QTreeWidget* m_list;
    QPushButton* m_openButton;
    QPushButton* m_saveButton;
};

}  // namespace qv
