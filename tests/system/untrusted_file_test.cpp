// The one reader of files the program did not write this run: only a regular file,
// never through a link unless asked, never more than its bound, never waiting.

#include <QTemporaryDir>

#include "HostileFile.h"
#include "system/UntrustedFile.h"

namespace qv::test {
namespace {

using Kind = UntrustedFile::Kind;
using Status = UntrustedFile::Status;

// The bytes written as the good content of each hostile file, and the bytes a read that follows a
// link to the good file must return.
const QByteArray kGood = "hello\n";
// A 26-digit number, past the range of any 64-bit integer; the AbsurdNumbers row expects it back
// as plain bytes with status Read.
const QByteArray kAbsurd = "99999999999999999999999999\n";
// 1 MiB, 1048576 bytes: a whole read of a larger file is TooBig, and a start read stops here.
constexpr qint64 kBound = 1024 * 1024;

// One row for each hostile shape, giving the status and kind expected in each of the two link
// modes.
struct Expected {
    Hostile hostile;
    Status refused;  // links refused, whole file
    Kind refusedKind;
    Status followed;  // links followed, whole file
    Kind followedKind;
};

// Each case gets its own temporary directory, so every row makes "file" fresh with nothing left
// from another row.
class UntrustedFileTest : public ::testing::TestWithParam<Expected> {
protected:
    QTemporaryDir dir;
};

TEST_P(UntrustedFileTest, ReadsOnlyARegularFileWithinItsBound)
{
    const Expected& e = GetParam();
    const QString path = dir.filePath(QStringLiteral("file"));
    // Where the platform cannot make the shape, made is false and the case is skipped rather than
    // failed.
    HostileFile hostile(path, e.hostile, kGood, kAbsurd);
    if (!hostile.made) GTEST_SKIP() << "cannot be made here";
    // What a successful read must return: kAbsurd, nothing, the first three bytes of kGood, or
    // kGood itself. Apart from these three rows, only a followed LinkToGoodFile reads.
    const QByteArray content = e.hostile == Hostile::AbsurdNumbers ? kAbsurd
                               : e.hostile == Hostile::Empty       ? QByteArray()
                               : e.hostile == Hostile::Truncated   ? kGood.left(3)
                                                                   : kGood;
    // The same path is read in both modes, each through a new UntrustedFile, so no state from the
    // refused pass reaches the followed one.
    for (const auto links : {UntrustedFile::Links::Refuse, UntrustedFile::Links::Follow}) {
        const bool follow = links == UntrustedFile::Links::Follow;
        SCOPED_TRACE(follow ? "links followed" : "links refused");
        UntrustedFile file(path, kBound, links);
        // Preset so that status holds a defined value even if the read never assigns it.
        Status status = Status::Failed;
        // A FIFO with no writer blocks a plain open. The ASSERT stops the pass if the read does
        // not end in time, rather than comparing a status the read may never have set.
        ASSERT_TRUE(hostile.endsPromptly([&] { status = file.readAll(); }));
        EXPECT_EQ(status, follow ? e.followed : e.refused);
        EXPECT_EQ(file.kind(), follow ? e.followedKind : e.refusedKind);
        // A read either succeeds with the exact bytes and no error text, or fails with no bytes
        // and some error text; nothing partial is kept.
        if (status == Status::Read) {
            EXPECT_EQ(file.bytes(), content);
            EXPECT_TRUE(file.errorString().isEmpty());
        } else {
            EXPECT_TRUE(file.bytes().isEmpty());
            EXPECT_FALSE(file.errorString().isEmpty());
        }
    }
}

// With links refused, every link is NotRegular with kind Link, even one to a good file. Followed,
// the kind is the target's, and only the good target reads.
INSTANTIATE_TEST_SUITE_P(
    Cases, UntrustedFileTest,
    ::testing::Values(
        Expected{Hostile::Fifo, Status::NotRegular, Kind::Fifo, Status::NotRegular, Kind::Fifo},
        Expected{Hostile::FifoWithData, Status::NotRegular, Kind::Fifo, Status::NotRegular,
                 Kind::Fifo},
        Expected{Hostile::LinkToDevZero, Status::NotRegular, Kind::Link, Status::NotRegular,
                 Kind::Device},
        Expected{Hostile::LinkToFifo, Status::NotRegular, Kind::Link, Status::NotRegular,
                 Kind::Fifo},
        Expected{Hostile::LinkToGoodFile, Status::NotRegular, Kind::Link, Status::Read,
                 Kind::Regular},
        Expected{Hostile::Directory, Status::NotRegular, Kind::Directory, Status::NotRegular,
                 Kind::Directory},
        Expected{Hostile::HugeSparse, Status::TooBig, Kind::Regular, Status::TooBig, Kind::Regular},
        Expected{Hostile::AbsurdNumbers, Status::Read, Kind::Regular, Status::Read, Kind::Regular},
        Expected{Hostile::Empty, Status::Read, Kind::Regular, Status::Read, Kind::Regular},
        Expected{Hostile::Truncated, Status::Read, Kind::Regular, Status::Read, Kind::Regular}),
    [](const auto& info) { return std::string(nameOf(info.param.hostile)); });

TEST(UntrustedFileBounds, AWholeReadTakesUpToTheBoundAndAStartReadAnyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    // The sizes on either side of the bound: 1048575 and 1048576 read whole, and 1048577 is TooBig
    // with 0 bytes. A start read of 1048577 bytes returns 1048576.
    for (const qint64 size : {kBound - 1, kBound, kBound + 1}) {
        SCOPED_TRACE(size);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(QByteArray(size, 'x')), size);
        out.close();
        UntrustedFile whole(path, kBound);
        EXPECT_EQ(whole.readAll(), size <= kBound ? Status::Read : Status::TooBig);
        EXPECT_EQ(whole.bytes().size(), size <= kBound ? size : 0);
        UntrustedFile start(path, kBound);
        EXPECT_EQ(start.readStart(), Status::Read);
        EXPECT_EQ(start.bytes().size(), std::min(size, kBound));
    }

    // A sparse file far larger than the bound; a start read still succeeds, taking the first
    // kBound bytes, which begin with kGood.
    HostileFile huge(path + QStringLiteral(".huge"), Hostile::HugeSparse, kGood, kAbsurd);
    if (!huge.made) GTEST_SKIP() << "no sparse files here";
    UntrustedFile start(path + QStringLiteral(".huge"), kBound);
    EXPECT_EQ(start.readStart(), Status::Read);
    EXPECT_EQ(start.bytes().size(), kBound);
    EXPECT_TRUE(start.bytes().startsWith(kGood));
}

TEST(UntrustedFileBounds, AFileThatClaimsNoSizeIsReadToItsEnd)
{
    // /proc files say they are empty.
    UntrustedFile status(QStringLiteral("/proc/self/status"), kBound);
    // The check comes after construction, so constructing an UntrustedFile on a missing path must
    // not fail the test by itself.
    if (!QFile::exists(QStringLiteral("/proc/self/status"))) GTEST_SKIP() << "no /proc";
    EXPECT_EQ(status.readAll(), Status::Read);
    EXPECT_TRUE(status.bytes().startsWith("Name:"));
    // A bound of 10 bytes, below the real content: a whole read reports TooBig rather than
    // returning the first 10 bytes.
    UntrustedFile cut(QStringLiteral("/proc/self/status"), 10);
    EXPECT_EQ(cut.readAll(), Status::TooBig);
}

TEST(UntrustedFileBounds, NothingOrALinkToNothing)
{
    QTemporaryDir dir;
    UntrustedFile missing(dir.filePath(QStringLiteral("gone")), kBound);
    // A missing path is its own status and kind, with the system's text for a missing file.
    EXPECT_EQ(missing.readAll(), Status::Missing);
    EXPECT_EQ(missing.kind(), Kind::Missing);
    EXPECT_EQ(missing.errorString(), QStringLiteral("No such file or directory"));

    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dangling));
    UntrustedFile refused(dangling, kBound);
    // Refused, a link to nothing is judged as a link before its target is looked at, so the result
    // is NotRegular and not Missing.
    EXPECT_EQ(refused.readAll(), Status::NotRegular);
    EXPECT_EQ(refused.kind(), Kind::Link);
    EXPECT_EQ(UntrustedFile::kindAt(dangling), Kind::Link);
    UntrustedFile followed(dangling, kBound, UntrustedFile::Links::Follow);
    // Followed, the missing target makes the read Failed, not Missing, though the error text is
    // the same.
    EXPECT_EQ(followed.readAll(), Status::Failed);
    EXPECT_EQ(followed.errorString(), QStringLiteral("No such file or directory"));
}

TEST(UntrustedFileBounds, AFileThisUserMayNotReadIsAFailure)
{
    // Root passes permission checks, so the failure this test needs cannot happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("closed"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kGood);
    out.close();
    // Clearing every permission bit leaves the owner unable to open the file.
    ASSERT_TRUE(out.setPermissions(QFileDevice::Permissions()));
    UntrustedFile file(path, kBound);
    EXPECT_EQ(file.readAll(), Status::Failed);
    EXPECT_EQ(file.errorString(), QStringLiteral("Permission denied"));
}

}  // namespace
}  // namespace qv::test
