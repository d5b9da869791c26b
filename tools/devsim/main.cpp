// quillon-devsim: plays a boot log into a pseudo-terminal as a phone does on a
// serial line. The first line on standard output is the terminal's path.
//
//   --link PATH          also make a symbolic link PATH to the terminal
//   --file F             play F instead of the built-in sample boot log
//   --delay MS           wait before the first byte (default 1000)
//   --rate BYTES_PER_S   pace the bytes (default 11520: 115200 baud 8N1);
//                        0 sends as fast as the reader takes them
//   --line-end lf|crlf|keep   rewrite line ends (default crlf)
//   --repeat N           play the log N times (default 1)
//   --pause MS           fall silent MS before each boot but the first: between
//                        the built-in log's two boots and between plays (default 0)
//   --hangup-after BYTES close the line after BYTES bytes, as a pulled cable
//                        does (after the whole log when it is shorter)
//   --hold MS            keep the line open MS after the last byte, then
//                        close it (default: until killed)
//   --help, --version    print the usage or the version and exit
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "SampleBootLog.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string link;
    std::string file;
    long long delayMs = 1000;
    long long rate = 11520;
    std::string lineEnd = "crlf";
    long long repeat = 1;
    long long pauseMs = 0;
    long long hangupAfter = -1;  // -1: never
    long long holdMs = -1;       // -1: until killed
};

volatile sig_atomic_t g_stop = 0;
std::string g_linkToRemove;
std::string g_linkTarget;

void onSignal(int) { g_stop = 1; }

[[noreturn]] void usage(const char* problem)
{
    std::fprintf(stderr,
                 "quillon-devsim: %s\n"
                 "usage: quillon-devsim [--link PATH] [--file F] [--delay MS] [--rate B/S|0]\n"
                 "       [--line-end lf|crlf|keep] [--repeat N] [--pause MS] "
                 "[--hangup-after BYTES] [--hold MS]\n"
                 "       quillon-devsim --help | --version\n",
                 problem);
    std::exit(2);
}

const char kHelp[] =
    "Usage: quillon-devsim [OPTION]...\n"
    "Plays a boot log into a pseudo-terminal as a phone does on a serial line.\n"
    "The first line on standard output is the terminal's path.\n"
    "\n"
    "  --link PATH           also make a symbolic link PATH to the terminal\n"
    "  --file F              play F instead of the built-in sample boot log\n"
    "  --delay MS            wait before the first byte (default 1000)\n"
    "  --rate BYTES_PER_S    pace the bytes (default 11520: 115200 baud 8N1);\n"
    "                        0 sends as fast as the reader takes them\n"
    "  --line-end lf|crlf|keep\n"
    "                        rewrite line ends (default crlf)\n"
    "  --repeat N            play the log N times (default 1)\n"
    "  --pause MS            fall silent MS before each boot but the first: between\n"
    "                        the built-in log's two boots and between plays\n"
    "                        (default 0)\n"
    "  --hangup-after BYTES  close the line after BYTES bytes, as a pulled cable\n"
    "                        does (after the whole log when it is shorter)\n"
    "  --hold MS             keep the line open MS after the last byte, then\n"
    "                        close it (default: until killed)\n"
    "  -h, --help            show this help and exit\n"
    "  -v, --version         show the version and exit\n";

// Prints `text` to standard output and exits, 0 when it could be written.
[[noreturn]] void answerAndExit(const char* text)
{
    std::fputs(text, stdout);
    std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
}

long long number(const char* text, const char* option)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0)
        usage((std::string("not a number for ") + option + ": " + text).c_str());
    return value;
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage((arg + " needs a value").c_str());
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h")
            answerAndExit(kHelp);
        else if (arg == "--version" || arg == "-v")
            answerAndExit("quillon-devsim " QUILLON_VERSION "\n");
        else if (arg == "--link")
            o.link = value();
        else if (arg == "--file")
            o.file = value();
        else if (arg == "--delay")
            o.delayMs = number(value(), "--delay");
        else if (arg == "--rate")
            o.rate = number(value(), "--rate");
        else if (arg == "--line-end") {
            o.lineEnd = value();
            if (o.lineEnd != "lf" && o.lineEnd != "crlf" && o.lineEnd != "keep")
                usage("--line-end takes lf, crlf or keep");
        } else if (arg == "--repeat")
            o.repeat = number(value(), "--repeat");
        else if (arg == "--pause")
            o.pauseMs = number(value(), "--pause");
        else if (arg == "--hangup-after")
            o.hangupAfter = number(value(), "--hangup-after");
        else if (arg == "--hold")
            o.holdMs = number(value(), "--hold");
        else
            usage(("unknown option " + arg).c_str());
    }
    return o;
}

// Every line end of `text` made LF or CR LF; a CR that ends no line stays.
std::string withLineEnds(const std::string& text, const std::string& lineEnd)
{
    if (lineEnd == "keep") return text;
    const std::string end = lineEnd == "lf" ? "\n" : "\r\n";
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += end;
            ++i;
        } else if (text[i] == '\n') {
            out += end;
        } else {
            out += text[i];
        }
    }
    return out;
}

void sleepMs(long long ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!g_stop && Clock::now() < until)
        std::this_thread::sleep_for(
            std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(20)));
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0 && !g_stop) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return size == 0;
}

// Waits until the reader has taken what the terminal holds, then a little
// longer: closing the line throws away whatever is still unread, and a line
// closed right after its last write can lose it. The terminal must stay empty
// for a while, since bytes on their way into it are not counted yet. Gives up
// after a few seconds when nobody reads.
void letReaderCatchUp(int terminal)
{
    const auto giveUp = Clock::now() + std::chrono::seconds(3);
    auto emptySince = Clock::now();
    while (!g_stop && Clock::now() < giveUp) {
        int waiting = 0;
        if (::ioctl(terminal, FIONREAD, &waiting) != 0) break;
        const auto now = Clock::now();
        if (waiting > 0)
            emptySince = now;
        else if (now - emptySince >= std::chrono::milliseconds(100))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Reads the log to play. Only a regular file will do: a directory, a device such as
// /dev/zero or a named pipe would fail, never end or block. Returns the exit status.
int readLog(const std::string& file, std::string& log)
{
    // Not blocking on open, so a named pipe is refused instead of waited on.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "quillon-devsim: cannot read %s: %s\n", file.c_str(),
                     std::strerror(errno));
        return 1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        std::fprintf(stderr, "quillon-devsim: not a regular file: %s\n", file.c_str());
        return 2;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr, "quillon-devsim: cannot read %s: %s\n", file.c_str(),
                         std::strerror(errno));
            ::close(fd);
            return 1;
        }
        if (n == 0) break;
        log.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

// Where the symbolic link `path` points, or the empty text when it is none.
std::string linkTarget(const std::string& path)
{
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Makes `link` point to the terminal. What is already there is replaced only when
// it is a symbolic link to a pseudo-terminal, as a device run before left it; a
// file, a folder or a link elsewhere belongs to someone else. Returns the exit status.
int makeLink(const std::string& link, const char* terminalPath)
{
    struct stat status {};
    if (::lstat(link.c_str(), &status) == 0) {
        const std::string target = S_ISLNK(status.st_mode) ? linkTarget(link) : std::string();
        if (target.rfind("/dev/pts/", 0) != 0 && target != "/dev/ptmx") {
            std::fprintf(stderr,
                         "quillon-devsim: will not replace %s: it is not a symbolic link to a "
                         "pseudo-terminal\n",
                         link.c_str());
            return 2;
        }
        if (::unlink(link.c_str()) != 0 && errno != ENOENT) {
            std::fprintf(stderr, "quillon-devsim: link %s: %s\n", link.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    if (::symlink(terminalPath, link.c_str()) != 0) {
        std::fprintf(stderr, "quillon-devsim: link %s: %s\n", link.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

int run(int argc, char** argv)
{
    const Options options = parse(argc, argv);

    // The log in boots, each played after a pause but the first.
    std::vector<std::string> boots;
    if (options.file.empty()) {
        boots = devsim::sampleBoots();
    } else {
        std::string log;
        const int status = readLog(options.file, log);
        if (status != 0) return status;
        boots.push_back(std::move(log));
    }
    for (std::string& boot : boots) boot = withLineEnds(boot, options.lineEnd);

    int device = -1;    // our side
    int terminal = -1;  // the side the program opens; kept open so nothing written is lost
    char path[256] = {};
    if (::openpty(&device, &terminal, path, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "quillon-devsim: openpty: %s\n", std::strerror(errno));
        return 1;
    }
    // Raw from the start: no echo and no line-end rewriting before the program
    // opens the terminal and sets its own mode.
    termios mode{};
    if (::tcgetattr(terminal, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::cfsetispeed(&mode, B115200);
        ::cfsetospeed(&mode, B115200);
        ::tcsetattr(terminal, TCSANOW, &mode);
    }

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);

    if (!options.link.empty()) {
        const int status = makeLink(options.link, path);
        if (status != 0) {
            ::close(device);
            ::close(terminal);
            return status;
        }
        g_linkToRemove = options.link;
        g_linkTarget = path;
    }

    std::printf("%s\n", path);
    std::fflush(stdout);

    sleepMs(options.delayMs);

    // Paced in slices of about 10 ms; at rate 0 in large blocks, as fast as the
    // reader takes them.
    const std::size_t slice =
        options.rate > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(options.rate / 100))
                         : 65536;
    auto start = Clock::now();
    long long sent = 0;
    bool hungUp = false;
    bool first = true;
    for (long long round = 0; round < options.repeat && !g_stop && !hungUp; ++round) {
        for (const std::string& log : boots) {
            if (g_stop || hungUp) break;
            if (!first && options.pauseMs > 0) {
                // The pacing starts again after the silence instead of catching up on it.
                const auto before = Clock::now();
                sleepMs(options.pauseMs);
                start += Clock::now() - before;
            }
            first = false;
            std::size_t at = 0;
            while (at < log.size() && !g_stop) {
                std::size_t n = std::min(slice, log.size() - at);
                if (options.hangupAfter >= 0)
                    n = static_cast<std::size_t>(
                        std::min<long long>(static_cast<long long>(n), options.hangupAfter - sent));
                if (n > 0 && !writeAll(device, log.data() + at, n)) break;
                at += n;
                sent += static_cast<long long>(n);
                if (options.hangupAfter >= 0 && sent >= options.hangupAfter) {
                    hungUp = true;
                    break;
                }
                if (options.rate > 0) {
                    const auto due =
                        start + std::chrono::microseconds(sent * 1000000 / options.rate);
                    if (due > Clock::now()) std::this_thread::sleep_until(due);
                }
            }
        }
    }

    if (!hungUp && options.hangupAfter < 0) {
        if (options.holdMs < 0) {
            while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else {
            sleepMs(options.holdMs);
        }
    }
    if (!g_stop) letReaderCatchUp(terminal);
    ::close(device);
    ::close(terminal);
    // Only while it is still ours: another device may have taken the path since.
    if (!g_linkToRemove.empty() && linkTarget(g_linkToRemove) == g_linkTarget)
        ::unlink(g_linkToRemove.c_str());
    std::fprintf(stderr, "quillon-devsim: %lld bytes sent\n", sent);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Nothing here is meant to throw; should memory run out for a huge log, say so
    // instead of aborting.
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillon-devsim: %s\n", error.what());
        return 1;
    }
}
