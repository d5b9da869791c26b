// Opens a port once with the program's serial line and prints how it ended, so
// a test can try it as another user:
//   outcome=<SerialOpenResult::Outcome>
//   holders=<holders, comma-separated>
//   staleLock=<lock path>
#include <QCoreApplication>
#include <cstdio>

#include "serial/QtSerialBackend.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv_open_probe PORT\n");
        return 2;
    }
    qv::QtSerialLine line;
    const qv::SerialOpenResult r = line.open(QString::fromLocal8Bit(argv[1]));
    std::printf("outcome=%d\nholders=%s\nstaleLock=%s\n", static_cast<int>(r.outcome),
                qPrintable(r.holders.join(QLatin1Char(','))), qPrintable(r.staleLock));
    line.close();
    return 0;
}
