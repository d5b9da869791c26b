#pragma once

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
    QString desktopFolder() const override;
};

class ExitTerminator : public Terminator {
public:
    void endProgram(int exitStatus) override;
};

}  // namespace qv
