/*
 * Runs the live room for stream 3 against a mock back end and checks what it sends, what it shows
 * and which state it keeps. A test registers its replies, shows the room through open(), waits for
 * the loading view to go, then taps controls and reads back the recorded requests, toasts and
 * labels. Where the order of replies matters, a gate holds one back so that the state in between
 * can be checked. The signed-in user sits in a shared cache that outlives a screen, so the fixture
 * clears it after a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "LiveScreenTest.h"
#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Live/LiveAudienceCell.h"
#include "Views/Live/LiveRoomViewController.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// The {id} templates serve both to register a reply and to count requests, while a recorded
// request's own path holds the real id, such as /live/streams/3/like.
constexpr const char* streamPath = "/live/streams/{id}";
constexpr const char* streamEnterPath = "/live/streams/{id}/enter";
constexpr const char* likePath = "/live/streams/{id}/like";
constexpr const char* followPath = "/live/streamers/{id}/follow";
constexpr const char* followingsPath = "/social/followings";

// A stream whose reply says nothing of its viewers: it has none.
const json kStream = {{"id", 3}, {"title", "深夜上分"}, {"streamer", "夜行者"}, {"streamer_id", 10005}};

class LiveRoomTest : public livetest::LiveScreenTest {
protected:
    // Replies are registered before the room is shown, because it sends the detail and entry
    // requests as it opens. Loops call this again with another detail, which then answers for a
    // fresh room.
    void open(MockReply detail = MockReply::envelope(kStream)) {
        backend().on("GET", streamPath, std::move(detail));
        backend().on("POST", streamEnterPath, MockReply::envelope(nullptr));
        screen = std::make_shared<LiveRoomViewController>(3);
        show(screen);
    }
    // The user is cleared here and not at the end of signIn()'s tests, so a failed ASSERT that
    // leaves a test early can't carry the sign-in into the next one.
    void TearDown() override {
        CacheService::shared().clearUser();
        LiveScreenTest::TearDown();
    }
    // Waits for the loading view to go, which says nothing of success: the failed detail ends the
    // wait just as a good one does.
    void loaded() {
        waitFor([&] { return !harness->find<LoadingView>(); }, "the detail");
    }
    // Sets both the token and the user. The id 10001 differs from the streamer's 10005, so the
    // viewer is not looking at their own stream.
    static void signIn() {
        CacheService::shared().setToken("token");
        UserItem user;
        user.id = 10001;
        CacheService::shared().setCurrentUser(user);
    }
    ui::Button* symbolButton(const std::string& symbol) const {
        return harness->find<ui::Button>([&](const ui::Button& b) { return ScreenHarness::symbolName(b) == symbol; });
    }
    // Tries the outlined heart first and then the filled one, so it finds the button in either
    // state; it is null when neither is there.
    ui::Button* likeButton() const {
        if (auto* button = symbolButton("heart")) return button;
        return symbolButton("heart.fill");
    }
    // Taps share and returns what the sheet offers. The items are copied before the sheet is
    // dismissed, since the plain pointer does not keep it alive. With no sheet the list is empty,
    // which the caller's check of the size catches.
    std::vector<ui::ActivityViewController::Item> share() {
        EXPECT_TRUE(harness->tap(symbolButton("square.and.arrow.up")));
        auto* sheet = harness->presented<ui::ActivityViewController>();
        if (!sheet) return {};
        auto items = sheet->activityItems();
        sheet->dismiss(false);
        harness->advance(1);
        return items;
    }

    std::shared_ptr<LiveRoomViewController> screen;
};

TEST_F(LiveRoomTest, OpensWithTheDetailAndTheEntryAndShowsTheStream) {
    open();
    loaded();
    // loaded() follows the detail alone, so the entry has to be waited for before the requests are
    // compared.
    waitForRequests("POST", streamEnterPath, 1);
    // Both go out as the room opens, side by side: the back end may take them in either order.
    std::multiset<std::string> sent;
    // A multiset ignores the order but keeps duplicates, so a detail or entry sent twice would
    // fail the comparison.
    for (const auto& request : backend().requests()) sent.insert(request.method + " " + request.path);
    EXPECT_EQ(sent, (std::multiset<std::string>{"GET /live/streams/3", "POST /live/streams/3/enter"}));
    EXPECT_TRUE(harness->findByText("夜行者"));
    EXPECT_TRUE(harness->findByText("深夜上分"));
    EXPECT_TRUE(harness->findByText("0人在看"));
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    auto* audience = harness->find<ui::CollectionView>();
    ASSERT_TRUE(audience);
    EXPECT_EQ(audience->numberOfItems(0), 0) << "no viewers, no faces";
    EXPECT_TRUE(harness->findByText("+ 关注"));
    EXPECT_TRUE(symbolButton("heart"));
}

// A viewer count of null is none, as one left out (the room's first test).
TEST_F(LiveRoomTest, TheAudienceStripShowsAFaceForEachViewerUpToTen) {
    // The label gives the full count while the faces stop at ten: 8 viewers give 8 faces, 10 give
    // 10, and 250 still give 10 under "250人在看".
    const struct {
        json viewers;
        const char* shown;
        int faces;
    } cases[] = {{8, "8人在看", 8}, {10, "10人在看", 10}, {250, "250人在看", 10}, {nullptr, "0人在看", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        json stream = kStream;
        stream["viewer_count"] = c.viewers;
        open(MockReply::envelope(stream));
        loaded();
        EXPECT_TRUE(harness->findByText(c.shown));
        auto* audience = harness->find<ui::CollectionView>();
        ASSERT_TRUE(audience);
        EXPECT_EQ(audience->numberOfItems(0), c.faces);
        // The item count comes from the list's data; this asks that cells were really made for it.
        // Their number is not compared.
        if (c.faces > 0) {
            EXPECT_FALSE(harness->findAll<LiveRoom::LiveAudienceCell>().empty());
        }
    }
}

// A stream that could not be had says why in the page's place, with a retry, and offers no follow;
// the close button stays. The retry reads the stream again; the entry is not told again.
TEST_F(LiveRoomTest, AFailedDetailIsAFailurePageWhoseRetryReadsTheStream) {
    open(MockReply::envelope(nullptr, 500, "服务器开小差"));
    loaded();
    // The checks below are mostly for things that must be absent, so late work gets the chance to
    // show itself first.
    settle();
    EXPECT_TRUE(harness->shows("服务器开小差"));
    EXPECT_TRUE(harness->shows(ErrorView::retryTitle));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the page says it";
    // None of the room's own labels may show through or beside the failure page.
    for (const char* part : {"+ 关注", "已关注", "观众", "发送"}) EXPECT_FALSE(harness->shows(part)) << part;
    EXPECT_TRUE(symbolButton("xmark.circle.fill"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "live/stream-room-failed", true));

    backend().on("GET", streamPath, MockReply::envelope(kStream));
    ASSERT_TRUE(harness->tap(ErrorView::retryTitle));
    // The count includes the failed first read, so 2 means that the retry went out. Without this
    // wait, loaded() could return before the loading view had come back.
    waitForRequests("GET", streamPath, 2);
    loaded();
    EXPECT_TRUE(harness->shows("深夜上分"));
    EXPECT_TRUE(harness->shows("+ 关注"));
    EXPECT_FALSE(harness->shows(ErrorView::retryTitle));
    EXPECT_EQ(backend().requests("POST", streamEnterPath).size(), 1u);
    EXPECT_TRUE(backend().requests("POST", followPath).empty());
}

// Signed in, whether the streamer is followed is read from the viewer's followings: a followed
// streamer reads 已关注 and a tap sends nothing; until the followings have come, or when they could
// not be had, no follow is offered rather than a follow that may be wrong.
TEST_F(LiveRoomTest, SignedInTheFollowShowsWhatTheFollowingsSay) {
    // A null in shown means that neither follow label may appear, even after the followings have
    // been answered.
    struct Case {
        const char* what;
        MockReply followings;
        const char* shown;
    };
    const json followed = json::array({{{"id", 10005}, {"username", "夜行者"}}});
    const json others = json::array({{{"id", 7}, {"username", "甲"}}});
    const Case cases[] = {
        {"followed", MockReply::envelope(followed), "已关注"},
        {"not followed", MockReply::envelope(others), "+ 关注"},
        {"not known", MockReply::envelope(nullptr, 500, "关注列表坏了"), nullptr},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gate keeps the followings unanswered while the stream is already on screen, which
        // makes the not-yet-known state last long enough to check.
        auto gate = std::make_shared<testsupport::MockGate>();
        MockReply followings = c.followings;
        backend().on("GET", followingsPath, followings.heldUntil(gate));
        open();
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        // The stream's own detail comes on its own connection, before or after the held followings.
        EXPECT_TRUE(harness->waitUntilShown([&] { return harness->shows("深夜上分"); })) << "the detail";
        EXPECT_FALSE(harness->shows("+ 关注")) << "not offered before it is known";
        EXPECT_FALSE(harness->shows("已关注"));
        gate->open();
        loaded();
        settle();
        harness->layout();
        if (c.shown) {
            EXPECT_TRUE(harness->shows(c.shown));
            ASSERT_TRUE(harness->tap(c.shown));
        } else {
            EXPECT_FALSE(harness->shows("+ 关注"));
            EXPECT_FALSE(harness->shows("已关注"));
            EXPECT_TRUE(harness->toastTexts().empty());
            EXPECT_TRUE(harness->shows("深夜上分")) << "the stream stays";
        }
        settle();
        // The comparison goes through string_view because == on two char pointers would compare
        // addresses and not the text.
        if (c.shown && std::string_view(c.shown) == "已关注") {
            EXPECT_TRUE(backend().requests("POST", followPath).empty()) << "a followed streamer is not followed again";
        }
        // The next case starts without this one's toast and requests. The recorded requests would
        // otherwise add up, and the checks for an empty list would see earlier cases.
        Toast::hide();
        backend().clearRequests();
    }
}

// A follow's answer outranks a follow state read before it: read again when the room shows again,
// the followings that come after the follow no longer take it back.
TEST_F(LiveRoomTest, AFollowOutranksTheFollowingsReadBeforeIt) {
    // The order is what matters here: the second read of the followings is already out when the
    // follow is sent, and its answer, an empty list, lands after the follow's own. Taken at face
    // value, that list would turn 已关注 back into + 关注.
    signIn();
    backend().on("GET", followingsPath, MockReply::envelope(json::array()));
    open();
    loaded();
    settle();
    ASSERT_TRUE(harness->shows("+ 关注"));
    auto before = std::make_shared<testsupport::MockGate>();
    backend().on("GET", followingsPath, MockReply::envelope(json::array()).heldUntil(before));
    // Covering the room and uncovering it again makes it appear a second time, which sends the
    // second read of the followings.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // Makes sure that the read has reached the back end before the tap; a read sent after the
    // follow would be a different case.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("POST", followPath, MockReply::envelope(nullptr));
    ASSERT_TRUE(harness->tap("+ 关注"));
    waitForRequests("POST", followPath, 1);
    harness->layout();
    ASSERT_TRUE(harness->shows("已关注"));
    // Releases the older answer, which still says that nobody is followed.
    before->open();
    settle();
    harness->layout();
    EXPECT_TRUE(harness->shows("已关注"));
    EXPECT_FALSE(harness->shows("+ 关注"));
    EXPECT_EQ(backend().requests("POST", streamEnterPath).size(), 1u) << "the entry is told once";
}

// All cases run in one room, so their order counts. The refused follow has to leave + 关注 in place
// for the next case to find, and the like that the server takes back needs the accepted like
// before it. The refused like then starts from an unselected heart and must stay there.
TEST_F(LiveRoomTest, FollowAndLikeAnswerTheirReplies) {
    struct Case {
        const char* what;
        bool follow;
        MockReply reply;
        // An empty text still requires a toast to show; just its wording is left open.
        std::string toast;
        bool selected;
    };
    const Case cases[] = {
        {"follow refused", true, MockReply::envelope(nullptr, 401, "请先登录", 401), "", false},
        {"follow", true, MockReply::envelope(nullptr), "已关注", true},
        {"like", false, MockReply::envelope({{"liked", true}}), "点赞成功", true},
        {"like taken back by the server", false, MockReply::envelope({{"liked", false}}), "已取消点赞", false},
        {"like refused", false, MockReply::envelope(nullptr, 500, "点赞失败"), "", false},
    };
    open();
    loaded();
    // Requests add up over the whole test, so each route has its own running total and a case
    // waits for one more than before.
    size_t follows = 0, likes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Toast::hide();
        ui::Button* button = c.follow ? harness->find<ui::Button>([](const ui::Button& b) {
            return b.title(ui::ControlState::Normal) == std::optional<std::string>("+ 关注");
        })
                                      : likeButton();
        ASSERT_TRUE(button);
        backend().on("POST", c.follow ? followPath : likePath, c.reply);
        ASSERT_TRUE(harness->tap(button));
        if (c.follow) {
            waitForRequests("POST", followPath, ++follows);
            EXPECT_EQ(backend().requests("POST", followPath).back().path, "/live/streamers/10005/follow");
        } else {
            waitForRequests("POST", likePath, ++likes);
            EXPECT_EQ(backend().requests("POST", likePath).back().path, "/live/streams/3/like");
        }
        ASSERT_FALSE(harness->toastTexts().empty());
        if (!c.toast.empty()) {
            EXPECT_EQ(harness->toastTexts().back(), c.toast);
        }
        // This reads the pointer found before the tap, so the room has to keep the same button and
        // change its state, not replace it.
        EXPECT_EQ(button->isSelected(), c.selected);
    }
}

TEST_F(LiveRoomTest, AFollowIsSentOnceWhileItRuns) {
    open();
    loaded();
    auto followed = std::make_shared<testsupport::MockGate>();
    backend().on("POST", followPath, MockReply::envelope(nullptr).heldUntil(followed));
    ASSERT_TRUE(harness->tap("+ 关注"));
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    ASSERT_TRUE(harness->tap("+ 关注"));
    // Gives a second request time to arrive before the count; checked at once, a count of 1 could
    // pass too early.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", followPath).size(), 1u);
    followed->open();
    waitForRequests("POST", followPath, 1);
    // The toast is the sign that the room has handled the reply, so the count and label after it
    // describe the finished follow.
    waitFor([&] { return !harness->toastTexts().empty(); }, "the follow reply");
    EXPECT_EQ(backend().requests("POST", followPath).size(), 1u);
    EXPECT_TRUE(harness->findByText("已关注"));
}

TEST_F(LiveRoomTest, AFollowHeldByTheServerIsNotUndoneByASecondTap) {
    open();
    loaded();
    backend().on("POST", followPath, MockReply::envelope(nullptr));
    ASSERT_TRUE(harness->tap("+ 关注"));
    waitForRequests("POST", followPath, 1);
    waitFor([&] { return !harness->toastTexts().empty(); }, "the follow reply");
    // Clears the follow's own toast, so that the exact list compared below can come from the
    // second tap alone.
    Toast::hide();
    ASSERT_TRUE(harness->tap("已关注"));
    settle();
    EXPECT_EQ(backend().requests("POST", followPath).size(), 1u) << "the back end's follow only adds";
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"已关注"});
    EXPECT_TRUE(harness->findByText("已关注"));
}

TEST_F(LiveRoomTest, ALikeIsSentOnceWhileItRuns) {
    open();
    loaded();
    auto liked = std::make_shared<testsupport::MockGate>();
    backend().on("POST", likePath, MockReply::envelope({{"liked", true}}).heldUntil(liked));
    ASSERT_TRUE(harness->tap(likeButton()));
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // The button is looked up again because its symbol may differ while the like is running.
    ASSERT_TRUE(harness->tap(likeButton()));
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", likePath).size(), 1u);
    liked->open();
    waitForRequests("POST", likePath, 1);
    waitFor([&] { return !harness->toastTexts().empty(); }, "the like reply");
    EXPECT_EQ(backend().requests("POST", likePath).size(), 1u);
}

TEST_F(LiveRoomTest, ADanmakuIsSentAndARefusalKeepsTheText) {
    constexpr const char* danmakuPath = "/live/rooms/{id}/danmaku";
    struct Case {
        const char* what;
        MockReply reply;
        std::string toast;
        // What the field must hold afterwards: a refusal keeps the typed text so it can be sent
        // again, and an accepted message empties it.
        std::string left;
    };
    const Case cases[] = {
        {"refused", MockReply::envelope(nullptr, 403, "你已被主播禁言", 403), "弹幕发送失败: 你已被主播禁言",
         "主播好强"},
        {"taken", MockReply::envelope(nullptr), "弹幕已发送", ""},
    };
    open();
    loaded();
    auto* field = harness->find<ui::TextField>();
    ASSERT_TRUE(field);
    // The field is still empty here, so this tap must end without a request or a toast.
    ASSERT_TRUE(harness->tap("发送"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "nothing typed, nothing sent";
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Toast::hide();
        backend().on("POST", danmakuPath, c.reply);
        // The refused case leaves its text behind. Without clearing it, the next typing could add
        // to it and the content check would see the text twice.
        field->setText("");
        ASSERT_TRUE(harness->typeText(field, "主播好强"));
        ASSERT_TRUE(harness->tap("发送"));
        waitForRequests("POST", danmakuPath, ++sent);
        waitFor([&] { return !harness->toastTexts().empty(); }, "the reply");
        EXPECT_EQ(backend().requests("POST", danmakuPath).back().path, "/live/rooms/3/danmaku");
        EXPECT_EQ(backend().requests("POST", danmakuPath).back().json()["content"], "主播好强");
        EXPECT_EQ(harness->toastTexts().back(), c.toast);
        EXPECT_EQ(field->text(), c.left);
    }
}

// The share says the stream's title. (Before the stream has come the overlay covers the page, and a
// stream that could not be had leaves no share to tap.)
TEST_F(LiveRoomTest, ShareTextFollowsTheTitle) {
    open(MockReply::envelope(kStream));
    loaded();
    auto items = share();
    // The size is asserted first because the lines below index both items: the text at 0 and the
    // image at 1.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<std::string>(items[0]), "深夜上分 - Quenvaro直播");
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<ui::Image>>(items[1]));
}

// A plain controller lies under the room so that closing has somewhere to return to. The room is
// therefore pushed here instead of going through open(), with the same two replies registered
// first.
TEST_F(LiveRoomTest, CloseLeavesAndShowsTheBarAgain) {
    auto first = std::make_shared<ui::ViewController>();
    show(first);
    backend().on("GET", streamPath, MockReply::envelope(kStream));
    backend().on("POST", streamEnterPath, MockReply::envelope(nullptr));
    navigation->pushViewController(std::make_shared<LiveRoomViewController>(3), false);
    harness->advance(0.5);
    loaded();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    ASSERT_TRUE(harness->tap(symbolButton("xmark.circle.fill")));
    // Lets the pop run to its end before the stack and the bar are read.
    harness->advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

TEST_F(LiveRoomTest, Snapshot) {
    open();
    loaded();
    auto picture = harness->snapshot("live/stream-room.png");
    // On failure the message is the error that the harness gives in place of a picture.
    ASSERT_TRUE(picture) << picture.error();
}

} // namespace
