/*
 * Finds out why a serial port refused to open and turns the findings into advice in one of three
 * languages. probePortAccess stats the port node and reads its owner, group and mode. It maps ids
 * to names through the passwd and group files and compares them with the process's uid and groups.
 * It also looks for brltty binaries and a running ModemManager in /proc. Every path it reads is
 * prefixed with the given root, so a root other than / makes it read that tree instead.
 * forbiddenAdvice picks one explanation from these facts, and portInUseDetail builds the in-use
 * text for all three languages at once.
 */
#include "serial/PortAccessAdvice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace qv {

namespace {

// One name and number pair read from a passwd or group line.
struct IdName {
    QString name;
    unsigned id = 0;
};

// name:x:id:... lines of <root>/etc/passwd or <root>/etc/group.
QList<IdName> readIds(const QString& file)
{
    QList<IdName> ids;
    QFile f(file);
    // A missing or unreadable file gives an empty list, and nameOf then falls back to printing
    // numbers.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return ids;
    while (!f.atEnd()) {
        const QStringList fields = QString::fromUtf8(f.readLine()).trimmed().split(u':');
        bool ok = false;
        // Lines with fewer than three fields, or a non-numeric third field, are skipped;
        // "dialout:x:20:" yields the pair dialout and 20.
        const unsigned id = fields.size() >= 3 ? fields.at(2).toUInt(&ok) : 0;
        if (ok) ids.append(IdName{fields.at(0), id});
    }
    return ids;
}

// On duplicate ids the first match wins; an unknown id returns its digits, e.g. 1001 gives "1001".
QString nameOf(const QList<IdName>& ids, unsigned id)
{
    for (const IdName& i : ids) {
        if (i.id == id) return i.name;
    }
    return QString::number(id);
}

bool anyExists(const QString& root, const QStringList& paths)
{
    for (const QString& p : paths) {
        if (QFileInfo::exists(root + p)) return true;
    }
    return false;
}

// Scans the numeric directories under <root>/proc and compares the first line of each comm file
// with command exactly. Entries such as "self" are skipped, and so are comm files that cannot be
// opened.
bool processRunning(const QString& root, const QString& command)
{
    const QDir proc(root + QStringLiteral("/proc"));
    const QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toUInt(&numeric);
        if (!numeric) continue;
        QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) &&
            QString::fromUtf8(comm.readLine()).trimmed() == command)
            return true;
    }
    return false;
}

// The advice's sentences in one language. %1 and %2 are filled as each says.
struct Words {
    // The field order must match the initializer order in wordsFor; a new sentence has to be added
    // at the same position in all three lists.
    QString belongs;     // %1 path, %2 owner:group, %3 mode
    QString notInGroup;  // %1 "group"
    QString fixJoin;     // %1 the usermod command
    QString onlyRoot;
    QString onlyOwner;   // %1 owner
    QString fixNow;      // %1 the chmod command
    QString fixLasting;  // %1 the udev line
    QString permitted;   // %1 path
    QString check;       // %1 path
    QString brltty;
    QString modemManager;
    QString heldBy;     // %1 the holders
    QString staleLock;  // %1 lock path, %2 the rm command
    QString notALock;   // %1 lock path, %2 what lies there, %3 the rm command
    QString fifo;
    QString link;
    QString folder;
    QString otherFile;  // a device or a socket
};

const Words& wordsFor(int languageId)
{
    // Static locals are built on the first call and then shared by reference.
    static const Words portuguese{
        QStringLiteral("%1 pertence a %2, modo %3."),
        QStringLiteral("Seu usuário não está no grupo %1, que pode lê-la."),
        QStringLiteral("Solução: execute   %1   e depois saia da sessão e entre novamente."),
        QStringLiteral("Só o root pode abri-la: nenhum grupo tem permissão de leitura."),
        QStringLiteral("Só o dono (%1) ou o root podem abri-la: nenhum grupo tem permissão de "
                       "leitura."),
        QStringLiteral("Solução imediata: %1   (vale até o dispositivo ser criado de novo)."),
        QStringLiteral("Solução duradoura: uma regra do udev, por exemplo a linha   %1   em "
                       "/etc/udev/rules.d/50-serial.rules, e depois reconecte o adaptador."),
        QStringLiteral("As permissões deixam seu usuário ler a porta, e mesmo assim o sistema a "
                       "recusou: uma lista de acesso (getfacl %1), um módulo de segurança "
                       "(AppArmor, SELinux) ou uma instalação isolada (Snap, Flatpak) pode estar "
                       "impedindo."),
        QStringLiteral("Verifique as permissões da porta: ls -l %1"),
        QStringLiteral("O brltty (serviço de linha braille) está instalado e toma os adaptadores "
                       "CH340 para si.\r\nSolução: sudo apt remove brltty e reconecte o "
                       "adaptador."),
        QStringLiteral("O ModemManager está em execução e testa toda porta serial nova.\r\n"
                       "Solução: sudo systemctl stop ModemManager e tente de novo."),
        QStringLiteral("Com a porta aberta agora: %1."),
        QStringLiteral("O arquivo de trava %1 bloqueia a porta; nenhum programa em execução o "
                       "mantém, e este usuário não pode removê-lo.\r\nSolução: %2"),
        QStringLiteral("No lugar do arquivo de trava %1 há %2, que bloqueia a porta e que este "
                       "usuário não pode remover.\r\nSolução: %3"),
        QStringLiteral("um pipe nomeado (FIFO)"),
        QStringLiteral("um link simbólico"),
        QStringLiteral("uma pasta"),
        QStringLiteral("um dispositivo ou socket"),
    };
    static const Words english{
        QStringLiteral("%1 belongs to %2, mode %3."),
        QStringLiteral("Your user is not in the %1 group, which may read it."),
        QStringLiteral("Fix: run   %1   then log out and log in again."),
        QStringLiteral("Only root can open it: no group may read it."),
        QStringLiteral("Only its owner (%1) or root can open it: no group may read it."),
        QStringLiteral("Fix for now: %1   (until the device is created again)."),
        QStringLiteral("Lasting fix: a udev rule, e.g. the line   %1   in "
                       "/etc/udev/rules.d/50-serial.rules, then plug the adapter in again."),
        QStringLiteral("Its permissions let your user read it, yet the system refused: an access "
                       "list (getfacl %1), a security module (AppArmor, SELinux) or a sandboxed "
                       "install (Snap, Flatpak) may be in the way."),
        QStringLiteral("Check the port's permissions: ls -l %1"),
        QStringLiteral("brltty (a braille display service) is installed and takes CH340 adapters "
                       "for itself.\r\nFix: sudo apt remove brltty, then plug the adapter in "
                       "again."),
        QStringLiteral("ModemManager is running and probes every new serial port.\r\n"
                       "Fix: sudo systemctl stop ModemManager, then try again."),
        QStringLiteral("Open right now in: %1."),
        QStringLiteral("The lock file %1 blocks the port; no running program holds it, and this "
                       "user may not remove it.\r\nFix: %2"),
        QStringLiteral("In place of the lock file %1 there is %2, which blocks the port and which "
                       "this user may not remove.\r\nFix: %3"),
        QStringLiteral("a named pipe (FIFO)"),
        QStringLiteral("a symbolic link"),
        QStringLiteral("a folder"),
        QStringLiteral("a device or socket"),
    };
    static const Words spanish{
        QStringLiteral("%1 pertenece a %2, modo %3."),
        QStringLiteral("Su usuario no está en el grupo %1, que puede leerlo."),
        QStringLiteral("Solución: ejecute   %1   y luego cierre la sesión y vuelva a entrar."),
        QStringLiteral("Solo root puede abrirlo: ningún grupo tiene permiso de lectura."),
        QStringLiteral("Solo su propietario (%1) o root pueden abrirlo: ningún grupo tiene permiso "
                       "de lectura."),
        QStringLiteral("Solución inmediata: %1   (vale hasta que el dispositivo se cree de "
                       "nuevo)."),
        QStringLiteral("Solución duradera: una regla de udev, por ejemplo la línea   %1   en "
                       "/etc/udev/rules.d/50-serial.rules, y luego vuelva a conectar el "
                       "adaptador."),
        QStringLiteral("Los permisos permiten a su usuario leerlo y aun así el sistema lo rechazó: "
                       "una lista de acceso (getfacl %1), un módulo de seguridad (AppArmor, "
                       "SELinux) o una instalación aislada (Snap, Flatpak) puede impedirlo."),
        QStringLiteral("Verifique los permisos del puerto: ls -l %1"),
        QStringLiteral("brltty (servicio de línea braille) está instalado y toma los adaptadores "
                       "CH340 para sí.\r\nSolución: sudo apt remove brltty y vuelva a conectar "
                       "el adaptador."),
        QStringLiteral("ModemManager está en ejecución y prueba cada puerto serie nuevo.\r\n"
                       "Solución: sudo systemctl stop ModemManager y vuelva a intentarlo."),
        QStringLiteral("Con el puerto abierto ahora: %1."),
        QStringLiteral("El archivo de bloqueo %1 bloquea el puerto; ningún programa en ejecución "
                       "lo mantiene y este usuario no puede eliminarlo.\r\nSolución: %2"),
        QStringLiteral("En lugar del archivo de bloqueo %1 hay %2, que bloquea el puerto y que "
                       "este usuario no puede eliminar.\r\nSolución: %3"),
        QStringLiteral("una tubería con nombre (FIFO)"),
        QStringLiteral("un enlace simbólico"),
        QStringLiteral("una carpeta"),
        QStringLiteral("un dispositivo o socket"),
    };
    // Id 1 selects Portuguese and 3 selects Spanish; every other id, 2 included, falls to English.
    switch (languageId) {
        case 1:
            return portuguese;
        case 3:
            return spanish;
        default:
            return english;
    }
}

// KERNEL=="ttyUSB[0-9]*" for /dev/ttyUSB0; empty where no device family shows
// in the name (a pseudo-terminal's bare number).
QString udevLine(const QString& portPath)
{
    // Trailing digits are stripped from the file name: /dev/ttyUSB0 gives ttyUSB, then
    // KERNEL=="ttyUSB[0-9]*", MODE="0666".
    QString family = QFileInfo(portPath).fileName();
    while (!family.isEmpty() && family.back().isDigit()) family.chop(1);
    // Names made only of digits, paths outside /dev and paths under /dev/pts give an empty line,
    // and forbiddenAdvice then omits the lasting fix.
    if (family.isEmpty() || !portPath.startsWith(QLatin1String("/dev/")) ||
        portPath.startsWith(QLatin1String("/dev/pts/")))
        return QString();
    return QStringLiteral("KERNEL==\"") + family + QStringLiteral("[0-9]*\", MODE=\"0666\"");
}

}  // namespace

PortAccessFacts probePortAccess(const QString& portPath, const QString& root,
                                const QList<unsigned>& processGroups, unsigned processUid)
{
    PortAccessFacts facts;
    facts.portPath = portPath;
    // A root of "/" becomes an empty prefix so paths do not start with a double slash.
    const QString base = root == QLatin1String("/") ? QString() : root;
    // The group list is read before stat because both the stat branch and the fallback below need
    // it.
    const QList<IdName> groups = readIds(base + QStringLiteral("/etc/group"));
#ifndef Q_OS_WIN
    struct stat node {};
    // stat follows symbolic links, so the facts describe the device a link leads to.
    if (::stat(QFile::encodeName(base + portPath).constData(), &node) == 0) {
        facts.nodeKnown = true;
        facts.ownerId = node.st_uid;
        facts.groupId = node.st_gid;
        facts.ownerName = nameOf(readIds(base + QStringLiteral("/etc/passwd")), node.st_uid);
        facts.groupName = nameOf(groups, node.st_gid);
        // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type: a
        // character device at 020660 gives 0660.
        facts.mode = node.st_mode & 07777;
        facts.isOwner = processUid == node.st_uid;
        facts.inGroup = processGroups.contains(node.st_gid);
    }
#else
    Q_UNUSED(processUid);
#endif
    // Without stat results (a failed stat, or Windows), membership is decided by matching
    // groupName against the group file instead of by gid.
    if (!facts.nodeKnown) {
        facts.inGroup = false;
        for (const IdName& g : groups) {
            if (g.name == facts.groupName && processGroups.contains(g.id)) facts.inGroup = true;
        }
    }
    // Only the presence of a binary in one of four locations is checked, not whether brltty runs.
    facts.brlttyInstalled =
        anyExists(base, {QStringLiteral("/usr/bin/brltty"), QStringLiteral("/bin/brltty"),
                         QStringLiteral("/usr/sbin/brltty"), QStringLiteral("/sbin/brltty")});
    facts.modemManagerRunning = processRunning(base, QStringLiteral("ModemManager"));
    return facts;
}

// The overload for the live system collects the process's supplementary groups and effective gid
// and uid; on Windows the groups stay empty and the uid stays 0.
PortAccessFacts probePortAccess(const QString& portPath)
{
    QList<unsigned> groups;
    unsigned uid = 0;
#ifndef Q_OS_WIN
    // A first call with size 0 only asks for the count; if the second call returns a different
    // count, the supplementary list is dropped and only the effective gid remains.
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> ids(count > 0 ? count : 0);
    if (count > 0 && getgroups(count, ids.data()) == count) {
        for (gid_t id : ids) groups.append(id);
    }
    // getgroups may leave out the effective gid, so it is appended explicitly.
    groups.append(getegid());
    uid = geteuid();
#endif
    return probePortAccess(portPath, QStringLiteral("/"), groups, uid);
}

QString forbiddenAdvice(const PortAccessFacts& f, int languageId)
{
    const Words& w = wordsFor(languageId);
    const QString crlf = QStringLiteral("\r\n");
    // Built once for both branches that need it; for group dialout the command reads sudo usermod
    // -aG dialout $USER.
    const QString joinGroup =
        w.notInGroup.arg(QLatin1Char('"') + f.groupName + QLatin1Char('"')) + crlf +
        w.fixJoin.arg(QStringLiteral("sudo usermod -aG ") + f.groupName + QStringLiteral(" $USER"));
    QStringList parts;
    // Without node facts, a user already in the group is sent to ls -l, and anyone else gets the
    // join-group advice.
    if (!f.nodeKnown) {
        parts << (f.inGroup ? w.check.arg(f.portPath) : joinGroup);
    } else {
        // The mode prints as four octal digits with zero padding, e.g. 432 gives "0660".
        QString cause = w.belongs.arg(f.portPath, f.ownerName + u':' + f.groupName,
                                      QStringLiteral("%1").arg(f.mode, 4, 8, QLatin1Char('0')));
        // Root's group is no group to join; a group without read opens nothing.
        const bool groupMayRead = (f.mode & 0040) && f.groupId != 0;
        // Reading is allowed by the others bit, by the owner bit for the owner, or by the group
        // bit for a member. With 0660 and group dialout, a user who is neither owner nor member
        // gets mayRead false and groupMayRead true, so the join advice follows.
        const bool mayRead =
            (f.mode & 0004) || (f.isOwner && (f.mode & 0400)) || (groupMayRead && f.inGroup);
        if (mayRead) {
            cause += crlf + w.permitted.arg(f.portPath) + crlf + w.check.arg(f.portPath);
        } else if (groupMayRead) {
            cause += crlf + joinGroup;
        } else {
            // Neither others nor a joinable group may read, e.g. 0600 owned by root: only chmod
            // and a udev rule can help.
            cause += crlf + (f.ownerId == 0 ? w.onlyRoot : w.onlyOwner.arg(f.ownerName));
            cause += crlf + w.fixNow.arg(QStringLiteral("sudo chmod 0666 ") + f.portPath);
            const QString rule = udevLine(f.portPath);
            if (!rule.isEmpty()) cause += crlf + w.fixLasting.arg(rule);
        }
        parts << cause;
    }
    // The service hints are added whichever branch ran above, each as its own paragraph after a
    // blank line.
    if (f.brlttyInstalled) parts << w.brltty;
    if (f.modemManagerRunning) parts << w.modemManager;
    return parts.join(crlf + crlf);
}

std::array<QString, 3> portInUseDetail(const QStringList& holders, const QString& staleLock,
                                       UntrustedFile::Kind staleLockKind)
{
    using Kind = UntrustedFile::Kind;
    // A folder needs -r; rm takes a link away, never what it leads to.
    const QString remove = (staleLockKind == Kind::Directory ? QStringLiteral("sudo rm -r ")
                                                             : QStringLiteral("sudo rm ")) +
                           staleLock;
    std::array<QString, 3> detail;
    // Index 0 holds Portuguese, 1 English and 2 Spanish, because language 2 takes wordsFor's
    // English default.
    for (int language = 1; language <= 3; ++language) {
        const Words& w = wordsFor(language);
        QStringList parts;
        if (!holders.isEmpty()) parts << w.heldBy.arg(holders.join(QStringLiteral(", ")));
        // Regular and Missing give an empty description, meaning an ordinary stale lock; any other
        // kind names what sits where the lock should be.
        const QString what = staleLockKind == Kind::Fifo        ? w.fifo
                             : staleLockKind == Kind::Link      ? w.link
                             : staleLockKind == Kind::Directory ? w.folder
                             : staleLockKind == Kind::Regular || staleLockKind == Kind::Missing
                                 ? QString()
                                 : w.otherFile;
        // With no holders and no lock path, the entry for that language is an empty string.
        if (!staleLock.isEmpty() && what.isEmpty())
            parts << w.staleLock.arg(staleLock, remove);
        else if (!staleLock.isEmpty())
            parts << w.notALock.arg(staleLock, what, remove);
        detail[static_cast<std::size_t>(language - 1)] = parts.join(QStringLiteral("\r\n"));
    }
    return detail;
}

}  // namespace qv
