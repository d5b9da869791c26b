#pragma once

#include <QList>
#include <QString>

namespace qv {

// Why the system may refuse a serial port to this user, as far as we can tell.
struct PortAccessFacts {
    QString portPath;
    QString groupName = QStringLiteral("dialout");  // the group allowed to open the port
    bool inGroup = true;                            // this process runs with that group
    bool brlttyInstalled = false;                   // the braille service grabs CH340 adapters
    bool modemManagerRunning = false;               // probes (and briefly holds) every new port
};

// Looks for the usual causes below `root` ("/" on a real system): the port's
// group in <root>/etc/group against `processGroups`, a brltty program, and a
// ModemManager process in <root>/proc.
PortAccessFacts probePortAccess(const QString& portPath, const QString& root,
                                const QList<unsigned>& processGroups);
// The same on this system, for this process.
PortAccessFacts probePortAccess(const QString& portPath);

// The advice shown under a refused port: what is wrong and how to fix it, in
// the language `languageId` (1 Portuguese, 2 English, 3 Spanish; others English).
QString forbiddenAdvice(const PortAccessFacts& facts, int languageId);

}  // namespace qv
