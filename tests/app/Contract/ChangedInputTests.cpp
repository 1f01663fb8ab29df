// The screen contract's case (i), held on every screen whose read depends on an input the user
// changes (a keyword, a filter, a chip, a segment that picks what is read, a language, a tone): the
// answer to a read asked for with the input before a change never shows after it.
//
// The screen opened and loaded, the input changed once with every answer of the API held behind a
// gate (and every text a user reads in it marked as older), the input changed again with the
// answers handed on, then the held answers released: the screen shows what it showed before the
// release, and no text of the held answers. On an AI tool's form the read is the user's ask (the
// action button) and the change the option it was asked with.
//
// Every screen with such an input is in the inputs table below; a screen with an input that no
// read depends on is in inputsLeftOut, with the reason. Any other screen has no input it reads by.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Navigation/ScreenNames.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/views/View.h"
#include "support/ScreenHarness.h"

#include "ContractProxy.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace changedinputs {

using testsupport::MockGate;
using testsupport::RecordedRequest;
using testsupport::ScreenHarness;

using Step = std::function<bool(ScreenHarness&)>;

// One screen's input, and how a user changes it.
struct InputChange {
    // The input, in words.
    std::string_view what;
    // What the user fills in before asking, on a form; none on a list.
    Step prepare;
    // The change whose read is held: a list's input changed, a form's ask.
    Step first;
    // The input changed again.
    Step second;
};

// ---- Steps ---------------------------------------------------------------------------------------

// Segment `index` of the `control`-th option row the screen shows, chosen as a tap chooses it.
Step segment(std::size_t control, int index) {
    return [control, index](ScreenHarness& h) {
        const std::vector<ui::SegmentedControl*> rows = h.findAll<ui::SegmentedControl>(
            [](const ui::SegmentedControl& row) { return ScreenHarness::isVisible(row); });
        if (control >= rows.size() || index >= rows[control]->numberOfSegments()) return false;
        rows[control]->setSelectedSegmentIndex(index);
        rows[control]->sendActions(ui::ControlEvent::ValueChanged);
        return true;
    };
}

// A tap on what shows `title` (a chip, a tab).
Step tapTitle(std::string title) {
    return [title = std::move(title)](ScreenHarness& h) { return h.tap(title); };
}

// `keyword` typed into the search bar and submitted.
Step search(std::string keyword) {
    return [keyword = std::move(keyword)](ScreenHarness& h) {
        auto* bar = h.find<ui::SearchBar>([](const ui::SearchBar& b) { return ScreenHarness::isVisible(b); });
        if (!bar || !h.tap(&bar->searchTextField())) return false;
        h.replaceText(keyword);
        h.pressReturn();
        return true;
    };
}

// `text` typed into the form's first box the user types in.
Step typeInForm(std::string text) {
    return [text = std::move(text)](ScreenHarness& h) {
        ui::View* box = h.find([](const ui::View& v) {
            const auto* textView = dynamic_cast<const ui::TextView*>(&v);
            return ScreenHarness::isVisible(v) &&
                   ((textView && textView->isEditable()) || dynamic_cast<const ui::TextField*>(&v));
        });
        return box && h.typeText(box, text);
    };
}

// A tap on the button that shows the symbol `name`.
Step tapSymbol(std::string name) {
    return [name = std::move(name)](ScreenHarness& h) {
        return h.tap(h.find(
            [&](const ui::View& v) { return ScreenHarness::isVisible(v) && ScreenHarness::symbolName(v) == name; }));
    };
}

// An AI tool's form: a text typed, the ask tapped, then option `index` of its `control`-th row.
InputChange aiForm(std::string_view what, std::string ask, std::size_t control = 0, int index = 1) {
    return {what, typeInForm("帮我看看这段话"), tapTitle(std::move(ask)), segment(control, index)};
}

// A list whose option row picks what it reads: its second option, then its first again.
InputChange segments(std::string_view what) { return {what, nullptr, segment(0, 1), segment(0, 0)}; }

// ---- The tables ----------------------------------------------------------------------------------

const std::map<std::string_view, InputChange>& screenInputs() {
    static const std::map<std::string_view, InputChange> inputs = {
        {"products", {"a category chip", nullptr, tapTitle("外设"), tapTitle("全部")}},
        {"orders", {"an order state's tab", nullptr, tapTitle("待付款"), tapTitle("全部")}},
        {"live", {"a category chip", nullptr, tapTitle("游戏"), tapTitle("推荐")}},
        {"live-plaza", {"the keyword", nullptr, search("巅峰"), search("原神")}},
        {"live-square", {"the keyword", nullptr, search("巅峰"), search("原神")}},
        {"points-records", {"a record type's tab", nullptr, tapTitle("赚取"), tapTitle("全部")}},
        {"live-rank", segments("the ranking")},
        {"my-matches", segments("a match state")},
        {"my-tournaments", segments("a tournament state")},
        {"team-match", segments("the game")},
        {"coupons", segments("mine or those to claim")},
        {"messages", segments("conversations or notifications")},
        {"friend-requests", segments("received or sent")},
        {"profile-search", segments("what kind of hit")},
        {"tournament-schedule", segments("the stage")},
        {"ai-translate", aiForm("the target language", "翻译", 1, 2)},
        {"ai-translate-pro", aiForm("the target language", "专业翻译", 1, 2)},
        {"ai-translation", aiForm("the target language", "翻译", 1, 2)},
        {"ai-writing", aiForm("the style", "生成内容")},
        {"ai-polish", aiForm("the tone", "开始润色")},
        {"ai-code-assistant", aiForm("the language", "执行")},
        {"ai-image", aiForm("the style", "生成图片")},
        {"ai-drawing", aiForm("the style", "生成图片")},
        {"ai-story", aiForm("the genre", "开始创作")},
        {"ai-text-summary", aiForm("the length", "生成摘要")},
        {"ai-summary", aiForm("the length", "生成摘要")},
        {"ai-programming", aiForm("the language", "生成代码")},
        {"ai-music", aiForm("the genre", "生成音乐")},
        {"ai-chatbot", {"the companion", typeInForm("帮我看看这段话"), tapSymbol("paperplane.fill"), segment(0, 1)}},
    };
    return inputs;
}

// The screens with an input that no read depends on, with the reason.
const std::map<std::string_view, std::string_view>& inputsLeftOut() {
    static const std::map<std::string_view, std::string_view> leftOut = {
        {"home",
         "its search box opens the search screen with the keyword; the home page reads by nothing the user changes"},
        {"community", "its segments show the posts, topics and teams read together as it opens"},
        {"tools", "its segments show sections read together as it opens"},
        {"gift-center", "its segments show the packs and the user's own, read together as it opens"},
        {"my-gifts", "its segments filter the gifts of its one read on the device"},
        {"tournaments", "its segments filter the tournaments of its one read on the device"},
        {"wallpapers", "its one chip is 全部: the wallpapers come without categories to choose from"},
        {"search", "a search covers the screen with its overlay until it answers: no keyword or tab changes meanwhile"},
        {"search-results", "its segments filter the hits of the one keyword it was opened with"},
        {"live-list", "it lists the category it was opened with and offers no other"},
        {"live-category-filter",
         "the category chosen goes back to the screen that opened it; it reads only the categories"},
        {"ai-tool-home-detail", "its segments switch between the form and the history read as it opens"},
        {"other-user", "its segments switch between sections of samples kept on the device"},
        {"events", "its segments filter a list kept on the device"},
        {"collections", "its segments filter collections kept on the device"},
        {"theme", "its options are the device's settings"},
        {"live-settings", "its options are preferences kept on the device"},
        {"edit-profile", "its options are values of the form, sent only on save"},
        {"team-join", "its segments switch between joining and creating, forms sent only on the user's tap"},
        {"ai-voice", "its one request, the speech of a text, depends on the text alone; the mode only picks the form"},
        {"team-matchmaking", "its conditions are sent only when the user taps 开始匹配"},
    };
    return leftOut;
}

class ChangedInputTest : public contract::ScreenCaseTest {
protected:
    void TearDown() override {
        gate->open();
        contract::ScreenCaseTest::TearDown();
    }

    std::shared_ptr<MockGate> gate = std::make_shared<MockGate>();
};

TEST_P(ChangedInputTest, I_AnAnswerForAnInputChangedSinceNeverShows) {
    const InputChange& input = screenInputs().at(GetParam());
    openScreen();
    if (input.prepare) {
        ASSERT_TRUE(input.prepare(*harness)) << input.what << ": the form could not be filled in";
    }
    settle();

    proxy->setRule([this](const RecordedRequest& request) {
        if (!contract::Proxy::isApi(request)) return proxy->forward(request);
        return contract::Proxy::marked(proxy->forward(request), contract::Proxy::olderMarker).heldUntil(gate);
    });
    ASSERT_TRUE(input.first(*harness)) << input.what << ": not changed";
    ASSERT_TRUE(harness->waitUntil([&] { return harness->backend().heldReplyCount() > 0; }, 30))
        << input.what << ": changed, it read nothing";
    proxy->setRule(nullptr);
    ASSERT_TRUE(input.second(*harness)) << input.what << ": not changed again";
    settle();
    // In any order: a list reloaded with the same rows may lay its cells out in another order.
    std::vector<std::string> before = textsWithoutToasts();
    std::ranges::sort(before);

    gate->open();
    EXPECT_TRUE(harness->waitUntilQuiet(30));
    std::vector<std::string> after = textsWithoutToasts();
    std::ranges::sort(after);
    SCOPED_TRACE("after the held answers it shows: " + contract::joined(after));
    std::vector<std::string> older;
    for (const std::string& text : after)
        if (text.find(contract::Proxy::olderMarker) != std::string::npos &&
            std::ranges::find(before, text) == before.end())
            older.push_back(text);
    EXPECT_TRUE(older.empty()) << input.what << ": an answer for the input before shows: " << contract::joined(older);
    EXPECT_EQ(contract::joined(after), contract::joined(before))
        << input.what << ": the held answers changed the screen";
}

// Every name of the two tables is a screen of the screen table, in one of them only.
TEST(ChangedInputTable, NamesScreensOfTheTableOnce) {
    for (const auto& [name, input] : screenInputs()) {
        EXPECT_TRUE(ScreenNames::find(name)) << name;
        EXPECT_FALSE(inputsLeftOut().contains(name)) << name << " is both changed and left out";
        EXPECT_TRUE(input.first && input.second) << name;
    }
    for (const auto& [name, reason] : inputsLeftOut()) {
        EXPECT_TRUE(ScreenNames::find(name)) << name;
        EXPECT_FALSE(reason.empty()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryInput, ChangedInputTest, ::testing::ValuesIn(contract::namesOf(screenInputs())),
                         contract::caseName);

} // namespace changedinputs
