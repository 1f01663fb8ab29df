// The screen contract's case (g), held on every screen of the table below, whose segments (a
// segmented control at the top of the page) each read their own page: a read of one segment held,
// the user switches to the other, whose read answers (as it is, or with nothing in it), then the
// held read fails, or answers (its texts marked, so that they would show): the page of the segment
// shown is unchanged, its empty page too, whichever segment's read was held. Every screen with a segmented control is in the table or left out of it
// with the reason (segmentsLeftOut), which SegmentTable checks on the source of each screen's class.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ContractProxy.h"
#include "Navigation/ScreenNames.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SegmentedControl.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace segmentcase {

using contract::joined;
using contract::MockGate;
using contract::Proxy;
using contract::RecordedRequest;
using testsupport::ScreenHarness;

// The segments of each screen whose segments read their own page, by the screen's name: the two
// whose reads the case holds in turn (the first two, unless two of them show one page).
struct SegmentedScreen {
    std::string_view segments;
    int first = 0;
    int second = 1;
};

const std::map<std::string_view, SegmentedScreen>& segmentedScreens() {
    static const std::map<std::string_view, SegmentedScreen> screens = {
        {"messages", {.segments = "会话 and 通知, each its own list"}},
        {"community",
         {.segments = "广场 (posts and topics) and 组队 (calls for team mates); 话题 shows the "
                      "square's posts and topics, read by 广场",
          .second = 2}},
        {"tools", {.segments = "礼包 (read) and 战绩 (nothing to read: empty at once)"}},
        {"friend-requests", {.segments = "收到 and 发送, the requests received and those sent, each its own read"}},
        {"live-rank", {.segments = "人气榜, 收益榜 and 礼物榜, each ranking its own read"}},
        {"my-matches", {.segments = "the match filters (全部 and each state), each its own read"}},
        {"team-match", {.segments = "the games whose matches it lists, each its own read"}},
        {"tournament-schedule", {.segments = "the rounds of the schedule, each its own read"}},
        {"my-tournaments", {.segments = "全部, 进行中 and 已结束, each its own read"}},
        {"coupons", {.segments = "我的优惠券 and 领取优惠券, each its own read"}},
        {"profile-search", {.segments = "全部, 游戏, 帖子 and 用户, each kind of result its own read"}},
    };
    return screens;
}

// The screens with a segmented control whose segments read nothing of their own, with the reason.
const std::map<std::string_view, std::string_view>& segmentsLeftOut() {
    constexpr std::string_view aiForm =
        "an AI tool's form: its segments pick an option of the request, sent only on the user's tap";
    static const std::map<std::string_view, std::string_view> leftOut = {
        {"gift-center", "its segments split one read of the packs on the device"},
        {"my-gifts", "its segments filter one read of the codes on the device"},
        {"tournaments", "its segments filter one read of the tournaments on the device"},
        {"search-results", "one search answers every segment: each shows a part of that one answer"},
        {"search", "opened by name it has no keyword: its segments read only once a search was submitted "
                   "(SearchViewControllerTests hold a tab's search over a switch)"},
        {"collections", "collections are kept on the device, by design"},
        {"other-user", "another user's samples answer on the device, by design"},
        {"events", "the event centre's view model answers on the device"},
        {"edit-profile", "its segments are a field of the form (the gender): picking one reads nothing"},
        {"live-settings", "its segments are preferences kept on the device"},
        {"theme", "the appearance and the language are the device's settings"},
        {"team-join", "a form: its segments pick a field of the sign-up, which reads nothing"},
        {"team-matchmaking", "its segments set the conditions of a search that starts on the user's tap"},
        {"ai-tool-home-detail", aiForm},
        {"ai-text-summary", aiForm},
        {"ai-translate", aiForm},
        {"ai-translate-pro", aiForm},
        {"ai-translation", aiForm},
        {"ai-voice", aiForm},
        {"ai-writing", aiForm},
        {"ai-summary", aiForm},
        {"ai-polish", aiForm},
        {"ai-programming", aiForm},
        {"ai-code-assistant", aiForm},
        {"ai-chatbot", aiForm},
        {"ai-drawing", aiForm},
        {"ai-image", aiForm},
        {"ai-music", aiForm},
        {"ai-story", aiForm},
    };
    return leftOut;
}

// What the class of a screen with segments holds.
constexpr std::string_view segmentsMarker = "SegmentedControl";

// What a held read's answer carries in every text a user reads.
constexpr std::string_view heldMarker = Proxy::olderMarker;

class SegmentTest : public contract::ScreenCaseTest {
protected:
    static std::vector<std::string> sorted(std::vector<std::string> texts) {
        std::ranges::sort(texts);
        return texts;
    }
    ui::SegmentedControl* segments() const {
        return harness->find<ui::SegmentedControl>(
            [](const ui::SegmentedControl& control) { return ScreenHarness::isVisible(control); });
    }
    // The user picks `index`, as a tap on that segment does.
    void select(int index) {
        ui::SegmentedControl* control = segments();
        ASSERT_TRUE(control);
        control->setSelectedSegmentIndex(index);
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->drain();
    }
    // Every read from now on is held behind `gate`, answered by a failure or by the back end's
    // answer with its texts marked.
    void holdReads(const std::shared_ptr<MockGate>& gate, bool fails) {
        proxy->setRule([this, gate, fails](const RecordedRequest& request) {
            if (!Proxy::isRead(request)) return proxy->forward(request);
            return (fails ? Proxy::failure() : Proxy::marked(proxy->forward(request), heldMarker)).heldUntil(gate);
        });
    }

    // Segment `held` shown, its read held; the user switches to `shown`, whose reads answer (with
    // every list emptied, when `shownEmpty`: its empty page is what a failure page could take the
    // place of); then the held read is let go. What `shown` showed before stays. False when
    // switching to `held` read nothing.
    bool heldReadLeavesTheShownSegment(int held, int shown, bool fails, bool shownEmpty) {
        select(shown);
        settle();
        auto gate = std::make_shared<MockGate>();
        holdReads(gate, fails);
        select(held);
        harness->advance(0.1);
        const bool readHeld = harness->backend().waitForHeldReplies(1, 2.0);
        if (shownEmpty)
            proxy->setRule([this](const RecordedRequest& request) {
                return Proxy::isRead(request) ? Proxy::emptied(proxy->forward(request)) : proxy->forward(request);
            });
        else proxy->setRule(nullptr);
        select(shown);
        settle();
        const std::vector<std::string> before = textsWithoutToasts();
        gate->open();
        EXPECT_TRUE(harness->waitUntilQuiet(30));
        const std::vector<std::string> after = textsWithoutToasts();
        // As a set: a list reloaded with the same rows may hold its cells in another order.
        EXPECT_EQ(sorted(after), sorted(before))
            << "segment " << held << "'s read " << (fails ? "failed" : "answered") << " while segment " << shown
            << " showed:\nbefore: " << joined(before) << "\nafter:  " << joined(after);
        proxy->setRule(nullptr);
        settle();
        return readHeld;
    }
};

TEST_P(SegmentTest, G_ALateReadOfAnotherSegmentLeavesTheShownOneAsItIs) {
    openScreen();
    ui::SegmentedControl* control = segments();
    ASSERT_TRUE(control) << "no segments: " << joined(shownTexts());
    ASSERT_GE(control->numberOfSegments(), 2);
    const SegmentedScreen& segmented = segmentedScreens().at(screen->name);
    const int first = segmented.first;
    const int second = segmented.second;
    ASSERT_LT(second, control->numberOfSegments());
    struct Pass {
        const char* what;
        bool fails;
        bool shownEmpty;
    };
    bool anyHeld = false;
    for (const Pass pass : {Pass{"the held read fails", true, false}, Pass{"the held read answers", false, false},
                            Pass{"the held read fails over an empty segment", true, true}}) {
        SCOPED_TRACE(pass.what);
        anyHeld |= heldReadLeavesTheShownSegment(second, first, pass.fails, pass.shownEmpty);
        anyHeld |= heldReadLeavesTheShownSegment(first, second, pass.fails, pass.shownEmpty);
    }
    EXPECT_TRUE(anyHeld) << "no segment read anything when picked: list it in segmentsLeftOut with the reason";
}

// Every screen with segments is in one table or the other, and only such screens.
TEST(SegmentTable, EveryScreenWithSegmentsIsInATable) {
    for (const auto& [name, segmented] : segmentedScreens()) {
        EXPECT_TRUE(ScreenNames::find(name)) << name;
        EXPECT_FALSE(segmentsLeftOut().contains(name)) << name << " is both in the table and left out";
    }
    for (const auto& [name, reason] : segmentsLeftOut()) EXPECT_FALSE(reason.empty()) << name;
    ScreenHarness harness;
    for (const ScreenNames::NamedScreen& named : ScreenNames::all()) {
        const std::shared_ptr<ui::ViewController> made = named.make();
        const bool segmented = contract::sourceOf(*made).find(segmentsMarker) != std::string::npos;
        const bool listed = segmentedScreens().contains(named.name) || segmentsLeftOut().contains(named.name);
        EXPECT_EQ(segmented, listed) << named.name
                                     << (segmented ? " has segments: put it in a table"
                                                   : " has no segments: take it out of the tables");
    }
}

INSTANTIATE_TEST_SUITE_P(EverySegmentedScreen, SegmentTest, ::testing::ValuesIn(contract::namesOf(segmentedScreens())),
                         contract::caseName);

} // namespace segmentcase
