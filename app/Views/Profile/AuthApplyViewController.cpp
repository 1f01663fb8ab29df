/*
 * Builds the application page for one badge level and sends what the user wrote. The constructor
 * turns the level into two bulleted texts, viewDidLoad lays the page out and then binds the
 * loading state, and a tap on the button runs applyButtonTapped. Each submission gets a view model
 * of its own, whose callbacks lead back to the loading state, an error toast or the closing of the
 * screen. The submission pointer doubles as the busy flag: it is set at the tap, emptied by a
 * failure and left set by a success.
 */
#include "Views/Profile/AuthApplyViewController.h"

#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Services/Network/FailureWords.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/AuthCenterViewModel.h"
#include "Views/Common/AuthBadgeView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/Toast.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

// Puts the line break before each bullet but the first, so nothing trails at the end: "a" and "b"
// give "• a\n• b", and an empty list gives an empty string.
std::string bulletLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "• " : "\n• ") + line;
    return text;
}

std::shared_ptr<ui::Label> makeLabel(const std::string& text, double size, ui::FontWeight weight,
                                     const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

} // namespace

// In the initialisers authType is the parameter, not the member, so the two texts do not hang on
// the order of the members. They depend on the level alone and are not set again later, which is
// why they are made here rather than in setupUI.
AuthApplyViewController::AuthApplyViewController(AuthType authType)
    : authType(authType),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      requirementsLabel(
          makeLabel(bulletLines(requirements(authType)), 14, ui::FontWeight::Regular, AppColors::textSecondary())),
      benefitsLabel(
          makeLabel(bulletLines(benefits(authType)), 14, ui::FontWeight::Regular, AppColors::textSecondary())),
      materialTextView(std::make_shared<ui::TextView>()),
      applyButton(std::make_shared<NeonButton>(NeonButton::Style::primary)) {}

AuthApplyViewController::~AuthApplyViewController() = default;

void AuthApplyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // No reload and no content check are given, since this page reads nothing when it opens. The
    // binding serves only the setLoading calls made during a submission.
    load.attach(*this, {});
}

void AuthApplyViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle(std::string("申请") + displayName(authType));

    scrollView->setShowsVerticalScrollIndicator(false);
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);

    // The badge's own size and its width and height constraints below are both 64; change them
    // together.
    auto badge = std::make_shared<AuthBadgeView>();
    badge->setAuthType(authType);
    badge->setSize(64);
    auto levelName = makeLabel(displayName(authType), 24, ui::FontWeight::Bold, AppColors::textPrimary());
    levelName->setTextAlignment(ui::TextAlignment::Center);
    auto requirementsTitle = makeLabel("申请条件", 18, ui::FontWeight::Bold, AppColors::textPrimary());
    auto benefitsTitle = makeLabel("专属权益", 18, ui::FontWeight::Bold, AppColors::textPrimary());
    auto materialsTitle = makeLabel("补充材料", 18, ui::FontWeight::Bold, AppColors::textPrimary());
    // Zero lifts the limit on lines. With no height constraint on either label, each grows with
    // its bullets and pushes down what follows.
    requirementsLabel->setNumberOfLines(0);
    benefitsLabel->setNumberOfLines(0);

    materialTextView->setBackgroundColor(AppColors::darkSurface());
    materialTextView->setTextColor(AppColors::textPrimary());
    materialTextView->setFont(ui::Font::systemFont(14));
    materialTextView->layer().setCornerRadius(8);
    materialTextView->layer().setBorderWidth(1);
    materialTextView->layer().setBorderColor(AppColors::border());
    materialTextView->setTextContainerInset({12, 12, 12, 12});
    // The prompt is real text in the field, not a placeholder. applyButtonTapped recognises it by
    // comparing with the same constant, so both places must go on using materialPrompt.
    materialTextView->setText(materialPrompt);
    applyButton->setTitle("提交申请");
    // The button lives in this screen's view, so the screen outlives every tap on it.
    applyButton->addAction([this](ui::Control&) { applyButtonTapped(); }, ui::ControlEvent::TouchUpInside);

    ui::View& content = *contentView;
    // The element type is spelled out because the views are of different classes and a plain
    // braced list could not be deduced. Autoresizing is turned off for each, or its implied
    // constraints would compete with the ones below.
    for (const auto& item : std::initializer_list<std::shared_ptr<ui::View>>{
             badge, levelName, requirementsTitle, requirementsLabel, benefitsTitle, benefitsLabel, materialsTitle,
             materialTextView, applyButton}) {
        item->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(item);
    }
    // One chain from top to bottom: each view hangs from the one above, and the button is tied to
    // the content's bottom, so the column's height follows from its parts. A view added in between
    // must be linked on both sides. Trailing and bottom constants are negative to point inward: in
    // a column 375 wide, a text runs from 16 to 359.
    ui::LayoutConstraint::activate({
        badge->topAnchor().constraintEqualTo(content.topAnchor(), 24),
        badge->centerXAnchor().constraintEqualTo(content.centerXAnchor()),
        badge->widthAnchor().constraintEqualToConstant(64),
        badge->heightAnchor().constraintEqualToConstant(64),
        levelName->topAnchor().constraintEqualTo(badge->bottomAnchor(), 16),
        levelName->centerXAnchor().constraintEqualTo(content.centerXAnchor()),
        requirementsTitle->topAnchor().constraintEqualTo(levelName->bottomAnchor(), 32),
        requirementsTitle->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        requirementsLabel->topAnchor().constraintEqualTo(requirementsTitle->bottomAnchor(), 12),
        requirementsLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        requirementsLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        benefitsTitle->topAnchor().constraintEqualTo(requirementsLabel->bottomAnchor(), 24),
        benefitsTitle->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        benefitsLabel->topAnchor().constraintEqualTo(benefitsTitle->bottomAnchor(), 12),
        benefitsLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        benefitsLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        materialsTitle->topAnchor().constraintEqualTo(benefitsLabel->bottomAnchor(), 24),
        materialsTitle->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        materialTextView->topAnchor().constraintEqualTo(materialsTitle->bottomAnchor(), 12),
        materialTextView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        materialTextView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        materialTextView->heightAnchor().constraintEqualToConstant(120),
        applyButton->topAnchor().constraintEqualTo(materialTextView->bottomAnchor(), 32),
        applyButton->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        applyButton->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        applyButton->heightAnchor().constraintEqualToConstant(48),
        applyButton->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -24),
    });
}

void AuthApplyViewController::applyButtonTapped() {
    // One application at a time: taps while one is out send nothing.
    if (submission) return;
    // The callbacks are set before applyForAuth is called, so that whatever it reports from its
    // start on already has a receiver.
    submission = std::make_unique<AuthCenterViewModel>();
    submission->onLoading = whileAlive(*this, [this](bool loading) { load.setLoading(loading); });
    submission->onError = whileAlive(
        *this, [this](const NetworkError& error) { Toast::showError(messageAfter("申请提交失败: ", error), *view()); });
    // The prompt the field starts with is no material of the user's: left as it is, none is sent.
    std::string materials = materialTextView->text();
    // This compares the characters, not the pointers, and only an exact match is cleared. A field
    // the user has emptied ends up the same way.
    if (materials == materialPrompt) materials.clear();
    // The description entry goes along even when it is empty.
    submission->applyForAuth(rawString(authType), {{"description", std::move(materials)}},
                             whileAlive(*this, [this](bool success) {
                                 // Moving the pointer empties submission, which opens the button
                                 // for another try with the text still in the field. It also
                                 // releases the view model of an earlier failure, if there was
                                 // one, so at most one is kept.
                                 if (!success) {
                                     // Its callbacks (the overlay's end, the error) still run.
                                     retiredSubmission = std::move(submission);
                                     return;
                                 }
                                 // Submission stays set here, so a tap while the screen slides
                                 // away sends nothing. Without a navigation controller there is
                                 // nothing to pop.
                                 if (ui::NavigationController* navigation = navigationController())
                                     navigation->popViewController(true);
                             }));
}
