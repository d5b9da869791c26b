#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "system/UntrustedFile.h"

namespace qv {

// Why the system may refuse a serial port to this user, as far as we can tell.
struct PortAccessFacts {
    QString portPath;
    // The device node as stat() saw it. Without it the advice assumes the
    // usual "dialout" group.
    bool nodeKnown = false;
    QString ownerName;  // its owner's name, or the uid in digits
    unsigned ownerId = 0;
    QString groupName = QStringLiteral("dialout");  // its group's name, or the gid in digits
    unsigned groupId = 0;
    unsigned mode = 0;                 // permission bits, e.g. 0660
    bool isOwner = false;              // this process runs as its owner
    bool inGroup = true;               // this process runs with its group
    bool brlttyInstalled = false;      // the braille service grabs CH340 adapters
    bool modemManagerRunning = false;  // probes (and briefly holds) every new port
};

// Looks for the usual causes below `root` ("/" on a real system): the node
// <root><portPath> with its owner, group and mode (names from <root>/etc/passwd
// and <root>/etc/group), `processUid` and `processGroups` against them, a
// brltty program, and a ModemManager process in <root>/proc.
PortAccessFacts probePortAccess(const QString& portPath, const QString& root,
                                const QList<unsigned>& processGroups, unsigned processUid);
// The same on this system, for this process.
PortAccessFacts probePortAccess(const QString& portPath);

// The advice shown under a refused port: what is wrong and how to fix it, in
// the language `languageId` (1 Portuguese, 2 English, 3 Spanish; others English).
QString forbiddenAdvice(const PortAccessFacts& facts, int languageId);

// The paragraph added to the port-in-use message when we know more (see
// SerialOpenResult): who holds the port, or the lock file to remove and, when
// something else lies in its place, what it is. Portuguese, English, Spanish;
// empty texts when there is nothing to add.
std::array<QString, 3> portInUseDetail(
    const QStringList& holders, const QString& staleLock,
    UntrustedFile::Kind staleLockKind = UntrustedFile::Kind::Regular);

}  // namespace qv
