#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qv {

// How much of the capture journal is kept. A limit of zero or below turns its rule off.
struct JournalLimits {
    int maxAgeDays = 30;                                    // by each journal's start
    qint64 maxTotalBytes = qint64(2) * 1024 * 1024 * 1024;  // all journals together
};

// What the index knows of one journal file.
struct JournalEntry {
    QString fileName;           // "2026-12-05 07-30-00 ttyUSB0.raw", inside the captures folder
    QDateTime start;            // local time
    QDateTime end;              // invalid while the capture runs or when it never ended
    QString port;               // the port as it was opened ("/dev/pts/3")
    qint64 bytes = 0;           // the device's bytes in the file
    QString savedAs;            // where the capture was last saved as text; empty when never
    qint64 savedBytes = 0;      // how many of its bytes that saved file holds
    bool cleanlyEnded = false;  // the journal was synced and closed by its own program
    bool offered = false;       // offered back once after a run that did not end cleanly

    // Saved whole: the last saved file holds every byte of the journal. A save
    // made part-way (before the capture ended, or of a capture opened only in
    // part) leaves it unsaved.
    bool isSaved() const { return !savedAs.isEmpty() && savedBytes >= bytes; }
    // Left by a run that did not end cleanly and not offered back yet.
    bool awaitsOffer() const { return !cleanlyEnded && !offered && bytes > 0; }
};

// What the limits could not remove because nobody saved it.
struct UnsavedBeyondLimits {
    int count = 0;         // unsaved journals, all of them
    qint64 bytes = 0;      // their size together
    bool tooOld = false;   // one of them is past the age limit
    bool tooMuch = false;  // they alone exceed the total
    bool any() const { return tooOld || tooMuch; }
};

// The bytes of a journal read back, or why they could not be read.
struct JournalContents {
    bool ok = false;
    QByteArray bytes;
    QString reason;  // the system's description of the failure
};

// index.json beside the journal files of one captures folder. It is only ever a
// summary: every call reads the folder afresh, adds files the index lacks (taking
// the start from the file name and the size from the file), forgets entries whose
// file is gone, and rebuilds the whole index when it is missing or unreadable.
// Writes go through a lock file and are atomic, so several running programs may
// share the folder.
class JournalIndex {
public:
    explicit JournalIndex(const QString& folder);

    QString folder() const { return m_folder; }
    QString indexPath() const;
    QString pathOf(const QString& fileName) const;

    // Every journal, newest first, each with the file's present size as its byte
    // count (whatever the index says). Only regular files count as journals.
    QList<JournalEntry> entries() const;
    std::optional<JournalEntry> entry(const QString& fileName) const;
    // Writes the index as the files show it: rebuilt when it was missing or
    // unreadable, without entries whose file is gone.
    bool refresh();

    // Journals left by a run that did not end cleanly, newest first: not ended,
    // not offered yet, not empty and not being written by a running program.
    QList<JournalEntry> uncleanEntries() const;
    // So that each journal is offered back only once.
    bool markOffered(const QString& fileName);
    // Records where a journal's capture was saved as text and how many of its
    // bytes that file holds.
    bool markSaved(const QString& fileName, const QString& savedAs, qint64 savedBytes);
    // Removes a journal the user chose to delete; false when it is being written
    // or could not be removed.
    bool remove(const QString& fileName);

    // Removes saved journals older than the age limit, then the oldest saved
    // ones until the rest fit the size limit. Nothing unsaved is ever removed
    // (it still counts towards the total), nor a journal still to be offered
    // back, nor one a running program writes. Returns the removed file names.
    QStringList prune(const QDateTime& now, const JournalLimits& limits = JournalLimits());
    // Whether unsaved journals alone break a limit, and how much they take.
    UnsavedBeyondLimits unsavedBeyondLimits(const QDateTime& now,
                                            const JournalLimits& limits = JournalLimits()) const;

    // For the journal writer: a new journal (replacing an entry of the same name),
    // and its clean end.
    bool recordBegun(const JournalEntry& entry);
    bool recordEnded(const QString& fileName, const QDateTime& end, qint64 bytes);

    // True while a program holds the journal open for writing.
    bool isInUse(const QString& fileName) const;

    // A port's name as it appears in a journal's file name: a leading "/" dropped,
    // every character outside [A-Za-z0-9._-] made "_" ("/dev/pts/3" -> "dev_pts_3").
    static QString portFileName(const QString& port);
    // "YYYY-MM-DD HH-MM-SS <port>.raw"; copies after the first get " (2)", " (3)", ...
    static QString journalFileName(const QDateTime& start, const QString& port, int copy = 1);
    // The start time and port of a journal's file name; nothing when the name is
    // not a journal's.
    static std::optional<JournalEntry> entryFromFileName(const QString& fileName);

private:
    QList<JournalEntry> load() const;
    bool save(const QList<JournalEntry>& entries) const;
    // Reads, changes and writes the index under its lock.
    bool update(const std::function<void(QList<JournalEntry>&)>& change);

    QString m_folder;
};

// A journal's bytes, exactly as they were captured. A link, a FIFO or a device
// under a journal's name, or a file bigger than all journals may be, is refused.
JournalContents readJournal(const QString& path);

}  // namespace qv
