/*
 * Builds the form for a new team post and sends it. setupUI stacks the blocks from top to bottom
 * in one scroll column, each pinned to the one above. Edits and taps feed a few shared values,
 * chiefly selectedGame and maxMembers, and updateSubmitButtonState sets both publish buttons from
 * the form and the flags isLoading and isPublished. Either button leads to handleSubmit, which
 * checks the form, marks the page as loading and hands the post to a TeamHallViewModel. The answer
 * comes back in publishFinished, which lets the user try again or closes the page after popDelay.
 */
#include "Views/Team/CreateTeamViewController.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "Constants/AppColors.h"
#include "Utils/CharacterText.h"
#include "ViewModels/TeamHallViewModel.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TextViewPlaceholder.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Text.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/text/AttributedString.h"

namespace {

constexpr double formMargin = 16;
constexpr double sectionSpacing = 24;
constexpr double titleToControl = 8;
// chosenMemberLimit enforces these two bounds for a typed count, and validateForm names them in
// its message as fixed text, so a new bound has to be changed there too.
constexpr int customMemberCountMinimum = 2;
constexpr int customMemberCountMaximum = 100;
// Three characters are just enough for the largest count, 100. The length alone lets "999"
// through; the range check at publishing refuses it.
constexpr std::size_t customMemberCountLength = 3;

// A whole number as the text reads in full: an optional sign and decimal digits, nothing else.
std::optional<long long> readWholeNumber(std::string_view text) {
    // std::from_chars takes a minus sign but no plus, so one leading plus is removed by hand:
    // "+15" reads as 15. A text that is then empty, or that starts with a second plus, is no
    // number.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+')) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // has to be checked as well: "12a" would otherwise read as 12. A number too large for long
    // long comes back as an error and gives nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The text with the UTF-16 `range` of it replaced by `replacement`.
std::string replacingRange(const std::string& text, ui::TextRange range, const std::string& replacement) {
    // The range counts UTF-16 units while the string holds UTF-8 bytes, and cutting by the raw
    // numbers could split a character: "人" is one unit but three bytes. For "15" with location 1,
    // length 1 and replacement "2", the offsets are 1 and 2 and the result is "12".
    const std::size_t start = core::Text::utf8OffsetFromUtf16(text, range.location);
    const std::size_t end = core::Text::utf8OffsetFromUtf16(text, range.location + range.length);
    return text.substr(0, start) + replacement + text.substr(std::max(start, end));
}

std::shared_ptr<ui::View> blankLeftView() { return std::make_shared<ui::View>(ui::Rect{0, 0, 12, 0}); }

GameItem sampleGame(int64_t id, std::string name, std::string category, double rating, int64_t ratingCount,
                    int64_t downloadCount, std::vector<std::string> tags, std::string platform, std::string developer,
                    std::string publisher, std::string genre, std::string releaseDate) {
    // The values are given by position, so their order has to follow the fields of GameItem; the
    // std::nullopt entries are the details these samples do not carry. The strings and tags are
    // moved, as the parameters are copies that nothing needs afterwards.
    return GameItem{
        id,           std::move(name),      std::nullopt,         std::nullopt,     std::move(category),   rating,
        ratingCount,  downloadCount,        std::move(tags),      std::nullopt,     std::move(platform),   std::nullopt,
        std::nullopt, std::move(developer), std::move(publisher), std::move(genre), std::move(releaseDate)};
}

} // namespace

// A fixed list, built anew on each call. The id is more than a label: handleSubmit sends the id of
// the chosen entry with the post.
std::vector<GameItem> CreateTeamViewController::sampleGames() {
    return {
        sampleGame(1, "王者荣耀", "MOBA", 4.8, 10000, 500000, {"竞技", "团队"}, "mobile", "腾讯", "腾讯", "MOBA",
                   "2015-11-26"),
        sampleGame(2, "和平精英", "射击", 4.6, 8000, 400000, {"射击", "生存"}, "mobile", "腾讯", "腾讯",
                   "Battle Royale", "2019-05-08"),
        sampleGame(3, "原神", "RPG", 4.9, 12000, 300000, {"开放世界", "冒险"}, "mobile/pc", "米哈游", "米哈游",
                   "Open World", "2020-09-28"),
        sampleGame(4, "英雄联盟", "MOBA", 4.7, 15000, 600000, {"竞技", "PC"}, "pc", "Riot Games", "腾讯", "MOBA",
                   "2011-09-22"),
    };
}

CreateTeamViewController::CreateTeamViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      gameCard(std::make_shared<ui::View>()),
      gameIconView(std::make_shared<ui::View>()),
      gameIconLabel(std::make_shared<ui::Label>()),
      gameNameLabel(std::make_shared<ui::Label>()),
      gameCategoryLabel(std::make_shared<ui::Label>()),
      gameChevronView(std::make_shared<ui::ImageView>(ui::Image::systemName("chevron.right"))),
      titleTextField(std::make_shared<ui::TextField>()),
      descTextView(std::make_shared<ui::TextView>()),
      customMemberCountField(std::make_shared<ui::TextField>()),
      rankTextField(std::make_shared<ui::TextField>()),
      voiceCard(std::make_shared<ui::View>()),
      voiceSwitch(std::make_shared<ui::Switch>()),
      submitButton(std::make_shared<ui::Button>(ui::ButtonType::Custom)) {}

CreateTeamViewController::~CreateTeamViewController() = default;

void CreateTeamViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
}

// ---- Layout ------------------------------------------------------------------------------------

void CreateTeamViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    // The bar button has to exist before the text fields get their delegate: didChangeSelection
    // calls updateSubmitButtonState, which uses publishBarButton. The section calls follow the
    // order of the page, as each pins itself to a block that an earlier one has added.
    // updateSubmitButtonState comes last and sets the first state, with the large button disabled
    // because the title is still empty.
    setupNavigationBar();
    setupScrollView();
    setupGameSelection();
    setupTitleSection();
    setupDescSection();
    setupMemberCountSection();
    setupRankSection();
    setupVoiceSection();
    setupSubmitButton();
    updateSubmitButtonState();
}

void CreateTeamViewController::setupNavigationBar() {
    setTitle("发布组队");
    publishBarButton =
        std::make_shared<ui::BarButtonItem>("发布", ui::BarButtonItem::Style::Done,
                                            ui::BarButtonItem::target(*this, &CreateTeamViewController::handleSubmit));
    navigationItem().setRightBarButtonItem(publishBarButton);
}

void CreateTeamViewController::setupScrollView() {
    ui::View& root = *view();
    scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scrollView);
    fillScrollColumn(*scrollView, *contentView);
    ui::LayoutConstraint::activate({
        scrollView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        scrollView->leadingAnchor().constraintEqualTo(root.safeAreaLayoutGuide().leadingAnchor()),
        scrollView->trailingAnchor().constraintEqualTo(root.safeAreaLayoutGuide().trailingAnchor()),
        scrollView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
    });
    // The lower fields stay reachable while the keyboard covers them.
    KeyboardAvoidance::insetContent(*this, scrollView);
}

// A null above marks the first section, which starts 16 below the top of the content; later ones
// start 24 below the block they follow. The trailing limit is an inequality, so a short title
// keeps its natural width. Callers pass the returned label to placeBlock as the next thing to hang
// from.
std::shared_ptr<ui::Label> CreateTeamViewController::addSectionTitle(const std::string& text, ui::View* above) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    label->setTextColor(AppColors::textPrimary());
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(label);
    ui::LayoutConstraint::activate({
        above ? label->topAnchor().constraintEqualTo(above->bottomAnchor(), sectionSpacing)
              : label->topAnchor().constraintEqualTo(contentView->topAnchor(), formMargin),
        label->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), formMargin),
        label->trailingAnchor().constraintLessThanOrEqualTo(contentView->trailingAnchor(), -formMargin),
    });
    return label;
}

void CreateTeamViewController::placeBlock(ui::View& block, ui::View& above, double spacing, double height) {
    block.setTranslatesAutoresizingMaskIntoConstraints(false);
    // The block joins contentView before its constraints are switched on, because constraints
    // between views need a common ancestor; above must already lie in contentView for the same
    // reason. shared_from_this requires that a shared_ptr holds the block, so a view on the stack
    // cannot be passed.
    contentView->addSubview(block.shared_from_this());
    ui::LayoutConstraint::activate({
        block.topAnchor().constraintEqualTo(above.bottomAnchor(), spacing),
        block.leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), formMargin),
        block.trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -formMargin),
        block.heightAnchor().constraintEqualToConstant(height),
    });
}

void CreateTeamViewController::styleField(ui::TextField& field, const std::string& placeholder) {
    // The system's placeholder grey is meant for light fields; on the dark surface it reads in
    // the palette's tertiary text colour.
    ui::TextAttributes placeholderLook;
    placeholderLook.foregroundColor = AppColors::textTertiary();
    field.setPlaceholder(placeholder);
    field.setAttributedPlaceholder(ui::AttributedString(placeholder, placeholderLook));
    field.setFont(ui::Font::systemFont(14));
    field.setTextColor(AppColors::textPrimary());
    field.setBackgroundColor(AppColors::surface());
    field.layer().setCornerRadius(8);
    field.layer().setBorderWidth(1);
    field.layer().setBorderColor(AppColors::border());
    field.setLeftView(blankLeftView());
    field.setLeftViewMode(ui::TextFieldViewMode::Always);
}

void CreateTeamViewController::setupGameSelection() {
    auto sectionTitle = addSectionTitle("选择游戏", nullptr);
    gameCard->setAccessibilityIdentifier("createTeam.gameCard");
    gameCard->setBackgroundColor(AppColors::surface());
    gameCard->layer().setCornerRadius(12);
    placeBlock(*gameCard, *sectionTitle, titleToControl, 72);

    gameIconView->setBackgroundColor(AppColors::surfaceVariant());
    gameIconView->layer().setCornerRadius(8);
    gameIconView->setTranslatesAutoresizingMaskIntoConstraints(false);
    gameCard->addSubview(gameIconView);
    gameIconLabel->setAccessibilityIdentifier("createTeam.gameIcon");
    gameIconLabel->setText("+");
    gameIconLabel->setFont(ui::Font::systemFont(20, ui::FontWeight::Bold));
    gameIconLabel->setTextColor(AppColors::textSecondary());
    gameIconLabel->setTextAlignment(ui::TextAlignment::Center);
    gameIconLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    gameIconView->addSubview(gameIconLabel);

    gameNameLabel->setText("选择游戏");
    gameNameLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    gameNameLabel->setTextColor(AppColors::textPrimary());
    gameNameLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    gameCard->addSubview(gameNameLabel);
    gameCategoryLabel->setFont(ui::Font::systemFont(12));
    gameCategoryLabel->setTextColor(AppColors::textSecondary());
    gameCategoryLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    gameCard->addSubview(gameCategoryLabel);

    gameChevronView->setTintColor(AppColors::textTertiary());
    gameChevronView->setTranslatesAutoresizingMaskIntoConstraints(false);
    gameCard->addSubview(gameChevronView);

    // The name and the category stop 8 short of the chevron, so a long name is cut off instead of
    // running under it. The icon is 48 high in a card of 72, which leaves 12 above and below.
    ui::LayoutConstraint::activate({
        gameIconView->leadingAnchor().constraintEqualTo(gameCard->leadingAnchor(), 16),
        gameIconView->centerYAnchor().constraintEqualTo(gameCard->centerYAnchor()),
        gameIconView->widthAnchor().constraintEqualToConstant(48),
        gameIconView->heightAnchor().constraintEqualToConstant(48),
        gameIconLabel->centerXAnchor().constraintEqualTo(gameIconView->centerXAnchor()),
        gameIconLabel->centerYAnchor().constraintEqualTo(gameIconView->centerYAnchor()),
        gameNameLabel->leadingAnchor().constraintEqualTo(gameIconView->trailingAnchor(), 12),
        gameNameLabel->topAnchor().constraintEqualTo(gameCard->topAnchor(), 16),
        gameNameLabel->trailingAnchor().constraintLessThanOrEqualTo(gameChevronView->leadingAnchor(), -8),
        gameCategoryLabel->leadingAnchor().constraintEqualTo(gameNameLabel->leadingAnchor()),
        gameCategoryLabel->topAnchor().constraintEqualTo(gameNameLabel->bottomAnchor(), 4),
        gameCategoryLabel->trailingAnchor().constraintLessThanOrEqualTo(gameChevronView->leadingAnchor(), -8),
        gameChevronView->trailingAnchor().constraintEqualTo(gameCard->trailingAnchor(), -16),
        gameChevronView->centerYAnchor().constraintEqualTo(gameCard->centerYAnchor()),
    });

    auto tap = whileAlive(*this, [this](ui::GestureRecognizer&) { showGameSelector(); });
    gameCard->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(std::move(tap)));
}

void CreateTeamViewController::setupTitleSection() {
    auto sectionTitle = addSectionTitle("组队标题", gameCard.get());
    titleTextField->setAccessibilityIdentifier("createTeam.title");
    styleField(*titleTextField, "例如：求大佬带我上分");
    // The delegate keeps the submit button in step: an edit reaches didChangeSelection, which has
    // the title counted again. It is weak because the controller owns the field, and a strong
    // pointer back would keep both alive.
    titleTextField->setDelegate(
        std::weak_ptr<ui::TextFieldDelegate>(std::static_pointer_cast<CreateTeamViewController>(shared_from_this())));
    placeBlock(*titleTextField, *sectionTitle, titleToControl, 48);
}

void CreateTeamViewController::setupDescSection() {
    auto sectionTitle = addSectionTitle("组队描述", titleTextField.get());
    // The placeholder goes in first, so it keeps the text view's font of that moment.
    descTextView->setAccessibilityIdentifier("createTeam.description");
    setPlaceholder(*descTextView, "详细描述你的组队需求...");
    TextViewPlaceholder::of(*descTextView)->setTextColor(AppColors::textTertiary());
    descTextView->setFont(ui::Font::systemFont(14));
    descTextView->setTextColor(AppColors::textPrimary());
    descTextView->setBackgroundColor(AppColors::surface());
    descTextView->layer().setCornerRadius(8);
    descTextView->layer().setBorderWidth(1);
    descTextView->layer().setBorderColor(AppColors::border());
    placeBlock(*descTextView, *sectionTitle, titleToControl, 120);
}

void CreateTeamViewController::setupMemberCountSection() {
    auto sectionTitle = addSectionTitle("人数上限", descTextView.get());
    auto row = std::make_shared<ui::StackView>();
    row->setAxis(ui::LayoutAxis::Horizontal);
    row->setSpacing(12);
    row->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(row);

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    for (int count : memberCountPresets) {
        auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
        // The title carries the count: memberCountTapped reads the number back from it, so its
        // form of digits followed by "人" has to match what is removed there.
        button->setTitle(std::to_string(count) + "人");
        button->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
        button->layer().setCornerRadius(8);
        styleMemberCountButton(*button, count == maxMembers);
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        ui::LayoutConstraint::activate({
            button->widthAnchor().constraintEqualToConstant(60),
            button->heightAnchor().constraintEqualToConstant(32),
        });
        button->addTarget(
            weakSelf, [this](ui::Control& control) { memberCountTapped(static_cast<ui::Button&>(control)); },
            ui::ControlEvent::TouchUpInside);
        row->addArrangedSubview(button);
        // Kept in the order of memberCountPresets, because didChangeSelection matches button and
        // preset by index. setupRankSection hangs its title from the first button, so the list of
        // presets must not be empty.
        memberCountButtons.push_back(button);
    }

    customMemberCountField->setAccessibilityIdentifier("createTeam.customCount");
    styleField(*customMemberCountField, "自定义");
    customMemberCountField->setKeyboardType(ui::KeyboardType::NumberPad);
    customMemberCountField->setDelegate(
        std::weak_ptr<ui::TextFieldDelegate>(std::static_pointer_cast<CreateTeamViewController>(shared_from_this())));
    customMemberCountField->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(customMemberCountField);

    // The field is 80 wide where the screen has room for it and never passes the right margin:
    // on a phone-wide screen the four presets leave it a little less.
    auto usualWidth = customMemberCountField->widthAnchor().constraintEqualToConstant(80);
    // Four presets of 60 with three gaps of 12 take 276. With the margin of 16 and a gap of 12 the
    // field starts at 304, so in a column 390 wide it gets 390 - 16 - 304 = 70. Priority 750 lets
    // the width of 80 give way there; as a required constraint it would conflict with the margin.
    usualWidth->setPriority(750);
    ui::LayoutConstraint::activate({
        row->topAnchor().constraintEqualTo(sectionTitle->bottomAnchor(), titleToControl),
        row->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), formMargin),
        customMemberCountField->leadingAnchor().constraintEqualTo(row->trailingAnchor(), 12),
        customMemberCountField->trailingAnchor().constraintLessThanOrEqualTo(contentView->trailingAnchor(),
                                                                             -formMargin),
        customMemberCountField->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
        usualWidth,
        customMemberCountField->heightAnchor().constraintEqualToConstant(32),
    });
}

void CreateTeamViewController::styleMemberCountButton(ui::Button& button, bool chosen) {
    button.setBackgroundColor(chosen ? AppColors::primaryDark() : AppColors::surfaceVariant());
    button.setTitleColor(chosen ? ui::Color::white() : AppColors::textSecondary());
}

void CreateTeamViewController::setupRankSection() {
    auto sectionTitle = addSectionTitle("段位要求", memberCountButtons.front().get());
    rankTextField->setAccessibilityIdentifier("createTeam.rank");
    styleField(*rankTextField, "例如：钻石及以上，不限段位请留空");
    placeBlock(*rankTextField, *sectionTitle, titleToControl, 48);
}

void CreateTeamViewController::setupVoiceSection() {
    voiceCard->setAccessibilityIdentifier("createTeam.voiceCard");
    voiceCard->setBackgroundColor(AppColors::surface());
    voiceCard->layer().setCornerRadius(12);
    // This block has no section title, so it keeps the larger section spacing to the rank field
    // itself.
    placeBlock(*voiceCard, *rankTextField, sectionSpacing, 64);

    auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName("headphones"));
    icon->setTintColor(AppColors::primary());
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);
    voiceCard->addSubview(icon);

    auto heading = std::make_shared<ui::Label>();
    heading->setText("需要语音");
    heading->setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    heading->setTextColor(AppColors::textPrimary());
    auto detail = std::make_shared<ui::Label>();
    detail->setText("开启后，队员需要使用语音沟通");
    detail->setFont(ui::Font::systemFont(12));
    detail->setTextColor(AppColors::textSecondary());
    auto texts = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{heading, detail});
    texts->setAxis(ui::LayoutAxis::Vertical);
    texts->setSpacing(2);
    texts->setTranslatesAutoresizingMaskIntoConstraints(false);
    voiceCard->addSubview(texts);

    voiceSwitch->setOnTintColor(AppColors::primary());
    voiceSwitch->setTranslatesAutoresizingMaskIntoConstraints(false);
    voiceCard->addSubview(voiceSwitch);

    ui::LayoutConstraint::activate({
        icon->leadingAnchor().constraintEqualTo(voiceCard->leadingAnchor(), 16),
        icon->centerYAnchor().constraintEqualTo(voiceCard->centerYAnchor()),
        icon->widthAnchor().constraintEqualToConstant(24),
        icon->heightAnchor().constraintEqualToConstant(24),
        texts->leadingAnchor().constraintEqualTo(icon->trailingAnchor(), 12),
        texts->centerYAnchor().constraintEqualTo(voiceCard->centerYAnchor()),
        texts->trailingAnchor().constraintLessThanOrEqualTo(voiceSwitch->leadingAnchor(), -8),
        voiceSwitch->trailingAnchor().constraintEqualTo(voiceCard->trailingAnchor(), -16),
        voiceSwitch->centerYAnchor().constraintEqualTo(voiceCard->centerYAnchor()),
    });

    // The card is a plain view without control events, so a tap recognizer makes its icon and
    // texts answer as well: toggleVoice turns the switch to its other state.
    auto tap = whileAlive(*this, [this](ui::GestureRecognizer&) { toggleVoice(); });
    voiceCard->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(std::move(tap)));
}

void CreateTeamViewController::setupSubmitButton() {
    submitButton->setAccessibilityIdentifier("createTeam.submit");
    submitButton->setTitle("发布组队");
    submitButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Bold));
    submitButton->layer().setCornerRadius(12);
    placeBlock(*submitButton, *voiceCard, 32, 56);
    // Ties the content's bottom to the last block. Without it the vertical chain stays open and
    // the scroll view has no content height to scroll by.
    ui::LayoutConstraint::activate({
        contentView->bottomAnchor().constraintEqualTo(submitButton->bottomAnchor(), 32),
    });
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    submitButton->addTarget(
        weakSelf, [this](ui::Control&) { handleSubmit(); }, ui::ControlEvent::TouchUpInside);
}

// ---- Text fields -------------------------------------------------------------------------------

bool CreateTeamViewController::shouldChangeCharactersIn(ui::TextField& field, ui::TextRange range,
                                                        const std::string& replacement) {
    // Only the custom count is limited; the title passes untouched. The length is taken from the
    // text as it would be after the edit: "10" plus "0" gives three characters and is let in, one
    // more digit gives four and is refused. Counting graphemes and not bytes treats one visible
    // character as one.
    if (&field != customMemberCountField.get()) return true;
    // A count is checked when the post goes out, not while it is typed: "15" starts as "1".
    return core::Text::graphemeCount(replacingRange(field.text(), range, replacement)) <= customMemberCountLength;
}

void CreateTeamViewController::didChangeSelection(ui::TextField& field) {
    // Both fields with this delegate, the title and the custom count, come through here when their
    // text or cursor changes. The buttons are updated for either; the preset marks below concern
    // the count alone.
    updateSubmitButtonState();
    if (&field != customMemberCountField.get()) return;
    // A count of one's own unmarks the presets; emptied, the preset that counts shows again.
    for (std::size_t i = 0; i < memberCountButtons.size(); ++i)
        styleMemberCountButton(*memberCountButtons[i], field.text().empty() && memberCountPresets[i] == maxMembers);
}

// ---- Actions -----------------------------------------------------------------------------------

void CreateTeamViewController::showGameSelector() {
    auto sheet = ui::AlertController::make("选择游戏", std::nullopt, ui::AlertControllerStyle::ActionSheet);
    for (const GameItem& game : sampleGames()) {
        // The lambda copies the game, since the list from sampleGames lives only as long as this
        // loop and the tap comes later.
        auto onTap = whileAlive(*this, [this, game](ui::AlertAction&) { selectGame(game); });
        sheet->addAction(
            ui::AlertAction::make(game.name.value_or("未知游戏"), ui::AlertActionStyle::Default, std::move(onTap)));
    }
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // Where the sheet is shown as a popover it needs a view and a rectangle to point at; both are
    // taken from the card that opened it.
    sheet->popoverPresentationController()->setSourceView(gameCard);
    sheet->popoverPresentationController()->setSourceRect(gameCard->bounds());
    present(sheet, true);
}

void CreateTeamViewController::selectGame(const GameItem& game) {
    selectedGame = game;
    gameIconLabel->setText(nameInitial(game.name.value_or("")));
    gameNameLabel->setText(game.name.value_or(""));
    gameCategoryLabel->setText(game.category.value_or(""));
    updateSubmitButtonState();
}

void CreateTeamViewController::memberCountTapped(ui::Button& button) {
    // Gets the count back from the button's title: "5人" loses its "人" and "5" reads as 5. A title
    // that leaves anything but a number changes nothing.
    std::string title = button.title(ui::ControlState::Normal).value_or("");
    for (std::size_t at = title.find("人"); at != std::string::npos; at = title.find("人"))
        title.erase(at, std::string_view("人").size());
    const std::optional<long long> count = readWholeNumber(title);
    if (!count) return;
    // maxMembers is set before the custom field is emptied, so that if emptying it reaches
    // didChangeSelection, the presets are marked by the new count. The field must be emptied,
    // because chosenMemberLimit prefers any text in it to the preset.
    maxMembers = static_cast<int>(*count);
    customMemberCountField->setText("");
    for (const auto& preset : memberCountButtons) styleMemberCountButton(*preset, preset.get() == &button);
}

void CreateTeamViewController::toggleVoice() { voiceSwitch->setOn(!voiceSwitch->isOn(), false); }

std::optional<int> CreateTeamViewController::chosenMemberLimit() const {
    const std::string& custom = customMemberCountField->text();
    // A typed count wins over the preset; with the field empty maxMembers counts. "15" gives 15,
    // while "1", "101" and "abc" give nullopt, which validateForm turns into a message. The range
    // is checked on the long long, so the cast to int cannot lose digits.
    if (custom.empty()) return maxMembers;
    const std::optional<long long> count = readWholeNumber(custom);
    if (!count || *count < customMemberCountMinimum || *count > customMemberCountMaximum) return std::nullopt;
    return static_cast<int>(*count);
}

bool CreateTeamViewController::validateForm() {
    const char* problem = nullptr;
    // The tests run in the order of the form, and the first one that fails is the only one
    // reported. The length counts graphemes, so an emoji made of several code points is one
    // character; a title of one character fails, one of two passes.
    if (!selectedGame) problem = "请选择游戏";
    else if (titleTextField->text().empty()) problem = "请输入组队标题";
    else if (core::Text::graphemeCount(titleTextField->text()) < 2) problem = "标题至少2个字符";
    else if (!chosenMemberLimit()) problem = "人数上限需为2到100的整数";
    if (problem) Toast::showError(problem, *view());
    return problem == nullptr;
}

void CreateTeamViewController::updateSubmitButtonState() {
    // The member limit is not part of this test: with a count of 1 typed in, the button stays
    // enabled and a tap brings the message from validateForm.
    const bool enabled =
        core::Text::graphemeCount(titleTextField->text()) >= 2 && selectedGame && !isLoading && !isPublished;
    submitButton->setEnabled(enabled);
    submitButton->setBackgroundColor(enabled ? AppColors::primaryDark()
                                             : AppColors::primaryDark().withAlphaComponent(0.5));
    submitButton->setTitle(isLoading ? "发布中..." : "发布组队");
    // The bar button depends on the flags alone, so with an incomplete form it can still be tapped
    // and then tells what is missing.
    publishBarButton->setEnabled(!isLoading && !isPublished);
}

void CreateTeamViewController::handleSubmit() {
    // One publish at a time, whichever button asked, and none once the post is out.
    if (isLoading || isPublished || !validateForm()) return;
    isLoading = true;
    updateSubmitButtonState();
    titleText = titleTextField->text();
    descriptionText = descTextView->text();

    // Held in a member because the answer arrives through a callback; a local view model would be
    // destroyed as soon as this method returns.
    publishViewModel = std::make_unique<TeamHallViewModel>();
    // The game and the member limit are read without a test, which relies on validateForm having
    // passed just above: it returns false when either is missing, and nothing in between changes
    // them.
    publishViewModel->createTeamPost(titleText, descriptionText, selectedGame->id, *chosenMemberLimit(),
                                     whileAlive(*this, [this](bool success) { publishFinished(success); }));
}

void CreateTeamViewController::publishFinished(bool success) {
    // After a failure both flags are false and the buttons work again, so the user can retry with
    // the form as it was. After a success isPublished keeps them disabled until the page closes,
    // so the same post cannot go out twice from here.
    isLoading = false;
    isPublished = success;
    updateSubmitButtonState();
    if (!success) {
        Toast::showError("发布失败", *view());
        return;
    }
    Toast::showSuccess("发布成功", *view());
    core::DispatchQueue::main().asyncAfter(popDelay, whileAlive(*this, [this] {
                                               ui::NavigationController* navigation = navigationController();
                                               // While popDelay runs the user may have gone back or
                                               // opened another page. Popping without this test
                                               // would then close a page that is not this one.
                                               if (navigation && navigation->topViewController() == this)
                                                   navigation->popViewController(true);
                                           }));
}
