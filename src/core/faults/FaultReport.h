#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class FaultDatabase;
class FaultLineFeed;
class TextCatalog;
struct FaultEvent;

// How one event found in a capture reads, in the user's language: its heading
// (name and count), then its probable parts in order and the rails to measure.
struct FaultEventLines {
    QString heading;
    QStringList details;
};
FaultEventLines faultEventLines(const FaultDatabase& database, const FaultEvent& event,
                                const TextCatalog& texts, int languageId);

// The events found in a capture as plain text in the user's language: each
// event as above, then the database's date. What "copy report" puts on the
// clipboard.
QString faultReport(const FaultLineFeed& feed, const TextCatalog& texts, int languageId);

}  // namespace qv
