#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/Network/NetworkError.h"
#include "Services/NetworkService.h"
#include "ViewModels/BaseViewModel.h"
#include "support/FeedSamples.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

// A view model of the feeds whose four callbacks write to one log, beside a loopback back end the
// client talks to, on the manual clock.
template <class Model>
class FeedViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        harness->backend();
        model = std::make_unique<Model>();
        model->onError = [this](const NetworkError& error) { log.push_back("error " + error.errorDescription()); };
        model->onLoading = [this](bool loading) { log.push_back(loading ? "loading" : "loaded"); };
        model->onSuccess = [this] { log.push_back("success"); };
        model->onUpdate = [this] { log.push_back("update"); };
    }
    void TearDown() override
    {
        model.reset();
        harness.reset();
        testsupport::ScreenHarness::setBaseURLInjector(nullptr);
        NetworkService::setBaseURLOverride(std::nullopt);
    }

    testsupport::MockBackend& backend() { return harness->backend(); }
    // Runs the loop until the log holds `count` lines (replies come over loopback), then drains.
    bool waitForLog(std::size_t count)
    {
        const bool done = harness->waitUntil([&] { return log.size() >= count; });
        harness->drain();
        return done;
    }
    // Lets replies already on their way arrive and be handled.
    void settle(double seconds = 0.3)
    {
        harness->waitUntil([] { return false; }, seconds);
        harness->drain();
    }
    // The "page" query item of each request for the posts, in order.
    std::vector<std::string> pagesAskedFor() const
    {
        std::vector<std::string> pages;
        for (const auto& request : harness->backend().requests("GET", "/content/posts"))
            pages.push_back(request.queryValue("page").value_or("?"));
        return pages;
    }
    std::vector<int64_t> postIds() const
    {
        std::vector<int64_t> ids;
        for (const auto& post : model->posts)
            ids.push_back(post.id);
        return ids;
    }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::unique_ptr<Model> model;
    std::vector<std::string> log;
};

// The ids first, first + 1, ..., first + count - 1.
inline std::vector<int64_t> idRange(int64_t first, int count)
{
    std::vector<int64_t> ids;
    for (int64_t id = first; id < first + count; ++id)
        ids.push_back(id);
    return ids;
}
