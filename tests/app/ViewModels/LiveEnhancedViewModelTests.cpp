/*
 * Checks a live streaming model that pages through rooms and replays, reads several smaller lists,
 * and sends a viewer's or a host's actions. Most tests are tables of cases run on one model, so a
 * case may start from the state the one before it left. Callbacks and the answers given to callers
 * go into one log, which lets a single comparison check their order as well as their number. Gates
 * hold replies back where a test needs one to arrive late or after the model is gone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "FeedViewModelTest.h"
#include "ViewModels/LiveEnhancedViewModel.h"
#include "support/LiveSamples.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace live = testsupport::live;

using Strings = std::vector<std::string>;

class LiveEnhancedViewModelTest : public FeedViewModelTest<LiveEnhancedViewModel> {
protected:
    std::vector<int64_t> roomIds() const {
        std::vector<int64_t> ids;
        for (const auto& room : model->liveRooms) ids.push_back(room.id);
        return ids;
    }
    // The answer goes into the same log as the model's callbacks, so a comparison also shows which
    // of them came first.
    std::function<void(bool)> recordAnswer() {
        return [this](bool answer) { log.push_back(answer ? "answer yes" : "answer no"); };
    }
    // Looks at the newest request to the path, so at least one must have been sent. A query item
    // that was left out reads as "none".
    std::string lastQuery(const char* path, const char* name) const {
        return backend().requests("GET", path).back().queryValue(name).value_or("none");
    }
    // Const, so that lastQuery can call it.
    testsupport::MockBackend& backend() const { return harness->backend(); }
};

TEST_F(LiveEnhancedViewModelTest, RoomPagesAdvanceAndTellWhetherMoreFollow) {
    struct Step {
        bool refresh;
        MockReply reply;
        const char* pageAskedFor;
        std::size_t rooms;
        bool hasMoreData;
    };
    // The steps build on each other: 20 rooms, then 20 + 19 = 39, then 39 again after an empty
    // page, then none after a refresh. Only the page with the full 20 rooms leaves hasMoreData
    // true.
    const Step steps[] = {
        {true, live::roomsReply(1, 20), "1", 20, true},
        {false, live::roomsReply(21, 19), "2", 39, false},
        // A short page does not stop the owner from asking again.
        {false, live::roomsReply(40, 0), "3", 39, false},
        {true, live::roomsReply(1, 0), "1", 0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pageAskedFor);
        // Each step has to tell its own four entries, so those of the step before are dropped
        // first.
        log.clear();
        backend().on("GET", "/live/rooms", step.reply);
        model->loadLiveRooms(step.refresh);
        if (step.refresh) {
            EXPECT_TRUE(model->liveRooms.empty()) << "a refresh empties the list at once";
        }
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
        EXPECT_EQ(lastQuery("/live/rooms", "page"), step.pageAskedFor);
        EXPECT_EQ(lastQuery("/live/rooms", "page_size"), "20");
        EXPECT_EQ(model->liveRooms.size(), step.rooms);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
    }
    // Even an empty first page moves the counter on.
    backend().on("GET", "/live/rooms", live::roomsReply(1, 1));
    model->loadLiveRooms(false);
    settle();
    EXPECT_EQ(lastQuery("/live/rooms", "page"), "2");
}

TEST_F(LiveEnhancedViewModelTest, AFailedRefreshLeavesTheListEmptyAndThePagingReset) {
    // The replies are served in turn. The first page is one room short of 20 and so turns
    // hasMoreData off; that it is true at the end is therefore the work of the failed refresh.
    backend().on("GET", "/live/rooms", std::vector{live::roomsReply(1, 19), live::failure()});
    model->loadLiveRooms(true);
    ASSERT_TRUE(waitForLog(4));
    log.clear();
    model->loadLiveRooms(true);
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务器开小差了"}));
    EXPECT_TRUE(model->liveRooms.empty());
    EXPECT_TRUE(model->hasMoreData);
    backend().on("GET", "/live/rooms", live::roomsReply(1, 1));
    model->loadLiveRooms(false);
    settle();
    // The failure did not move the counter, so the next load starts with page 1 and not page 2.
    EXPECT_EQ(lastQuery("/live/rooms", "page"), "1");
}

TEST_F(LiveEnhancedViewModelTest, TheCategoryTravelsOnlyWhenOneIsSelected) {
    // With throughSelect the category is passed to selectCategory, which must start the load
    // itself; without it the test sets the field and loads by hand. A case without a category
    // expects the query item to be missing, which lastQuery gives as "none".
    struct Case {
        std::optional<int64_t> category;
        bool throughSelect;
        const char* sent;
    } cases[] = {{std::nullopt, false, "none"}, {7, false, "7"}, {9, true, "9"}, {std::nullopt, true, "none"}};
    backend().on("GET", "/live/rooms", live::roomsReply(1, 20));
    for (const Case& c : cases) {
        log.clear();
        if (c.throughSelect) {
            // Puts a next page in flight for the selection to supersede. If its 20 rooms were kept
            // as well, the list would end with 40.
            model->loadLiveRooms(false);
            model->selectCategory(c.category);
            EXPECT_TRUE(model->liveRooms.empty());
        } else {
            model->selectedCategoryId = c.category;
            model->loadLiveRooms(true);
        }
        EXPECT_EQ(model->selectedCategoryId, c.category);
        settle();
        EXPECT_EQ(lastQuery("/live/rooms", "category_id"), c.sent);
        EXPECT_EQ(lastQuery("/live/rooms", "page"), "1");
        EXPECT_EQ(roomIds().size(), 20u) << "the superseded page is dropped, not appended";
    }
}

TEST_F(LiveEnhancedViewModelTest, OnePageOfRoomsInFlight) {
    auto rooms = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/live/rooms", live::roomsReply(1, 20).heldUntil(rooms));
    model->loadLiveRooms(false);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model->loadLiveRooms(false);
    // The reply is still held, so settling here only gives a second request the time to be sent,
    // if there were one.
    settle();
    EXPECT_EQ(backend().requests("GET", "/live/rooms").size(), 1u);
    rooms->open();
    settle();
    // The second call was dropped and not kept for later: nothing more is sent once the first page
    // has landed.
    EXPECT_EQ(backend().requests("GET", "/live/rooms").size(), 1u);
    EXPECT_EQ(model->liveRooms.size(), 20u);
}

// Read again while an earlier read is out, the categories and the followed rooms keep the later
// answer: the earlier one, coming last, is dropped. A refresh of the rooms keeps them until page 1
// replaces them.
TEST_F(LiveEnhancedViewModelTest, ALaterReadOfEachListOutranksAnEarlierOneThatComesLate) {
    // One gate holds three replies: the first answers for the categories and the followed rooms,
    // and the refreshed page of rooms. Opening it lets them all arrive after the later reads have
    // been handled.
    auto early = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/live/categories",
                 std::vector{MockReply::envelope(live::categories({1})).heldUntil(early),
                             MockReply::envelope(live::categories({2, 3}))});
    backend().on("GET", "/live/following",
                 std::vector{live::roomsReply(10, 1).heldUntil(early), live::roomsReply(20, 2)});
    backend().on("GET", "/live/rooms", live::roomsReply(1, 3));
    model->loadLiveRooms(PageLoad::restart);
    settle();
    model->loadCategories();
    model->loadFollowingLives();
    // Both early requests must have taken their held replies before the lists are read again, or
    // the second reads could be given those instead.
    ASSERT_TRUE(backend().waitForHeldReplies(2));
    backend().on("GET", "/live/rooms", live::roomsReply(30, 2).heldUntil(early));
    model->loadLiveRooms(PageLoad::refresh);
    model->loadCategories();
    model->loadFollowingLives();
    // Three are held now: the two early answers and page 1 of the rooms.
    ASSERT_TRUE(backend().waitForHeldReplies(3));
    settle();
    EXPECT_EQ(model->categories.size(), 2u);
    EXPECT_EQ(model->followingLives.size(), 2u);
    EXPECT_EQ(roomIds(), (std::vector<int64_t>{1, 2, 3})) << "the rooms stay while page 1 is read again";
    early->open();
    settle();
    EXPECT_EQ(model->categories.size(), 2u);
    // The early answer held the single room 10, so a size of 2 that starts with id 20 shows it was
    // dropped.
    ASSERT_EQ(model->followingLives.size(), 2u);
    EXPECT_EQ(model->followingLives[0].id, 20);
    // The held page of rooms was not superseded by a later one, so it does count when it comes and
    // replaces rooms 1 to 3.
    EXPECT_EQ(roomIds(), (std::vector<int64_t>{30, 31}));
}

TEST_F(LiveEnhancedViewModelTest, RoomsAndReplaysShareThePageCounter) {
    backend().on("GET", "/live/rooms", live::roomsReply(1, 20));
    backend().on("GET", "/live/replays", MockReply::envelope(live::replays(1, 20)));
    model->loadLiveRooms(true);
    settle();
    model->loadLiveRooms(false);
    settle();
    model->loadReplays(false);
    settle();
    // Two pages of rooms have moved the shared counter to 3, so the replays start with page 3 even
    // though none were loaded before.
    EXPECT_EQ(lastQuery("/live/replays", "page"), "3");
    EXPECT_EQ(model->replays.size(), 20u);
    model->loadReplays(true);
    settle();
    model->loadLiveRooms(false);
    settle();
    // Refreshing the replays set the counter back to 1 and its page moved it to 2, which the rooms
    // now use.
    EXPECT_EQ(lastQuery("/live/rooms", "page"), "2");
}

TEST_F(LiveEnhancedViewModelTest, ListsAndTheirReports) {
    // One row for each list: the request it answers, the call that reads it, and the size and log
    // expected afterwards. The "{id}" in a path matches the number given in the call, so
    // loadDanmakus(3) gets the reply set for "/live/rooms/{id}/danmakus".
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        MockReply reply;
        std::function<void(LiveEnhancedViewModel&)> call;
        std::function<std::size_t(const LiveEnhancedViewModel&)> count;
        std::size_t expected;
        Strings log;
    };
    const json ranking = json::array(
        {{{"id", 1}, {"user_id", 2}, {"username", "甲"}, {"score", 9.5}, {"rank", 1}, {"type", "popularity"}}});
    const json gift =
        json::array({{{"id", 1}, {"name", "火箭"}, {"price", 10}, {"points_price", 0}, {"effect_type", "full"}}});
    const json danmaku = json::array({{{"id", 1},
                                       {"user_id", 2},
                                       {"username", "甲"},
                                       {"content", "好"},
                                       {"type", "text"},
                                       {"created_at", "2026-12-01 20:00:00"}}});
    const Case cases[] = {
        {"categories",
         "GET",
         "/live/categories",
         MockReply::envelope(live::categories({1, 2})),
         [](auto& m) { m.loadCategories(); },
         [](const auto& m) { return m.categories.size(); },
         2,
         {"success", "update"}},
        {"following",
         "GET",
         "/live/following",
         live::roomsReply(5, 3),
         [](auto& m) { m.loadFollowingLives(); },
         [](const auto& m) { return m.followingLives.size(); },
         3,
         {"success", "update"}},
        {"rankings",
         "GET",
         "/live/rankings",
         MockReply::envelope(ranking),
         [](auto& m) { m.loadRankings(); },
         [](const auto& m) { return m.rankings.size(); },
         1,
         {"success", "update"}},
        {"gifts",
         "GET",
         "/live/gifts",
         MockReply::envelope(gift),
         [](auto& m) { m.loadGifts(); },
         [](const auto& m) { return m.gifts.size(); },
         1,
         {"success", "update"}},
        {"danmaku",
         "GET",
         "/live/rooms/{id}/danmakus",
         MockReply::envelope(danmaku),
         [](auto& m) { m.loadDanmakus(3); },
         [](const auto& m) { return m.danmakus.size(); },
         1,
         {"update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        backend().on(c.method, c.path, c.reply);
        c.call(*model);
        ASSERT_TRUE(waitForLog(c.log.size()));
        // The danmaku row expects "update" alone. The short pause lets an unexpected extra entry
        // reach the log before it is compared.
        settle(0.05);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(c.count(*model), c.expected);
    }
    // The calls above passed no type or page size, so these values are the ones the model fills
    // in.
    EXPECT_EQ(backend().requests("GET", "/live/rankings").back().queryValue("type"), "popularity");
    EXPECT_EQ(backend().requests("GET", "/live/rankings").back().queryValue("page_size"), "20");
    EXPECT_EQ(backend().requests("GET", "/live/rooms/{id}/danmakus").back().queryValue("page_size"), "50");
    EXPECT_FALSE(backend().requests("GET", "/live/rooms/{id}/danmakus").back().queryValue("since"));
}

TEST_F(LiveEnhancedViewModelTest, FlagOperationsAnswerTheCallerBeforeAnyCallback) {
    struct Case {
        const char* name;
        const char* path;
        std::function<void(LiveEnhancedViewModel&, std::function<void(bool)>)> call;
        bool reportsSuccess;
    };
    // Only stopping a broadcast goes on to tell "success" and "update"; the other four leave a
    // success to the caller's answer.
    const Case cases[] = {
        {"enter", "/live/rooms/{id}/enter", [](auto& m, auto done) { m.enterRoom(3, done); }, false},
        {"leave", "/live/rooms/{id}/leave", [](auto& m, auto done) { m.leaveRoom(3, done); }, false},
        {"like", "/live/rooms/{id}/like", [](auto& m, auto done) { m.likeRoom(3, done); }, false},
        {"danmaku", "/live/rooms/{id}/danmaku", [](auto& m, auto done) { m.sendDanmaku(3, "好", done); }, false},
        {"stop", "/live/rooms/{id}/stop", [](auto& m, auto done) { m.stopLive(3, done); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        backend().on("POST", c.path, MockReply::envelope(json::object()));
        c.call(*model, recordAnswer());
        // The answer is expected first, so one entry is enough to wait for; the pause then
        // collects the callbacks that may follow it.
        ASSERT_TRUE(waitForLog(1));
        settle(0.05);
        const Strings expected = c.reportsSuccess ? Strings{"answer yes", "success", "update"} : Strings{"answer yes"};
        EXPECT_EQ(log, expected);

        log.clear();
        backend().on("POST", c.path, live::failure());
        c.call(*model, recordAnswer());
        ASSERT_TRUE(waitForLog(2));
        // A failure is the same for all five: the caller hears "no" first, then the owner gets the
        // error.
        EXPECT_EQ(log, (Strings{"answer no", "error 服务器开小差了"}));
    }
    // No color was passed to sendDanmaku, so the field is left out of the body.
    EXPECT_FALSE(backend().requests("POST", "/live/rooms/{id}/danmaku").back().json().contains("color"));
}

TEST_F(LiveEnhancedViewModelTest, GiftsAndBroadcastsReportLoadingAroundThem) {
    backend().on("POST", "/live/rooms/{id}/gift", MockReply::envelope(json::object()));
    model->sendGift(3, 8, 1, recordAnswer());
    ASSERT_TRUE(waitForLog(5));
    // The caller's answer falls between "loading" and "loaded", and so comes before the owner is
    // told of the success.
    EXPECT_EQ(log, (Strings{"loading", "answer yes", "loaded", "success", "update"}));
    EXPECT_EQ(backend().requests("POST", "/live/rooms/{id}/gift").back().json(), (json{{"gift_id", 8}, {"count", 1}}));

    log.clear();
    // The reply is a single room object, taken from a sample list of one, because creating a room
    // answers with that room.
    backend().on("POST", "/live/rooms", MockReply::envelope(live::rooms(42, 1).at(0)));
    std::optional<LiveRoomItem> created;
    model->createRoom("今晚开黑", std::nullopt, std::nullopt,
                      [&](std::optional<LiveRoomItem> room) { created = room; });
    ASSERT_TRUE(waitForLog(4));
    // The two missing options are left out of the body, not sent as null.
    EXPECT_EQ(backend().requests("POST", "/live/rooms").back().json(), (json{{"title", "今晚开黑"}}));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->id, 42);
    // The new room reaches both the caller and currentRoom, which the failed start below must
    // leave as it is.
    ASSERT_TRUE(model->currentRoom);
    EXPECT_EQ(model->currentRoom->id, 42);

    log.clear();
    backend().on("POST", "/live/rooms/{id}/start", live::failure());
    // Clears the room from the creation, so that 42 cannot pass for an answer of startLive. The
    // flag tells an answer without a room from no answer at all.
    created.reset();
    bool answered = false;
    model->startLive(42, [&](std::optional<LiveRoomItem> room) {
        answered = true;
        created = room;
    });
    ASSERT_TRUE(waitForLog(3));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(created);
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务器开小差了"}));
    EXPECT_EQ(model->currentRoom->id, 42) << "a failure keeps the room";

    log.clear();
    model->loadRoomDetail(42);
    ASSERT_TRUE(waitForLog(4));
    // Here "loaded" comes last, after the result. The call clears currentRoom and reports success
    // without sending a request, as the two checks below show.
    EXPECT_EQ(log, (Strings{"loading", "success", "update", "loaded"}));
    EXPECT_FALSE(model->currentRoom);
    EXPECT_EQ(backend().requests("GET", "/live/rooms/{id}").size(), 0u);
}

TEST_F(LiveEnhancedViewModelTest, AReplyAfterReleaseChangesNothing) {
    // Holds both replies, so that the list and the caller's answer are still open when the model
    // is released.
    auto replies = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/live/rooms", live::roomsReply(1, 20).heldUntil(replies));
    backend().on("POST", "/live/rooms/{id}/enter", MockReply::envelope(json::object()).heldUntil(replies));
    bool answered = false;
    model->loadLiveRooms(true);
    model->enterRoom(1, [&](bool) { answered = true; });
    ASSERT_TRUE(backend().waitForHeldReplies(2));
    model.reset();
    replies->open();
    settle();
    EXPECT_FALSE(answered);
    // Nothing cleared the log, so an empty one means that no "loading" was told before the release
    // either.
    EXPECT_EQ(log, (Strings{}));
}

} // namespace
