#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {
class ActivityIndicatorView;
class Label;
class Layer;
} // namespace ui

// The full-cover loading overlay: a dark veil over its host with a card holding a large spinner and
// a one-line text, and a pulsing glow behind the card. Three ways to use it:
//   - the static pair: LoadingView::show(*view) and LoadingView::hide(*view) around a request;
//   - an overlay bound to a host: std::make_shared<LoadingView>(*view, "上传中...") driven with
//     the instance show() and hide();
//   - an overlay of one's own laid over a view, switched with startLoading() and stopLoading().
// Overlays live in std::shared_ptr like every view. Main thread only.
class LoadingView : public ui::View {
public:
    static constexpr const char* defaultMessage = "加载中...";

    // An overlay with no host; it is in no view until added.
    LoadingView();
    explicit LoadingView(const ui::Rect& frame);
    // An overlay with the host's bounds as its frame, remembering the host weakly, laid out by
    // constraints; `message` replaces the default text. It is not added to the host yet.
    explicit LoadingView(ui::View& host, std::optional<std::string> message = std::nullopt);
    ~LoadingView() override;

    // Starts the spinner and makes the overlay visible.
    void startLoading();
    // Stops the spinner, hides the overlay and stops the glow; the overlay stays where it is.
    void stopLoading();
    // Covers `target`, else the remembered host, else the current superview (nothing at all: does
    // nothing), then starts loading. Returns this overlay.
    std::shared_ptr<LoadingView> show(ui::View* target = nullptr);
    // Stops loading and removes the overlay from its superview.
    void hide();

    // A new overlay covering `host`, loading.
    static std::shared_ptr<LoadingView> show(ui::View& host);
    // Stops and removes every overlay among `host`'s direct subviews; true when there was one.
    static bool hide(ui::View& host);

    const std::string& message() const;
    bool isLoading() const;

    void layoutSubviews() override;

private:
    void setupViews();
    void animateGlow();
    void pin(ui::View& target);

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::Layer> glowLayer;
    std::weak_ptr<ui::View> hostView;
};
