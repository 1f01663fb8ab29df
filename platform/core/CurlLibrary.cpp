#include "platform/core/CurlLibrary.h"

#include "platform/core/OnDemandLibraries.h"

namespace core {

OnDemandLibraries& curlLibrary() {
    // Never destroyed: a transfer thread may still be opening it while the process exits.
    static auto* library = new OnDemandLibraries({"libcurl.so.4"});
    return *library;
}

} // namespace core
