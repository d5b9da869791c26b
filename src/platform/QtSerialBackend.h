/*
 * Serial access through QSerialPort. QtSerialLine wraps one port behind the SerialLine interface.
 * QtSerialBackend lists the available ports and owns the single line; line() hands it out by
 * reference, so every caller shares the same port.
 */
#pragma once

#include "platform/SerialBackend.h"

#include <QSerialPort>

namespace qv {

class QtSerialLine : public SerialLine {
    Q_OBJECT
public:
    explicit QtSerialLine(QObject* parent = nullptr);
    SerialOpenResult open(const QString& portPath) override;
    bool isOpen() const override;
    void close() override;
    QByteArray readAll() override;
    bool hasFailed() const override;

    // Sorts an open() failure into the outcomes the program tells apart.
    static SerialOpenResult classify(QSerialPort::SerialPortError error, const QString& text);

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    bool m_opening = false;
    bool m_failed = false;
};

class QtSerialBackend : public SerialBackend {
public:
    QList<SerialPortEntry> availablePorts() const override;
    // Returns the same line every time; it lives exactly as long as the backend.
    SerialLine& line() override { return m_line; }

private:
    QtSerialLine m_line;
};

}  // namespace qv
