/*
 * Builds a fixed scrolling page from top to bottom out of constant tables and the bundle's version
 * values. Each setup step hangs its block under `lastBlock` and then stores its own block there,
 * so the order of calls in setupUI is the order on screen. The scroll view has to come first,
 * because the blocks are placed in its content view, and the header second, because it gives
 * `lastBlock` its first value. The footer has to come last: it ties the chain to the bottom of the
 * content view, which is what gives the page its scrollable height.
 */
#include "Views/About/AboutViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppConstants.h"
#include "Views/Common/ScrollColumn.h"
#include "platform/core/Bundle.h"
#include "platform/core/Calendar.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

// The pointers refer to string literals, which live as long as the program, so the table can be
// constexpr and nothing has to be freed.
struct FeatureEntry {
    const char* icon;
    const char* title;
    const char* subtitle;
};

// The order here is the order on the page. An added entry becomes another row without any change
// to the layout code.
constexpr FeatureEntry features[] = {
    {"newspaper.fill", "电竞资讯", "最新的游戏资讯和赛事报道"},
    {"person.3.fill", "社区互动", "玩家社区，分享游戏心得"},
    {"video.fill", "直播功能", "观看游戏直播，与主播互动"},
    {"chart.bar.fill", "战绩查询", "查询游戏战绩，分析数据"},
    {"gift.fill", "礼包中心", "领取各类游戏礼包福利"},
    {"cart.fill", "积分商城", "积分兑换丰富的游戏道具"},
};

// Each title becomes one row of the links card, whose height follows the number of entries.
constexpr const char* links[] = {"用户协议", "隐私政策", "儿童隐私", "许可证"};

// Space between a section and the block above it.
constexpr double sectionSpacing = 24;

// The labels are placed by constraints alone, so the translation of autoresizing masks is turned
// off; left on, it would add constraints from the frame that clash with them.
std::shared_ptr<ui::Label> makeLabel(const std::string& text, const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

// Sets no size: the caller has to constrain width and height, and the symbol is then fitted into
// that box without distortion. The page uses boxes of 80, 28 and 16.
std::shared_ptr<ui::ImageView> makeIcon(const std::string& symbol, const ui::Color& tint) {
    auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName(symbol));
    icon->setTintColor(tint);
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);
    return icon;
}

// The header and the information card both take the version from here, so the two places show the
// same text.
std::string shortVersion(const core::Bundle& bundle) { return AppConstants::installedVersion(bundle); }

} // namespace

AboutViewController::AboutViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()) {}

AboutViewController::~AboutViewController() = default;

// Only the version and the build number are read from `bundle`; the name and the size are literals
// to be edited here. Being static and given its bundle, it can be called without a screen.
std::vector<AboutViewController::InfoRow> AboutViewController::appInfoRows(const core::Bundle& bundle) {
    return {
        {"应用名称", "Quenvaro"},
        {"版本号", shortVersion(bundle)},
        {"构建号", bundle.string("CFBundleVersion").value_or("1")},
        {"应用大小", "125.6 MB"},
    };
}

// The line break splits the notice in two, which is why setupFooter allows its label two lines.
std::string AboutViewController::footerText(int year) {
    return "© " + std::to_string(year) + " Quenvaro\n版权所有 保留一切权利";
}

void AboutViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
}

void AboutViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("关于我们");
    setupScrollView();
    setupHeader();
    setupAppInfo();
    setupFeatures();
    setupLinks();
    setupFooter();
}

// Later blocks go into `contentView` rather than straight into the scroll view, so they are laid
// out against one view and scroll together.
void AboutViewController::setupScrollView() {
    ui::View& root = *view();
    pinScrollColumn(root, root.topAnchor(), *scrollView, *contentView);
}

void AboutViewController::setupHeader() {
    auto header = std::make_shared<ui::View>();
    header->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(header);

    auto gradient = ui::GradientLayer::make();
    // A fill under white text: the deep brand blue.
    gradient->setColors({AppColors::primaryDark(), AppColors::primaryDark().withAlphaComponent(0.5)});
    gradient->setStartPoint({0, 0});
    gradient->setEndPoint({1, 1});
    // Index 0 puts the gradient behind the icon and the labels, whose layers are added after it.
    header->layer().insertSublayer(gradient, 0);

    auto icon = makeIcon("gamecontroller.fill", ui::Color::white());
    auto name = makeLabel("Quenvaro", ui::Font::systemFont(24, ui::FontWeight::Bold), ui::Color::white());
    name->setTextAlignment(ui::TextAlignment::Center);
    auto version = makeLabel("V" + shortVersion(core::Bundle::main()), ui::Font::systemFont(14),
                             ui::Color::white().withAlphaComponent(0.8));
    header->addSubview(icon);
    header->addSubview(name);
    header->addSubview(version);

    // With a height of 200 the centre is at 100, so the icon's centre lies at 80 and the icon
    // spans 40 to 120. The name then starts at 132, and the version 4 below the name's bottom
    // edge.
    ui::LayoutConstraint::activate({
        header->topAnchor().constraintEqualTo(contentView->topAnchor()),
        header->leadingAnchor().constraintEqualTo(contentView->leadingAnchor()),
        header->trailingAnchor().constraintEqualTo(contentView->trailingAnchor()),
        header->heightAnchor().constraintEqualToConstant(200),
        icon->centerXAnchor().constraintEqualTo(header->centerXAnchor()),
        icon->centerYAnchor().constraintEqualTo(header->centerYAnchor(), -20),
        icon->widthAnchor().constraintEqualToConstant(80),
        icon->heightAnchor().constraintEqualToConstant(80),
        name->topAnchor().constraintEqualTo(icon->bottomAnchor(), 12),
        name->centerXAnchor().constraintEqualTo(header->centerXAnchor()),
        version->topAnchor().constraintEqualTo(name->bottomAnchor(), 4),
        version->centerXAnchor().constraintEqualTo(header->centerXAnchor()),
    });

    // The header's size is known once the first layout pass has run.
    std::weak_ptr<ui::View> weakHeader = header;
    std::weak_ptr<ui::GradientLayer> weakGradient = gradient;
    // The block runs on a later turn of the main queue, once viewDidLoad has returned. It holds
    // weak pointers only, so it does not prolong the life of a page closed in the meantime, and it
    // then does nothing.
    core::DispatchQueue::main().async([weakHeader, weakGradient] {
        auto headerView = weakHeader.lock();
        auto layer = weakGradient.lock();
        if (headerView && layer) layer->setFrame(headerView->bounds());
    });
    lastBlock = header;
}

// Places a section title under the last block and becomes the last block itself, so the card or
// stack created next hangs below the title. `lastBlock` is dereferenced without a check, so
// setupHeader must have run.
std::shared_ptr<ui::Label> AboutViewController::createSectionLabel(const std::string& title) {
    auto label = makeLabel(title, ui::Font::systemFont(18, ui::FontWeight::Bold), AppColors::textPrimary());
    contentView->addSubview(label);
    // The first section stands 20 below the header, the others a little further from their block.
    const double spacing = firstSection ? 20 : sectionSpacing;
    // Cleared on the first call, so the gap of 20 is used once and each later section gets
    // `sectionSpacing`, 24.
    firstSection = false;
    ui::LayoutConstraint::activate({
        label->topAnchor().constraintEqualTo(lastBlock->bottomAnchor(), spacing),
        label->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
    });
    lastBlock = label;
    return label;
}

// Adds an empty card 12 below the last block, normally the section title just made. The card has
// no height of its own: stackRows has to fill it, since the next section is attached to its bottom
// edge.
std::shared_ptr<ui::View> AboutViewController::createCard() {
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(AppColors::surface());
    card->layer().setCornerRadius(12);
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(card);
    ui::LayoutConstraint::activate({
        card->topAnchor().constraintEqualTo(lastBlock->bottomAnchor(), 12),
        card->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        card->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
    });
    lastBlock = card;
    return card;
}

// Chains the rows from the card's top edge to its bottom edge, so the card's height is the number
// of rows times `rowHeight`: four information rows of 44 make 176, four link rows of 50 make 200.
void AboutViewController::stackRows(ui::View& card, const std::vector<std::shared_ptr<ui::View>>& rows,
                                    double rowHeight, double inset) {
    std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints;
    // A plain pointer is enough, as `rows` keeps each view alive for the whole call.
    ui::View* above = nullptr;
    for (const std::shared_ptr<ui::View>& row : rows) {
        card.addSubview(row);
        // The first row hangs from the card's top edge, each later one from the bottom of the row
        // before it, with no gap.
        constraints.push_back(above ? row->topAnchor().constraintEqualTo(above->bottomAnchor())
                                    : row->topAnchor().constraintEqualTo(card.topAnchor()));
        constraints.push_back(row->leadingAnchor().constraintEqualTo(card.leadingAnchor(), inset));
        constraints.push_back(row->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -inset));
        constraints.push_back(row->heightAnchor().constraintEqualToConstant(rowHeight));
        above = row.get();
    }
    // With an empty list there is no last row to attach, and the card is left without anything
    // that sets its height.
    if (above) constraints.push_back(above->bottomAnchor().constraintEqualTo(card.bottomAnchor()));
    ui::LayoutConstraint::activate(constraints);
}

void AboutViewController::setupAppInfo() {
    createSectionLabel("应用信息");
    std::shared_ptr<ui::View> card = createCard();
    std::vector<std::shared_ptr<ui::View>> rows;
    for (const InfoRow& row : appInfoRows(core::Bundle::main())) rows.push_back(createInfoRow(row.title, row.value));
    // The inset of 16 is given here because an information row puts its labels right at its own
    // edges.
    stackRows(*card, rows, 44, 16);
}

// The title is held at the left edge and the value at the right, both centred vertically. The row
// sets neither height nor side margins; stackRows supplies both.
std::shared_ptr<ui::View> AboutViewController::createInfoRow(const std::string& title, const std::string& value) {
    auto row = std::make_shared<ui::View>();
    row->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto titleLabel = makeLabel(title, ui::Font::systemFont(14), AppColors::textSecondary());
    auto valueLabel = makeLabel(value, ui::Font::systemFont(14), AppColors::textPrimary());
    row->addSubview(titleLabel);
    row->addSubview(valueLabel);
    ui::LayoutConstraint::activate({
        titleLabel->leadingAnchor().constraintEqualTo(row->leadingAnchor()),
        titleLabel->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
        valueLabel->trailingAnchor().constraintEqualTo(row->trailingAnchor()),
        valueLabel->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
    });
    return row;
}

// Uses a stack view instead of createCard because each feature is a rounded card of its own, with
// the page showing between them. Six rows of 70 and five gaps of 12 make the stack 480 high.
void AboutViewController::setupFeatures() {
    createSectionLabel("主要功能");
    auto stack = std::make_shared<ui::StackView>();
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(12);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    for (const FeatureEntry& feature : features)
        stack->addArrangedSubview(createFeatureRow(feature.icon, feature.title, feature.subtitle));
    contentView->addSubview(stack);
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraintEqualTo(lastBlock->bottomAnchor(), 12),
        stack->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        stack->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
    });
    // The whole stack counts as one block, so the links section follows below its last row.
    lastBlock = stack;
}

// The row fixes its own height of 70, from which the stack view gets its height. The text starts
// at 56 from the left: a margin of 16, the icon's 28 and a gap of 12. The subtitle follows the
// title's leading edge, so moving the title moves both.
std::shared_ptr<ui::View> AboutViewController::createFeatureRow(const std::string& icon, const std::string& title,
                                                                const std::string& subtitle) {
    auto row = std::make_shared<ui::View>();
    row->setBackgroundColor(AppColors::surface());
    row->layer().setCornerRadius(12);
    row->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto iconView = makeIcon(icon, AppColors::primary());
    auto titleLabel = makeLabel(title, ui::Font::systemFont(16, ui::FontWeight::Semibold), AppColors::textPrimary());
    auto subtitleLabel = makeLabel(subtitle, ui::Font::systemFont(12), AppColors::textSecondary());
    row->addSubview(iconView);
    row->addSubview(titleLabel);
    row->addSubview(subtitleLabel);
    ui::LayoutConstraint::activate({
        row->heightAnchor().constraintEqualToConstant(70),
        iconView->leadingAnchor().constraintEqualTo(row->leadingAnchor(), 16),
        iconView->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
        iconView->widthAnchor().constraintEqualToConstant(28),
        iconView->heightAnchor().constraintEqualToConstant(28),
        titleLabel->leadingAnchor().constraintEqualTo(iconView->trailingAnchor(), 12),
        titleLabel->topAnchor().constraintEqualTo(row->topAnchor(), 16),
        subtitleLabel->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        subtitleLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 4),
    });
    return row;
}

void AboutViewController::setupLinks() {
    createSectionLabel("相关链接");
    std::shared_ptr<ui::View> card = createCard();
    std::vector<std::shared_ptr<ui::View>> rows;
    for (const char* title : links) rows.push_back(createLinkRow(title, "arrow.right"));
    // The inset is 0 because a link row indents its own contents; an inset here would also pull
    // the divider back from the card's right edge.
    stackRows(*card, rows, 50, 0);
}

// The divider is part of the row and lies on its bottom edge, starting at 16 in line with the
// title and running to the right edge. Every row draws one, the last included.
std::shared_ptr<ui::View> AboutViewController::createLinkRow(const std::string& title, const std::string& icon) {
    auto row = std::make_shared<ui::View>();
    row->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto titleLabel = makeLabel(title, ui::Font::systemFont(15), AppColors::textPrimary());
    auto iconView = makeIcon(icon, AppColors::textTertiary());
    auto divider = std::make_shared<ui::View>();
    divider->setBackgroundColor(AppColors::divider());
    divider->setTranslatesAutoresizingMaskIntoConstraints(false);
    row->addSubview(titleLabel);
    row->addSubview(iconView);
    row->addSubview(divider);
    ui::LayoutConstraint::activate({
        titleLabel->leadingAnchor().constraintEqualTo(row->leadingAnchor(), 16),
        titleLabel->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
        iconView->trailingAnchor().constraintEqualTo(row->trailingAnchor(), -16),
        iconView->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
        iconView->widthAnchor().constraintEqualToConstant(16),
        iconView->heightAnchor().constraintEqualToConstant(16),
        divider->leadingAnchor().constraintEqualTo(row->leadingAnchor(), 16),
        divider->trailingAnchor().constraintEqualTo(row->trailingAnchor()),
        divider->bottomAnchor().constraintEqualTo(row->bottomAnchor()),
        divider->heightAnchor().constraintEqualToConstant(0.5),
    });
    return row;
}

void AboutViewController::setupFooter() {
    // The year is read once, when the page is built, in the user's current calendar.
    const std::optional<int> year = core::Calendar::current().components(core::Date::now()).year;
    auto footer = makeLabel(footerText(year.value_or(0)), ui::Font::systemFont(12), AppColors::textTertiary());
    footer->setNumberOfLines(2);
    footer->setTextAlignment(ui::TextAlignment::Center);
    contentView->addSubview(footer);
    // The bottom constraint closes the chain of blocks, so the content view ends 40 below the
    // footer. Without it the content's height would be undetermined and the page could not scroll
    // properly. A new section therefore has to be set up before the footer.
    ui::LayoutConstraint::activate({
        footer->topAnchor().constraintEqualTo(lastBlock->bottomAnchor(), sectionSpacing),
        footer->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
        footer->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -40),
    });
    lastBlock = footer;
}
