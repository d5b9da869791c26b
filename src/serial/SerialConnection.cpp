/*
 * Runs the serial connection for the main view: it lists ports, opens and closes the line through
 * Conectar, and polls the open line with a timer. Conectar toggles: it closes an open line, and
 * otherwise checks the typed port and opens it. Received bytes go through deliver, which decodes
 * them in the system encoding, turns LF into CR LF and appends the text to the console. A failure
 * signal or a failed read closes the line through Conectar. state.connected is set to 1 or 0 to
 * match each outcome.
 */
#include "serial/SerialConnection.h"

#include "app/Program.h"
#include "console/ConsoleText.h"
#include "console/Leitura.h"
#include "serial/PortList.h"

namespace qv {

SerialConnection::SerialConnection(Program& program, MainView& view, const PortNaming& naming,
                                   AccessProbe probe, QObject* parent)
    : QObject(parent),
      m_program(program),
      m_view(view),
      m_naming(naming),
      m_probe(std::move(probe)),
      m_line(program.platform.serial.line()),
      m_decoder(QStringDecoder::System)
{
    // With no probe given, probePortAccess is used. The probe only shapes the advice shown for a
    // refused port.
    if (!m_probe) m_probe = [](const QString& path) { return probePortAccess(path); };
    m_timerLoop.setObjectName(QStringLiteral("TimerLoop"));
    m_timerLoop.setInterval(kPollMs);
    connect(&m_timerLoop, &QTimer::timeout, this, &SerialConnection::TimerLoop_Timer);
    // The line belongs to the serial backend and is shared, so this object listens for its
    // failures directly.
    connect(&m_line, &SerialLine::failed, this, &SerialConnection::onLineFailed);
}

// The line outlives this object, so its connections are removed here; a later failure signal then
// cannot reach this destroyed object.
SerialConnection::~SerialConnection() { disconnect(&m_line, nullptr, this, nullptr); }

void SerialConnection::ListSerialPorts()
{
    const PortListFill fill = FillPortList(m_program.platform.serial.availablePorts(), m_naming);
    // When the listing fails, no entry is selected (-1) and its error appears in a critical box.
    m_view.setPortEntries(fill.entries, fill.failed ? -1 : fill.selected);
    if (fill.failed)
        m_program.platform.dialogs.messageBox(fill.errorText, StyleCritical, fill.errorTitle);
}

void SerialConnection::StatusCor(const QString& colour)
{
    // Only "Branco" and "Verde" change the dot; any other name leaves it as it was.
    if (colour == QLatin1String("Branco"))
        m_view.setStatusDot(StatusDot::White);
    else if (colour == QLatin1String("Verde"))
        m_view.setStatusDot(StatusDot::Green);
}

void SerialConnection::Conectar()
{
    // An open line is always closed, whatever the list shows now: the list may
    // have been refreshed (or emptied) since the port was opened.
    if (m_line.isOpen()) {
        disconnectLine();
        return;
    }
    const QString listText = m_view.portEditText();
    // A refused port text shows SEM_PORTA, refreshes the list and puts focus on it, so the user
    // can pick an existing port.
    if (m_naming.refuses(listText)) {
        m_program.ShowCatalogMessage(QStringLiteral("SEM_PORTA"));
        ListSerialPorts();
        m_view.focusPortList();
        return;
    }
    connectLine(listText);
}

void SerialConnection::disconnectLine()
{
    m_timerLoop.stop();
    // What arrived since the last poll still belongs to the log.
    deliver(m_line.readAll(), false);
    m_line.close();
    m_view.setConnectCaption(m_program.TextFor(QStringLiteral("Conectar")));
    m_view.setStatusText(m_program.TextFor(QStringLiteral("Desconectado")));
    StatusCor(QStringLiteral("Branco"));
    if (m_program.state.consoleOpen) {
        if (Leitura* console = m_view.console())
            console->setResetCaption(m_program.TextFor(QStringLiteral("Iniciar")));
    }
    m_program.state.connected = 0;
}

void SerialConnection::connectLine(const QString& listText)
{
    // A port text that gives no path becomes an Other failure with the naming's error text and
    // number. Only Forbidden runs the probe, so no probe is made here.
    const PortTarget target = m_naming.target(listText);
    if (target.failed) {
        SerialOpenResult result;
        result.outcome = SerialOpenResult::Other;
        result.description = target.errorDescription;
        result.number = target.errorNumber;
        showOpenFailure(result, QString());
        return;
    }
    const SerialOpenResult result = m_line.open(target.path);
    if (result.outcome != SerialOpenResult::Opened) {
        showOpenFailure(result, target.path);
        return;
    }
    // Without this reset, a partial character left by the previous connection would join the new
    // connection's first bytes.
    m_decoder.resetState();
    m_view.showConsole();
    m_view.setConnectCaption(m_program.TextFor(QStringLiteral("Desconectar")));
    m_view.setStatusText(m_program.TextFor(QStringLiteral("Conectado")));
    // Polling starts only after the open succeeded, so TimerLoop_Timer always finds an open line
    // at first.
    m_timerLoop.start();
    StatusCor(QStringLiteral("Verde"));
    Leitura* console = m_view.console();
    if (m_program.state.consoleOpen && console)
        console->setResetCaption(m_program.TextFor(QStringLiteral("Parar")));
    if (console) console->AguardandoDispositivo();
    m_program.state.connected = 1;
}

void SerialConnection::showOpenFailure(const SerialOpenResult& result, const QString& portPath)
{
    switch (result.outcome) {
        case SerialOpenResult::InUse:
            m_program.ShowCatalogMessage(QStringLiteral("MSG_PORTA_EM_USO"));
            break;
        case SerialOpenResult::NotFound:
            m_program.ShowCatalogMessage(QStringLiteral("MSG_PORTA_INVALIDA"));
            break;
        default: {
            // For a description D and number 13, the box text reads "D Nº: 13" and the title reads
            // "Nº 13".
            const QString number = QString::number(result.number);
            QString text = result.description + QStringLiteral(" Nº: ") + number;
            if (result.outcome == SerialOpenResult::Forbidden) {
                // A refused port is a setup problem the user can fix: say how.
                text += QStringLiteral("\r\n\r\n") +
                        forbiddenAdvice(m_probe(portPath), m_program.state.languageId);
            }
            m_program.platform.dialogs.messageBox(text, StyleCritical,
                                                  QStringLiteral("Nº ") + number);
            break;
        }
    }
    // Every failure path ends here: the port list is refreshed and the connection is marked down.
    ListSerialPorts();
    m_program.state.connected = 0;
}

void SerialConnection::imgAtualizarPortas_MouseDown()
{
    m_view.setRefreshPictureBorder(true);
    // The list reads "..." only while the button is held; the refresh itself runs on Click.
    m_view.setPortEditText(QStringLiteral("..."));
}

void SerialConnection::imgAtualizarPortas_MouseUp() { m_view.setRefreshPictureBorder(false); }

void SerialConnection::imgAtualizarPortas_Click() { ListSerialPorts(); }

void SerialConnection::TimerLoop_Timer()
{
    // A line closed by other code stops the polling on the next tick.
    if (!m_line.isOpen()) {
        m_timerLoop.stop();
        return;
    }
    deliver(m_line.readAll(), true);
    // A read that failed: close the line; Conectar shows nothing for this.
    if (m_line.hasFailed()) Conectar();
}

void SerialConnection::onLineFailed()
{
    // The first error closes the line at once (a pulled cable makes the port
    // report errors without end); what was received before it is kept.
    if (!m_line.isOpen()) return;
    deliver(m_line.readAll(), true);
    Conectar();
}

void SerialConnection::deliver(const QByteArray& bytes, bool mayLoadConsole)
{
    // Empty reads change nothing. So do bytes that make no whole character yet.
    if (bytes.isEmpty()) return;
    // The decoder keeps a character split between two reads until it is whole.
    QString text = m_decoder.decode(bytes);
    if (text.isEmpty()) return;
    // "a\nb" becomes "a\r\nb". An incoming "\r\n" becomes "\r\r\n", since only the LF is replaced.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    Leitura* console = m_view.console();
    if (!console && mayLoadConsole) console = m_view.showConsole();
    if (!console) return;
    // The first text after clearOnFirstData was set empties the console and hides its video panel.
    // The flag is then cleared, so this happens once.
    if (m_program.state.clearOnFirstData) {
        console->model().clear();
        m_program.state.clearOnFirstData = false;
        console->hideVideoPanel();
    }
    console->appendReceived(text);
}

bool SerialConnection::isConnected() const { return m_line.isOpen(); }

QString SerialConnection::portNameForMessages() const
{
    return m_naming.messageName(m_view.portEditText());
}

std::function<QString()> SerialConnection::portNameSource() const
{
    // The returned function captures this, so it must not be called after this connection is
    // destroyed.
    return [this] { return portNameForMessages(); };
}

}  // namespace qv
