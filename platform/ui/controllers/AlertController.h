#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controllers/AlertAction.h"
#include "platform/ui/controllers/PopoverPresentationController.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

class Button;
class Label;
class ScrollView;
class TextField;

enum class AlertControllerStyle { ActionSheet, Alert };

// A system alert (a card in the middle of the screen) or action sheet (a panel of buttons at the
// bottom), presented with ViewController::present. The title is the controller's title (empty:
// none). Choosing an action closes the alert and, once it has closed, runs the action's handler.
// An alert may hold text fields; the first one takes the focus when the alert appears, return
// moves to the next one and, on the last, chooses the preferred action. On an action sheet a tap
// outside the panel chooses the cancel action, when there is one.
class AlertController : public ViewController {
public:
    using TextFieldConfiguration = std::function<void(TextField& field)>;

    AlertController(std::optional<std::string> title, std::optional<std::string> message,
                    AlertControllerStyle preferredStyle);
    static std::shared_ptr<AlertController> make(std::optional<std::string> title, std::optional<std::string> message,
                                                 AlertControllerStyle preferredStyle = AlertControllerStyle::Alert);
    ~AlertController() override;

    AlertControllerStyle preferredStyle() const { return style_; }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);

    // An alert has at most one cancel action: a second one is refused with a log line.
    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    // Drawn in bold and chosen by return in a text field; must be one of actions().
    const std::shared_ptr<AlertAction>& preferredAction() const { return preferredAction_; }
    void setPreferredAction(std::shared_ptr<AlertAction> action);

    // Alerts only (an action sheet refuses with a log line). The configuration runs at once.
    void addTextField(TextFieldConfiguration configuration = nullptr);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // Accepted for callers that anchor the sheet; a phone shows it full width regardless.
    PopoverPresentationController* popoverPresentationController() { return &popover_; }

    // The first action with that title.
    std::shared_ptr<AlertAction> action(std::string_view title) const;
    // The button showing `action` (loads the view).
    Button* buttonFor(const AlertAction& action);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void buildContent();
    void layoutContent();
    void choose(const std::shared_ptr<AlertAction>& action);
    void chooseCancelFromOutside();
    void refreshButton(const AlertAction& action);
    void textFieldReturned(const TextField& field);
    std::vector<std::shared_ptr<AlertAction>> orderedActions(bool sideBySide) const;
    bool fitsSideBySide() const;

    AlertControllerStyle style_;
    std::optional<std::string> message_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::shared_ptr<AlertAction> preferredAction_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    PopoverPresentationController popover_;
    bool chosen_ = false;

    std::shared_ptr<View> dimmingView_;
    std::shared_ptr<View> card_;
    // Everything in the card; scrolls when it is taller than the screen allows.
    std::shared_ptr<ScrollView> cardContent_;
    std::shared_ptr<View> cancelCard_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::pair<std::shared_ptr<AlertAction>, std::shared_ptr<Button>>> buttons_;
    std::vector<std::shared_ptr<View>> separators_;
};

} // namespace ui
