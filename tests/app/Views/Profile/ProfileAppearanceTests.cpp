/*
 * Takes pictures of the profile screens in the light appearance and compares navigation bars after
 * screens that tint them. Each test shows the tabs once, then pushes a screen, takes its snapshot
 * and pops back to the root before the next push. All screens of a test therefore share one
 * navigation stack, which the back button test depends on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Navigation/Screens/Home.h"
#include "Navigation/Screens/Me.h"
#include "Navigation/Screens/People.h"
#include "Views/Profile/AuthCenterViewController.h"
#include "Views/Profile/EditProfileViewController.h"
#include "Views/Profile/MyOrdersViewController.h"
#include "Views/Profile/ProfileSearchResultsViewController.h"
#include "Views/Wallpaper/WallpaperLibraryViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class ProfileAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(ProfileAppearanceTest, TheMeTabCertificationAndSearchResultsInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    snapshot("profile/light-me.png");
    push(Screens::makeCertification());
    snapshot("profile/light-certification.png");
    // Without the pop the next screen would sit on top of this one instead of on the tab's root.
    popToRoot();
    push(std::make_shared<ProfileSearchResultsViewController>("王者"));
    snapshot("profile/light-search-results.png");
}

TEST_F(ProfileAppearanceTest, OrdersBadgesGameAndProfileEditingInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 4);
    push(std::make_shared<MyOrdersViewController>());
    snapshot("profile/light-my-orders.png");
    popToRoot();
    push(std::make_shared<AuthCenterViewController>());
    snapshot("profile/light-auth-center.png");
    popToRoot();
    push(Screens::makeGameDetail(1));
    snapshot("profile/light-game-detail.png");
    popToRoot();
    push(std::make_shared<EditProfileViewController>());
    snapshot("profile/light-edit-profile.png");
}

// The screens that tint their stack's bar leave a tint that reads on the light bar: a screen in the
// system's colours pushed on the same stack afterwards keeps a legible back button.
TEST_F(ProfileAppearanceTest, AScreenPushedAfterATintingOneKeepsALegibleBackButton) {
    struct Case {
        const char* name;
        // A factory rather than a finished screen, so that each controller is built only when its
        // turn comes.
        std::function<std::shared_ptr<ui::ViewController>()> make;
    };
    const Case cases[] = {
        {"auth-center", [] { return std::make_shared<AuthCenterViewController>(); }},
        {"game-detail", [] { return Screens::makeGameDetail(1); }},
        {"search-results", [] { return std::make_shared<ProfileSearchResultsViewController>("王者"); }},
        {"wallpapers", [] { return std::make_shared<WallpaperLibraryViewController>(); }},
    };
    showTabs(ui::UserInterfaceStyle::Light, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown and removed again on purpose: whatever tint it leaves on the shared bar is what
        // the check-in screen's back button is then drawn with.
        push(c.make());
        popToRoot();
        push(Screens::makeCheckIn());
        // The case name becomes part of the picture's file name, so names must differ and a
        // renamed case looks for another picture.
        snapshot(std::string("profile/light-check-in-after-") + c.name + ".png");
        popToRoot();
    }
}

} // namespace
