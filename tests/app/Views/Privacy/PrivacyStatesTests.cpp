#include <gtest/gtest.h>

#include <memory>

#include "Views/Privacy/PrivacySettingsViewController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/TableView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using testsupport::snapshotState;

// The privacy switches, opened from the settings under the Me tab. They are kept on the device and
// never sent: the network being down changes nothing, which is what these states show.
class PrivacyStatesTest : public testsupport::StateScreenTest {
protected:
    void open() {
        showInTab(std::make_shared<PrivacySettingsViewController>(), 4);
        harness->layout();
    }
    // A toast has sprung in whole.
    void toastSettles() { harness->advance(0.3); }
};

TEST_F(PrivacyStatesTest, ASwitchTurnedOfflineIsKept) {
    goOffline();
    open();
    auto* aSwitch = harness->find<ui::Switch>();
    ASSERT_TRUE(aSwitch);
    const bool before = aSwitch->isOn();
    ASSERT_TRUE(harness->tap(aSwitch));
    EXPECT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(toastShows("设置已保存"));
    EXPECT_EQ(harness->find<ui::Switch>()->isOn(), !before);
    toastSettles();
    EXPECT_TRUE(snapshotState(*harness, "privacy/switch-saved", true));

    // Opened again, the switch is as it was turned.
    Toast::hide();
    harness->advance(1);
    open();
    EXPECT_EQ(harness->find<ui::Switch>()->isOn(), !before);
}

TEST_F(PrivacyStatesTest, TheEndOfTheList) {
    open();
    auto* table = harness->find<ui::TableView>();
    ASSERT_TRUE(table);
    scrollToEnd(*table);
    EXPECT_TRUE(harness->shows("设备管理"));
    EXPECT_TRUE(harness->shows("查看 >"));
    EXPECT_TRUE(snapshotState(*harness, "privacy/end", true));
}

} // namespace
