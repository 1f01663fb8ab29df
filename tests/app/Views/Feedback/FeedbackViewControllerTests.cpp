/*
 * Covers the feedback form from opening to closing: which type chips it offers, what it refuses to
 * send, the exact body it posts, and what it does with the answer. open() pushes the form above a
 * plain screen and waits for the type request; fill() and tapSubmit() then act as the user. Gates
 * hold a reply back wherever the state before its arrival matters. Sent requests are read from the
 * mock backend, so trimming and omitted fields are checked in the body itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Settings.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/TextViewPlaceholder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* typesPath = "/feedback/types";
constexpr const char* submitPath = "/feedback";

// The sort orders fall as the ids rise. id++ runs before 10 - id, so the first entry gets id 1
// with order 8 and the second id 2 with order 7. A form that sorted by this field would reverse
// the list, which the tests would notice.
json types(std::vector<std::string> names) {
    json list = json::array();
    int64_t id = 1;
    for (const std::string& name : names) list.push_back({{"id", id++}, {"name", name}, {"sort_order", 10 - id}});
    return list;
}

// The form pushed above a plain first screen, as the settings list pushes it.
class FeedbackTest : public posttest::PostScreenTest {
protected:
    void open(MockReply typesReply) {
        backend().on("GET", typesPath, std::move(typesReply));
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(Screens::makeFeedback(), false);
        harness->advance(0.1);
        waitForRequests("GET", typesPath, 1);
        harness->advance(0.1);
    }
    // The chips' titles, in order, and the one in the chosen look.
    std::vector<std::string> chips() const {
        std::vector<std::string> titles;
        for (ui::Button* chip : chipButtons()) titles.push_back(chip->title(ui::ControlState::Normal).value_or(""));
        return titles;
    }
    // The titles of all chips in the chosen look are joined. Two chosen at once give a text that
    // matches no single name, and none gives an empty one, so a comparison with one name also
    // proves that exactly one is chosen.
    std::string chosenChip() const {
        std::string chosen;
        for (ui::Button* chip : chipButtons())
            if (chip->layer().borderColor() == AppColors::primary())
                chosen += chip->title(ui::ControlState::Normal).value_or("");
        return chosen;
    }
    // Chips are told from the form's other buttons by their corner radius of 18 alone. A change to
    // that radius in the form must be repeated here.
    std::vector<ui::Button*> chipButtons() const {
        return harness->findAll<ui::Button>([](const ui::Button& b) { return b.layer().cornerRadius() == 18; });
    }
    ui::TextView* description() const { return harness->find<ui::TextView>(); }
    ui::TextField* contact() const { return harness->find<ui::TextField>(); }
    // Finds the button while it is idle or busy, but not after a success, when its title becomes
    // 已提交 and this returns null.
    ui::Button* submit() const {
        return harness->find<ui::Button>([](const ui::Button& b) {
            auto title = b.title(ui::ControlState::Normal);
            return title == "提交" || title == "提交中...";
        });
    }
    // An empty contact means the field is left untouched. A contact of blanks is not empty and is
    // typed, which one test needs.
    void fill(const std::string& text, const std::string& contactText = {}) {
        harness->scrollTo(description());
        ASSERT_TRUE(harness->typeText(description(), text));
        if (!contactText.empty()) {
            ASSERT_TRUE(harness->typeText(contact(), contactText));
        }
    }
    // The advance is short so that a warning or the overlay raised by the tap is still there to be
    // checked.
    void tapSubmit() {
        ASSERT_TRUE(harness->scrollTo(submit()));
        ASSERT_TRUE(harness->tap(submit()));
        harness->advance(0.05);
    }
};

TEST_F(FeedbackTest, OwnChipsThenTheServersList) {
    // tapFirst is the chip chosen while the list is still out; null means that the user chooses
    // nothing and the reply is not held.
    struct Case {
        const char* name;
        MockReply reply;
        const char* tapFirst;
        std::vector<std::string> chips;
        const char* chosen;
    };
    const Case cases[] = {
        {"no list: the own four",
         MockReply::envelope(json::array()),
         nullptr,
         {"bug报告", "功能建议", "内容举报", "其他"},
         "bug报告"},
        {"a failure: the own four",
         MockReply::envelope(nullptr, 1001, "类型服务繁忙"),
         nullptr,
         {"bug报告", "功能建议", "内容举报", "其他"},
         "bug报告"},
        {"a list holding the choice keeps it, in the order received",
         MockReply::envelope(types({"账号问题", "其他", "功能建议"})),
         "功能建议",
         {"账号问题", "其他", "功能建议"},
         "功能建议"},
        {"a list without it chooses its first",
         MockReply::envelope(types({"账号问题", "充值问题"})),
         "内容举报",
         {"账号问题", "充值问题"},
         "账号问题"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        // A list the user chooses before is held until the choice is made.
        auto listed = std::make_shared<testsupport::MockGate>();
        // The cases are const, so the gate is attached to a copy.
        MockReply reply = c.reply;
        if (c.tapFirst) reply.heldUntil(listed);
        open(reply);
        if (c.tapFirst) {
            EXPECT_EQ(chips(), (std::vector<std::string>{"bug报告", "功能建议", "内容举报", "其他"}))
                << "before the reply";
            EXPECT_EQ(chosenChip(), "bug报告");
            // The choice is made among the form's own four types, before the server's list can
            // replace them.
            ASSERT_TRUE(harness->tap(c.tapFirst));
            harness->advance(0.1);
            EXPECT_EQ(chosenChip(), c.tapFirst);
            listed->open();
            waitFor([&] { return chips() == c.chips; }, "the listed types");
        }
        settle();
        harness->advance(0.1);
        EXPECT_EQ(chips(), c.chips);
        EXPECT_EQ(chosenChip(), c.chosen);
        EXPECT_TRUE(harness->toastTexts().empty()) << "a failed list shows nothing";
        // The form is popped so that the next case's chip lookups find only its own form.
        navigation->popViewController(false);
        harness->advance(0.5);
    }
}

TEST_F(FeedbackTest, AFailedListIsToldAboveTheFormWithARetryThatKeepsWhatWasTyped) {
    open(MockReply::envelope(nullptr, 1001, "类型服务繁忙"));
    settle();
    EXPECT_TRUE(harness->shows("反馈类型加载失败: 类型服务繁忙"));
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_EQ(chips(), (std::vector<std::string>{"bug报告", "功能建议", "内容举报", "其他"})) << "the form still works";
    EXPECT_TRUE(harness->snapshot("feedback/types-failed.png"));
    fill("登录时闪退了好几次", "player@example.com");

    // Registered while the failed form is still open, so the retry is the first request to receive
    // it.
    backend().on("GET", typesPath, MockReply::envelope(types({"账号问题", "其他"})));
    ASSERT_TRUE(harness->tap("重试"));
    // The count includes the first, failed request, so two means that the retry has been sent.
    waitForRequests("GET", typesPath, 2);
    waitFor([&] { return chips() == std::vector<std::string>{"账号问题", "其他"}; }, "the listed types");
    EXPECT_FALSE(harness->shows("重试"));
    EXPECT_EQ(description()->text(), "登录时闪退了好几次");
    EXPECT_EQ(contact()->text(), "player@example.com");
}

TEST_F(FeedbackTest, ChecksAsATableSendNothing) {
    open(MockReply::envelope(json::array()));
    EXPECT_TRUE(harness->snapshot("feedback/feedback.png"));
    struct Case {
        const char* text;
        const char* warning;
    };
    // The first text is empty once trimmed, and the second is four characters once trimmed. The
    // third has two four-byte characters and two letters: four characters, though ten bytes, so
    // counting bytes would let it pass. Its literal is split because the letters a and b would
    // otherwise be read as part of the last hex escape.
    const Case cases[] = {
        {"   \n  ", "请输入问题描述"},
        {"  abcd  ", "问题描述不少于5个字"},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
         "ab",
         "问题描述不少于5个字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        harness->scrollTo(description());
        // Typing an empty text gives the box the focus, and replaceText() then puts in the whole
        // text at once, the line break included.
        ASSERT_TRUE(harness->typeText(description(), ""));
        harness->replaceText(c.text);
        tapSubmit();
        EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{c.warning}));
        EXPECT_EQ(description()->text(), c.text) << "the input stays";
        // The warning has to be gone before the next case, which expects its own toast to be the
        // only one.
        harness->advance(3);
    }
    EXPECT_TRUE(backend().requests("POST", submitPath).empty());

    // A single space hides the placeholder; emptying the box shows it again.
    harness->scrollTo(description());
    ASSERT_TRUE(harness->typeText(description(), ""));
    harness->replaceText(" ");
    EXPECT_FALSE(ScreenHarness::isVisible(*TextViewPlaceholder::of(*description())));
    harness->replaceText("");
    EXPECT_TRUE(ScreenHarness::isVisible(*TextViewPlaceholder::of(*description())));
}

TEST_F(FeedbackTest, FiveChineseCharactersAreSentTrimmedWithoutABlankContactAndOnlyOnce) {
    open(MockReply::envelope(json::array()));
    auto answered = std::make_shared<testsupport::MockGate>();
    backend().on("POST", submitPath, MockReply(MockReply::envelope(nullptr)).heldUntil(answered));
    ASSERT_TRUE(harness->tap("功能建议"));
    // Without its blanks the text has exactly five characters, the fewest accepted. The contact is
    // only blanks, so the body below has no contact key at all.
    fill("  希望加夜间  ", "   ");
    tapSubmit();
    // Two requests are the type list and the submit. The submit's reply is held, so the form is
    // now sure to be busy.
    ASSERT_TRUE(backend().waitForRequests(2));
    harness->layout();
    EXPECT_FALSE(ScreenHarness::isEnabled(*submit())) << "busy while it runs";
    EXPECT_EQ(submit()->title(ui::ControlState::Normal), "提交中...");
    EXPECT_TRUE(harness->find<LoadingView>());
    // The tap lands on the disabled button while the first submit is still out; the count of one
    // further down shows that it had no effect.
    ASSERT_TRUE(harness->tap(submit()));
    answered->open();
    waitFor([&] { return !harness->find<LoadingView>(); }, "the reply");
    settle();
    EXPECT_EQ(backend().requests("POST", submitPath).size(), 1u) << "a tap while it runs sends nothing";
    EXPECT_EQ(backend().requests("POST", submitPath)[0].json(),
              (json{{"type", "功能建议"}, {"content", "希望加夜间"}}));
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"提交成功，感谢您的反馈"}));

    // Sent: the form only waits to close, and no tap sends the same feedback again.
    ui::Button* sentButton =
        harness->find<ui::Button>([](const ui::Button& b) { return b.title(ui::ControlState::Normal) == "已提交"; });
    ASSERT_TRUE(sentButton);
    EXPECT_FALSE(ScreenHarness::isEnabled(*sentButton));
    harness->tap(sentButton);
    harness->advance(0.05);
    settle();
    EXPECT_EQ(backend().requests("POST", submitPath).size(), 1u) << "nothing sends it again after the success";
    // Time since the success is now about 0.05 + 0.85 = 0.9 seconds, so the form must still be
    // there. Another 0.2 passes the one second mark, and the last 0.5 leaves room for the closing
    // animation.
    harness->advance(0.85);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    harness->advance(0.2);
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "closed 1.0 s after the toast";
}

TEST_F(FeedbackTest, AFailureKeepsEveryInput) {
    open(MockReply::envelope(json::array()));
    backend().on("POST", submitPath, MockReply::envelope(nullptr, 1001, "反馈太频繁"));
    ASSERT_TRUE(harness->tap("其他"));
    fill("闪退了好几次", " qa@example.com ");
    tapSubmit();
    waitFor([&] { return backend().requests("POST", submitPath).size() == 1 && !harness->find<LoadingView>(); },
            "the reply");
    settle();
    // The contact is trimmed for sending only. The field keeps its blanks, as the check below
    // shows.
    EXPECT_EQ(backend().requests("POST", submitPath)[0].json(),
              (json{{"type", "其他"}, {"content", "闪退了好几次"}, {"contact", "qa@example.com"}}));
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"反馈太频繁"}));
    EXPECT_EQ(description()->text(), "闪退了好几次");
    EXPECT_EQ(contact()->text(), " qa@example.com ");
    EXPECT_EQ(chosenChip(), "其他");
    EXPECT_TRUE(ScreenHarness::isEnabled(*submit()));
    // Two seconds is well past the delay after which a successful submit closes the form, so a
    // failure has not started that closing.
    harness->advance(2);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    harness->advance(2);
    EXPECT_TRUE(harness->snapshot("feedback/feedback-filled.png"));
}

// A connection that breaks off reads in the app's language, without the transport's own words.
TEST_F(FeedbackTest, ABrokenConnectionReadsInChinese) {
    open(MockReply::envelope(json::array()));
    backend().on("POST", submitPath, MockReply::drop());
    fill("闪退了好几次");
    tapSubmit();
    // Both conditions are waited for, so the toast is read once the submit has ended and not while
    // it is still running.
    waitFor([&] { return !harness->toastTexts().empty() && !harness->find<LoadingView>(); }, "the failure");
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"网络错误: 与服务器的连接已中断"}));
    EXPECT_EQ(description()->text(), "闪退了好几次");
    EXPECT_EQ(backend().requests("POST", submitPath).size(), 1u)
        << "a feedback that may have arrived is not sent again";
}

} // namespace
