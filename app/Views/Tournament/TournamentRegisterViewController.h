#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/TournamentModels.h"
#include "Models/UserModels.h"
#include "Views/Tournament/RegistrationStatus.h"
#include "platform/ui/controllers/ViewController.h"

class LoadingView;

namespace ui {
class Button;
class Label;
class LayoutConstraint;
class ScrollView;
class StackView;
class TextField;
} // namespace ui

// "赛事报名": registers a team for one tournament and follows the registration, all on the device:
// a second after opening the sample tournament shows ("KPL春季赛"), half a second later the
// registration found for it ("星辰战队", three members, under review) replaces the form. The
// player may withdraw it (after a confirmation, a second's wait) and submit a team name of 2 to 20
// characters again (a second's wait, then the screen closes two seconds later). Nothing is sent.
class TournamentRegisterViewController : public ui::ViewController {
public:
    explicit TournamentRegisterViewController(int64_t tournamentId);
    ~TournamentRegisterViewController() override;

    void viewDidLoad() override;

private:
    void setupUI();
    void setupScrollView();
    void setupTournamentCard();
    void setupStatusCard();
    void setupForm();
    void setupInstructionsCard();
    void setupSubmitButton();

    void loadTournament();
    void updateTournamentInfo();
    void checkRegistrationEligibility();
    void loadRegistrationStatus();
    void updateUIForRegistrationStatus();
    void updateStatusBadge();
    void updateMembersStackView();
    void updateSubmitButtonState();
    void updateFormVisibility();
    // The rules card follows whichever of the form and the status card shows.
    void placeInstructionsCard();
    // The message that keeps the form from being sent, shown under the field; none when it may go.
    std::optional<std::string> validateForm();

    void teamNameChanged();
    void submitRegistration();
    void cancelRegistration();
    void performCancelRegistration();

    const int64_t tournamentId;
    std::optional<TournamentItem> tournament;
    TournamentRegister::RegistrationStatus registrationStatus = TournamentRegister::RegistrationStatus::none;
    bool canRegister = true;
    std::optional<std::string> registerDisabledReason;
    bool isSubmitting = false;
    std::string teamName;
    std::vector<UserItem> selectedMembers;
    std::shared_ptr<LoadingView> loadingView;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::View> tournamentCard;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> gameLabel;
    std::shared_ptr<ui::Label> prizeLabel;
    std::shared_ptr<ui::Label> organizerLabel;
    std::shared_ptr<ui::Label> statusBadge;
    std::shared_ptr<ui::View> statusCard;
    std::shared_ptr<ui::Label> statusTitleLabel;
    std::shared_ptr<ui::Label> teamNameLabel;
    std::shared_ptr<ui::Label> membersCountLabel;
    std::shared_ptr<ui::Button> cancelButton;
    std::shared_ptr<ui::Label> formTitleLabel;
    std::shared_ptr<ui::TextField> teamNameTextField;
    std::shared_ptr<ui::Label> teamNameErrorLabel;
    std::shared_ptr<ui::View> membersCard;
    std::shared_ptr<ui::Label> membersTitleLabel;
    std::shared_ptr<ui::Label> membersCountLabelField;
    std::shared_ptr<ui::Label> membersPlaceholderLabel;
    std::shared_ptr<ui::StackView> membersStackView;
    std::shared_ptr<ui::View> instructionsCard;
    std::shared_ptr<ui::LayoutConstraint> instructionsBelowForm;
    std::shared_ptr<ui::LayoutConstraint> instructionsBelowStatus;
    std::shared_ptr<ui::LayoutConstraint> instructionsBelowTournament;
    std::shared_ptr<ui::Label> instructionsTitleLabel;
    std::shared_ptr<ui::Label> instructionsLabel;
    std::shared_ptr<ui::Button> submitButton;
};
