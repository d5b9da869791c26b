#pragma once

#include <QDialog>
#include <functional>

#include "capture/JournalIndex.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace qv {

class Program;

// The captures the journal holds, newest first: start date and time, port,
// size and whether it was saved whole. One can be opened into the console,
// saved to the Desktop under the usual name with its own start time, or
// deleted. When unsaved captures alone go beyond what the journal keeps, the
// window says how much they take.
class RecentCapturesWindow : public QDialog {
    Q_OBJECT
public:
    using Action = std::function<void(const JournalEntry&)>;

    RecentCapturesWindow(Program& program, JournalIndex& index, Action open, Action save,
                         QWidget* parent = nullptr);

    // Reads the journal's index again; the chosen capture stays chosen.
    void refresh();
    // A capture's start as the list and the start-up offer show it.
    static QString startText(const QDateTime& start);
    // What unsaved captures beyond the journal's limits take, in words.
    static QString unsavedText(const Program& program, const UnsavedBeyondLimits& unsaved);
    QTreeWidget* list() const { return m_list; }
    QLabel* unsavedNotice() const { return m_unsaved; }
    // The entry of the chosen row, if any.
    std::optional<JournalEntry> chosen() const;
    // Deletes the chosen capture once the user says yes.
    void deleteChosen();

private:
    void act(const Action& action);

    Program& m_program;
    JournalIndex& m_index;
    Action m_open;
    Action m_save;
    QList<JournalEntry> m_entries;
    QLabel* m_unsaved;
    QTreeWidget* m_list;
    QPushButton* m_openButton;
    QPushButton* m_saveButton;
    QPushButton* m_deleteButton;
};

}  // namespace qv
