#pragma once

namespace qv {

// Ends the program at once: no windows are closed one by one and nothing is asked.
// A test double records the call and returns, so every caller returns right after it.
class Terminator {
public:
    virtual ~Terminator() = default;
    virtual void endProgram(int exitStatus) = 0;
};

}  // namespace qv
