#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/FeedbackModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

namespace ui {
class Button;
class Label;
class ScrollView;
class StackView;
class TextView;
} // namespace ui

class FailureBanner;

// "意见反馈": one type from a row of chips (the server's list once it arrives, four of the form's
// own until then or when none comes; a failed read says so above the chips, with a retry), a description of at least five characters and an optional
// contact, posted to the server. A failure keeps every input; a success closes the form 1.0 s
// after its toast, and nothing sends the same feedback again meanwhile.
class FeedbackViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    FeedbackViewController();
    ~FeedbackViewController() override;

    void viewDidLoad() override;

    void didBeginEditing(ui::TextField& field) override;
    bool shouldReturn(ui::TextField& field) override;

private:
    void setupUI();
    void setupTypeSection();
    void setupContentSection();
    void setupContactSection();
    void setupSubmitButton();
    void rebuildTypeChips();
    void updateChipSelection();
    void loadFeedbackTypes();
    void chipTapped(ui::Button& chip);
    void submitTapped();
    void dismissKeyboard();

    std::vector<FeedbackTypeItem> feedbackTypes;
    std::optional<std::string> selectedType;
    std::vector<std::shared_ptr<ui::Button>> typeChips;
    const std::array<const char*, 4> fallbackTypes{"bug报告", "功能建议", "内容举报", "其他"};
    bool isSubmitting = false;
    // The feedback went through: the form only waits to close.
    bool submitted = false;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::Label> typeTitleLabel;
    std::shared_ptr<ui::ScrollView> typesScrollView;
    std::shared_ptr<ui::StackView> typesStackView;
    // Holds the banner of a failed read of the types, which takes no room while hidden.
    std::shared_ptr<ui::StackView> typesColumn;
    std::shared_ptr<FailureBanner> typesBanner;
    std::shared_ptr<ui::Label> contentTitleLabel;
    std::shared_ptr<ui::TextView> contentTextView;
    std::shared_ptr<ui::Label> contactTitleLabel;
    std::shared_ptr<ui::TextField> contactTextField;
    std::shared_ptr<ui::Button> submitButton;
    LoadBinding load;
};
