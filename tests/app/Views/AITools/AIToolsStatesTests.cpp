/*
 * Drives the AI tool screens into their empty, offline, refused, long-text and keyboard-up states
 * against a mock back end, checks what each one says and records a snapshot. One table describes
 * eight form screens, and the form tests loop over it: a pass sets the reply for the form's path
 * where it needs one, opens the form, sends or types text, waits for the result in the output box
 * or a toast, and closes the screen again. A reply has to be set before the request that should
 * meet it. The toolbox tests answer the list request instead, and the history tests switch the
 * table's last form to its earlier runs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AIToolScreenTest.h"
#include "Views/AITools/AIToolDetailViewController.h"
#include "Views/AITools/AIToolSelectorViewController.h"
#include "Views/AITools/AIToolWorkbenchViewController.h"
#include "Views/AITools/AIToolsViewController.h"
#include "Views/AITools/AITextSummaryViewController.h"
#include "Views/AITools/AITranslateProViewController.h"
#include "Views/AITools/AITranslateViewController.h"
#include "Views/AITools/AITranslationViewController.h"
#include "Views/AITools/AIVoiceViewController.h"
#include "Views/AITools/AIWritingViewController.h"
#include "Views/AITools/AiToolDetailViewController.h"
#include "Views/AITools/AiToolsHomeViewController.h"
#include "Views/Common/LoadingView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// A reply that takes long to read: several paragraphs, more than an output box shows at once.
const std::string longAnswer =
    "本周末的城市联赛共有六十四支战队报名，小组赛分八组进行，每组前两名晋级淘汰赛。\n\n"
    "淘汰赛采用三局两胜制，决赛为五局三胜，将在市体育馆举行，现场设有主播解说、观众抽奖和选手签名环节。\n\n"
    "报名截止时间为周五晚上十点，逾期不再受理；已报名的战队请在比赛开始前三十分钟到场签到，迟到十五分钟视为弃权。\n\n"
    "如有疑问，请在赛事群内联系管理员，或在应用内的客服中心留言，我们会在两个工作日内回复。";
// A paragraph a user pastes in: longer than a line, with no break of its own.
const std::string longInput = "周末的城市联赛吸引了上千名玩家报名，决赛将在市体育馆举行，现场还有主播解说和抽奖活动，欢"
                              "迎大家到场观看并为喜欢的战队加油助威。";
// Sent as the envelope's message and then looked for on screen word for word, so a form that swaps
// in wording of its own fails.
constexpr const char* serverBusy = "服务繁忙，请稍后再试";

// A form of the tool screens: where the text goes in, the button that sends it, where it goes and
// how the answer or the failure shows (a toast, or a line written into the output box).
struct StateForm {
    // Names the pass in a failure's trace and starts the snapshot's file name, as in
    // "writing-offline", so it has to differ from form to form.
    const char* name;
    // Builds a new controller at each call, because the tests open and close the same form many
    // times over.
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* input;
    const char* action;
    const char* path;
    // The key under which the long-answer test puts its text in the reply's data.
    const char* replyKey;
    const char* output = nullptr;        // none: the answer shows as a toast
    const char* failurePrefix = nullptr; // none: a failure shows as a toast
    // A negative value leaves the row as the screen opens it; among the forms below, voice alone
    // sets a segment.
    int mode = -1;                       // the first option row's segment to choose first
};

// Lets the table name a screen class without building the screen: the controller is made when the
// function is called, not when the table is.
template <class Screen>
std::function<std::shared_ptr<ui::ViewController>()> make() {
    return [] { return std::make_shared<Screen>(); };
}

// The table is a function-local static, built on the first call and kept, so references to its
// rows stay valid. The history tests take the runner with `back()`, so it has to remain the last
// row.
const std::vector<StateForm>& stateForms() {
    // Fields left out at the end of a row take their defaults. The first five rows thus have no
    // failure prefix and expect a toast on failure, while voice writes out two nulls just to reach
    // `mode`.
    static const std::vector<StateForm> forms{
        {"writing", make<AIWritingViewController>(), "aiWriting.prompt", "生成内容", "/ai-tools/copywriting/generate",
         "content", "aiWriting.result"},
        {"summary", make<AITextSummaryViewController>(), "aiSummary.input", "生成摘要", "/ai/text/summarize", "summary",
         "aiSummary.output"},
        {"translate", make<AITranslateViewController>(), "aiTranslate.source", "翻译", "/ai/translate",
         "translated_text", "aiTranslate.target"},
        {"translation", make<AITranslationViewController>(), "aiTranslation.source", "翻译", "/ai/translate",
         "translated_text", "aiTranslation.target"},
        {"translate-pro", make<AITranslateProViewController>(), "aiTranslatePro.source", "专业翻译",
         "/ai/translate-pro", "translated_text", "aiTranslatePro.target"},
        {"voice", make<AIVoiceViewController>(), "aiVoice.input", "合成语音", "/ai/tts", "audio_url", nullptr, nullptr,
         1},
        {"workbench",
         [] { return std::make_shared<AIToolWorkbenchViewController>(AIToolSelectorViewController::catalogue()[0]); },
         "aiWorkbench.input", "生成", "/ai/generate", "output", "aiWorkbench.output", "生成失败: "},
        {"runner",
         [] { return std::make_shared<AiToolDetailViewController>(AiToolsHomeViewController::catalogue()[0]); },
         "aiToolDetail.input", "提交", "/ai/tools/1/process", "output", "aiToolDetail.output", "错误: "},
    };
    return forms;
}

class AIToolsStatesTest : public AIToolScreenTest {
protected:
    // The empty history is a default: a test about the history sets its own reply for the same
    // path before it opens the runner.
    void SetUp() override {
        AIToolScreenTest::SetUp();
        // The runner lists its earlier runs from the start.
        backend().on("GET", "/ai/tools/1/history", MockReply::envelope(json::array()));
    }

    // A name may carry a folder of its own, as "light/toolbox-empty" does. The outcome is a plain
    // bool, so a caller has to check it for a mismatch to count.
    bool snapshot(const std::string& name) { return bool(harness->snapshot("states/aitools/" + name + ".png")); }

    // The answer is a weak reference, so holding it does not keep the screen alive after
    // `close()`. The segment is chosen after the push, once the screen is there to be tapped.
    std::weak_ptr<ui::ViewController> openForm(const StateForm& form) {
        auto screen = form.make();
        push(screen);
        if (form.mode >= 0) chooseSegment(0, form.mode);
        return screen;
    }
    // Types `text` into the form and taps its button, leaving the keyboard down.
    void send(const StateForm& form, const std::string& text) {
        // Counted before the tap because the log runs on from pass to pass, and two forms share
        // "/ai/translate". With one POST already logged, the next form waits for the second and is
        // not satisfied by the first.
        const std::size_t before = backend().requests("POST", form.path).size();
        typeInto(form.input, text);
        // A failed assertion returns from `send` alone; the calling test still goes on to its own
        // checks.
        ASSERT_TRUE(tapButton(form.action));
        waitForRequests("POST", form.path, before + 1);
    }
    // A form without an output box reads as an empty string, which keeps a null identifier out of
    // the lookup.
    std::string output(const StateForm& form) const { return form.output ? textOf(byId(form.output)) : ""; }
    // The button has to be found under its own title as well as be enabled, so one whose title
    // changes while it works counts as busy.
    bool idle(const StateForm& form) const {
        ui::Button* button = buttonTitled(form.action);
        return button && ScreenHarness::isEnabled(*button);
    }

    // Part of `view` a user sees between the navigation bar and the keyboard, in points of height.
    double heightAboveKeyboard(const ui::View& view) const {
        const core::Rect frame = ScreenHarness::frameInWindow(view);
        const double top = ScreenHarness::frameInWindow(navigation->navigationBar()).maxY();
        const double bottom = ui::Keyboard::shared().frame().minY();
        // With the bar ending at 100 and the keyboard starting at 530, a view from 500 to 560
        // gives 30. One wholly behind the keyboard, from 600 to 650, gives 530 - 600 = -70, which
        // fails any minimum the tests set.
        return std::min(frame.maxY(), bottom) - std::max(frame.minY(), top);
    }

    // Scrolls as a finger would, as far as the content goes, until `view` clears the keyboard.
    void scrollAboveKeyboard(ui::View& view) {
        harness->layout();
        // Goes outward through the ancestors, as scroll views may be nested: each moves as far as
        // its content allows, and what is still missing falls to the next one out.
        for (ui::View* ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
            auto* scrollView = dynamic_cast<ui::ScrollView*>(ancestor);
            if (!scrollView) continue;
            // Measured again for each scroll view, since the one before may already have moved the
            // view.
            const double below = ScreenHarness::frameInWindow(view).maxY() - ui::Keyboard::shared().frame().minY();
            if (below <= 0) return;
            const core::Point offset = scrollView->contentOffset();
            // The 8 leaves a gap over the keyboard, and the maximum offset stops the scroll where
            // the content ends. A view 30 too low at offset 10 asks for 48, or gets 40 if that is
            // the maximum.
            harness->scrollTo(*scrollView,
                              {offset.x, std::min(offset.y + below + 8, scrollView->maximumContentOffset().y)});
            harness->layout();
        }
    }

    // The toolbox, opened and answered.
    void openToolbox() {
        push(std::make_shared<AIToolsViewController>());
        waitFor([&] { return !overlayShows(); }, "the list");
    }
    // An overlay that is in the view tree but hidden does not count.
    bool overlayShows() const {
        return harness->find<LoadingView>([](const LoadingView& overlay) { return ScreenHarness::isVisible(overlay); });
    }
    // Asks the grid for its item count rather than counting cells, so cards scrolled out of sight
    // are included. No grid at all also gives 0.
    std::size_t cardCount() const {
        auto* grid = harness->find<ui::CollectionView>();
        return grid ? static_cast<std::size_t>(grid->numberOfItems(0)) : 0;
    }
    // A GET that finds the network down is asked for again after 1, 2 and 4 seconds: each try (the
    // first sent since the log was cleared) is waited for and the clock moved on to the next, until
    // the client gives up.
    void letRetriesRun(const char* path) {
        const double waits[] = {1, 2, 4};
        for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
            // Ties each jump of the clock to the try it follows: request 1, then 1 second; request
            // 2, then 2 seconds; request 3, then 4 seconds, which brings request 4.
            waitForRequests("GET", path, attempt);
            harness->advance(waits[attempt - 1]);
        }
        waitForRequests("GET", path, 4);
    }
    // A toast has sprung in whole.
    void toastSettles() { harness->advance(0.3); }
};

// ---- The toolbox ---------------------------------------------------------------------------------

TEST_F(AIToolsStatesTest, AnEmptyToolboxSaysSoInsteadOfLeavingAHole) {
    backend().on("GET", "/ai-tools/list", MockReply::envelope({{"list", json::array()}, {"total", 0}}));
    openToolbox();
    EXPECT_EQ(cardCount(), 0u) << "an empty list is not the built-in one";
    EXPECT_TRUE(harness->shows("暂无可用的AI工具"));
    EXPECT_TRUE(snapshot("toolbox-empty"));

    // Asking again brings tools, which take the notice's place.
    backend().on("GET", "/ai-tools/list",
                 MockReply::envelope(json::array({{{"id", 1}, {"type", "translate"}, {"name", "翻译"}}})));
    ASSERT_TRUE(harness->tap("刷新"));
    // The read on opening was the first request, so the refresh is the second.
    waitForRequests("GET", "/ai-tools/list", 2);
    // A logged request does not mean its answer is on screen yet, so the wait is for the card
    // itself.
    waitFor([&] { return cardCount() == 1; }, "the pulled list");
    EXPECT_FALSE(harness->shows("暂无可用的AI工具"));
}

TEST_F(AIToolsStatesTest, AToolboxOfflineSaysWhyOverTheBuiltInTools) {
    backend().on("GET", "/ai-tools/list", MockReply::drop());
    // Cleared before the push, because `letRetriesRun` counts the tries from 1 and an older
    // request to the path would put it one ahead.
    backend().clearRequests();
    push(std::make_shared<AIToolsViewController>());
    letRetriesRun("/ai-tools/list");
    EXPECT_FALSE(overlayShows());
    EXPECT_EQ(cardCount(), AIToolsViewController::builtinTools().size());
    EXPECT_TRUE(harness->toasts().empty()) << "said once, above the grid";
    EXPECT_TRUE(harness->shows("工具列表加载失败：网络错误: 与服务器的连接已中断"));
    EXPECT_TRUE(snapshot("toolbox-offline"));
}

TEST_F(AIToolsStatesTest, LongToolNamesAndDescriptionsStayInTheirCards) {
    const std::string name = "超级无敌全能型智能游戏攻略生成与战术数据深度分析助手专业版旗舰版";
    const std::string description =
        "根据你的对局记录、常用英雄和段位自动生成专属攻略、出装推荐与战术复盘报告，并给出下一局的改进建议";
    // The first card is long in both texts, the second has a short name and no description, and
    // the third pairs a long name with an unlisted type, so uneven cards stand side by side.
    backend().on("GET", "/ai-tools/list",
                 MockReply::envelope(
                     json::array({{{"id", 1}, {"type", "strategy"}, {"name", name}, {"description", description}},
                                  {{"id", 2}, {"type", "customer_service"}, {"name", "客服"}},
                                  {{"id", 3}, {"type", "a_type_nobody_knows"}, {"name", name}}})));
    openToolbox();
    // The code checks just the number of cards; whether the text fits rests on the snapshot.
    EXPECT_EQ(cardCount(), 3u);
    EXPECT_TRUE(snapshot("toolbox-long"));
}

TEST_F(AIToolsStatesTest, ALongItemPageWrapsItsDescription) {
    // A copy, so the long texts do not reach the built-in list.
    AIToolListItem item = AIToolsViewController::builtinTools()[2];
    item.name = "超级无敌全能型智能游戏攻略生成与战术数据深度分析助手专业版旗舰版";
    item.description =
        "根据你的对局记录、常用英雄和段位自动生成专属攻略、出装推荐与战术复盘报告，并给出下一局的改进建议";
    push(std::make_shared<AIToolDetailViewController>(item));
    EXPECT_TRUE(harness->shows(item.description));
    EXPECT_TRUE(snapshot("item-page-long"));
}

// ---- The forms -------------------------------------------------------------------------------------

TEST_F(AIToolsStatesTest, OfflineAFormSaysWhyAndKeepsWhatWasTyped) {
    for (const StateForm& form : stateForms()) {
        SCOPED_TRACE(form.name);
        backend().on("POST", form.path, MockReply::drop());
        openForm(form);
        send(form, "城市联赛决赛");
        if (form.failurePrefix) {
            waitFor([&] { return output(form).starts_with(form.failurePrefix); }, "the failure in the output box");
            EXPECT_GT(output(form).size(), std::string_view(form.failurePrefix).size()) << "it says why";
            // The toast forms show this failure with "网络错误" in it. After a form's own prefix, such
            // as "生成失败: ", that second prefix must be gone.
            EXPECT_EQ(output(form).find("网络错误"), std::string::npos) << "one prefix: " << output(form);
        } else {
            EXPECT_TRUE(waitForToast("网络错误"));
            // Without this the snapshot could catch the toast halfway through its animation.
            toastSettles();
        }
        EXPECT_EQ(textOf(byId(form.input)), "城市联赛决赛") << "the input stays";
        EXPECT_TRUE(idle(form)) << "the button is usable again";
        EXPECT_TRUE(snapshot(std::string(form.name) + "-offline"));
        // The next form may wait for the same words, and a toast left over from this one would
        // satisfy it too early.
        Toast::hide();
        close();
    }
}

TEST_F(AIToolsStatesTest, AServerRefusalShowsTheServersOwnWords) {
    for (const StateForm& form : stateForms()) {
        SCOPED_TRACE(form.name);
        backend().on("POST", form.path, MockReply::envelope(nullptr, 503, serverBusy));
        openForm(form);
        send(form, "城市联赛决赛");
        if (form.failurePrefix) {
            // Compared whole, so the workbench has to read "生成失败: 服务繁忙，请稍后再试" with nothing before
            // or after.
            waitFor([&] { return output(form) == std::string(form.failurePrefix) + serverBusy; }, "the refusal");
            EXPECT_TRUE(snapshot(std::string(form.name) + "-server-error"));
        } else {
            // No picture is taken here: the light appearance test records the refusal for the
            // toast forms.
            EXPECT_TRUE(waitForToast(serverBusy));
        }
        EXPECT_TRUE(idle(form));
        Toast::hide();
        close();
    }
}

TEST_F(AIToolsStatesTest, ALongAnswerReadsInItsBox) {
    for (const StateForm& form : stateForms()) {
        // The voice form answers with a toast and has no box to read.
        if (!form.output) continue;
        SCOPED_TRACE(form.name);
        backend().on("POST", form.path, MockReply::envelope({{form.replyKey, longAnswer}, {"tokens_used", 480}}));
        openForm(form);
        send(form, longInput);
        // The match is exact, so the blank lines between the paragraphs have to survive as well.
        waitFor([&] { return output(form) == longAnswer; }, "the answer");
        EXPECT_EQ(textOf(byId(form.input)), longInput);
        // Takes in the input box as well as the output, but picks just those with text hidden
        // above or below; a box that shows its whole text needs no fade.
        for (ui::TextView* box : harness->findAll<ui::TextView>(
                 [](const ui::TextView& box) { return box.hasTextAbove() || box.hasTextBelow(); }))
            EXPECT_TRUE(box->fadesClippedText()) << "a box holding more than it shows says so: " << box->text();
        EXPECT_TRUE(snapshot(std::string(form.name) + "-long"));
        close();
    }
}

TEST_F(AIToolsStatesTest, WithTheKeyboardUpTheInputAndItsButtonStayInSight) {
    for (const StateForm& form : stateForms()) {
        SCOPED_TRACE(form.name);
        openForm(form);
        ASSERT_TRUE(harness->typeText(byId(form.input), longInput));
        // Gives the keyboard time to come up, since its frame is what the heights below are
        // measured against.
        harness->advance(0.5);
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        // Checked before any scrolling: the input has to be in sight by itself, while the button
        // may need a scroll.
        EXPECT_GE(heightAboveKeyboard(*byId(form.input)), 40) << "the text being typed shows";
        ui::Button* button = buttonTitled(form.action);
        ASSERT_TRUE(button);
        scrollAboveKeyboard(*button);
        EXPECT_GE(heightAboveKeyboard(*button), 44) << "the button can be reached with the keyboard up";
        EXPECT_TRUE(snapshot(std::string(form.name) + "-keyboard"));
        // The keyboard is a shared object, so editing ends before the next form is opened and
        // measured.
        endEditing();
        close();
    }
}

// ---- The runner's history ----------------------------------------------------------------------

TEST_F(AIToolsStatesTest, TheRunnersHistorySaysWhetherItIsEmptyOrCouldNotBeRead) {
    const StateForm& runner = stateForms().back();
    openForm(runner);
    waitForRequests("GET", "/ai/tools/1/history", 1);
    chooseSegment(0, 1);
    EXPECT_EQ(output(runner), "暂无历史记录");
    EXPECT_TRUE(snapshot("runner-history-empty"));
    close();

    backend().on("GET", "/ai/tools/1/history", MockReply::envelope(nullptr, 500, serverBusy));
    openForm(runner);
    // The log still holds the first opening's request, so this one is the second.
    waitForRequests("GET", "/ai/tools/1/history", 2);
    chooseSegment(0, 1);
    EXPECT_EQ(output(runner), std::string("历史记录加载失败: ") + serverBusy) << "not an empty history";
    EXPECT_TRUE(snapshot("runner-history-failed"));

    // Choosing the history again asks for it again, and what comes shows.
    backend().on("GET", "/ai/tools/1/history",
                 MockReply::envelope(json::array(
                     {{{"id", 1}, {"input", "你好"}, {"output", "Hello"}, {"created_at", "2024-06-01 20:00"}}})));
    // Leaves the history and comes back to it; the return is what sends the third request.
    chooseSegment(0, 0);
    chooseSegment(0, 1);
    waitForRequests("GET", "/ai/tools/1/history", 3);
    waitFor([&] { return output(runner) == "[2024-06-01 20:00] 你好\n→ Hello"; }, "the history read again");
}

TEST_F(AIToolsStatesTest, ALongHistoryReadsInTheOutputBox) {
    json runs = json::array();
    // The minute is padded to two digits: run 1 is stamped 20:01 and run 10 is stamped 20:10.
    for (int i = 1; i <= 25; ++i)
        runs.push_back({{"id", i},
                        {"input", "第" + std::to_string(i) + "次：" + longInput},
                        {"output", "城市联赛周末开赛，决赛在市体育馆举行，现场有解说和抽奖。"},
                        {"created_at", "2024-06-01 20:" + std::string(i < 10 ? "0" : "") + std::to_string(i)}});
    backend().on("GET", "/ai/tools/1/history", MockReply::envelope(runs));
    const StateForm& runner = stateForms().back();
    openForm(runner);
    waitForRequests("GET", "/ai/tools/1/history", 1);
    chooseSegment(0, 1);
    // The runs keep the order they were sent in, with the first at the top.
    EXPECT_TRUE(output(runner).starts_with("[2024-06-01 20:01] 第1次："));
    EXPECT_TRUE(snapshot("runner-history-long"));
}

// ---- Light -------------------------------------------------------------------------------------------

TEST_F(AIToolsStatesTest, TheStatesReadInTheLightAppearanceToo) {
    // Set before the first push, so the screens are light from the moment they open.
    ui::Screen::main().userInterfaceStyle = ui::UserInterfaceStyle::Light;
    backend().on("GET", "/ai-tools/list", MockReply::envelope(json::array()));
    openToolbox();
    EXPECT_TRUE(snapshot("light/toolbox-empty"));
    close();
    for (const StateForm& form : stateForms()) {
        SCOPED_TRACE(form.name);
        backend().on("POST", form.path, MockReply::envelope(nullptr, 503, serverBusy));
        openForm(form);
        // Uses the long paragraph where the plain refusal test sends a short one, so these
        // pictures also show a full input box.
        send(form, longInput);
        if (form.failurePrefix) {
            waitFor([&] { return output(form) == std::string(form.failurePrefix) + serverBusy; }, "the refusal");
        } else {
            EXPECT_TRUE(waitForToast(serverBusy));
            toastSettles();
        }
        EXPECT_TRUE(snapshot("light/" + std::string(form.name) + "-server-error"));
        Toast::hide();
        close();
    }
}

} // namespace
