#pragma once

#include <sys/resource.h>

// The most memory this process has held so far (peak resident set), in KB.
inline long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
