/*
 * Seeds the stored live settings, opens the settings screen on a navigation stack and checks that
 * its controls show those values, then pops it and checks what was written back. A missing or
 * unknown quality selects segment 1, and a missing danmaku value shows as on. The reads after the
 * pop are what tie the saving to leaving the screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "LiveDiscoveryScreenTest.h"
#include "Views/Live/LiveSettingsViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"

namespace {

class LiveSettingsTest : public LiveDiscoveryScreenTest {
protected:
    // Callers index the result: 0 is danmaku, 1 autoplay, 2 notification, so reordering the
    // screen's switches breaks the checks below.
    std::vector<ui::Switch*> switches() const { return harness->findAll<ui::Switch>(); }
};

TEST_F(LiveSettingsTest, StoredValuesShowAndAreWrittenBackOnLeaving) {
    struct Case {
        std::optional<std::string> quality;
        int index;
    } cases[] = {{std::nullopt, 1}, {"smooth", 0}, {"uhd", 2}, {"HD", 1}, {"auto", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality.value_or("none"));
        auto& defaults = core::UserDefaults::standard();
        if (c.quality) defaults.setString(LiveSettingsViewController::qualityKey, *c.quality);
        else defaults.removeObject(LiveSettingsViewController::qualityKey);
        defaults.removeObject(LiveSettingsViewController::danmakuKey);
        defaults.setBool(LiveSettingsViewController::autoplayKey, false);
        defaults.setString(LiveSettingsViewController::notificationKey, "yes");

        // The settings screen is pushed over a plain root so that there is something to pop back
        // to.
        auto root = std::make_shared<ui::ViewController>();
        show(root);
        auto screen = std::make_shared<LiveSettingsViewController>();
        navigation->pushViewController(screen, false);
        harness->advance(0.3);
        EXPECT_EQ(harness->find<ui::SegmentedControl>()->selectedSegmentIndex(), c.index);
        auto toggles = switches();
        ASSERT_EQ(toggles.size(), 3u);
        EXPECT_TRUE(toggles[0]->isOn());
        EXPECT_FALSE(toggles[1]->isOn());
        EXPECT_TRUE(toggles[2]->isOn()) << "a stored text counts as on";
        if (!c.quality) {
            EXPECT_TRUE(harness->snapshot("live/settings.png"));
        }

        // Each case ends on segment 2, so "uhd" must be stored whatever the case started with.
        harness->find<ui::SegmentedControl>()->setSelectedSegmentIndex(2);
        toggles[0]->setOn(false);
        navigation->popViewController(false);
        harness->advance(0.3);
        EXPECT_EQ(defaults.string(LiveSettingsViewController::qualityKey), "uhd");
        EXPECT_EQ(defaults.object(LiveSettingsViewController::danmakuKey), nlohmann::json(false));
        EXPECT_EQ(defaults.object(LiveSettingsViewController::autoplayKey), nlohmann::json(false));
        // This switch is never touched, yet leaving replaces the stored text "yes" with the
        // boolean true.
        EXPECT_EQ(defaults.object(LiveSettingsViewController::notificationKey), nlohmann::json(true));
    }
}

} // namespace
