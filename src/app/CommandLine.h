// The program's command line: --help and --version, answered before any window or
// display is made. The program takes no other arguments and ignores any it is given
// (Qt's own, such as -platform, are still read by QApplication).
#pragma once

#include <cstdio>
#include <cstring>
#include <optional>

#ifndef QUILLON_VERSION
#error "QUILLON_VERSION (the project's version) must be defined by the build"
#endif

namespace qv {

inline constexpr const char kCommandLineHelp[] =
    "Usage: quillon [--help | --version]\n"
    "\n"
    "Quillon Varda listens on a serial line (115200 8N1) to a phone's boot loader,\n"
    "shows its console log as it arrives and saves it as a dated text file on the\n"
    "Desktop for online analysis. It never writes to the port. It takes no other\n"
    "arguments: the port, the capture and the language are chosen in its window.\n"
    "It starts in Portuguese; the toolbar button \"Idioma\" (\"Language\" in\n"
    "English) switches to English or Spanish.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "Environment:\n"
    "  QUILLON_SERVICE_URL  base address of the product's web service\n"
    "  QUILLON_PROBE_URL    page fetched at start-up to tell whether the internet\n"
    "                       is reachable\n"
    "\n"
    "See quillon(1) for the files it keeps and the serial port's permissions.\n";

// The exit status when the command line asks for help or the version (after
// printing the answer to `out`); nothing when the program should start. The first
// of the two options wins; "--" ends the options; anything else is ignored.
inline std::optional<int> answerCommandLine(int argc, const char* const* argv,
                                            std::FILE* out = stdout)
{
    for (int i = 1; i < argc && argv[i]; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) break;
        const bool help = std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
        const bool version = std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0;
        if (!help && !version) continue;
        if (help)
            std::fputs(kCommandLineHelp, out);
        else
            std::fputs("quillon " QUILLON_VERSION "\n", out);
        // A full disk or a closed pipe is a failure, as for any command-line tool.
        return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
    }
    return std::nullopt;
}

}  // namespace qv
