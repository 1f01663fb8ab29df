/*
 * Tests the gift centre, a grid with one segment for the packs on offer and one for those already
 * claimed, against a mock back end. `open` registers a reply for each list, shows the screen and
 * waits for both requests, so both lists load up front and switching segments sends nothing. The
 * tests then follow the count of codes left, a claim and the reloads after it, a pull, a failed
 * list, and answers that arrive out of order. Gates hold replies back to fix that order. The count
 * of codes left is also tested directly on the cell, without a screen.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "Models/GiftPackModels.h"
#include "Views/Common/NeonButton.h"
#include "Views/Profile/GiftCenterViewController.h"
#include "Views/Profile/ProfileGiftCell.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/views/Window.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* offeredGiftsPath = "/tool/gifts";
constexpr const char* claimedGiftsPath = "/gift/my";
// A pattern that stands for the claim of any pack; a test that cares which pack was claimed must
// look at the path of the recorded request.
constexpr const char* claimGiftPath = "/tool/gifts/{id}/claim";

// A missing count leaves its key out of the reply, so the page sees it as unknown and not as 0.
// The name is there even when the title is null, which lets a test see the card fall back to it.
json giftPack(int64_t id, std::optional<int> total, std::optional<int> used, const char* title = "新手礼包") {
    json pack = {{"id", id}, {"name", "礼包名"}, {"description", "金币 ×1000，经验卡 ×2"}};
    if (title) pack["title"] = title;
    if (total) pack["codes_count"] = *total;
    if (used) pack["used_count"] = *used;
    return pack;
}

json claimedPack(int64_t id, const char* name) {
    return {{"id", id},
            {"gift_name", name},
            {"code", "QV0001"},
            {"status", 0},
            {"received_at", "2026-12-01 10:00:00"},
            {"description", "已放入背包"}};
}

class GiftCentreTest : public posttest::PostScreenTest {
protected:
    // Both replies must be registered before the screen is shown, as showing it loads both lists.
    // The waits are for the first request on each path, so a test that opens the screen twice has
    // to clear the recorded requests in between.
    void open(MockReply offered, MockReply claimed) {
        backend().on("GET", offeredGiftsPath, std::move(offered));
        backend().on("GET", claimedGiftsPath, std::move(claimed));
        show(std::make_shared<GiftCenterViewController>());
        waitForRequests("GET", offeredGiftsPath, 1);
        waitForRequests("GET", claimedGiftsPath, 1);
    }
    ui::CollectionView* grid() const { return harness->find<ui::CollectionView>(); }
    std::size_t loads(const char* path) { return backend().requests("GET", path).size(); }
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(segment);
        // Setting the index in code is followed by the event sent by hand, so the screen's handler
        // runs as it would for a touch.
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->layout();
    }
    // The button of the card at `item`.
    NeonButton* cardButton(int item) const {
        // The buttons of several cards are on screen together, so the right one is found by
        // walking up from each button to this card's cell. The result is null when the cell is
        // absent or has no button.
        auto cell = grid()->cellForItemAt({0, item});
        for (NeonButton* found : harness->findAll<NeonButton>())
            for (const ui::View* up = found; up; up = up->superview())
                if (up == cell.get()) return found;
        return nullptr;
    }
    bool overlayShows() const { return harness->findContainingText("加载中") != nullptr; }
};

TEST_F(GiftCentreTest, CardsShowTheCodesLeftAndOnlyThoseLeftCanBeClaimed) {
    open(MockReply::envelope(
             json::array({giftPack(1, 10, 3), giftPack(2, 10, 10, "限定礼包"), giftPack(3, 3, 5, "超发礼包"),
                          giftPack(4, std::nullopt, std::nullopt, nullptr)})),
         MockReply::envelope(json::array({claimedPack(9, "周年礼包")})));
    struct Case {
        const char* title;
        const char* remaining;
        bool claimable;
    };
    // The number left is issued less used: 10 - 3 = 7 and 10 - 10 = 0. With 5 used of 3 the
    // difference is -2, which is shown as 0. Only a known count above 0 lets the pack be claimed.
    const Case cases[] = {
        {"新手礼包", "剩余: 7", true},
        {"限定礼包", "剩余: 0", false},
        {"超发礼包", "剩余: 0", false},
        {"礼包名", "剩余: --", false}, // no title: the name; no counts: not known
    };
    ASSERT_EQ(grid()->numberOfItems(0), 4);
    for (int item = 0; item < 4; ++item) {
        const Case& c = cases[item];
        SCOPED_TRACE(c.title);
        // The card is brought into view and laid out first, so that it has a cell to search.
        grid()->scrollToItem({0, item}, ui::CollectionViewScrollPosition::None, false);
        harness->layout();
        EXPECT_TRUE(harness->findByText(c.title));
        NeonButton* button = cardButton(item);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->title(ui::ControlState::Normal), "领取");
        EXPECT_EQ(ScreenHarness::isEnabled(*button), c.claimable);
    }
    EXPECT_EQ(harness->findAllByText("剩余: 0").size(), 2u);
    grid()->scrollToItem({0, 0}, ui::CollectionViewScrollPosition::None, false);
    harness->advance(1);
    EXPECT_TRUE(harness->findByText("剩余: 7"));
    EXPECT_TRUE(harness->snapshot("giftcentre/offered.png"));

    switchTo(1);
    ASSERT_EQ(grid()->numberOfItems(0), 1);
    EXPECT_TRUE(harness->findByText("周年礼包"));
    EXPECT_TRUE(harness->findByText("已领取"));
    ASSERT_TRUE(harness->findByText("查看详情"));
    // The button on a claimed card can be tapped, but the request count at the end shows that the
    // tap must not send a claim.
    EXPECT_TRUE(harness->tap("查看详情"));
    EXPECT_TRUE(harness->snapshot("giftcentre/claimed.png"));
    switchTo(0);
    EXPECT_EQ(grid()->numberOfItems(0), 4);
    // Gives a request set off by the switching time to arrive; counting at once could miss it.
    settle();
    EXPECT_EQ(loads(offeredGiftsPath), 1u) << "segments send nothing";
    EXPECT_EQ(loads(claimedGiftsPath), 1u);
    EXPECT_EQ(backend().requests("POST", claimGiftPath).size(), 0u) << "a claimed card claims nothing";
}

TEST_F(GiftCentreTest, AClaimShowsTheBackEndsTextAndReloadsBothLists) {
    open(MockReply::envelope(json::array({giftPack(601, 10, 3)})), MockReply::envelope(json::array()));
    auto claimGate = std::make_shared<testsupport::MockGate>();
    // The replies are used one after another, one per claim: a refusal with its own message, a
    // success that carries no code, and a code that is held until the gate opens.
    backend().on("POST", claimGiftPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 400, "礼包已领完"), MockReply::envelope(nullptr),
                                        MockReply::envelope("QVA1B2C3D4").heldUntil(claimGate)});
    struct Case {
        const char* toast;
        bool reloads;
    };
    // A refusal shows the back end's message, an empty success shows the page's own text, and a
    // real claim shows the code itself. Only the last changes what is on offer, so only it reloads
    // the lists.
    for (const Case& c : {Case{"礼包已领完", false}, Case{"没有数据返回", false}, Case{"QVA1B2C3D4", true}}) {
        SCOPED_TRACE(c.toast);
        // The count before this round, so that each round can ask for exactly one claim more.
        const std::size_t claims = backend().requests("POST", claimGiftPath).size();
        ASSERT_TRUE(harness->tap(cardButton(0)));
        waitForRequests("POST", claimGiftPath, claims + 1);
        if (c.reloads) {
            // The held reply keeps the first claim open, so this second tap falls inside it. The
            // count two lines down must not move: one pack is claimed once however often the
            // button is pressed.
            ASSERT_TRUE(harness->tap(cardButton(0))) << "again while the claim is on its way";
            harness->waitForRepliesOnTheirWay();
            EXPECT_EQ(backend().requests("POST", claimGiftPath).size(), claims + 1);
            claimGate->open();
            waitFor([&] { return toastShows(c.toast); }, "the claim's reply");
        }
        EXPECT_EQ(backend().requests("POST", claimGiftPath).size(), claims + 1);
        // The id in the path is the pack's own, 601, and not its place in the grid.
        EXPECT_EQ(backend().requests("POST", claimGiftPath).back().path, "/tool/gifts/601/claim");
        EXPECT_TRUE(toastShows(c.toast));
        if (c.reloads) {
            waitForRequests("GET", offeredGiftsPath, 2);
            waitForRequests("GET", claimedGiftsPath, 2);
        }
        // One load comes from opening the screen; the successful claim adds one more for each
        // list.
        EXPECT_EQ(loads(offeredGiftsPath), c.reloads ? 2u : 1u);
        EXPECT_EQ(loads(claimedGiftsPath), c.reloads ? 2u : 1u);
        EXPECT_FALSE(overlayShows());
        harness->advance(3);
    }
}

TEST_F(GiftCentreTest, APullEndsWithTheOfferedPacksAndAFailedListKeepsItsCards) {
    open(MockReply::envelope(json::array({giftPack(1, 10, 3)})), MockReply::envelope(json::array()));
    // The offered list will fail and the claimed list will be held back, so that the end of the
    // pull can be tied to the offered list alone, and to its answer whether good or bad.
    backend().on("GET", offeredGiftsPath, MockReply::envelope(nullptr, 500, "维护中"));
    auto claimedGate = std::make_shared<testsupport::MockGate>();
    backend().on("GET", claimedGiftsPath, MockReply::envelope(json::array()).heldUntil(claimedGate));
    harness->pullToRefresh(*grid());
    waitForRequests("GET", offeredGiftsPath, 2);
    waitForRequests("GET", claimedGiftsPath, 2);
    EXPECT_FALSE(grid()->refreshControl()->isRefreshing()) << "ended though the claimed packs are still coming";
    EXPECT_FALSE(overlayShows());
    EXPECT_EQ(grid()->numberOfItems(0), 1) << "a failed list keeps its cards";
    EXPECT_TRUE(harness->toastTexts().empty()) << "a failed load shows no message";
    claimedGate->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    // Checked again after the claimed list has arrived: its empty answer must not clear the
    // offered cards.
    EXPECT_EQ(grid()->numberOfItems(0), 1);
}

TEST_F(GiftCentreTest, CodesLeftLieBetweenNoneAndTheCodesIssuedWhateverTheCounts) {
    constexpr int64_t maximum = std::numeric_limits<int64_t>::max();
    constexpr int64_t minimum = std::numeric_limits<int64_t>::min();
    struct Case {
        std::optional<int64_t> total;
        std::optional<int64_t> used;
        std::optional<int64_t> remaining; // none: not known
    };
    // The result is kept between 0 and the number issued. With 10 issued and -3 used the plain
    // difference is 13, so it is capped at 10; -10 issued gives 0. The largest total less the
    // smallest used would not fit in 64 bits, so the limits have to be applied without computing
    // that difference. If either count is missing the result is unknown.
    const Case cases[] = {
        {0, 0, 0},
        {10, 3, 7},
        {3, 5, 0},
        {10, -3, 10},
        {-10, 0, 0},
        {maximum, 0, maximum},
        {maximum, minimum, maximum},
        {minimum, maximum, 0},
        {0, minimum, 0},
        {std::nullopt, std::nullopt, std::nullopt},
        {10, std::nullopt, std::nullopt},
        {std::nullopt, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        // The -1 only stands for a missing count in the failure message; the cell is given the
        // optional values themselves.
        SCOPED_TRACE(testing::Message() << c.total.value_or(-1) << " issued, " << c.used.value_or(-1) << " taken");
        GiftItem gift;
        gift.totalCount = c.total;
        gift.usedCount = c.used;
        EXPECT_EQ(GiftCenter::ProfileGiftCell::remainingCount(gift), c.remaining);
    }
}

// Each appearance is set on the window before the page loads, as the theme setting sets it, so
// that each picture is drawn in its own appearance (the page is drawn in the app's palette in both);
// the greyed button keeps its look in both.
TEST_F(GiftCentreTest, ACardWithNoneLeftShowsAGreyButtonInBothAppearances) {
    struct Case {
        ui::UserInterfaceStyle style;
        const char* picture;
    };
    for (const Case& c : {Case{ui::UserInterfaceStyle::Dark, "giftcentre/none-left-dark.png"},
                          Case{ui::UserInterfaceStyle::Light, "giftcentre/none-left-light.png"}}) {
        SCOPED_TRACE(c.picture);
        harness->window().setOverrideUserInterfaceStyle(c.style);
        // The second round opens a new screen, and the waits in `open` must count its requests and
        // not those of the first.
        backend().clearRequests();
        open(MockReply::envelope(json::array({giftPack(1, 10, 3), giftPack(2, 10, 10, "限定礼包")})),
             MockReply::envelope(json::array()));
        // Confirms that the window's setting has come down to the grid; otherwise the two pictures
        // could be the same without anyone noticing.
        ASSERT_EQ(grid()->effectiveUserInterfaceStyle(), c.style);
        NeonButton* none = cardButton(1);
        ASSERT_TRUE(none);
        EXPECT_FALSE(ScreenHarness::isEnabled(*none));
        EXPECT_EQ(none->currentTitleColor(), AppColors::textTertiary()) << "greyed, not in the style's colour";
        EXPECT_EQ(none->layer().borderColor(), AppColors::border());
        // The pack with 7 left is the counterpart: its button keeps the colour of the primary
        // style, so the grey is tied to having none left.
        NeonButton* some = cardButton(0);
        ASSERT_TRUE(some);
        EXPECT_EQ(some->currentTitleColor(), NeonButton::color(NeonButton::Style::primary));
        harness->advance(1);
        EXPECT_TRUE(harness->snapshot(c.picture));
    }
}

// A list that failed says so only in its own segment: the other list, which loaded, shows its own
// answer.
TEST_F(GiftCentreTest, AFailedListIsToldOnlyInItsOwnSegment) {
    // The offered list loads but is empty, while the claimed list fails. The two lead to different
    // texts for an empty grid, so a failure shared between the segments would show the wrong one.
    open(MockReply::envelope(json::array()), MockReply::envelope(nullptr, 500, "维护中"));
    EXPECT_TRUE(harness->findByText(EmptyStateStrings::noGifts)) << "the offered packs loaded: none are on offer";
    EXPECT_FALSE(harness->findByText(EmptyStateStrings::loadingFailed));
    switchTo(1);
    EXPECT_TRUE(harness->findByText(EmptyStateStrings::loadingFailed)) << "the claimed packs are the list that failed";
    EXPECT_FALSE(harness->findByText("还没有领取过礼包"));
}

// Back from a screen above, both lists are read again quietly (a pack claimed elsewhere shows),
// and the answers of the load before, coming late, are dropped.
TEST_F(GiftCentreTest, ShownAgainBothListsAreReadAgainAndALateEarlierLoadIsDropped) {
    auto first = std::make_shared<testsupport::MockGate>();
    open(MockReply::envelope(json::array({giftPack(1, 10, 0, "旧礼包")})).heldUntil(first),
         MockReply::envelope(json::array()).heldUntil(first));
    // Both replies of the first load must be held before new ones are registered; a request that
    // came later would be answered with the new data and leave no late answer to drop.
    ASSERT_TRUE(backend().waitForHeldReplies(2));
    backend().on("GET", offeredGiftsPath, MockReply::envelope(json::array({giftPack(1, 10, 1, "新礼包")})));
    backend().on("GET", claimedGiftsPath, MockReply::envelope(json::array({claimedPack(1, "新礼包")})));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", offeredGiftsPath, 2);
    waitForRequests("GET", claimedGiftsPath, 2);
    // The second load is finished here, before the gate opens, so the first load's answers are the
    // last to arrive.
    ASSERT_TRUE(harness->waitUntilQuiet());
    first->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(harness->findByText("新礼包"));
    EXPECT_FALSE(harness->findByText("旧礼包"));
    switchTo(1);
    // The late answer for this list was empty, so a count of 0 would mean it had replaced the
    // newer one.
    EXPECT_EQ(grid()->numberOfItems(0), 1) << "the pack claimed meanwhile";
}

} // namespace
