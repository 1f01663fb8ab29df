// The findings of the layout check that a screen's design accepts (only where the screen fixes a
// size that cannot hold its content, or where the check misreads what is drawn) and the views it
// takes as overlays. Each entry says why.
#include "support/LayoutCheck.h"

#include <string>
#include <vector>

namespace testsupport {

const std::vector<LayoutException>& layoutExceptions() {
    static const std::vector<LayoutException> accepted = {
        {LayoutFinding::Kind::LowContrast, "Label", "💬 *",
         "a count after a colour emoji in a small label: the emoji's white bubble fills most of the label, and the "
         "contrast check reads it as the background the purple figure sits on (it sits on the dark card)"},
    };
    return accepted;
}

const std::vector<AllowedWord>& allowedLatinWords() {
    static const std::vector<AllowedWord> words = {
        // The product and the brands it names.
        {"Quenvaro", "the community's name"},
        {"Orvelanthrium", "the app's name"},
        {"ORVELANTHRIUM", "the app's name as the sign-in logo writes it"},
        {"Steam", "the game platform an account binds to"},
        {"App", "of \"App Store\", the store coins are bought in"},
        {"Store", "of \"App Store\""},
        {"Apple", "of \"Apple Pay\", a way to pay"},
        {"Pay", "of \"Apple Pay\""},
        {"PC", "the desktop client, as in \"PC端\""},
        {"iCloud", "the phone's password store, named in the Steam binding's hint"},
        {"iOS", "the phone's system, named in the recharge centre's store rule"},
        {"Bug", "a software fault, as in the code assistant's \"Bug 修复\""},
        {"bug", "a software fault, as in the feedback type \"bug报告\""},
        // Game genres and leagues, written so in Chinese.
        {"MOBA", "a game genre, a live category's name"},
        {"KPL", "a league's name, as in \"KPL春季赛\""},
        // The language choice names English in its own words.
        {"English", "the language offered beside Chinese"},
        // Units and codes written in Latin letters in Chinese as well.
        {"VIP", "the membership's name"},
        {"SVIP", "the top membership's name"},
        {"LIVE", "the live badge"},
        {"HOT", "the corner badge of a popular item"},
        {"NEW", "the corner badge of a new item"},
        {"ID", "an identifier, as in \"用户ID\""},
        {"AI", "the AI tools' name"},
        {"MVP", "the match's best player"},
        {"KDA", "kills, deaths and assists"},
        {"KD", "kills per death"},
        {"BP", "a match's picks and bans, as in a post's \"BP复盘\""},
        {"Lv", "a level, as in \"Lv.62\""},
        {"LV", "a level, as in \"LV.2\""},
        {"VS", "one side against the other"},
        {"vs", "one side against the other, as in \"狼队 vs 虎队\""},
        {"CS", "the game's short name"},
        {"RGB", "a keyboard's lighting, in a product's name"},
        {"MB", "megabytes"},
        {"GB", "gigabytes"},
        {"KB", "kilobytes"},
        // Programming languages the code tools offer, by their names.
        {"Swift", "a programming language"},
        {"Python", "a programming language"},
        {"JavaScript", "a programming language"},
        {"Java", "a programming language"},
        {"Go", "a programming language"},
        {"SEO", "search-engine optimisation, a writing tool's aim"},
    };
    return words;
}

const std::vector<LayoutOverlay>& layoutOverlays() {
    static const std::vector<LayoutOverlay> overlays = {
        {"toast",
         "a toast is a short message shown over whatever lies near the bottom of the screen; it leaves by itself"},
        {"liveGiftPanel",
         "the live rooms' gift panel slides up over the lower part of the room, in front of everything, until closed"},
    };
    return overlays;
}

} // namespace testsupport
