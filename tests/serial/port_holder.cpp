// Holds a serial port open as another program would, until its standard input
// closes. Prints "held" once the port is open.
//   qv_port_holder PORT          through QSerialPort: its lock file and exclusive use
//   qv_port_holder --plain PORT  a bare open() for reading, as `cat PORT` does: no lock
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSerialPort>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool plain = argc == 3 && std::strcmp(argv[1], "--plain") == 0;
    if (argc != 2 && !plain) {
        std::fprintf(stderr, "usage: qv_port_holder [--plain] PORT\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    QSerialPort port(QString::fromLocal8Bit(path));
    int fd = -1;
    if (plain) {
        fd = ::open(path, O_RDONLY | O_NOCTTY);
        if (fd < 0) {
            std::perror("qv_port_holder");
            return 1;
        }
    } else if (!port.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qv_port_holder: %s\n", qPrintable(port.errorString()));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    if (fd >= 0) ::close(fd);
    port.close();
    return 0;
}
