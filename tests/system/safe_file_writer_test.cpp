// The one writer of the program's own files: whole or not at all, the old file kept
// on failure, a link replaced rather than written through.

#include <sys/resource.h>

#include <QTemporaryDir>
#include <csignal>

#include "HostileFile.h"
#include "system/SafeFileWriter.h"
#include "system/UntrustedFile.h"

namespace qv::test {
namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Only the file itself in the folder: no new file left beside it.
QStringList namesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(SafeFileWriter, WritesANewFileAndReplacesAnOldOneWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("index.json"));
    SafeFileWriter writer(path);
    ASSERT_TRUE(writer.write("a much longer first content\n"))
        << writer.errorString().toStdString();
    ASSERT_TRUE(writer.write("short\n"));
    EXPECT_TRUE(writer.errorString().isEmpty());
    EXPECT_EQ(contentOf(path), QByteArray("short\n"));
    EXPECT_EQ(namesIn(dir), QStringList{QStringLiteral("index.json")});
    // Permissions of any new file, not those of a private temporary one.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0666 & ~mask);
}

// What lies at the path: a link is replaced and what it leads to is untouched;
// anything else that is no regular file stays, and the write fails.
TEST(SafeFileWriter, ReplacesALinkAndLeavesOtherThingsAlone)
{
    const struct {
        Hostile hostile;
        bool written;
    } cases[] = {
        {Hostile::LinkToGoodFile, true}, {Hostile::LinkToDevZero, true},
        {Hostile::LinkToFifo, true},     {Hostile::Fifo, false},
        {Hostile::Directory, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.hostile));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("index.json"));
        HostileFile hostile(path, c.hostile, "old\n", QByteArray());
        ASSERT_TRUE(hostile.made);
        const UntrustedFile::Kind before = UntrustedFile::kindAt(path);
        SafeFileWriter writer(path);
        bool written = false;
        ASSERT_TRUE(hostile.endsPromptly([&] { written = writer.write("new\n"); }));
        EXPECT_EQ(written, c.written);
        if (c.written) {
            EXPECT_EQ(UntrustedFile::kindAt(path), UntrustedFile::Kind::Regular);
            EXPECT_EQ(contentOf(path), QByteArray("new\n"));
        } else {
            EXPECT_EQ(UntrustedFile::kindAt(path), before);
            EXPECT_FALSE(writer.errorString().isEmpty());
        }
        if (c.hostile == Hostile::LinkToGoodFile) {
            EXPECT_EQ(contentOf(path + QStringLiteral(".elsewhere")), QByteArray("old\n"));
        }
    }
}

// A disk that fills up while writing: the old content stays, nothing is left over.
TEST(SafeFileWriter, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("index.json"));
    SafeFileWriter writer(path);
    ASSERT_TRUE(writer.write("the old index\n"));

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 4096;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writer.write(QByteArray(64 * 1024, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(writer.errorString(), QStringLiteral("File too large"));
    EXPECT_EQ(contentOf(path), QByteArray("the old index\n"));
    EXPECT_EQ(namesIn(dir), QStringList{QStringLiteral("index.json")});
}

TEST(SafeFileWriter, AFolderThatIsNotThereIsAFailure)
{
    QTemporaryDir dir;
    SafeFileWriter writer(dir.filePath(QStringLiteral("gone/index.json")));
    EXPECT_FALSE(writer.write("x"));
    EXPECT_EQ(writer.errorString(), QStringLiteral("No such file or directory"));
}

}  // namespace
}  // namespace qv::test
