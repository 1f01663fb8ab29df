/*
 * Drives the AI tools view model against a mock back end and checks what it asks for, what it
 * keeps and what it reports. A test sets up replies, calls the model, waits until enough entries
 * are in the log, then compares the log, the last request and the model's fields. The log holds
 * the model's callbacks in the order they came, and some tests write their completions into it
 * too. Where the order of answers matters, a gate holds one back until the test lets it through.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ViewModelTest.h"
#include "ViewModels/AIToolsViewModel.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

using Strings = std::vector<std::string>;

constexpr const char* usagePath = "/ai-tools/usage-records";

// Ids run on from `first`, so a test can tell from the ids in the list which reply its rows came
// from.
json usageRecords(int64_t first, int count) {
    json list = json::array();
    for (int64_t id = first; id < first + count; ++id)
        list.push_back({{"id", id}, {"user_id", 10001}, {"tool_type", "copywriting"}, {"cost_points", 0}});
    return list;
}

json copywriting(int64_t id, const std::string& content) {
    return {{"id", id}, {"content", content}, {"cost_points", 0}};
}

// Adds to the shared fixture a way to release a held answer and a way to read the list as ids.
class AIToolsViewModelTest : public viewmodeltest::ViewModelTest<AIToolsViewModel> {
protected:
    // Opens `gate` and waits until the answer it held has come and been handled.
    bool letThrough(testsupport::MockGate& gate) {
        gate.open();
        // Both waits are needed: an answer that is no longer held may still be on its way to the
        // model. Tests that expect a late answer to be dropped would pass for nothing if they
        // looked before it had been handled. Only the harness is used here, so this also works
        // once the model is gone.
        return harness->waitUntil([&] { return harness->backend().heldReplyCount() == 0; }) &&
               harness->waitForRepliesOnTheirWay();
    }
    std::vector<int64_t> recordIds() const {
        std::vector<int64_t> ids;
        for (const AIToolUsageRecordItem& record : model->usageRecords) ids.push_back(record.id);
        return ids;
    }
};

TEST_F(AIToolsViewModelTest, UsageRecordsPageOnWhileAPageComesBackFull) {
    struct Step {
        const char* name;
        int count; // records in the reply
        int askedPage;
        int pageAfter;
        bool hasMoreAfter;
        std::size_t rowsAfter;
    };
    // A page is full at 20 records, and a shorter one ends paging. page() is the page to ask for
    // next, so it is one ahead of the page just asked for.
    const Step steps[] = {
        {"a full page", 20, 1, 2, true, 20},
        {"another full page appends", 20, 2, 3, true, 40},
        {"19 ends paging, the page still moves on", 19, 3, 4, false, 59},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The first id depends on the page, 1100 for page 1 and 1200 for page 2, so no two pages
        // share a record.
        backend().on("GET", usagePath, MockReply::envelope(usageRecords(1000 + step.askedPage * 100, step.count)));
        // waitForLog counts what is in the log, so entries of the step before would end the wait
        // too early.
        log.clear();
        model->loadUsageRecords();
        ASSERT_TRUE(waitForLog(4, 0.2));
        EXPECT_EQ(log, (Strings{"loading", "loaded", "success", "update"}));
        const auto sent = backend().requests("GET", usagePath).back();
        EXPECT_EQ(sent.queryValue("page"), std::to_string(step.askedPage));
        EXPECT_EQ(sent.queryValue("page_size"), "20");
        EXPECT_FALSE(sent.queryValue("tool_type")) << "no tool type is named";
        EXPECT_EQ(model->page(), step.pageAfter);
        EXPECT_EQ(model->hasMoreData, step.hasMoreAfter);
        EXPECT_EQ(model->usageRecords.size(), step.rowsAfter);
    }

    // An empty page ends paging too.
    resetModel();
    backend().on("GET", usagePath, MockReply::envelope(json::array()));
    model->loadUsageRecords();
    ASSERT_TRUE(waitForLog(4));
    EXPECT_FALSE(model->hasMoreData);
    // The page moves on even for an empty reply, so the end of the list shows in hasMoreData and
    // not in the page.
    EXPECT_EQ(model->page(), 2);
}

TEST_F(AIToolsViewModelTest, ARefreshEmptiesTheListAndAFailedOneLeavesItEmptyAtPageOne) {
    backend().on("GET", usagePath, MockReply::envelope(usageRecords(1, 20)));
    model->loadUsageRecords();
    ASSERT_TRUE(waitForLog(4));
    ASSERT_EQ(model->page(), 2);

    // The second round starts from a list that has already failed to refresh, and has to ask for
    // page 1 again.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("failed refresh " + std::to_string(attempt));
        backend().on("GET", usagePath, MockReply::envelope(nullptr, 500, "服务繁忙", 400));
        log.clear();
        model->loadUsageRecords(true);
        // Read before any wait, so the list has to be emptied within the call itself and not when
        // the answer comes.
        EXPECT_TRUE(model->usageRecords.empty()) << "a refresh empties the list at once";
        ASSERT_TRUE(waitForLog(3, 0.2));
        // A failure reports the back end's message and no update, which is why three entries are
        // awaited here and four after a success.
        EXPECT_EQ(log, (Strings{"loading", "loaded", "error 服务繁忙"}));
        EXPECT_TRUE(model->usageRecords.empty());
        EXPECT_EQ(model->page(), 1);
        // A failed load says nothing about where the list ends, so paging stays open.
        EXPECT_TRUE(model->hasMoreData);
        EXPECT_EQ(backend().requests("GET", usagePath).back().queryValue("page"), "1");
    }

    backend().on("GET", usagePath, MockReply::envelope(usageRecords(500, 3)));
    log.clear();
    model->loadUsageRecords(true);
    ASSERT_TRUE(waitForLog(4));
    // None of the first 20 ids come back: the refresh replaces the list and does not append to it.
    EXPECT_EQ(recordIds(), (std::vector<int64_t>{500, 501, 502}));
}

TEST_F(AIToolsViewModelTest, OnePageIsOutAtATimeAndARefreshDropsTheReplyItSuperseded) {
    // The first page's answer is held until the refresh's answer has landed.
    auto firstPage = std::make_shared<testsupport::MockGate>();
    // The replies are handed out in order, so the held one goes to the first page and the other to
    // the refresh.
    backend().on("GET", usagePath,
                 std::vector<MockReply>{MockReply(MockReply::envelope(usageRecords(1, 20))).heldUntil(firstPage),
                                        MockReply::envelope(usageRecords(900, 2))});
    model->loadUsageRecords();
    // The first request has to arrive before the refresh is sent, or the refresh could be given
    // the held reply.
    ASSERT_TRUE(backend().waitForRequests(1));
    // Asked for while a page is still out, so it sends nothing. A refresh in the same position,
    // below, does go out.
    model->loadUsageRecords();
    EXPECT_TRUE(model->isLoadingUsageRecords());
    model->loadUsageRecords(true);
    ASSERT_TRUE(waitForLog(4));
    EXPECT_EQ(recordIds(), (std::vector<int64_t>{900, 901}));
    ASSERT_TRUE(letThrough(*firstPage)) << "the held answer came and was handled";
    // The two requests are the first page and the refresh.
    EXPECT_EQ(backend().requests("GET", usagePath).size(), 2u) << "the second next page was not asked for";
    // Had the late answer been taken, its ids 1 to 20 would show up here.
    EXPECT_EQ(recordIds(), (std::vector<int64_t>{900, 901})) << "the slow first page was dropped";
}

TEST_F(AIToolsViewModelTest, CostTextByCostType) {
    struct Case {
        const char* costType;
        int64_t costValue;
        const char* text;
    };
    // The type is matched exactly, so "Points" with a capital is unknown. A free tool ignores its
    // value, while points are shown even at 0.
    const Case cases[] = {
        {"free", 0, "免费"},   {"free", 30, "免费"},   {"points", 10, "10积分"}, {"points", 0, "0积分"},
        {"vip", 0, "VIP专属"}, {"Points", 10, "未知"}, {"", 0, "未知"},          {"coins", 5, "未知"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.costType) + " " + std::to_string(c.costValue));
        AIToolItem tool;
        tool.costType = c.costType;
        tool.costValue = c.costValue;
        EXPECT_EQ(AIToolsViewModel::toolCostText(tool), c.text);
    }
}

TEST_F(AIToolsViewModelTest, AvailabilityIsTheToolsOwnAndSelectingATellsTheScreen) {
    backend().on("GET", "/ai-tools/status", MockReply::envelope({{"tool_type", "image_gen"}, {"is_available", true}}));
    model->loadToolStatus("image_gen");
    ASSERT_TRUE(waitForLog(1));
    AIToolItem tool;
    tool.type = "image_gen";
    tool.isAvailable = false;
    // The status just read says the tool is available and the tool itself says it is not; the
    // answer is taken from the tool.
    EXPECT_FALSE(AIToolsViewModel::isToolAvailable(tool)) << "the status read plays no part";

    // Clears the update that the status read left, so the one awaited next can only come from
    // selecting the tool.
    log.clear();
    model->selectTool(tool);
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log, Strings{"update"});
    ASSERT_TRUE(model->currentTool);
    EXPECT_EQ(model->currentTool->type, "image_gen");
}

TEST_F(AIToolsViewModelTest, AStatusReadAgainReplacesItsEntry) {
    // Both replies name the same tool type, the key of toolStatus, so the queue count of 7 has to
    // replace the 3 in a single entry.
    backend().on("GET", "/ai-tools/status",
                 std::vector<MockReply>{MockReply::envelope({{"tool_type", "image_gen"}, {"queue_count", 3}}),
                                        MockReply::envelope({{"tool_type", "image_gen"}, {"queue_count", 7}})});
    model->loadToolStatus("image_gen");
    ASSERT_TRUE(waitForLog(1));
    model->loadToolStatus("image_gen");
    // The log was not cleared after the first read, so two entries means one for each.
    ASSERT_TRUE(waitForLog(2, 0.2));
    EXPECT_EQ(log, (Strings{"update", "update"})) << "no loading flag for a status";
    ASSERT_EQ(model->toolStatus.size(), 1u);
    EXPECT_EQ(model->toolStatus.at("image_gen").queueCount, 7);
    EXPECT_EQ(backend().requests("GET", "/ai-tools/status").back().queryValue("tool_type"), "image_gen");
}

TEST_F(AIToolsViewModelTest, AGenerationCompletesBeforeTheCallbacksAndAFailureKeepsTheLastResult) {
    const char* path = "/ai-tools/copywriting/generate";
    // Writing into the same log as the callbacks shows the order between them: the completion
    // falls after "loading" and before "loaded".
    auto completion = [this](bool success) { log.push_back(success ? "completion yes" : "completion no"); };

    backend().on("POST", path, MockReply::envelope(copywriting(1, "第一篇")));
    model->generateCopywriting("guide", {"上分"}, std::nullopt, std::nullopt, completion);
    ASSERT_TRUE(waitForLog(5));
    EXPECT_EQ(log, (Strings{"loading", "completion yes", "loaded", "success", "update"}));
    // Options that were not given are left out of the body, not sent as null. The later request,
    // with a style and a length, carries both.
    EXPECT_EQ(backend().requests("POST", path).back().json(), (json{{"type", "guide"}, {"keywords", {"上分"}}}));
    ASSERT_TRUE(model->copywritingResult);

    backend().on("POST", path, MockReply::envelope(nullptr, 500, "生成失败了", 400));
    log.clear();
    model->generateCopywriting("guide", {"上分"}, "幽默", 200, completion);
    ASSERT_TRUE(waitForLog(4, 0.2));
    EXPECT_EQ(log, (Strings{"loading", "completion no", "loaded", "error 生成失败了"}));
    EXPECT_EQ(backend().requests("POST", path).back().json(),
              (json{{"type", "guide"}, {"keywords", {"上分"}}, {"style", "幽默"}, {"length", 200}}));
    ASSERT_TRUE(model->copywritingResult);
    // The second request failed, so the text of the first is still there, and the failure is told
    // only by the completion and the error.
    EXPECT_EQ(model->copywritingResult->content, "第一篇") << "the last result stays";
}

// A generation answers for the latest request of its kind: the reply of an earlier one that comes
// last does not take the later one's place.
TEST_F(AIToolsViewModelTest, ALaterRequestOfAKindSupersedesAnEarlierOne) {
    const char* path = "/ai-tools/copywriting/generate";
    auto first = std::make_shared<testsupport::MockGate>();
    // The reply is chosen by the keywords in the request and not by order of arrival, so each
    // request is sure to get its own.
    backend().on("POST", path, [first](const testsupport::RecordedRequest& request) {
        // In braces, a single string makes a JSON array of one element, which is the form the
        // keywords are sent in.
        const bool earlier = request.json()["keywords"] == json{"上分"};
        MockReply reply = MockReply::envelope(copywriting(earlier ? 1 : 2, earlier ? "旧的" : "新的"));
        return earlier ? reply.heldUntil(first) : reply;
    });
    Strings completions;
    auto completion = [&](bool success) { completions.push_back(success ? "yes" : "no"); };
    model->generateCopywriting("guide", {"上分"}, std::nullopt, std::nullopt, completion);
    // Once a reply is held, the earlier request has arrived and been answered, so the next one is
    // certainly the later.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 1; }));
    model->generateCopywriting("guide", {"团战"}, std::nullopt, std::nullopt, completion);
    ASSERT_TRUE(harness->waitUntil([&] { return model->copywritingResult.has_value(); }));
    ASSERT_TRUE(letThrough(*first));
    ASSERT_TRUE(model->copywritingResult);
    EXPECT_EQ(model->copywritingResult->content, "新的");
    // The completion of the earlier request is not called at all, not even with false.
    EXPECT_EQ(completions, Strings{"yes"}) << "the superseded request's reply is dropped";

    auto earlierList = std::make_shared<testsupport::MockGate>();
    // The catalogue follows the same rule. With an empty earlier answer, a wrong replacement would
    // show as the size falling from 1 to 0.
    backend().on("GET", "/ai-tools/list",
                 std::vector<MockReply>{MockReply(MockReply::envelope(json::array())).heldUntil(earlierList),
                                        MockReply::envelope(json::array({{{"id", 9}, {"type", "image_gen"}}}))});
    model->loadTools();
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 1; }));
    model->loadTools();
    ASSERT_TRUE(harness->waitUntil([&] { return model->tools.size() == 1; }));
    ASSERT_TRUE(letThrough(*earlierList));
    EXPECT_EQ(model->tools.size(), 1u) << "the earlier, empty catalogue does not replace the later";
}

TEST_F(AIToolsViewModelTest, EachGeneratorKeepsItsOwnResult) {
    backend().on("POST", "/ai-tools/image/generate",
                 MockReply::envelope({{"id", 2}, {"image_url", "http://127.0.0.1/x.png"}, {"cost_points", 20}}));
    backend().on("POST", "/ai-tools/strategy/generate",
                 MockReply::envelope({{"id", 3}, {"title", "攻略"}, {"content", "先熟悉地图"}, {"cost_points", 10}}));
    backend().on("POST", "/ai-tools/data-analysis/analyze",
                 MockReply::envelope({{"id", 4},
                                      {"summary", "胜率上升"},
                                      {"insights", {"残局出色"}},
                                      {"recommendations", {"多练道具"}},
                                      {"cost_points", 0}}));
    backend().on("POST", "/ai-tools/companion/session/create",
                 MockReply::envelope({{"id", 77}, {"user_id", 10001}, {"companion_type", "coach"}}));
    // Four generators are started without waiting between them, and all four have to succeed. If a
    // request superseded those of other kinds, and not only its own, the count would stop short of
    // 4 and the wait would fail.
    int succeeded = 0;
    auto count = [&](bool success) { succeeded += success ? 1 : 0; };
    model->generateImage("星空", std::nullopt, "1024x1024", count);
    model->generateStrategy(5, "beginner", count);
    model->analyzeData("win_rate", std::nullopt, count);
    model->startCompanionSession("coach", count);
    ASSERT_TRUE(harness->waitUntil([&] { return succeeded == 4; }));
    EXPECT_TRUE(model->imageGenResult);
    ASSERT_TRUE(model->strategyResult);
    EXPECT_EQ(model->strategyResult->content, "先熟悉地图");
    EXPECT_TRUE(model->dataAnalysisResult);
    ASSERT_TRUE(model->companionSession);
    EXPECT_EQ(model->companionSession->id, 77);
    EXPECT_EQ(backend().requests("POST", "/ai-tools/image/generate").back().json(),
              (json{{"prompt", "星空"}, {"size", "1024x1024"}}));
    EXPECT_EQ(backend().requests("POST", "/ai-tools/strategy/generate").back().json(),
              (json{{"game_id", 5}, {"type", "beginner"}}));
    // The second argument was not given, so the data type is the only key in the body.
    EXPECT_EQ(backend().requests("POST", "/ai-tools/data-analysis/analyze").back().json(),
              (json{{"data_type", "win_rate"}}));
}

TEST_F(AIToolsViewModelTest, EndingASessionClearsItOnlyWhenTheBackEndSaysItEnded) {
    backend().on("POST", "/ai-tools/companion/session/create",
                 MockReply::envelope({{"id", 77}, {"user_id", 10001}, {"companion_type", "coach"}}));
    model->startCompanionSession("coach");
    ASSERT_TRUE(waitForLog(4));
    ASSERT_TRUE(model->companionSession);
    auto completion = [this](bool ended) { log.push_back(ended ? "completion yes" : "completion no"); };

    // The session's id is part of the path, so this reply is reached only if the model puts 77
    // there.
    backend().on("POST", "/ai-tools/companion/session/77/end", MockReply::envelope(nullptr, 400, "会话已结束", 400));
    log.clear();
    model->endCompanionSession(77, completion);
    ASSERT_TRUE(waitForLog(2, 0.2));
    EXPECT_EQ(log, (Strings{"completion no", "error 会话已结束"})) << "no loading flag for an end";
    EXPECT_TRUE(model->companionSession) << "answered no: the session stays";

    // The answer carries no data: success alone is enough to clear the session.
    backend().on("POST", "/ai-tools/companion/session/77/end", MockReply::envelope(nullptr));
    log.clear();
    model->endCompanionSession(77, completion);
    ASSERT_TRUE(waitForLog(2, 0.2));
    // The completion comes before the update here as well, as it came before the error above.
    EXPECT_EQ(log, (Strings{"completion yes", "update"}));
    EXPECT_FALSE(model->companionSession);
}

TEST_F(AIToolsViewModelTest, AReplyAfterTheViewModelWentCallsNothing) {
    auto answer = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/ai-tools/copywriting/generate",
                 MockReply(MockReply::envelope(copywriting(1, "迟到的"))).heldUntil(answer));
    bool completed = false;
    model->generateCopywriting("guide", {"上分"}, std::nullopt, std::nullopt, [&](bool) { completed = true; });
    // The request has to be out before the model goes, or no answer would be left to arrive late.
    ASSERT_TRUE(backend().waitForRequests(1));
    // Destroys the view model while its request is still unanswered.
    model.reset();
    ASSERT_TRUE(letThrough(*answer)) << "the held answer came and was handled";
    EXPECT_FALSE(completed);
    // "loading" may or may not have been reported before the model went, so both are accepted, but
    // no entry may follow it.
    EXPECT_TRUE(log.empty() || log == Strings{"loading"}) << "nothing after the view model went";
}

} // namespace
