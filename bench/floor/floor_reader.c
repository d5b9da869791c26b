/* The floor under the whole-program figure: the least work a capture can do.
 *
 * Opens a terminal the way the program does (read only, no controlling
 * terminal, raw, 115200 8N1), reads it 64 KB at a time into a growing buffer
 * and appends every read to a journal file, until `bytes` have come (or the
 * line hangs up). Prints what it read on its standard output.
 *
 *     floor_reader DEVICE JOURNAL BYTES
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s DEVICE JOURNAL BYTES\n", argv[0]);
        return 2;
    }
    const long long wanted = atoll(argv[3]);
    const int fd = open(argv[1], O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    struct termios tio;
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B115200);
        cfsetospeed(&tio, B115200);
        tio.c_cflag |= CLOCAL | CREAD;
        tcsetattr(fd, TCSANOW, &tio);
    }
    const int journal = open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_TRUNC, 0600);
    if (journal < 0) {
        perror(argv[2]);
        return 1;
    }
    size_t capacity = 1 << 20, size = 0;
    char* held = malloc(capacity);
    enum { kRead = 64 * 1024 };
    while ((long long)size < wanted) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        if (size + kRead > capacity) {
            capacity *= 2;
            held = realloc(held, capacity);
            if (!held) return 1;
        }
        const ssize_t n = read(fd, held + size, kRead);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;
        if (write(journal, held + size, (size_t)n) != n) return 1;
        size += (size_t)n;
    }
    printf("%zu\n", size);
    free(held);
    close(journal);
    close(fd);
    return 0;
}
