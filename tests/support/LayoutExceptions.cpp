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

// Each line: the finding, the snapshot it shows in, the line of work mending it.
const std::vector<LayoutException>& pendingOtherBranches() {
    using Kind = LayoutFinding::Kind;
    static const std::vector<LayoutException> pending = {
        // AI tools and assistants (h-ai)
        {Kind::UntranslatedWord, "CategoryBadge", "", "aihub/toolbox-*.png: the toolbox's type badge shows the raw tool type (\"copywriting\", \"image_gen\"...)"},
        {Kind::UntranslatedWord, "Label", "happy*", "ai/emotion-recognition.png: emotions listed by their raw names"},
        {Kind::UntranslatedWord, "Label", "sad*", "ai/emotion-recognition.png: emotions listed by their raw names"},
        {Kind::UntranslatedWord, "Label", "calm*", "ai/emotion-recognition.png: emotions listed by their raw names"},
        {Kind::UntranslatedWord, "SegmentedControl", "Bug 修复", "ai/code.png: the code assistant's action \"Bug 修复\""},
        {Kind::UntranslatedWord, "TextView", "func f() {*", "ai/code.png: code in the code assistant's answer read as words"},
        {Kind::UntranslatedWord, "TextView", "print(1)", "ai/programming.png: code in the programming answer read as words"},
        // Match centre, Steam, feedback, network error texts (h-match)
        {Kind::UntranslatedWord, "Label", "finished", "match/match-detail.png: the match state shown raw"},
        {Kind::UntranslatedWord, "Label", "周末挑战赛 · *", "match/my-matches.png: match states \"live / finished / Live\" shown raw"},
        {Kind::UntranslatedWord, "Label", "加载帖子详情失败:网络错误: *", "post/state-offline.png: the transport's English reason inside the network error text"},
        {Kind::UntranslatedWord, "Label", "评论加载失败: 网络错误: *", "comment/state-offline.png: the transport's English reason inside the network error text"},
        {Kind::UntranslatedWord, "Label", "网络错误: *", "qrcode/confirm-error.png: the transport's English reason inside the network error text"},
        {Kind::UntranslatedWord, "Label", "提示:iCloud*", "Steam/*.png: the binding hint names iCloud and AppConstants.Steam"},
        {Kind::UntranslatedWord, "Label", "nightwalker", "Steam/unbind-alert.png: the fixture's persona name"},
        {Kind::UntranslatedWord, "Button", "bug报告", "feedback/feedback.png: the feedback type \"bug报告\""},
        {Kind::UntranslatedWord, "Label", "年度总决赛 · *", "match/light-my-matches.png: the match state \"upcoming\" shown raw"},
        {Kind::LowContrast, "Label", "周末挑战赛 · *", "match/light-my-matches.png: the live match's line in red 3.52:1 on white"},
        {Kind::LowContrast, "TextViewPlaceholder", "请详细描述*", "feedback/light-feedback.png: the description's hint 1.29:1 on its dark field in the light appearance"},
        {Kind::LowContrast, "TextField", "请输入手机号或邮箱", "feedback/light-feedback.png: the contact field's hint 1.29:1 on its dark field in the light appearance"},
        // Teams and tournaments (h-teams)
        {Kind::UntranslatedWord, "Label", "captain · *", "team/team-members.png: member roles shown raw"},
        {Kind::UntranslatedWord, "Label", "vice_captain · *", "team/team-members.png: member roles shown raw"},
        {Kind::UntranslatedWord, "Label", "member · *", "team/team-members.png: member roles shown raw"},
        {Kind::UntranslatedWord, "Label", "group", "tournament/schedule.png: the round's stage shown raw"},
        {Kind::UntranslatedWord, "Label", "knockout", "tournament/schedule.png: the round's stage shown raw"},
        {Kind::UntranslatedWord, "Label", "final", "tournament/schedule.png: the round's stage shown raw"},
        {Kind::UntranslatedWord, "Label", "Ongoing", "tournament/my-tournaments.png: the tournament state shown raw"},
        {Kind::UntranslatedWord, "Label", "registration", "tournament/my-tournaments.png: the tournament state shown raw"},
        {Kind::UntranslatedWord, "Label", "Alpha", "tournament/rankings.png: the fixture's team name"},
        // Money: recharge, wallet, gift codes (h-money)
        {Kind::UntranslatedWord, "Label", "apple · *", "recharge/records.png: the payment method shown raw"},
        {Kind::UntranslatedWord, "Label", "apple 充值", "wallet/wallet.png: the payment method shown raw"},
        {Kind::UntranslatedWord, "Label", "alipay 充值", "wallet/wallet.png: the payment method shown raw"},
        {Kind::UntranslatedWord, "Label", "wechat 充值", "wallet/wallet.png: the payment method shown raw"},
        {Kind::UntranslatedWord, "Label", "码: QVNOEXPIRY", "mygifts/codes.png: the fixture's gift code, letters only, reads as a word"},
        // Going live and the player (h-media)
        {Kind::UntranslatedWord, "Label", "推流失败: *", "live/going-live-lost.png: the lost-stream toast shows the RTMP address"},
        {Kind::UntranslatedWord, "Label", "无法播放*", "live/replay.png: the player's error shows \"(Server returned 404 Not Found)\""},
    };
    return pending;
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
        {"toast", "a toast is a short message shown over whatever lies near the bottom of the screen; it leaves by itself"},
        {"liveGiftPanel", "the live rooms' gift panel slides up over the lower part of the room, in front of everything, until closed"},
    };
    return overlays;
}

} // namespace testsupport
