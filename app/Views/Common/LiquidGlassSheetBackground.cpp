/*
 * Builds a full-size dimmed layer with a glass panel held at the bottom edge, and animates both in
 * and out. The constructor assembles the views once; show then attaches the sheet to a host and
 * starts the entrance, and dismiss plays the reverse and detaches it. panelHeight feeds both the
 * panel's height constraint and the slide distance, so the panel travels exactly its own height.
 */
#include "Views/Common/LiquidGlassSheetBackground.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassSheetBackground::LiquidGlassSheetBackground() : LiquidGlassSheetBackground(ui::Rect{}) {}

LiquidGlassSheetBackground::LiquidGlassSheetBackground(const ui::Rect& frame)
    : ui::View(frame),
      dimView(std::make_shared<ui::View>()),
      glassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      indicatorView(std::make_shared<ui::View>()) {
    setupUI();
}

LiquidGlassSheetBackground::~LiquidGlassSheetBackground() = default;

// The constraint exists from construction on, so the height can be set before or after show.
void LiquidGlassSheetBackground::setSheetHeight(double height) {
    panelHeight = height;
    updateSheetHeight();
}

void LiquidGlassSheetBackground::setupUI() {
    setBackgroundColor(ui::Color::clear());

    dimView->setBackgroundColor(ui::Color::black().withAlphaComponent(0.6));
    // The recogniser lives on a subview of this sheet, so its action never outlives it.
    dimView->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { dimmedAreaTapped(); }));
    dimView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(dimView);

    glassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Added after dimView, so the panel is drawn over the dimming.
    addSubview(glassView);

    indicatorView->setBackgroundColor(AppColors::textTertiary());
    indicatorView->layer().setCornerRadius(2);
    indicatorView->setTranslatesAutoresizingMaskIntoConstraints(false);
    glassView->addSubview(indicatorView);

    // Kept as a member so that updateSheetHeight can change its constant. The panel has no top
    // constraint: in a sheet 800 high, a height of 300 puts its top at 500.
    heightConstraint = glassView->heightAnchor().constraintEqualToConstant(panelHeight);
    ui::LayoutConstraint::activate({
        dimView->topAnchor().constraintEqualTo(topAnchor()),
        dimView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        dimView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        dimView->bottomAnchor().constraintEqualTo(bottomAnchor()),
        glassView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView->bottomAnchor().constraintEqualTo(bottomAnchor()),
        heightConstraint,
        indicatorView->widthAnchor().constraintEqualToConstant(40),
        indicatorView->heightAnchor().constraintEqualToConstant(4),
        indicatorView->topAnchor().constraintEqualTo(glassView->topAnchor(), 12),
        indicatorView->centerXAnchor().constraintEqualTo(glassView->centerXAnchor()),
    });
}

void LiquidGlassSheetBackground::updateSheetHeight() {
    heightConstraint->setConstant(panelHeight);
    setNeedsLayout();
}

void LiquidGlassSheetBackground::show(ui::View& host) {
    // The sheet joins the host first, because constraints between two views need a common ancestor
    // when activated.
    host.addSubview(shared_from_this());
    setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        topAnchor().constraintEqualTo(host.topAnchor()),
        leadingAnchor().constraintEqualTo(host.leadingAnchor()),
        trailingAnchor().constraintEqualTo(host.trailingAnchor()),
        bottomAnchor().constraintEqualTo(host.bottomAnchor()),
    });
    dimView->setAlpha(0);
    // Moved down by its own height, the panel starts just below the bottom edge; the animation
    // returns it to identity.
    glassView->setTransform(ui::AffineTransform::makeTranslation(0, panelHeight));
    ui::View::animateWithSpring(0.3, 0, 0.8, 0.5, ui::AnimationOptions::None, [this] {
        dimView->setAlpha(1);
        glassView->setTransform(ui::AffineTransform::identity());
    });
}

void LiquidGlassSheetBackground::dismiss(Completion completion) {
    // The end handler holds this reference, so the sheet outlives the animation even if its owner
    // lets go meanwhile.
    auto self = shared_from_this();
    ui::View::animate(
        0.25, 0, ui::AnimationOptions::CurveEaseIn,
        [this] {
            dimView->setAlpha(0);
            glassView->setTransform(ui::AffineTransform::makeTranslation(0, panelHeight));
        },
        [self, completion = std::move(completion)](bool) {
            // Removal comes first, so the completion finds the host already without the sheet.
            self->removeFromSuperview();
            if (completion) completion();
        });
}

void LiquidGlassSheetBackground::dimmedAreaTapped() {
    if (onDismiss) onDismiss();
}
