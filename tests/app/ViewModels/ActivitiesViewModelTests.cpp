/*
 * Drives the activities view model against a mock back end to check paging, refresh, joining and
 * status texts. A test sets the reply for a path, calls the model, waits until the shared log
 * holds the expected number of callback entries, then compares the log, the recorded requests and
 * the model's public state. The reply has to be set before the model is called, and the log
 * emptied before a step whose entries are compared as a whole.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "ViewModels/ActivitiesViewModel.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

using Strings = std::vector<std::string>;

constexpr const char* activitiesPath = "/activity/list";

// Ids run from `first` to `first + count - 1`, so `activityPage(21, 20)` holds 21 to 40 and shares
// nothing with `activityPage(1, 20)`. A count of 0 gives an empty array, not null.
json activityPage(int64_t first, int count) {
    json list = json::array();
    for (int64_t id = first; id < first + count; ++id)
        list.push_back({{"id", id}, {"title", "活动" + std::to_string(id)}, {"status", 1}, {"is_joined", false}});
    return list;
}

std::vector<int64_t> activityIdRange(int64_t first, int count) {
    std::vector<int64_t> ids;
    for (int64_t id = first; id < first + count; ++id) ids.push_back(id);
    return ids;
}

class ActivitiesViewModelTest : public viewmodeltest::ViewModelTest<ActivitiesViewModel> {
protected:
    // Keeps list order and repeats, so comparing with `activityIdRange` also catches a reordered
    // or doubled row.
    std::vector<int64_t> activityIds() const {
        std::vector<int64_t> ids;
        for (const auto& activity : model->activities) ids.push_back(activity.id);
        return ids;
    }
    // Runs one successful load and checks its full callback sequence. The ASSERT returns from this
    // helper alone, so a calling test still goes on after a timeout. The four entries stay in the
    // log afterwards; a test that then calls the model directly clears them first.
    void load(bool refresh, const MockReply& reply) {
        log.clear();
        backend().on("GET", activitiesPath, reply);
        model->loadActivities(refresh);
        ASSERT_TRUE(waitForLog(4));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
    }
    testsupport::MockBackend& backend() const { return harness->backend(); }
};

TEST_F(ActivitiesViewModelTest, PagesAppendUntilAShortOneAndAskEvenWithoutMore) {
    EXPECT_TRUE(model->activities.empty());
    EXPECT_EQ(model->currentPage, 1);
    EXPECT_TRUE(model->hasMoreData);
    struct Step {
        const char* name;
        bool refresh;
        int count;
        // Pages requested during this step, comma-separated in the form `pagesAskedSince` returns.
        const char* pageAskedFor;
        // Length of the whole list after the step, not of the page just read.
        std::size_t rows;
        int64_t currentPage;
        bool hasMoreData;
    };
    // The steps share one model and build on each other: 20, then 20 + 21 = 41, then 41 + 19 = 60
    // rows. A page of 20 or more leaves `hasMoreData` true, and 19 or 0 makes it false.
    // `currentPage` is the next page to ask for and moves on even after an empty page. The refresh
    // gets the same 20 ids four times and ends with 20 rows, so repeated ids are kept once.
    const Step steps[] = {
        {"20 is full", false, 20, "1", 20, 2, true},
        {"more than 20 is full", false, 21, "2", 41, 3, true},
        {"19 ends paging", false, 19, "3", 60, 4, false},
        {"asked again with no more: an empty page", false, 0, "4", 60, 5, false},
        // Every page read so far is read again; the back end answers each with the same entries.
        {"a refresh replaces the list", true, 20, "1,2,3,4", 20, 5, true},
    };
    // Moves on by each step's count so that appended pages bring new ids: the steps start at 1,
    // 21, 42, 61 and 61.
    int64_t nextId = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The back end keeps requests from earlier steps, so this count marks where the current
        // step's requests begin.
        const std::size_t sent = backend().requests("GET", activitiesPath).size();
        load(step.refresh, MockReply::envelope(activityPage(nextId, step.count)));
        nextId += step.count;
        EXPECT_EQ(pagesAskedSince(activitiesPath, sent), step.pageAskedFor);
        const auto request = backend().requests("GET", activitiesPath).back();
        EXPECT_EQ(request.queryValue("page_size"), "20");
        EXPECT_EQ(request.queryValue("type"), std::nullopt);
        EXPECT_EQ(model->activities.size(), step.rows);
        EXPECT_EQ(model->currentPage, step.currentPage);
        EXPECT_EQ(model->hasMoreData, step.hasMoreData);
    }
}

TEST_F(ActivitiesViewModelTest, AFailedRefreshKeepsTheListAndOverlapsLandOnce) {
    load(false, MockReply::envelope(activityPage(1, 20)));
    load(false, MockReply::envelope(activityPage(21, 20)));

    log.clear();
    backend().on("GET", activitiesPath, MockReply::envelope(nullptr, 500, "服务器维护中"));
    const std::size_t before = backend().requests("GET", activitiesPath).size();
    model->loadActivities(true);
    ASSERT_TRUE(waitForLog(3, 0.2));
    EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务器维护中"}));
    // The error can be logged before the request for the second page is recorded, so the count is
    // waited for, not read at once.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().requests("GET", activitiesPath).size() == before + 2; }));
    EXPECT_EQ(pagesAskedSince(activitiesPath, before), "1,2") << "the pages shown, read again";
    EXPECT_EQ(activityIds(), activityIdRange(1, 40)) << "the old list stays";
    EXPECT_EQ(model->currentPage, 3) << "and so does where paging stands";
    EXPECT_TRUE(model->hasMoreData);

    // A next page while one is out sends nothing; a refresh supersedes it.
    const std::size_t sent = backend().requests("GET", activitiesPath).size();
    // Holds back the next page's reply until `open()`, which lets the test fix the order in which
    // the replies arrive. Its ids start at 500, so they would stand out if they reached the list.
    auto nextPage = std::make_shared<testsupport::MockGate>();
    backend().on("GET", activitiesPath, MockReply(MockReply::envelope(activityPage(500, 20))).heldUntil(nextPage));
    log.clear();
    model->loadActivities();
    model->loadActivities();
    // The held request has to arrive before the reply for this path is replaced below; otherwise
    // it could be answered with the three-row page and nothing would be held. The count of one
    // also shows that the second call sent nothing.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().requests("GET", activitiesPath).size() == sent + 1; }));
    backend().on("GET", activitiesPath, MockReply::envelope(activityPage(1, 3)));
    model->loadActivities(true);
    // Two "loading" entries, one for the next page and one for the refresh, then a single
    // "loaded", "success" and "update". The ignored call and the superseded page add none.
    ASSERT_TRUE(waitForLog(5));
    // The superseded page answers last.
    nextPage->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->drain();
    EXPECT_EQ(backend().requests("GET", activitiesPath).size(), sent + 3) << "the next page, then pages 1 and 2";
    EXPECT_EQ(log, (Strings{"loading", "loading", "loaded", "success", "update"}));
    EXPECT_EQ(activityIds(), activityIdRange(1, 3)) << "the superseded page is dropped";
    // Pages 1 and 2 were read again, so paging still stands at 3. Both answered with the same
    // three ids, and three rows are fewer than a full page, hence no more data.
    EXPECT_EQ(model->currentPage, 3);
    EXPECT_FALSE(model->hasMoreData);
}

TEST_F(ActivitiesViewModelTest, JoiningAnswersAndChangesNothingHere) {
    load(false, MockReply::envelope(activityPage(1, 1)));
    const ActivityItem activity = model->activities.front();
    struct Case {
        const char* name;
        MockReply reply;
        bool withCompletion;
        Strings log;
    };
    // The completion runs before the error callback, and a refusal is reported even without a
    // completion. None of the cases logs "loading", "success" or "update".
    const Case cases[] = {
        {"accepted", MockReply::envelope(nullptr), true, {"answer yes"}},
        {"refused", MockReply::envelope(nullptr, 400, "活动已满员"), true, {"answer no", "error 活动已满员"}},
        {"refused, no completion", MockReply::envelope(nullptr, 400, "活动已满员"), false, {"error 活动已满员"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        backend().on("POST", "/activity/1/join", c.reply);
        std::function<void(bool)> completion;
        // Without this assignment `completion` stays an empty `std::function`, which the model has
        // to cope with.
        if (c.withCompletion) completion = [this](bool joined) { log.push_back(joined ? "answer yes" : "answer no"); };
        model->joinActivity(activity, completion);
        ASSERT_TRUE(waitForLog(c.log.size(), 0.2));
        EXPECT_EQ(log, c.log);
        EXPECT_FALSE(model->activities.front().isJoined);
    }
}

TEST_F(ActivitiesViewModelTest, StatusTexts) {
    struct Case {
        std::optional<int64_t> status;
        const char* text;
    };
    // Codes 0 to 2 have their own text; a code outside that range and a missing status share the
    // fallback.
    const Case cases[] = {{0, "未开始"}, {1, "进行中"}, {2, "已结束"},
                          {3, "未知"},   {-1, "未知"},  {std::nullopt, "未知"}};
    for (const Case& c : cases) {
        ActivityItem activity;
        activity.status = c.status;
        // 999 merely labels the missing status in a failure message.
        EXPECT_EQ(model->statusText(activity), c.text) << c.status.value_or(999);
    }
}

} // namespace
