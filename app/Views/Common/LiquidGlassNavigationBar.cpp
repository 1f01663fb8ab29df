#include "Views/Common/LiquidGlassNavigationBar.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Views/Common/CyberNavigationTitle.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassNavigationBar::LiquidGlassNavigationBar() : LiquidGlassNavigationBar(ui::Rect{}) {}

LiquidGlassNavigationBar::LiquidGlassNavigationBar(const ui::Rect& frame)
    : ui::View(frame),
      glassView_(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      titleLabel_(std::make_shared<CyberNavigationTitle>()),
      backButton_(std::make_shared<ui::Button>(ui::ButtonType::System)),
      rightButton_(std::make_shared<ui::Button>(ui::ButtonType::System))
{
    setupUI();
}

LiquidGlassNavigationBar::~LiquidGlassNavigationBar() = default;

void LiquidGlassNavigationBar::setTitle(std::optional<std::string> title)
{
    title_ = std::move(title);
    titleLabel_->setText(title_.value_or(""));
}

void LiquidGlassNavigationBar::setShowBackButton(bool show)
{
    showBackButton_ = show;
    backButton_->setHidden(!show);
}

void LiquidGlassNavigationBar::setRightButtonIcon(std::optional<std::string> symbolName)
{
    rightButtonIcon_ = std::move(symbolName);
    if (rightButtonIcon_) {
        rightButton_->setImage(ui::Image::systemName(*rightButtonIcon_), ui::ControlState::Normal);
        rightButton_->setHidden(false);
    } else {
        rightButton_->setHidden(true);
    }
}

void LiquidGlassNavigationBar::setupUI()
{
    glassView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(glassView_);

    titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(titleLabel_);

    // The buttons live inside the bar, so their actions never outlive it.
    backButton_->setImage(ui::Image::systemName("arrow.left"), ui::ControlState::Normal);
    backButton_->setTintColor(AppColors::cyberCyan());
    backButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Leading);
    backButton_->addAction([this](ui::Control&) { backTapped(); }, ui::ControlEvent::TouchUpInside);
    backButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(backButton_);

    rightButton_->setTintColor(AppColors::cyberCyan());
    rightButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Trailing);
    rightButton_->addAction([this](ui::Control&) { rightButtonTapped(); }, ui::ControlEvent::TouchUpInside);
    rightButton_->setHidden(true);
    rightButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(rightButton_);

    ui::LayoutConstraint::activate({
        glassView_->topAnchor().constraintEqualTo(topAnchor()),
        glassView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
        titleLabel_->centerXAnchor().constraintEqualTo(centerXAnchor()),
        titleLabel_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        backButton_->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        backButton_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        backButton_->widthAnchor().constraintEqualToConstant(44),
        backButton_->heightAnchor().constraintEqualToConstant(44),
        rightButton_->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        rightButton_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        rightButton_->widthAnchor().constraintEqualToConstant(44),
        rightButton_->heightAnchor().constraintEqualToConstant(44),
    });
}

void LiquidGlassNavigationBar::backTapped()
{
    if (onBack)
        onBack();
}

void LiquidGlassNavigationBar::rightButtonTapped()
{
    if (onRightButtonTap)
        onRightButtonTap();
}
