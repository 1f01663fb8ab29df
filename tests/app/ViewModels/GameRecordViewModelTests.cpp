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
    void SetUp() override
    {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        harness->backend();
        model = std::make_unique<GameRecordViewModel>();
        model->onLoading = [this](bool loading) { log.push_back(loading ? "loading" : "loaded"); };
        model->onSuccess = [this] { log.push_back("success " + std::to_string(model->totalGames())); };
        model->onError = [this](const NetworkError& error) { log.push_back("error " + error.errorDescription()); };
    }
    void TearDown() override
    {
        model.reset();
        harness.reset();
        testsupport::ScreenHarness::setBaseURLInjector(nullptr);
        NetworkService::setBaseURLOverride(std::nullopt);
    }
    void settle(double seconds = 0.5)
    {
        harness->waitUntil([] { return false; }, seconds);
        harness->drain();
    }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::unique_ptr<GameRecordViewModel> model;
    std::vector<std::string> log;
};

TEST_F(GameRecordViewModelTest, ASupersededLoadIsDroppedAndAFailureKeepsTheFigures)
{
    harness->backend().on("GET", "/user/games",
                          std::vector<MockReply>{MockReply::json(json::array({{{"id", 1}}})).withDelay(300),
                                                 MockReply::json(json::array({{{"id", 1}, {"rating", 4.5}}, {{"id", 2}}})),
                                                 MockReply::envelope(nullptr, 500, "维护中")});
    model->loadGameRecords();
    EXPECT_EQ(log, std::vector<std::string>{"loading"}) << "the start is told at once";
    model->loadGameRecords();
    settle(0.8);
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loading", "loaded", "success 2"}));
    EXPECT_DOUBLE_EQ(model->avgRating(), 2.25);

    log.clear();
    model->loadGameRecords();
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "error 维护中"}));
    EXPECT_EQ(model->totalGames(), 2);
    EXPECT_EQ(model->records().size(), 2u);
}

TEST_F(GameRecordViewModelTest, NothingIsToldOnceTheViewModelIsGone)
{
    harness->backend().on("GET", "/user/games", MockReply::json(json::array()).withDelay(100));
    model->loadGameRecords();
    log.clear();
    model.reset();
    settle();
    EXPECT_TRUE(log.empty());
}

} // namespace
