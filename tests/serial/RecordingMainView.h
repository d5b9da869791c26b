/*
 * Implements ConnectionView for tests by storing each value the link sets in a public field and
 * appending a tagged entry to calls for every setter. Tests can then check both the final state
 * and the order of calls. showConsole creates a real ConsoleWindow only when none is loaded, and
 * forgets it when the window unloads.
 */
#pragma once

// A main window for the serial link's tests: it keeps what the link sets,
// records every call in order, and loads a real console window on demand.

#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "console/ConsoleWindow.h"
#include "serial/ConnectionView.h"

namespace qv::test {

class RecordingMainView : public ConnectionView {
public:
    RecordingMainView(Program& program, CaptureSession& session)
        : m_program(program), m_session(session)
    {
    }

    QString portEditText() const override { return editText; }
    void setPortEditText(const QString& text) override
    {
        record(QStringLiteral("edit:") + text);
        editText = text;
    }
    void setPortEntries(const QStringList& list, int selectedIndex) override
    {
        record(QStringLiteral("fill"));
        ++fills;
        entries = list;
        selected = selectedIndex;
        // Mirrors a combo box: choosing an entry also sets the edit text, and a negative index
        // leaves it empty.
        editText = selectedIndex >= 0 ? list.at(selectedIndex) : QString();
    }
    void focusPortList() override
    {
        record(QStringLiteral("focus"));
        ++focusCount;
    }
    void setRefreshPictureBorder(bool pressed) override
    {
        record(pressed ? QStringLiteral("border:on") : QStringLiteral("border:off"));
        refreshBorder = pressed;
    }
    void setConnectCaption(const QString& caption) override
    {
        record(QStringLiteral("caption:") + caption);
        connectCaption = caption;
    }
    void setStatusText(const QString& text) override
    {
        record(QStringLiteral("status:") + text);
        statusText = text;
    }
    void setStatusDot(StatusDot d) override
    {
        record(d == StatusDot::Green ? QStringLiteral("dot:green") : QStringLiteral("dot:white"));
        dot = d;
    }
    void showNotice(const QString& text) override
    {
        record(QStringLiteral("notice:") + text);
        notices.append(text);
    }
    void showConsole() override
    {
        record(QStringLiteral("showConsole"));
        // A console is created only when none is loaded; after an unload the next call builds a
        // fresh one.
        if (!m_loaded) {
            auto* console = new ConsoleWindow(m_program, m_session, hooks, mainWindowSize);
            // Clearing the pointer on unload makes console() return null and the next show load
            // anew, while m_consoles keeps owning the old window.
            QObject::connect(console, &ConsoleWindow::unloaded, [this] { m_loaded = nullptr; });
            m_consoles.emplace_back(console);
            m_loaded = console;
        }
        m_loaded->show();
    }
    ConsoleWindow* console() const { return m_loaded; }

    // Closes the loaded console as the user does (its unload runs).
    void closeConsole()
    {
        if (m_loaded) m_loaded->close();
    }

    // Added to every record, e.g. whether the timer runs at that moment.
    std::function<QString()> stateTag;
    ConsoleHooks hooks;
    QSize mainWindowSize{1324, 679};

    QStringList calls;
    QString editText;
    QStringList entries;
    int selected = -1;
    int fills = 0;
    int focusCount = 0;
    bool refreshBorder = false;
    // Starts with the disconnected caption so tests see it before the link sets anything.
    QString connectCaption = QStringLiteral("Conectar");
    QString statusText;
    std::optional<StatusDot> dot;
    QStringList notices;

private:
    void record(const QString& call)
    {
        // With a stateTag set, each entry reads for example fill open=0 timer=0, the tag taken at
        // the moment of the call.
        calls.append(stateTag ? call + QLatin1Char(' ') + stateTag() : call);
    }

    Program& m_program;
    CaptureSession& m_session;
    // Owns every console created, unloaded ones included, until the view is destroyed.
    std::vector<std::unique_ptr<ConsoleWindow>> m_consoles;
    ConsoleWindow* m_loaded = nullptr;
};

}  // namespace qv::test
