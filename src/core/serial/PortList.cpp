/*
 * Turns the system's ports into port-list entries through a PortNaming. Each entry is the naming's
 * text plus the box marker for repair boxes, and skipped ports are dropped. The first port that
 * cannot be named ends the fill with an error text and title.
 */
#include "serial/PortList.h"

namespace qv {

PortListFill FillPortList(const QList<SerialPortEntry>& ports, const PortNaming& naming)
{
    PortListFill fill;
    for (const SerialPortEntry& port : ports) {
        const PortEntryText entry = naming.entryFor(port);
        if (entry.skipped) continue;
        if (entry.failed) {
            // Entries so far stay; no preselection.
            const QString number = QString::number(entry.errorNumber);
            fill.failed = true;
            fill.errorText = entry.errorDescription + QStringLiteral(" Nº: ") + number +
                             QStringLiteral("\r\nErro ao carregar portas - Iniciando Modo 2");
            fill.errorTitle = QStringLiteral("Nº ") + number;
            return fill;
        }
        fill.entries.append(entry.text + (naming.isBox(port) ? boxMarker() : QString()));
    }
    // The match is case-sensitive and on any part of the text, so the first marked entry wins:
    // entries "3", "5 - Box" select index 1.
    for (int i = 0; i < fill.entries.size(); ++i) {
        if (fill.entries.at(i).contains(QLatin1String("Box"), Qt::CaseSensitive)) {
            fill.selected = i;
            break;
        }
    }
    return fill;
}

}  // namespace qv
