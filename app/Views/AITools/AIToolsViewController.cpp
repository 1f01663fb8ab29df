#include "Views/AITools/AIToolsViewController.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include "Constants/AppColors.h"
#include "Navigation/Screens/AI.h"
#include "Services/NetworkService.h"
#include "Utils/ColorHelpers.h"
#include "Utils/WebURL.h"
#include "Views/AITools/AIToolSelectorViewController.h"
#include "Views/AITools/AITranslateViewController.h"
#include "Views/AITools/AIVideoEditViewController.h"
#include "Views/AITools/AIVoiceViewController.h"
#include "Views/AITools/AIWritingViewController.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/FailureBanner.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/views/Window.h"

namespace AIToolsHub {
namespace {

constexpr const char* noToolsText = "暂无可用的AI工具";
// Between the grid's two columns, its rows and around it.
constexpr double toolGridSpacing = 16;

// One tool type: its symbol, its colour, the name its badge shows and the screen a card of it opens.
struct ToolRoute {
    const char* toolType;
    const char* icon;
    ui::Color color;
    const char* badge;
    std::function<std::shared_ptr<ui::ViewController>()> open;
};

template <class Screen>
std::function<std::shared_ptr<ui::ViewController>()> screen() {
    return [] { return std::make_shared<Screen>(); };
}

// Types match exactly, letter case included.
const std::vector<ToolRoute>& routes() {
    static const std::vector<ToolRoute> table{
        {"copywriting", "text.quote", ui::Color::systemBlue(), "文案", screen<AIWritingViewController>()},
        {"image_gen", "photo.on.rectangle", ui::Color::systemPurple(), "作图", Screens::makeAIImageGenerate},
        {"strategy", "flag.checkered", ui::Color::systemGreen(), "攻略", Screens::makeAIBattleAnalysis},
        {"data_analysis", "chart.bar.xaxis", ui::Color::systemOrange(), "数据分析", Screens::makeAIGeneralAssistant},
        {"companion", "gamecontroller.fill", ui::Color::systemPink(), "陪玩", Screens::makeAIChatBot},
        {"customer_service", "headphones", ui::Color::systemTeal(), "客服", Screens::makeAIChat},
        {"translate", "character.bubble", ui::Color::systemIndigo(), "翻译", screen<AITranslateViewController>()},
        {"summary", "doc.text.magnifyingglass", ui::Color(0.56, 0.79, 0.84), "摘要", Screens::makeAISummary},
        {"polish", "wand.and.stars", ui::Color::systemBrown(), "润色", Screens::makeAIPolish},
        {"video_edit", "video.badge.waveform", ui::Color::systemRed(), "视频编辑", screen<AIVideoEditViewController>()},
        {"voice", "waveform", ui::Color(0, 0.72, 0.71), "语音", screen<AIVoiceViewController>()},
        {"programming", "chevron.left.forwardslash.chevron.right", ui::Color::systemGray(), "编程",
         Screens::makeAIProgramming},
    };
    return table;
}

const ToolRoute& route(const std::string& toolType) {
    static const ToolRoute unlisted{"", "sparkles", ui::Color::systemBlue(), "其他",
                                    screen<AIToolSelectorViewController>()};
    for (const ToolRoute& row : routes())
        if (toolType == row.toolType) return row;
    return unlisted;
}

// A tool as the back end lists it.
struct AIToolsItem {
    int64_t id = 0;
    std::string name;
    std::string description;
    // A symbol's name or a picture's web address; may be empty: the card then shows its type's
    // symbol.
    std::string icon;
    std::string toolType;
    std::optional<bool> isAvailable;
};

// Tools come in two spellings. The toolbox's own names the type "tool_type" and requires every key
// ("icon" may be empty). The catalogue's names it "type" and may leave out the description and the
// picture, "icon_url"; an "icon" beside it still wins.
Decoded<AIToolsItem> readAIToolsItem(JsonObjectReader& r) {
    AIToolsItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    if (r.find("toolType") || !r.find("type")) {
        r.required("description", item.description);
        r.required("icon", item.icon);
        r.required("toolType", item.toolType);
    } else {
        std::optional<std::string> description, icon, iconUrl;
        r.optional("description", description);
        r.optional("icon", icon);
        r.optional("iconUrl", iconUrl);
        r.required("type", item.toolType);
        item.description = description.value_or("");
        item.icon = icon ? *icon : iconUrl.value_or("");
    }
    r.optional("isAvailable", item.isAvailable);
    return r.finish(std::move(item));
}

struct AIToolListResponse {
    std::vector<AIToolsItem> list;
    int64_t total = 0;
};

Decoded<AIToolListResponse> readAIToolListResponse(JsonObjectReader& r) {
    AIToolListResponse reply;
    r.required("list", reply.list, readAIToolsItem);
    r.required("total", reply.total);
    return r.finish(std::move(reply));
}

// The list as a page ({"list", "total"}) or as a bare array of tools, bare or in the envelope.
Decoded<std::vector<AIToolsItem>> readToolList(const nlohmann::json& value, const DecodeOptions& options,
                                               const std::string& path) {
    if (jsonkind::isArray(value)) return listOf(readAIToolsItem)(value, options, path);
    Decoded<AIToolListResponse> page =
        readRecordValue<AIToolListResponse>(value, readAIToolListResponse, options, path);
    if (!page) return std::unexpected(std::move(page.error()));
    return std::move(page->list);
}

// Whether a tool is available plays no part: every listed tool shows and opens.
AIToolListItem listItem(const AIToolsItem& tool) {
    return {tool.id,          tool.name,     tool.icon.empty() ? AIToolsViewController::icon(tool.toolType) : tool.icon,
            tool.description, tool.toolType, AIToolsViewController::color(tool.toolType)};
}

// A picture's web address, as opposed to a symbol's name.
std::optional<core::URL> pictureURL(const std::string& icon) { return webURL(icon); }

// The type's name in a small pill, as wide as its words need.
class CategoryBadge : public ui::Label {
public:
    static constexpr double height = 18;
    static constexpr double sidePadding = 6;

    CategoryBadge() {
        setFont(ui::Font::systemFont(10, ui::FontWeight::Medium));
        setTextColor(ui::Color::white());
        setTextAlignment(ui::TextAlignment::Center);
        setBackgroundColor(AppColors::primary());
        layer().setCornerRadius(4);
        setClipsToBounds(true);
    }

    ui::Size intrinsicContentSize() const override {
        const ui::Size text = ui::Label::intrinsicContentSize();
        return {text.width + 2 * sidePadding, height};
    }
};

// A card: the symbol (or the tool's picture) in a round well tinted with the tool's colour, the
// name, two lines of description and the type's name in a small badge, centred top to bottom.
class AIToolCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "AIToolCell";

    AIToolCell()
        : iconContainerView(std::make_shared<ui::View>()),
          iconView(std::make_shared<ui::ImageView>()),
          pictureView(std::make_shared<ui::ImageView>()),
          nameLabel(std::make_shared<ui::Label>()),
          descLabel(std::make_shared<ui::Label>()),
          categoryBadge(std::make_shared<CategoryBadge>()) {
        setupViews();
    }

    ~AIToolCell() override {
        if (pictureFetch) pictureFetch->cancel();
    }

    void configure(const AIToolListItem& tool) {
        showIcon(tool);
        iconView->setTintColor(tool.color);
        iconContainerView->setBackgroundColor(tool.color.withAlphaComponent(0.1));
        nameLabel->setText(tool.name);
        descLabel->setText(tool.description);
        categoryBadge->setText(route(tool.category).badge);
        categoryBadge->setBackgroundColor(tool.color);
        // The type's colour may be light: the text takes whichever of black and white reads on it.
        categoryBadge->setTextColor(readableTextColor(tool.color));
    }

private:
    // A symbol shows at once. A picture's address shows the type's symbol until the picture has
    // come, and keeps it when none comes.
    void showIcon(const AIToolListItem& tool) {
        if (pictureFetch) {
            pictureFetch->cancel();
            pictureFetch.reset();
        }
        pictureView->setImage(nullptr);
        pictureView->setHidden(true);
        iconView->setHidden(false);
        const std::optional<core::URL> picture = pictureURL(tool.icon);
        iconView->setImage(ui::Image::systemName(picture ? AIToolsViewController::icon(tool.category) : tool.icon));
        if (!picture) return;
        pictureFetch =
            ui::ImageFetcher::shared().fetch(*picture, ui::Screen::main().pixels({iconWellSize, iconWellSize}),
                                             whileAlive(*this, [this](std::shared_ptr<ui::Image> image) {
                                                 if (!image) return;
                                                 pictureView->setImage(std::move(image));
                                                 pictureView->setHidden(false);
                                                 iconView->setHidden(true);
                                             }));
    }

    void setupViews() {
        ui::View& content = contentView();
        content.setBackgroundColor(AppColors::surface());
        content.layer().setCornerRadius(16);

        iconContainerView->setBackgroundColor(AppColors::surfaceVariant());
        iconContainerView->layer().setCornerRadius(iconWellSize / 2);
        iconContainerView->setClipsToBounds(true);
        iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
        iconView->setTintColor(AppColors::primary());
        pictureView->setContentMode(ui::ContentMode::ScaleAspectFill);
        pictureView->setHidden(true);
        nameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
        nameLabel->setTextColor(AppColors::textPrimary());
        nameLabel->setTextAlignment(ui::TextAlignment::Center);
        descLabel->setFont(ui::Font::systemFont(12));
        descLabel->setTextColor(AppColors::textSecondary());
        descLabel->setTextAlignment(ui::TextAlignment::Center);
        descLabel->setNumberOfLines(2);

        for (const auto& view : {iconView, pictureView}) {
            view->setTranslatesAutoresizingMaskIntoConstraints(false);
            iconContainerView->addSubview(view);
        }
        // The card's height follows its width, so what it shows sits in its middle rather than
        // leaving its lower part empty.
        auto column = std::make_shared<ui::StackView>(
            std::vector<std::shared_ptr<ui::View>>{iconContainerView, nameLabel, descLabel, categoryBadge});
        column->setAxis(ui::LayoutAxis::Vertical);
        column->setAlignment(ui::StackView::Alignment::Center);
        column->setSpacing(4);
        column->setCustomSpacing(12, *iconContainerView);
        column->setCustomSpacing(10, *descLabel);
        column->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(column);
        // Just below required, so that a cell not yet given its size does not break the well's.
        auto leading = column->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8);
        auto trailing = column->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8);
        leading->setPriority(999);
        trailing->setPriority(999);
        ui::LayoutConstraint::activate({
            column->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
            column->topAnchor().constraintGreaterThanOrEqualTo(content.topAnchor(), 8),
            leading,
            trailing,
            iconContainerView->widthAnchor().constraintEqualToConstant(iconWellSize),
            iconContainerView->heightAnchor().constraintEqualToConstant(iconWellSize),
            iconView->centerXAnchor().constraintEqualTo(iconContainerView->centerXAnchor()),
            iconView->centerYAnchor().constraintEqualTo(iconContainerView->centerYAnchor()),
            iconView->widthAnchor().constraintEqualToConstant(24),
            iconView->heightAnchor().constraintEqualToConstant(24),
            pictureView->topAnchor().constraintEqualTo(iconContainerView->topAnchor()),
            pictureView->leadingAnchor().constraintEqualTo(iconContainerView->leadingAnchor()),
            pictureView->trailingAnchor().constraintEqualTo(iconContainerView->trailingAnchor()),
            pictureView->bottomAnchor().constraintEqualTo(iconContainerView->bottomAnchor()),
            nameLabel->widthAnchor().constraintEqualTo(column->widthAnchor()),
            descLabel->widthAnchor().constraintEqualTo(column->widthAnchor()),
            categoryBadge->widthAnchor().constraintLessThanOrEqualTo(column->widthAnchor()),
        });
    }

    static constexpr double iconWellSize = 50;

    std::shared_ptr<ui::View> iconContainerView;
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::ImageView> pictureView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descLabel;
    std::shared_ptr<CategoryBadge> categoryBadge;
    std::shared_ptr<ui::ImageFetcher::Fetch> pictureFetch;
};

std::shared_ptr<ui::CollectionViewFlowLayout> makeGridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setMinimumLineSpacing(toolGridSpacing);
    layout->setMinimumInteritemSpacing(toolGridSpacing);
    layout->setSectionInset({toolGridSpacing, toolGridSpacing, toolGridSpacing, toolGridSpacing});
    return layout;
}

} // namespace
} // namespace AIToolsHub

AIToolsViewController::AIToolsViewController()
    : headerView(std::make_shared<ui::View>()),
      gradientLayer(ui::GradientLayer::make()),
      collectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, AIToolsHub::makeGridLayout())),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      failureBanner(std::make_shared<FailureBanner>()) {}

AIToolsViewController::~AIToolsViewController() = default;

const std::vector<AIToolListItem>& AIToolsViewController::builtinTools() {
    static const std::vector<AIToolListItem> tools{
        {1, "AI文案创作", "text.quote", "生成游戏攻略、帖子、标题等高质量文案", "copywriting", ui::Color::systemBlue()},
        {2, "AI作图", "photo.on.rectangle", "根据描述生成游戏相关图片", "image_gen", ui::Color::systemPurple()},
        {3, "AI攻略生成", "flag.checkered", "自动生成游戏攻略、通关技巧与配装方案", "strategy",
         ui::Color::systemGreen()},
        {4, "AI数据分析", "chart.bar.xaxis", "分析游戏数据并给出洞察与建议", "data_analysis",
         ui::Color::systemOrange()},
        {5, "AI陪玩", "gamecontroller.fill", "智能AI陪练，实时代打指导与聊天", "companion", ui::Color::systemPink()},
        {6, "智能客服", "headphones", "7x24小时智能客服，快速解答问题", "customer_service", ui::Color::systemTeal()},
    };
    return tools;
}

std::string AIToolsViewController::icon(const std::string& toolType) { return AIToolsHub::route(toolType).icon; }

ui::Color AIToolsViewController::color(const std::string& toolType) { return AIToolsHub::route(toolType).color; }

std::shared_ptr<ui::ViewController> AIToolsViewController::makeToolScreen(const std::string& toolType) {
    return AIToolsHub::route(toolType).open();
}

void AIToolsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    loadData();
}

// The gradient covers the header at whatever size the screen gives it.
void AIToolsViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    gradientLayer->setFrame(headerView->bounds());
}

// ---- Layout ------------------------------------------------------------------------------------

void AIToolsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("AI工具箱");
    setupHeaderView();
    setupCollectionView();
}

void AIToolsViewController::setupHeaderView() {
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
    // 0.9: at 0.8 the words over the brand blue where the header's gradient starts read at 4.4:1.
    subtitleLabel->setTextColor(ui::Color::white().withAlphaComponent(0.9));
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

void AIToolsViewController::setupCollectionView() {
    ui::View& root = *view();
    auto self = std::static_pointer_cast<AIToolsViewController>(shared_from_this());
    collectionView->setBackgroundColor(ui::Color::clear());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    collectionView->registerClass<AIToolsHub::AIToolCell>(AIToolsHub::AIToolCell::reuseIdentifier);
    // A list that could not be read is said above the grid, which takes the room while it is not.
    failureBanner->retryAction = whileAlive(*this, [this] { list.readAgain(); });
    auto column =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{failureBanner, collectionView});
    column->setAxis(ui::LayoutAxis::Vertical);
    column->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(column);
    ui::LayoutConstraint::activate({
        column->topAnchor().constraintEqualTo(root.topAnchor(), 130),
        column->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        column->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        column->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    setupEmptyState();
    // Every load ends its overlay and the pull's spinner. Shown again, the list is read again
    // quietly: what shows stays until the answer replaces it.
    refreshControl->setTintColor(AppColors::primary());
    list.attach(
        *this, collectionView, refreshControl,
        {.rowCount = [this] { return tools.size(); }, .refresh = [this] { refreshData(); }},
        {.emptyView = emptyStateView, .loadingOverlay = true, .failureToast = false, .readAgainWhenShown = true});
}

// Where the grid would be, below the header; its button reads the list again.
void AIToolsViewController::setupEmptyState() {
    emptyStateView->configure(ui::Image::systemName("sparkles"), AIToolsHub::noToolsText, std::nullopt, true, "刷新");
    emptyStateView->action = whileAlive(*this, [this] { list.readAgain(); });
    emptyStateView->setHidden(true);
    emptyStateView->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(emptyStateView);
    ui::LayoutConstraint::activate({
        emptyStateView->topAnchor().constraintEqualTo(collectionView->topAnchor()),
        emptyStateView->leadingAnchor().constraintEqualTo(collectionView->leadingAnchor()),
        emptyStateView->trailingAnchor().constraintEqualTo(collectionView->trailingAnchor()),
        emptyStateView->bottomAnchor().constraintEqualTo(view()->safeAreaLayoutGuide().bottomAnchor()),
    });
}

// ---- Loading -----------------------------------------------------------------------------------

// The latest read wins. A list that could not be read says why above the grid, with a retry; the
// tools shown stay, or, when none were read yet, the six built-in ones take the grid, so that the
// tools can still be opened. A quiet read that failed keeps what shows without a word.
void AIToolsViewController::loadData() {
    NetworkService::request<std::vector<AIToolsHub::AIToolsItem>>(
        "/ai-tools/list", "GET", std::nullopt,
        ValueReader<std::vector<AIToolsHub::AIToolsItem>>(AIToolsHub::readToolList),
        list.read(
            ScreenReads::pageChannel,
            [this](std::vector<AIToolsHub::AIToolsItem> listed) {
                tools.clear();
                for (const AIToolsHub::AIToolsItem& tool : listed) tools.push_back(AIToolsHub::listItem(tool));
                toolsRead = true;
                failureBanner->hide();
            },
            [this](const NetworkError& error, bool quiet) {
                if (!toolsRead) {
                    tools = builtinTools();
                    list.reload();
                }
                if (!quiet || !toolsRead) failureBanner->show("工具列表加载失败：" + error.localizedDescription());
            }));
}

void AIToolsViewController::refreshData() { loadData(); }

// ---- Grid --------------------------------------------------------------------------------------

int AIToolsViewController::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(tools.size()); }

std::shared_ptr<ui::CollectionViewCell> AIToolsViewController::cellForItemAt(ui::CollectionView& grid,
                                                                             ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<AIToolsHub::AIToolCell>(
        grid.dequeueReusableCell(AIToolsHub::AIToolCell::reuseIdentifier, indexPath));
    if (const AIToolListItem* tool = ListBinding::row(tools, indexPath.item())) cell->configure(*tool);
    return cell;
}

// Two columns between 16-point insets and spacing; a card is a little taller than wide.
ui::Size AIToolsViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    const double width = (grid.bounds().size.width - 3 * AIToolsHub::toolGridSpacing) / 2;
    return {width, width * 1.2};
}

void AIToolsViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    if (const AIToolListItem* tool = ListBinding::row(tools, indexPath.item())) openTool(*tool);
}

void AIToolsViewController::openTool(const AIToolListItem& tool) {
    if (auto* navigation = navigationController()) navigation->pushViewController(makeToolScreen(tool.category), true);
}
