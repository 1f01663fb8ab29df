/*
 * Builds a post composer as one scrolling column: title field, text view, picture strip, game and
 * topic selectors, then the publish and draft buttons. viewDidLoad lays the column out top to
 * bottom, each row anchored to the one placed before it, and hooks the controller up as delegate,
 * data source and button target. Pictures live in selectedImages: the picker's reply and a cell's
 * delete button change that vector and then reload the strip, which derives its items from it.
 * Game and topic choices come back from alerts and go through showChoice into their labels. The
 * publish button checks the title and text lengths before anything else happens.
 */
#include "Views/Post/PostEditorViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonTextField.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Post/PostAddImageCell.h"
#include "Views/Post/PostImageSelectorCell.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Text.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/ScrollView.h"

using PostEditor::PostAddImageCell;
using PostEditor::PostImageSelectorCell;

namespace {

// Gap between the content's edges and both the rows and section headers, so they line up on the
// left. With content 390 wide, a row is 390 - 24 - 24 = 342 wide.
constexpr double sideInset = 24;

// Gives the picture strip a single row that scrolls sideways. The strip is placed 90 high in
// setupImages, and a second row of 80-high items would need at least 80 + 8 + 80 = 168, so a
// change to the item size has to be matched by the strip's height.
std::shared_ptr<ui::CollectionViewFlowLayout> makeThumbnailsLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setItemSize({80, 80});
    layout->setMinimumInteritemSpacing(8);
    // Room after the last picture for its delete button, which stands out past its corner.
    layout->setSectionInset({0, 0, 0, 8});
    return layout;
}

// `view` runs the content's width less the side insets, `spacing` below `above`.
void placeRow(ui::View& content, ui::View& view, ui::View& above, double spacing, double height) {
    // Without this, constraints generated from the view's frame would conflict with the ones
    // activated below.
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // The parent takes a shared pointer, so a view passed here must already be owned by one;
    // shared_from_this throws std::bad_weak_ptr otherwise. It is added before its constraints are
    // activated because those tie it to the content and to a row already inside it.
    content.addSubview(view.shared_from_this());
    ui::LayoutConstraint::activate({
        view.topAnchor().constraintEqualTo(above.bottomAnchor(), spacing),
        view.leadingAnchor().constraintEqualTo(content.leadingAnchor(), sideInset),
        view.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -sideInset),
        view.heightAnchor().constraintEqualToConstant(height),
    });
}

} // namespace

// The list is built on the first call and the same vector is returned afterwards, so the reference
// stays valid while the program runs. Its order is the order of the choices in the game sheet.
const std::vector<std::string>& PostEditorViewController::gameNames() {
    static const std::vector<std::string> names{"CS2",      "英雄联盟", "DOTA2",    "王者荣耀",
                                                "和平精英", "原神",     "永劫无间", "其他"};
    return names;
}

// Each entry already carries its leading '#', because a preset goes straight to the label without
// passing through topicFromInput.
const std::vector<std::string>& PostEditorViewController::presetTopics() {
    static const std::vector<std::string> topics{"#游戏日常", "#开黑组队", "#技术讨论",
                                                 "#吐槽大会", "#高光时刻", "#赛事资讯"};
    return topics;
}

// Turns typed text into a topic with a leading '#', or nothing when only whitespace was typed. "
// 开黑 " becomes "#开黑", "#开黑" stays as it is, and "   " gives nullopt. Whitespace inside the text is
// kept, since only the ends are trimmed.
std::optional<std::string> PostEditorViewController::topicFromInput(std::string_view typed) {
    std::string topic = core::Text::trimmingWhitespaceAndNewlines(typed);
    if (topic.empty()) return std::nullopt;
    if (!topic.starts_with('#')) topic = "#" + topic;
    return topic;
}

// Creates the views but connects nothing. Delegates and targets need shared_from_this or
// weak_from_this, which have no owner to refer to while the constructor runs, so that work waits
// for viewDidLoad. The collection view gets its layout here and an empty frame, as constraints
// size it later.
PostEditorViewController::PostEditorViewController()
    : gradientLayer(ui::GradientLayer::make()),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      titleTextField(std::make_shared<NeonTextField>()),
      contentTextView(std::make_shared<ui::TextView>()),
      placeholderLabel(std::make_shared<ui::Label>()),
      imagesHeaderLabel(std::make_shared<ui::Label>()),
      imagesCollectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, makeThumbnailsLayout())),
      gameHeaderLabel(std::make_shared<ui::Label>()),
      gameSelector(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      selectedGameLabel(std::make_shared<ui::Label>()),
      selectGameButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      topicHeaderLabel(std::make_shared<ui::Label>()),
      topicSelector(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      selectedTopicLabel(std::make_shared<ui::Label>()),
      selectTopicButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      publishButton(std::make_shared<NeonButton>(NeonButton::Style::primary)),
      draftButton(std::make_shared<NeonButton>(NeonButton::Style::secondary)) {}

PostEditorViewController::~PostEditorViewController() = default;

// The setup steps take shared and weak pointers to this controller, so it has to be owned by a
// std::shared_ptr before its view loads; a controller on the stack would throw std::bad_weak_ptr
// in setupTitle.
void PostEditorViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupNavigation();
    setupKeyboard();
}

void PostEditorViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // A layer takes no part in constraint layout, so its frame is copied from the view on every
    // layout pass. Without this the gradient would keep its old size after a rotation or resize.
    gradientLayer->setFrame(view()->bounds());
}

// ---- Layout ------------------------------------------------------------------------------------

void PostEditorViewController::setupUI() {
    // The calls from setupTitle to setupButtons follow the column from top to bottom, because each
    // anchors its first view to one the step before has placed. A new section goes between two
    // steps, and the step after it must then be given the new section's last view as its anchor.
    view()->setBackgroundColor(AppColors::deepSpaceBlack());
    setupBackground();
    setupScrollView();
    setupTitle();
    setupContent();
    setupImages();
    setupGameSelector();
    setupTopicSelector();
    setupButtons();
}

void PostEditorViewController::setupBackground() {
    // Three colours at 0, 0.5 and 1 run dark, blue, dark. The start and end points are fractions
    // of the layer's size, so (0, 0) to (1, 1) is the diagonal from the top left to the bottom
    // right at whatever size the layer has.
    gradientLayer->setColors({AppColors::deepSpaceBlack(), AppColors::deepSpaceBlue(), AppColors::deepSpaceBlack()});
    gradientLayer->setLocations({0, 0.5, 1});
    gradientLayer->setStartPoint({0, 0});
    gradientLayer->setEndPoint({1, 1});
    // Index 0 puts the gradient beneath the layers of the views added afterwards; on top it would
    // cover them.
    view()->layer().insertSublayer(gradientLayer, 0);
}

void PostEditorViewController::setupScrollView() {
    ui::View& root = *view();
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::Interactive);
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);

    // Taps anywhere end editing; the views below still get them.
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        whileAlive(*this, [this](ui::GestureRecognizer&) { dismissKeyboard(); }));
    tap->setCancelsTouchesInView(false);
    root.addGestureRecognizer(tap);
}

// Adds a header label to the column, `spacing` below `above`, or below the content's top edge when
// `above` is null, as for the first section. The label has no trailing or height constraint, so
// its text sets its size. It is returned so that a caller passing a temporary label can anchor the
// section's row to it.
std::shared_ptr<ui::Label> PostEditorViewController::addSectionHeader(std::shared_ptr<ui::Label> label,
                                                                      const std::string& text, ui::View* above,
                                                                      double spacing) {
    label->setText(text);
    label->setFont(AppFonts::subtitle());
    label->setTextColor(AppColors::textPrimary());
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(label);
    ui::LayoutConstraint::activate({
        above ? label->topAnchor().constraintEqualTo(above->bottomAnchor(), spacing)
              : label->topAnchor().constraintEqualTo(contentView->topAnchor(), spacing),
        label->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), sideInset),
    });
    return label;
}

void PostEditorViewController::setupTitle() {
    auto header = addSectionHeader(std::make_shared<ui::Label>(), "标题", nullptr, 24);
    titleTextField->setPlaceholder("输入帖子标题 (5-50字)");
    // The Next key matches shouldReturn, which moves the focus on to the text view.
    titleTextField->setReturnKeyType(ui::ReturnKeyType::Next);
    // The delegate is handed over as a weak pointer because the controller owns the field; a
    // strong one held by the field would keep both alive for good. The cast is needed since
    // shared_from_this yields a base type that is not the delegate interface.
    titleTextField->setDelegate(
        std::weak_ptr<ui::TextFieldDelegate>(std::static_pointer_cast<PostEditorViewController>(shared_from_this())));
    placeRow(*contentView, *titleTextField, *header, 12, 56);
}

void PostEditorViewController::setupContent() {
    auto header = addSectionHeader(std::make_shared<ui::Label>(), "内容", titleTextField.get(), 24);
    contentTextView->setBackgroundColor(AppColors::darkSurface());
    contentTextView->setTextColor(AppColors::textPrimary());
    contentTextView->setFont(AppFonts::body());
    contentTextView->layer().setCornerRadius(8);
    contentTextView->layer().setBorderWidth(1);
    contentTextView->layer().setBorderColor(AppColors::border());
    // The placeholder's top offset of 12 below repeats this top inset so that it lies on the first
    // line of text. Change the two together.
    contentTextView->setTextContainerInset({12, 12, 12, 12});
    contentTextView->setDelegate(
        std::weak_ptr<ui::TextViewDelegate>(std::static_pointer_cast<PostEditorViewController>(shared_from_this())));
    placeRow(*contentView, *contentTextView, *header, 12, 200);

    // The placeholder is a label laid over the text view, visible at first because the text starts
    // out empty; didChange then shows or hides it on every edit.
    placeholderLabel->setText("分享你的游戏心得、攻略、精彩瞬间...");
    placeholderLabel->setFont(AppFonts::body());
    placeholderLabel->setTextColor(AppColors::textTertiary());
    placeholderLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentTextView->addSubview(placeholderLabel);
    ui::LayoutConstraint::activate({
        placeholderLabel->topAnchor().constraintEqualTo(contentTextView->topAnchor(), 12),
        placeholderLabel->leadingAnchor().constraintEqualTo(contentTextView->leadingAnchor(), 16),
    });
}

void PostEditorViewController::setupImages() {
    addSectionHeader(imagesHeaderLabel, "图片 (可选，最多9张)", contentTextView.get(), 24);
    imagesCollectionView->setBackgroundColor(ui::Color::clear());
    imagesCollectionView->setShowsHorizontalScrollIndicator(false);
    // Both cell classes are registered before the data source is set, since cellForItemAt dequeues
    // them by these identifiers. Its static cast also relies on the picture identifier being tied
    // to PostImageSelectorCell here.
    imagesCollectionView->registerClass<PostImageSelectorCell>(PostImageSelectorCell::reuseIdentifier);
    imagesCollectionView->registerClass<PostAddImageCell>(PostAddImageCell::reuseIdentifier);
    auto self = std::static_pointer_cast<PostEditorViewController>(shared_from_this());
    imagesCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    imagesCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    placeRow(*contentView, *imagesCollectionView, *imagesHeaderLabel, 12, 90);
}

// Fills a selector card, shared by the game and topic rows: a 56-high card under its header, the
// prompt on the left and a chevron button on the right, both centred vertically. The prompt is in
// the tertiary colour, which showChoice replaces once something is picked. The caller attaches the
// button's action, as that differs between the two rows.
void PostEditorViewController::buildSelector(TechCardView& card, ui::Label& label, ui::Button& button,
                                             const std::string& prompt, ui::View& header) {
    placeRow(*contentView, card, header, 12, 56);
    label.setText(prompt);
    label.setFont(AppFonts::body());
    label.setTextColor(AppColors::textTertiary());
    label.setTranslatesAutoresizingMaskIntoConstraints(false);
    card.addSubview(label.shared_from_this());
    button.setImage(ui::Image::systemName("chevron.right"));
    button.setTintColor(AppColors::textTertiary());
    button.setTranslatesAutoresizingMaskIntoConstraints(false);
    card.addSubview(button.shared_from_this());
    ui::LayoutConstraint::activate({
        label.centerYAnchor().constraintEqualTo(card.centerYAnchor()),
        label.leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        button.centerYAnchor().constraintEqualTo(card.centerYAnchor()),
        button.trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
    });
}

void PostEditorViewController::setupGameSelector() {
    addSectionHeader(gameHeaderLabel, "关联游戏 (可选)", imagesCollectionView.get(), 24);
    buildSelector(*gameSelector, *selectedGameLabel, *selectGameButton, "选择游戏", *gameHeaderLabel);
    // The handler captures a bare `this` and the target is passed weakly. A shared pointer
    // captured instead would form a cycle, from controller to button to handler and back, and the
    // composer would not be freed after closing.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    selectGameButton->addTarget(
        weakSelf, [this](ui::Control&) { selectGameTapped(); }, ui::ControlEvent::TouchUpInside);
}

void PostEditorViewController::setupTopicSelector() {
    addSectionHeader(topicHeaderLabel, "话题 (可选)", gameSelector.get(), 24);
    buildSelector(*topicSelector, *selectedTopicLabel, *selectTopicButton, "选择话题", *topicHeaderLabel);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    selectTopicButton->addTarget(
        weakSelf, [this](ui::Control&) { selectTopicTapped(); }, ui::ControlEvent::TouchUpInside);
}

void PostEditorViewController::setupButtons() {
    publishButton->setTitle("发 布");
    publishButton->titleLabel().setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    placeRow(*contentView, *publishButton, *topicSelector, 32, 56);

    draftButton->setTitle("存草稿");
    draftButton->titleLabel().setFont(AppFonts::body());
    draftButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(draftButton);
    // The bottom constraint closes the chain from the content's top edge to its bottom, which is
    // what gives the scrolling content its height. The fixed gaps and rows add up to 822, to which
    // the five header labels add their own heights. A view added below the draft button has to
    // take over this constraint, or it would lie outside the scrollable area.
    ui::LayoutConstraint::activate({
        draftButton->topAnchor().constraintEqualTo(publishButton->bottomAnchor(), 12),
        draftButton->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
        draftButton->widthAnchor().constraintEqualToConstant(100),
        draftButton->heightAnchor().constraintEqualToConstant(44),
        draftButton->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -40),
    });

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    publishButton->addTarget(
        weakSelf, [this](ui::Control&) { publishTapped(); }, ui::ControlEvent::TouchUpInside);
    draftButton->addTarget(
        weakSelf, [this](ui::Control&) { draftTapped(); }, ui::ControlEvent::TouchUpInside);
}

void PostEditorViewController::setupNavigation() {
    setTitle("发布帖子");
    // The cross does not close the composer directly: closeTapped asks for confirmation first.
    auto close =
        std::make_shared<ui::BarButtonItem>(ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain,
                                            ui::BarButtonItem::target(*this, &PostEditorViewController::closeTapped));
    close->setTintColor(AppColors::textPrimary());
    navigationItem().setLeftBarButtonItem(close);
}

void PostEditorViewController::setupKeyboard() { KeyboardAvoidance::insetContent(*this, scrollView); }

// ---- Delegates ---------------------------------------------------------------------------------

bool PostEditorViewController::shouldReturn(ui::TextField&) {
    // Giving the text view the focus takes it from the title field, so the keyboard stays up while
    // the user moves from one to the other.
    contentTextView->becomeFirstResponder();
    return true;
}

void PostEditorViewController::didChange(ui::TextView& textView) {
    // Hidden follows the current text, so deleting everything brings the placeholder back.
    placeholderLabel->setHidden(!textView.text().empty());
}

int PostEditorViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // One item per picture plus the add tile, until the maximum is reached and the tile gives up
    // its place. With a maximum of 9, no pictures give 1 item, 8 give 9, and 9 still give 9.
    // std::min needs both arguments of one type, so maximumImages has to stay a std::size_t.
    return static_cast<int>(std::min(selectedImages.size() + 1, maximumImages));
}

std::shared_ptr<ui::CollectionViewCell> PostEditorViewController::cellForItemAt(ui::CollectionView& collectionView,
                                                                                ui::IndexPath indexPath) {
    // A negative item is raised to 0 before the cast, as it would otherwise wrap round to a huge
    // unsigned index. Items below the picture count are pictures and the next one is the add tile:
    // with 3 pictures, items 0 to 2 show them and item 3 adds another.
    const auto index = static_cast<std::size_t>(std::max(indexPath.item(), 0));
    if (index >= selectedImages.size())
        return collectionView.dequeueReusableCell(PostAddImageCell::reuseIdentifier, indexPath);

    auto cell = std::static_pointer_cast<PostImageSelectorCell>(
        collectionView.dequeueReusableCell(PostImageSelectorCell::reuseIdentifier, indexPath));
    cell->configure(selectedImages[index]);
    // The handler keeps the position the picture had when the cell was configured, which is why
    // every change to selectedImages must be followed by reloadData. After picture 0 is removed,
    // the former picture 1 is at 0; without a reload its cell would still ask to remove index 1.
    cell->onDelete = whileAlive(*this, [this, index] { removeImage(index); });
    return cell;
}

void PostEditorViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    // The same boundary as in cellForItemAt: the item past the last picture is the add tile, and a
    // tap on a picture does nothing here.
    if (indexPath.item() >= static_cast<int>(selectedImages.size())) addImageTapped();
}

void PostEditorViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                             const ui::ImagePickerInfo& info) {
    // The picker is closed before the checks, so it goes away even when the result is dropped.
    picker.dismiss(true);
    // A result without an original image is ignored, and so is one that arrives when the list is
    // full. This check is the one that covers camera and library alike, and it keeps the count
    // within the limit that numberOfItemsInSection caps at; pictures beyond it would be held but
    // not shown.
    if (!info.originalImage || selectedImages.size() >= maximumImages) return;
    selectedImages.push_back(info.originalImage);
    imagesCollectionView->reloadData();
}

void PostEditorViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismiss(true);
}

// ---- Actions -----------------------------------------------------------------------------------

void PostEditorViewController::showChoice(ui::Label& label, const std::string& choice) {
    label.setText(choice);
    label.setTextColor(AppColors::textPrimary());
}

void PostEditorViewController::closeTapped() {
    auto alert = ui::AlertController::make("确定退出编辑？", "未保存的内容将丢失", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // Only this action carries a handler; cancelling just closes the alert and leaves the composer
    // as it was.
    alert->addAction(ui::AlertAction::make("退出", ui::AlertActionStyle::Destructive,
                                           whileAlive(*this, [this](ui::AlertAction&) { dismiss(true); })));
    present(alert, true);
}

void PostEditorViewController::selectGameTapped() {
    auto sheet = ui::AlertController::make("选择关联游戏", std::nullopt, ui::AlertControllerStyle::ActionSheet);
    for (const std::string& game : gameNames()) {
        sheet->addAction(ui::AlertAction::make(
            game, ui::AlertActionStyle::Default,
            whileAlive(*this, [this, game](ui::AlertAction&) { showChoice(*selectedGameLabel, game); })));
    }
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // When the sheet is presented as a popover it needs something to point at, here the chevron
    // button that opened it.
    sheet->popoverPresentationController()->setSourceView(selectGameButton);
    sheet->popoverPresentationController()->setSourceRect(selectGameButton->bounds());
    present(sheet, true);
}

// Offers the preset topics as buttons and a text field for a new one. Presets go to the label as
// they are, while typed text is first normalised by topicFromInput. Both end in showChoice, so
// whichever is used last stands.
void PostEditorViewController::selectTopicTapped() {
    auto alert =
        ui::AlertController::make("选择话题", "选择已有话题或输入新话题(以 # 开头)", ui::AlertControllerStyle::Alert);
    // This has to come before textFields().front() below, as front() on an empty list is
    // undefined.
    alert->addTextField([](ui::TextField& field) { field.setPlaceholder("#日常分享"); });
    for (const std::string& topic : presetTopics()) {
        alert->addAction(ui::AlertAction::make(
            topic, ui::AlertActionStyle::Default,
            whileAlive(*this, [this, topic](ui::AlertAction&) { showChoice(*selectedTopicLabel, topic); })));
    }
    // The handler runs once the alert has closed, so it keeps the field it reads.
    std::shared_ptr<ui::TextField> input = alert->textFields().front();
    alert->addAction(ui::AlertAction::make("使用输入框内容", ui::AlertActionStyle::Default,
                                           whileAlive(*this, [input, this](ui::AlertAction&) {
                                               // Blank input gives no topic, and the label keeps
                                               // the prompt or the earlier choice.
                                               if (auto topic = topicFromInput(input->text()))
                                                   showChoice(*selectedTopicLabel, *topic);
                                           })));
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    present(alert, true);
}

void PostEditorViewController::publishTapped() {
    // Lengths are counted in graphemes, the characters a user sees, rather than bytes: "英雄联盟"
    // counts as 4 although it takes 12 bytes in UTF-8. Both limits are inclusive, so titles of 5
    // and 50 pass while 4 and 51 are turned away.
    const std::size_t titleLength = core::Text::graphemeCount(titleTextField->text());
    if (titleLength < 5 || titleLength > 50) {
        Toast::showWarning("标题长度需在5-50字之间", *view());
        return;
    }
    // Exactly 10 characters is enough. The title is checked first, so when both are too short only
    // the title's warning appears.
    if (core::Text::graphemeCount(contentTextView->text()) < 10) {
        Toast::showWarning("内容长度需在10字以上", *view());
        return;
    }
    publishButton->setLoading(true);
    // A composer closed meanwhile shows nothing more.
    core::DispatchQueue::main().asyncAfter(publishDelay, whileAlive(*this, [this] {
                                               publishButton->setLoading(false);
                                               Toast::showSuccess("发布成功", *view());
                                               // The message is shown in this controller's own
                                               // view, so closing waits a further closeDelay to
                                               // leave it time to be read.
                                               core::DispatchQueue::main().asyncAfter(
                                                   closeDelay, whileAlive(*this, [this] { dismiss(true); }));
                                           }));
}

void PostEditorViewController::draftTapped() {
    Toast::showInfo("已保存到草稿箱", *view());
    dismiss(true);
}

// Ends editing for whichever view inside holds the focus, so the tap handler need not know whether
// that is the title or the text. Passing true makes the field give up the focus even if it would
// refuse.
void PostEditorViewController::dismissKeyboard() { view()->endEditing(true); }

// Reached from the add tile through didSelectItemAt. Either source hands its picture back to
// didFinishPickingMediaWithInfo, so the two paths differ only in the checks and settings made
// before the picker opens.
void PostEditorViewController::addImageTapped() {
    auto sheet = ui::AlertController::make(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::make("拍照", ui::AlertActionStyle::Default,
                                           whileAlive(*this, [this](ui::AlertAction&) { openCamera(); })));
    sheet->addAction(ui::AlertAction::make("从相册选择", ui::AlertActionStyle::Default,
                                           whileAlive(*this, [this](ui::AlertAction&) { openPhotoLibrary(); })));
    sheet->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    present(sheet, true);
}

void PostEditorViewController::openCamera() {
    // Asked before the picker is set up, because a device may have no camera, and the source type
    // has to be available before it is selected.
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        Toast::showError("相机不可用", *view());
        return;
    }
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(ui::ImagePickerSourceType::Camera);
    picker->setDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(
        std::static_pointer_cast<PostEditorViewController>(shared_from_this())));
    present(picker, true);
}

void PostEditorViewController::openPhotoLibrary() {
    // A full list is refused here, before the user spends time choosing a picture that
    // didFinishPickingMediaWithInfo would drop.
    if (selectedImages.size() >= maximumImages) {
        Toast::showWarning("最多只能选择9张图片", *view());
        return;
    }
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    // With no editing step the picture arrives as chosen, which fits the delegate reading
    // originalImage.
    picker->setAllowsEditing(false);
    picker->setDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(
        std::static_pointer_cast<PostEditorViewController>(shared_from_this())));
    present(picker, true);
}

void PostEditorViewController::removeImage(std::size_t index) {
    // An index past the end is ignored, since the delete handler may hold an old position. With
    // one picture left, a second tap before the strip reloads asks for index 0 of an empty list
    // and returns here instead of erasing past the end.
    if (index >= selectedImages.size()) return;
    selectedImages.erase(selectedImages.begin() + static_cast<std::ptrdiff_t>(index));
    // Gives the remaining cells their new positions and brings the add tile back when the list was
    // full: going from 9 pictures to 8 under a maximum of 9 still gives 9 items, the last now
    // being the tile.
    imagesCollectionView->reloadData();
}
