#pragma once

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/HttpClient.h"
#include "platform/SerialBackend.h"
#include "platform/Shell.h"
#include "platform/Terminator.h"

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
