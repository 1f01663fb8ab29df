/*
 * Checks three card-grid screens: the launcher, the writing-tool catalogue and the AI tools home.
 * What the grids have in common is driven by one table of expected titles and cards, while the
 * tests of what a card opens take each screen separately. Those push the screen, tap a card
 * through tapCard(), look at the controller it answers and call back() before the next card, since
 * each tap has to start with the grid on top of the stack. The cards are counted as eleven
 * throughout, so adding one means changing the table and the loops together.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "AIToolScreenTest.h"
#include "Navigation/Screens/AI.h"
#include "Views/AITools/AIToolSelectorViewController.h"
#include "Views/AITools/AIToolViewController.h"
#include "Views/AITools/AIToolWorkbenchViewController.h"
#include "Views/AITools/AITranslateProViewController.h"
#include "Views/AITools/AITranslateViewController.h"
#include "Views/AITools/AIVoiceViewController.h"
#include "Views/AITools/AIWritingViewController.h"
#include "Views/AITools/AiToolDetailViewController.h"
#include "Views/AITools/AiToolsHomeViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace {

using testsupport::MockReply;
using testsupport::ScreenHarness;

using OpenedScreen = std::function<std::shared_ptr<ui::ViewController>()>;

// The lambda makes a new Screen on each call, and std::function turns its pointer into one to the
// base class. That lets these factories stand in one list beside the Screens functions.
template <class Screen>
OpenedScreen made() {
    return [] { return std::make_shared<Screen>(); };
}

// One fixed catalogue: how it is made, its title, its cards' names in order, what its first and
// last cards say, and its snapshot.
struct CatalogueCase {
    // Used in failure messages; the picture's name comes from `snapshot`.
    const char* name;
    OpenedScreen make;
    const char* title;
    // Compared as a whole list, so a missing, extra or moved card fails.
    std::vector<std::string> names;
    // All the texts of the eleventh card: its name, then its description.
    std::vector<std::string> lastCard;
    const char* snapshot;
};

// The names are written out here and not read from the screens' own catalogue(), so a change there
// shows up as a failure.
const std::vector<CatalogueCase>& catalogues() {
    static const std::vector<CatalogueCase> all{
        {"launcher",
         made<AIToolViewController>(),
         "AI 工具",
         {"AI 翻译", "AI 写作", "AI 对话", "AI 绘画", "AI 语音", "AI 编程", "AI 摘要", "AI 润色", "AI 聊天",
          "AI 翻译官", "AI 助手"},
         {"AI 助手", "全能 AI 助手"},
         "aihub/launcher.png"},
        {"writing-tool catalogue",
         made<AIToolSelectorViewController>(),
         "AI 工具箱",
         {"内容摘要", "智能翻译", "语法检查", "标题生成", "大纲生成", "剧本生成", "评论生成", "SEO优化", "诗文创作",
          "故事生成", "代码助手"},
         {"代码助手", "代码片段生成"},
         "aihub/writing-catalogue.png"},
        {"AI tools home",
         made<AiToolsHomeViewController>(),
         "AI 工具",
         {"AI 翻译", "AI 写作", "AI 聊天", "AI 绘画", "AI 语音", "AI 编程", "AI 摘要", "AI 问答", "AI 翻译官",
          "AI 修图", "AI 游戏助手"},
         {"AI 游戏助手", "游戏智能辅助"},
         "aihub/tools-home.png"},
    };
    return all;
}

class AIToolCataloguesTest : public AIToolScreenTest {
protected:
    // Dereferences what it finds, so a screen with a collection view must be showing.
    ui::CollectionView& grid() const { return *harness->find<ui::CollectionView>(); }
    // Card `index`, scrolled into sight.
    std::shared_ptr<ui::CollectionViewCell> card(int index) {
        // Scrolls without animation and lays out at once, so that the cell exists when it is asked
        // for. The grid stays scrolled afterwards, which matters to callers that take a picture.
        grid().scrollToItem({0, index}, ui::CollectionView::ScrollPosition::CenteredVertically, false);
        harness->layout();
        return grid().cellForItemAt({0, index});
    }
    // Taps card `index` and answers the screen it opened (none: nothing was pushed), leaving it on
    // the stack.
    ui::ViewController* tapCard(int index) {
        auto cell = card(index);
        // Taken before the tap, so that exactly one more controller counts as a push. A missing
        // cell, a tap that did not land and a tap that opened nothing all answer null.
        const std::size_t depth = navigation->viewControllers().size();
        if (!cell || !harness->tap(cell.get())) return nullptr;
        harness->advance(0.6);
        if (navigation->viewControllers().size() != depth + 1) return nullptr;
        // A raw pointer to a screen on the stack: use it before back() pops that screen.
        return navigation->topViewController();
    }
    // Pops without animation, then lets time pass so that the grid is ready for the next tap.
    void back() {
        navigation->popViewController(false);
        harness->advance(0.6);
    }
};

TEST_F(AIToolCataloguesTest, ElevenCardsInOrderTwoToARow) {
    for (const CatalogueCase& catalogue : catalogues()) {
        SCOPED_TRACE(catalogue.name);
        push(catalogue.make());
        EXPECT_EQ(navigation->topViewController()->title(), catalogue.title);
        ASSERT_EQ(grid().numberOfItems(0), 11);
        std::vector<std::string> names;
        for (int i = 0; i < 11; ++i) {
            auto cell = card(i);
            ASSERT_TRUE(cell);
            // at() throws for a card without text, which fails the test where [] would be
            // undefined.
            names.push_back(textsIn(*cell).at(0));
        }
        EXPECT_EQ(names, catalogue.names);
        EXPECT_EQ(textsIn(*card(10)), catalogue.lastCard);
        // Each frame is read after scrolling to its own card. Cards of one row scroll to the same
        // offset, so their tops can be compared.
        const core::Rect first = ScreenHarness::frameInWindow(*card(0)),
                         second = ScreenHarness::frameInWindow(*card(1));
        EXPECT_EQ(first.minY(), second.minY()) << "two to a row";
        // Of the 390 points, 48 are not card, which leaves (390 - 48) / 2 = 171 for each.
        EXPECT_NEAR(first.width(), (390 - 48) / 2.0, 0.01);
        const double tenthRow = ScreenHarness::frameInWindow(*card(9)).minY();
        // Ten cards fill five rows, so index 10 starts a sixth.
        EXPECT_GT(ScreenHarness::frameInWindow(*card(10)).minY(), tenthRow)
            << "the last row holds the eleventh card alone";
        // Reading the cards left the grid scrolled down; the picture is taken from the top.
        grid().setContentOffset({0, 0}, false);
        harness->layout();
        EXPECT_TRUE(harness->snapshot(catalogue.snapshot));
    }
}

TEST_F(AIToolCataloguesTest, On320PointsCardsAre136Wide) {
    // Swaps in a narrower window before anything is pushed. By the sum used above, (320 - 48) / 2
    // gives the 136 points expected below.
    harness = std::make_unique<ScreenHarness>(core::Size{320, 568});
    harness->backend();
    for (const CatalogueCase& catalogue : catalogues()) {
        SCOPED_TRACE(catalogue.name);
        push(catalogue.make());
        const core::Rect first = ScreenHarness::frameInWindow(*card(0)),
                         second = ScreenHarness::frameInWindow(*card(1));
        EXPECT_NEAR(first.width(), 136, 0.01);
        EXPECT_EQ(first.minY(), second.minY());
        harness->expectLegibleLayout(catalogue.name);
    }
}

TEST_F(AIToolCataloguesTest, TheLauncherOpensEachToolByNumber) {
    // In card order, so the index is the card's number. Two entries are easy to swap: card 2, "AI
    // 对话", opens makeAIChat, and card 8, "AI 聊天", opens makeAIChatBot.
    const OpenedScreen expected[] = {
        made<AITranslateViewController>(),
        made<AIWritingViewController>(),
        Screens::makeAIChat,
        Screens::makeAIDrawing,
        made<AIVoiceViewController>(),
        Screens::makeAIProgramming,
        Screens::makeAISummary,
        Screens::makeAIPolish,
        Screens::makeAIChatBot,
        made<AITranslateProViewController>(),
        Screens::makeAIGeneralAssistant,
    };
    push(std::make_shared<AIToolViewController>());
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(AIToolViewController::catalogue()[static_cast<std::size_t>(i)].name);
        // A second screen of the expected kind, made for its type and not shown.
        const auto screenOf = expected[i]();
        ui::ViewController* opened = tapCard(i);
        ASSERT_TRUE(opened);
        // typeid of the dereferenced pointers gives the type of the object itself, not of the base
        // class. One side becomes a std::string, so the names are compared as text and not as
        // addresses.
        EXPECT_EQ(std::string(typeid(*opened).name()), typeid(*screenOf).name());
        back();
    }
}

TEST_F(AIToolCataloguesTest, TheWritingCatalogueOpensAWorkbenchForTheToolTapped) {
    push(std::make_shared<AIToolSelectorViewController>());
    for (int i = 0; i < 11; ++i) {
        const AIToolSelectorViewController::AITool& tool =
            AIToolSelectorViewController::catalogue()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(tool.name);
        // A dynamic_cast of null is null, so a tap that opened nothing and one that opened another
        // kind of screen both stop at the assertion below.
        auto* workbench = dynamic_cast<AIToolWorkbenchViewController*>(tapCard(i));
        ASSERT_TRUE(workbench);
        EXPECT_EQ(workbench->title(), tool.name);
        EXPECT_EQ(workbench->tool().id, tool.id);
        back();
    }
}

TEST_F(AIToolCataloguesTest, TheHomeOpensARunnerForTheToolTapped) {
    // Set before the first tap, since opening a runner asks for its history. The {id} pattern
    // covers all eleven tools with one reply.
    backend().on("GET", "/ai/tools/{id}/history", MockReply::envelope(nlohmann::json::array()));
    push(std::make_shared<AiToolsHomeViewController>());
    for (int i = 0; i < 11; ++i) {
        const AiToolsHomeViewController::AiTool& tool =
            AiToolsHomeViewController::catalogue()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(tool.name);
        auto* runner = dynamic_cast<AiToolDetailViewController*>(tapCard(i));
        ASSERT_TRUE(runner);
        EXPECT_EQ(runner->title(), tool.name);
        // Tool ids start at 1 while cards start at 0, so card 0 must ask for /ai/tools/1/history.
        EXPECT_EQ(runner->tool().id, i + 1);
        waitForRequests("GET", ("/ai/tools/" + std::to_string(i + 1) + "/history").c_str(), 1);
        back();
    }
}

TEST_F(AIToolCataloguesTest, TheHomeDrawsEachSymbolInItsToolsColour) {
    push(std::make_shared<AiToolsHomeViewController>());
    // In card order; teal stands twice, for cards 5 and 9.
    const ui::Color colours[] = {ui::Color::systemBlue(),   ui::Color::systemGreen(),  ui::Color::systemPurple(),
                                 ui::Color::systemOrange(), ui::Color::systemPink(),   ui::Color::systemTeal(),
                                 ui::Color::systemIndigo(), ui::Color::systemYellow(), ui::Color::systemRed(),
                                 ui::Color::systemTeal(),   ui::Color::systemBrown()};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        auto cell = card(i);
        ASSERT_TRUE(cell);
        auto* icon = harness->find<ui::ImageView>([&](const ui::ImageView& view) {
            // The search covers more than this card, so each image's ancestors are climbed until
            // the cell turns up. Without this, an image of another card could match.
            for (const ui::View* up = &view; up; up = up->superview())
                if (up == cell.get()) return true;
            return false;
        });
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->tintColor(), colours[i]);
        EXPECT_EQ(ScreenHarness::symbolName(*icon),
                  AiToolsHomeViewController::catalogue()[static_cast<std::size_t>(i)].icon);
    }
}

TEST_F(AIToolCataloguesTest, OutsideANavigationStackACardOpensNothing) {
    for (const CatalogueCase& catalogue : catalogues()) {
        SCOPED_TRACE(catalogue.name);
        auto screenShown = catalogue.make();
        // The screen becomes the root itself, with no navigation controller around it to push
        // onto.
        harness->setRoot(screenShown);
        harness->advance(0.1);
        auto cell = card(0);
        ASSERT_TRUE(cell);
        // The tap has to land, or the checks below would pass without the card having been asked
        // for anything.
        ASSERT_TRUE(harness->tap(cell.get()));
        harness->advance(0.6);
        // Together these two rule out a replaced root and a screen presented over it.
        EXPECT_EQ(harness->root(), screenShown.get());
        EXPECT_TRUE(harness->presentedControllers().empty());
    }
}

} // namespace
