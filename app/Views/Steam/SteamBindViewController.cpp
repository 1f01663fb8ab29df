/*
 * Shows whether a Steam account is bound to the user and lets them bind or unbind one. A read
 * fills `info`, and the card is then drawn as bound, unbound or unknown. One button serves all
 * three: actionTapped reads `bindingKnown` and `info` to choose between retry, unbind and bind. A
 * bind goes from startBind through the Steam sign-in and an optional profile lookup to reportBind,
 * where the back end's record decides whether it succeeded. `writing` stays set along that chain,
 * and during an unbind, so that no second action starts meanwhile.
 */
#include "Views/Steam/SteamBindViewController.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/AppConstants.h"
#include "Services/Endpoints/CS2Endpoints.h"
#include "Services/Network/FailureWords.h"
#include "Services/SteamBindService.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/URL.h"
#include "platform/core/URLSession.h"
#include "platform/ui/controllers/AlertAction.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/views/Window.h"

namespace SteamBind {

// Also stands on the card while the binding is still being read, when renderUnknown is given no
// reason.
constexpr const char* defaultStatus = "绑定 Steam 后可参与 CS2 匹配、房间、反作弊校验";
constexpr const char* boundStatus = "已绑定,可在房间匹配中使用 Steam 资料";
// The hint names the return address the sign-in is configured with.
std::string hintText(const std::string& returnURL) {
    return "提示:iCloud/钥匙串会弹出浏览器授权,请保证回调地址 " +
           (returnURL.empty() ? std::string("(未配置)") : returnURL) + " 与 Steam 开发者后台登记一致。";
}
// In points. The avatar's constraints, its corner radius and the size asked of the image fetcher
// all derive from this value.
constexpr double avatarSize = 84;

// `lines` is the most lines the text may take; 0 sets no limit, as the status needs when it
// carries a failure reason.
std::shared_ptr<ui::Label> makeLabel(double size, ui::FontWeight weight, const ui::Color& color, int lines) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(lines);
    return label;
}

// The public name and avatar of the first player in a player-summaries reply; none where the reply
// does not say (the binding then leaves them out rather than report a stand-in).
std::pair<std::optional<std::string>, std::optional<std::string>> readPlayer(const std::optional<std::string>& body) {
    std::pair<std::optional<std::string>, std::optional<std::string>> player;
    if (!body) return player;
    // With exceptions switched off, malformed text yields a discarded value. That is not an
    // object, so the next check returns the empty pair.
    const nlohmann::json reply = nlohmann::json::parse(*body, nullptr, false);
    // contains must come before []: on a const json, [] with a missing key is undefined behaviour.
    if (!reply.is_object() || !reply.contains("response") || !reply["response"].is_object()) return player;
    // value returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the function. A missing "players" becomes null and fails the array check.
    const nlohmann::json& players = reply["response"].value("players", nlohmann::json());
    if (!players.is_array() || players.empty() || !players[0].is_object()) return player;
    const nlohmann::json& first = players[0];
    // An empty name counts as none, so the bind leaves it out instead of sending blank text.
    if (first.contains("personaname") && first["personaname"].is_string() &&
        !first["personaname"].get_ref<const std::string&>().empty())
        player.first = first["personaname"].get<std::string>();
    // The order is the preference: the first key that holds a string wins. With "avatarfull" null
    // and "avatarmedium" a string, the medium picture is taken.
    for (const char* key : {"avatarfull", "avatarmedium"}) {
        if (first.contains(key) && first[key].is_string()) {
            player.second = first[key].get<std::string>();
            break;
        }
    }
    return player;
}

// Tells whether a key is fit for the profile lookup. Empty text is not, nor is text with "REPLACE"
// or "YOUR_" at any position; the match is case-sensitive, so "YOUR_ID" fails and "your_id"
// passes. A false result does not stop a bind, which then goes on without name and avatar.
bool usableKey(const std::string& key) {
    return !key.empty() && key.find("REPLACE") == std::string::npos && key.find("YOUR_") == std::string::npos;
}

} // namespace SteamBind

SteamBindViewController::SteamBindViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      avatarImageView(std::make_shared<ui::ImageView>()),
      nameLabel(SteamBind::makeLabel(18, ui::FontWeight::Bold, AppColors::textPrimary(), 1)),
      steam64Label(SteamBind::makeLabel(13, ui::FontWeight::Regular, AppColors::textTertiary(), 0)),
      statusLabel(SteamBind::makeLabel(13, ui::FontWeight::Medium, AppColors::textSecondary(), 0)),
      actionButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      hintLabel(SteamBind::makeLabel(12, ui::FontWeight::Regular, AppColors::textTertiary(), 0)) {}

SteamBindViewController::~SteamBindViewController() = default;

void SteamBindViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // The card tells a failed read itself: unknown, with why and a retry, in place of a binding.
    load.attach(*this, {.reload = [this] { refreshBindInfo(); }, .hasContent = [this] { return bindingKnown; }},
                {.failureToast = false, .readAgainWhenShown = true});
    // Follows setupUI and the attach: the read runs through `load`, and its reply writes to the
    // card's labels.
    refreshBindInfo();
}

// ---- Layout ------------------------------------------------------------------------------------

void SteamBindViewController::setupUI() {
    ui::View& root = *view();
    setTitle(title);
    root.setBackgroundColor(AppColors::background());
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);
    setupCard();
    // Gives the card its first texts. With no reason passed the button stays hidden until the read
    // has succeeded or failed.
    renderUnknown(std::nullopt);
}

void SteamBindViewController::setupCard() {
    ui::View& content = *contentView;
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(AppColors::surface());
    card->layer().setCornerRadius(16);
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(card);

    // Half the side, 42 of 84 points, turns the square into a circle. The clipping is needed as
    // well, because a corner radius alone does not cut the image.
    avatarImageView->layer().setCornerRadius(SteamBind::avatarSize / 2);
    avatarImageView->setClipsToBounds(true);
    avatarImageView->setBackgroundColor(AppColors::divider());
    avatarImageView->setTintColor(AppColors::textTertiary());
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);

    // Only what the states share is set here. The title, background colour and visibility of the
    // button belong to the render methods, and each of those must set all three.
    actionButton->setTitleColor(ui::Color::white());
    actionButton->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Bold));
    actionButton->layer().setCornerRadius(12);
    // The target is held weakly: the controller owns the button, so a strong pointer back would
    // keep both alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    actionButton->addTarget(
        weakSelf, [this](ui::Control&) { actionTapped(); }, ui::ControlEvent::TouchUpInside);

    // The vector names the base type because the views differ in type. They have to be in the card
    // before the constraints below tie them to it.
    for (const std::shared_ptr<ui::View>& view :
         std::vector<std::shared_ptr<ui::View>>{avatarImageView, nameLabel, steam64Label, statusLabel, actionButton}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        card->addSubview(view);
    }
    // The chain runs unbroken from the card's top to its bottom, so the content sets the card's
    // height: 24 + 84 + 16 + 6 + 12 + 24 + 48 + 24 = 238 points plus the heights of the three
    // labels. A view added in between must join the chain, or the card will not make room for it.
    ui::LayoutConstraint::activate({
        card->topAnchor().constraintEqualTo(content.topAnchor(), 24),
        card->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        avatarImageView->topAnchor().constraintEqualTo(card->topAnchor(), 24),
        avatarImageView->centerXAnchor().constraintEqualTo(card->centerXAnchor()),
        avatarImageView->widthAnchor().constraintEqualToConstant(SteamBind::avatarSize),
        avatarImageView->heightAnchor().constraintEqualToConstant(SteamBind::avatarSize),
        nameLabel->topAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), 16),
        nameLabel->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        nameLabel->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        steam64Label->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 6),
        steam64Label->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        steam64Label->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        statusLabel->topAnchor().constraintEqualTo(steam64Label->bottomAnchor(), 12),
        statusLabel->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        statusLabel->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        actionButton->topAnchor().constraintEqualTo(statusLabel->bottomAnchor(), 24),
        actionButton->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 20),
        actionButton->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -20),
        actionButton->heightAnchor().constraintEqualToConstant(48),
        actionButton->bottomAnchor().constraintEqualTo(card->bottomAnchor(), -24),
    });
    setupHint(*card);
}

void SteamBindViewController::setupHint(ui::View& card) {
    ui::View& content = *contentView;
    hintLabel->setText(SteamBind::hintText(SteamBindService::configuration().returnURL));
    // Replaces the centring that makeLabel sets, as this is a longer text that reads better from
    // the leading edge.
    hintLabel->setTextAlignment(ui::TextAlignment::Natural);
    hintLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(hintLabel);
    // The bottom rule is an inequality: the content may be taller than the card and hint together,
    // but at least 20 points stay free under the hint.
    ui::LayoutConstraint::activate({
        hintLabel->topAnchor().constraintEqualTo(card.bottomAnchor(), 20),
        hintLabel->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 24),
        hintLabel->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -24),
        hintLabel->bottomAnchor().constraintLessThanOrEqualTo(content.bottomAnchor(), -20),
    });
}

void SteamBindViewController::showLoading() {
    // Made on first use, when the view it covers exists, and reused afterwards. A bind calls this
    // twice, before the sign-in and before the lookup.
    if (!loading) loading = std::make_shared<LoadingView>(*view());
    loading->show();
}

void SteamBindViewController::hideLoading() {
    if (loading) loading->hide();
}

// ---- The binding -------------------------------------------------------------------------------

void SteamBindViewController::refreshBindInfo() {
    NetworkService::getCS2SteamBindInfo(load.read(
        ScreenReads::pageChannel,
        [this](CS2SteamBindInfo record) {
            // Stored before drawing, since the record has been moved from and render must read the
            // kept copy. From here on a failed read no longer turns the card to unknown.
            info = std::move(record);
            bindingKnown = true;
            render(*info);
        },
        [this](const NetworkError& error, bool quiet) {
            // A binding read before stays: a read that failed does not make it unknown, and a toast
            // says the read failed.
            if (bindingKnown) {
                // A failure of a quiet read says nothing at all; the card simply keeps the binding
                // known so far.
                if (!quiet) load.toastFailure(messageAfter("加载绑定信息失败:", error));
                return;
            }
            // The binding is not known: the card says why (alone), and offers no bind of what may
            // be bound.
            renderUnknown(messageAfter("绑定信息加载失败:", error));
        }));
}

void SteamBindViewController::render(const CS2SteamBindInfo& record) {
    // Having a record is not enough: the back end may answer with one that says there is no
    // binding.
    if (!record.countsAsBound()) {
        renderUnbound();
        return;
    }
    // Name and id may be missing even from a bound record, so each has a text to fall back on.
    nameLabel->setText(record.steamName.value_or("Steam 用户"));
    steam64Label->setText("SteamID:" + record.steam64Id.value_or("--"));
    // Without an address that parses, the picture already on the card stays, which at first is the
    // symbol set by renderUnknown.
    if (record.avatar && core::URL::parse(*record.avatar)) loadAvatar(*record.avatar);
    statusLabel->setText(SteamBind::boundStatus);
    actionButton->setBackgroundColor(ui::Color::systemRed());
    actionButton->setTitle("解绑 Steam");
    actionButton->setHidden(false);
}

// Resets every part of the card that render fills, so nothing of the former account is left after
// an unbind.
void SteamBindViewController::renderUnbound() {
    avatarImageView->setImage(ui::Image::systemName("person.crop.circle", 44));
    nameLabel->setText("未绑定 Steam");
    steam64Label->setText("SteamID:--");
    statusLabel->setText(SteamBind::defaultStatus);
    actionButton->setBackgroundColor(AppColors::primaryDark());
    actionButton->setTitle("去绑定 Steam");
    actionButton->setHidden(false);
}

// Draws two cases. With a reason the read has failed, and the card shows the reason and a retry
// button; without one the read is still out, so the name is "--" and there is no button.
void SteamBindViewController::renderUnknown(std::optional<std::string> reason) {
    avatarImageView->setImage(ui::Image::systemName("person.crop.circle", 44));
    nameLabel->setText(reason ? "绑定状态未知" : "--");
    steam64Label->setText("SteamID:--");
    statusLabel->setText(reason.value_or(SteamBind::defaultStatus));
    actionButton->setBackgroundColor(AppColors::primaryDark());
    actionButton->setTitle("重试");
    actionButton->setHidden(!reason);
}

void SteamBindViewController::loadAvatar(const std::string& url) {
    // The size in points is turned into screen pixels, so that the picture asked for fits the
    // avatar's square on this display.
    ui::ImageFetcher::shared().fetch(url, ui::Screen::main().pixels({SteamBind::avatarSize, SteamBind::avatarSize}),
                                     whileAlive(*this, [this](std::shared_ptr<ui::Image> image) {
                                         // A null image means that there is no picture to show,
                                         // and the present one is kept.
                                         if (image) avatarImageView->setImage(std::move(image));
                                     }));
}

// ---- Actions -----------------------------------------------------------------------------------

void SteamBindViewController::actionTapped() {
    // Covers bind and unbind alike. Retries are held back separately, by the check on a read in
    // progress.
    if (writing) return;
    if (!bindingKnown) {
        if (load.isReading()) return;
        // Clears the old reason and hides the button before the new read starts, so the card does
        // not show a failure that is being retried.
        renderUnknown(std::nullopt);
        refreshBindInfo();
    } else if (info && info->countsAsBound()) unbindSteam();
    else startBind();
}

void SteamBindViewController::startBind() {
    // Released in one of two places: below when the sign-in fails, or in reportBind once the back
    // end has answered.
    writing = true;
    showLoading();
    SteamBindService::shared().startOAuth(*this, whileAlive(*this, [this](SteamBindService::Outcome outcome) {
        // Hiding is queued ahead of the handling, and the main queue keeps that order. The
        // showLoading in fetchSteamProfileAndBind thus comes after the hide and is not undone by
        // it.
        core::DispatchQueue::main().async(whileAlive(*this, [this] { hideLoading(); }));
        // The lambda is mutable because it moves the Steam id out of its captured outcome.
        core::DispatchQueue::main().async(whileAlive(*this, [this, outcome = std::move(outcome)]() mutable {
            if (outcome) {
                // The query of the claimed URL travels on unchanged as the assertion sent with the
                // bind; it is empty when the URL has none.
                const std::string assertion = outcome->claimedURL.query().value_or("");
                fetchSteamProfileAndBind(std::move(outcome->steam64Id), assertion);
                return;
            }
            // Reached just on failure. After a successful sign-in the flag stays set, because the
            // bind itself has yet to be reported.
            writing = false;
            // The error is a variant, and get_if gives null when it holds some other kind of
            // failure. A cancel by the user is told as information, not as an error.
            const auto* ours = std::get_if<SteamBindError>(&outcome.error());
            if (ours && ours->kind == SteamBindError::Kind::userCanceled) Toast::showInfo("已取消", *view());
            else Toast::showError("Steam 授权失败:" + localizedDescription(outcome.error()), *view());
        }));
    }));
}

void SteamBindViewController::fetchSteamProfileAndBind(std::string steam64, std::string assertion) {
    showLoading();
    const SteamSignInConfiguration configuration = SteamBindService::configuration();
    const std::optional<core::URL> base = core::URL::parse(configuration.webAPIBase + playerSummariesPath);
    // Name and avatar are extras: without a usable key or an absolute address the lookup is
    // skipped and the bind is reported at once with neither.
    if (!SteamBind::usableKey(configuration.apiKey) || !base || !base->isAbsolute()) {
        reportBind(std::move(steam64), std::nullopt, std::nullopt, std::move(assertion));
        return;
    }
    // The key travels only in the query, encoded, and is never logged or shown.
    core::URLRequest request(
        base->settingQueryItems(std::vector<core::URLQueryItem>{{"key", configuration.apiKey}, {"steamids", steam64}}),
        profileLookupTimeout);
    // The bind waits for this lookup with the spinner on, so the transfer is limited in time and
    // its reply in size.
    request.resourceTimeoutInterval = profileLookupTimeout;
    request.maxResponseBytes = maxProfileReplyBytes;
    // The reply comes off the main thread: what it leads to is made here, while the screen surely exists.
    auto report = whileAlive(
        *this, [this, steam64, assertion](std::optional<std::string> name, std::optional<std::string> avatar) {
            reportBind(steam64, std::move(name), std::move(avatar), assertion);
        });
    core::URLSession::shared()
        .dataTask(std::move(request),
                  [report](std::optional<std::string> data, std::optional<core::HTTPURLResponse>,
                           std::optional<core::URLError>) {
                      // The response and the error go unread. No body, or one that is no player
                      // summary, gives two empty optionals, so the bind is still reported when the
                      // lookup fails.
                      auto [name, avatar] = SteamBind::readPlayer(data);
                      // Parsing is done before the hop, and the main thread receives just the two
                      // values.
                      core::DispatchQueue::main().async([report, name, avatar]() mutable { report(name, avatar); });
                  })
        ->resume();
}

// Prime, VAC and play hours are not the sign-in's to tell, nor the name and avatar when the profile
// lookup could not say: they are left out, and the back end keeps what it knows of them (a re-bind
// does not wipe them).
void SteamBindViewController::reportBind(std::string steam64, std::optional<std::string> name,
                                         std::optional<std::string> avatar, std::string assertion) {
    std::string device = ui::Device::identifierForVendor();
    // An empty identifier is sent as no device at all, not as an empty string.
    std::optional<std::string> deviceId = device.empty() ? std::nullopt : std::optional(std::move(device));
    NetworkService::bindCS2Steam(std::move(steam64), std::move(name), std::move(avatar), std::nullopt, std::nullopt,
                                 std::nullopt, std::move(deviceId), std::move(assertion),
                                 load.write([this](Result<CS2SteamBindInfo> result) {
                                     // Spinner and flag are cleared before the result is examined,
                                     // so the two early returns below also leave the button
                                     // working.
                                     hideLoading();
                                     writing = false;
                                     if (!result) {
                                         Toast::showError(messageAfter("绑定上报失败:", result.error()), *view());
                                         return;
                                     }
                                     // Only a record that says bound is a binding; anything else is no success.
                                     if (!result->countsAsBound()) {
                                         Toast::showError("绑定上报失败:服务器未记录绑定", *view());
                                         return;
                                     }
                                     // The card is drawn from the record the back end returned,
                                     // not from the values sent, so it also shows what the back
                                     // end already knew, such as a name the lookup could not give.
                                     info = *result;
                                     bindingKnown = true;
                                     render(*info);
                                     Toast::showSuccess("Steam 绑定成功", *view());
                                 }));
}

// Asks first and changes nothing itself; the unbind starts in confirmUnbind, and cancelling has no
// handler to run.
void SteamBindViewController::unbindSteam() {
    auto alert = ui::AlertController::make("解绑 Steam", "解绑后将无法使用 Steam 匹配房间,确认解绑?",
                                           ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::make("解绑", ui::AlertActionStyle::Destructive,
                                           whileAlive(*this, [this](ui::AlertAction&) { confirmUnbind(); })));
    present(alert, true);
}

void SteamBindViewController::confirmUnbind() {
    // Tested again because the check in actionTapped was made before the alert opened, and another
    // write may have begun since.
    if (writing) return;
    writing = true;
    showLoading();
    NetworkService::unbindCS2Steam(load.write([this](Result<bool> result) {
        hideLoading();
        writing = false;
        // A refused unbind leaves `info` as it was, so the card goes on showing the account as
        // bound.
        if (!result) {
            Toast::showError(messageAfter("解绑失败:", result.error()), *view());
            return;
        }
        // An empty `info` with `bindingKnown` true means known to be unbound. Were the flag false,
        // the next tap would retry the read instead of starting a bind.
        info.reset();
        bindingKnown = true;
        renderUnbound();
        Toast::showSuccess("已解绑", *view());
    }));
}
