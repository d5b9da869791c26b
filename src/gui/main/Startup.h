#pragma once

#include <memory>

namespace qv {

class CaptureSession;
class FaultDatabaseStore;
class MainWindow;
class Program;

// The program's start: language, version, the online checks, then the main window.
// Returns the shown main window, or nothing when a check ended the program.
std::unique_ptr<MainWindow> Main(Program& program, CaptureSession& session,
                                 FaultDatabaseStore* faults = nullptr);

}  // namespace qv
