/*
 * Declares a Qt-backed class for each platform interface, plus QtPlatform, which owns one object
 * of each. The five services held by value and the two backends held through unique_ptr must
 * outlive every Platform that platform() returned, because a Platform holds only references.
 */
#pragma once

#include <memory>

#include "platform/Platform.h"

namespace qv {

class QtDialogs : public Dialogs {
public:
    int messageBox(const QString& text, int style, const QString& title) override;
    void notice(const QString& title, const QString& portuguese, const QString& english,
                const QString& spanish) override;
};

class QtShell : public Shell {
public:
    void openUrl(const QUrl& url) override;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

class QtFolders : public Folders {
public:
    QString programFolder() const override;
    QString settingsFolder() const override;
    QString desktopFolder() const override;
};

class ExitTerminator : public Terminator {
public:
    void endProgram(int exitStatus) override;
};

// The real outside world, owned in one place by the program's entry.
class QtPlatform {
public:
    QtPlatform();
    ~QtPlatform();
    // Each call returns a new bundle that refers to the same owned objects.
    Platform platform();

private:
    QtDialogs m_dialogs;
    QtShell m_shell;
    SystemClock m_clock;
    QtFolders m_folders;
    ExitTerminator m_terminator;
    std::unique_ptr<SerialBackend> m_serial;
    std::unique_ptr<HttpClient> m_http;
};

}  // namespace qv
