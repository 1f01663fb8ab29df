#include "platform/ui/text/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace ui {

namespace {

// Fontconfig's own start (FcInit, which Pango's set-up calls) reads the system's configuration and
// then parses every sample configuration the system ships but does not use (conf.avail, forty-odd
// files, read for their descriptions alone, which nothing here asks for). The same configuration
// is read here without them: the configuration file fontconfig would read (FONTCONFIG_FILE, else
// its fonts.conf) with all it includes, and the font caches it names. Made the current one, it is
// the one FcInit then finds, and every font looked up uses. Where it cannot be read, or names no
// cache folder (for which fontconfig's own start supplies a default), fontconfig starts as its own
// start does.
void setUpFontconfig() {
    FcConfig* config = FcConfigCreate();
    bool ready = config && FcConfigParseAndLoad(config, nullptr, FcTrue);
    if (ready) {
        FcStrList* cacheFolders = FcConfigGetCacheDirs(config);
        ready = cacheFolders && FcStrListNext(cacheFolders);
        if (cacheFolders) FcStrListDone(cacheFolders);
    }
    // The current configuration holds a reference of its own.
    ready = ready && FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    if (config) FcConfigDestroy(config);
    if (!ready) FcInit();
}

struct SetUp {
    std::once_flag started;
    std::shared_future<void> done;
};

SetUp& setUp() {
    static SetUp state;
    return state;
}

} // namespace

void startLoadingSystemFonts() {
    SetUp& state = setUp();
    std::call_once(state.started, [&state] { state.done = std::async(std::launch::async, setUpFontconfig).share(); });
}

void waitForSystemFonts() {
    startLoadingSystemFonts();
    setUp().done.wait();
}

} // namespace ui
