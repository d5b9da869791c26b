/*
 * Tests LanguageSetting, which reads the language id from idioma.txt beside the program into
 * AppState and saves a choice there, or to a copy in the configuration folder when the program
 * folder cannot take it. Parameterised suites trace the parsing of the file's bytes, the kinds of
 * entry that can sit at its path, and the ways the program folder can refuse a write. FakeProgram
 * supplies the folders, the state and a dialog recorder, so each test can also check that no
 * message box appeared. endsWithinDeadline turns a load or save that blocks on a FIFO into a
 * failed test instead of a hung run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// A hang must fail the test, not block it: reading or writing idioma.txt runs on a
// thread, and when it is still busy after the deadline, whatever waits on the FIFO
// at `fifo` gets its other end, so the thread ends and can be joined.
bool endsWithinDeadline(const std::function<void()>& work, const QString& fifo = QString())
{
    // The worker signals this promise once work returns, so wait_for gives a deadline. A
    // std::thread cannot be cancelled, so the only way to end a blocked one is to unblock what it
    // waits on.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        work();
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    int reader = -1;
    if (!inTime && !fifo.isEmpty()) {
        // A reader for a waiting writer, kept until it has written; a writer that
        // closes at once, so a waiting reader reads the end.
        reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        // A non-blocking open for writing fails when no reader has the FIFO open, and the reader
        // opened above makes sure one does. Closing the writer at once hands a worker blocked in a
        // read or a read-only open an end of file.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    worker.join();
    // The reader stays open until after the join, so a worker that was waiting to write can still
    // put its bytes into the pipe instead of finding no reader.
    if (reader >= 0) ::close(reader);
    return inTime;
}

// An ASSERT here returns only from this helper, so a test that relies on its file must check
// HasFatalFailure itself, as IsReadPromptlyAndOnlyWhenRegular and
// ChoiceIsKeptInTheConfigurationFolder do.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

// A missing or unopenable file gives a marker that differs from every expected content, so the
// failure message shows it plainly.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What a LanguageSetting made afresh over the same folders reads: the next start.
int languageAtNextStart(FakeProgram& p)
{
    // Starts from 0, a value no test expects, so the id must come from load. A fresh
    // LanguageSetting shares nothing with p.program.languageSetting but the files.
    AppState state;
    state.languageId = 0;
    LanguageSetting(p.outside.folders).load(state);
    return state.languageId;
}

struct ContentCase {
    const char* name;
    QByteArray content;
    int language;
};

class LanguageFileContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(LanguageFileContent, SelectsTheLanguage)
{
    FakeProgram p;
    QFile file(p.program.languageSetting.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    file.close();
    // Cleared to 0 first, so every expected value, 1 included, has to be set by load.
    p.state().languageId = 0;
    p.program.languageSetting.load(p.state());
    EXPECT_EQ(p.state().languageId, GetParam().language);
}

// The cases show the rule: only the first 64 bytes count, the first line ends at a CR but not at
// an LF, spaces around a single digit are dropped, and anything else gives 1. For example, " 3
// \r\n" gives the line " 3 ", then "3", then 3, while "2\t" keeps its tab and so gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileContent,
    ::testing::Values(ContentCase{"as_written_spanish", QByteArray(" 3 \r\n"), 3},
                      ContentCase{"digit_alone", QByteArray("3"), 3},
                      ContentCase{"english_trailing_space", QByteArray("2 "), 2},
                      ContentCase{"spaces_anywhere", QByteArray("  2   \r\n"), 2},
                      ContentCase{"leading_zero", QByteArray("03"), 1},
                      ContentCase{"decimal", QByteArray("2.0"), 1},
                      ContentCase{"twenty_two", QByteArray("22"), 1},
                      ContentCase{"tab_after_digit", QByteArray("2\t"), 1},
                      ContentCase{"first_line_only", QByteArray("1\r\n2\r\n"), 1},
                      ContentCase{"lf_is_not_a_line_end", QByteArray("2\n"), 1},
                      ContentCase{"cr_alone_ends_line", QByteArray("2\rjunk"), 2},
                      ContentCase{"zero_bytes", QByteArray(), 1},
                      // Only the first 64 bytes are read.
                      ContentCase{"digit_is_byte_64",
                                  QByteArray(63, ' ') + "2" + QByteArray(1000, ' '), 2},
                      ContentCase{"digit_after_byte_64", QByteArray(64, ' ') + "2\r\n", 1},
                      ContentCase{"explicit_portuguese", QByteArray(" 1 \r\n"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The state held 3 beforehand, so the 1 comes from load itself, and load creates nothing on disk.
TEST(LanguageFile, MissingFileGivesPortugueseAndIsNotCreated)
{
    FakeProgram p;
    p.state().languageId = 3;
    p.program.languageSetting.load(p.state());
    EXPECT_EQ(p.state().languageId, 1);
    EXPECT_FALSE(QFile::exists(p.program.languageSetting.path()));
}

TEST(LanguageFile, UnreadableFileGivesPortuguese)
{
    // Root reads the file whatever its permission bits are, so the case cannot be set up.
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    FakeProgram p;
    QFile file(p.program.languageSetting.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(" 2 \r\n");
    file.close();
    // An empty permission set clears every read bit, so open fails even though the file holds " 2
    // \r\n".
    file.setPermissions(QFileDevice::Permissions());
    p.program.languageSetting.load(p.state());
    EXPECT_EQ(p.state().languageId, 1);
}

// A save writes space, digit, space, CR and LF, for example " 2 \r\n" for 2, and load reads the
// same id back.
TEST(LanguageFile, WritesFiveBytesAndReadsThemBack)
{
    for (int language : {1, 2, 3}) {
        FakeProgram p;
        p.program.languageSetting.save(language);
        QFile file(p.program.languageSetting.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), " " + QByteArray::number(language) + " \r\n");
        p.state().languageId = 0;
        p.program.languageSetting.load(p.state());
        EXPECT_EQ(p.state().languageId, language);
    }
}

// The exact five bytes show that the save truncates the file: an in-place overwrite would leave
// "much longer than one line" and its second line behind.
TEST(LanguageFile, RewriteReplacesLongerContent)
{
    FakeProgram p;
    QFile file(p.program.languageSetting.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this file was much longer than one line\r\n1\r\n");
    file.close();
    p.program.languageSetting.save(3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(" 3 \r\n"));
}

// Whatever lies at the file's place: only a regular file is read, at most its
// first bytes, and nothing there may hold start-up up.
struct EntryCase {
    const char* name;
    // May leave a descriptor open for the test's length.
    std::function<void(const QString& path, int& keptOpen)> make;
    // The id expected after load; 1 wherever the entry must not be read.
    int language;
};

class LanguageFileEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(LanguageFileEntry, IsReadPromptlyAndOnlyWhenRegular)
{
    FakeProgram p;
    const QString path = p.program.languageSetting.path();
    int keptOpen = -1;
    GetParam().make(path, keptOpen);
    // make may have stopped at a fatal ASSERT, which returns only from the lambda, or at
    // GTEST_SKIP, so load runs only on an entry that was fully set up.
    if (!HasFatalFailure() && !IsSkipped()) {
        p.state().languageId = 0;
        // The path is passed as the FIFO to unblock, so a load that waits on an open or read of a
        // FIFO there ends after the deadline instead of hanging the run.
        EXPECT_TRUE(endsWithinDeadline([&] { p.program.languageSetting.load(p.state()); }, path));
        EXPECT_EQ(p.state().languageId, GetParam().language);
    }
    // The descriptor stays open through load, so a FIFO set up by make keeps its buffered bytes
    // for the whole check.
    if (keptOpen >= 0) ::close(keptOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileEntry,
    ::testing::Values(EntryCase{"fifo_without_writer",
                                [](const QString& path, int&) {
                                    // With no writer, a blocking open for reading would wait
                                    // indefinitely; the expected 1 shows the entry is skipped
                                    // without being read.
                                    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600),
                                              0);
                                },
                                1},
                      // Text waits in it, but a FIFO is not a settings file.
                      EntryCase{"fifo_holding_english",
                                [](const QString& path, int& keptOpen) {
                                    const QByteArray name = QFile::encodeName(path);
                                    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
                                    // On Linux, O_RDWR opens a FIFO without blocking and holds
                                    // both of its ends, so the five bytes written next stay
                                    // readable in the pipe. The expected 1 shows they are ignored.
                                    keptOpen = ::open(name.constData(), O_RDWR | O_NONBLOCK);
                                    ASSERT_GE(keptOpen, 0);
                                    ASSERT_EQ(::write(keptOpen, " 2 \r\n", 5), 5);
                                },
                                1},
                      EntryCase{"link_to_dev_zero",
                                [](const QString& path, int&) {
                                    if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
                                        GTEST_SKIP();
                                    // The link leads to a character device that yields zero bytes
                                    // without end; it is not a regular file, so the result is 1.
                                    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
                                },
                                1},
                      EntryCase{"directory",
                                [](const QString& path, int&) { ASSERT_TRUE(QDir().mkdir(path)); },
                                1},
                      EntryCase{"link_to_regular_file",
                                [](const QString& path, int&) {
                                    // A link to a regular file is followed, so its " 3 \r\n" gives
                                    // 3.
                                    const QString target = path + QStringLiteral(".real");
                                    writeFile(target, " 3 \r\n");
                                    ASSERT_TRUE(QFile::link(target, path));
                                },
                                3},
                      // 64 GiB without using the disk: reading it all cannot work.
                      EntryCase{"huge_file_english_first",
                                [](const QString& path, int&) {
                                    QFile file(path);
                                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                    file.write(" 2 \r\n");
                                    // Growing the file to 64 GiB after its first five bytes makes
                                    // it sparse where the file system allows this; when the resize
                                    // fails the case is skipped. The expected 2 shows that only
                                    // the first bytes are read.
                                    if (!file.resize(qint64(64) << 30))
                                        GTEST_SKIP() << "no sparse files here";
                                },
                                2}),
    [](const auto& info) { return std::string(info.param.name); });

// Ways the program's folder cannot take the file, even for root.
struct UnwritableCase {
    const char* name;
    std::function<void(FakeFolders& folders)> make;
};

class UnwritableProgramFolder : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableProgramFolder, ChoiceIsKeptInTheConfigurationFolder)
{
    FakeProgram p;
    GetParam().make(p.outside.folders);
    if (HasFatalFailure()) return;
    // The program-folder path itself; in the file_is_a_fifo case a save that opens it for writing
    // would wait for a reader, and the deadline supplies one.
    const QString fifo = p.program.languageSetting.path();
    // No message box may appear: a save that has to fall back does so silently.
    EXPECT_TRUE(endsWithinDeadline([&] { p.program.languageSetting.save(2); }, fifo));
    EXPECT_EQ(readFile(p.program.languageSetting.fallbackPath()), QByteArray(" 2 \r\n"));
    EXPECT_EQ(languageAtNextStart(p), 2);
    EXPECT_TRUE(p.outside.dialogs.boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableProgramFolder,
    ::testing::Values(UnwritableCase{"missing_folder",
                                     [](FakeFolders& f) {
                                         // A path two levels below the root that does not exist.
                                         f.program = f.root.path() + "/gone/deeper";
                                     }},
                      UnwritableCase{"folder_under_a_file",
                                     [](FakeFolders& f) {
                                         writeFile(f.root.path() + "/file", "x");
                                         // The parent is a regular file, so nothing can be created
                                         // beneath it, even by root.
                                         f.program = f.root.path() + "/file/program";
                                     }},
                      UnwritableCase{"file_is_a_directory",
                                     [](FakeFolders& f) {
                                         // A directory at the file's own path, which a save cannot
                                         // open as a file.
                                         ASSERT_TRUE(QDir().mkdir(f.program + "/idioma.txt"));
                                     }},
                      UnwritableCase{"file_is_a_fifo",
                                     [](FakeFolders& f) {
                                         const QByteArray path =
                                             QFile::encodeName(f.program + "/idioma.txt");
                                         // A FIFO at the file's path; a regular settings file
                                         // cannot be written there.
                                         ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// A link at the file's place is read through (the user may have put it there), but
// a save replaces the link with the file: what it led to is never written.
TEST(LanguageFile, ASaveReplacesALinkInsteadOfWritingThroughIt)
{
    // "/dev/null" is used as an absolute target; "elsewhere" is made absolute under the root and
    // first given " 3 \r\n".
    for (const char* target : {"/dev/null", "elsewhere"}) {
        SCOPED_TRACE(target);
        FakeProgram p;
        const QString path = p.program.languageSetting.path();
        QString linked = QString::fromUtf8(target);
        if (!linked.startsWith(u'/')) {
            linked = p.outside.folders.root.path() + u'/' + linked;
            writeFile(linked, " 3 \r\n");
        }
        ASSERT_TRUE(QFile::link(linked, path));
        p.program.languageSetting.save(2);
        // After the save the path holds a regular file, no longer a link.
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(readFile(path), QByteArray(" 2 \r\n"));
        EXPECT_EQ(languageAtNextStart(p), 2);
        // Only the regular target can be read back, and it must still hold its " 3 \r\n";
        // /dev/null is skipped.
        if (QFileInfo(linked).isFile()) {
            EXPECT_EQ(readFile(linked), QByteArray(" 3 \r\n"));
        }
    }
}

TEST(LanguageFile, FallbackCopyHoldsTheNewerChoiceUntilTheProgramFolderTakesOneAgain)
{
    FakeProgram p;
    FakeFolders& folders = p.outside.folders;
    const QString writable = folders.program;
    p.program.languageSetting.save(3);  // an older choice, beside the program

    // The program's copy is now on a medium that cannot be written.
    writeFile(folders.root.path() + "/file", "x");
    // The program folder now lies below a regular file, so save(2) can only reach the fallback
    // copy.
    folders.program = folders.root.path() + "/file/program";
    p.program.languageSetting.save(2);
    // With the folder restored, the program-folder file still holds 3, yet the next start reads 2:
    // while the fallback copy exists, it is the one read.
    folders.program = writable;
    EXPECT_EQ(readFile(p.program.languageSetting.path()), QByteArray(" 3 \r\n"));
    EXPECT_EQ(languageAtNextStart(p), 2);

    // Written beside the program again: that choice wins, and the copy is gone.
    p.program.languageSetting.save(1);
    EXPECT_EQ(languageAtNextStart(p), 1);
    EXPECT_FALSE(QFileInfo::exists(p.program.languageSetting.fallbackPath()));
    p.program.languageSetting.save(3);
    EXPECT_EQ(languageAtNextStart(p), 3);
}

TEST(LanguageFile, FallbackThatIsNoRegularFileDoesNotHideTheProgramFolderCopy)
{
    // A folder where the copy would be: neither removed nor read.
    FakeProgram p;
    // A directory with content at the fallback path, so a plain removal of a single entry would
    // not clear it either.
    const QString fallback = p.program.languageSetting.fallbackPath();
    ASSERT_TRUE(QDir().mkpath(fallback + "/inside"));
    // The save goes beside the program. The directory is neither read, since the next start gives
    // 2, nor removed.
    p.program.languageSetting.save(2);
    EXPECT_EQ(readFile(p.program.languageSetting.path()), QByteArray(" 2 \r\n"));
    EXPECT_EQ(languageAtNextStart(p), 2);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
}

TEST(LanguageFile, WriteWhereNeitherFolderTakesItFailsSilently)
{
    FakeProgram p;
    writeFile(p.outside.folders.root.path() + "/file", "x");
    // Both folders lie below a regular file, so neither can take the file.
    p.outside.folders.program = p.outside.folders.root.path() + "/file/program";
    p.outside.folders.config = p.outside.folders.root.path() + "/file/config";
    p.state().languageId = 2;
    p.program.languageSetting.save(2);
    EXPECT_FALSE(QFileInfo::exists(p.program.languageSetting.path()));
    EXPECT_FALSE(QFileInfo::exists(p.program.languageSetting.fallbackPath()));
    // A failed save leaves the state as it was and shows no message box, and the next start falls
    // back to 1.
    EXPECT_EQ(p.state().languageId, 2);
    EXPECT_TRUE(p.outside.dialogs.boxes.isEmpty());
    EXPECT_EQ(languageAtNextStart(p), 1);
}

// A packaged build keeps settings in the configuration folder itself: one file,
// which a save must never remove as if it were a fallback copy.
TEST(LanguageFile, ConfigurationFolderThatIsTheSettingsFolderHoldsTheOneFile)
{
    for (bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "same path");
        FakeProgram p;
        FakeFolders& folders = p.outside.folders;
        // Here path and fallbackPath name one file, so the second save must not remove it as a
        // stale copy; the " 3 \r\n" that remains shows it did not.
        folders.config = folders.program;
        if (throughLink) {
            // Through a link the two paths differ as strings but still lead to one folder, so the
            // sameness has to be seen past the link.
            folders.config = folders.root.path() + "/config-link";
            ASSERT_TRUE(QFile::link(folders.program, folders.config));
        }
        p.program.languageSetting.save(2);
        p.program.languageSetting.save(3);
        EXPECT_EQ(readFile(p.program.languageSetting.path()), QByteArray(" 3 \r\n"));
        EXPECT_EQ(languageAtNextStart(p), 3);
    }
}

}  // namespace
}  // namespace qv::test
