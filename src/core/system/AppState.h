#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace qv {

// The program-wide state. One instance lives for the whole run; every part
// reads and writes its fields directly, all on the GUI thread.
struct AppState {
    QString appVersion;             // "2.0", set at start-up before the online checks
    std::uint8_t languageId = 0;    // 1 Portuguese, 2 English, 3 Spanish
    bool consoleOpen = false;       // the console window is loaded
    bool clearOnFirstData = false;  // the next received chunk first clears the console
    std::uint8_t connected = 0;     // 1 while the serial port is open
    QString serverDay;              // the service's day of the month, from the start-up check
    // Clock::monotonicMs() when serverDay was taken; nothing until then.
    std::optional<qint64> serverDayTakenMs;

    // The link list, entries 1 to 20 (index 0 is unused); missing entries are empty.
    static constexpr int kLinkCount = 20;
    std::array<QString, kLinkCount + 1> links{};

    QString link(int n) const { return n >= 1 && n <= kLinkCount ? links[n] : QString(); }
};

}  // namespace qv
