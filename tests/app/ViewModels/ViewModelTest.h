#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/Network/NetworkError.h"
#include "Services/NetworkService.h"
#include "platform/core/URLSessionDataTask.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace viewmodeltest {

using testsupport::MockReply;

// A view model of type Model beside a loopback back end the client talks to, on the manual clock,
// its four callbacks writing to one log: "loading", "loaded", "error <description>", "success",
// "update".
template <class Model>
class ViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        harness->backend();
        resetModel();
    }
    void TearDown() override
    {
        model.reset();
        harness.reset();
        testsupport::ScreenHarness::setBaseURLInjector(nullptr);
        NetworkService::setBaseURLOverride(std::nullopt);
    }

    // A fresh view model and an empty log.
    void resetModel()
    {
        log.clear();
        model = std::make_unique<Model>();
        model->onError = [this](const NetworkError& error) { log.push_back("error " + error.errorDescription()); };
        model->onLoading = [this](bool loading) { log.push_back(loading ? "loading" : "loaded"); };
        model->onSuccess = [this] { log.push_back("success"); };
        model->onUpdate = [this] { log.push_back("update"); };
    }

    testsupport::MockBackend& backend() { return harness->backend(); }
    // Runs the loop until the log holds `count` lines (replies come over loopback), then drains;
    // with `thenSettle`, lets whatever else is on its way arrive too, so that a line too many shows.
    bool waitForLog(std::size_t count, double thenSettle = 0)
    {
        const bool done = harness->waitUntil([&] { return log.size() >= count; });
        harness->drain();
        if (thenSettle > 0)
            settle(thenSettle);
        return done;
    }
    // Runs the loop for `seconds` and until the replies already on their way have arrived and been
    // handled. A view model hears only from the back end, and its delayed work runs on the manual
    // clock: once no request at all is on its way (none held either), nothing more can arrive, and
    // the rest of the `seconds` is not waited out.
    void settle(double seconds = 0.3)
    {
        const auto start = std::chrono::steady_clock::now();
        harness->waitUntil(
            [&] {
                return core::URLSessionDataTask::inFlightCount() == 0 ||
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds;
            },
            seconds);
        harness->waitForRepliesOnTheirWay();
    }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::unique_ptr<Model> model;
    std::vector<std::string> log;
};

} // namespace viewmodeltest
