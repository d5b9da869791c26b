#pragma once

// Shared by the fuzz targets: the input as text, and a check that stops the run.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qvfuzz {

// The bytes as the HTTP client turns them into text.
inline QString textOf(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A reader broke one of its promises: report it as a crash so libFuzzer keeps the input.
inline void check(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

}  // namespace qvfuzz
