#include "serial/ConnectionControl.h"

#include "capture/CaptureSession.h"
#include "serial/PortList.h"
#include "system/Program.h"

namespace qv {

namespace {

// A port path as the port list writes it: /dev/ttyUSB1 is ttyUSB1.
QString listedName(const QString& portPath)
{
    const QString dev = QStringLiteral("/dev/");
    if (portPath.startsWith(dev) && portPath.indexOf(QLatin1Char('/'), dev.size()) < 0)
        return portPath.mid(dev.size());
    return portPath;
}

}  // namespace

ConnectionControl::ConnectionControl(Program& program, CaptureSession& session,
                                     ConnectionView& view, const PortNaming& naming,
                                     AccessProbe probe, QObject* parent)
    : QObject(parent),
      m_program(program),
      m_session(session),
      m_view(view),
      m_naming(naming),
      m_probe(std::move(probe))
{
    if (!m_probe) m_probe = [](const QString& path) { return probePortAccess(path); };
    connect(&m_session, &CaptureSession::stateChanged, this, &ConnectionControl::showState);
    connect(&m_session, &CaptureSession::reconnectingChanged, this,
            &ConnectionControl::showReconnecting);
    connect(&m_session, &CaptureSession::reopened, this, &ConnectionControl::showReopened);
    // A pulled USB adapter is looked for among the system's ports, under any name.
    SerialBackend& serial = m_program.platform.serial;
    m_session.setPortSource([&serial] { return serial.availablePorts(); }, serial.deviceEvents());
}

void ConnectionControl::listSerialPorts()
{
    const PortListFill fill = FillPortList(m_program.platform.serial.availablePorts(), m_naming);
    m_view.setPortEntries(fill.entries, fill.failed ? -1 : fill.selected);
    if (fill.failed)
        m_program.platform.dialogs.messageBox(fill.errorText, MessageKind::Critical,
                                              fill.errorTitle);
}

bool ConnectionControl::isConnected() const { return m_session.isConnected(); }

void ConnectionControl::toggleConnection()
{
    // An open line is always closed, whatever the list shows now: the list may
    // have been refreshed (or emptied) since the port was opened. Waiting for a
    // pulled adapter stops the same way.
    if (m_session.state() != CaptureSession::State::Disconnected) {
        m_session.disconnectLine();
        return;
    }
    const QString listText = m_view.portEditText();
    if (m_naming.refuses(listText)) {
        m_program.ShowCatalogMessage(QStringLiteral("SEM_PORTA"));
        listSerialPorts();
        m_view.focusPortList();
        return;
    }
    connectLine(listText);
}

void ConnectionControl::connectLine(const QString& listText)
{
    const PortTarget target = m_naming.target(listText);
    if (target.failed) {
        SerialOpenResult result;
        result.outcome = SerialOpenResult::Other;
        result.description = target.errorDescription;
        result.number = target.errorNumber;
        showOpenFailure(result, QString());
        return;
    }
    const SerialOpenResult result = m_session.connectTo(target.path);
    if (result.outcome != SerialOpenResult::Opened) showOpenFailure(result, target.path);
}

void ConnectionControl::showState(bool connected)
{
    if (connected) m_view.showConsole();
    m_view.setConnectCaption(
        m_program.TextFor(connected ? QStringLiteral("Desconectar") : QStringLiteral("Conectar")));
    m_view.setStatusText(m_program.TextFor(connected ? QStringLiteral("Conectado")
                                                     : QStringLiteral("Desconectado")));
    m_view.setStatusDot(connected ? StatusDot::Green : StatusDot::White);
}

void ConnectionControl::showReconnecting(bool reconnecting)
{
    if (!reconnecting) {
        if (!m_session.isConnected()) showState(false);
        return;
    }
    // The button still stops it all; the status says the program is at it.
    m_view.setConnectCaption(m_program.TextFor(QStringLiteral("Desconectar")));
    m_view.setStatusText(m_program.TextFor(QStringLiteral("Conectando")));
    m_view.setStatusDot(StatusDot::Amber);
}

void ConnectionControl::showReopened(const QString& portPath, const QString& formerPath)
{
    const QString name = listedName(portPath);
    m_view.showNotice(m_program.TextFor(QStringLiteral("Reconectado")).arg(name));
    if (portPath == formerPath) return;
    // The list names the port the capture goes on from, for the next connect
    // and for the port messages.
    const PortListFill fill = FillPortList(m_program.platform.serial.availablePorts(), m_naming);
    if (fill.failed) {
        listSerialPorts();
        return;
    }
    int chosen = -1;
    for (int i = 0; i < fill.entries.size() && chosen < 0; ++i) {
        const PortTarget listed = m_naming.target(fill.entries.at(i));
        if (!listed.failed && listed.path == portPath) chosen = i;
    }
    m_view.setPortEntries(fill.entries, chosen >= 0 ? chosen : fill.selected);
    if (chosen < 0) m_view.setPortEditText(name);
}

void ConnectionControl::showOpenFailure(const SerialOpenResult& result, const QString& portPath)
{
    switch (result.outcome) {
        case SerialOpenResult::InUse:
            // Who holds it, or the lock to remove, when the line could tell.
            m_program.ShowCatalogMessage(
                QStringLiteral("MSG_PORTA_EM_USO"),
                portInUseDetail(result.holders, result.staleLock, result.staleLockKind));
            break;
        case SerialOpenResult::NotFound:
            m_program.ShowCatalogMessage(QStringLiteral("MSG_PORTA_INVALIDA"));
            break;
        default: {
            const QString number = QString::number(result.number);
            QString text = result.description + QStringLiteral(" Nº: ") + number;
            if (result.outcome == SerialOpenResult::Forbidden) {
                // A refused port is a setup problem the user can fix: say how.
                text += QStringLiteral("\r\n\r\n") +
                        forbiddenAdvice(m_probe(portPath), m_program.state.languageId);
            }
            m_program.platform.dialogs.messageBox(text, MessageKind::Critical,
                                                  QStringLiteral("Nº ") + number);
            break;
        }
    }
    listSerialPorts();
}

void ConnectionControl::refreshPicturePressed()
{
    m_view.setRefreshPictureBorder(true);
    m_view.setPortEditText(QStringLiteral("..."));
}

void ConnectionControl::refreshPictureReleased() { m_view.setRefreshPictureBorder(false); }

QString ConnectionControl::portNameForMessages() const
{
    return m_naming.messageName(m_view.portEditText());
}

std::function<QString()> ConnectionControl::portNameSource() const
{
    return [this] { return portNameForMessages(); };
}

}  // namespace qv
