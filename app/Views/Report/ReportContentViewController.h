#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Models/ReportContentType.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class ScrollView;
class TextView;
} // namespace ui

// "举报" and the kind of content: one of eight reasons, an optional description and an evidence
// area. The report is confirmed on the device: 1.5 s after the tap a success toast shows, and
// 1.0 s later the form closes. Nothing is sent and nothing is kept.
class ReportContentViewController : public ui::ViewController {
public:
    ReportContentViewController(ReportContentType contentType, int64_t contentId);
    ~ReportContentViewController() override;

    void viewDidLoad() override;

    std::optional<std::string> selectedReason;

private:
    void setupUI();
    void setupScrollView();
    void setupReasonSection();
    std::shared_ptr<ui::Button> createReasonButton(const std::string& title);
    void reasonTapped(ui::Button& button);
    void setupDetailSection();
    void setupEvidenceSection();
    void setupSubmitButton();
    void submitTapped();

    ReportContentType contentType;
    int64_t contentId;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::TextView> reasonTextView;
    std::shared_ptr<ui::Button> submitButton;
    // The evidence tile; the submit button sits below it.
    std::shared_ptr<ui::Button> evidenceTile;
    const std::array<const char*, 8> reasons{"垃圾广告", "色情低俗", "暴力血腥", "违法内容",
                                             "虚假信息", "侵犯隐私", "人身攻击", "其他违规"};
};
