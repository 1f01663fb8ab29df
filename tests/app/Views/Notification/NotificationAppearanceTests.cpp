#include <gtest/gtest.h>

#include <memory>

#include "Navigation/Screens/Settings.h"
#include "Views/Notification/NotificationsViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class NotificationAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(NotificationAppearanceTest, NotificationsAndTheirSettingsInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 3);
    push(std::make_shared<NotificationsViewController>());
    snapshot("notification/light-notifications.png");
    popToRoot();
    push(Screens::makeNotificationSettings());
    snapshot("notification/light-settings.png");
}

} // namespace
