#pragma once

#include <memory>

#include "Models/AuthType.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"

class AuthCenterViewModel;
class NeonButton;

namespace ui {
class Label;
class ScrollView;
class TextView;
} // namespace ui

// The application for one badge level: what it asks and grants, a free text of supporting
// materials (the prompt it starts with is sent as no materials), and the submission. One
// submission at a time; a failure is shown and keeps the text; a success closes the screen.
class AuthApplyViewController : public ui::ViewController {
public:
    static constexpr const char* materialPrompt = "请在此处填写或上传申请所需的补充材料...";

    explicit AuthApplyViewController(AuthType authType);
    ~AuthApplyViewController() override;

    void viewDidLoad() override;

private:
    void setupUI();
    void applyButtonTapped();

    AuthType authType;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::Label> requirementsLabel;
    std::shared_ptr<ui::Label> benefitsLabel;
    std::shared_ptr<ui::TextView> materialTextView;
    std::shared_ptr<NeonButton> applyButton;
    // The submission under way, if any.
    std::unique_ptr<AuthCenterViewModel> submission;
    // A failed submission, kept until its own callbacks (the overlay's end, the error) have run.
    std::unique_ptr<AuthCenterViewModel> retiredSubmission;
    LoadBinding load;
};
