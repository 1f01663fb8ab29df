/*
 * Drives the privacy settings screen through the screen harness, with canned replies in place of a
 * server. The tests address a row by a flat number, which rowPaths turns into a section and row;
 * flip() works one switch and states() reads the whole screen back as one character per row.
 * Expected strings therefore build on one another: each is the default string with the flipped
 * positions changed. The checks cover two ways into the screen, storage on the device without
 * requests, taps beside the switches, and cell reuse in a short window.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Privacy/PrivacySettingsViewController.h"
#include "Views/Profile/ProfileViewController.h"
#include "Views/Settings/SettingsViewController.h"
#include "Views/Common/Toast.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

// Sections of four, four and three rows, numbered straight through: 6 is section 1, row 2. The
// icons and the strings from states() follow this order, so a row moved on the screen moves in all
// three.
const ui::IndexPath rowPaths[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1},
                                  {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}};
constexpr int deviceManagement = 10;

class PrivacySettingsTest : public posttest::PostScreenTest {
protected:
    // The privacy screen opened from the Me tab's settings rows.
    void openFromTheMeTab() {
        // The replies are in place before the screen is shown, since its loads start from there.
        // Four paths are answered, hence the wait for four requests.
        backend().on("GET", "/user/profile", MockReply::envelope({{"id", 7}, {"nickname", "夜行者"}}));
        for (const char* path : {"/user/stats", "/vip/status", "/user/balance"})
            backend().on("GET", path, MockReply::envelope(json::object()));
        show(std::make_shared<ProfileViewController>());
        waitFor([&] { return backend().requestCount() >= 4; }, "the Me tab's loads");
        settle();
        ui::View* entry = harness->findByText("隐私设置");
        ASSERT_TRUE(entry);
        harness->scrollTo(entry);
        ASSERT_TRUE(harness->tap(entry));
        harness->advance(0.6);
        ASSERT_TRUE(dynamic_cast<PrivacySettingsViewController*>(navigation->topViewController()));
    }
    void openAlone() { show(std::make_shared<PrivacySettingsViewController>()); }

    // Scrolls the row into view first so that the table has a cell for it, and leaves the table
    // there. The raw pointer belongs to the table's cell: use it before scrolling on, as that cell
    // may then show another row.
    ui::TableViewCell* cell(int index) {
        auto* table = harness->find<ui::TableView>();
        table->scrollToRow(rowPaths[index], ui::TableViewScrollPosition::None, false);
        harness->layout();
        return table->cellForRowAt(rowPaths[index]).get();
    }
    // Null when the row has no cell or its cell holds no switch.
    ui::Switch* switchOf(int index) {
        ui::TableViewCell* row = cell(index);
        return row ? harness->find<ui::Switch>([&](const ui::Switch& s) { return s.isDescendant(row); }) : nullptr;
    }
    // "1" on, "0" off, "-" no switch shown, row by row.
    std::string states() {
        std::string shown;
        // Visits the rows in order, so the table is left at its last row afterwards.
        for (int index = 0; index < static_cast<int>(std::size(rowPaths)); ++index) {
            ui::Switch* toggle = switchOf(index);
            shown += toggle ? (toggle->isOn() ? "1" : "0") : "-";
        }
        return shown;
    }
    void flip(int index) {
        // Clears an earlier toast, so that one seen after the tap comes from this flip.
        Toast::hide();
        harness->advance(0.5);
        ui::Switch* toggle = switchOf(index);
        ASSERT_TRUE(toggle);
        harness->tap(toggle);
    }
};

TEST_F(PrivacySettingsTest, OpensFromTheMeTabWithTheDefaultsInThreeSections) {
    openFromTheMeTab();
    EXPECT_EQ(navigation->topViewController()->title(), "隐私设置");
    for (const char* header : {"个人资料可见性", "互动设置", "安全与隐私"})
        EXPECT_TRUE(harness->findByText(header)) << header;
    // Row 0 is on, rows 1 to 3 are off, rows 4 to 9 are on, and row 10 has no switch.
    EXPECT_EQ(states(), "1000111111-");
    ui::TableViewCell* devices = cell(deviceManagement);
    ASSERT_TRUE(devices);
    EXPECT_EQ(devices->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_TRUE(harness->find([&](const ui::View& v) {
        return v.isDescendant(devices) && ScreenHarness::text(v) == std::optional<std::string>("查看 >");
    }));
    // One symbol for each entry of rowPaths, in the same order.
    const char* const icons[] = {
        "person.fill",      "phone.fill", "envelope.fill",     "location.fill", "message.fill",
        "bubble.left.fill", "at",         "person.badge.plus", "shield.fill",   "exclamationmark.shield.fill",
        "desktopcomputer"};
    for (int index = 0; index < static_cast<int>(std::size(icons)); ++index) {
        ui::TableViewCell* row = cell(index);
        EXPECT_TRUE(harness->find([&](const ui::View& v) {
            return v.isDescendant(row) && ScreenHarness::symbolName(v) == icons[index];
        })) << icons[index];
    }
    // The loops above left the table at its end; the picture is taken from the top.
    harness->find<ui::TableView>()->scrollToRow(rowPaths[0], ui::TableViewScrollPosition::Top, false);
    EXPECT_TRUE(harness->snapshot("privacy/settings.png"));
}

TEST_F(PrivacySettingsTest, EveryToggleConfirmsAndIsKeptOnTheDeviceWithoutARequest) {
    openAlone();
    // Drops what was counted while opening, so that the zero below speaks of the flips alone.
    backend().clearRequests();
    flip(1);
    EXPECT_TRUE(toastShows("设置已保存"));
    flip(1);
    EXPECT_TRUE(toastShows("设置已保存")) << "also when the switch goes back";
    flip(4);
    EXPECT_TRUE(toastShows("设置已保存"));
    // Row 1 was flipped twice and is off again; row 4 was flipped once, so only the fifth
    // character differs from the defaults.
    EXPECT_EQ(states(), "1000011111-");
    settle();
    EXPECT_EQ(backend().requestCount(), 0u);

    EXPECT_EQ(core::UserDefaults::standard().boolValue("privacy_allow_messages"), false);
    EXPECT_EQ(core::UserDefaults::standard().boolValue("privacy_phone_visible"), false) << "turned back";

    // A new controller carries nothing over from the first one, so the same string can only come
    // from what was stored.
    navigation->pushViewController(std::make_shared<PrivacySettingsViewController>(), false);
    harness->advance(0.6);
    EXPECT_EQ(states(), "1000011111-") << "reopening shows what the user chose";
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(PrivacySettingsTest, TappingRowsChangesNothingButDeviceManagementSaysSo) {
    openAlone();
    for (int index : {0, 5}) {
        ui::TableViewCell* row = cell(index);
        Toast::hide();
        harness->advance(0.5);
        // Taps a label within the row, not its switch: that must neither toggle the setting nor
        // raise a toast.
        harness->tap(harness->find<ui::Label>([&](const ui::Label& l) { return l.isDescendant(row); }));
        EXPECT_TRUE(harness->toastTexts().empty());
    }
    EXPECT_EQ(states(), "1000111111-");
    harness->tap(cell(deviceManagement));
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"设备管理"});
    // Still one controller on the stack: the row answers with a toast and opens no screen.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// A window too short for every row, so that cells are reused while scrolling.
class PrivacySettingsReuseTest : public PrivacySettingsTest {
protected:
    void SetUp() override {
        PrivacySettingsTest::SetUp();
        // Replaces the harness made by the base SetUp, which must run first. This happens before
        // any screen is shown, so the screen is laid out at the low height.
        harness = std::make_unique<ScreenHarness>(core::Size{390, 420});
    }
};

TEST_F(PrivacySettingsReuseTest, AReusedCellChangesTheRowItShowsAndStatesSurviveScrolling) {
    openAlone();
    // From 1000111111-, turning off the first and the tenth switch gives 0000111110-.
    flip(0);
    flip(9);
    EXPECT_EQ(states(), "0000111110-");
    // Back to the top: the cells of the last rows are reused for the first ones.
    flip(2);
    EXPECT_EQ(states(), "0010111110-");
    // Next to row 9, which is already off: a cell still tied to an earlier row would change the
    // wrong character here.
    flip(8);
    EXPECT_EQ(states(), "0010111100-");
}

TEST_F(PrivacySettingsTest, TheSettingsListOpensItToo) {
    show(std::make_shared<SettingsViewController>());
    ASSERT_TRUE(harness->tap("隐私设置"));
    harness->advance(0.6);
    ASSERT_TRUE(dynamic_cast<PrivacySettingsViewController*>(navigation->topViewController()));
}

} // namespace
