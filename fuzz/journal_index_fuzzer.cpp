// The journal index: whatever index.json holds, the entries are the journal files
// that are there, each once, with the file's own size, newest first; and the
// index written back reads the same.

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "FuzzCheck.h"
#include "capture/JournalIndex.h"

namespace {

// The three journal files are named from this time, one minute apart.
const QDateTime kStart(QDate(2026, 12, 5), QTime(7, 30));

// Made once for the whole run: a temporary folder with three journal files of 10, 20 and 30 bytes.
// Only index.json beside them changes from one input to the next.
struct Folder {
    Folder()
    {
        for (int i = 0; i < 3; ++i) {
            const QString name = qv::JournalIndex::journalFileName(kStart.addSecs(60 * i),
                                                                   QStringLiteral("ttyUSB0"));
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly)) std::abort();
            // Each file gets its own size, so an entry that carries another file's size fails the
            // size check.
            file.write(QByteArray(10 * (i + 1), 'x'));
            sizes.insert(name, 10 * (i + 1));
        }
    }
    // In memory where there is such a folder: every write is synced to its disk.
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/qv-fuzz-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/qv-fuzz-XXXXXX")};
    // Each journal file's name with its size on disk: what every entry is checked against.
    QHash<QString, qint64> sizes;
};

// Checks that the entries match the folder: one entry for each file, no repeats, the file's own
// size, a valid start, and starts that never rise.
void checkEntries(const QList<qv::JournalEntry>& entries, const QHash<QString, qint64>& sizes)
{
    using qvfuzz::check;
    check(entries.size() == sizes.size(), "one entry per journal file");
    QSet<QString> seen;
    for (int i = 0; i < entries.size(); ++i) {
        const qv::JournalEntry& e = entries[i];
        check(sizes.contains(e.fileName), "an entry names a journal file of the folder");
        check(!seen.contains(e.fileName), "each file once");
        seen.insert(e.fileName);
        check(e.bytes == sizes.value(e.fileName), "the size is the file's");
        check(e.start.isValid(), "a start");
        // Two equal starts pass; only an entry newer than the one before it fails.
        if (i > 0) check(!(entries[i - 1].start < e.start), "newest first");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folder folder;
    const QString path = folder.dir.filePath(QStringLiteral("index.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // A new index for each input reads the fuzzed index.json together with the folder.
    qv::JournalIndex index(folder.dir.path());
    const QList<qv::JournalEntry> entries = index.entries();
    checkEntries(entries, folder.sizes);
    qvfuzz::check(index.refresh(), "the index is written back");
    const QList<qv::JournalEntry> again = index.entries();
    checkEntries(again, folder.sizes);
    // Both lists passed checkEntries against the same sizes, so they have the same length and
    // again[i] is in range.
    for (int i = 0; i < entries.size(); ++i) {
        qvfuzz::check(again[i].fileName == entries[i].fileName, "the same order when read back");
        qvfuzz::check(again[i].cleanlyEnded == entries[i].cleanlyEnded &&
                          again[i].offered == entries[i].offered &&
                          again[i].savedAs == entries[i].savedAs,
                      "the same facts when read back");
    }
    return 0;
}
