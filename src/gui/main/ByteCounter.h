#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;

namespace qv {

class CaptureLog;

// "12.4 KB": a byte count as the status strip shows it. Below 1 KB in bytes,
// then KB, MB and GB of 1024 with one decimal.
QString byteCountText(qint64 bytes);

// Shows in `label` how many bytes the capture has received. A fast device adds
// bytes hundreds of times a second; the label changes at most once per
// kInterval, so the count stays readable and costs nothing. Before the first
// byte (and after a clear) the label is empty.
class ByteCounter : public QObject {
    Q_OBJECT
public:
    static constexpr int kInterval = 250;  // ms: four updates a second at most

    ByteCounter(const CaptureLog& log, QLabel* label, QObject* parent = nullptr);

    // Updates made so far (for tests).
    int updates() const { return m_updates; }

private:
    void show();

    const CaptureLog& m_log;
    QLabel* m_label;
    QTimer m_throttle;
    int m_updates = 0;
};

}  // namespace qv
