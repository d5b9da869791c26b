/*
 * Keeps a JSON summary of the captures folder's .raw journals, with the folder's files always
 * winning over what the summary says. load() merges the parsed index with a scan of the folder,
 * taking each byte count from the file's size, and sorts the result newest first. Every change
 * (begun, ended, offered, saved, removed, pruned) goes through update(), which holds the lock
 * file, loads afresh, applies the change, re-sorts and writes the whole index back. isInUse()
 * probes a journal's flock so that nothing a running program writes is offered, removed or pruned.
 */
#include "capture/JournalIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <limits>

#include "capture/TimesSidecar.h"
#include "system/SafeFileWriter.h"
#include "system/UntrustedFile.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

const QString kIndexName = QStringLiteral("index.json");
const QString kLockName = QStringLiteral("index.json.lock");
const QString kSuffix = QStringLiteral(".raw");
const QString kNameTimeFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");
// Written as the index's "format"; nothing in reading the index looks at it.
constexpr int kFormat = 1;
// QLockFile::tryLock waits up to this long before update() goes ahead unlocked.
constexpr int kLockWaitMs = 2000;
// With an int day count this makes the age test qint64: 30 days is 2,592,000,000 ms, beyond an
// int.
constexpr qint64 kMsPerDay = qint64(24) * 60 * 60 * 1000;
// Some hundred bytes an entry: far beyond any folder's index.
constexpr qint64 kMaxIndexBytes = 64 * 1024 * 1024;
// No journal may be bigger than all journals together may be.
constexpr qint64 kMaxJournalBytes = JournalLimits().maxTotalBytes;

const QRegularExpression& fileNamePattern()
{
    // Built once on first use. Group 1 is the start, group 2 the sanitised port and group 3 the
    // optional copy number. The date groups only check digits, so entryFromFileName still has to
    // parse them.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}) ([A-Za-z0-9._-]+?)(?: \((\d+)\))?\.raw$)"));
    return pattern;
}

// Which copy a file name is: 1 for the plain name, N for " (N)".
int copyOf(const QString& fileName)
{
    const QRegularExpressionMatch m = fileNamePattern().match(fileName);
    // "2026-12-05 07-30-00 ttyUSB0 (3).raw" gives 3, the plain name gives 1, and a name that does
    // not match also gives 1.
    return m.hasMatch() && m.hasCaptured(3) ? m.captured(3).toInt() : 1;
}

QString isoText(const QDateTime& when)
{
    if (!when.isValid()) return QString();
    // Re-expressed at its own offset so that the ISO text carries that offset (such as "+01:00")
    // rather than only local or UTC time.
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
}

QDateTime fromIsoText(const QString& text)
{
    if (text.isEmpty()) return QDateTime();
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    // Read back in local time, the zone that JournalEntry::start is kept in; empty or malformed
    // text gives an invalid time.
    return when.isValid() ? when.toLocalTime() : QDateTime();
}

QJsonObject toJson(const JournalEntry& e)
{
    QJsonObject o;
    o.insert(QStringLiteral("file"), e.fileName);
    o.insert(QStringLiteral("start"), isoText(e.start));
    // An invalid end is left out, so a missing key reads back as an invalid end.
    if (e.end.isValid()) o.insert(QStringLiteral("end"), isoText(e.end));
    o.insert(QStringLiteral("port"), e.port);
    o.insert(QStringLiteral("bytes"), e.bytes);
    // The saved pair is written only together; an empty savedAs drops savedBytes too.
    if (!e.savedAs.isEmpty()) {
        o.insert(QStringLiteral("savedAs"), e.savedAs);
        o.insert(QStringLiteral("savedBytes"), e.savedBytes);
    }
    o.insert(QStringLiteral("ended"), e.cleanlyEnded);
    o.insert(QStringLiteral("offered"), e.offered);
    return o;
}

std::optional<JournalEntry> fromJson(const QJsonObject& o)
{
    JournalEntry e;
    e.fileName = o.value(QStringLiteral("file")).toString();
    // Only plain names of journals: an index never points outside its folder.
    if (!fileNamePattern().match(e.fileName).hasMatch()) return std::nullopt;
    e.start = fromIsoText(o.value(QStringLiteral("start")).toString());
    if (!e.start.isValid()) {
        // An entry without a readable start takes it from its file name and is dropped only when
        // that name gives none either.
        const std::optional<JournalEntry> named = JournalIndex::entryFromFileName(e.fileName);
        if (!named) return std::nullopt;
        e.start = named->start;
    }
    e.end = fromIsoText(o.value(QStringLiteral("end")).toString());
    e.port = o.value(QStringLiteral("port")).toString();
    // No byte count from here: the file's size is the count (see load()).
    e.savedAs = o.value(QStringLiteral("savedAs")).toString();
    // Without a count, nothing tells how much the saved file holds: unsaved.
    e.savedBytes = static_cast<qint64>(o.value(QStringLiteral("savedBytes")).toDouble());
    e.cleanlyEnded = o.value(QStringLiteral("ended")).toBool();
    e.offered = o.value(QStringLiteral("offered")).toBool();
    return e;
}

// The index as written, or nothing when it is missing, unreadable or no regular
// file of its own size.
std::optional<QList<JournalEntry>> readIndexFile(const QString& path)
{
    UntrustedFile file(path, kMaxIndexBytes);
    // Anything but a full read (missing, too big, not a regular file) means no index, and load()
    // rebuilds from the files.
    if (file.readAll() != UntrustedFile::Status::Read) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.bytes(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue journals = doc.object().value(QStringLiteral("journals"));
    if (!journals.isArray()) return std::nullopt;
    QList<JournalEntry> entries;
    QSet<QString> seen;
    // A non-object element becomes an empty object whose empty "file" fails the name pattern, so
    // it is skipped.
    for (const QJsonValue& v : journals.toArray()) {
        std::optional<JournalEntry> e = fromJson(v.toObject());
        // Of duplicate file names only the first is kept.
        if (!e || seen.contains(e->fileName)) continue;
        seen.insert(e->fileName);
        entries.append(*e);
    }
    return entries;
}

void sortNewestFirst(QList<JournalEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const JournalEntry& a, const JournalEntry& b) {
                         // Ties on start (two journals begun in one second) put the higher copy
                         // first, so "… (2).raw" comes before the plain name; the last tie-break
                         // is the name, descending.
                         if (a.start != b.start) return a.start > b.start;
                         const int ca = copyOf(a.fileName);
                         const int cb = copyOf(b.fileName);
                         if (ca != cb) return ca > cb;
                         return a.fileName > b.fileName;
                     });
}

// Holds the index's lock for one read-change-write. When the lock cannot be had
// (a folder that cannot be written, or another program stuck holding it), the
// change goes ahead anyway: the index can always be rebuilt, the journals matter.
class IndexLock {
public:
    // The result is ignored; QLockFile's destructor releases the lock only when it was taken.
    explicit IndexLock(const QString& path) : m_lock(path) { m_lock.tryLock(kLockWaitMs); }

private:
    QLockFile m_lock;
};

}  // namespace

JournalIndex::JournalIndex(const QString& folder) : m_folder(folder)
{
    while (m_folder.size() > 1 && m_folder.endsWith(QLatin1Char('/'))) m_folder.chop(1);
}

QString JournalIndex::indexPath() const { return m_folder + QLatin1Char('/') + kIndexName; }

QString JournalIndex::pathOf(const QString& fileName) const
{
    return m_folder + QLatin1Char('/') + fileName;
}

QString JournalIndex::portFileName(const QString& port)
{
    QString name = port;
    while (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    for (QChar& c : name) {
        // Goes by UTF-16 units, so a character outside the BMP becomes two underscores.
        const char16_t u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                          (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        if (!kept) c = QLatin1Char('_');
    }
    // A port of only slashes, or an empty one, would leave no name between the time and ".raw".
    if (name.isEmpty()) name = QStringLiteral("_");
    return name;
}

QString JournalIndex::journalFileName(const QDateTime& start, const QString& port, int copy)
{
    QString name = start.toString(kNameTimeFormat) + QLatin1Char(' ') + portFileName(port);
    // A copy of 1 or below gets no suffix: 2026-12-05 07:30:00 on "/dev/ttyUSB0" with copy 2 gives
    // "2026-12-05 07-30-00 dev_ttyUSB0 (2).raw".
    if (copy > 1) name += QStringLiteral(" (%1)").arg(copy);
    return name + kSuffix;
}

std::optional<JournalEntry> JournalIndex::entryFromFileName(const QString& fileName)
{
    const QRegularExpressionMatch m = fileNamePattern().match(fileName);
    if (!m.hasMatch()) return std::nullopt;
    // Rejects digits that form no real date or time, such as month 13, which the pattern alone
    // lets through.
    const QDateTime start = QDateTime::fromString(m.captured(1), kNameTimeFormat);
    if (!start.isValid()) return std::nullopt;
    JournalEntry e;
    e.fileName = fileName;
    e.start = start;
    // The sanitised name from the file, not the port as it was opened.
    e.port = m.captured(2);
    return e;
}

bool JournalIndex::isInUse(const QString& fileName) const
{
#ifdef Q_OS_UNIX
    // A writing program holds an exclusive flock(2) on its journal; the system drops
    // it when that program ends, however it ends.
    const QByteArray path = QFile::encodeName(pathOf(fileName));
    // O_NONBLOCK keeps a FIFO under the name from blocking the open, and O_NOFOLLOW refuses a
    // link. A file that cannot be opened counts as not in use.
    const int fd =
        ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    // Only EWOULDBLOCK, meaning another open file description holds an exclusive flock, counts as
    // busy; any other flock error reads as free.
    const bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // also drops our own shared lock
    return busy;
#else
    Q_UNUSED(fileName);
    return false;
#endif
}

QList<JournalEntry> JournalIndex::load() const
{
    const std::optional<QList<JournalEntry>> written = readIndexFile(indexPath());

    // The files are what counts: entries follow them, and so do their sizes. Only
    // regular files are journals: a link, a FIFO or a device under a journal's
    // name is no capture of ours.
    const QDir dir(m_folder);
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*") + kSuffix},
                                            QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    QHash<QString, qint64> sizes;
    for (const QString& name : files) {
        // The name pattern is the same one fromJson demands, so indexed and scanned entries can be
        // matched by name.
        if (!fileNamePattern().match(name).hasMatch()) continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile()) continue;
        sizes.insert(name, info.size());
    }

    QList<JournalEntry> entries;
    QSet<QString> known;
    if (written) {
        for (const JournalEntry& e : *written) {
            const auto size = sizes.constFind(e.fileName);
            if (size == sizes.constEnd()) continue;  // removed by hand
            JournalEntry kept = e;
            // The index's count is replaced by the file's present size; a count recordEnded wrote
            // gives way to the size at the next load.
            kept.bytes = *size;
            entries.append(kept);
            known.insert(e.fileName);
        }
    }
    // Files the index lacks, which is every file when the index is missing or unreadable.
    for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it) {
        if (known.contains(it.key())) continue;
        std::optional<JournalEntry> e = entryFromFileName(it.key());
        if (!e) continue;
        e->bytes = it.value();
        // Nothing tells whether such a journal ended cleanly; it is listed among
        // the recent captures but not offered back as a lost one.
        e->offered = true;
        entries.append(*e);
    }
    // Indexed entries come first in index order and scanned ones after; the sort makes that order
    // irrelevant.
    sortNewestFirst(entries);
    return entries;
}

bool JournalIndex::save(const QList<JournalEntry>& entries) const
{
    QJsonArray journals;
    for (const JournalEntry& e : entries) journals.append(toJson(e));
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("journals"), journals);
    // Returns whether the write succeeded; the index is always written whole, with no merging.
    return SafeFileWriter(indexPath()).write(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

bool JournalIndex::update(const std::function<void(QList<JournalEntry>&)>& change)
{
    IndexLock lock(m_folder + QLatin1Char('/') + kLockName);
    // The lock covers load and save together, so two programs' changes apply one after the other,
    // as long as the lock was taken.
    QList<JournalEntry> entries = load();
    change(entries);
    // Re-sorted so that a change may append anywhere, as recordBegun does.
    sortNewestFirst(entries);
    return save(entries);
}

QList<JournalEntry> JournalIndex::entries() const { return load(); }

bool JournalIndex::refresh()
{
    // An empty change still loads and saves, so the written index becomes what load() shows.
    return update([](QList<JournalEntry>&) {});
}

std::optional<JournalEntry> JournalIndex::entry(const QString& fileName) const
{
    // Scans the folder and parses the index on every call.
    for (const JournalEntry& e : load()) {
        if (e.fileName == fileName) return e;
    }
    return std::nullopt;
}

QList<JournalEntry> JournalIndex::uncleanEntries() const
{
    QList<JournalEntry> unclean;
    for (const JournalEntry& e : load()) {
        // In load() order, so newest first.
        if (!e.awaitsOffer() || isInUse(e.fileName)) continue;
        unclean.append(e);
    }
    return unclean;
}

bool JournalIndex::markOffered(const QString& fileName)
{
    bool found = false;
    // The index is written even when no entry matches; the result is true only when both the entry
    // was found and the write succeeded.
    const bool written = update([&](QList<JournalEntry>& entries) {
        for (JournalEntry& e : entries) {
            if (e.fileName != fileName) continue;
            e.offered = true;
            found = true;
        }
    });
    return found && written;
}

bool JournalIndex::markSaved(const QString& fileName, const QString& savedAs, qint64 savedBytes)
{
    bool found = false;
    const bool written = update([&](QList<JournalEntry>& entries) {
        for (JournalEntry& e : entries) {
            if (e.fileName != fileName) continue;
            e.savedAs = savedAs;
            e.savedBytes = savedBytes;
            found = true;
        }
    });
    return found && written;
}

bool JournalIndex::remove(const QString& fileName)
{
    bool removed = false;
    update([&](QList<JournalEntry>& entries) {
        const auto at = std::find_if(entries.begin(), entries.end(),
                                     [&](const JournalEntry& e) { return e.fileName == fileName; });
        // Not found or being written: the entry and its file stay.
        if (at == entries.end() || isInUse(fileName)) return;
        // A failed removal counts only while the file is still there; a file already gone still
        // loses its entry.
        if (!QFile::remove(pathOf(fileName)) && QFileInfo::exists(pathOf(fileName))) return;
        // The times sidecar's removal is not checked.
        QFile::remove(timesSidecarPath(pathOf(fileName)));
        entries.erase(at);
        removed = true;
    });
    // Reports the file's removal, not whether the index write that follows succeeded.
    return removed;
}

bool JournalIndex::recordBegun(const JournalEntry& entry)
{
    return update([&](QList<JournalEntry>& entries) {
        // Drops any entry of the same name first, so a reused name never leaves two entries.
        entries.removeIf([&](const JournalEntry& e) { return e.fileName == entry.fileName; });
        entries.append(entry);
    });
}

bool JournalIndex::recordEnded(const QString& fileName, const QDateTime& end, qint64 bytes)
{
    bool found = false;
    const bool written = update([&](QList<JournalEntry>& entries) {
        for (JournalEntry& e : entries) {
            if (e.fileName != fileName) continue;
            e.end = end;
            e.bytes = bytes;
            e.cleanlyEnded = true;
            found = true;
        }
    });
    return found && written;
}

namespace {

bool isTooOld(const JournalEntry& e, const QDateTime& now, const JournalLimits& limits)
{
    // An age limit of 0 or below never makes an entry too old. A start later than now gives a
    // negative age and never counts.
    return limits.maxAgeDays > 0 && e.start.msecsTo(now) > limits.maxAgeDays * kMsPerDay;
}

}  // namespace

QStringList JournalIndex::prune(const QDateTime& now, const JournalLimits& limits)
{
    QStringList removed;
    update([&](QList<JournalEntry>& entries) {
        // Sizes are the files' own; a sparse file may claim nearly any size.
        qint64 total = 0;
        for (const JournalEntry& e : entries)
            total = e.bytes > std::numeric_limits<qint64>::max() - total
                        ? std::numeric_limits<qint64>::max()
                        : total + e.bytes;

        // Oldest first; only what the user has saved whole, and was offered back
        // when it had to be, may go.
        QList<JournalEntry> oldestFirst = entries;
        // load()'s newest-first order reversed, so the age and size rules take the oldest first.
        std::reverse(oldestFirst.begin(), oldestFirst.end());
        for (const JournalEntry& e : oldestFirst) {
            // Recomputed for each entry as removals lower the total, so removal stops once the
            // rest fit.
            const bool tooMuch = limits.maxTotalBytes > 0 && total > limits.maxTotalBytes;
            if (!isTooOld(e, now, limits) && !tooMuch) continue;
            // An empty journal counts as saved here, so it may go even if it was never saved.
            const bool unsaved = e.bytes > 0 && !e.isSaved();
            if (unsaved || e.awaitsOffer() || isInUse(e.fileName)) continue;
            if (!QFile::remove(pathOf(e.fileName)) && QFileInfo::exists(pathOf(e.fileName)))
                continue;
            QFile::remove(timesSidecarPath(pathOf(e.fileName)));
            total -= e.bytes;
            removed.append(e.fileName);
        }
        // Index entries go only after the loop, for exactly the files removed.
        entries.removeIf([&](const JournalEntry& e) { return removed.contains(e.fileName); });
    });
    return removed;
}

UnsavedBeyondLimits JournalIndex::unsavedBeyondLimits(const QDateTime& now,
                                                      const JournalLimits& limits) const
{
    UnsavedBeyondLimits unsaved;
    for (const JournalEntry& e : load()) {
        // The same unsaved test as prune(), so these are exactly what prune() had to keep; in-use
        // journals are left out of the count.
        if (e.bytes == 0 || e.isSaved() || isInUse(e.fileName)) continue;
        ++unsaved.count;
        unsaved.bytes += e.bytes;
        if (isTooOld(e, now, limits)) unsaved.tooOld = true;
    }
    // Compares the unsaved bytes alone against the total limit, regardless of how much saved
    // journals take.
    unsaved.tooMuch = limits.maxTotalBytes > 0 && unsaved.bytes > limits.maxTotalBytes;
    return unsaved;
}

JournalContents readJournal(const QString& path)
{
    JournalContents contents;
    UntrustedFile file(path, kMaxJournalBytes);
    // On failure, ok stays false and bytes stays empty; only the reason is filled.
    if (file.readAll() != UntrustedFile::Status::Read) {
        contents.reason = file.errorString();
        return contents;
    }
    contents.bytes = file.bytes();
    contents.ok = true;
    return contents;
}

}  // namespace qv
