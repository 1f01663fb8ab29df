#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Constants/EmptyStateStrings.h"
#include "platform/ui/views/View.h"

class NetworkError;

namespace ui {
class Button;
class ImageView;
class Label;
class StackView;
} // namespace ui

// The placeholder for a load that failed: a warning picture, a message and a retry button,
// centred. A failure of an ended session says so instead and offers to sign in again.
class ErrorView : public ui::View {
public:
    static constexpr const char* retryTitle = "重试";
    static constexpr const char* signInTitle = "重新登录";

    ErrorView();
    explicit ErrorView(const ui::Rect& frame);
    ~ErrorView() override;

    // The message of a failure, with the retry; kept for the failures showFailure shows.
    void configure(const std::string& text = EmptyStateStrings::networkError);
    // Shows what `error` means here. An ended session reads "登录已过期，请重新登录" and its button
    // signs in ("重新登录": the sign-in screen over the page's screen, after which the page loads
    // again through retryAction); asking again would not help it. Any other failure shows the
    // configured message, or with `saysWhy` the error's own words, and the retry; the server's own
    // refusal told in its words (isRefusal) has no retry, since asking again gets the same answer.
    void showFailure(const NetworkError& error, bool saysWhy = false);
    // For a screen drawn in the system's colours (white in the light appearance) rather than on the
    // app's dark surfaces: the message in the secondary label colour, the retry in the system blue.
    void useSystemColours();

    // Run by the retry button, and once signed in after the sign-in button.
    std::function<void()> retryAction;

private:
    void setupViews();
    void retryTapped();
    void showMessage(const std::string& text, bool offersSignIn);
    void signIn();
    void stopWaitingForSignIn();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::StackView> stackView;
    // What configure set, shown again for a failure that is not an ended session.
    std::string configuredText = EmptyStateStrings::networkError;
    bool offersSignIn = false;
    // The observation of the sign-in the button opened, until it ends.
    std::uint64_t signInObservation = 0;
};
