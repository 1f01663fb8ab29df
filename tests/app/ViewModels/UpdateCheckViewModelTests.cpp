/*
 * Checks when UpdateCheckViewModel reports a release, how many requests a check sends and how long
 * a running check keeps its model alive. The fixture points NetworkService at a mock back end
 * through an override that outlives a single test, so setting up and tearing down have to pair.
 * The `check` helper scripts a reply, runs the model until it is idle and hands back the versions
 * reported, which the first test compares. The second test drives the model directly, because it
 * has to let go of its own reference while the reply is pending.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/NetworkService.h"
#include "ViewModels/UpdateCheckViewModel.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/StateSnapshots.h"
#include "support/TempHome.h"

namespace {

using testsupport::MockReply;

class UpdateCheckViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The injector has to be in place before the harness is built, so that the harness can
        // hand its base URL to NetworkService.
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
    }
    void TearDown() override {
        // The harness goes first, while its injector is still set. Clearing the override last
        // leaves no mock address behind for later tests.
        harness.reset();
        testsupport::ScreenHarness::setBaseURLInjector(nullptr);
        NetworkService::setBaseURLOverride(std::nullopt);
    }

    // Runs one check against `reply` to its end, repeats of a failed read included (they wait on
    // the clock), and gives the versions reported (at most one). `sent` is how many requests the
    // one check sends: a second check while it runs sends none.
    std::vector<std::string> check(const MockReply& reply, const std::string& installed, std::size_t sent = 1) {
        harness->backend().on("GET", "/app/versions/latest", reply);
        auto model = std::make_shared<UpdateCheckViewModel>(installed);
        std::vector<std::string> reported;
        model->onUpdateAvailable = [&reported](const UpdateInfo& release) { reported.push_back(release.version); };
        // The harness keeps its requests across several calls within one test, so the new ones are
        // counted from here.
        const std::size_t before = harness->backend().requests("GET", "/app/versions/latest").size();
        model->check();
        model->check(); // ignored while the first runs
        EXPECT_TRUE(model->isChecking());
        EXPECT_TRUE(testsupport::waitThroughRetries(*harness, [&] { return !model->isChecking(); }))
            << "the check ends";
        // The callback holds a reference to the local `reported`, so callbacks still queued must
        // run before this function returns.
        harness->drain();
        const auto requests = harness->backend().requests("GET", "/app/versions/latest");
        EXPECT_EQ(requests.size(), before + sent);
        // The count above is a non-fatal check, so the list may be empty here, and `back()` would
        // then be undefined.
        if (requests.size() > before) {
            EXPECT_EQ(requests.back().queryValue("platform"), "ios");
        }
        return reported;
    }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
};

TEST_F(UpdateCheckViewModelTest, ReportsOnlyAReleaseNewerThanTheInstalledOne) {
    using Versions = std::vector<std::string>;
    EXPECT_EQ(check(MockReply::envelope({{"version", "1.3.0"}}), "1.2.9"), Versions{"1.3.0"});
    // Missing parts count as zero: "1.2" equals "1.2.0", and an equal version is not reported.
    EXPECT_EQ(check(MockReply::envelope({{"version", "1.2"}}), "1.2.0"), Versions{});
    // A server error is read again, as every failed read is, and still reports nothing.
    EXPECT_EQ(check(MockReply::json({{"code", 500}, {"msg", "x"}}, 500), "0.1", 1 + NetworkService::maxRetries), Versions{});
    // A successful reply without a version reports nothing and, unlike the server error, is not
    // read again: `sent` stays at 1.
    EXPECT_EQ(check(MockReply::envelope({{"code", "no version"}}), "0.1"), Versions{});
}

TEST_F(UpdateCheckViewModelTest, APendingCheckKeepsItsViewModelUntilTheReply) {
    harness->backend().on("GET", "/app/versions/latest", MockReply::envelope({{"version", "9.0"}}));
    std::vector<std::string> reported;
    std::weak_ptr<UpdateCheckViewModel> left;
    {
        auto model = std::make_shared<UpdateCheckViewModel>("1.0");
        model->onUpdateAvailable = [&reported](const UpdateInfo& release) { reported.push_back(release.version); };
        model->check();
        // A weak pointer watches the model without keeping it alive. Once the block ends, only the
        // running check can still own it.
        left = model;
    }
    EXPECT_FALSE(left.expired());
    harness->waitUntil([&] { return !reported.empty(); });
    harness->drain();
    EXPECT_EQ(reported, std::vector<std::string>{"9.0"});
    // With the reply delivered and the queue drained, nothing may hold the model any longer, or
    // each finished check would leak one.
    EXPECT_TRUE(left.expired());
}

} // namespace
