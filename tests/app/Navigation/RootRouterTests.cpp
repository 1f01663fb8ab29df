#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Navigation/MainTabBarController.h"
#include "Navigation/PermissionHelper.h"
#include "Navigation/RootRouter.h"
#include "Services/CacheService.h"
#include "platform/core/UserDefaults.h"
#include "support/TempHome.h"

namespace {

// "Signed in" has one answer, the session store's: start-up routing and the permission gate ask
// the same question and never disagree.
TEST(SignedIn, StartUpAndThePermissionGateAgree)
{
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::optional<bool> flag;
        bool signOutFirst;
        bool signedIn;
    };
    const Case cases[] = {
        {"no token", std::nullopt, std::nullopt, false, false},
        {"an empty token", std::string(), std::nullopt, false, false},
        {"a token", std::string("t0k"), std::nullopt, false, true},
        {"the flag and a token", std::string("t0k"), true, false, true},
        {"the flag cleared and a token", std::string("t0k"), false, false, true},
        {"the flag alone", std::nullopt, true, false, false},
        {"the flag and an empty token", std::string(), true, false, false},
        {"a token that cannot be sent", std::string("t0k\r\nX: 1"), true, false, false},
        {"the flag and a token, then sign-out", std::string("t0k"), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        CacheService& session = CacheService::shared();
        session.setToken(c.token);
        if (c.flag)
            core::UserDefaults::standard().setBool(CacheService::signedInFlagKey, *c.flag);
        if (c.signOutFirst)
            session.clearAll();

        EXPECT_EQ(session.isLoggedIn(), c.signedIn);
        EXPECT_EQ(RootRouter::isSignedIn(), c.signedIn);
        const std::shared_ptr<ui::ViewController> root = RootRouter::makeRootForSession();
        EXPECT_EQ(dynamic_cast<MainTabBarController*>(root.get()) != nullptr, c.signedIn);
        EXPECT_EQ(PermissionHelper::shared().hasPermission(PermissionHelper::PermissionLevel::loggedIn), c.signedIn);
    }
}

} // namespace
