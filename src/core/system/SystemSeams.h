#pragma once

#include <functional>

#include "system/Clock.h"
#include "system/Folders.h"
#include "system/Terminator.h"

namespace qv {

// The real clock, folders and ending: what the core can do without a display.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
};

class QtFolders : public Folders {
public:
    QString programFolder() const override;
    QString settingsFolder() const override;
    QString configFolder() const override;
    QString desktopFolder() const override;
};

// Ends the process at once, but first runs what must not be skipped: closing
// an open line and its journal, so no ending loses a byte of a capture.
class ExitTerminator : public Terminator {
public:
    void endProgram(int exitStatus) override;
    void setBeforeEnd(std::function<void()> beforeEnd) { m_beforeEnd = std::move(beforeEnd); }

private:
    std::function<void()> m_beforeEnd;
};

}  // namespace qv
