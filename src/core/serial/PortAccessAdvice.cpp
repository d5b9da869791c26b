#include "serial/PortAccessAdvice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef Q_OS_WIN
#include <unistd.h>

#include <vector>
#endif

namespace qv {

namespace {

struct GroupLine {
    QString name;
    unsigned gid = 0;
};

QList<GroupLine> readGroups(const QString& root)
{
    QList<GroupLine> groups;
    QFile file(root + QStringLiteral("/etc/group"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(u':');
        bool ok = false;
        const unsigned gid = fields.size() >= 3 ? fields.at(2).toUInt(&ok) : 0;
        if (ok) groups.append(GroupLine{fields.at(0), gid});
    }
    return groups;
}

bool anyExists(const QString& root, const QStringList& paths)
{
    for (const QString& p : paths) {
        if (QFileInfo::exists(root + p)) return true;
    }
    return false;
}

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

}  // namespace

PortAccessFacts probePortAccess(const QString& portPath, const QString& root,
                                const QList<unsigned>& processGroups)
{
    PortAccessFacts facts;
    facts.portPath = portPath;
    const QString base = root == QLatin1String("/") ? QString() : root;
    const QList<GroupLine> groups = readGroups(base);

    // The port's own group names the right one where it is not "dialout" (uucp on
    // some systems); a root-owned node tells nothing.
    const QFileInfo node(base + portPath);
    if (node.exists() && node.groupId() != 0) {
        for (const GroupLine& g : groups) {
            if (g.gid == node.groupId()) facts.groupName = g.name;
        }
    }
    facts.inGroup = false;
    for (const GroupLine& g : groups) {
        if (g.name == facts.groupName && processGroups.contains(g.gid)) facts.inGroup = true;
    }
    facts.brlttyInstalled =
        anyExists(base, {QStringLiteral("/usr/bin/brltty"), QStringLiteral("/bin/brltty"),
                         QStringLiteral("/usr/sbin/brltty"), QStringLiteral("/sbin/brltty")});
    facts.modemManagerRunning = processRunning(base, QStringLiteral("ModemManager"));
    return facts;
}

PortAccessFacts probePortAccess(const QString& portPath)
{
    QList<unsigned> groups;
#ifndef Q_OS_WIN
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> ids(count > 0 ? count : 0);
    if (count > 0 && getgroups(count, ids.data()) == count) {
        for (gid_t id : ids) groups.append(id);
    }
    groups.append(getegid());
#endif
    return probePortAccess(portPath, QStringLiteral("/"), groups);
}

QString forbiddenAdvice(const PortAccessFacts& f, int languageId)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString group = QLatin1Char('"') + f.groupName + QLatin1Char('"');
    const QString addUser =
        QStringLiteral("sudo usermod -aG ") + f.groupName + QStringLiteral(" $USER");
    QStringList parts;
    switch (languageId) {
        case 1:
            if (!f.inGroup)
                parts << QStringLiteral("Seu usuário não está no grupo ") + group +
                             QStringLiteral(", que pode abrir portas seriais.") + crlf +
                             QStringLiteral("Solução: execute   ") + addUser +
                             QStringLiteral("   e depois saia da sessão e entre novamente.");
            else
                parts << QStringLiteral("Verifique as permissões da porta: ls -l ") + f.portPath;
            if (f.brlttyInstalled)
                parts << QStringLiteral(
                             "O brltty (serviço de linha braille) está instalado e toma os "
                             "adaptadores CH340 para si.") +
                             crlf +
                             QStringLiteral(
                                 "Solução: sudo apt remove brltty e reconecte o adaptador.");
            if (f.modemManagerRunning)
                parts << QStringLiteral(
                             "O ModemManager está em execução e testa toda porta serial nova.") +
                             crlf +
                             QStringLiteral(
                                 "Solução: sudo systemctl stop ModemManager e tente de novo.");
            break;
        case 3:
            if (!f.inGroup)
                parts << QStringLiteral("Su usuario no está en el grupo ") + group +
                             QStringLiteral(", que puede abrir puertos serie.") + crlf +
                             QStringLiteral("Solución: ejecute   ") + addUser +
                             QStringLiteral("   y luego cierre la sesión y vuelva a entrar.");
            else
                parts << QStringLiteral("Verifique los permisos del puerto: ls -l ") + f.portPath;
            if (f.brlttyInstalled)
                parts << QStringLiteral(
                             "brltty (servicio de línea braille) está instalado y toma los "
                             "adaptadores CH340 para sí.") +
                             crlf +
                             QStringLiteral(
                                 "Solución: sudo apt remove brltty y vuelva a conectar el "
                                 "adaptador.");
            if (f.modemManagerRunning)
                parts << QStringLiteral(
                             "ModemManager está en ejecución y prueba cada puerto serie "
                             "nuevo.") +
                             crlf +
                             QStringLiteral(
                                 "Solución: sudo systemctl stop ModemManager y vuelva a "
                                 "intentarlo.");
            break;
        default:
            if (!f.inGroup)
                parts << QStringLiteral("Your user is not in the ") + group +
                             QStringLiteral(" group, which may open serial ports.") + crlf +
                             QStringLiteral("Fix: run   ") + addUser +
                             QStringLiteral("   then log out and log in again.");
            else
                parts << QStringLiteral("Check the port's permissions: ls -l ") + f.portPath;
            if (f.brlttyInstalled)
                parts << QStringLiteral(
                             "brltty (a braille display service) is installed and takes CH340 "
                             "adapters for itself.") +
                             crlf +
                             QStringLiteral(
                                 "Fix: sudo apt remove brltty, then plug the adapter in "
                                 "again.");
            if (f.modemManagerRunning)
                parts << QStringLiteral(
                             "ModemManager is running and probes every new serial port.") +
                             crlf +
                             QStringLiteral(
                                 "Fix: sudo systemctl stop ModemManager, then try again.");
            break;
    }
    return parts.join(crlf + crlf);
}

}  // namespace qv
