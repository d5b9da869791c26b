#pragma once

// The serial link over scripted doubles: a FakeProgram, its fake serial line,
// a recording main window and the connection, wired as the main window wires them.

#include "RecordingMainView.h"
#include "main/SerialConnection.h"
#include "support/FakePlatform.h"

namespace qv::test {

struct LinkRig {
    explicit LinkRig(const PortNaming& naming = unixNaming())
        : view(p.program), link(p.program, view, naming, [this](const QString& path) {
              probedPaths.append(path);
              return accessFacts;
          })
    {
        view.hooks.conectar = [this] { link.Conectar(); };
        view.hooks.isConnected = [this] { return link.isConnected(); };
        view.hooks.openLink = [this](const QString& l) { openedLinks.append(l); };
        p.program.messages.setPortName(link.portNameSource());
    }

    static const PortNaming& unixNaming()
    {
        static const UnixPortNaming naming;
        return naming;
    }
    static const PortNaming& windowsNaming()
    {
        static const WindowsPortNaming naming;
        return naming;
    }

    // Connects to `listText` on the fake line; the console gets loaded.
    void connectTo(const QString& listText = QStringLiteral("ttyUSB0 - Box"))
    {
        view.editText = listText;
        link.Conectar();
    }

    // "open=1 timer=0 connected=0": the link's state at a moment.
    QString state()
    {
        return QStringLiteral("open=%1 timer=%2 connected=%3")
            .arg(line().isOpen())
            .arg(link.timerLoop().isActive())
            .arg(p.state().connected);
    }

    FakeSerialLine& line() { return p.outside.serial.fakeLine; }
    FakeDialogs& dialogs() { return p.outside.dialogs; }
    Leitura* console() { return view.console(); }

    FakeProgram p;
    RecordingMainView view;
    PortAccessFacts accessFacts;
    QStringList probedPaths;
    QStringList openedLinks;
    SerialConnection link;
};

}  // namespace qv::test
