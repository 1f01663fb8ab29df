// The findings of the layout check that a screen's design accepts: only where the screen fixes a
// size that cannot hold its content. Each entry says why.
#include "support/LayoutCheck.h"

#include <string>
#include <vector>

namespace testsupport {

const std::vector<LayoutException>& layoutExceptions() {
    static const std::vector<LayoutException> accepted = {
    };
    return accepted;
}

bool checksLayoutOnSnapshot(const std::string&) {
    // Not yet: the screens are mended family by family before the check runs on every snapshot.
    return false;
}

} // namespace testsupport
