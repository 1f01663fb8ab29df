#include "platform/core/IcuLibrary.h"

#include <unicode/uversion.h>

#include <string>

#include "platform/core/OnDemandLibraries.h"

namespace core {

OnDemandLibraries& icuLibrary() {
    // Never destroyed: a thread may still be formatting while the process exits. Named for the
    // version the platform was built against, whose functions' names carry it.
    static auto* library = new OnDemandLibraries({"libicuuc.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM),
                                                  "libicui18n.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM)});
    return *library;
}

} // namespace core
