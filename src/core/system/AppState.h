#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace qv {

// What is truly program-wide: the language, the version, the service's day and
// the link list. One instance lives for the whole run, on the GUI thread. The
// state of a window or of the serial line is asked of the object that owns it.
struct AppState {
    QString appVersion;           // "2.0", set at start-up before the online checks
    std::uint8_t languageId = 0;  // 1 Portuguese, 2 English, 3 Spanish
    QString faultDatabaseDate;  // the status answer's [dt]: the online fault database's date
    QString serverDay;            // the service's day of the month, from the start-up check
    // Clock::monotonicMs() when serverDay was taken; nothing until then.
    std::optional<qint64> serverDayTakenMs;

    // The link list, entries 1 to 20 (index 0 is unused); missing entries are empty.
    static constexpr int kLinkCount = 20;
    std::array<QString, kLinkCount + 1> links{};

    QString link(int n) const { return n >= 1 && n <= kLinkCount ? links[n] : QString(); }
};

}  // namespace qv
