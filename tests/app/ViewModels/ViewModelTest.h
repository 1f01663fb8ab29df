#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/Network/NetworkError.h"
#include "Services/NetworkService.h"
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
    void SetUp() override {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        harness->backend();
        resetModel();
    }
    void TearDown() override {
        model.reset();
        harness.reset();
        testsupport::ScreenHarness::setBaseURLInjector(nullptr);
        NetworkService::setBaseURLOverride(std::nullopt);
    }

    // A fresh view model and an empty log.
    void resetModel() {
        log.clear();
        model = std::make_unique<Model>();
        model->onError = [this](const NetworkError& error) { log.push_back("error " + error.errorDescription()); };
        model->onLoading = [this](bool loading) { log.push_back(loading ? "loading" : "loaded"); };
        model->onSuccess = [this] { log.push_back("success"); };
        model->onUpdate = [this] { log.push_back("update"); };
    }

    testsupport::MockBackend& backend() { return harness->backend(); }
    // The pages asked for on `path` since its `since`-th request, in page order: "1,2,3" (a refresh
    // sends the pages it reads again at once, in no order the back end can tell).
    std::string pagesAskedSince(const std::string& path, std::size_t since) const {
        std::vector<int> pages;
        const std::vector<testsupport::RecordedRequest> requests = harness->backend().requests("GET", path);
        for (std::size_t index = since; index < requests.size(); ++index)
            pages.push_back(std::stoi(requests[index].queryValue("page").value_or("0")));
        std::ranges::sort(pages);
        std::string text;
        for (const int page : pages) text += (text.empty() ? "" : ",") + std::to_string(page);
        return text;
    }
    // Runs the loop until the log holds `count` lines (replies come over loopback), then drains;
    // with `thenSettle`, lets whatever else is on its way arrive too, so that a line too many shows.
    bool waitForLog(std::size_t count, double thenSettle = 0) {
        const bool done = harness->waitUntil([&] { return log.size() >= count; });
        harness->drain();
        if (thenSettle > 0) settle(thenSettle);
        return done;
    }
    // Runs the loop until every reply on its way has arrived and been handled (one behind a closed
    // gate excepted): a view model hears only from the back end, and its delayed work runs on the
    // manual clock, so nothing more can come then. The argument is no longer read: no stretch of
    // time is waited out.
    void settle(double = 0) { EXPECT_TRUE(harness->waitUntilQuiet()); }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::unique_ptr<Model> model;
    std::vector<std::string> log;
};

} // namespace viewmodeltest
