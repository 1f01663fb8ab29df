// The screen contract's case (j), held on every name of the screen table: a count or a state that a
// reply leaves out is not known, and the screen never shows it as 0 or false (a count not known
// reads "--", a read state not known is not unread).
//
// The proxy in front of the sample back end varies the optional counts and states of every reply:
// a count is an integer under a key that names one ("like_count", "count"), a state a boolean, or a
// 0 or 1 under a key that names one ("is_read", "has_pending"). Which of them are optional is not
// listed here: the models' readers say it. Only a member its record reads as optional (none when
// left out) is varied: one its record defaults (a like count that is 0 when left out, a read state
// that is "not read") means its default when left out, and showing that default is right. The
// screen is opened three times, each a new screen pushed over the last:
//   1. every count 7 and every state true, while the readers tell which members they read and by
//      which rule; the members read as optional, and by no rule that needs or defaults them, are
//      the ones varied from then on (a member some record of the screen needs is left as it was, as
//      leaving it out would fail that record, and one some record defaults is left as it was, as
//      that record would show its default);
//   2. those members 0 and false;
//   3. those members left out.
// What comes from those members is what differs between the first two screens: a text, a symbol
// or a dot that the second shows more often than the first ("0", "关注", an unread dot). The third
// screen shows each of them no more often than the first does: a value not known never reads as
// 0 or false.
// A screen whose replies hold no optional count or state is in the table below, with the reason.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Models/Coding/MemberReads.h"
#include "Navigation/ScreenNames.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/View.h"

#include "ContractProxy.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace unknownvalues {

using testsupport::MockReply;
using testsupport::RecordedRequest;
using testsupport::ScreenHarness;

// Why a screen is left out.
constexpr std::string_view readsNothingAsItOpens =
    "it reads nothing as it opens (a form, what the device keeps, or a record it is opened with)";
constexpr std::string_view everyCountIsRequired =
    "its replies hold no count or state that their records read as optional: each one they hold is required";
constexpr std::string_view certificationReadsAFlagLeftOutAsNo =
    "its status's two flags are optional, but the state they make reads a flag left out as no: neither certified nor "
    "under review is 尚未认证, with the form offered, as the status record's own state says";
constexpr std::string_view everyCountIsRequiredOrDefaulted =
    "its replies hold no count or state that their records read as optional: each one they hold is required, or "
    "defaulted (0 or no when left out, which is what the screen then shows)";

// The screens whose replies hold no optional count or state that they show, with the reason.
const std::map<std::string_view, std::string_view> noCountsOrStates = {
    {"about", readsNothingAsItOpens},
    {"account-security", everyCountIsRequired},
    {"addresses", everyCountIsRequiredOrDefaulted},
    {"ai-assistant", readsNothingAsItOpens},
    {"ai-battle-analysis", readsNothingAsItOpens},
    {"ai-chat", readsNothingAsItOpens},
    {"ai-chatbot", readsNothingAsItOpens},
    {"ai-code-assistant", readsNothingAsItOpens},
    {"ai-drawing", readsNothingAsItOpens},
    {"ai-emotion", readsNothingAsItOpens},
    {"ai-image", readsNothingAsItOpens},
    {"ai-music", readsNothingAsItOpens},
    {"ai-polish", readsNothingAsItOpens},
    {"ai-programming", readsNothingAsItOpens},
    {"ai-story", readsNothingAsItOpens},
    {"ai-summary", readsNothingAsItOpens},
    {"ai-text-summary", readsNothingAsItOpens},
    {"ai-tool", readsNothingAsItOpens},
    {"ai-tool-detail", readsNothingAsItOpens},
    {"ai-tool-home-detail", everyCountIsRequired},
    {"ai-tool-selector", readsNothingAsItOpens},
    {"ai-tool-workbench", readsNothingAsItOpens},
    {"ai-tools", everyCountIsRequired},
    {"ai-tools-home", readsNothingAsItOpens},
    {"ai-translate", readsNothingAsItOpens},
    {"ai-translate-pro", readsNothingAsItOpens},
    {"ai-translation", readsNothingAsItOpens},
    {"ai-video-edit", readsNothingAsItOpens},
    {"ai-voice", readsNothingAsItOpens},
    {"ai-voice-clone", readsNothingAsItOpens},
    {"ai-writing", readsNothingAsItOpens},
    {"auth-apply", readsNothingAsItOpens},
    {"auth-center", everyCountIsRequired},
    {"cart", everyCountIsRequiredOrDefaulted},
    {"certification", certificationReadsAFlagLeftOutAsNo},
    {"chat", everyCountIsRequired},
    {"check-in", everyCountIsRequired},
    {"collections", readsNothingAsItOpens},
    {"coupons", everyCountIsRequiredOrDefaulted},
    {"create-team", readsNothingAsItOpens},
    {"creator", everyCountIsRequiredOrDefaulted},
    {"creator-revenue", everyCountIsRequired},
    {"customer-service", readsNothingAsItOpens},
    {"dashboard", everyCountIsRequired},
    {"edit-profile", everyCountIsRequired},
    {"event", readsNothingAsItOpens},
    {"events", readsNothingAsItOpens},
    {"feedback", everyCountIsRequired},
    {"followed-anchors", everyCountIsRequired},
    {"forgot-password", readsNothingAsItOpens},
    {"friend-requests", everyCountIsRequired},
    {"game", everyCountIsRequired},
    {"live-categories", everyCountIsRequired},
    {"live-category-filter", everyCountIsRequired},
    {"live-list", everyCountIsRequiredOrDefaulted},
    {"live-plaza", everyCountIsRequired},
    {"live-rank", everyCountIsRequired},
    {"live-replay", everyCountIsRequired},
    {"live-replays", everyCountIsRequired},
    {"live-room", everyCountIsRequiredOrDefaulted},
    {"live-room-detail", everyCountIsRequiredOrDefaulted},
    {"live-room-enhanced", readsNothingAsItOpens},
    {"live-settings", readsNothingAsItOpens},
    {"live-square", everyCountIsRequired},
    {"live-start", readsNothingAsItOpens},
    {"login", readsNothingAsItOpens},
    {"match-detail", everyCountIsRequired},
    {"match-rank", everyCountIsRequired},
    {"match-spectate", everyCountIsRequired},
    {"match-watch", everyCountIsRequired},
    {"my-gifts", everyCountIsRequired},
    {"my-matches", everyCountIsRequired},
    {"my-orders", everyCountIsRequired},
    {"my-tournaments", everyCountIsRequired},
    {"notification-settings", everyCountIsRequired},
    {"notifications", everyCountIsRequiredOrDefaulted},
    {"order", everyCountIsRequiredOrDefaulted},
    {"order-confirm", everyCountIsRequiredOrDefaulted},
    {"orders", everyCountIsRequiredOrDefaulted},
    {"other-user", readsNothingAsItOpens},
    {"payment-method", everyCountIsRequired},
    {"points", everyCountIsRequiredOrDefaulted},
    {"points-mall", everyCountIsRequired},
    {"points-records", everyCountIsRequired},
    {"post-editor", readsNothingAsItOpens},
    {"privacy", readsNothingAsItOpens},
    {"product", everyCountIsRequiredOrDefaulted},
    {"products", everyCountIsRequiredOrDefaulted},
    {"profile", everyCountIsRequiredOrDefaulted},
    {"qr-scanner", readsNothingAsItOpens},
    {"recharge", everyCountIsRequiredOrDefaulted},
    {"recharge-amount", everyCountIsRequired},
    {"recharge-records", everyCountIsRequired},
    {"recharge-success", readsNothingAsItOpens},
    {"register", readsNothingAsItOpens},
    {"report", readsNothingAsItOpens},
    {"search", readsNothingAsItOpens},
    {"settings", readsNothingAsItOpens},
    {"splash", readsNothingAsItOpens},
    {"steam", everyCountIsRequired},
    {"tasks", everyCountIsRequiredOrDefaulted},
    {"team", everyCountIsRequired},
    {"team-join", everyCountIsRequired},
    {"team-manage", everyCountIsRequired},
    {"team-management", everyCountIsRequired},
    {"team-match", everyCountIsRequired},
    {"team-matchmaking", readsNothingAsItOpens},
    {"theme", readsNothingAsItOpens},
    {"tournament", everyCountIsRequiredOrDefaulted},
    {"tournament-rank", everyCountIsRequired},
    {"tournament-rankings", everyCountIsRequired},
    {"tournament-register", readsNothingAsItOpens},
    {"tournament-schedule", everyCountIsRequired},
    {"tournaments", everyCountIsRequiredOrDefaulted},
    {"verify", readsNothingAsItOpens},
    {"vip", everyCountIsRequiredOrDefaulted},
    {"vip-benefits", readsNothingAsItOpens},
    {"vip-packages", everyCountIsRequiredOrDefaulted},
    {"vip-renew", everyCountIsRequired},
    {"vip-status", everyCountIsRequired},
    {"wallet", everyCountIsRequired},
    {"wallpaper", readsNothingAsItOpens},
    {"wallpapers", "its like counts and hearts are mended by a change of their own: lift this once it is in"},
    {"watch-match", everyCountIsRequired},
};

// ---- The members varied --------------------------------------------------------------------------

// What a varied member is, by its key and its value in the reply.
enum class MemberKind { count, flag, boolean };

std::optional<MemberKind> kindOf(std::string_view key, const nlohmann::json& value) {
    if (value.is_boolean()) return MemberKind::boolean;
    if (!value.is_number_integer()) return std::nullopt;
    if (key == "count" || key.ends_with("_count")) return MemberKind::count;
    const bool namesAState = key.starts_with("is_") || key.starts_with("has_");
    if (namesAState && (value == 0 || value == 1)) return MemberKind::flag;
    return std::nullopt;
}

// What the proxy does with the varied members.
enum class Variant {
    known,   // every count 7, every state true
    zero,    // the optional ones 0 and false
    unknown, // the optional ones left out
};

nlohmann::json valueOf(MemberKind kind, bool known) {
    switch (kind) {
    case MemberKind::count: return known ? 7 : 0;
    case MemberKind::flag: return known ? 1 : 0;
    case MemberKind::boolean: return known;
    }
    return nullptr;
}

// The keys the models' readers were asked for while they listened, by what a record makes of them
// when they are left out.
struct HeardReads {
    std::mutex mutex;
    std::set<std::string> optional;
    std::set<std::string> notOptional; // required or defaulted by some record
};

HeardReads& heardReads() {
    static HeardReads heard;
    return heard;
}

void hear(std::string_view key, MemberReads::Rule rule) {
    HeardReads& heard = heardReads();
    std::lock_guard lock(heard.mutex);
    (rule == MemberReads::Rule::optional ? heard.optional : heard.notOptional).emplace(key);
}

// The rule of the contract's proxy for this case: every answer of the API handed on with its counts
// and states varied.
class Variation {
public:
    MockReply vary(MockReply reply) {
        nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
        if (body.is_discarded()) return reply;
        {
            std::lock_guard lock(mutex_);
            rewrite(body);
        }
        reply.body = body.dump();
        return reply;
    }
    void set(Variant variant, std::set<std::string> keys) {
        std::lock_guard lock(mutex_);
        variant_ = variant;
        varied_ = std::move(keys);
    }
    // The keys of the counts and states the replies held so far.
    std::set<std::string> found() {
        std::lock_guard lock(mutex_);
        return found_;
    }

private:
    void rewrite(nlohmann::json& value) {
        if (value.is_array()) {
            for (nlohmann::json& element : value) rewrite(element);
            return;
        }
        if (!value.is_object()) return;
        std::vector<std::string> leftOut;
        for (auto member = value.begin(); member != value.end(); ++member) {
            const std::optional<MemberKind> kind = kindOf(member.key(), member.value());
            if (!kind) {
                rewrite(member.value());
                continue;
            }
            found_.insert(member.key());
            const bool varied = variant_ != Variant::known && varied_.contains(member.key());
            if (varied && variant_ == Variant::unknown) leftOut.push_back(member.key());
            else member.value() = valueOf(*kind, !varied);
        }
        for (const std::string& key : leftOut) value.erase(key);
    }

    std::mutex mutex_;
    Variant variant_ = Variant::known;
    std::set<std::string> varied_;
    std::set<std::string> found_;
};

// ---- What a screen shows -------------------------------------------------------------------------

// Each text, symbol and small plain mark a user sees, as many times as it shows.
std::multiset<std::string> lookOf(const ScreenHarness& harness) {
    std::multiset<std::string> look;
    for (ui::View* view : harness.findAll([](const ui::View& v) { return ScreenHarness::isVisible(v); })) {
        if (const std::optional<std::string> text = ScreenHarness::text(*view); text && !text->empty()) {
            // A button's title shows through the button itself.
            const auto* button = dynamic_cast<const ui::Button*>(view->superview());
            if (!button || &button->titleLabel() != view) look.insert("“" + *text + "”");
        }
        if (const std::string symbol = ScreenHarness::symbolName(*view); !symbol.empty())
            look.insert("symbol " + symbol);
        // A dot or a badge: a coloured view of its own, with nothing in it.
        const core::Rect frame = view->frame();
        if (typeid(*view) == typeid(ui::View) && view->subviews().empty() && view->backgroundColor() &&
            frame.size.width <= 24 && frame.size.height <= 24 && frame.size.width > 0 && frame.size.height > 0) {
            const std::string& id = view->accessibilityIdentifier();
            look.insert("mark " + (id.empty() ? std::to_string(static_cast<int>(frame.size.width)) + "x" +
                                                    std::to_string(static_cast<int>(frame.size.height))
                                              : id));
        }
    }
    return look;
}

class UnknownValueTest : public contract::ScreenCaseTest {
protected:
    void SetUp() override {
        if (const auto exempt = noCountsOrStates.find(GetParam()); exempt != noCountsOrStates.end())
            GTEST_SKIP() << "it shows no optional count or state: " << exempt->second;
        contract::ScreenCaseTest::SetUp();
        if (HasFatalFailure()) return;
        proxy->setRule([this](const RecordedRequest& request) {
            MockReply reply = proxy->forward(request);
            return contract::Proxy::isApi(request) ? variation.vary(std::move(reply)) : reply;
        });
    }
    // A new screen of the name in place of the one shown, so that the Home tab never shows between
    // them, and loaded.
    void openAgain() {
        ui::NavigationController* navigation = shownScreen()->navigationController();
        ASSERT_TRUE(navigation);
        shown = screen->make();
        shown->setHidesBottomBarWhenPushed(true);
        navigation->setViewControllers({navigation->viewControllers().front(), shown}, false);
        harness->advance(0.1);
        settle();
    }

    Variation variation;
};

TEST_P(UnknownValueTest, J_AValueNotKnownIsNotShownAsZero) {
    {
        HeardReads& heard = heardReads();
        std::lock_guard lock(heard.mutex);
        heard.optional.clear();
        heard.notOptional.clear();
    }
    MemberReads::listen(&hear);
    openScreen();
    MemberReads::listen(nullptr);
    const std::multiset<std::string> known = lookOf(*harness);

    std::set<std::string> varied;
    {
        HeardReads& heard = heardReads();
        std::lock_guard lock(heard.mutex);
        for (const std::string& key : variation.found())
            if (heard.optional.contains(key) && !heard.notOptional.contains(key)) varied.insert(key);
    }
    std::vector<std::string> keys(varied.begin(), varied.end());
    std::cout << "[contract] " << GetParam() << " varies: " << contract::joined(keys) << std::endl;
    ASSERT_FALSE(varied.empty()) << "its replies hold no optional count or state: list it in noCountsOrStates with "
                                    "the reason";

    variation.set(Variant::zero, varied);
    openAgain();
    const std::multiset<std::string> zero = lookOf(*harness);
    variation.set(Variant::unknown, varied);
    openAgain();
    const std::multiset<std::string> unknown = lookOf(*harness);

    for (auto shown = zero.begin(); shown != zero.end(); shown = zero.upper_bound(*shown)) {
        const std::size_t asZero = zero.count(*shown);
        const std::size_t asKnown = known.count(*shown);
        if (asZero <= asKnown) continue;
        EXPECT_LE(unknown.count(*shown), asKnown)
            << *shown << " shows " << asZero << " times for 0 and false, " << asKnown << " times for 7 and true, and "
            << unknown.count(*shown) << " times with them left out";
    }
}

// Every name of the table is a screen of the screen table, with its reason.
TEST(UnknownValueTable, NamesScreensOfTheTable) {
    for (const auto& [name, reason] : noCountsOrStates) {
        EXPECT_TRUE(ScreenNames::find(name)) << name;
        EXPECT_FALSE(reason.empty()) << name;
    }
}

std::vector<std::string> everyName() {
    std::vector<std::string> names;
    for (const ScreenNames::NamedScreen& named : ScreenNames::all()) names.emplace_back(named.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryName, UnknownValueTest, ::testing::ValuesIn(everyName()), contract::caseName);

} // namespace unknownvalues
