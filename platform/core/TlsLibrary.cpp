#include "platform/core/TlsLibrary.h"

#include "platform/core/OnDemandLibraries.h"

namespace core {

OnDemandLibraries& tlsLibrary() {
    // Never destroyed: a connection's thread may still be using it while the process exits.
    static auto* library = new OnDemandLibraries({"libssl.so.3", "libcrypto.so.3"});
    return *library;
}

} // namespace core
