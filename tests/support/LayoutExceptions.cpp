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

const std::vector<LayoutException>& pendingOtherBranches() {
    static const std::vector<LayoutException> pending = {
    };
    return pending;
}

const std::vector<AllowedWord>& allowedLatinWords() {
    static const std::vector<AllowedWord> words = {
        // The product and the brands it names.
        {"Quenvaro", "the community's name"},
        {"Orvelanthrium", "the app's name"},
        {"Steam", "the game platform an account binds to"},
        {"App", "of \"App Store\", the store coins are bought in"},
        {"Store", "of \"App Store\""},
        // The language choice names English in its own words.
        {"English", "the language offered beside Chinese"},
        // Units and codes written in Latin letters in Chinese as well.
        {"VIP", "the membership's name"},
        {"SVIP", "the top membership's name"},
        {"LIVE", "the live badge"},
        {"ID", "an identifier, as in \"用户ID\""},
        {"AI", "the AI tools' name"},
        {"MVP", "the match's best player"},
        {"KDA", "kills, deaths and assists"},
    };
    return words;
}

const std::vector<LayoutOverlay>& layoutOverlays() {
    static const std::vector<LayoutOverlay> overlays = {
        {"toast", "a toast is a short message shown over whatever lies near the bottom of the screen; it leaves by itself"},
        {"liveGiftPanel", "the live rooms' gift panel slides up over the lower part of the room, in front of everything, until closed"},
    };
    return overlays;
}

} // namespace testsupport
