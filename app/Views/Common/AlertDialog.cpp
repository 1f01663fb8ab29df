/*
 * Builds an alert with one or two buttons and presents it on the controller the caller passes. The
 * two gate prompts are fixed wordings of the same call and give no cancel action. Nothing is
 * returned, so the user's choice reaches the caller through the actions alone.
 */
#include "Views/Common/AlertDialog.h"

#include <utility>

#include "platform/ui/controllers/AlertController.h"

void AlertDialog::show(const std::string& title, const std::string& message, ui::ViewController& presenter,
                       const std::string& confirmTitle, std::optional<std::string> cancelTitle, Action confirmAction,
                       Action cancelAction) {
    auto alert = ui::AlertController::make(title, message, ui::AlertControllerStyle::Alert);
    // The handler owns the moved-in action, so it outlives this call. An empty one is skipped,
    // since calling an empty std::function throws.
    alert->addAction(ui::AlertAction::make(confirmTitle, ui::AlertActionStyle::Default,
                                           [confirmAction = std::move(confirmAction)](ui::AlertAction&) {
                                               if (confirmAction) confirmAction();
                                           }));
    if (cancelTitle) {
        alert->addAction(ui::AlertAction::make(*cancelTitle, ui::AlertActionStyle::Cancel,
                                               [cancelAction = std::move(cancelAction)](ui::AlertAction&) {
                                                   if (cancelAction) cancelAction();
                                               }));
    }
    presenter.present(alert, true);
}

void AlertDialog::showLoginRequired(ui::ViewController& presenter, Action loginAction) {
    show("请先登录", "该功能需要登录后使用", presenter, "去登录", "取消", std::move(loginAction));
}

void AlertDialog::showRealNameRequired(ui::ViewController& presenter, Action verifyAction) {
    show("需要实名认证", "该功能需要实名认证后使用", presenter, "去认证", "取消", std::move(verifyAction));
}
