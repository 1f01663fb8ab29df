/*
 * Checks how a ToolsViewModel loads gift lists and claims gifts, using a mock back end and a log
 * of the callbacks that ran. Lists are replaced on success and kept on failure, and a claim's
 * completion is expected between "loading" and "loaded". The last test holds a claim's reply until
 * the model is gone and expects neither completion nor callback.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "ViewModels/ToolsViewModel.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;

class ToolsViewModelTest : public viewmodeltest::ViewModelTest<ToolsViewModel> {};

TEST_F(ToolsViewModelTest, ListsLoadWholeAndAFailureKeepsWhatWasHeld) {
    // The replies are used in order: the first load receives two gifts, the second the failure,
    // with no need to set the route again.
    backend().on("GET", "/tool/gifts",
                 std::vector<MockReply>{MockReply::envelope(json::array({{{"id", 1}}, {{"id", 2}}})),
                                        MockReply::envelope(nullptr, 500, "维护中")});
    backend().on("GET", "/gift/my",
                 MockReply::envelope(json::array({{{"id", 7},
                                                   {"gift_name", "新手礼包"},
                                                   {"code", "QV1"},
                                                   {"status", 0},
                                                   {"received_at", "2026-12-01 10:00:00"}}})));
    model->loadGifts();
    ASSERT_TRUE(waitForLog(4));
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "success", "update"}));
    EXPECT_EQ(model->gifts.size(), 2u);
    // The key must be absent from the query when no game is given.
    EXPECT_FALSE(backend().requests("GET", "/tool/gifts").at(0).queryValue("game_id"));

    log.clear();
    model->loadGifts();
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "error 维护中"}));
    // The failed second load must leave both gifts of the first in place.
    EXPECT_EQ(model->gifts.size(), 2u);

    log.clear();
    model->loadMyGifts();
    ASSERT_TRUE(waitForLog(4));
    ASSERT_EQ(model->myGifts.size(), 1u);
    EXPECT_EQ(model->myGifts[0].code, "QV1");
}

TEST_F(ToolsViewModelTest, AClaimsCompletionRunsBeforeTheCallbacksOfItsReply) {
    struct Case {
        MockReply reply;
        std::vector<std::string> log;
    };
    // The completion sits between "loading" and "loaded" whether the claim succeeds or is refused;
    // only the last entry then differs, "update" against the error.
    const Case cases[] = {
        {MockReply::envelope("QVCODE"), {"loading", "claimed QVCODE", "loaded", "update"}},
        {MockReply::envelope(""), {"loading", "claimed ", "loaded", "update"}},
        {MockReply::envelope(nullptr, 400, "礼包已领完"), {"loading", "refused", "loaded", "error 礼包已领完"}},
    };
    for (const Case& c : cases) {
        log.clear();
        backend().on("POST", "/tool/gifts/{id}/claim", c.reply);
        model->claimGift(603, [this](bool success, std::optional<std::string> code) {
            log.push_back(success ? "claimed " + code.value_or("<none>") : "refused");
        });
        ASSERT_TRUE(waitForLog(4, 0.2));
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(backend().requests("POST", "/tool/gifts/{id}/claim").back().path, "/tool/gifts/603/claim");
    }
    EXPECT_TRUE(model->gifts.empty()) << "a claim changes no list";
}

TEST_F(ToolsViewModelTest, NothingRunsOnceTheViewModelIsGone) {
    auto reply = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/tool/gifts/{id}/claim", MockReply::envelope("QVCODE").heldUntil(reply));
    bool completed = false;
    model->claimGift(1, [&completed](bool, std::optional<std::string>) { completed = true; });
    // Delivers what the claim has queued so far, so that the clear below removes it and later
    // entries could only come from the reply.
    harness->drain();
    ASSERT_TRUE(backend().waitForRequests(1));
    log.clear();
    model.reset();
    reply->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    EXPECT_FALSE(completed);
    EXPECT_TRUE(log.empty());
}

} // namespace
