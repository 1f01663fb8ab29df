/*
 * Shows a fixed list of AI tools as a grid and opens a separate screen for each. Two tables work
 * together: catalogue() says what the cards display, and screensByNumber() says how to make the
 * screen, with the tool's number as the link. The grid asks this controller for its cells and
 * sizes, and a tap goes from didSelectItemAt to navigateToTool, which looks up the maker and
 * pushes its result. A new tool needs an entry in both tables.
 */
#include "Views/AITools/AIToolViewController.h"

#include <functional>
#include <map>

#include "Navigation/Screens/AI.h"
#include "Views/AITools/AIToolCardCell.h"
#include "Views/AITools/AIToolCatalogue.h"
#include "Views/AITools/AITranslateProViewController.h"
#include "Views/AITools/AITranslateViewController.h"
#include "Views/AITools/AIVoiceViewController.h"
#include "Views/AITools/AIWritingViewController.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace AIToolLauncher {
namespace {

using ScreenMaker = std::function<std::shared_ptr<ui::ViewController>()>;

// Turns a screen type into a function that makes one, for screens that can be built without
// arguments. Naming the type here creates nothing; a new screen is made each time the returned
// function is called.
template <class Screen>
ScreenMaker screen() {
    return [] { return std::make_shared<Screen>(); };
}

// The screen each tool number opens.
const std::map<int64_t, ScreenMaker>& screensByNumber() {
    // Holds makers rather than screens, so looking up a number costs no screen. Plain functions
    // from Screens and the lambdas from screen() fit side by side because std::function takes
    // both. The map is built once, on first use.
    static const std::map<int64_t, ScreenMaker> screens{
        {1, screen<AITranslateViewController>()},
        {2, screen<AIWritingViewController>()},
        {3, Screens::makeAIChat},
        {4, Screens::makeAIDrawing},
        {5, screen<AIVoiceViewController>()},
        {6, Screens::makeAIProgramming},
        {7, Screens::makeAISummary},
        {8, Screens::makeAIPolish},
        {9, Screens::makeAIChatBot},
        {10, screen<AITranslateProViewController>()},
        {11, Screens::makeAIGeneralAssistant},
    };
    return screens;
}

// The catalogue's card.
class AIToolCell final : public AIToolCardCell {
public:
    // The taller symbol is partly offset by tighter gaps: 36 + 2 * 4 = 44 of the 96 points inside
    // the card, which leaves 52 for the two texts.
    AIToolCell() : AIToolCardCell({.iconHeight = 36, .spacing = 4}) {}
};

} // namespace
} // namespace AIToolLauncher

// Each id must be a key in screensByNumber(), or its card will show but open nothing. The order
// here sets the order of the grid and has no bearing on which screen opens, so entries may be
// moved freely as long as they keep their ids.
const std::vector<AIToolViewController::AITool>& AIToolViewController::catalogue() {
    static const std::vector<AITool> tools{
        {1, "AI 翻译", "globe", "实时翻译多国语言"},         {2, "AI 写作", "pencil", "智能文案生成"},
        {3, "AI 对话", "message", "智能问答助手"},           {4, "AI 绘画", "paintbrush", "AI 图像生成"},
        {5, "AI 语音", "waveform", "语音转文字/文字转语音"}, {6, "AI 编程", "terminal", "代码生成与审查"},
        {7, "AI 摘要", "doc.text", "文章内容摘要"},          {8, "AI 润色", "wand.and.stars", "文本润色优化"},
        {9, "AI 聊天", "text.bubble", "虚拟角色聊天"},       {10, "AI 翻译官", "character.book.closed", "专业翻译服务"},
        {11, "AI 助手", "sparkles", "全能 AI 助手"},
    };
    return tools;
}

// `tools` is a reference to the static list, not a copy, so it costs nothing per screen and cannot
// dangle.
AIToolViewController::AIToolViewController() : collectionView(AIToolCatalogue::makeGrid()), tools(catalogue()) {}

AIToolViewController::~AIToolViewController() = default;

void AIToolViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIToolViewController::setupViews() {
    setTitle("AI 工具");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());
    // The grid is given weak pointers to the screen that owns it, which avoids a cycle. Getting
    // them takes shared_from_this, so this must run after construction, as it does from
    // viewDidLoad.
    auto self = std::static_pointer_cast<AIToolViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // The other catalogue uses the same identifier for its own card class. The two do not clash
    // because each registers with its own grid.
    collectionView->registerClass<AIToolLauncher::AIToolCell>(AIToolLauncher::AIToolCell::reuseIdentifier);
    AIToolCatalogue::placeGrid(root, collectionView);
}

int AIToolViewController::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(tools.size()); }

std::shared_ptr<ui::CollectionViewCell> AIToolViewController::cellForItemAt(ui::CollectionView& grid,
                                                                            ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<AIToolLauncher::AIToolCell>(
        grid.dequeueReusableCell(AIToolLauncher::AIToolCell::reuseIdentifier, indexPath));
    // Without a tool at this index the cell goes back as it was dequeued, since the grid needs one
    // either way.
    if (const AITool* tool = ListBinding::row(tools, indexPath.item()))
        cell->configure(tool->icon, tool->name, tool->description);
    return cell;
}

ui::Size AIToolViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    return {AIToolCatalogue::cardWidth(grid), 120};
}

void AIToolViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    // The index is checked before use, so a tap that matches no tool is ignored.
    if (const AITool* tool = ListBinding::row(tools, indexPath.item())) navigateToTool(*tool);
}

// A number without a screen, or a launcher outside a navigation stack, opens nothing.
void AIToolViewController::navigateToTool(const AITool& tool) {
    const auto& screens = AIToolLauncher::screensByNumber();
    // The search is by number, not by position: 10 finds the maker of
    // AITranslateProViewController, while 12 finds nothing and ends at the check below.
    const auto found = screens.find(tool.id);
    auto* navigation = navigationController();
    if (found == screens.end() || !navigation) return;
    // The maker runs only here, after both checks, so no screen is built that could not be shown.
    navigation->pushViewController(found->second(), true);
}
