/*
 * Provides the Capture fixture, which builds one real serial back end shared by the platform and
 * the capture session. It then stacks program, session, view, connection control and saver on top
 * in member order. Tests start child processes for the device and the port holder, read the first
 * line each prints, and drive the link through connectTo. The destructor disconnects and stops
 * whichever children still run.
 */
#pragma once

// The serial link end to end on real pseudo-terminals: the real serial back
// end, a capture session, a recording main window and the connection controls,
// with the simulated device and a second program that holds a port as child
// processes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "RecordingMainView.h"
#include "capture/CaptureSession.h"
#include "capture/LogFile.h"
#include "serial/ConnectionControl.h"
#include "serial/QtSerialBackend.h"
#include "support/FakePlatform.h"

namespace qv::test {

// Upper bound in milliseconds for waits on data crossing the pseudo-terminal.
constexpr int kWaitMs = 20000;

inline QString binary(const char* name)
{
    // Helper programs are looked up beside the test binary.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

class Capture : public ::testing::Test {
protected:
    // Members are built in declaration order: platform is made from outside's parts and
    // serialBackend, which are declared before it, and each later member takes ones declared above
    // it. Reordering the fields would hand them objects not yet built.
    Capture()
        : platform{outside.dialogs,    outside.shell, outside.clock, outside.folders,
                   outside.terminator, serialBackend, outside.http},
          program(platform, FakePlatform::testSettings()),
          session(serialBackend.line()),
          view(program, session),
          link(program, session, view),
          saver(outside.dialogs, program.texts)
    {
        program.state.languageId = 1;
        program.state.appVersion = QStringLiteral("2.0");
        // The hooks stand in for the main window's buttons, so console actions reach the link and
        // the saver.
        view.hooks.toggleConnection = [this] { link.toggleConnection(); };
        view.hooks.save = [this] {
            saver.save(session.log(), outside.clock.current, outside.folders.desktop, 1);
        };
        // Messages take the port name from the link, so error texts name the port the list shows.
        program.messages.setPortName(link.portNameSource());
    }

    ~Capture() override
    {
        // Disconnects first so the session stops reading before the device process goes away.
        if (link.isConnected()) link.toggleConnection();
        for (QProcess* p : {&device, &holder}) {
            if (p->state() != QProcess::NotRunning) {
                // Each child is asked to end and killed only if it has not finished within five
                // seconds, then waited on again so no process outlives the fixture.
                p->closeWriteChannel();
                p->terminate();
                if (!p->waitForFinished(5000)) p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Starts the simulated device and returns its terminal's path.
    QString startDevice(const QStringList& arguments)
    {
        device.setProgram(binary("quillon-devsim"));
        device.setArguments(arguments);
        device.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        device.start();
        EXPECT_TRUE(device.waitForStarted(5000)) << device.errorString().toStdString();
        // Blocks until the device prints its first line, the terminal path; the loop gives up if
        // five seconds pass with no output.
        while (!device.canReadLine() && device.waitForReadyRead(5000)) {
        }
        const QString path = QString::fromLocal8Bit(device.readLine()).trimmed();
        EXPECT_TRUE(path.startsWith(QLatin1String("/dev/"))) << path.toStdString();
        return path;
    }

    // Starts qv_port_holder with `arguments`; true once it holds its port.
    bool startHolder(const QStringList& arguments)
    {
        holder.setProgram(binary("qv_port_holder"));
        holder.setArguments(arguments);
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start();
        if (!holder.waitForStarted(5000)) return false;
        while (!holder.canReadLine() && holder.waitForReadyRead(5000)) {
        }
        // Any first line other than held, including none, counts as failure.
        return holder.readLine().trimmed() == "held";
    }

    QString writeLog(const QByteArray& content)
    {
        const QString path = files.filePath(QStringLiteral("device.log"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    void connectTo(const QString& listText)
    {
        view.editText = listText;
        link.toggleConnection();
    }

    // What the console shows, as the session holds it.
    QString consoleText() { return session.log().text().text(); }

    FakePlatform outside;
    QtSerialBackend serialBackend;
    Platform platform;
    Program program;
    CaptureSession session;
    RecordingMainView view;
    ConnectionControl link;
    CaptureSaver saver;
    QProcess device;
    QProcess holder;
    QTemporaryDir files;
};

}  // namespace qv::test
