#pragma once

#include <string>

namespace devsim {

// A boot loader's and a kernel's console output ending in a panic report, with
// lines ended by LF alone.
std::string sampleBootLog();

}  // namespace devsim
