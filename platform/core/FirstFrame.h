#pragma once

#include <chrono>

namespace core {

// Background work that the first frame does not need (opening the network library for a request
// the launch makes) can wait until that frame is on the screen: where the program has one core to
// itself, work on another thread takes that core from the launch. The program holds it first thing
// in main (holdBackgroundWork) and lets it go once its first frame is shown (shown). In a process
// that never held it (the tests, the tools), nothing waits.
class FirstFrame {
public:
    static void holdBackgroundWork();
    static void shown();
    // Returns once the first frame is shown, or after `limit` (a program that shows none goes on);
    // at once when nothing is held.
    static void waitUntilShown(std::chrono::milliseconds limit);
};

} // namespace core
