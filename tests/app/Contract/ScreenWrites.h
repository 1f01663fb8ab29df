#pragma once

#include <functional>
#include <map>
#include <string_view>

namespace testsupport {
class ScreenHarness;
}

// Case (d) of the screen contract: the screens of the screen table that write (send, like, follow,
// a quantity, a mark, a switch, a save, a claim...), how to make each write on the screen as the
// sample account sees it, and what its answer leaves on screen, which no read held over it may
// take away. Every screen with a write is in one of the two tables below.
namespace contract {

struct ScreenWrite {
    // The write, in words.
    std::string_view what;
    // Taps and types the write on the screen as it shows, and waits for its answer; false when it
    // could not be made.
    std::function<bool(testsupport::ScreenHarness&)> start;
    // Whether the screen shows what the write's answer made.
    std::function<bool(testsupport::ScreenHarness&)> holds;
};

// The screens whose write case (d) makes, by name.
const std::map<std::string_view, ScreenWrite>& screenWrites();

// The screens with a write that case (d) leaves out, each with the reason.
const std::map<std::string_view, std::string_view>& writesLeftOut();

} // namespace contract
