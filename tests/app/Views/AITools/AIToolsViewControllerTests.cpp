/*
 * Tests the tool hub from the list reply to the cards on screen: how a tool's type sets its badge,
 * symbol and colour, which screen a card opens, and what shows when the list is empty, refused,
 * unreadable or overtaken by a later one. Most tests set a reply for the list path, open the hub
 * and wait for its loading overlay to go, then read the cards back from the view tree. Gates hold
 * a reply back where the order of events matters. The last fixture points the network service at
 * the sample back end instead of the mock.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "AIToolScreenTest.h"
#include "Navigation/Screens/AI.h"
#include "Services/NetworkService.h"
#include "Views/AITools/AIToolSelectorViewController.h"
#include "Views/AITools/AIToolsViewController.h"
#include "Views/AITools/AITranslateViewController.h"
#include "Views/AITools/AIVideoEditViewController.h"
#include "Views/AITools/AIVoiceViewController.h"
#include "Views/AITools/AIWritingViewController.h"
#include "Views/Common/LoadingView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/RefreshControl.h"
#include "support/SampleBackend.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// Relative to the API's base; the sample back end logs the same request as
// "/api/v1/ai-tools/list".
constexpr const char* listPath = "/ai-tools/list";

// A tool in the toolbox's own spelling, with "tool_type" and "icon". The description follows from
// the name, so "翻译" gets "翻译的说明". An empty `icon` is still sent as a key, which matters because an
// item lacking the key makes the list unreadable.
json serverTool(int64_t id, const std::string& type, const std::string& icon, const std::string& name) {
    return {{"id", id}, {"name", name}, {"description", name + "的说明"}, {"icon", icon}, {"tool_type", type}};
}

// Wraps the tools as a page; the total is taken from the array and so agrees with it.
json listReply(const json& tools) { return {{"list", tools}, {"total", tools.size()}}; }

json sixTools() {
    json tools = json::array();
    // The id comes from the array's size before the push, so the ids run from 1 to 6 in the order
    // of the types.
    for (const char* type : {"copywriting", "image_gen", "strategy", "data_analysis", "companion", "customer_service"})
        tools.push_back(serverTool(static_cast<int64_t>(tools.size()) + 1, type, "", std::string("工具") + type));
    return tools;
}

// A tool in the catalogue's own spelling: "type", and neither description nor picture unless added.
json catalogueTool(int64_t id, const std::string& type, const std::string& name) {
    return {{"id", id},       {"type", type}, {"name", name}, {"is_available", true}, {"cost_type", "free"},
            {"cost_value", 0}};
}

std::string pngBytes() {
    // A real encoded image, 8 by 8 and red, so that the picture's route serves bytes that can be
    // decoded.
    const std::vector<std::uint8_t> png = ui::Image::fromColor(ui::Color(1, 0, 0, 1), {8, 8})->pngData();
    return std::string(png.begin(), png.end());
}

using ScreenMaker = std::function<std::shared_ptr<ui::ViewController>()>;

// Gives a screen class the same shape as the `Screens::make...` functions, so both fit into one
// route table.
template <class Screen>
ScreenMaker screen() {
    return [] { return std::make_shared<Screen>(); };
}

// Reads the cards in two ways: `cards()` takes what is visible at the moment, while `cardNames()`
// and `open()` go by index and scroll each item into sight first. The cell pointers are not owned,
// so tests ask for the cards again after the list or the scroll position changes.
class AIToolsViewControllerTest : public AIToolScreenTest {
protected:
    // Opens the hub and waits for its list to be answered.
    void openHub() {
        // Tests open the hub several times against one log. With one read logged, the next opening
        // waits for the second instead of passing on the first.
        const std::size_t before = backend().requests("GET", listPath).size();
        push(std::make_shared<AIToolsViewController>());
        waitForRequests("GET", listPath, before + 1);
        // The request being logged says nothing of its answer; the overlay going away marks the
        // load as finished.
        waitFor([&] { return !overlayShows(); }, "the list");
    }
    // The cards on screen, top to bottom and left to right.
    std::vector<ui::CollectionViewCell*> cards() const {
        harness->layout();
        auto cells = harness->findAll<ui::CollectionViewCell>(
            [](const ui::CollectionViewCell& cell) { return ScreenHarness::isVisible(cell); });
        // The order in which cells are found is not relied on. Cards of one row share the same top
        // edge, so a tie there is settled by the left edge.
        std::sort(cells.begin(), cells.end(), [](const ui::View* a, const ui::View* b) {
            const core::Rect fa = ScreenHarness::frameInWindow(*a), fb = ScreenHarness::frameInWindow(*b);
            return fa.minY() != fb.minY() ? fa.minY() < fb.minY() : fa.minX() < fb.minX();
        });
        return cells;
    }
    // The names of every card the grid holds, in order, each scrolled into sight.
    std::vector<std::string> cardNames() {
        std::vector<std::string> names;
        harness->layout();
        for (int i = 0; i < grid().numberOfItems(0); ++i) {
            // A collection view keeps cells just for the items near its visible part, so an item
            // has to be scrolled in before its cell can be had.
            grid().scrollToItem({0, i}, ui::CollectionView::ScrollPosition::CenteredVertically, false);
            harness->layout();
            // The name is the card's first text. An item without a cell is left out, which makes
            // the answer too short and fails the comparison.
            if (auto cell = grid().cellForItemAt({0, i})) names.push_back(textsIn(*cell).at(0));
        }
        // Back to the top, so that a following `cards()` starts at the first card again.
        grid().setContentOffset(grid().minimumContentOffset(), false);
        harness->layout();
        return names;
    }
    // The card's icon as shown: the type's symbol, or the tool's picture once it has come.
    static ui::ImageView* iconOf(ui::View& cell) {
        // The search goes depth first and the first visible image view wins. A hidden one gives
        // null, and the loop in its parent goes on to the next sibling.
        if (auto* image = dynamic_cast<ui::ImageView*>(&cell))
            return ScreenHarness::isVisible(*image) ? image : nullptr;
        for (const auto& child : cell.subviews())
            if (ui::ImageView* found = iconOf(*child)) return found;
        return nullptr;
    }
    // A symbol image has a symbol name and a downloaded picture has none, so an image without a
    // name is taken for the picture.
    static bool showsPicture(ui::View& cell) {
        ui::ImageView* icon = iconOf(cell);
        return icon && icon->image() && ScreenHarness::symbolName(*icon).empty();
    }
    // The badge is the card's last text, which holds whether or not a description stands between
    // it and the name.
    static std::string badgeOf(const ui::View& cell) { return textsIn(cell).back(); }
    // Dereferences what it finds, so a screen with a grid has to be up before this is called.
    ui::CollectionView& grid() const { return *harness->find<ui::CollectionView>(); }
    bool overlayShows() const {
        return harness->find<LoadingView>([](const LoadingView& overlay) { return ScreenHarness::isVisible(overlay); });
    }
    // A screen without a refresh control reads as not refreshing.
    bool refreshSpins() const {
        auto* control = harness->find<ui::RefreshControl>();
        return control && control->isRefreshing();
    }
    // Taps card `index` and answers the class of the screen it opened (empty: none), taking it off
    // the stack again.
    std::string open(int index) {
        grid().scrollToItem({0, index}, ui::CollectionView::ScrollPosition::CenteredVertically, false);
        harness->layout();
        auto cell = grid().cellForItemAt({0, index});
        const std::size_t depth = navigation->viewControllers().size();
        if (!cell || !harness->tap(cell.get())) return {};
        // Lets the push animation end before the stack is looked at.
        harness->advance(0.6);
        // Exactly one more screen has to be on the stack; anything else reads as having opened
        // nothing.
        if (navigation->viewControllers().size() != depth + 1) return {};
        // The dereference makes `typeid` give the controller's actual class. The name is copied
        // before the pop, after which the controller may no longer exist.
        std::string opened = typeid(*navigation->topViewController()).name();
        navigation->popViewController(false);
        harness->advance(0.6);
        return opened;
    }
};

TEST_F(AIToolsViewControllerTest, AServerListIsMappedByTypeWhateverItsAvailability) {
    json unavailable = serverTool(4, "strategy", "", "不可用的工具");
    unavailable["is_available"] = false;
    backend().on("GET", listPath,
                 MockReply::envelope(listReply(
                     json::array({serverTool(11, "translate", "", "翻译"), serverTool(12, "voice", "star.fill", "配音"),
                                  serverTool(13, "Translate", "", "大写的类型"), unavailable}))));
    openHub();
    EXPECT_EQ(backend().requests("GET", listPath).size(), 1u);
    EXPECT_TRUE(backend().requests("GET", listPath).front().query.empty()) << "no parameters";

    struct Card {
        const char* name;
        const char* description;
        const char* badge;
        const char* symbol;
        ui::Color color;
    };
    // One rule to a row: a listed type brings its own badge, symbol and colour; an icon name sent
    // with the tool is shown as its symbol; "Translate" with a capital falls to the badge "其他" and
    // the sparkles; and an unavailable tool looks like any other strategy tool.
    const Card expected[] = {
        {"翻译", "翻译的说明", "翻译", "character.bubble", ui::Color::systemIndigo()},
        {"配音", "配音的说明", "语音", "star.fill", ui::Color(0, 0.72, 0.71)},
        {"大写的类型", "大写的类型的说明", "其他", "sparkles", ui::Color::systemBlue()},
        {"不可用的工具", "不可用的工具的说明", "攻略", "flag.checkered", ui::Color::systemGreen()},
    };
    const auto shown = cards();
    ASSERT_EQ(shown.size(), std::size(expected));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(textsIn(*shown[i]),
                  (std::vector<std::string>{expected[i].name, expected[i].description, expected[i].badge}));
        ui::ImageView* icon = iconOf(*shown[i]);
        ASSERT_TRUE(icon);
        EXPECT_EQ(ScreenHarness::symbolName(*icon), expected[i].symbol);
        EXPECT_EQ(icon->tintColor(), expected[i].color);
        // The icon sits in a well tinted with the same colour at a tenth of its strength.
        EXPECT_EQ(icon->superview()->backgroundColor(), expected[i].color.withAlphaComponent(0.1));
    }
    EXPECT_EQ(open(0), typeid(AITranslateViewController).name());
    EXPECT_EQ(open(2), typeid(AIToolSelectorViewController).name()) << "a type differing in case is unlisted";
    // The factory does not name the class it makes, so a screen is built here just to read its
    // type.
    const auto battle = Screens::makeAIBattleAnalysis();
    EXPECT_EQ(open(3), typeid(*battle).name()) << "an unavailable tool opens all the same";
    EXPECT_TRUE(harness->snapshot("aihub/toolbox-server.png"));
}

TEST_F(AIToolsViewControllerTest, EveryToolTypeOpensItsScreenFromOneTable) {
    struct Route {
        const char* type;
        ScreenMaker screen;
    };
    // The last two rows, "writing" and an empty type, are not listed types and fall back to the
    // selector screen.
    const Route routes[] = {
        {"copywriting", screen<AIWritingViewController>()},
        {"image_gen", Screens::makeAIImageGenerate},
        {"strategy", Screens::makeAIBattleAnalysis},
        {"data_analysis", Screens::makeAIGeneralAssistant},
        {"companion", Screens::makeAIChatBot},
        {"customer_service", Screens::makeAIChat},
        {"translate", screen<AITranslateViewController>()},
        {"summary", Screens::makeAISummary},
        {"polish", Screens::makeAIPolish},
        {"video_edit", screen<AIVideoEditViewController>()},
        {"voice", screen<AIVoiceViewController>()},
        {"programming", Screens::makeAIProgramming},
        {"writing", screen<AIToolSelectorViewController>()},
        {"", screen<AIToolSelectorViewController>()},
    };
    json tools = json::array();
    // One tool for each route, in the same order, so that card `i` belongs to route `i`.
    for (std::size_t i = 0; i < std::size(routes); ++i)
        tools.push_back(
            serverTool(static_cast<int64_t>(i + 1), routes[i].type, "", std::string("工具") + std::to_string(i + 1)));
    // The page goes out without the envelope around it, which the hub has to read as well.
    backend().on("GET", listPath, MockReply::json(listReply(tools)));
    openHub();
    // An assertion rather than an expectation, because the loop below opens cards by index.
    ASSERT_EQ(grid().numberOfItems(0), static_cast<int>(std::size(routes)));
    for (std::size_t i = 0; i < std::size(routes); ++i) {
        SCOPED_TRACE(routes[i].type);
        // Built only for its class name; the screen compared with it is the one the card opens.
        const auto expected = routes[i].screen();
        EXPECT_EQ(open(static_cast<int>(i)), typeid(*expected).name());
    }
}

// A list that could not be read is said above the grid with a retry, over the six built-in tools
// (the tools can still be opened); a list that came empty says nothing of a failure.
TEST_F(AIToolsViewControllerTest, AFailureSaysWhyOverTheSixBuiltInToolsAndAnEmptyListStaysEmpty) {
    // Differs from an empty icon: the key itself is gone. In its case a sound tool stands before
    // it in the same list, and the failure still covers the whole list.
    json noIcon = serverTool(1, "translate", "", "翻译");
    noIcon.erase("icon");
    struct Case {
        const char* name;
        MockReply reply;
        // Zero selects the checks for an empty list; otherwise the names of the built-in tools are
        // compared.
        std::size_t cards;
        // The start of the notice, or null when no failure is to be said.
        const char* says;
    };
    const Case cases[] = {
        {"a refusal", MockReply::envelope(nullptr, 500, "服务繁忙", 400), 6, "工具列表加载失败：服务繁忙"},
        {"a catalogue entry without its name", MockReply::envelope(json::array({{{"id", 1}, {"type", "copywriting"}}})),
         6, "工具列表加载失败：数据解析失败"},
        {"an item without an icon",
         MockReply::envelope(listReply(json::array({serverTool(2, "voice", "", "配音"), noIcon}))), 6,
         "工具列表加载失败：数据解析失败"},
        {"an empty list", MockReply::envelope(listReply(json::array())), 0, nullptr},
        {"an empty bare list", MockReply::envelope(json::array()), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("GET", listPath, c.reply);
        openHub();
        EXPECT_FALSE(overlayShows());
        EXPECT_TRUE(harness->toasts().empty()) << "said once, above the grid";
        // Both sides are made bool, so the retry button has to be there for a failure and absent
        // for an empty list.
        EXPECT_EQ(static_cast<bool>(buttonTitled("重试")), c.says != nullptr);
        if (c.cards == 0) {
            EXPECT_TRUE(cards().empty());
            EXPECT_FALSE(harness->shows("工具列表加载失败"));
            continue;
        }
        // The notice is matched by its start, so it may carry more text after the reason.
        const std::vector<std::string> texts = harness->visibleTexts();
        EXPECT_TRUE(std::ranges::any_of(texts, [&](const std::string& text) { return text.starts_with(c.says); }))
            << c.says;
        EXPECT_EQ(cardNames(),
                  (std::vector<std::string>{"AI文案创作", "AI作图", "AI攻略生成", "AI数据分析", "AI陪玩", "智能客服"}));
        const std::vector<AIToolListItem>& builtins = AIToolsViewController::builtinTools();
        for (std::size_t i = 0; i < builtins.size(); ++i) EXPECT_EQ(builtins[i].id, static_cast<int64_t>(i + 1));
        // The sixth card may lie below the visible part, where it would have no cell to read the
        // badge from.
        grid().scrollToItem({0, 5}, ui::CollectionView::ScrollPosition::CenteredVertically, false);
        harness->layout();
        auto last = grid().cellForItemAt({0, 5});
        ASSERT_TRUE(last);
        EXPECT_EQ(badgeOf(*last), "客服") << "the type's name, not its raw value";
    }
}

// The retry reads the list again: its tools take the built-in ones' place and the notice goes.
// Shown again, the hub reads its list again quietly: a new list replaces the grid, and a failure
// then keeps the tools shown without a word.
TEST_F(AIToolsViewControllerTest, TheRetryAndAReturnReadTheListAgainAndAQuietFailureKeepsIt) {
    // The replies are used in this order: the opening is refused, the retry brings "配音", the first
    // return brings "润色", and the second return is refused.
    backend().on(
        "GET", listPath,
        std::vector<MockReply>{MockReply::envelope(nullptr, 500, "服务繁忙", 400),
                               MockReply::envelope(listReply(json::array({serverTool(1, "voice", "", "配音")}))),
                               MockReply::envelope(listReply(json::array({serverTool(2, "polish", "", "润色")}))),
                               MockReply::envelope(nullptr, 500, "服务繁忙", 400)});
    openHub();
    EXPECT_TRUE(testsupport::snapshotState(*harness, "aitools/toolbox-failed", true));
    ui::Button* retry = buttonTitled("重试");
    ASSERT_TRUE(retry);
    ASSERT_TRUE(harness->tap(retry));
    waitForRequests("GET", listPath, 2);
    // The six built-in tools fill the grid until the retry is answered, so the count falling to 1
    // shows that the new list has replaced them.
    waitFor([&] { return !overlayShows() && grid().numberOfItems(0) == 1; }, "the list");
    EXPECT_EQ(cardNames(), std::vector<std::string>{"配音"});
    EXPECT_FALSE(harness->shows("工具列表加载失败：服务繁忙"));
    EXPECT_FALSE(buttonTitled("重试"));

    // Covers the hub with an empty screen and uncovers it again, which makes it read its list.
    // `reads` is the total since the test began, so it counts the opening and the retry too: 3,
    // then 4.
    const auto returnToHub = [&](std::size_t reads) {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
        waitForRequests("GET", listPath, reads);
        // A quiet failure changes nothing on screen that could be waited for, so the reply is
        // given time to be handled before the checks.
        settle();
    };
    returnToHub(3);
    EXPECT_EQ(cardNames(), std::vector<std::string>{"润色"});
    returnToHub(4);
    EXPECT_EQ(cardNames(), std::vector<std::string>{"润色"}) << "the tools read stay";
    EXPECT_FALSE(harness->shows("工具列表加载失败：服务繁忙"));
    EXPECT_TRUE(harness->toasts().empty());
    EXPECT_FALSE(overlayShows());
}

TEST_F(AIToolsViewControllerTest, APullLoadsAgainAndEndsOverlayAndSpinnerOnEveryOutcome) {
    backend().on("GET", listPath, MockReply::envelope(listReply(json::array({serverTool(1, "voice", "", "配音")}))));
    openHub();
    ASSERT_EQ(cardNames(), std::vector<std::string>{"配音"});

    struct Case {
        const char* name;
        MockReply reply;
        std::vector<std::string> names;
    };
    // The order matters: the failure expects the two tools that the case before it left in the
    // grid.
    const Case cases[] = {
        {"a new list",
         MockReply::envelope(
             listReply(json::array({serverTool(2, "polish", "", "润色"), serverTool(3, "summary", "", "摘要")}))),
         {"润色", "摘要"}},
        // What was read stays, and the failure is said above it.
        {"a failure", MockReply::envelope(nullptr, 500, "服务繁忙", 400), {"润色", "摘要"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = std::make_shared<testsupport::MockGate>();
        // A copy of the reply is held behind the gate, so the overlay and the spinner can be
        // checked while the request is surely still open.
        backend().on("GET", listPath, MockReply(c.reply).heldUntil(answer));
        const std::size_t before = backend().requests("GET", listPath).size();
        harness->pullToRefresh(grid());
        waitForRequests("GET", listPath, before + 1);
        EXPECT_TRUE(overlayShows()) << "the overlay shows again while the list is on its way";
        EXPECT_TRUE(refreshSpins());
        answer->open();
        // Both have to end, after a failure as well as after a new list.
        waitFor([&] { return !overlayShows() && !refreshSpins(); }, "overlay and spinner to end");
        EXPECT_EQ(cardNames(), c.names);
        // The notice must show in the failure case and nowhere else. The `string_view` makes this
        // compare the text; two plain pointers would compare addresses.
        EXPECT_EQ(harness->shows("工具列表加载失败：服务繁忙"), std::string_view(c.name) == "a failure");
    }
}

TEST_F(AIToolsViewControllerTest, ALaterLoadWinsOverAnEarlierReplyAndAClosedHubIgnoresIt) {
    // The first load's answer is held until the pull's answer is on screen.
    auto firstLoad = std::make_shared<testsupport::MockGate>();
    backend().on("GET", listPath,
                 std::vector<MockReply>{
                     MockReply(MockReply::envelope(listReply(json::array({serverTool(1, "voice", "", "慢的")}))))
                         .heldUntil(firstLoad),
                     MockReply::envelope(listReply(json::array({serverTool(2, "polish", "", "新的")})))});
    // Pushed directly, since `openHub()` would wait for the overlay to go while the first answer
    // is still held.
    push(std::make_shared<AIToolsViewController>());
    waitForRequests("GET", listPath, 1);
    // Sends a second request while the first is unanswered, so the newer answer arrives before the
    // older one.
    harness->pullToRefresh(grid());
    waitForRequests("GET", listPath, 2);
    waitFor([&] { return !overlayShows() && grid().numberOfItems(0) == 1; }, "the pull's list");
    EXPECT_EQ(cardNames(), std::vector<std::string>{"新的"});
    ASSERT_TRUE(letThrough(*firstLoad)) << "the held answer came and was handled";
    EXPECT_EQ(cardNames(), std::vector<std::string>{"新的"}) << "the superseded answer is dropped";
    EXPECT_FALSE(overlayShows());

    // A hub closed before its answer comes leaves the screen below untouched.
    auto lateLoad = std::make_shared<testsupport::MockGate>();
    backend().on("GET", listPath, MockReply(MockReply::envelope(listReply(json::array()))).heldUntil(lateLoad));
    auto hub = std::make_shared<AIToolsViewController>();
    std::weak_ptr<AIToolsViewController> weakHub = hub;
    // Moved in, so that the test keeps no owning reference and `weakHub` can show whether the hub
    // is gone.
    push(std::move(hub));
    waitForRequests("GET", listPath, 3);
    close();
    // Checked while the answer is still held: a request on its way must not keep a closed hub
    // alive.
    EXPECT_TRUE(weakHub.expired());
    const std::size_t depth = navigation->viewControllers().size();
    ASSERT_TRUE(letThrough(*lateLoad)) << "the held answer came and was handled";
    EXPECT_EQ(navigation->viewControllers().size(), depth);
    EXPECT_FALSE(overlayShows());
    EXPECT_TRUE(harness->toasts().empty());
}

TEST_F(AIToolsViewControllerTest, TheCataloguesBareListInEitherSpellingShowsTheBackEndsTools) {
    // Pictures are served from the server's root and not under the API's path, which is why
    // `icon_url` below is built from the origin.
    backend().onRoot("GET", "/pictures/icon-ai-copywriting.png", MockReply::text(pngBytes(), 200, "image/png"));
    // Announced as a PNG but not decodable, so the reply arrives and the card still has to keep
    // its symbol.
    backend().onRoot("GET", "/pictures/broken.png", MockReply::text("not a picture", 200, "image/png"));
    json withPicture = catalogueTool(1, "copywriting", "AI文案创作");
    withPicture["description"] = "帮助用户生成游戏攻略";
    withPicture["icon_url"] = backend().origin() + "/pictures/icon-ai-copywriting.png";
    json brokenPicture = catalogueTool(3, "image_gen", "AI作图");
    brokenPicture["description"] = "AI生成游戏相关图片";
    brokenPicture["icon_url"] = backend().origin() + "/pictures/broken.png";
    // Neither description nor picture: the catalogue may leave both out.
    const json catalogue = json::array({withPicture, catalogueTool(2, "translate", "翻译"), brokenPicture});

    struct Case {
        const char* name;
        MockReply reply;
    };
    // The same three tools in three wrappings; each must give the same cards.
    const Case cases[] = {
        {"a bare array in the envelope", MockReply::envelope(catalogue)},
        {"a bare array", MockReply::json(catalogue)},
        {"a page", MockReply::envelope(listReply(catalogue))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("GET", listPath, c.reply);
        openHub();
        ASSERT_EQ(cardNames(), (std::vector<std::string>{"AI文案创作", "翻译", "AI作图"})) << "not the built-in list";
        const auto shown = cards();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(textsIn(*shown[0]), (std::vector<std::string>{"AI文案创作", "帮助用户生成游戏攻略", "文案"}));
        EXPECT_EQ(badgeOf(*shown[1]), "翻译");
        EXPECT_EQ(badgeOf(*shown[2]), "作图");
        // The picture arrives after the card is shown, so the cards are fetched afresh at each
        // look.
        waitFor([&] { return showsPicture(*cards()[0]); }, "the tool's picture from the back end");
        // Without this wait the check on the third card could pass merely because the broken
        // picture had not arrived yet.
        ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
        ASSERT_TRUE(iconOf(*cards()[1]));
        EXPECT_EQ(ScreenHarness::symbolName(*iconOf(*cards()[1])), "character.bubble")
            << "no picture: the type's symbol";
        ASSERT_TRUE(iconOf(*cards()[2]));
        EXPECT_EQ(ScreenHarness::symbolName(*iconOf(*cards()[2])), "photo.on.rectangle") << "no picture came";
        // A tool without description or picture still opens the screen of its type.
        EXPECT_EQ(open(1), typeid(AITranslateViewController).name());
    }

    // The toolbox's own spelling reads bare as well.
    backend().on("GET", listPath, MockReply::json(json::array({serverTool(5, "voice", "", "配音")})));
    openHub();
    EXPECT_EQ(cardNames(), std::vector<std::string>{"配音"});
}

TEST_F(AIToolsViewControllerTest, BadgesNameTheTypeInChineseWholeAndCardsHoldTheirContentInTheMiddle) {
    struct Case {
        const char* type;
        const char* badge;
    };
    // Twelve listed types and one unlisted, "writing", which has to read "其他".
    const Case cases[] = {
        {"copywriting", "文案"}, {"image_gen", "作图"},        {"strategy", "攻略"},  {"data_analysis", "数据分析"},
        {"companion", "陪玩"},   {"customer_service", "客服"}, {"translate", "翻译"}, {"summary", "摘要"},
        {"polish", "润色"},      {"video_edit", "视频编辑"},   {"voice", "语音"},     {"programming", "编程"},
        {"writing", "其他"},
    };
    json tools = json::array();
    // Even indexes get the long description and odd ones the short, so the centring below is
    // tested with both.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Long and short descriptions alike.
        const std::string description = i % 2 ? "一行" : "分析游戏数据并给出洞察与建议，帮助你更快上分并找到合适的队友";
        json tool =
            serverTool(static_cast<int64_t>(i + 1), cases[i].type, "", std::string("工具") + std::to_string(i + 1));
        tool["description"] = description;
        tools.push_back(tool);
    }
    backend().on("GET", listPath, MockReply::envelope(listReply(tools)));
    openHub();
    ASSERT_EQ(grid().numberOfItems(0), static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type);
        grid().scrollToItem({0, static_cast<int>(i)}, ui::CollectionView::ScrollPosition::CenteredVertically, false);
        harness->layout();
        auto cell = grid().cellForItemAt({0, static_cast<int>(i)});
        ASSERT_TRUE(cell);
        EXPECT_EQ(badgeOf(*cell), cases[i].badge);
        // The label has to belong to this cell, because the same words may stand elsewhere on the
        // screen.
        auto* badge = harness->find<ui::Label>(
            [&](const ui::Label& label) { return label.text() == cases[i].badge && label.isDescendant(cell.get()); });
        ASSERT_TRUE(badge);
        // A label narrower than its own content would be cut short; the half point allows for
        // rounding.
        EXPECT_GE(badge->frame().width() + 0.5, badge->intrinsicContentSize().width) << "the whole name, not cut";
        // What the card shows sits in its middle: as much room above the icon as below the badge.
        const core::Rect card = ScreenHarness::frameInWindow(*cell);
        const core::Rect well = ScreenHarness::frameInWindow(*iconOf(*cell)->superview());
        const core::Rect pill = ScreenHarness::frameInWindow(*badge);
        // A well 20 below the card's top with a badge ending 20 above its bottom passes; 20
        // against 22 does not.
        EXPECT_NEAR(well.minY() - card.minY(), card.maxY() - pill.maxY(), 1.0);
        // Needed beside the check above, since equal margins could both be large. On a card 196.2
        // high the room has to stay under 49.05.
        EXPECT_LT(card.maxY() - pill.maxY(), card.height() * 0.25) << "no empty lower part";
    }
    grid().setContentOffset(grid().minimumContentOffset(), false);
    EXPECT_TRUE(harness->snapshot("aihub/toolbox-badges.png"));
}

TEST_F(AIToolsViewControllerTest, CardsAreTwoToARowAndTallerThanWide) {
    // A harness of a fixed size takes the place of the fixture's, because the numbers below hold
    // for a width of 375. It has to be in place before the hub is opened.
    harness = std::make_unique<ScreenHarness>(core::Size{375, 812});
    backend().on("GET", listPath, MockReply::envelope(listReply(sixTools())));
    openHub();
    const auto shown = cards();
    ASSERT_EQ(shown.size(), 6u);
    const core::Rect first = ScreenHarness::frameInWindow(*shown[0]);
    const core::Rect second = ScreenHarness::frameInWindow(*shown[1]);
    // Two margins and one gap of 16 leave 375 - 48 = 327, half of which is 163.5. The height is
    // 1.2 times that, 196.2, and the second card starts at 16 + 163.5 + 16 = 195.5.
    EXPECT_NEAR(first.width(), 163.5, 0.01);
    EXPECT_NEAR(first.height(), 196.2, 0.01);
    EXPECT_NEAR(first.minX(), 16, 0.01);
    EXPECT_NEAR(second.minX(), 16 + 163.5 + 16, 0.01);
    EXPECT_EQ(first.minY(), second.minY());
}

TEST_F(AIToolsViewControllerTest, OutsideANavigationStackACardOpensNothing) {
    backend().on("GET", listPath, MockReply::envelope(listReply(sixTools())));
    auto hub = std::make_shared<AIToolsViewController>();
    // The hub is the root itself, with no navigation controller around it, so `openHub()`, which
    // pushes, cannot be used here.
    harness->setRoot(hub);
    harness->advance(0.1);
    waitForRequests("GET", listPath, 1);
    waitFor([&] { return !overlayShows(); }, "the list");
    const auto shown = cards();
    ASSERT_EQ(shown.size(), 6u);
    ASSERT_TRUE(harness->tap(shown[0]));
    // As long as `open()` gives a push, so a screen that did open would be there by now.
    harness->advance(0.6);
    EXPECT_EQ(harness->topViewController(), hub.get());
    EXPECT_TRUE(harness->presentedControllers().empty());
}

// The hub against the bundled back end itself: its catalogue, as it sends it, fills the grid.
class AIToolsOnTheSampleBackEndTest : public AIToolsViewControllerTest {
protected:
    // The address is overridden last, so nothing in the base set-up can replace it. A sample back
    // end that does not start fails the set-up, and the test body is then not run.
    void SetUp() override {
        AIToolsViewControllerTest::SetUp();
        sample = std::make_unique<testsupport::SampleBackend>();
        ASSERT_TRUE(sample->running()) << sample->failure();
        NetworkService::setBaseURLOverride(sample->baseURL());
    }
    // The base goes first, so the sample back end is still up while the base tears its part down.
    void TearDown() override {
        AIToolsViewControllerTest::TearDown();
        sample.reset();
    }

    std::unique_ptr<testsupport::SampleBackend> sample;
};

TEST_F(AIToolsOnTheSampleBackEndTest, TheHubShowsTheCatalogueWithItsPictures) {
    // `openHub()` counts requests at the mock, which this one does not reach, so the sample's own
    // log is asked instead.
    push(std::make_shared<AIToolsViewController>());
    ASSERT_TRUE(sample->sawRequest("GET /api/v1/ai-tools/list 200", 10));
    waitFor([&] { return !overlayShows(); }, "the catalogue");
    // The names tell the two sources apart: the third is "AI攻略" here and "AI攻略生成" in the built-in
    // list, which also holds six tools and not four.
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"AI文案创作", "AI作图", "AI攻略", "AI数据分析"}))
        << "the back end's tools, not the built-in ones";
    const auto shown = cards();
    ASSERT_EQ(shown.size(), 4u);
    const std::vector<std::string> badges{"文案", "作图", "攻略", "数据分析"};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(badges[i]);
        EXPECT_EQ(badgeOf(*shown[i]), badges[i]);
        // The pictures come from a real server after the cards are up, so each is waited for, with
        // the cards read anew at every look.
        EXPECT_TRUE(harness->waitUntil([&] { return showsPicture(*cards()[i]); }, 10)) << "drawn on loopback";
    }
    EXPECT_TRUE(harness->snapshot("aihub/toolbox-sample.png"));
    EXPECT_EQ(open(0), typeid(AIWritingViewController).name());
}

} // namespace
