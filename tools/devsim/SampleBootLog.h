#pragma once

#include <string>
#include <vector>

namespace devsim {

// Two boots of one phone, each a boot loader's and a kernel's console output
// ending in a panic report, with lines ended by LF alone. The phone restarts by
// itself after the first panic, so a real line falls silent between them.
std::vector<std::string> sampleBoots();
// The two boots one after the other.
std::string sampleBootLog();

}  // namespace devsim
