#pragma once

#include <functional>
#include <memory>

#include "platform/ui/views/View.h"

struct VipStatusItem;

namespace ui {
class ImageView;
class Label;
class ProgressView;
} // namespace ui

namespace Profile {

// The membership card: a crown, the level's name, progress towards the next level and a chevron.
// A tap anywhere on it is reported.
class ProfileVipCardView : public ui::View {
public:
    ProfileVipCardView();
    ~ProfileVipCardView() override;

    std::function<void()> onTap;

    // The name by the level alone (1 to 5; anything else "普通用户"), the progress and its caption.
    void configure(const VipStatusItem& status);
    // No status could be had: the card says so, without a bar. Until either, it says it is
    // loading.
    void showUnavailable();

private:
    void setupUI();

    std::shared_ptr<ui::Label> levelLabel;
    std::shared_ptr<ui::ProgressView> progressView;
    std::shared_ptr<ui::Label> progressLabel;
    std::shared_ptr<ui::ImageView> arrowImageView;
};

} // namespace Profile
