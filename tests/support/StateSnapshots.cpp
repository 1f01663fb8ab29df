#include "support/StateSnapshots.h"

#include "platform/core/URLSessionDataTask.h"
#include "platform/ui/system/Appearance.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"

namespace testsupport {

bool waitThroughRetries(ScreenHarness& harness, const std::function<bool()>& done) {
    // The road waits 1, 2 and 4 s between repeats: the clock moves on a quarter of a second at a
    // time, and only while no request is on its way, so each repeat is sent and answered before
    // the next wait runs out. Bounded in real time, for a machine however loaded.
    const bool held = harness.waitUntil(
        [&] {
            if (done()) return true;
            if (core::URLSessionDataTask::inFlightCount() == 0) harness.advance(0.25);
            return done();
        },
        60);
    harness.layout();
    return held;
}

bool snapshotState(ScreenHarness& harness, const std::string& name, bool alsoLight) {
    harness.layout();
    bool written = harness.snapshot("states/" + name + ".png").has_value();
    if (alsoLight) {
        const ui::UserInterfaceStyle before = harness.window().overrideUserInterfaceStyle();
        harness.window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Light);
        harness.layout();
        written = harness.snapshot("states/" + name + "-light.png").has_value() && written;
        harness.window().setOverrideUserInterfaceStyle(before);
        harness.layout();
    }
    return written;
}

} // namespace testsupport
