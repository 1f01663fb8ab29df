#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ViewModels/LoadTicket.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Tournament/TournamentDetail.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class StackView;
} // namespace ui

// "赛事详情": one tournament's banner, title, state, description and a card with its prize pool,
// teams and dates, then "查看赛程", "查看排行" and, while registration is open, "立即报名" ("已报名",
// disabled, once the user's team has entered). The detail is read when the view loads and again
// whenever the page shows again (back from the sign-up, which changes the teams), the latest
// reading winning; a failure shows a toast and, in place of the detail, that it could not be loaded
// with a retry. The card shows once there is a detail to fill it. The three entries work whether or
// not the detail came.
class ErrorView;

class TournamentDetailViewController : public ui::ViewController {
public:
    explicit TournamentDetailViewController(int64_t tournamentId);
    ~TournamentDetailViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setupViews();
    void setupInfoCard();
    void setupButtons();
    void loadTournament();
    void show(const TournamentDetail::TournamentDetail& loaded);
    void showJoinButton(const TournamentDetail::TournamentDetail& loaded);
    void joinTapped();
    void scheduleTapped();
    void rankingsTapped();

    const int64_t tournamentId;
    std::optional<TournamentDetail::TournamentDetail> tournament;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::StackView> contentStack;
    std::shared_ptr<ui::ImageView> bannerImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
    // Only the reply of the latest reading is shown.
    LoadTicket detailLoad;
    bool hasAppeared = false;
    std::shared_ptr<ui::View> infoCard;
    std::shared_ptr<ui::Label> prizeLabel;
    std::shared_ptr<ui::Label> teamsLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Button> joinButton;
    std::shared_ptr<ui::Button> scheduleButton;
    std::shared_ptr<ui::Button> rankingsButton;
};
