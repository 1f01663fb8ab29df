/*
 * Shows one current toast at a time over a host view, with its state shared by the whole program.
 * Each show first calls hide, which ends the pending timer and starts the old toast's exit, then
 * builds, places and animates the new one. Unless it is a loading toast, a timer calls hide later.
 * The exit animation's completion removes the view and clears the shared state only if no newer
 * toast has taken its place.
 */
#include "Views/Common/Toast.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "platform/core/Text.h"
#include "platform/core/Timer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace {

// The toast shown last (kept until its exit animation has ended) and its pending dismissal.
struct ToastState {
    std::shared_ptr<ui::View> currentToast;
    // Null while a loading toast is up, since that type starts no timer.
    std::shared_ptr<core::Timer> toastTimer;
};

// Never destroyed: a toast still up when the program ends must not be torn down after the run
// loop and the animation machinery it refers to.
ToastState& state() {
    static ToastState* shared = new ToastState;
    return *shared;
}

constexpr double shortDuration = 2.0;
constexpr double longDuration = 2.5;
// Counted in graphemes, not bytes, so an accented letter or an emoji counts as one.
constexpr std::size_t shortMessageLimit = 8;

const char* identifierOf(ToastType type) {
    switch (type) {
    case ToastType::success: return "toast.success";
    case ToastType::error: return "toast.error";
    case ToastType::warning: return "toast.warning";
    case ToastType::info: return "toast.info";
    case ToastType::loading: return "toast.loading";
    }
    return "toast";
}

const char* symbolOf(ToastType type) {
    switch (type) {
    case ToastType::success: return "checkmark.shield.fill";
    case ToastType::error: return "xmark.octagon.fill";
    case ToastType::warning: return "exclamationmark.triangle.fill";
    case ToastType::info: return "info.circle.fill";
    case ToastType::loading: break;
    }
    return "";
}

} // namespace

void Toast::show(const std::string& message, ToastType type, ui::View& host, std::optional<double> duration) {
    // Has to come before the new toast is stored, or it would dismiss the new one. The old toast
    // may still be fading out while the new one comes in.
    hide();

    std::shared_ptr<ui::View> toast = createToastView(message, type);
    host.addSubview(toast);
    state().currentToast = toast;

    // The toast is centred and sized by its content, up to 40 from each side: in a host 320 wide
    // it is at most 240, which leaves the label 240 - 36 - 22 - 10 = 172 before it wraps.
    ui::LayoutConstraint::activate({
        toast->centerXAnchor().constraintEqualTo(host.centerXAnchor()),
        toast->bottomAnchor().constraintEqualTo(host.safeAreaLayoutGuide().bottomAnchor(), -60),
        toast->leadingAnchor().constraintGreaterThanOrEqualTo(host.leadingAnchor(), 40),
        toast->trailingAnchor().constraintLessThanOrEqualTo(host.trailingAnchor(), -40),
    });

    // The starting state is set outside the animation, so that the block below has something to
    // animate from.
    toast->setAlpha(0);
    toast->setTransform(ui::AffineTransform::makeScale(0.8, 0.8));
    ui::View::animateWithSpring(0.25, 0, 0.7, 0.5, ui::AnimationOptions::None, [&toast] {
        toast->setAlpha(1);
        toast->setTransform(ui::AffineTransform::identity());
    });

    // hide() above has already ended the previous toast's timer.
    if (type == ToastType::loading) return;
    // The timer dismisses whatever toast is current when it fires, not this one in particular.
    // That is why hide must invalidate it before another toast appears.
    state().toastTimer =
        core::Timer::scheduledTimer(duration.value_or(defaultDuration(message)), false, [](core::Timer&) { hide(); });
}

void Toast::show(const std::string& message, ui::View& host) { show(message, ToastType::info, host); }

void Toast::hide() {
    ToastState& shown = state();
    if (shown.toastTimer) {
        shown.toastTimer->invalidate();
        shown.toastTimer.reset();
    }
    // Calling hide with nothing up is harmless, and the timer has been dropped by then.
    if (!shown.currentToast) return;
    std::shared_ptr<ui::View> toast = shown.currentToast;
    // The first block borrows the local pointer, while the completion holds its own copy because
    // it runs after hide has returned.
    ui::View::animate(
        0.2,
        [&toast] {
            toast->setAlpha(0);
            toast->setTransform(ui::AffineTransform::makeScale(0.8, 0.8));
        },
        [toast](bool) {
            toast->removeFromSuperview();
            // If B was shown while A was fading, the current toast is B by now, and A's completion
            // must leave it in place.
            if (state().currentToast == toast) state().currentToast.reset();
        });
}

void Toast::showSuccess(const std::string& message, ui::View& host) { show(message, ToastType::success, host); }

void Toast::showError(const std::string& message, ui::View& host) { show(message, ToastType::error, host); }

void Toast::showWarning(const std::string& message, ui::View& host) { show(message, ToastType::warning, host); }

void Toast::showInfo(const std::string& message, ui::View& host) { show(message, ToastType::info, host); }

void Toast::showLoading(const std::string& message, ui::View& host) { show(message, ToastType::loading, host); }

void Toast::showLoading(ui::View& host) { showLoading(defaultLoadingMessage, host); }

// Still returns a dismissed toast during its 0.2 second exit, and null once that has ended.
std::shared_ptr<ui::View> Toast::current() { return state().currentToast; }

double Toast::defaultDuration(const std::string& message) {
    // The limit itself counts as short: 8 graphemes stay for 2.0 seconds, 9 for 2.5.
    return core::Text::graphemeCount(message) > shortMessageLimit ? longDuration : shortDuration;
}

std::shared_ptr<ui::View> Toast::createToastView(const std::string& message, ToastType type) {
    auto container = std::make_shared<ui::View>();
    container->setAccessibilityIdentifier(identifierOf(type));
    // The container carries the message as its accessibility label, and its identifier tells the
    // type.
    container->setAccessibilityLabel(message);
    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->setBackgroundColor(AppColors::darkSurface());
    container->layer().setCornerRadius(12);
    container->layer().setBorderWidth(1);
    container->layer().setBorderColor(borderColor(type));
    container->setClipsToBounds(true);

    std::shared_ptr<ui::View> icon = createIconView(type);
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);

    auto label = std::make_shared<ui::Label>();
    label->setText(message);
    label->setTextColor(AppColors::textPrimary());
    label->setFont(AppFonts::body());
    label->setTextAlignment(ui::TextAlignment::Center);
    // Zero means no line limit, so a long message makes the toast taller instead of being cut.
    label->setNumberOfLines(0);

    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{icon, label});
    stack->setAxis(ui::LayoutAxis::Horizontal);
    stack->setSpacing(10);
    stack->setAlignment(ui::StackView::Alignment::Center);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(stack);

    ui::LayoutConstraint::activate({
        stack->topAnchor().constraintEqualTo(container->topAnchor(), 14),
        stack->bottomAnchor().constraintEqualTo(container->bottomAnchor(), -14),
        stack->leadingAnchor().constraintEqualTo(container->leadingAnchor(), 18),
        stack->trailingAnchor().constraintEqualTo(container->trailingAnchor(), -18),
        icon->widthAnchor().constraintEqualToConstant(22),
        icon->heightAnchor().constraintEqualToConstant(22),
    });
    return container;
}

std::shared_ptr<ui::View> Toast::createIconView(ToastType type) {
    // Loading is handled first because symbolOf has no symbol for it. The spinner is started here,
    // and nothing in hide stops it: it goes with the toast.
    if (type == ToastType::loading) {
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Medium);
        spinner->setColor(AppColors::cyberCyan());
        spinner->startAnimating();
        return spinner;
    }
    auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName(symbolOf(type)));
    // The icon takes the border's colour, so both show the type alike.
    icon->setTintColor(borderColor(type));
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    return icon;
}

const ui::Color& Toast::borderColor(ToastType type) {
    switch (type) {
    case ToastType::success: return AppColors::neonGreen();
    case ToastType::error: return AppColors::danger();
    case ToastType::warning: return AppColors::warning();
    // Info and loading share the cyan below, the same colour the spinner is given.
    case ToastType::info:
    case ToastType::loading: break;
    }
    return AppColors::cyberCyan();
}
