/*
 * Builds a one-page form for reporting a piece of content and handles its taps. viewDidLoad lays
 * the sections out from top to bottom inside one scrolling column, where the later sections hang
 * on views placed by the earlier ones. A tap on a reason recolours the grid and stores that
 * reason's title in selectedReason, which submitTapped requires before it goes on. Submitting then
 * runs on two nested timers on the main queue: the first shows the toast and the second pops the
 * form, 2.5 s after the tap in all.
 */
#include "Views/Report/ReportContentViewController.h"

#include "Constants/AppColors.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TextViewPlaceholder.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

// Shared by the set-up and by the end of the confirmation delay, so the button returns to exactly
// the title it started with.
constexpr const char* submitTitle = "提交举报";
// The confirmation comes this long after the tap, and the form closes this long after it.
constexpr double confirmationDelay = 1.5;
constexpr double closingDelay = 1.0;

// The label comes back without a superview: the caller has to add it to a view before giving it
// constraints that refer to the superview.
std::shared_ptr<ui::Label> makeReportLabel(const std::string& text, const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

// Each call sets all three colours, so the result depends on the flag alone and a chosen button
// can be turned back by passing false. The border's width is set once, in createReasonButton.
void applyReasonLook(ui::Button& button, bool chosen) {
    button.setBackgroundColor(chosen ? AppColors::primary().withAlphaComponent(0.1) : AppColors::surface());
    button.layer().setBorderColor(chosen ? AppColors::primary() : AppColors::border());
    // The lighter brand blue: the title reads on the button's own tint.
    button.setTitleColor(chosen ? AppColors::primaryLight() : AppColors::textPrimary());
}

} // namespace

// The views exist from here on, but they are put together only in viewDidLoad. The tap handlers
// need weak_from_this(), which yields an empty pointer until a shared_ptr owns the controller, so
// that work can't move into the constructor.
ReportContentViewController::ReportContentViewController(ReportContentType contentType, int64_t contentId)
    : contentType(contentType),
      contentId(contentId),
      scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      reasonTextView(std::make_shared<ui::TextView>()),
      submitButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      evidenceTile(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    // The form runs down to its submit button, which the tab bar would cut in half.
    setHidesBottomBarWhenPushed(true);
}

ReportContentViewController::~ReportContentViewController() = default;

void ReportContentViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
}

// ---- Layout ------------------------------------------------------------------------------------

void ReportContentViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    // The leading :: selects the global title function for the content type, whatever member of
    // the same name the controller may have.
    setTitle(std::string("举报") + ::title(contentType));
    setupScrollView();
    // The order of these calls matters: the evidence heading is constrained to reasonTextView and
    // the submit button to evidenceTile. Two views can be tied together only once they share an
    // ancestor, so each section must be in contentView before the next one refers to it.
    setupReasonSection();
    setupDetailSection();
    setupEvidenceSection();
    setupSubmitButton();
}

void ReportContentViewController::setupScrollView() {
    ui::View& root = *view();
    pinScrollColumn(root, root.topAnchor(), *scrollView, *contentView);
}

void ReportContentViewController::setupReasonSection() {
    auto titleLabel = makeReportLabel("举报原因", ui::Font::boldSystemFont(18), AppColors::textPrimary());
    auto grid = std::make_shared<ui::StackView>();
    grid->setAxis(ui::LayoutAxis::Vertical);
    grid->setSpacing(12);
    // Both views are added before their constraints are made, because equalToSuperview needs a
    // superview to refer to.
    contentView->addSubview(titleLabel);
    contentView->addSubview(grid);
    titleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(20);
        make.leading.equalToSuperview().offset(16);
    });
    grid->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    std::shared_ptr<ui::StackView> row;
    // An even index opens a new row and the odd one after it joins that row. Eight reasons open
    // rows at 0, 2, 4 and 6, so there are four rows of two. With an odd number of reasons the last
    // button would be alone in its row and take its full width.
    for (std::size_t index = 0; index < reasons.size(); ++index) {
        if (index % 2 == 0) {
            row = std::make_shared<ui::StackView>();
            row->setAxis(ui::LayoutAxis::Horizontal);
            row->setSpacing(12);
            row->setDistribution(ui::StackView::Distribution::FillEqually);
            grid->addArrangedSubview(row);
        }
        row->addArrangedSubview(createReasonButton(reasons[index]));
    }
}

std::shared_ptr<ui::Button> ReportContentViewController::createReasonButton(const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(title);
    button->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    button->layer().setCornerRadius(8);
    button->layer().setBorderWidth(1);
    applyReasonLook(*button, false);
    // The controller holds the buttons through its views, so it is handed over as a weak pointer:
    // a strong one kept by a button would form a cycle and keep both alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The cast down from ui::Control holds because this handler is registered on ui::Button
    // objects alone.
    button->addTarget(
        weakSelf, [this](ui::Control& control) { reasonTapped(static_cast<ui::Button&>(control)); },
        ui::ControlEvent::TouchUpInside);
    button->snp().makeConstraints([](ui::ConstraintMaker& make) { make.height.equalTo(44); });
    return button;
}

void ReportContentViewController::setupDetailSection() {
    auto titleLabel = makeReportLabel("详细说明", ui::Font::boldSystemFont(18), AppColors::textPrimary());
    contentView->addSubview(titleLabel);
    titleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        // Measured from the top of the content, not from the grid. The grid takes 4 x 44 + 3 x 12
        // = 212 points and starts 20 + 16 points plus the first heading's height down, so it ends
        // at 248 plus that height. A fifth row would add 56 points and run past 280, so this
        // offset has to change along with the number of reasons or the button height.
        make.top.equalToSuperview().offset(280);
        make.leading.equalToSuperview().offset(16);
    });
    reasonTextView->setFont(ui::Font::systemFont(14));
    reasonTextView->setTextColor(AppColors::textPrimary());
    reasonTextView->setBackgroundColor(AppColors::surface());
    // Dark in either appearance: its hint is drawn as on a dark screen.
    reasonTextView->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    reasonTextView->layer().setCornerRadius(12);
    reasonTextView->setTextContainerInset({12, 12, 12, 12});
    contentView->addSubview(reasonTextView);
    reasonTextView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(120);
    });
    // The hint goes once the user types, so it never lies over their text.
    setPlaceholder(*reasonTextView, "请详细描述违规内容（选填）");
}

void ReportContentViewController::setupEvidenceSection() {
    auto titleLabel = makeReportLabel("证据材料", ui::Font::boldSystemFont(18), AppColors::textPrimary());
    auto hint = makeReportLabel("可以上传截图作为证据（选填）", ui::Font::systemFont(12), AppColors::textTertiary());
    contentView->addSubview(titleLabel);
    contentView->addSubview(hint);
    titleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(reasonTextView->snp().bottom).offset(24);
        make.leading.equalToSuperview().offset(16);
    });
    hint->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(4);
        make.leading.equalTo(titleLabel->snp().leading);
    });
    // No picture can be attached yet: the tile has no action.
    evidenceTile->setImage(ui::Image::systemName("plus"));
    evidenceTile->setTitle(" 添加截图");
    evidenceTile->setTintColor(AppColors::primaryLight());
    evidenceTile->setTitleColor(AppColors::primaryLight());
    evidenceTile->titleLabel().setFont(ui::Font::systemFont(12));
    evidenceTile->setBackgroundColor(AppColors::surface());
    evidenceTile->layer().setCornerRadius(12);
    evidenceTile->layer().setBorderWidth(1);
    evidenceTile->layer().setBorderColor(AppColors::primary());
    contentView->addSubview(evidenceTile);
    evidenceTile->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(hint->snp().bottom).offset(12);
        make.leading.equalToSuperview().offset(16);
        make.size.equalTo(core::Size{80, 80});
    });
}

void ReportContentViewController::setupSubmitButton() {
    submitButton->setTitle(submitTitle);
    submitButton->setTitleColor(ui::Color::white());
    submitButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    submitButton->setBackgroundColor(AppColors::primaryDark());
    submitButton->layer().setCornerRadius(12);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    submitButton->addTarget(
        weakSelf, [this](ui::Control&) { submitTapped(); }, ui::ControlEvent::TouchUpInside);
    contentView->addSubview(submitButton);
    submitButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(evidenceTile->snp().bottom).offset(32);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(50);
        // Closes the vertical chain that starts at the top of contentView. With both ends tied,
        // the offsets and heights between them determine how tall the content is, leaving 40
        // points under the button.
        make.bottom.equalToSuperview().offset(-40);
    });
}

// ---- Actions -----------------------------------------------------------------------------------

void ReportContentViewController::reasonTapped(ui::Button& button) {
    // Clears the look of every reason by walking the view tree, as no list of the buttons is kept:
    // contentView holds the grid, the grid holds the rows and the rows hold the buttons. The
    // submit button and the evidence tile are direct children of contentView, not of a stack, so
    // they keep their colours. Another stack of buttons added to contentView would be recoloured
    // too.
    for (const std::shared_ptr<ui::View>& section : contentView->subviews()) {
        auto* stack = dynamic_cast<ui::StackView*>(section.get());
        if (!stack) continue;
        for (const std::shared_ptr<ui::View>& arranged : stack->arrangedSubviews()) {
            if (auto* reason = dynamic_cast<ui::Button*>(arranged.get())) applyReasonLook(*reason, false);
            if (auto* row = dynamic_cast<ui::StackView*>(arranged.get()))
                for (const std::shared_ptr<ui::View>& inRow : row->arrangedSubviews())
                    if (auto* reason = dynamic_cast<ui::Button*>(inRow.get())) applyReasonLook(*reason, false);
        }
    }
    // Comes after the loop, which has just cleared the tapped button as well. Tapping the chosen
    // reason again therefore leaves it chosen; a choice can be changed but not withdrawn.
    applyReasonLook(button, true);
    selectedReason = button.title(ui::ControlState::Normal);
}

void ReportContentViewController::submitTapped() {
    // Without a reason the tap ends here with a warning, before the button is touched, so the user
    // can choose one and tap again. The description is optional and isn't checked.
    if (!selectedReason) {
        Toast::showWarning("请选择举报原因", *view());
        return;
    }
    // Disabled until the first timer fires, so a second tap in that time can't start a second pair
    // of timers.
    submitButton->setEnabled(false);
    submitButton->setTitle("提交中...");
    // The user may leave the form before a timer fires. The lambdas capture a bare this, so both
    // are wrapped in whileAlive rather than queued as they are.
    core::DispatchQueue::main().asyncAfter(confirmationDelay, whileAlive(*this, [this] {
                                               submitButton->setEnabled(true);
                                               submitButton->setTitle(submitTitle);
                                               Toast::showSuccess("举报已提交，感谢您的反馈", *view());
                                               core::DispatchQueue::main().asyncAfter(
                                                   closingDelay, whileAlive(*this, [this] {
                                                       // The pointer is null when the form isn't inside a
                                                       // navigation controller; then there is nothing to
                                                       // pop and it stays open.
                                                       if (ui::NavigationController* navigation =
                                                               navigationController())
                                                           navigation->popViewController(true);
                                                   }));
                                           }));
}
