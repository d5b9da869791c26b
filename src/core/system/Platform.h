#pragma once

#include "system/Clock.h"
#include "system/Dialogs.h"
#include "system/Folders.h"
#include "online/HttpClient.h"
#include "serial/SerialBackend.h"
#include "system/Shell.h"
#include "system/Terminator.h"

namespace qv {

// Everything the program does to the world outside it, in one bundle that is
// handed to the parts that need it. Tests hand in scripted doubles.
struct Platform {
    Dialogs& dialogs;
    Shell& shell;
    Clock& clock;
    Folders& folders;
    Terminator& terminator;
    SerialBackend& serial;
    HttpClient& http;
};

}  // namespace qv
