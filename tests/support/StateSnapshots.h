#pragma once

#include <functional>
#include <string>

namespace testsupport {

class ScreenHarness;

// The states users meet (an empty list, a failed load, a long text, the keyboard up, a payment
// that did not go through), pictured the same way by every family: under "states/", checked for
// layout and legibility as every snapshot is.

// Runs the main loop, and the manual clock on through the road's waits between repeats of a
// failed request, until `done` holds: a request whose connection is dropped is sent again up to
// three times before the screen hears of the failure. False when it never held.
bool waitThroughRetries(ScreenHarness& harness, const std::function<bool()>& done);

// Writes "states/<name>.png" in the dark appearance and, with `alsoLight`, "states/<name>-light.png"
// in the light one (the window's own appearance is put back afterwards). False when a picture could not
// be written.
bool snapshotState(ScreenHarness& harness, const std::string& name, bool alsoLight = false);

} // namespace testsupport
