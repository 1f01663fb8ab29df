/*
 * Builds a veil with a centred card and lays it over a view while work runs. The constructors only
 * build the overlay; show picks the view to cover, adds the overlay, pins it to the four edges and
 * starts the spinner, and hide stops it and takes it out again. The static pair needs no handle to
 * the overlay, since hide finds it by its type among the host's subviews. Constraints place the
 * card, while the glow, a bare layer, is placed and set pulsing in layoutSubviews.
 */
#include "Views/Common/LoadingView.h"

#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layout/Anchors.h"

namespace {

constexpr const char* glowAnimationKey = "glowAnimation";
// Half of this is the corner radius, 50, which rounds the square layer into a circle.
constexpr double glowSize = 100;

} // namespace

LoadingView::LoadingView() : LoadingView(ui::Rect{}) {}

LoadingView::LoadingView(const ui::Rect& frame)
    : ui::View(frame),
      containerView(std::make_shared<ui::View>()),
      activityIndicator(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large)),
      label(std::make_shared<ui::Label>()),
      glowLayer(ui::Layer::make()) {
    setupViews();
}

LoadingView::LoadingView(ui::View& host, std::optional<std::string> message) : LoadingView(host.bounds()) {
    hostView = host.weak_from_this();
    setTranslatesAutoresizingMaskIntoConstraints(false);
    if (message) label->setText(*message);
}

LoadingView::~LoadingView() = default;

void LoadingView::setupViews() {
    setBackgroundColor(AppColors::deepSpaceBlack().withAlphaComponent(0.9));

    glowLayer->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.3));
    glowLayer->setCornerRadius(glowSize / 2);
    glowLayer->setShadowColor(AppColors::cyberCyan());
    glowLayer->setShadowRadius(20);
    glowLayer->setShadowOpacity(0.8);
    glowLayer->setShadowOffset({0, 0});
    // Added before the card, so the card is drawn over the glow.
    layer().addSublayer(glowLayer);

    containerView->setBackgroundColor(AppColors::darkSurface());
    containerView->layer().setCornerRadius(16);
    containerView->layer().setBorderWidth(1);
    containerView->layer().setBorderColor(AppColors::cyberCyan().withAlphaComponent(0.3));
    containerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(containerView);

    activityIndicator->setColor(AppColors::cyberCyan());
    activityIndicator->setHidesWhenStopped(true);
    activityIndicator->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView->addSubview(activityIndicator);

    label->setText(defaultMessage);
    label->setTextColor(AppColors::textPrimary());
    label->setFont(AppFonts::body());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(1);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView->addSubview(label);

    // Only the card is tied to the overlay, so it stays centred at any size; the spinner hangs 24
    // points below the card's top and the label 16 below the spinner.
    ui::LayoutConstraint::activate({
        containerView->centerXAnchor().constraintEqualTo(centerXAnchor()),
        containerView->centerYAnchor().constraintEqualTo(centerYAnchor()),
        containerView->widthAnchor().constraintEqualToConstant(140),
        containerView->heightAnchor().constraintEqualToConstant(120),
        activityIndicator->centerXAnchor().constraintEqualTo(containerView->centerXAnchor()),
        activityIndicator->topAnchor().constraintEqualTo(containerView->topAnchor(), 24),
        label->centerXAnchor().constraintEqualTo(containerView->centerXAnchor()),
        label->topAnchor().constraintEqualTo(activityIndicator->bottomAnchor(), 16),
    });
}

void LoadingView::startLoading() {
    activityIndicator->startAnimating();
    setHidden(false);
}

void LoadingView::stopLoading() {
    activityIndicator->stopAnimating();
    setHidden(true);
    glowLayer->removeAllAnimations();
}

std::shared_ptr<LoadingView> LoadingView::show(ui::View* target) {
    // Keeps the overlay alive through the move, as leaving the old superview may drop the last
    // other reference. It needs a shared_ptr that already owns the overlay, so show cannot be
    // called from a constructor.
    auto self = std::static_pointer_cast<LoadingView>(shared_from_this());
    std::shared_ptr<ui::View> remembered = hostView.lock();
    if (!target) target = remembered ? remembered.get() : superview();
    if (!target) return self;
    // An overlay already in the target only starts again; pinning it once more would double its
    // constraints.
    if (superview() != target) {
        removeFromSuperview();
        setTranslatesAutoresizingMaskIntoConstraints(false);
        target->addSubview(self);
        pin(*target);
    }
    startLoading();
    return self;
}

void LoadingView::hide() {
    // Stops first, because the removal may release a reference that keeps the overlay alive.
    stopLoading();
    removeFromSuperview();
}

// Passing a pointer selects the instance show. The frame starts empty and takes its size from the
// pins.
std::shared_ptr<LoadingView> LoadingView::show(ui::View& host) { return std::make_shared<LoadingView>()->show(&host); }

bool LoadingView::hide(ui::View& host) {
    // Removing changes the list, so walk a copy.
    const std::vector<std::shared_ptr<ui::View>> subviews = host.subviews();
    bool found = false;
    for (const std::shared_ptr<ui::View>& subview : subviews) {
        if (auto overlay = std::dynamic_pointer_cast<LoadingView>(subview)) {
            overlay->hide();
            found = true;
        }
    }
    return found;
}

const std::string& LoadingView::message() const { return label->text(); }

// Both must hold: a spinner still turning in an overlay hidden with setHidden does not count as
// loading.
bool LoadingView::isLoading() const { return activityIndicator->isAnimating() && !isHidden(); }

void LoadingView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Rect area = bounds();
    // Constraints do not reach a layer, so it is centred by hand: in bounds of 400 by 800 starting
    // at 0, its corner lands at 200 - 50 = 150 and 400 - 50 = 350.
    glowLayer->setFrame({area.midX() - glowSize / 2, area.midY() - glowSize / 2, glowSize, glowSize});
    animateGlow();
}

void LoadingView::animateGlow() {
    ui::BasicAnimation pulse("opacity");
    pulse.fromValue = 0.3;
    pulse.toValue = 0.8;
    pulse.duration = 0.8;
    // Brightens for 0.8 seconds and dims for another 0.8, so one whole pulse takes 1.6.
    pulse.autoreverses = true;
    pulse.repeatCount = ui::Animation::repeatForever;
    glowLayer->add(pulse, glowAnimationKey);
}

void LoadingView::pin(ui::View& target) {
    ui::LayoutConstraint::activate({
        topAnchor().constraintEqualTo(target.topAnchor()),
        leadingAnchor().constraintEqualTo(target.leadingAnchor()),
        trailingAnchor().constraintEqualTo(target.trailingAnchor()),
        bottomAnchor().constraintEqualTo(target.bottomAnchor()),
    });
}
