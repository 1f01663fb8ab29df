#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Models/SteamModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"

class LoadingView;

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
} // namespace ui

// The Steam binding: one card with the bound account's avatar, name, SteamID64 and status, and a
// button that binds (the Steam sign-in, the Web API profile when a key is configured, then the
// report to the back end) or unbinds after a confirmation. Reads the binding when its view loads
// and quietly again whenever it is shown again; until it is known the card says so and offers no
// bind, and a read that failed offers a retry. While a bind or an unbind runs, the overlay covers
// the page and taps are ignored; its answer outranks any read still out.
class SteamBindViewController : public ui::ViewController {
public:
    static constexpr const char* title = "Steam 绑定";
    static constexpr const char* playerSummariesPath = "/ISteamUser/GetPlayerSummaries/v2/";
    // Seconds the Web API has to answer, and the most its answer may hold.
    static constexpr double profileLookupTimeout = 15;
    static constexpr std::size_t maxProfileReplyBytes = 1 << 20;

    SteamBindViewController();
    ~SteamBindViewController() override;

    void viewDidLoad() override;

private:
    void setupUI();
    void setupCard();
    void setupHint(ui::View& card);
    void showLoading();
    void hideLoading();

    void refreshBindInfo();
    void render(const CS2SteamBindInfo& record);
    void renderUnbound();
    // The binding is not known: while it loads, or with the reason it could not be read.
    void renderUnknown(std::optional<std::string> reason);
    void loadAvatar(const std::string& url);

    void actionTapped();
    void startBind();
    void fetchSteamProfileAndBind(std::string steam64, std::string assertion);
    void reportBind(std::string steam64, std::optional<std::string> name, std::optional<std::string> avatar,
                    std::string assertion);
    void unbindSteam();
    void confirmUnbind();

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> steam64Label;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Button> actionButton;
    std::shared_ptr<ui::Label> hintLabel;
    std::optional<CS2SteamBindInfo> info;
    // Whether the card shows a binding the back end told (bound or not): until then the button
    // offers no bind, which may be of an account already bound, but a retry of the read.
    bool bindingKnown = false;
    LoadBinding load;
    // The overlay of a bind or an unbind (a read has the binding's own).
    std::shared_ptr<LoadingView> loading;
    // A bind or an unbind is on its way: the button does nothing until it ends.
    bool writing = false;
};
