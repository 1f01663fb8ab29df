// The findings of the layout check that a screen's design accepts (only where the screen fixes a
// size that cannot hold its content) and the views it takes as overlays. Each entry says why.
#include "support/LayoutCheck.h"

#include <string>
#include <vector>

namespace testsupport {

const std::vector<LayoutException>& layoutExceptions() {
    static const std::vector<LayoutException> accepted = {
        {LayoutFinding::Kind::CutText, "AIToolsHub::(anonymous namespace)::CategoryBadge", "",
         "the AI toolbox's type badge is a fixed 40 x 18 pill that shows the raw tool type cut with an ellipsis"},
    };
    return accepted;
}

const std::vector<LayoutOverlay>& layoutOverlays() {
    static const std::vector<LayoutOverlay> overlays = {
        {"toast", "a toast is a short message shown over whatever lies near the bottom of the screen; it leaves by itself"},
        {"liveGiftPanel", "the live rooms' gift panel slides up over the lower part of the room, in front of everything, until closed"},
    };
    return overlays;
}

} // namespace testsupport
