#include "platform/core/CurlLibrary.h"

#include "platform/core/OnDemandLibraries.h"

namespace core {

OnDemandLibraries& curlLibrary() {
    static OnDemandLibraries library({"libcurl.so.4"});
    return library;
}

} // namespace core
