#include "Navigation/PermissionHelper.h"

#include <memory>

#include "Navigation/Screens/Account.h"
#include "Services/CacheService.h"
#include "Views/Common/AlertDialog.h"
#include "platform/ui/controllers/NavigationController.h"

namespace {

// Presents `screen` as the root of a new navigation stack over `presenter`.
void presentInNavigation(ui::ViewController& presenter, std::shared_ptr<ui::ViewController> screen) {
    presenter.present(std::make_shared<ui::NavigationController>(std::move(screen)), true);
}

} // namespace

PermissionHelper& PermissionHelper::shared() {
    static PermissionHelper instance;
    return instance;
}

// Signed in is read first; verification only matters for a signed-in user, so a signed-out user
// is always offered sign-in, even when a verified user record is still stored.
PermissionHelper::Shortfall PermissionHelper::shortfall(PermissionLevel level) const {
    if (level == PermissionLevel::guest) return Shortfall::none;
    const CacheService& session = CacheService::shared();
    if (!session.isLoggedIn()) return Shortfall::signIn;
    if (level == PermissionLevel::verified && !session.isVerified()) return Shortfall::verification;
    return Shortfall::none;
}

bool PermissionHelper::hasPermission(PermissionLevel level) const { return shortfall(level) == Shortfall::none; }

void PermissionHelper::presentSignIn(ui::ViewController& screen) { presentInNavigation(screen, Screens::makeLogin()); }

void PermissionHelper::checkPermission(PermissionLevel level, ui::ViewController& screen,
                                       const std::function<void()>& completion) {
    switch (shortfall(level)) {
    case Shortfall::none:
        if (completion) completion();
        return;
    case Shortfall::signIn: {
        std::shared_ptr<ui::ViewController> presenter = screen.shared_from_this();
        AlertDialog::showLoginRequired(screen, [presenter] { presentSignIn(*presenter); });
        return;
    }
    case Shortfall::verification: {
        std::shared_ptr<ui::ViewController> presenter = screen.shared_from_this();
        AlertDialog::showRealNameRequired(screen,
                                          [presenter] { presentInNavigation(*presenter, Screens::makeVerify()); });
        return;
    }
    }
}
