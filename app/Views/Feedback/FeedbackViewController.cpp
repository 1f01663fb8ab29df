/*
 * Shows the feedback form and sends what the user enters. viewDidLoad builds the fields, fills the
 * chip row from the form's own types and then asks the server for its list, whose arrival redraws
 * the row. The chosen type lives in selectedType: chip taps write it, a redraw keeps or replaces
 * it, and the chip colours and the submission read it. Submitting checks the input, locks the
 * button through two flags and unlocks it only when the request fails. Callbacks that can arrive
 * after the screen has gone are bound to its lifetime.
 */
#include "Views/Feedback/FeedbackViewController.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Services/Endpoints/AIToolEndpoints.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/FailureBanner.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TextViewPlaceholder.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Text.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

// The title is set at setup and put back after a failed submission, so both places take it from
// here.
constexpr const char* submitTitle = "提交";
constexpr const char* submittedTitle = "已提交";
// The limit is inclusive and counts the trimmed text: exactly 5 characters pass. The placeholder
// and the warning spell out the same 5 in their wording, so a change here means changing both of
// them too.
constexpr std::size_t shortestDescription = 5;

// A free function that needs no controller, so the constructor can call it in its initializer
// list.
std::shared_ptr<ui::Label> makeSectionTitle(const std::string& text) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(AppFonts::subtitle());
    label->setTextColor(AppColors::textPrimary());
    return label;
}

// Takes the base view, so the multi-line description and the one-line contact field get the same
// box from one place.
void styleInputBox(ui::View& box) {
    box.setBackgroundColor(AppColors::surface());
    // The box is dark in either appearance: its hint and text are drawn as on a dark screen.
    box.setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    box.layer().setCornerRadius(12);
    box.layer().setBorderWidth(1);
    box.layer().setBorderColor(AppColors::border());
}

} // namespace

// Creates the views but wires nothing. Delegates and button targets need shared_from_this or
// weak_from_this, which work only once a shared_ptr owns the controller, so that part waits for
// viewDidLoad.
FeedbackViewController::FeedbackViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      typeTitleLabel(makeSectionTitle("反馈类型")),
      typesScrollView(std::make_shared<ui::ScrollView>()),
      typesStackView(std::make_shared<ui::StackView>()),
      typesColumn(std::make_shared<ui::StackView>()),
      typesBanner(std::make_shared<FailureBanner>()),
      contentTitleLabel(makeSectionTitle("问题描述")),
      contentTextView(std::make_shared<ui::TextView>()),
      contactTitleLabel(makeSectionTitle("联系方式")),
      contactTextField(std::make_shared<ui::TextField>()),
      submitButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

FeedbackViewController::~FeedbackViewController() = default;

// The order counts. setupUI places the chip row and the banner, rebuildTypeChips then gives the
// form a selected type before any answer, and load has to be attached before loadFeedbackTypes
// uses it to wrap its callbacks.
void FeedbackViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    rebuildTypeChips();
    // The form works with its own types while the server's cannot be read: a failure is told above
    // the chips, with a retry, and nothing else of the form changes. Shown again, the types are
    // read again quietly.
    load.attach(*this, {.reload = [this] { loadFeedbackTypes(); }, .hasContent = [] { return true; }},
                {.loadingOverlay = false, .failureToast = false, .readAgainWhenShown = true});
    typesBanner->retryAction = whileAlive(*this, [this] {
        // A tap on retry while a read is still running is ignored, so repeated taps do not pile up
        // requests.
        if (!load.isReading()) loadFeedbackTypes();
    });
    loadFeedbackTypes();
}

// ---- Layout ------------------------------------------------------------------------------------

void FeedbackViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::background());
    setTitle("意见反馈");
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);
    scrollView->setAlwaysBounceVertical(true);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::Interactive);
    // What the user types stays in view above the keyboard.
    KeyboardAvoidance::insetContent(*this, scrollView);

    // Each section constrains its top to a view the section before it added: typesColumn, then
    // contentTextView, then contactTextField. Changing the order would constrain views that share
    // no parent yet.
    setupTypeSection();
    setupContentSection();
    setupContactSection();
    setupSubmitButton();

    // A tap on the page outside the fields closes the keyboard.
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        whileAlive(*this, [this](ui::GestureRecognizer&) { dismissKeyboard(); }));
    // Without this, a recognized tap would cancel the touch for the view beneath it, and the chips
    // and the submit button could miss their own taps.
    tap->setCancelsTouchesInView(false);
    root.addGestureRecognizer(tap);
}

// The description's title hangs from typesColumn rather than from the chip row, so a banner that
// appears pushes the rest of the form down instead of covering it.
void FeedbackViewController::setupTypeSection() {
    contentView->addSubview(typeTitleLabel);
    typeTitleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(20);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    typesScrollView->setShowsHorizontalScrollIndicator(false);
    contentView->addSubview(typesScrollView);
    typesScrollView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(typeTitleLabel->snp().bottom).offset(14);
        make.leading.trailing.equalToSuperview();
        make.height.equalTo(40);
    });
    // Under the chips, only while the server's types could not be read.
    typesColumn->setAxis(ui::LayoutAxis::Vertical);
    typesColumn->addArrangedSubview(typesBanner);
    typesBanner->hide();
    contentView->addSubview(typesColumn);
    typesColumn->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(typesScrollView->snp().bottom).offset(4);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    typesStackView->setAxis(ui::LayoutAxis::Horizontal);
    typesStackView->setAlignment(ui::StackView::Alignment::Center);
    typesStackView->setSpacing(10);
    typesScrollView->addSubview(typesStackView);
    typesStackView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview();
        // The side insets belong to the scrolled content, while the scroll view itself spans the
        // full width. The first chip rests 16 points in, yet chips can slide right up to the
        // screen's edge.
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
        // Tying the stack's height to the scroll view's own leaves nothing to scroll vertically;
        // only the width grows with the chips. A 36-point chip centred in the 40-point row has 2
        // points above and below it.
        make.height.equalTo(typesScrollView->snp().height);
    });
}

void FeedbackViewController::setupContentSection() {
    contentView->addSubview(contentTitleLabel);
    contentTitleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(typesColumn->snp().bottom).offset(24);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    contentTextView->setFont(AppFonts::body());
    contentTextView->setTextColor(AppColors::textPrimary());
    styleInputBox(*contentTextView);
    contentTextView->setTextContainerInset({12, 10, 12, 10});
    contentView->addSubview(contentTextView);
    contentTextView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(contentTitleLabel->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(16);
        // The height is fixed, so a long description scrolls inside its box and does not move the
        // fields below.
        make.height.equalTo(150);
    });
    // Shown while the description is empty, spaces included.
    setPlaceholder(*contentTextView, "请详细描述您遇到的问题或建议（不少于5个字）");
}

void FeedbackViewController::setupContactSection() {
    contentView->addSubview(contactTitleLabel);
    contactTitleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(contentTextView->snp().bottom).offset(28);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    auto hint = std::make_shared<ui::Label>();
    hint->setText("选填，便于我们与您联系");
    hint->setFont(AppFonts::caption());
    hint->setTextColor(AppColors::textTertiary());
    contentView->addSubview(hint);
    hint->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(contactTitleLabel->snp().bottom).offset(4);
        make.leading.equalTo(contactTitleLabel->snp().leading);
        make.trailing.equalTo(contactTitleLabel->snp().trailing);
    });

    contactTextField->setPlaceholder("请输入手机号或邮箱");
    contactTextField->setFont(AppFonts::body());
    contactTextField->setTextColor(AppColors::textPrimary());
    styleInputBox(*contactTextField);
    // Empty views 12 points wide hold the text off the box's edges. Their mode is Always so that
    // the padding stays both at rest and during editing.
    contactTextField->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 12, 0}));
    contactTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
    contactTextField->setRightView(std::make_shared<ui::View>(ui::Rect{0, 0, 12, 0}));
    contactTextField->setRightViewMode(ui::TextFieldViewMode::Always);
    contactTextField->setReturnKeyType(ui::ReturnKeyType::Done);
    // Being the field's delegate is what brings didBeginEditing and shouldReturn here. The cast is
    // needed because shared_from_this returns the base controller type.
    contactTextField->setDelegate(std::static_pointer_cast<FeedbackViewController>(shared_from_this()));
    contentView->addSubview(contactTextField);
    contactTextField->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(hint->snp().bottom).offset(10);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(48);
    });
}

void FeedbackViewController::setupSubmitButton() {
    submitButton->setTitle(submitTitle);
    submitButton->setTitleColor(ui::Color::white());
    submitButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    submitButton->setBackgroundColor(AppColors::primaryDark());
    submitButton->layer().setCornerRadius(12);
    // The controller owns the button, so a strong pointer to the controller inside the button's
    // target would form a cycle and keep both alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    submitButton->addTarget(
        weakSelf, [this](ui::Control&) { submitTapped(); }, ui::ControlEvent::TouchUpInside);
    contentView->addSubview(submitButton);
    submitButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(contactTextField->snp().bottom).offset(36);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(50);
        // The last view closes the column. With the button's bottom tied to contentView, the chain
        // of constraints from the first title down gives the page its scrollable height.
        make.bottom.equalToSuperview().offset(-40);
    });
}

// ---- Types -------------------------------------------------------------------------------------

void FeedbackViewController::rebuildTypeChips() {
    // A chip has to leave both the stack's arrangement and the view tree: taking it out of the
    // arrangement alone would leave it drawn on screen.
    for (const std::shared_ptr<ui::Button>& chip : typeChips) {
        typesStackView->removeArrangedSubview(*chip);
        chip->removeFromSuperview();
    }
    typeChips.clear();

    std::vector<std::string> names;
    // The two sources never mix: once the server has sent a list, the form's own types are out of
    // the row.
    if (!feedbackTypes.empty()) {
        for (const FeedbackTypeItem& type : feedbackTypes) names.push_back(type.name);
    } else {
        names.assign(fallbackTypes.begin(), fallbackTypes.end());
    }

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    for (const std::string& name : names) {
        auto chip = std::make_shared<ui::Button>(ui::ButtonType::System);
        chip->setTitle(name);
        chip->titleLabel().setFont(AppFonts::body());
        // Half of the chip's 36-point height, which makes its ends fully round.
        chip->layer().setCornerRadius(18);
        chip->layer().setBorderWidth(1);
        chip->setClipsToBounds(true);
        chip->setContentEdgeInsets({8, 16, 8, 16});
        chip->addTarget(
            weakSelf, [this](ui::Control& control) { chipTapped(static_cast<ui::Button&>(control)); },
            ui::ControlEvent::TouchUpInside);
        typesStackView->addArrangedSubview(chip);
        chip->snp().makeConstraints([](ui::ConstraintMaker& make) { make.height.equalTo(36); });
        typeChips.push_back(chip);
    }
    // A choice that the new list still contains is kept; otherwise the first name takes over. On
    // the first call nothing is chosen yet, so "bug报告" becomes the choice. If the user then picks
    // "其他" and the server's list lacks it, the choice moves to that list's first name.
    if (std::find(names.begin(), names.end(), selectedType.value_or("")) == names.end())
        selectedType = names.empty() ? std::nullopt : std::optional<std::string>(names.front());
    updateChipSelection();
}

// Chips are matched by title, not by position, so chips that share a name are marked together. It
// repaints the whole row, which also clears the chip chosen before.
void FeedbackViewController::updateChipSelection() {
    for (const std::shared_ptr<ui::Button>& chip : typeChips) {
        const bool chosen = chip->title(ui::ControlState::Normal) == selectedType;
        chip->setBackgroundColor(chosen ? AppColors::primary().withAlphaComponent(0.12) : AppColors::surface());
        chip->layer().setBorderColor(chosen ? AppColors::primary() : AppColors::border());
        // The lighter brand blue: the title reads on the chip's own tint.
        chip->setTitleColor(chosen ? AppColors::primaryLight() : AppColors::textPrimary());
    }
}

// An empty list keeps the form's own types; a failure keeps the types shown and says so above the
// form's fields, with a retry.
void FeedbackViewController::loadFeedbackTypes() {
    // load.read joins the two handlers into the single completion the service takes. Both handlers
    // touch only the type row and its banner, so text already typed is unaffected by any outcome.
    NetworkService::getFeedbackTypes(load.read(
        ScreenReads::pageChannel,
        [this](std::vector<FeedbackTypeItem> types) {
            // The banner goes before the list is looked at, because even an empty answer means the
            // read worked.
            typesBanner->hide();
            if (types.empty()) return;
            feedbackTypes = std::move(types);
            rebuildTypeChips();
        },
        [this](const NetworkError& error, bool quiet) {
            // A quiet failure leaves the banner as it is: it does not raise one, nor does it take
            // down one already showing.
            if (!quiet) typesBanner->show("反馈类型加载失败: " + error.localizedDescription());
        }));
}

// ---- Actions -----------------------------------------------------------------------------------

void FeedbackViewController::chipTapped(ui::Button& chip) {
    // The title is stored rather than the button, so the choice outlives a rebuild that replaces
    // every chip.
    selectedType = chip.title(ui::ControlState::Normal);
    updateChipSelection();
}

// The checks run one after another and each returns at its own warning, so the user sees one
// message at a time. Nothing is locked until all of them have passed.
void FeedbackViewController::submitTapped() {
    dismissKeyboard();
    // The first flag covers the wait for an answer, the second the time between a success and the
    // form closing.
    if (isSubmitting || submitted) return;
    // The trimmed text is both what is checked and what is sent. Spaces or newlines alone count as
    // empty, and blanks at the ends do not help to reach the minimum.
    const std::string content = core::Text::trimmingWhitespaceAndNewlines(contentTextView->text());
    if (content.empty()) {
        Toast::showWarning("请输入问题描述", *view());
        return;
    }
    // Counts characters as the user sees them, not bytes. Two Chinese characters take 6 bytes in
    // UTF-8 and would pass a byte count of 5; here they count as 2 and are refused.
    if (core::Text::graphemeCount(content) < shortestDescription) {
        Toast::showWarning("问题描述不少于5个字", *view());
        return;
    }
    if (!selectedType) {
        Toast::showWarning("请选择反馈类型", *view());
        return;
    }
    // A contact left blank is passed on as no value rather than as an empty string. Anything else
    // goes as typed, apart from the trimmed ends.
    std::string contact = core::Text::trimmingWhitespaceAndNewlines(contactTextField->text());

    // The lock, the title and the overlay are all in place before the request starts, so the
    // answer finds them set however soon it comes.
    isSubmitting = true;
    submitButton->setEnabled(false);
    submitButton->setTitle("提交中...");
    LoadingView::show(*view());
    NetworkService::submitFeedback(
        *selectedType, content, contact.empty() ? std::nullopt : std::optional<std::string>(std::move(contact)),
        std::nullopt, whileAlive(*this, [this](Result<bool> result) {
            // The answer is handled on the main queue because it changes views. whileAlive is
            // applied a second time since the screen can close between the answer and this block's
            // turn.
            core::DispatchQueue::main().async(whileAlive(*this, [this, result = std::move(result)] {
                // The overlay and the flag are cleared before the outcome is looked at, so neither
                // branch can leave the form covered.
                LoadingView::hide(*view());
                isSubmitting = false;
                if (!result) {
                    submitButton->setEnabled(true);
                    submitButton->setTitle(submitTitle);
                    Toast::showError(result.error().localizedDescription(), *view());
                    return;
                }
                // Sent: the button stays off until the form closes, so the same feedback cannot
                // go twice.
                submitted = true;
                submitButton->setTitle(submittedTitle);
                Toast::showSuccess("提交成功，感谢您的反馈", *view());
                // This block holds the controller strongly, unlike the request's callbacks, so the
                // object lasts through the delay. If the form has already left its navigation
                // stack by then, there is no navigation controller and nothing is popped.
                core::DispatchQueue::main().asyncAfter(1.0, [self = shared_from_this()] {
                    if (ui::NavigationController* navigation = self->navigationController())
                        navigation->popViewController(true);
                });
            }));
        }));
}

// Ending editing on the root view takes focus from whichever input has it, so callers need not
// know which one that is.
void FeedbackViewController::dismissKeyboard() { view()->endEditing(true); }

// From the description with the keyboard up, the keyboard stays and says nothing: the contact
// field, low on the form, is brought above it here.
void FeedbackViewController::didBeginEditing(ui::TextField&) { KeyboardAvoidance::revealFocusedInput(*scrollView); }

// The Done key only closes the keyboard; submitting remains the button's job.
bool FeedbackViewController::shouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}
