#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace Profile {

// A tappable row card of the Me tab: an icon, a title over a second line, and a chevron. The
// verification and data-board cards are made of it.
class ProfileRowCardView : public ui::View {
public:
    ~ProfileRowCardView() override;

    std::function<void()> onTap;

protected:
    ProfileRowCardView(const char* symbol, const char* title);

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> secondLabel;
    std::shared_ptr<ui::ImageView> arrowImageView;

private:
    void setupUI(const char* symbol, const char* title);
};

// Whether the signed-in user is verified, with the seal in the badge's colour once verified.
class ProfileAuthCardView : public ProfileRowCardView {
public:
    ProfileAuthCardView();
    ~ProfileAuthCardView() override;

    // Verified: "已认证" and the seal in the colour of `authType` (clear for no known level).
    // Not verified: "未认证"; the seal keeps its colour.
    void configure(bool isVerified, const std::optional<std::string>& authType);
};

// The entry to the data dashboard; it never changes.
class ProfileDataBoardView : public ProfileRowCardView {
public:
    ProfileDataBoardView();
    ~ProfileDataBoardView() override;
};

} // namespace Profile
