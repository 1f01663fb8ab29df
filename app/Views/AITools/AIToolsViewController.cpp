#include "Views/AITools/AIToolsViewController.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include "Constants/AppColors.h"
#include "Navigation/Screens.h"
#include "Services/NetworkService.h"
#include "Utils/ColorHelpers.h"
#include "Views/AITools/AIToolSelectorViewController.h"
#include "Views/AITools/AITranslateViewController.h"
#include "Views/AITools/AIVideoEditViewController.h"
#include "Views/AITools/AIVoiceViewController.h"
#include "Views/AITools/AIWritingViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"

namespace AIToolsHub {
namespace {

// One tool type: its symbol, its colour and the screen a card of it opens.
struct ToolRoute {
    const char* toolType;
    const char* icon;
    ui::Color color;
    std::function<std::shared_ptr<ui::ViewController>()> open;
};

template <class Screen>
std::function<std::shared_ptr<ui::ViewController>()> screen()
{
    return [] { return std::make_shared<Screen>(); };
}

// Types match exactly, letter case included.
const std::vector<ToolRoute>& routes()
{
    static const std::vector<ToolRoute> table{
        {"copywriting", "text.quote", ui::Color::systemBlue(), screen<AIWritingViewController>()},
        {"image_gen", "photo.on.rectangle", ui::Color::systemPurple(), Screens::makeAIImageGenerate},
        {"strategy", "flag.checkered", ui::Color::systemGreen(), Screens::makeAIBattleAnalysis},
        {"data_analysis", "chart.bar.xaxis", ui::Color::systemOrange(), Screens::makeAIGeneralAssistant},
        {"companion", "gamecontroller.fill", ui::Color::systemPink(), Screens::makeAIChatBot},
        {"customer_service", "headphones", ui::Color::systemTeal(), Screens::makeAIChat},
        {"translate", "character.bubble", ui::Color::systemIndigo(), screen<AITranslateViewController>()},
        {"summary", "doc.text.magnifyingglass", ui::Color(0.56, 0.79, 0.84), Screens::makeAISummary},
        {"polish", "wand.and.stars", ui::Color::systemBrown(), Screens::makeAIPolish},
        {"video_edit", "video.badge.waveform", ui::Color::systemRed(), screen<AIVideoEditViewController>()},
        {"voice", "waveform", ui::Color(0, 0.72, 0.71), screen<AIVoiceViewController>()},
        {"programming", "chevron.left.forwardslash.chevron.right", ui::Color::systemGray(),
         Screens::makeAIProgramming},
    };
    return table;
}

const ToolRoute& route(const std::string& toolType)
{
    static const ToolRoute unlisted{"", "sparkles", ui::Color::systemBlue(), screen<AIToolSelectorViewController>()};
    for (const ToolRoute& row : routes())
        if (toolType == row.toolType)
            return row;
    return unlisted;
}

// A tool as the back end lists it.
struct AIToolsItem {
    int64_t id = 0;
    std::string name;
    std::string description;
    // May be empty: the card then shows its type's symbol.
    std::string icon;
    std::string toolType;
    std::optional<bool> isAvailable;
};

Decoded<AIToolsItem> readAIToolsItem(JsonObjectReader& r)
{
    AIToolsItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.required("description", item.description);
    r.required("icon", item.icon);
    r.required("toolType", item.toolType);
    r.optional("isAvailable", item.isAvailable);
    return r.finish(std::move(item));
}

struct AIToolListResponse {
    std::vector<AIToolsItem> list;
    int64_t total = 0;
};

Decoded<AIToolListResponse> readAIToolListResponse(JsonObjectReader& r)
{
    AIToolListResponse reply;
    r.required("list", reply.list, readAIToolsItem);
    r.required("total", reply.total);
    return r.finish(std::move(reply));
}

// Whether a tool is available plays no part: every listed tool shows and opens.
AIToolListItem listItem(const AIToolsItem& tool)
{
    return {tool.id,
            tool.name,
            tool.icon.empty() ? AIToolsViewController::icon(tool.toolType) : tool.icon,
            tool.description,
            tool.toolType,
            AIToolsViewController::color(tool.toolType)};
}

// The raw tool type in a fixed 40 × 18 pill at a card's top left, cut with an ellipsis when longer.
class CategoryBadge : public ui::Label {
public:
    CategoryBadge()
    {
        setFont(ui::Font::systemFont(10, ui::FontWeight::Medium));
        setTextColor(ui::Color::white());
        setTextAlignment(ui::TextAlignment::Center);
        setBackgroundColor(AppColors::primary());
        layer().setCornerRadius(4);
        setClipsToBounds(true);
    }
};

// A card: the symbol in a round well tinted with the tool's colour, the name, two lines of
// description and the raw type in a small badge at the top left.
class AIToolCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "AIToolCell";

    AIToolCell()
        : iconContainerView(std::make_shared<ui::View>()), iconView(std::make_shared<ui::ImageView>()),
          nameLabel(std::make_shared<ui::Label>()), descLabel(std::make_shared<ui::Label>()),
          categoryBadge(std::make_shared<CategoryBadge>())
    {
        setupViews();
    }

    void configure(const AIToolListItem& tool)
    {
        iconView->setImage(ui::Image::systemName(tool.icon));
        iconView->setTintColor(tool.color);
        iconContainerView->setBackgroundColor(tool.color.withAlphaComponent(0.1));
        nameLabel->setText(tool.name);
        descLabel->setText(tool.description);
        categoryBadge->setText(tool.category);
        categoryBadge->setBackgroundColor(tool.color);
        // The type's colour may be light: the text takes whichever of black and white reads on it.
        categoryBadge->setTextColor(readableTextColor(tool.color));
    }

private:
    void setupViews()
    {
        ui::View& content = contentView();
        content.setBackgroundColor(AppColors::surface());
        content.layer().setCornerRadius(16);

        iconContainerView->setBackgroundColor(AppColors::surfaceVariant());
        iconContainerView->layer().setCornerRadius(25);
        iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
        iconView->setTintColor(AppColors::primary());
        nameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
        nameLabel->setTextColor(AppColors::textPrimary());
        nameLabel->setTextAlignment(ui::TextAlignment::Center);
        descLabel->setFont(ui::Font::systemFont(12));
        descLabel->setTextColor(AppColors::textSecondary());
        descLabel->setTextAlignment(ui::TextAlignment::Center);
        descLabel->setNumberOfLines(2);

        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{iconContainerView, nameLabel,
                                                                                 descLabel, categoryBadge}) {
            view->setTranslatesAutoresizingMaskIntoConstraints(false);
            content.addSubview(view);
        }
        iconView->setTranslatesAutoresizingMaskIntoConstraints(false);
        iconContainerView->addSubview(iconView);
        ui::LayoutConstraint::activate({
            iconContainerView->topAnchor().constraintEqualTo(content.topAnchor(), 20),
            iconContainerView->centerXAnchor().constraintEqualTo(content.centerXAnchor()),
            iconContainerView->widthAnchor().constraintEqualToConstant(50),
            iconContainerView->heightAnchor().constraintEqualToConstant(50),
            iconView->centerXAnchor().constraintEqualTo(iconContainerView->centerXAnchor()),
            iconView->centerYAnchor().constraintEqualTo(iconContainerView->centerYAnchor()),
            iconView->widthAnchor().constraintEqualToConstant(24),
            iconView->heightAnchor().constraintEqualToConstant(24),
            nameLabel->topAnchor().constraintEqualTo(iconContainerView->bottomAnchor(), 12),
            nameLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
            nameLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
            descLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 4),
            descLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
            descLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
            categoryBadge->topAnchor().constraintEqualTo(content.topAnchor(), 12),
            categoryBadge->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 12),
            categoryBadge->widthAnchor().constraintEqualToConstant(40),
            categoryBadge->heightAnchor().constraintEqualToConstant(18),
        });
    }

    std::shared_ptr<ui::View> iconContainerView;
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descLabel;
    std::shared_ptr<CategoryBadge> categoryBadge;
};

std::shared_ptr<ui::CollectionViewFlowLayout> makeGridLayout()
{
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setMinimumLineSpacing(16);
    layout->setMinimumInteritemSpacing(16);
    layout->setSectionInset({16, 16, 16, 16});
    return layout;
}

} // namespace
} // namespace AIToolsHub

AIToolsViewController::AIToolsViewController()
    : headerView(std::make_shared<ui::View>()), gradientLayer(ui::GradientLayer::make()),
      collectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, AIToolsHub::makeGridLayout())),
      refreshControl(std::make_shared<ui::RefreshControl>())
{
}

AIToolsViewController::~AIToolsViewController() = default;

const std::vector<AIToolListItem>& AIToolsViewController::builtinTools()
{
    static const std::vector<AIToolListItem> tools{
        {1, "AI文案创作", "text.quote", "生成游戏攻略、帖子、标题等高质量文案", "copywriting", ui::Color::systemBlue()},
        {2, "AI作图", "photo.on.rectangle", "根据描述生成游戏相关图片", "image_gen", ui::Color::systemPurple()},
        {3, "AI攻略生成", "flag.checkered", "自动生成游戏攻略、通关技巧与配装方案", "strategy", ui::Color::systemGreen()},
        {4, "AI数据分析", "chart.bar.xaxis", "分析游戏数据并给出洞察与建议", "data_analysis", ui::Color::systemOrange()},
        {5, "AI陪玩", "gamecontroller.fill", "智能AI陪练，实时代打指导与聊天", "companion", ui::Color::systemPink()},
        {6, "智能客服", "headphones", "7x24小时智能客服，快速解答问题", "customer_service", ui::Color::systemTeal()},
    };
    return tools;
}

std::string AIToolsViewController::icon(const std::string& toolType)
{
    return AIToolsHub::route(toolType).icon;
}

ui::Color AIToolsViewController::color(const std::string& toolType)
{
    return AIToolsHub::route(toolType).color;
}

void AIToolsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setupUI();
    loadData();
}

// The gradient covers the header at whatever size the screen gives it.
void AIToolsViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    gradientLayer->setFrame(headerView->bounds());
}

// ---- Layout ------------------------------------------------------------------------------------

void AIToolsViewController::setupUI()
{
    view()->setBackgroundColor(AppColors::background());
    setTitle("AI工具箱");
    setupHeaderView();
    setupCollectionView();
}

void AIToolsViewController::setupHeaderView()
{
    ui::View& root = *view();
    headerView->setBackgroundColor(AppColors::surface());
    headerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(headerView);
    // The darker brand blue, so that the white texts read on it.
    gradientLayer->setColors({AppColors::primaryDark(), AppColors::accentPurple()});
    gradientLayer->setStartPoint({0, 0});
    gradientLayer->setEndPoint({1, 1});
    headerView->layer().insertSublayer(gradientLayer, 0);

    auto titleLabel = std::make_shared<ui::Label>();
    titleLabel->setText("AI智能工具");
    titleLabel->setFont(ui::Font::systemFont(24, ui::FontWeight::Bold));
    titleLabel->setTextColor(ui::Color::white());
    auto subtitleLabel = std::make_shared<ui::Label>();
    subtitleLabel->setText("运用AI技术，提升游戏体验");
    subtitleLabel->setFont(ui::Font::systemFont(14));
    subtitleLabel->setTextColor(ui::Color::white().withAlphaComponent(0.8));
    for (const auto& label : {titleLabel, subtitleLabel}) {
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        headerView->addSubview(label);
    }

    ui::LayoutConstraint::activate({
        headerView->topAnchor().constraintEqualTo(root.topAnchor()),
        headerView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        headerView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        headerView->heightAnchor().constraintEqualToConstant(120),
        titleLabel->topAnchor().constraintEqualTo(headerView->topAnchor(), 20),
        titleLabel->leadingAnchor().constraintEqualTo(headerView->leadingAnchor(), 16),
        subtitleLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 4),
        subtitleLabel->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
    });
}

void AIToolsViewController::setupCollectionView()
{
    ui::View& root = *view();
    auto self = std::static_pointer_cast<AIToolsViewController>(shared_from_this());
    collectionView->setBackgroundColor(ui::Color::clear());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    collectionView->registerClass<AIToolsHub::AIToolCell>(AIToolsHub::AIToolCell::reuseIdentifier);
    collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(collectionView);
    ui::LayoutConstraint::activate({
        collectionView->topAnchor().constraintEqualTo(root.topAnchor(), 130),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // Every load ends its overlay and the pull's spinner; a failure shows the built-in tools
    // instead of a message.
    refreshControl->setTintColor(AppColors::primary());
    list.attach(*this, collectionView, refreshControl,
                {.rowCount = [this] { return tools.size(); }, .refresh = [this] { refreshData(); }},
                {.loadingOverlay = true, .failureToast = false});
}

// ---- Loading -----------------------------------------------------------------------------------

void AIToolsViewController::loadData()
{
    const uint64_t generation = ++loadGeneration;
    list.setLoading(true);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    NetworkService::request<AIToolsHub::AIToolListResponse>(
        "/ai-tools/list", "GET", std::nullopt, AIToolsHub::readAIToolListResponse,
        [weakSelf, this, generation](Result<AIToolsHub::AIToolListResponse> result) {
            if (!weakSelf.lock() || generation != loadGeneration)
                return;
            tools.clear();
            if (result) {
                for (const AIToolsHub::AIToolsItem& tool : result->list)
                    tools.push_back(AIToolsHub::listItem(tool));
            } else {
                tools = builtinTools();
            }
            list.loaded();
        });
}

void AIToolsViewController::refreshData()
{
    loadData();
}

// ---- Grid --------------------------------------------------------------------------------------

int AIToolsViewController::numberOfItemsInSection(ui::CollectionView&, int)
{
    return static_cast<int>(tools.size());
}

std::shared_ptr<ui::CollectionViewCell> AIToolsViewController::cellForItemAt(ui::CollectionView& grid,
                                                                             ui::IndexPath indexPath)
{
    auto cell = std::static_pointer_cast<AIToolsHub::AIToolCell>(
        grid.dequeueReusableCell(AIToolsHub::AIToolCell::reuseIdentifier, indexPath));
    if (const AIToolListItem* tool = ListBinding::row(tools, indexPath.item()))
        cell->configure(*tool);
    return cell;
}

// Two columns between 16-point insets and spacing; a card is a little taller than wide.
ui::Size AIToolsViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath)
{
    const double width = (grid.bounds().size.width - 48) / 2;
    return {width, width * 1.2};
}

void AIToolsViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath)
{
    if (const AIToolListItem* tool = ListBinding::row(tools, indexPath.item()))
        openTool(*tool);
}

void AIToolsViewController::openTool(const AIToolListItem& tool)
{
    if (auto* navigation = navigationController())
        navigation->pushViewController(AIToolsHub::route(tool.category).open(), true);
}
