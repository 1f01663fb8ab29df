/*
 * Runs the generic AI tool screens against a mock back end: type a text, tap the action, then
 * check the posted body, the text written to the output and the busy state. A table of runners
 * drives the shared tests in loops, so two kinds of screen are held to the same behaviour, and a
 * derived fixture covers the run history of one tool. Replies are registered before the step that
 * asks for them, and held ones are released through a gate. Request counts are totals, so loops
 * that count from zero clear the log after each runner.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AIToolScreenTest.h"
#include "Views/AITools/AIToolDetailViewController.h"
#include "Views/AITools/AIToolSelectorViewController.h"
#include "Views/AITools/AIToolWorkbenchViewController.h"
#include "Views/AITools/AIToolsViewController.h"
#include "Views/AITools/AiToolDetailViewController.h"
#include "Views/AITools/AiToolsHomeViewController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// One runner opened for one tool: where it posts, the key of its answer's extra field, the
// failure prefix and its ids of input and output.
struct RunnerCase {
    const char* name;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* title;
    const char* path;
    json body; // for the input "夏日赛事"
    // The message follows directly: "错误: " and "服务繁忙" read as "错误: 服务繁忙" in the output, so the
    // colon and the space belong to the prefix.
    const char* failurePrefix;
    const char* action;
    const char* input;
    const char* output;
    bool hasHistory;
};

// index counts from 0 in the selector's catalogue: 7 has to be the entry sent as seo and 10 the
// one sent as code, so reordering the catalogue breaks those rows.
std::shared_ptr<ui::ViewController> workbenchFor(std::size_t index) {
    return std::make_shared<AIToolWorkbenchViewController>(AIToolSelectorViewController::catalogue()[index]);
}

// index counts from 0 while the ids in the paths count from 1: position 0 posts to
// /ai/tools/1/process and position 10 to /ai/tools/11/process.
std::shared_ptr<ui::ViewController> runnerFor(std::size_t index) {
    return std::make_shared<AiToolDetailViewController>(AiToolsHomeViewController::catalogue()[index]);
}

// Built once, on the first call, and shared by reference afterwards. The order matters: the
// history tests take position 2 for tool 1, and the snapshot names of the long-answer test line up
// with the rows by position. A new row belongs at the end, with an entry added to that array.
const std::vector<RunnerCase>& runners() {
    static const std::vector<RunnerCase> all{
        {"workbench seo",
         [] { return workbenchFor(7); },
         "SEO优化",
         "/ai/generate",
         {{"tool_id", "seo"}, {"input", "夏日赛事"}},
         "生成失败: ",
         "生成",
         "aiWorkbench.input",
         "aiWorkbench.output",
         false},
        {"workbench code",
         [] { return workbenchFor(10); },
         "代码助手",
         "/ai/generate",
         {{"tool_id", "code"}, {"input", "夏日赛事"}},
         "生成失败: ",
         "生成",
         "aiWorkbench.input",
         "aiWorkbench.output",
         false},
        {"runner 1",
         [] { return runnerFor(0); },
         "AI 翻译",
         "/ai/tools/1/process",
         {{"input", "夏日赛事"}},
         "错误: ",
         "提交",
         "aiToolDetail.input",
         "aiToolDetail.output",
         true},
        {"runner 11",
         [] { return runnerFor(10); },
         "AI 游戏助手",
         "/ai/tools/11/process",
         {{"input", "夏日赛事"}},
         "错误: ",
         "提交",
         "aiToolDetail.input",
         "aiToolDetail.output",
         true},
    };
    return all;
}

json answer(const std::string& output) { return {{"output", output}, {"tokens_used", 12}}; }

// Entries run from 1 to count, with the minute padded to two digits: 9 gives "10:09" and 10 gives
// "10:10". A count above 59 would give minutes that no clock has.
json historyEntries(int count) {
    json list = json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({{"id", i},
                        {"input", "问" + std::to_string(i)},
                        {"output", "答" + std::to_string(i)},
                        {"created_at", "2026-03-01 10:" + std::string(i < 10 ? "0" : "") + std::to_string(i)}});
    return list;
}

// The text expected for historyEntries(count). listing(2) is "[2026-03-01 10:01] 问1", a line "→
// 答1", an empty line, and the same two lines for run 2. A change to the entries above has to be
// made here too.
std::string listing(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const std::string minute = (i < 10 ? "0" : "") + std::to_string(i);
        text += (i > 1 ? "\n\n" : "") + std::string("[2026-03-01 10:") + minute + "] 问" + std::to_string(i) +
                "\n→ 答" + std::to_string(i);
    }
    return text;
}

// Shared steps for one row of runners(). An ASSERT inside a helper ends that helper and not the
// test that called it, so the test goes on after a failed step with the failure recorded.
class AIToolRunnersTest : public AIToolScreenTest {
protected:
    std::weak_ptr<ui::ViewController> openRunner(const RunnerCase& runner) {
        auto screen = runner.make();
        push(screen);
        return screen;
    }
    void run(const RunnerCase& runner, const std::string& text) {
        // The log keeps earlier requests to the same path, so the wait is for one more than it
        // held before the tap. It ends when the request is seen; a test that needs the answer
        // waits for the output itself.
        const std::size_t before = backend().requests("POST", runner.path).size();
        typeInto(runner.input, text);
        ASSERT_TRUE(tapButton(runner.action));
        waitForRequests("POST", runner.path, before + 1);
    }
    std::string output(const RunnerCase& runner) const { return textOf(byId(runner.output)); }
    ui::ActivityIndicatorView* indicator() const { return harness->find<ui::ActivityIndicatorView>(); }
};

TEST_F(AIToolRunnersTest, EachToolSendsItsIdAndTheTextAsTyped) {
    for (const RunnerCase& runner : runners()) {
        SCOPED_TRACE(runner.name);
        backend().on("POST", runner.path, MockReply::envelope(answer("好的结果")));
        openRunner(runner);
        EXPECT_EQ(navigation->topViewController()->title(), runner.title);
        ASSERT_TRUE(tapButton(runner.action));
        settle();
        EXPECT_TRUE(backend().requests("POST", runner.path).empty()) << "no text, nothing sent";

        run(runner, "夏日赛事");
        EXPECT_EQ(backend().requests("POST", runner.path).back().json(), runner.body);
        waitFor([&] { return output(runner) == "好的结果"; }, "the answer");

        // The input stays after a run, so it is emptied first to make the two spaces the whole
        // text.
        textViewById(runner.input)->setText("");
        run(runner, "  ");
        EXPECT_EQ(backend().requests("POST", runner.path).back().json()["input"], "  ") << "spaces are sent";
        // Both workbench rows post to /ai/generate: without this the second would find the first
        // one's requests where it expects none.
        backend().clearRequests();
    }
}

// Sends a refusal, a reply without the output key, a good answer and an empty one to the same open
// screen. Each changes the expected text, so a wait cannot be met by what the step before left in
// the output.
TEST_F(AIToolRunnersTest, AFailureIsWrittenIntoTheOutputAndARetryReplacesIt) {
    for (const RunnerCase& runner : runners()) {
        SCOPED_TRACE(runner.name);
        openRunner(runner);
        backend().on("POST", runner.path, MockReply::envelope(nullptr, 500, "服务繁忙", 400));
        run(runner, "夏日赛事");
        waitFor([&] { return output(runner) == std::string(runner.failurePrefix) + "服务繁忙"; }, "the failure");
        EXPECT_TRUE(harness->toasts().empty()) << "no toast";
        EXPECT_EQ(textOf(byId(runner.input)), "夏日赛事") << "the input stays";

        backend().on("POST", runner.path, MockReply::json({{"other", "x"}}));
        ASSERT_TRUE(tapButton(runner.action));
        waitFor([&] { return output(runner) == std::string(runner.failurePrefix) + "数据格式不正确"; },
                "a reply without output to fail, under one prefix");

        backend().on("POST", runner.path, MockReply::json(answer("重试成功")));
        ASSERT_TRUE(tapButton(runner.action));
        waitFor([&] { return output(runner) == "重试成功"; }, "the retry's answer");

        backend().on("POST", runner.path, MockReply::envelope(answer("")));
        ASSERT_TRUE(tapButton(runner.action));
        waitFor([&] { return output(runner).empty(); }, "an empty output to empty the area");
        backend().clearRequests();
    }
}

// Position 2 is the runner of tool 1. An output without a count is refused as badly formed and is
// not shown; with the count under tokensUsed instead of tokens_used the same screen accepts it.
TEST_F(AIToolRunnersTest, TheRunnerNeedsItsTokenCount) {
    const RunnerCase& runner = runners()[2];
    openRunner(runner);
    backend().on("POST", runner.path, MockReply::envelope({{"output", "没有计数"}}));
    run(runner, "夏日赛事");
    waitFor([&] { return output(runner) == "错误: 数据格式不正确"; }, "the failure");
    backend().on("POST", runner.path, MockReply::envelope({{"output", "驼峰计数"}, {"tokensUsed", 3}}));
    ASSERT_TRUE(tapButton(runner.action));
    waitFor([&] { return output(runner) == "驼峰计数"; }, "either spelling of the count");
}

TEST_F(AIToolRunnersTest, WhileARequestRunsTheIndicatorSpinsAndTheButtonIsOff) {
    for (const RunnerCase& runner : runners()) {
        SCOPED_TRACE(runner.name);
        auto answered = std::make_shared<testsupport::MockGate>();
        backend().on("POST", runner.path, MockReply(MockReply::envelope(answer("好"))).heldUntil(answered));
        openRunner(runner);
        EXPECT_FALSE(indicator()) << "hidden while idle";
        typeInto(runner.input, "夏日赛事");
        ASSERT_TRUE(tapButton(runner.action));
        waitForRequests("POST", runner.path, 1);
        harness->layout();
        ui::ActivityIndicatorView* spinner = indicator();
        ASSERT_TRUE(spinner) << "shown while busy";
        EXPECT_TRUE(spinner->isAnimating());
        ui::Button* button = buttonTitled(runner.action);
        ASSERT_TRUE(button) << "the title stays";
        EXPECT_FALSE(ScreenHarness::isEnabled(*button));
        harness->tap(button);
        answered->open();
        waitFor([&] { return output(runner) == "好"; }, "the answer");
        // The pointer was taken while busy, so the screen has to keep this view alive when it
        // hides it.
        EXPECT_FALSE(spinner->isAnimating());
        EXPECT_FALSE(indicator());
        EXPECT_TRUE(ScreenHarness::isEnabled(*buttonTitled(runner.action)));
        EXPECT_EQ(backend().requests("POST", runner.path).size(), 1u) << "a tap while busy sends nothing";
        backend().clearRequests();
    }
}

// With the reply still held, the popped screen has to be destroyed at once: a request that kept a
// strong reference would leave it alive. The reply then arrives with no screen to write to and
// must change nothing.
TEST_F(AIToolRunnersTest, AClosedRunnerDropsItsReply) {
    for (const RunnerCase& runner : runners()) {
        SCOPED_TRACE(runner.name);
        auto answered = std::make_shared<testsupport::MockGate>();
        backend().on("POST", runner.path, MockReply(MockReply::envelope(answer("好"))).heldUntil(answered));
        std::weak_ptr<ui::ViewController> screen = openRunner(runner);
        typeInto(runner.input, "夏日赛事");
        ASSERT_TRUE(tapButton(runner.action));
        waitForRequests("POST", runner.path, 1);
        close();
        EXPECT_TRUE(screen.expired());
        // Waits until the reply has been dealt with; the checks after it would otherwise pass
        // merely because nothing had come yet.
        ASSERT_TRUE(letThrough(*answered)) << "the held answer came and was handled";
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the screen below stays as it was";
        EXPECT_TRUE(harness->toasts().empty());
        backend().clearRequests();
    }
}

// Fixes the runner to tool 1, whose history path is written out in the tests. Changing the
// position in runner() means changing those paths as well.
class AIToolHistoryTest : public AIToolRunnersTest {
protected:
    const RunnerCase& runner() const { return runners()[2]; }
    // The runner reads its history as soon as it opens, so the reply has to be registered first.
    // The wait is for a total of 1, which needs an empty log at the start: a loop has to clear it
    // after each case.
    void openWithHistory(MockReply reply) {
        backend().on("GET", "/ai/tools/1/history", std::move(reply));
        openRunner(runner());
        waitForRequests("GET", "/ai/tools/1/history", 1);
    }
};

TEST_F(AIToolHistoryTest, HistoryListsTheFirstTwentyRunsAsTheyCame) {
    struct Case {
        const char* name;
        MockReply reply;
        std::string listing;
    };
    json incomplete = historyEntries(2);
    incomplete[1].erase("created_at");
    const Case cases[] = {
        {"a failure is not an empty history", MockReply::envelope(nullptr, 500, "服务繁忙", 400),
         "历史记录加载失败: 服务繁忙"},
        {"no runs", MockReply::envelope(json::array()), "暂无历史记录"},
        {"an entry without its date fails the whole list", MockReply::envelope(incomplete),
         "历史记录加载失败: 数据格式不正确"},
        {"two runs, bare", MockReply::json(historyEntries(2)), listing(2)},
        {"25 runs", MockReply::envelope(historyEntries(25)), listing(20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWithHistory(c.reply);
        EXPECT_TRUE(backend().requests("GET", "/ai/tools/1/history").back().query.empty());
        EXPECT_EQ(output(runner()), "") << "nothing is listed before it is asked for";
        // Row 0 is the runner's switch: segment 0 is 输入 and segment 1 is 历史.
        chooseSegment(0, 1);
        EXPECT_TRUE(output(runner()).starts_with(c.listing)) << output(runner());
        EXPECT_TRUE(harness->toasts().empty());
        settle();
        backend().clearRequests();
    }
    // The screen of the last case is still open, so the picture shows the case of 25 runs; moving
    // that case changes the snapshot.
    harness->scrollTo(byId(runner().output));
    EXPECT_TRUE(harness->snapshot("aihub/runner-history.png"));
}

// "输入" shows what the runs wrote (nothing before the first), "历史" the listing; a run's answer
// is not lost to a look at the history.
TEST_F(AIToolHistoryTest, InputShowsTheRunsAnswerAgainAfterTheListing) {
    openWithHistory(MockReply::envelope(historyEntries(1)));
    chooseSegment(0, 1);
    ASSERT_EQ(output(runner()), listing(1));
    chooseSegment(0, 0);
    EXPECT_EQ(output(runner()), "") << "no run yet";

    backend().on("POST", runner().path, MockReply::envelope(answer("第一次的结果")));
    run(runner(), "夏日赛事");
    waitFor([&] { return output(runner()) == "第一次的结果"; }, "the run's answer");
    settle();
    chooseSegment(0, 1);
    EXPECT_EQ(output(runner()), listing(1));
    chooseSegment(0, 0);
    EXPECT_EQ(output(runner()), "第一次的结果") << "the run's answer comes back under 输入";

    // This time the run starts from 历史. The screen has to move the switch to segment 0 by itself,
    // and a single element in selections() also shows that the runner has one option row.
    chooseSegment(0, 1);
    backend().on("POST", runner().path, MockReply::envelope(answer("新的结果")));
    run(runner(), "夏日赛事");
    waitFor([&] { return output(runner()) == "新的结果"; }, "the run's answer");
    EXPECT_EQ(selections(), std::vector<int>{0}) << "the answer shows under 输入";
}

// The back end keeps each run it answered among the tool's runs: the history lists it at once.
TEST_F(AIToolHistoryTest, ARunShowsInTheHistoryRightAfterIt) {
    // The replies are given out in order: the empty list to the read on opening, the one entry to
    // the read after the run.
    backend().on("GET", "/ai/tools/1/history",
                 std::vector<MockReply>{MockReply::envelope(json::array()), MockReply::envelope(historyEntries(1))});
    openRunner(runner());
    waitForRequests("GET", "/ai/tools/1/history", 1);
    chooseSegment(0, 1);
    waitFor([&] { return output(runner()) == "暂无历史记录"; }, "the empty history");

    backend().on("POST", runner().path, MockReply::envelope(answer("答1")));
    run(runner(), "问1");
    waitFor([&] { return output(runner()) == "答1"; }, "the run's answer");
    waitForRequests("GET", "/ai/tools/1/history", 2);
    chooseSegment(0, 1);
    waitFor([&] { return output(runner()) == listing(1); }, "the run in the history");
    EXPECT_TRUE(testsupport::snapshotState(*harness, "aitools/runner-history-after-run", true));

    // A run that failed is not among the runs: the history is not read for it.
    backend().on("POST", runner().path, MockReply::envelope(nullptr, 500, "服务繁忙", 400));
    run(runner(), "问2");
    waitFor([&] { return output(runner()) == "错误: 服务繁忙"; }, "the failure");
    // A third read would have shown by the time the harness is quiet, so the count of 2 is final.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("GET", "/ai/tools/1/history").size(), 2u);
}

// A history read while another is on its way supersedes it: the earlier one, which may lack the
// latest run, is dropped when it comes.
TEST_F(AIToolHistoryTest, OnlyTheLatestReadOfTheHistoryCounts) {
    auto first = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/ai/tools/1/history",
                 std::vector<MockReply>{MockReply(MockReply::envelope(json::array())).heldUntil(first),
                                        MockReply::envelope(historyEntries(1))});
    backend().on("POST", runner().path, MockReply::envelope(answer("答1")));
    openRunner(runner());
    // The opening read has to be held before the run starts. Otherwise the read after the run
    // could take the first reply, and the two would swap roles.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    run(runner(), "问1");
    waitForRequests("GET", "/ai/tools/1/history", 2);
    chooseSegment(0, 1);
    waitFor([&] { return output(runner()) == listing(1); }, "the latest history");
    // Released after the newer listing is up. Had the old read counted, its empty list would have
    // turned the output into "暂无历史记录".
    ASSERT_TRUE(letThrough(*first));
    EXPECT_EQ(output(runner()), listing(1)) << "the earlier read, without the run, is dropped";
}

// Runs that could not be read are said above the form, with a retry that reads them again; shown
// again, the runs are read again quietly, and a failure of that keeps the runs read before.
TEST_F(AIToolHistoryTest, RunsThatCouldNotBeReadAreSaidAboveTheFormAndAQuietFailureKeepsThem) {
    // One reply for each read in turn: on opening, after 重试, and when the runner comes back into
    // view.
    backend().on("GET", "/ai/tools/1/history",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 500, "服务繁忙", 400),
                                        MockReply::envelope(historyEntries(2)),
                                        MockReply::envelope(nullptr, 500, "服务繁忙", 400)});
    openRunner(runner());
    waitForRequests("GET", "/ai/tools/1/history", 1);
    settle();
    EXPECT_TRUE(harness->shows("历史记录加载失败: 服务繁忙")) << "said under 输入, before 历史 is chosen";
    EXPECT_TRUE(harness->toasts().empty());
    EXPECT_TRUE(testsupport::snapshotState(*harness, "aitools/runner-history-failed", true));
    ASSERT_TRUE(tapButton("重试"));
    waitForRequests("GET", "/ai/tools/1/history", 2);
    waitFor([&] { return !harness->shows("历史记录加载失败: 服务繁忙"); }, "the notice to go");
    EXPECT_FALSE(buttonTitled("重试"));
    chooseSegment(0, 1);
    EXPECT_EQ(output(runner()), listing(2));

    // A plain screen pushed on top and popped again makes the runner appear a second time, which
    // sets off the third read.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", "/ai/tools/1/history", 3);
    settle();
    EXPECT_FALSE(harness->shows("历史记录加载失败: 服务繁忙")) << "a quiet read's failure says nothing";
    // Switching away and back writes the listing anew from the runs the screen holds, so text
    // merely left in the output cannot pass.
    chooseSegment(0, 0);
    chooseSegment(0, 1);
    EXPECT_EQ(output(runner()), listing(2)) << "the runs read before stay";
}

TEST_F(AIToolHistoryTest, AHistoryArrivingLateTakesThePlaceOfItsWaitingLine) {
    auto history = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/ai/tools/1/history", MockReply(MockReply::envelope(historyEntries(3))).heldUntil(history));
    openRunner(runner());
    waitForRequests("GET", "/ai/tools/1/history", 1);
    chooseSegment(0, 1);
    EXPECT_EQ(output(runner()), "历史记录加载中...") << "not yet known to be empty";
    ASSERT_TRUE(letThrough(*history)) << "the held answer came and was handled";
    EXPECT_EQ(output(runner()), listing(3));
}

// The run's answer moves the switch from 历史 back to 输入 while the history is still held. When the
// history comes it is kept for later and the output is left alone.
TEST_F(AIToolHistoryTest, AHistoryArrivingLateLeavesARunsAnswerInPlace) {
    auto history = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/ai/tools/1/history", MockReply(MockReply::envelope(historyEntries(3))).heldUntil(history));
    backend().on("POST", runner().path, MockReply::envelope(answer("新的结果")));
    openRunner(runner());
    waitForRequests("GET", "/ai/tools/1/history", 1);
    chooseSegment(0, 1);
    run(runner(), "夏日赛事");
    waitFor([&] { return output(runner()) == "新的结果"; }, "the run's answer");
    ASSERT_TRUE(letThrough(*history)) << "the held answer came and was handled";
    EXPECT_EQ(output(runner()), "新的结果") << "the run's answer is not written over";
    chooseSegment(0, 0);
    chooseSegment(0, 1);
    EXPECT_EQ(output(runner()), listing(3));
}

TEST_F(AIToolRunnersTest, ALongAnswerShowsWholeUnderTheKeptInputLegibly) {
    const std::string input = "周末的城市联赛吸引了上千名玩家报名，决赛将在市体育馆举行。";
    // Lined up with runners() by position; a null entry leaves that runner out.
    const char* snapshots[] = {"aihub/workbench.png", nullptr, "aihub/runner.png", nullptr};
    backend().on("GET", "/ai/tools/1/history", MockReply::envelope(json::array()));
    for (std::size_t i = 0; i < runners().size(); ++i) {
        if (!snapshots[i]) continue;
        const RunnerCase& runner = runners()[i];
        SCOPED_TRACE(runner.name);
        backend().on("POST", runner.path, MockReply::envelope(answer("城市联赛周末开赛，决赛在市体育馆举行。")));
        openRunner(runner);
        run(runner, input);
        // Waits for any text and compares afterwards, so a wrong answer is reported with what it
        // was and not as a wait that ran out.
        waitFor([&] { return !output(runner).empty(); }, "the answer");
        EXPECT_EQ(output(runner), "城市联赛周末开赛，决赛在市体育馆举行。");
        EXPECT_EQ(textOf(byId(runner.input)), input) << "the input stays";
        EXPECT_FALSE(indicator()) << "the spinner is gone";
        // The layout check: nothing cut, overlapping or off screen.
        EXPECT_TRUE(harness->snapshot(snapshots[i]));
    }
}

TEST_F(AIToolRunnersTest, TheItemPageShowsTheCardItWasGivenAndItsButtonOpensTheTool) {
    const AIToolListItem& drawing = AIToolsViewController::builtinTools()[1];
    push(std::make_shared<AIToolDetailViewController>(drawing));
    EXPECT_EQ(navigation->topViewController()->title(), "AI作图");
    EXPECT_TRUE(harness->shows("根据描述生成游戏相关图片"));
    ui::Button* use = buttonTitled("立即使用");
    ASSERT_TRUE(use);
    EXPECT_EQ(use->backgroundColor(), ui::Color::systemPurple());
    EXPECT_TRUE(harness->snapshot("aihub/item-page.png"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "aitools/item-page", true));
    ASSERT_TRUE(harness->tap(use));
    harness->advance(0.6);
    // 3 is the plain screen below, the item page and the tool just opened.
    ASSERT_EQ(navigation->viewControllers().size(), 3u) << "立即使用 opens the tool";
    EXPECT_EQ(navigation->topViewController()->title(), "AI 画图") << "the card's type decides which";
}

} // namespace
