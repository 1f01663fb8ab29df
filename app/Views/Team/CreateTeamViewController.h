#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/GameModels.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class TeamHallViewModel;

namespace ui {
class BarButtonItem;
class Button;
class ImageView;
class Label;
class ScrollView;
class Switch;
class TextView;
} // namespace ui

// The form on which a player calls for team mates: one of four games, a title, a description, a
// member limit (a preset or a number of their own), a rank requirement and voice chat. Publishing
// sends the title, the description, the game and the member limit; the rank and voice choices stay
// on the form. After a publish the composer pops itself once the success message has shown.
class CreateTeamViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    // How long the success message shows before the composer leaves.
    static constexpr double popDelay = 1.5;
    // The presets of the member limit, in the order shown.
    static constexpr int memberCountPresets[] = {2, 3, 5, 10};
    // The games the picker offers, built anew for each opening, in the order offered.
    static std::vector<GameItem> sampleGames();

    CreateTeamViewController();
    ~CreateTeamViewController() override;

    void viewDidLoad() override;

    // Title and custom member count: the custom count refuses anything longer than 3 characters
    // (its range is checked on publishing); the title takes every edit.
    bool shouldChangeCharactersIn(ui::TextField& field, ui::TextRange range, const std::string& replacement) override;
    void didChangeSelection(ui::TextField& field) override;

private:
    void setupUI();
    void setupNavigationBar();
    void setupScrollView();
    void setupGameSelection();
    void setupTitleSection();
    void setupDescSection();
    void setupMemberCountSection();
    void setupRankSection();
    void setupVoiceSection();
    void setupSubmitButton();

    // A section title placed under `above` (the top of the content when none).
    std::shared_ptr<ui::Label> addSectionTitle(const std::string& text, ui::View* above);
    // A full-width block `spacing` below `above`, `height` tall.
    void placeBlock(ui::View& block, ui::View& above, double spacing, double height);
    // A dark, bordered, rounded one-line field whose text starts 12 in.
    void styleField(ui::TextField& field, const std::string& placeholder);
    static void styleMemberCountButton(ui::Button& button, bool chosen);

    void showGameSelector();
    void selectGame(const GameItem& game);
    void memberCountTapped(ui::Button& button);
    // The voice choice shows on the form only: the request has no field for it.
    void toggleVoice();
    void handleSubmit();
    bool validateForm();
    void updateSubmitButtonState();
    // The member limit to send: the custom count when one is typed, else the chosen preset; none
    // when the custom count is not a number.
    std::optional<int> chosenMemberLimit() const;
    void publishFinished(bool success);

    std::optional<GameItem> selectedGame;
    int maxMembers = 5;
    bool isLoading = false;
    // The post went out: nothing sends it again while the composer waits to leave.
    bool isPublished = false;
    std::string titleText;
    std::string descriptionText;
    // The view model of the last publish, kept at least until that publish has answered.
    std::unique_ptr<TeamHallViewModel> publishViewModel;

    std::shared_ptr<ui::BarButtonItem> publishBarButton;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::View> gameCard;
    std::shared_ptr<ui::View> gameIconView;
    std::shared_ptr<ui::Label> gameIconLabel;
    std::shared_ptr<ui::Label> gameNameLabel;
    std::shared_ptr<ui::Label> gameCategoryLabel;
    std::shared_ptr<ui::ImageView> gameChevronView;
    std::shared_ptr<ui::TextField> titleTextField;
    std::shared_ptr<ui::TextView> descTextView;
    std::vector<std::shared_ptr<ui::Button>> memberCountButtons;
    std::shared_ptr<ui::TextField> customMemberCountField;
    std::shared_ptr<ui::TextField> rankTextField;
    std::shared_ptr<ui::View> voiceCard;
    std::shared_ptr<ui::Switch> voiceSwitch;
    std::shared_ptr<ui::Button> submitButton;
};
