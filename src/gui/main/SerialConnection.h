#pragma once

#include <QObject>
#include <QStringDecoder>
#include <QTimer>
#include <functional>

#include "main/MainView.h"
#include "serial/PortAccessAdvice.h"
#include "serial/PortNaming.h"

namespace qv {

class Program;
class SerialLine;
struct SerialOpenResult;

// The serial link of the main window: the port list, `Conectar`, the status
// controls and the receive loop `TimerLoop`. The line is only ever read.
class SerialConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 300;
    // A large read is shown a slice at a time; when showing it has taken this
    // long, the rest waits for the next turn of the event loop, so the windows
    // keep answering while a fast device fills the console.
    static constexpr qsizetype kSliceBytes = 256 * 1024;
    static constexpr int kSliceBudgetMs = 10;
    // Why a port was refused to this user (Linux); replaceable for tests.
    using AccessProbe = std::function<PortAccessFacts(const QString& portPath)>;

    // `naming` must outlive the connection. An empty `probe` looks at this system.
    SerialConnection(Program& program, MainView& view,
                     const PortNaming& naming = platformPortNaming(), AccessProbe probe = {},
                     QObject* parent = nullptr);
    ~SerialConnection() override;

    // Empties the port list and fills it from the system, preselecting the first box.
    void ListSerialPorts();
    // Opens the chosen port when closed, closes it when open.
    void Conectar();
    // "Branco" shows the white dot, "Verde" the green one; anything else changes nothing.
    void StatusCor(const QString& colour);

    // The refresh picture `imgAtualizarPortas`.
    void imgAtualizarPortas_MouseDown();
    void imgAtualizarPortas_MouseUp();
    void imgAtualizarPortas_Click();

    // One poll of `TimerLoop`: moves everything received into the console.
    void TimerLoop_Timer();

    // The line is open (the console's unload asks this instead of reading a caption).
    bool isConnected() const;
    // "N" of the port messages, from the port list's text as it is now.
    QString portNameForMessages() const;
    // The same as a source for MessageCatalog::setPortName.
    std::function<QString()> portNameSource() const;

    const QTimer& timerLoop() const { return m_timerLoop; }
    // How long showing a read may take before the rest waits for the next turn
    // (kSliceBudgetMs unless set; 0 shows one slice per turn).
    void setSliceBudget(int ms) { m_sliceBudgetMs = ms; }

private:
    void disconnectLine();
    void connectLine(const QString& listText);
    void showOpenFailure(const SerialOpenResult& result, const QString& portPath);
    void onLineFailed();
    // Decodes and shows received bytes; `mayLoadConsole` loads a missing console.
    // Bytes that come while an earlier read is still being shown wait behind it.
    void deliver(const QByteArray& bytes, bool mayLoadConsole);
    void showSlices(bool mayLoadConsole);
    void showSlice(QByteArrayView bytes, bool mayLoadConsole);
    // Shows at once whatever is still waiting (before the decoder starts afresh).
    void finishShowing();

    Program& m_program;
    MainView& m_view;
    const PortNaming& m_naming;
    AccessProbe m_probe;
    SerialLine& m_line;
    QTimer m_timerLoop;
    QStringDecoder m_decoder;
    QByteArray m_unshown;  // a read being shown, from m_unshownFrom on
    qsizetype m_unshownFrom = 0;
    QTimer m_nextSlice;
    int m_sliceBudgetMs = kSliceBudgetMs;
};

}  // namespace qv
