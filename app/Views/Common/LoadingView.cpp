#include "Views/Common/LoadingView.h"

#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/layout/Anchors.h"

namespace {

constexpr const char* glowAnimationKey = "glowAnimation";
constexpr double glowSize = 100;

} // namespace

LoadingView::LoadingView() : LoadingView(ui::Rect{}) {}

LoadingView::LoadingView(const ui::Rect& frame)
    : ui::View(frame),
      containerView_(std::make_shared<ui::View>()),
      activityIndicator_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large)),
      label_(std::make_shared<ui::Label>()),
      glowLayer_(ui::Layer::make())
{
    setupViews();
}

LoadingView::LoadingView(ui::View& host, std::optional<std::string> message) : LoadingView(host.bounds())
{
    hostView_ = host.weak_from_this();
    setTranslatesAutoresizingMaskIntoConstraints(false);
    if (message)
        label_->setText(*message);
}

LoadingView::~LoadingView() = default;

void LoadingView::setupViews()
{
    setBackgroundColor(AppColors::deepSpaceBlack().withAlphaComponent(0.9));

    glowLayer_->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.3));
    glowLayer_->setCornerRadius(glowSize / 2);
    glowLayer_->setShadowColor(AppColors::cyberCyan());
    glowLayer_->setShadowRadius(20);
    glowLayer_->setShadowOpacity(0.8);
    glowLayer_->setShadowOffset({0, 0});
    layer().addSublayer(glowLayer_);

    containerView_->setBackgroundColor(AppColors::darkSurface());
    containerView_->layer().setCornerRadius(16);
    containerView_->layer().setBorderWidth(1);
    containerView_->layer().setBorderColor(AppColors::cyberCyan().withAlphaComponent(0.3));
    containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(containerView_);

    activityIndicator_->setColor(AppColors::cyberCyan());
    activityIndicator_->setHidesWhenStopped(true);
    activityIndicator_->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView_->addSubview(activityIndicator_);

    label_->setText(defaultMessage);
    label_->setTextColor(AppColors::textPrimary());
    label_->setFont(AppFonts::body());
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setNumberOfLines(1);
    label_->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView_->addSubview(label_);

    ui::LayoutConstraint::activate({
        containerView_->centerXAnchor().constraintEqualTo(centerXAnchor()),
        containerView_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        containerView_->widthAnchor().constraintEqualToConstant(140),
        containerView_->heightAnchor().constraintEqualToConstant(120),
        activityIndicator_->centerXAnchor().constraintEqualTo(containerView_->centerXAnchor()),
        activityIndicator_->topAnchor().constraintEqualTo(containerView_->topAnchor(), 24),
        label_->centerXAnchor().constraintEqualTo(containerView_->centerXAnchor()),
        label_->topAnchor().constraintEqualTo(activityIndicator_->bottomAnchor(), 16),
    });
}

void LoadingView::startLoading()
{
    activityIndicator_->startAnimating();
    setHidden(false);
}

void LoadingView::stopLoading()
{
    activityIndicator_->stopAnimating();
    setHidden(true);
    glowLayer_->removeAllAnimations();
}

std::shared_ptr<LoadingView> LoadingView::show(ui::View* target)
{
    auto self = std::static_pointer_cast<LoadingView>(shared_from_this());
    std::shared_ptr<ui::View> remembered = hostView_.lock();
    if (!target)
        target = remembered ? remembered.get() : superview();
    if (!target)
        return self;
    if (superview() != target) {
        removeFromSuperview();
        setTranslatesAutoresizingMaskIntoConstraints(false);
        target->addSubview(self);
        pin(*target);
    }
    startLoading();
    return self;
}

void LoadingView::hide()
{
    stopLoading();
    removeFromSuperview();
}

std::shared_ptr<LoadingView> LoadingView::show(ui::View& host)
{
    auto overlay = std::make_shared<LoadingView>();
    overlay->setTranslatesAutoresizingMaskIntoConstraints(false);
    host.addSubview(overlay);
    overlay->pin(host);
    overlay->startLoading();
    return overlay;
}

bool LoadingView::hide(ui::View& host)
{
    // Removing changes the list, so walk a copy.
    const std::vector<std::shared_ptr<ui::View>> subviews = host.subviews();
    bool found = false;
    for (const std::shared_ptr<ui::View>& subview : subviews) {
        if (auto overlay = std::dynamic_pointer_cast<LoadingView>(subview)) {
            overlay->stopLoading();
            overlay->removeFromSuperview();
            found = true;
        }
    }
    return found;
}

const std::string& LoadingView::message() const
{
    return label_->text();
}

bool LoadingView::isLoading() const
{
    return activityIndicator_->isAnimating() && !isHidden();
}

void LoadingView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const ui::Rect area = bounds();
    glowLayer_->setFrame({area.midX() - glowSize / 2, area.midY() - glowSize / 2, glowSize, glowSize});
    animateGlow();
}

void LoadingView::animateGlow()
{
    ui::BasicAnimation pulse("opacity");
    pulse.fromValue = 0.3;
    pulse.toValue = 0.8;
    pulse.duration = 0.8;
    pulse.autoreverses = true;
    pulse.repeatCount = ui::Animation::repeatForever;
    glowLayer_->add(pulse, glowAnimationKey);
}

void LoadingView::pin(ui::View& target)
{
    ui::LayoutConstraint::activate({
        topAnchor().constraintEqualTo(target.topAnchor()),
        leadingAnchor().constraintEqualTo(target.leadingAnchor()),
        trailingAnchor().constraintEqualTo(target.trailingAnchor()),
        bottomAnchor().constraintEqualTo(target.bottomAnchor()),
    });
}
