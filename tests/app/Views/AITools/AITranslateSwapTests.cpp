/*
 * Drives the two translation screens against a mock backend and checks that texts, option rows and
 * late answers stay consistent when the user swaps or changes languages. All tests but the last
 * loop over the translator table: they push a new screen, type into the source, tap the action and
 * read both texts back by identifier. Replies held behind a gate let a test act while a request is
 * out, then release the answer and see whether it is dropped. Tests that wait for an absolute
 * request count clear the recorded requests at the end of each pass.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "AIToolScreenTest.h"
#include "Views/AITools/AITranslateProViewController.h"
#include "Views/AITools/AITranslateViewController.h"

namespace {

using testsupport::MockReply;
using testsupport::ScreenHarness;

// The two translators with a swap button: the plain one and the professional one, whose third
// option row (the register) a swap leaves alone.
struct Translator {
    const char* name;
    // A factory and not an instance, so each pass starts on a new controller without texts or
    // selections from an earlier one.
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* path;
    const char* source;
    const char* target;
    const char* swap;
    // The button's title. Tests also look the button up by it during a request, since finding it
    // enabled under this title shows the screen is idle again.
    const char* action;
};

// The order matters: the test of the captioned rows takes index 1 as the professional translator.
const Translator translators[] = {
    {"translate", [] { return std::make_shared<AITranslateViewController>(); }, "/ai/translate", "aiTranslate.source",
     "aiTranslate.target", "aiTranslate.swap", "翻译"},
    {"professional", [] { return std::make_shared<AITranslateProViewController>(); }, "/ai/translate-pro",
     "aiTranslatePro.source", "aiTranslatePro.target", "aiTranslatePro.swap", "专业翻译"},
};

class AITranslateSwapTest : public AIToolScreenTest {
protected:
    // Reads both views anew on each call, source at index 0 and target at index 1, so wait
    // conditions can poll it.
    std::vector<std::string> texts(const Translator& t) const {
        return {textOf(byId(t.source)), textOf(byId(t.target))};
    }
    // ASSERT_TRUE returns from this helper only: a failed tap is recorded, but the calling test
    // goes on to its own checks.
    void swap(const Translator& t) {
        ASSERT_TRUE(harness->tap(byId(t.swap)));
        harness->layout();
    }
};

TEST_F(AITranslateSwapTest, SwappingExchangesLanguagesAndTextsAndTwiceRestoresThem) {
    for (const Translator& t : translators) {
        SCOPED_TRACE(t.name);
        backend().on("POST", t.path, MockReply::envelope({{"translated_text", "Good game"}}));
        push(t.make());
        chooseSegment(0, 0);
        chooseSegment(1, 1);
        // The third option row exists only on the professional screen, so the row count tells the
        // two apart.
        const bool professional = optionRows().size() == 3;
        if (professional) chooseSegment(2, 2);
        typeInto(t.source, "打得好");
        ASSERT_TRUE(tapButton(t.action));
        waitFor([&] { return texts(t)[1] == "Good game"; }, "the translation");
        // Taken once the translation has arrived: {0, 1} for the plain screen, {0, 1, 2} for the
        // professional one.
        const std::vector<int> before = selections();

        swap(t);
        EXPECT_EQ(texts(t), (std::vector<std::string>{"Good game", "打得好"}));
        // Only the first two entries trade places: {0, 1} becomes {1, 0}, and {0, 1, 2} becomes
        // {1, 0, 2}.
        std::vector<int> swapped = professional ? std::vector<int>{1, 0, 2} : std::vector<int>{1, 0};
        EXPECT_EQ(selections(), swapped) << "the register stays";
        EXPECT_EQ(backend().requests("POST", t.path).size(), 1u) << "a swap sends nothing";

        swap(t);
        EXPECT_EQ(texts(t), (std::vector<std::string>{"打得好", "Good game"}));
        EXPECT_EQ(selections(), before);
    }
}

TEST_F(AITranslateSwapTest, ASwapDuringARequestDropsItsAnswerAndKeepsTheUsersText) {
    for (const Translator& t : translators) {
        SCOPED_TRACE(t.name);
        struct Case {
            const char* name;
            MockReply reply;
        };
        // Both outcomes must be dropped: a late success would write into a text view, a late
        // failure would raise a toast.
        const Case cases[] = {
            {"an answer", MockReply::envelope({{"translated_text", "Hello"}})},
            {"a failure", MockReply::envelope(nullptr, 500, "服务繁忙", 400)},
        };
        push(t.make());
        typeInto(t.source, "你好");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto answer = std::make_shared<testsupport::MockGate>();
            backend().on("POST", t.path, MockReply(c.reply).heldUntil(answer));
            // Both cases post to the same path, so the wait is relative: before is 0 for the first
            // case and 1 for the second.
            const std::size_t before = backend().requests("POST", t.path).size();
            ASSERT_TRUE(tapButton(t.action));
            waitForRequests("POST", t.path, before + 1);
            swap(t);
            // The target was still empty, so the swap leaves the source empty and moves the typed
            // text into the target, where a late answer would land.
            EXPECT_EQ(texts(t), (std::vector<std::string>{"", "你好"}));
            ui::Button* idle = buttonTitled(t.action);
            ASSERT_TRUE(idle) << "the dropped translation no longer holds the button";
            EXPECT_TRUE(ScreenHarness::isEnabled(*idle));
            ASSERT_TRUE(letThrough(*answer)) << "the held answer came and was handled";
            EXPECT_EQ(texts(t), (std::vector<std::string>{"", "你好"})) << "the user's text is not overwritten";
            EXPECT_TRUE(harness->toasts().empty());
            // Swaps back so that the source holds the typed text again; the next case needs it
            // there to send a request.
            swap(t);
        }

        // The next translation is shown as usual.
        backend().on("POST", t.path, MockReply::envelope({{"translated_text", "Hi"}}));
        ASSERT_TRUE(tapButton(t.action));
        waitFor([&] { return texts(t)[1] == "Hi"; }, "the next translation");
        EXPECT_EQ(texts(t)[0], "你好");
        backend().clearRequests();
    }
}

// The target language changed while a translation is out: the answer was asked for in the old
// one, and never shows under the new one; the button is free again at once.
TEST_F(AITranslateSwapTest, ALanguageChangedDuringARequestDropsItsAnswer) {
    for (const Translator& t : translators) {
        SCOPED_TRACE(t.name);
        push(t.make());
        chooseSegment(0, 0);
        chooseSegment(1, 1);
        typeInto(t.source, "Hello");
        auto answer = std::make_shared<testsupport::MockGate>();
        backend().on("POST", t.path, MockReply::envelope({{"translated_text", "你好"}}).heldUntil(answer));
        ASSERT_TRUE(tapButton(t.action));
        waitForRequests("POST", t.path, 1);
        chooseSegment(1, 2); // 日文
        // Checked before the gate opens, so it is the language change that frees the button and
        // not the arrival of the answer.
        ui::Button* idle = buttonTitled(t.action);
        ASSERT_TRUE(idle) << "the dropped translation no longer holds the button";
        EXPECT_TRUE(ScreenHarness::isEnabled(*idle));
        ASSERT_TRUE(letThrough(*answer)) << "the held answer came and was handled";
        EXPECT_EQ(texts(t), (std::vector<std::string>{"Hello", ""})) << "the answer for 英文 shows under 日文";

        // Asked again, the answer in the language chosen shows.
        backend().on("POST", t.path, MockReply::envelope({{"translated_text", "こんにちは"}}));
        ASSERT_TRUE(tapButton(t.action));
        waitFor([&] { return texts(t)[1] == "こんにちは"; }, "the translation into 日文");
        // If the field is absent, value() yields the empty default and the comparison fails with a
        // readable message.
        EXPECT_EQ(backend().requests("POST", t.path).back().json().value("target_lang", ""), "ja");
        backend().clearRequests();
    }
}

TEST_F(AITranslateSwapTest, EachTranslatorOpensOnChineseIntoEnglish) {
    for (const Translator& t : translators) {
        SCOPED_TRACE(t.name);
        backend().on("POST", t.path, MockReply::envelope({{"translated_text", "Good game"}}));
        push(t.make());
        // Read before any segment is chosen, so these are the screen's own defaults.
        const std::vector<int> opened = selections();
        ASSERT_GE(opened.size(), 2u);
        EXPECT_EQ(opened[0], 0) << "中文";
        EXPECT_EQ(opened[1], 1) << "英文";
        typeInto(t.source, "打得好");
        ASSERT_TRUE(tapButton(t.action));
        waitForRequests("POST", t.path, 1);
        const nlohmann::json body = backend().requests("POST", t.path).back().json();
        EXPECT_EQ(body["source_lang"], "zh");
        EXPECT_EQ(body["target_lang"], "en");
        backend().clearRequests();
    }
}

TEST_F(AITranslateSwapTest, TheProfessionalRowsSayWhichIsSourceAndWhichIsTarget) {
    push(translators[1].make());
    const auto rows = optionRows();
    ASSERT_EQ(rows.size(), 3u);
    struct Case {
        const char* caption;
        std::size_t row;
    };
    for (const Case c : {Case{"源语言", 0}, Case{"目标语言", 1}}) {
        SCOPED_TRACE(c.caption);
        ui::View* caption = harness->findByText(c.caption);
        ASSERT_TRUE(caption);
        const core::Rect label = ScreenHarness::frameInWindow(*caption);
        const core::Rect row = ScreenHarness::frameInWindow(*rows[c.row]);
        EXPECT_LE(label.maxY(), row.minY()) << "right above its row";
        // The gap must stay under 12: a caption ending at 100 passes with its row at 108 and fails
        // with it at 112.
        EXPECT_LT(row.minY() - label.maxY(), 12);
        // The second caption must also clear the first row, or it could be read as belonging to
        // that one.
        if (c.row > 0) {
            EXPECT_GE(label.minY(), ScreenHarness::frameInWindow(*rows[c.row - 1]).maxY()) << "below the row before";
        }
    }
    EXPECT_TRUE(harness->snapshot("aitools/translate-pro-rows.png"));
}

} // namespace
