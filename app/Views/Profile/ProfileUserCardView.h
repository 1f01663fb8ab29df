#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ViewModels/LoadTicket.h"
#include "platform/ui/views/View.h"

struct UserItem;

namespace ui {
class Button;
class ImageView;
class ImageFetcher;
class Label;
} // namespace ui

namespace Profile {

// The Me tab's first card: the avatar with a membership crown and a verification seal on its
// corners, the display name, the signature and a settings gear. 112 points tall whatever it shows.
class ProfileUserCardView : public ui::View {
public:
    ProfileUserCardView();
    ~ProfileUserCardView() override;

    std::function<void()> onSettingsTapped;
    std::function<void()> onAvatarTapped;

    // Shows the user. The avatar picture comes from the record's address with a plain download
    // (no bearer token); only the download of the address given last may change the picture.
    void configure(const UserItem& user);
    // Shows, until a user comes, that the profile could not be had: a name not known ("--"), no
    // signature (the page says why).
    void showUnavailable();

private:
    void setupUI();
    void loadImage(const std::string& url);

    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> bioLabel;
    std::shared_ptr<ui::ImageView> vipBadge;
    std::shared_ptr<ui::ImageView> authBadge;
    std::shared_ptr<ui::Button> settingsButton;
    // The avatar's download: every configure supersedes the one before, so that an older download
    // that ends later is dropped.
    LoadTicket avatarLoad;
};

} // namespace Profile
