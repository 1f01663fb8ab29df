/*
 * Shows why a load failed and offers a step that may help: a retry, or a new sign-in when the
 * session has ended. configure and showFailure both go through showMessage, which keeps the text,
 * the button's title and offersSignIn in step, so retryTapped knows what the button means. Signing
 * in waits for the signed-in notification and then runs retryAction. signInObservation holds that
 * wait, with zero for none.
 */
#include "Views/Common/ErrorView.h"

#include <string>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Navigation/PermissionHelper.h"
#include "Navigation/RootRouter.h"
#include "Services/Network/FailureWords.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/StackView.h"

ErrorView::ErrorView() : ErrorView(ui::Rect{}) {}

ErrorView::ErrorView(const ui::Rect& frame)
    : ui::View(frame),
      imageView(std::make_shared<ui::ImageView>()),
      label(std::make_shared<ui::Label>()),
      button(std::make_shared<ui::Button>(ui::ButtonType::System)),
      stackView(std::make_shared<ui::StackView>()) {
    setupViews();
}

// The observer's handler captures a bare `this`, so a wait still open has to end with the view.
ErrorView::~ErrorView() { stopWaitingForSignIn(); }

void ErrorView::setupViews() {
    setBackgroundColor(std::nullopt);

    imageView->setImage(ui::Image::systemName("exclamationmark.triangle"));
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->setTintColor(AppColors::danger());

    label->setTextColor(ui::Color::systemGray());
    label->setFont(AppFonts::body());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);

    button->setTitle(retryTitle);
    button->titleLabel().setFont(AppFonts::subtitle());
    button->setTitleColor(AppColors::primary());
    // The button lives inside this view, so its action never outlives it.
    button->addAction([this](ui::Control&) { retryTapped(); }, ui::ControlEvent::TouchUpInside);

    PlaceholderStack::install(*this, stackView, imageView, {label, button});
}

void ErrorView::useSystemColours() {
    label->setTextColor(ui::Color::secondaryLabel());
    button->setTitleColor(ui::Color::systemBlue());
}

void ErrorView::configure(const std::string& text) {
    configuredText = text;
    showMessage(text, false);
}

// The server's own refusal ("请先成为创作者"), said in its words, stands alone: asking again unchanged
// gets the same answer. The page is read again when it shows again, and a pulled list asks anew.
void ErrorView::showFailure(const NetworkError& error, bool saysWhy) {
    // An ended session is told in the error's own words whatever saysWhy is, and leaves
    // configuredText untouched for later failures.
    if (error.kind() == NetworkError::Kind::unauthorized) showMessage(error.localizedDescription(), true);
    else showMessage(saysWhy ? error.localizedDescription() : configuredText, false);
    // Must follow showMessage, which makes the button visible each time.
    button->setHidden(saysWhy && isRefusal(error));
}

void ErrorView::showMessage(const std::string& text, bool signInOffered) {
    label->setText(text);
    offersSignIn = signInOffered;
    button->setTitle(signInOffered ? signInTitle : retryTitle);
    button->setHidden(false);
}

void ErrorView::retryTapped() {
    if (offersSignIn) signIn();
    else if (retryAction) retryAction();
}

// The screen whose page this is presents the sign-in; once it succeeds the page loads again.
void ErrorView::signIn() {
    // Climbs the responder chain from this view through its superviews to the nearest view
    // controller, which is needed to present the sign-in. If none is found, as for a view outside
    // any screen, the tap does nothing.
    ui::ViewController* screen = nullptr;
    for (ui::Responder* responder = ui::Responder::forView(this); responder && !screen;
         responder = responder->nextResponder())
        screen = dynamic_cast<ui::ViewController*>(responder);
    if (!screen) return;
    // The user may have closed an earlier sign-in unfinished and tapped again; without this, two
    // observers would be left and one sign-in would load the page twice.
    stopWaitingForSignIn();
    signInObservation = core::NotificationCenter::defaultCenter().addObserver(
        weak_from_this(), RootRouter::signedInNotification, nullptr, [this](const core::Notification&) {
            // Ended before the retry, so one sign-in loads the page once and a later one doesn't
            // reload it unasked.
            stopWaitingForSignIn();
            if (retryAction) retryAction();
        });
    PermissionHelper::presentSignIn(*screen);
}

void ErrorView::stopWaitingForSignIn() {
    // May be called with no wait open; resetting to zero keeps the same observation from being
    // removed twice.
    if (signInObservation) core::NotificationCenter::defaultCenter().removeObserver(signInObservation);
    signInObservation = 0;
}
