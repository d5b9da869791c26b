// How failed opens are told apart, and the advice for a port this user may not open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "serial/PortAccessAdvice.h"
#include "serial/QtSerialBackend.h"

namespace qv {
namespace {

// Each case passes classify a Qt error, the system's message and the platform. The outcome hangs
// on the message as well as the error: PermissionError with "Permission denied" gives Forbidden,
// but with "Device or resource busy" it gives InUse.
TEST(SerialOpenClassify, SortsQtErrorsIntoTheOutcomesThatPickAMessage)
{
    // The windows flag goes straight to classify, so the Windows reading of "Access is denied." is
    // checked on whatever platform runs the test.
    const struct {
        QSerialPort::SerialPortError error;
        const char* text;
        bool windows;
        SerialOpenResult::Outcome outcome;
    } cases[] = {
        {QSerialPort::DeviceNotFoundError, "No such file or directory", false,
         SerialOpenResult::NotFound},
        // The three permission errors of a pty on Linux.
        {QSerialPort::PermissionError, "Permission error while locking the device", false,
         SerialOpenResult::InUse},
        {QSerialPort::PermissionError, "Device or resource busy", false, SerialOpenResult::InUse},
        {QSerialPort::PermissionError, "Permission denied", false, SerialOpenResult::Forbidden},
        // On Windows a port held by another program is "access denied".
        {QSerialPort::PermissionError, "Access is denied.", true, SerialOpenResult::InUse},
        {QSerialPort::UnsupportedOperationError, "Inappropriate ioctl for device", false,
         SerialOpenResult::NotFound},
        {QSerialPort::OpenError, "Device is already open", false, SerialOpenResult::InUse},
        {QSerialPort::ResourceError, "Input/output error", false, SerialOpenResult::Other},
        {QSerialPort::UnknownError, "Unknown error", true, SerialOpenResult::Other},
    };
    for (const auto& c : cases) {
        // Several rows share one Qt error, so failures are labelled with the message text, which
        // is distinct in every row.
        SCOPED_TRACE(c.text);
        const SerialOpenResult r =
            QtSerialLine::classify(c.error, QString::fromUtf8(c.text), c.windows);
        EXPECT_EQ(r.outcome, c.outcome);
        // Whatever outcome is picked, description keeps the message unchanged and number is the Qt
        // enum's integer value, e.g. the value of PermissionError for the three pty rows.
        EXPECT_EQ(r.description, QString::fromUtf8(c.text));
        EXPECT_EQ(r.number, static_cast<int>(c.error));
    }
}

// A system tree in a temporary folder: etc/passwd, etc/group, programs,
// processes, a port node. The node is made by this test's user, so its owner
// and group are ours: the scripted names and the process's ids are set around them.
class FakeSystem : public ::testing::Test {
protected:
    // Missing parent folders are made first, so a deep path such as "proc/912/comm" can be written
    // into an empty tree. A failed ASSERT returns from this helper only.
    void write(const QString& relative, const QByteArray& content)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The node is an empty ordinary file; the tests read only its owner, group and mode, set here
    // by the user running the test.
    void makeNode(mode_t mode)
    {
        write("dev/ttyUSB0", "");
        const QByteArray path = QFile::encodeName(nodePath());
        ASSERT_EQ(::chmod(path.constData(), mode), 0);
        // Root's own group would read as "root" whatever is scripted: give the
        // node another (as root we may).
        if (QFileInfo(nodePath()).groupId() == 0) {
            // An owner of (uid_t)-1 leaves the owner as it is and changes only the group.
            ASSERT_EQ(::chown(path.constData(), static_cast<uid_t>(-1), 4242), 0);
        }
    }
    // The probe gets "/dev/ttyUSB0" and the tree's root separately; this is the matching file
    // inside the tree.
    QString nodePath() const { return root.filePath(QStringLiteral("dev/ttyUSB0")); }
    // The node's ids named "tech" (user) and `group`.
    void nameIds(const QByteArray& group)
    {
        const QFileInfo node(nodePath());
        // The passwd file gives the node's owner id the name "tech", after an unrelated daemon
        // line, so the lookup must match by id rather than take the first entry.
        write("etc/passwd", "daemon:x:1:1::/:/bin/sh\ntech:x:" +
                                QByteArray::number(node.ownerId()) + ":100::/home/tech:/bin/sh\n");
        // The group file puts root (0) and dialout (20) ahead of the node's group, under the name
        // the test passes in.
        write("etc/group", "root:x:0:\ndialout:x:20:\n" + group +
                               ":x:" + QByteArray::number(node.groupId()) + ":\n");
    }
    // Port path and tree root are fixed, so each test varies only the caller's supplementary group
    // ids and uid.
    PortAccessFacts probe(const QList<unsigned>& groups, unsigned uid)
    {
        return probePortAccess(QStringLiteral("/dev/ttyUSB0"), root.path(), groups, uid);
    }
    // The temporary folder and everything written under it are removed when the fixture is
    // destroyed.
    QTemporaryDir root;
};

TEST_F(FakeSystem, TheNodesOwnerGroupAndModeAreRead)
{
    // Mode 0640 gives the owner read and write, the group read only, others nothing.
    makeNode(0640);
    nameIds("uucp");
    const QFileInfo node(nodePath());
    const unsigned uid = node.ownerId();
    const unsigned gid = node.groupId();

    // uid + 1 is anyone but the owner. Group 20 is dialout in the group file, not the node's
    // group, so the probe must compare gids and not just find some serial group.
    PortAccessFacts stranger = probe({20}, uid + 1);
    EXPECT_TRUE(stranger.nodeKnown);
    EXPECT_EQ(stranger.ownerName, QStringLiteral("tech"));
    EXPECT_EQ(stranger.ownerId, uid);
    EXPECT_EQ(stranger.groupId, gid);
    EXPECT_EQ(stranger.mode, 0640u);
    EXPECT_FALSE(stranger.isOwner);
    EXPECT_FALSE(stranger.inGroup);  // in "dialout", which is not the node's group
    EXPECT_EQ(stranger.groupName, QStringLiteral("uucp"));

    // Membership is read from the gid list passed in: listing the node's gid is enough.
    const PortAccessFacts member = probe({gid}, uid + 1);
    EXPECT_TRUE(member.inGroup);
    // With an empty group list and the owner's uid, isOwner comes from comparing the uid with the
    // node's owner id.
    EXPECT_TRUE(probe({}, uid).isOwner);
}

TEST_F(FakeSystem, IdsWithoutANameAreShownAsNumbers)
{
    makeNode(0600);
    // No passwd file is written and the group file lacks the node's gid, so both names fall back
    // to the decimal ids.
    write("etc/group", "dialout:x:20:\n");
    const PortAccessFacts f = probe({}, 0);
    const QFileInfo node(nodePath());
    EXPECT_EQ(f.ownerName, QString::number(node.ownerId()));
    EXPECT_EQ(f.groupName, QString::number(node.groupId()));
}

TEST_F(FakeSystem, AMissingNodeFallsBackToTheDialoutGroup)
{
    // No node exists here. The group file lists alice under dialout, but membership still comes
    // only from the gid list: {46, 1000} is outside, {20, 1000} is inside.
    write("etc/group", "root:x:0:\ndialout:x:20:alice\nplugdev:x:46:\n");
    const PortAccessFacts out = probe({46, 1000}, 1000);
    EXPECT_FALSE(out.nodeKnown);
    EXPECT_EQ(out.groupName, QStringLiteral("dialout"));
    EXPECT_FALSE(out.inGroup);
    EXPECT_TRUE(probe({20, 1000}, 1000).inGroup);
    // Nothing is written under usr/bin or proc, so both checks read false.
    EXPECT_FALSE(out.brlttyInstalled);
    EXPECT_FALSE(out.modemManagerRunning);
}

TEST_F(FakeSystem, BrlttyAndModemManagerAreFound)
{
    write("etc/group", "dialout:x:20:\n");
    // brltty counts as installed from the file's presence alone; its content is empty.
    write("usr/bin/brltty", "");
    write("proc/77/comm", "bash\n");
    // Only numeric entries under proc are read as processes, so "self" is skipped even though its
    // comm says ModemManager. Each comm ends in a newline, as the kernel writes it.
    write("proc/self/comm", "ModemManager\n");  // not a process number: ignored
    PortAccessFacts f = probe({20}, 1000);
    EXPECT_TRUE(f.brlttyInstalled);
    EXPECT_FALSE(f.modemManagerRunning);
    // The tree is read again on each probe, so adding process 912 turns the answer to true.
    write("proc/912/comm", "ModemManager\n");
    f = probe({20}, 1000);
    EXPECT_TRUE(f.modemManagerRunning);
}

// Builds facts as if a node had been read, with isOwner always false, so the advice tests run
// without a file system.
PortAccessFacts node(const char* owner, unsigned ownerId, const char* group, unsigned groupId,
                     unsigned mode, bool inGroup, const char* path = "/dev/ttyUSB0")
{
    PortAccessFacts f;
    f.portPath = QString::fromUtf8(path);
    f.nodeKnown = true;
    f.ownerName = QString::fromUtf8(owner);
    f.ownerId = ownerId;
    f.groupName = QString::fromUtf8(group);
    f.groupId = groupId;
    f.mode = mode;
    f.isOwner = false;
    f.inGroup = inGroup;
    return f;
}

TEST(ForbiddenAdvice, NamesWhatWouldActuallyHelp)
{
    const QString udev = QStringLiteral("KERNEL==\"ttyUSB[0-9]*\", MODE=\"0666\"");
    const QString chmod = QStringLiteral("sudo chmod 0666 /dev/ttyUSB0");
    // The cases trace the rule: a non-root group with group read bits and a user outside it gives
    // usermod on that group; already in it gives getfacl, ls -l and AppArmor; group root or no
    // group read gives chmod and a udev rule; 0644 means permissions are not the cause; a /dev/pts
    // terminal names its owner and gives no udev rule.
    const struct {
        const char* name;
        PortAccessFacts facts;
        QStringList everyLanguage;  // commands, paths and names: the same in all three
        QStringList english;
        QStringList absent;  // from every language
    } cases[] = {
        {"root:root 0600: no group helps",
         node("root", 0, "root", 0, 0600, false),
         {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("root:root"), QStringLiteral("0600"),
          chmod, udev},
         {QStringLiteral("/dev/ttyUSB0 belongs to root:root, mode 0600."),
          QStringLiteral("Only root can open it")},
         {QStringLiteral("usermod"), QStringLiteral("dialout")}},
        {"root:dialout 0660, not in the group",
         node("root", 0, "dialout", 20, 0660, false),
         {QStringLiteral("root:dialout"), QStringLiteral("0660"), QStringLiteral("\"dialout\""),
          QStringLiteral("sudo usermod -aG dialout $USER")},
         {QStringLiteral("not in the \"dialout\" group"), QStringLiteral("log out and log in")},
         {QStringLiteral("chmod"), QStringLiteral("udev")}},
        {"root:dialout 0660, in the group and refused all the same",
         node("root", 0, "dialout", 20, 0660, true),
         {QStringLiteral("root:dialout"), QStringLiteral("getfacl /dev/ttyUSB0"),
          QStringLiteral("ls -l /dev/ttyUSB0")},
         {QStringLiteral("AppArmor")},
         {QStringLiteral("usermod"), QStringLiteral("chmod")}},
        {"root:uucp 0660: the group to join is uucp",
         node("root", 0, "uucp", 14, 0660, false),
         {QStringLiteral("root:uucp"), QStringLiteral("\"uucp\""),
          QStringLiteral("sudo usermod -aG uucp $USER")},
         {QStringLiteral("not in the \"uucp\" group")},
         {QStringLiteral("dialout"), QStringLiteral("chmod")}},
        {"root:dialout 0600: the group may not read it",
         node("root", 0, "dialout", 20, 0600, false),
         {QStringLiteral("root:dialout"), chmod, udev},
         {QStringLiteral("Only root can open it")},
         {QStringLiteral("usermod")}},
        {"root:root 0660: root's group is none to join",
         node("root", 0, "root", 0, 0660, false),
         {chmod},
         {QStringLiteral("Only root can open it")},
         {QStringLiteral("usermod")}},
        {"world-readable: permissions are not the cause",
         node("root", 0, "root", 0, 0644, false),
         {QStringLiteral("0644"), QStringLiteral("getfacl /dev/ttyUSB0")},
         {QStringLiteral("Its permissions let your user read it")},
         {QStringLiteral("usermod"), QStringLiteral("chmod")}},
        {"another user's terminal: its owner or root, no udev rule",
         node("alice", 1000, "tty", 5, 0620, false, "/dev/pts/4"),
         {QStringLiteral("alice:tty"), QStringLiteral("0620"),
          QStringLiteral("sudo chmod 0666 /dev/pts/4")},
         {QStringLiteral("Only its owner (alice) or root can open it")},
         {QStringLiteral("usermod"), QStringLiteral("udev")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Language 1 is Portuguese, 2 English, 3 Spanish. Commands, paths and names must appear in
        // all three.
        for (int language : {1, 2, 3}) {
            const QString advice = forbiddenAdvice(c.facts, language);
            for (const QString& s : c.everyLanguage)
                EXPECT_TRUE(advice.contains(s)) << language << ": " << s.toStdString();
            for (const QString& s : c.absent)
                EXPECT_FALSE(advice.contains(s)) << language << ": " << s.toStdString();
            // Only the English wording is checked word for word here; the other two are checked in
            // the next test.
            if (language == 2) {
                for (const QString& s : c.english)
                    EXPECT_TRUE(advice.contains(s)) << s.toStdString();
            }
        }
    }
}

TEST(ForbiddenAdvice, SpeaksTheUsersLanguage)
{
    const PortAccessFacts rootOnly = node("root", 0, "root", 0, 0600, false);
    const PortAccessFacts join = node("root", 0, "dialout", 20, 0660, false);
    EXPECT_TRUE(forbiddenAdvice(rootOnly, 1).contains(QStringLiteral("pertence a root:root")));
    EXPECT_TRUE(forbiddenAdvice(rootOnly, 1).contains(QStringLiteral("Só o root pode abri-la")));
    EXPECT_TRUE(forbiddenAdvice(rootOnly, 3).contains(QStringLiteral("pertenece a root:root")));
    EXPECT_TRUE(forbiddenAdvice(rootOnly, 3).contains(QStringLiteral("Solo root puede abrirlo")));
    EXPECT_TRUE(forbiddenAdvice(join, 1).contains(QStringLiteral("grupo \"dialout\"")));
    EXPECT_TRUE(forbiddenAdvice(join, 1).contains(QStringLiteral("saia da sessão")));
    EXPECT_TRUE(forbiddenAdvice(join, 3).contains(QStringLiteral("cierre la sesión")));
    // Any other language reads English.
    EXPECT_EQ(forbiddenAdvice(join, 7), forbiddenAdvice(join, 2));
}

TEST(ForbiddenAdvice, WithoutTheNodeAssumesDialoutAndKeepsTheOtherCauses)
{
    // Without nodeKnown, owner and group are unknown. brltty and ModemManager are set to show that
    // those causes are still reported.
    PortAccessFacts outside;
    outside.portPath = QStringLiteral("/dev/ttyUSB0");
    outside.inGroup = false;
    outside.brlttyInstalled = true;
    outside.modemManagerRunning = true;
    // member keeps the struct's defaults apart from the path.
    PortAccessFacts member;
    member.portPath = QStringLiteral("/dev/ttyUSB0");

    QString advice = forbiddenAdvice(outside, 2);
    // The dialout advice leads the text, and there is no "belongs to" sentence, since no owner was
    // read.
    EXPECT_TRUE(advice.startsWith(QStringLiteral("Your user is not in the \"dialout\" group")));
    EXPECT_TRUE(advice.contains(QStringLiteral("sudo usermod -aG dialout $USER")));
    EXPECT_TRUE(advice.contains(QStringLiteral("sudo apt remove brltty")));
    EXPECT_TRUE(advice.contains(QStringLiteral("sudo systemctl stop ModemManager")));
    EXPECT_FALSE(advice.contains(QStringLiteral("belongs to")));
    // brltty and ModemManager are names, so they appear unchanged in Portuguese and Spanish too.
    for (int language : {1, 3}) {
        advice = forbiddenAdvice(outside, language);
        EXPECT_TRUE(advice.contains(QStringLiteral("brltty"))) << language;
        EXPECT_TRUE(advice.contains(QStringLiteral("ModemManager"))) << language;
    }
    advice = forbiddenAdvice(member, 2);
    // Here the advice is the ls -l check, with no usermod.
    EXPECT_TRUE(advice.contains(QStringLiteral("ls -l /dev/ttyUSB0")));
    EXPECT_FALSE(advice.contains(QStringLiteral("usermod")));
}

TEST(PortInUseDetail, NamesTheHoldersOrTheLockToRemoveInEachLanguage)
{
    // The three texts come in the order Portuguese, English, Spanish; holders are joined with ", "
    // and closed with a period.
    const auto held = portInUseDetail(
        {QStringLiteral("cat (pid 4242)"), QStringLiteral("minicom (pid 77)")}, QString());
    EXPECT_EQ(held[0],
              QStringLiteral("Com a porta aberta agora: cat (pid 4242), minicom (pid 77)."));
    EXPECT_EQ(held[1], QStringLiteral("Open right now in: cat (pid 4242), minicom (pid 77)."));
    EXPECT_EQ(held[2],
              QStringLiteral("Con el puerto abierto ahora: cat (pid 4242), minicom (pid 77)."));

    const QString lock = QStringLiteral("/run/lock/LCK..ttyUSB0");
    // With no holders but a lock path, each text names the lock and ends with the command that
    // removes it.
    const auto stale = portInUseDetail({}, lock);
    for (const QString& text : stale) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("O arquivo de trava ") + lock) ||
                    text.startsWith(QStringLiteral("The lock file ") + lock) ||
                    text.startsWith(QStringLiteral("El archivo de bloqueo ") + lock))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(": sudo rm /run/lock/LCK..ttyUSB0")))
            << text.toStdString();
    }
    // With neither holders nor a lock, all three texts are empty.
    for (const QString& text : portInUseDetail({}, QString())) EXPECT_TRUE(text.isEmpty());
}

// Something other than a lock file in its place: what it is, and the command that
// takes it away (a folder needs -r).
TEST(PortInUseDetail, NamesWhatLiesAtTheLocksPlace)
{
    const QString lock = QStringLiteral("/run/lock/LCK..ttyUSB0");
    const struct {
        UntrustedFile::Kind kind;
        std::array<const char*, 3> what;
        const char* fix;
    } cases[] = {
        {UntrustedFile::Kind::Fifo,
         {"um pipe nomeado (FIFO)", "a named pipe (FIFO)", "una tubería con nombre (FIFO)"},
         "sudo rm /run/lock/LCK..ttyUSB0"},
        {UntrustedFile::Kind::Link,
         {"um link simbólico", "a symbolic link", "un enlace simbólico"},
         "sudo rm /run/lock/LCK..ttyUSB0"},
        {UntrustedFile::Kind::Directory,
         {"uma pasta", "a folder", "una carpeta"},
         "sudo rm -r /run/lock/LCK..ttyUSB0"},
        {UntrustedFile::Kind::Device,
         {"um dispositivo ou socket", "a device or socket", "un dispositivo o socket"},
         "sudo rm /run/lock/LCK..ttyUSB0"},
    };
    // Index i of openings matches index i of the returned texts and of what.
    const std::array<QString, 3> openings = {
        QStringLiteral("No lugar do arquivo de trava ") + lock + QStringLiteral(" há "),
        QStringLiteral("In place of the lock file ") + lock + QStringLiteral(" there is "),
        QStringLiteral("En lugar del archivo de bloqueo ") + lock + QStringLiteral(" hay ")};
    for (const auto& c : cases) {
        // The third argument says what lies at the lock's place. Only Directory adds -r to the rm
        // command.
        const auto texts = portInUseDetail({}, lock, c.kind);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(c.what[i]);
            // Each text opens with the language's phrase, then the kind in that language, then a
            // comma.
            EXPECT_TRUE(texts[i].startsWith(openings[i] + QString::fromUtf8(c.what[i]) + u','))
                << texts[i].toStdString();
            EXPECT_TRUE(texts[i].endsWith(QStringLiteral(": ") + QString::fromUtf8(c.fix)))
                << texts[i].toStdString();
        }
    }
}

}  // namespace
}  // namespace qv
