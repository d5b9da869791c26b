/*
 * Drives the main window's serial link: choosing and opening a port, the status controls, and
 * moving received bytes into the console. A poll timer reads whatever the line holds every
 * kPollMs, and a failed read or the line's failed signal closes the line through Conectar. Each
 * read goes through deliver, which keeps one pending buffer and shows it in slices of kSliceBytes;
 * once the time budget is spent, a zero-interval single-shot timer shows the rest on a later turn,
 * and new reads queue behind it. Slices are decoded with a stateful decoder, get a CR before each
 * LF and are appended to the console. Opening a port first flushes anything still pending and then
 * resets the decoder, so bytes from the old connection are never joined with new ones.
 */
#include "main/SerialConnection.h"

#include <QElapsedTimer>
#include <algorithm>

#include "system/Program.h"
#include "capture/ConsoleText.h"
#include "console/Leitura.h"
#include "serial/PortList.h"

namespace qv {

namespace {

// The text with a CR before every LF, in one pass (QString::replace of a
// character by a string costs many times more on long texts).
QString withCrBeforeEveryLf(const QString& text)
{
    // QString stores 16-bit units, so its data can be read as char16_t; counting the LFs first
    // gives the exact output size, e.g. "a\nb" (3 units, 1 LF) becomes "a\r\nb" (4 units).
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    const qsizetype lineFeeds = std::count(in, in + size, u'\n');
    // With no LF the input is returned as it is, without building a new string.
    if (lineFeeds == 0) return text;
    // Left uninitialised because the loop writes each of the size + lineFeeds units.
    QString out(size + lineFeeds, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        // Every LF gets a CR, including one already preceded by a CR.
        if (in[i] == u'\n') *to++ = u'\r';
        *to++ = in[i];
    }
    return out;
}

}  // namespace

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
    // An empty probe is replaced here, so showOpenFailure can always call m_probe.
    if (!m_probe) m_probe = [](const QString& path) { return probePortAccess(path); };
    m_timerLoop.setObjectName(QStringLiteral("TimerLoop"));
    // The poll timer is only configured here; connectLine starts it, and disconnectLine and
    // TimerLoop_Timer stop it.
    m_timerLoop.setInterval(kPollMs);
    connect(&m_timerLoop, &QTimer::timeout, this, &SerialConnection::TimerLoop_Timer);
    m_nextSlice.setSingleShot(true);
    // A zero interval on a single-shot timer fires on a later turn of the event loop, after events
    // already waiting.
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, [this] {
        // The rest of a read goes only to the console that got its start: one
        // closed in between is not brought back for it.
        if (!m_view.console()) {
            // Dropping the rest and zeroing the offset make the next deliver treat its bytes as a
            // fresh read.
            m_unshown = QByteArray();
            m_unshownFrom = 0;
            return;
        }
        // A continuation never loads a console.
        showSlices(false);
    });
    connect(&m_line, &SerialLine::failed, this, &SerialConnection::onLineFailed);
}

// Cuts the line's signals to this object before its members are torn down.
SerialConnection::~SerialConnection() { disconnect(&m_line, nullptr, this, nullptr); }

void SerialConnection::ListSerialPorts()
{
    const PortListFill fill = FillPortList(m_program.platform.serial.availablePorts(), m_naming);
    // -1 leaves nothing selected when filling failed.
    m_view.setPortEntries(fill.entries, fill.failed ? -1 : fill.selected);
    if (fill.failed)
        m_program.platform.dialogs.messageBox(fill.errorText, StyleCritical, fill.errorTitle);
}

void SerialConnection::StatusCor(const QString& colour)
{
    // Exact, case-sensitive match of the two colour words.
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
        // Conectar toggles: closing never goes on to reopen.
        disconnectLine();
        return;
    }
    const QString listText = m_view.portEditText();
    // Text the naming refuses gets a message, a fresh list and the focus, so the user can pick
    // again.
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
    // Stopped first, so no poll runs between the last read and the close.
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
    // Marked disconnected last, after the controls show it.
    m_program.state.connected = 0;
}

void SerialConnection::connectLine(const QString& listText)
{
    // A text that maps to no path is shown through the same failure path as a failed open, as
    // outcome Other with an empty path.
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
    // Pending bytes are shown with the old decoder state before the reset; the reverse order would
    // decode them as the start of the new stream.
    finishShowing();
    m_decoder.resetState();
    // The console is shown before it is looked up below.
    m_view.showConsole();
    m_view.setConnectCaption(m_program.TextFor(QStringLiteral("Desconectar")));
    m_view.setStatusText(m_program.TextFor(QStringLiteral("Conectado")));
    m_timerLoop.start();
    StatusCor(QStringLiteral("Verde"));
    Leitura* console = m_view.console();
    if (m_program.state.consoleOpen && console)
        console->setResetCaption(m_program.TextFor(QStringLiteral("Parar")));
    // Called whenever a console exists, whether or not consoleOpen is set.
    if (console) console->AguardandoDispositivo();
    m_program.state.connected = 1;
}

void SerialConnection::showOpenFailure(const SerialOpenResult& result, const QString& portPath)
{
    // InUse and NotFound get catalog texts; every other outcome gets a box with description and
    // number.
    switch (result.outcome) {
        case SerialOpenResult::InUse:
            m_program.ShowCatalogMessage(QStringLiteral("MSG_PORTA_EM_USO"));
            break;
        case SerialOpenResult::NotFound:
            m_program.ShowCatalogMessage(QStringLiteral("MSG_PORTA_INVALIDA"));
            break;
        default: {
            const QString number = QString::number(result.number);
            // E.g. a description "Access denied" with number 13 gives the text "Access denied Nº:
            // 13" and the title "Nº 13".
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
    // Every failure refreshes the list and marks the link disconnected.
    ListSerialPorts();
    m_program.state.connected = 0;
}

void SerialConnection::imgAtualizarPortas_MouseDown()
{
    m_view.setRefreshPictureBorder(true);
    // "..." stays while the picture is pressed; the click then refills the list.
    m_view.setPortEditText(QStringLiteral("..."));
}

void SerialConnection::imgAtualizarPortas_MouseUp() { m_view.setRefreshPictureBorder(false); }

void SerialConnection::imgAtualizarPortas_Click() { ListSerialPorts(); }

void SerialConnection::TimerLoop_Timer()
{
    // A timeout can still arrive after the line was closed elsewhere; the timer then stops itself.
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
    // An empty read is ignored, so it cannot replace a read still being shown.
    if (bytes.isEmpty()) return;
    // A read still being shown: new bytes are appended, keeping their order, and the running
    // m_nextSlice chain reaches them.
    if (m_unshownFrom < m_unshown.size()) {
        m_unshown.append(bytes);
        return;
    }
    m_unshown = bytes;
    m_unshownFrom = 0;
    showSlices(mayLoadConsole);
}

void SerialConnection::showSlices(bool mayLoadConsole)
{
    QElapsedTimer spent;
    spent.start();
    while (m_unshownFrom < m_unshown.size()) {
        // E.g. 600 KiB pending shows as 256, 256 and 88 KiB; after each slice the elapsed time is
        // checked against the budget.
        const qsizetype n = std::min(kSliceBytes, m_unshown.size() - m_unshownFrom);
        showSlice(QByteArrayView(m_unshown).sliced(m_unshownFrom, n), mayLoadConsole);
        m_unshownFrom += n;
        // With a budget of 0 the check always passes, so exactly one slice is shown per turn.
        if (m_unshownFrom < m_unshown.size() && spent.elapsed() >= m_sliceBudgetMs) {
            m_nextSlice.start();
            return;
        }
    }
    // Everything shown: the buffer is released and the offset reset, which lets deliver start
    // afresh.
    m_unshown = QByteArray();
    m_unshownFrom = 0;
}

void SerialConnection::finishShowing()
{
    // Stopped so no scheduled slice runs after the decoder is reset.
    m_nextSlice.stop();
    // The remainder is shown in one piece, unsliced, only when a console exists; otherwise it is
    // dropped.
    if (m_unshownFrom < m_unshown.size() && m_view.console()) {
        showSlice(QByteArrayView(m_unshown).sliced(m_unshownFrom), false);
    }
    m_unshown = QByteArray();
    m_unshownFrom = 0;
}

void SerialConnection::showSlice(QByteArrayView bytes, bool mayLoadConsole)
{
    // The decoder keeps a character split between two reads until it is whole.
    QString text = m_decoder.decode(bytes);
    // Empty when the bytes end inside a character the decoder still holds.
    if (text.isEmpty()) return;
    text = withCrBeforeEveryLf(text);
    Leitura* console = m_view.console();
    // A console is loaded only when the caller allows it.
    if (!console && mayLoadConsole) console = m_view.showConsole();
    if (!console) return;
    // The flag clears the console once, on the first text that reaches a console, and is then
    // turned off.
    if (m_program.state.clearOnFirstData) {
        console->model().clear();
        m_program.state.clearOnFirstData = false;
        console->hideVideoPanel();
    }
    console->appendReceived(text);
}

// Answers from the line itself rather than from state.connected.
bool SerialConnection::isConnected() const { return m_line.isOpen(); }

QString SerialConnection::portNameForMessages() const
{
    return m_naming.messageName(m_view.portEditText());
}

std::function<QString()> SerialConnection::portNameSource() const
{
    // The function captures this, so it must not be called after this object is destroyed.
    return [this] { return portNameForMessages(); };
}

}  // namespace qv
