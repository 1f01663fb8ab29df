#include "Views/Common/LiquidGlassSheetBackground.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassSheetBackground::LiquidGlassSheetBackground() : LiquidGlassSheetBackground(ui::Rect{}) {}

LiquidGlassSheetBackground::LiquidGlassSheetBackground(const ui::Rect& frame)
    : ui::View(frame),
      dimView_(std::make_shared<ui::View>()),
      glassView_(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      indicatorView_(std::make_shared<ui::View>())
{
    setupUI();
}

LiquidGlassSheetBackground::~LiquidGlassSheetBackground() = default;

void LiquidGlassSheetBackground::setSheetHeight(double height)
{
    sheetHeight_ = height;
    updateSheetHeight();
}

void LiquidGlassSheetBackground::setupUI()
{
    setBackgroundColor(ui::Color::clear());

    dimView_->setBackgroundColor(ui::Color::black().withAlphaComponent(0.6));
    // The recogniser lives on a subview of this sheet, so its action never outlives it.
    dimView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { dimmedAreaTapped(); }));
    dimView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(dimView_);

    glassView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(glassView_);

    indicatorView_->setBackgroundColor(AppColors::textTertiary());
    indicatorView_->layer().setCornerRadius(2);
    indicatorView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    glassView_->addSubview(indicatorView_);

    heightConstraint_ = glassView_->heightAnchor().constraintEqualToConstant(sheetHeight_);
    ui::LayoutConstraint::activate({
        dimView_->topAnchor().constraintEqualTo(topAnchor()),
        dimView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
        dimView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
        dimView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
        glassView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
        heightConstraint_,
        indicatorView_->widthAnchor().constraintEqualToConstant(40),
        indicatorView_->heightAnchor().constraintEqualToConstant(4),
        indicatorView_->topAnchor().constraintEqualTo(glassView_->topAnchor(), 12),
        indicatorView_->centerXAnchor().constraintEqualTo(glassView_->centerXAnchor()),
    });
}

void LiquidGlassSheetBackground::updateSheetHeight()
{
    heightConstraint_->setConstant(sheetHeight_);
    setNeedsLayout();
}

void LiquidGlassSheetBackground::show(ui::View& host)
{
    host.addSubview(shared_from_this());
    setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        topAnchor().constraintEqualTo(host.topAnchor()),
        leadingAnchor().constraintEqualTo(host.leadingAnchor()),
        trailingAnchor().constraintEqualTo(host.trailingAnchor()),
        bottomAnchor().constraintEqualTo(host.bottomAnchor()),
    });
    dimView_->setAlpha(0);
    glassView_->setTransform(ui::AffineTransform::makeTranslation(0, sheetHeight_));
    ui::View::animateWithSpring(0.3, 0, 0.8, 0.5, ui::AnimationOptions::None, [this] {
        dimView_->setAlpha(1);
        glassView_->setTransform(ui::AffineTransform::identity());
    });
}

void LiquidGlassSheetBackground::dismiss(Completion completion)
{
    auto self = shared_from_this();
    ui::View::animate(
        0.25, 0, ui::AnimationOptions::CurveEaseIn,
        [this] {
            dimView_->setAlpha(0);
            glassView_->setTransform(ui::AffineTransform::makeTranslation(0, sheetHeight_));
        },
        [self, completion = std::move(completion)](bool) {
            self->removeFromSuperview();
            if (completion)
                completion();
        });
}

void LiquidGlassSheetBackground::dimmedAreaTapped()
{
    if (onDismiss)
        onDismiss();
}
