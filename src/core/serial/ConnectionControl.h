#pragma once

#include <QObject>
#include <functional>

#include "serial/ConnectionView.h"
#include "serial/PortAccessAdvice.h"
#include "serial/PortNaming.h"

namespace qv {

class CaptureSession;
class Program;
struct SerialOpenResult;

// The main window's side of the serial link: the port list, the connect
// button, the refresh picture and the status controls. It sends the capture
// session its commands and shows what the session reports.
class ConnectionControl : public QObject {
    Q_OBJECT
public:
    // Why a port was refused to this user (Linux); replaceable for tests.
    using AccessProbe = std::function<PortAccessFacts(const QString& portPath)>;

    // `naming` must outlive the controls. An empty `probe` looks at this system.
    ConnectionControl(Program& program, CaptureSession& session, ConnectionView& view,
                      const PortNaming& naming = platformPortNaming(), AccessProbe probe = {},
                      QObject* parent = nullptr);

    // Empties the port list and fills it from the system, preselecting the first box.
    void listSerialPorts();
    // Opens the chosen port when closed, closes it when open.
    void toggleConnection();
    bool isConnected() const;

    // The refresh picture `imgAtualizarPortas`: pressed, released, clicked.
    void refreshPicturePressed();
    void refreshPictureReleased();
    void refreshPictureClicked() { listSerialPorts(); }

    // "N" of the port messages, from the port list's text as it is now.
    QString portNameForMessages() const;
    // The same as a source for MessageCatalog::setPortName.
    std::function<QString()> portNameSource() const;

private:
    void connectLine(const QString& listText);
    void showOpenFailure(const SerialOpenResult& result, const QString& portPath);
    void showState(bool connected);
    void showReconnecting(bool reconnecting);
    void showReopened(const QString& portPath, const QString& formerPath);

    Program& m_program;
    CaptureSession& m_session;
    ConnectionView& m_view;
    const PortNaming& m_naming;
    AccessProbe m_probe;
};

}  // namespace qv
