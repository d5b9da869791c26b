#include "main/ByteCounter.h"

#include <QLabel>

#include "capture/CaptureLog.h"

namespace qv {

QString byteCountText(qint64 bytes)
{
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // 1023.96 KB would read "1024.0 KB": such a value counts in the next unit.
    while (value >= 1023.95 && unit + 1 < int(std::size(kUnits))) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

ByteCounter::ByteCounter(const CaptureLog& log, QLabel* label, QObject* parent)
    : QObject(parent), m_log(log), m_label(label)
{
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(kInterval);
    connect(&m_throttle, &QTimer::timeout, this, &ByteCounter::show);
    connect(&log, &CaptureLog::bytesAppended, this, [this] {
        if (!m_throttle.isActive()) m_throttle.start();
    });
    // A cleared capture shows at once: the user just asked for it.
    connect(&log, &CaptureLog::cleared, this, [this] {
        m_throttle.stop();
        show();
    });
    show();
}

void ByteCounter::show()
{
    const qint64 count = m_log.byteCount();
    const QString text = count > 0 ? byteCountText(count) : QString();
    if (m_label->text() == text) return;
    m_label->setText(text);
    ++m_updates;
}

}  // namespace qv
