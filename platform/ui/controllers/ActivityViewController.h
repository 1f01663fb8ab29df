#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/URL.h"
#include "platform/ui/controllers/PopoverPresentationController.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

class Button;
class Image;
class Label;

// The share sheet: a panel at the bottom of the screen showing what is shared and what can be done
// with it. On this desktop that is copying it to the clipboard: texts and links as text (one to a
// line, in order), else the first picture. Closing the sheet any other way completes with no
// activity. The completion handler runs after the sheet has closed.
class ActivityViewController : public ViewController {
public:
    using Item = std::variant<std::string, core::URL, std::shared_ptr<Image>>;
    using ActivityType = std::string;
    static constexpr const char* copyToPasteboard = "copyToPasteboard";
    // The activity chosen (none when the sheet was closed) and whether it was carried out.
    using CompletionWithItemsHandler = std::function<void(const std::optional<ActivityType>& activityType, bool completed)>;

    explicit ActivityViewController(std::vector<Item> activityItems);
    static std::shared_ptr<ActivityViewController> make(std::vector<Item> activityItems);
    ~ActivityViewController() override;

    // What the sheet shares, exactly as it was given.
    const std::vector<Item>& activityItems() const { return items_; }
    const std::vector<ActivityType>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<ActivityType> types);
    void setCompletionWithItemsHandler(CompletionWithItemsHandler handler) { completion_ = std::move(handler); }
    PopoverPresentationController* popoverPresentationController() { return &popover_; }

    // The activities the sheet offers, in order.
    std::vector<ActivityType> availableActivities() const;
    // The text the copy activity puts on the clipboard (texts and links, one to a line).
    std::string sharedText() const;

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void buildContent();
    void layoutContent();
    void finish(std::optional<ActivityType> activity);
    void copyItems();

    std::vector<Item> items_;
    std::vector<ActivityType> excluded_;
    CompletionWithItemsHandler completion_;
    PopoverPresentationController popover_;
    bool finished_ = false;

    std::shared_ptr<View> dimmingView_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<Label> previewLabel_;
    std::shared_ptr<View> previewImage_;
    std::shared_ptr<Button> closeButton_;
    std::shared_ptr<Button> copyButton_;
};

} // namespace ui
