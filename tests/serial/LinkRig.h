#pragma once

// The serial link over scripted doubles: a FakeProgram with its capture session
// on a fake serial line, a recording main window and the connection controls,
// wired as the main window wires them.

#include "RecordingMainView.h"
#include "serial/ConnectionControl.h"
#include "support/FakePlatform.h"

namespace qv::test {

struct LinkRig {
    explicit LinkRig(const PortNaming& naming = unixNaming())
        : view(p.program, p.session),
          link(p.program, p.session, view, naming, [this](const QString& path) {
              probedPaths.append(path);
              return accessFacts;
          })
    {
        view.hooks.toggleConnection = [this] { link.toggleConnection(); };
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
        link.toggleConnection();
    }

    // "open=1 timer=0": the line's state at a moment.
    QString state()
    {
        return QStringLiteral("open=%1 timer=%2")
            .arg(line().isOpen())
            .arg(p.session.pollTimer().isActive());
    }
    // The console's text as the session holds it.
    QString shownText() const { return p.session.log().text().text(); }

    FakeSerialLine& line() { return p.outside.serial.fakeLine; }
    FakeDialogs& dialogs() { return p.outside.dialogs; }
    ConsoleWindow* console() { return view.console(); }

    FakeProgram p;
    RecordingMainView view;
    PortAccessFacts accessFacts;
    QStringList probedPaths;
    QStringList openedLinks;
    ConnectionControl link;
};

}  // namespace qv::test
