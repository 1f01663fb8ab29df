/*
 * Drives a game record model against a mock backend and reads its callbacks back from a log of
 * strings. The fixture points the network service at the mock before the model exists and undoes
 * that after the model has gone. Gates hold chosen replies, so a test decides in which order they
 * land.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Services/Network/NetworkError.h"
#include "ViewModels/GameRecordViewModel.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"
#include "Services/NetworkService.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

class GameRecordViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        // The returned backend is not used here; asking for it before the model is built means it
        // exists by the time a request can go out.
        harness->backend();
        model = std::make_unique<GameRecordViewModel>();
        model->onLoading = [this](bool loading) { log.push_back(loading ? "loading" : "loaded"); };
        // The count is read when the callback fires, so "success 2" also shows that the records
        // were stored before success was told.
        model->onSuccess = [this] { log.push_back("success " + std::to_string(model->totalGames())); };
        model->onError = [this](const NetworkError& error) { log.push_back("error " + error.errorDescription()); };
    }
    void TearDown() override {
        // The model goes first because its callbacks write to this fixture and its requests rely
        // on the harness.
        model.reset();
        harness.reset();
        testsupport::ScreenHarness::setBaseURLInjector(nullptr);
        NetworkService::setBaseURLOverride(std::nullopt);
    }
    // Lets every reply on its way arrive and be handled (a gated one excepted).
    void settle() { EXPECT_TRUE(harness->waitUntilQuiet()); }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::unique_ptr<GameRecordViewModel> model;
    std::vector<std::string> log;
};

TEST_F(GameRecordViewModelTest, ASupersededLoadIsDroppedAndAFailureKeepsTheFigures) {
    auto first = std::make_shared<testsupport::MockGate>();
    harness->backend().on(
        "GET", "/user/games",
        std::vector<MockReply>{MockReply::json(json::array({{{"id", 1}}})).heldUntil(first),
                               MockReply::json(json::array({{{"id", 1}, {"rating", 4.5}}, {{"id", 2}}})),
                               MockReply::envelope(nullptr, 500, "维护中")});
    model->loadGameRecords();
    EXPECT_EQ(log, std::vector<std::string>{"loading"}) << "the start is told at once";
    // The first load must have taken the held reply before the second starts, or the two could
    // swap replies.
    ASSERT_TRUE(harness->backend().waitForHeldReplies(1));
    model->loadGameRecords();
    settle();
    // Two "loading" but one "loaded": the superseded load does not tell its end.
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loading", "loaded", "success 2"}));
    // The superseded load answers last.
    first->open();
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loading", "loaded", "success 2"}));
    // The game without a rating is left out of the mean, not counted as 0.
    EXPECT_EQ(model->avgRating(), 4.5);

    log.clear();
    model->loadGameRecords();
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "error 维护中"}));
    EXPECT_EQ(model->totalGames(), 2);
    EXPECT_EQ(model->records().size(), 2u);
}

TEST_F(GameRecordViewModelTest, NothingIsToldOnceTheViewModelIsGone) {
    auto answer = std::make_shared<testsupport::MockGate>();
    harness->backend().on("GET", "/user/games", MockReply::json(json::array()).heldUntil(answer));
    model->loadGameRecords();
    // Drops the "loading" told by the call, so that whatever the log holds at the end came after
    // it.
    log.clear();
    ASSERT_TRUE(harness->backend().waitForHeldReplies(1));
    model.reset();
    answer->open();
    settle();
    EXPECT_TRUE(log.empty());
}

} // namespace
