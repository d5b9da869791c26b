#pragma once

#include <QString>

namespace qv {

class FaultLineFeed;
class TextCatalog;

// The events found in a capture as plain text in the user's language: each
// event with its count, the probable parts in order and the rails to measure,
// then the database's date. What "copy report" puts on the clipboard.
QString faultReport(const FaultLineFeed& feed, const TextCatalog& texts, int languageId);

}  // namespace qv
