/*
 * Drives the notification settings screen against a mock back end and checks how ten switches map
 * to eight keys when settings are read, saved, refused or answered late. A test opens the screen
 * on a stubbed GET, flips rows by index, waits for a request or a toast, then compares the JSON
 * sent and a ten-character string of switch states. Gates hold replies back, which fixes the order
 * in which a read and a save answer. The device copy in UserDefaults is checked too, since failed
 * loads and failed saves involve it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Notification/NotificationSettingsViewController.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

constexpr const char* settingsPath = "/notification/settings";

// The rows in section and row order, by title.
const std::vector<std::string> rowTitles = {"系统公告", "账户安全", "订单物流", "活动提醒", "赛事直播",
                                            "礼包领取", "新粉丝",   "点赞评论", "私信消息", "@提及"};
// Runs parallel to rowTitles: a position here is the row number that flip takes and the place of
// that row's digit in states(). Index 5, for example, is {1, 2}, 礼包领取. A new row has to go into
// both lists at the same position, and every expected string grows with it.
const ui::IndexPath rowPaths[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {2, 3}};

class NotificationSettingsViewControllerTest : public posttest::PostScreenTest {
protected:
    // The GET is stubbed before the screen is shown. Waiting for the request first matters,
    // because a missing loading view alone could also mean that the load has not begun.
    void open(MockReply settings) {
        backend().on("GET", settingsPath, std::move(settings));
        show(std::make_shared<NotificationSettingsViewController>());
        waitForRequests("GET", settingsPath, 1);
        waitFor([&] { return !harness->find<LoadingView>(); }, "the settings");
    }
    // A row off screen may have no cell, so it is scrolled in and laid out before its cell is
    // looked up. The switch is then searched for among that cell's descendants, and the result is
    // null if there is none. The settings table must already be on screen.
    ui::Switch* switchOf(int index) {
        ui::TableView* table = harness->find<ui::TableView>();
        table->scrollToRow(rowPaths[index], ui::TableViewScrollPosition::None, false);
        harness->layout();
        auto cell = table->cellForRowAt(rowPaths[index]);
        return dynamic_cast<ui::Switch*>(harness->find(
            [&](const ui::View& v) { return v.isDescendant(cell.get()) && dynamic_cast<const ui::Switch*>(&v); }));
    }
    // "1" for a row that is on, "0" for one that is off, in row order.
    std::string states() {
        std::string shown;
        for (int index = 0; index < static_cast<int>(rowTitles.size()); ++index) {
            // Each lookup scrolls the table, so reading the states can move the list. A row
            // without a switch yields "?", which keeps the later digits in their places.
            ui::Switch* toggle = switchOf(index);
            shown += toggle ? (toggle->isOn() ? "1" : "0") : "?";
        }
        return shown;
    }
    // Flips the switch of row `index` with a tap; an earlier toast is gone first.
    void flip(int index) {
        // The same text can follow two saves in a row; without this, a wait could be met by the
        // toast of the previous one.
        Toast::hide();
        ui::Switch* toggle = switchOf(index);
        ASSERT_TRUE(toggle);
        harness->tap(toggle);
    }
    // Needs at least one PUT to have arrived, so callers wait for the request or its toast first.
    json lastSaved() { return backend().requests("PUT", settingsPath).back().json(); }
};

} // namespace

// Only the value 1 turns a switch on: 0, 2 and -1 all turn it off. A key absent from the reply
// leaves its switch on here, and an unknown key changes nothing.
TEST_F(NotificationSettingsViewControllerTest, ALoadTurnsOnlyOnesOnAndLeavesMissingKeysAsTheyWere) {
    open(MockReply::envelope({{"system_notification", 0},
                              {"auth_notification", 2},
                              {"reward_notification", 0},
                              {"live_notification", 1},
                              {"like_notification", -1},
                              {"unknown_notification", 0}}));
    EXPECT_EQ(navigation->topViewController()->title(), "消息通知");
    for (const char* header : {"系统通知", "活动通知", "社交通知"}) EXPECT_TRUE(harness->findByText(header)) << header;
    // 系统公告 0, 账户安全 2, the three reward rows 0, 赛事直播 1, 点赞评论 -1; the rest keep on.
    EXPECT_EQ(states(), "0000101011");
    const std::vector<std::string> icons = {"megaphone.fill", "shield.fill", "shippingbox.fill",  "gift.fill",
                                            "video.fill",     "bag.fill",    "person.badge.plus", "heart.fill",
                                            "envelope.fill",  "at"};
    for (int index = 0; index < static_cast<int>(icons.size()); ++index) {
        ui::TableView* table = harness->find<ui::TableView>();
        table->scrollToRow(rowPaths[index], ui::TableViewScrollPosition::None, false);
        harness->layout();
        auto cell = table->cellForRowAt(rowPaths[index]);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(harness->find([&](const ui::View& v) {
            return v.isDescendant(cell.get()) && ScreenHarness::symbolName(v) == icons[index];
        })) << rowTitles[index]
            << " shows its icon";
    }
    // The check is for the absence of a value: a stored false would fail it just as a stored true
    // would.
    EXPECT_FALSE(core::UserDefaults::standard().boolValue(NotificationSettingsViewController::localKey(0, 0)))
        << "a load writes no device copy";
    // The loop above has scrolled to the last row, so the picture depends on where that left the
    // table.
    EXPECT_TRUE(harness->snapshot("notification/settings.png"));
}

TEST_F(NotificationSettingsViewControllerTest, AFailedLoadTakesTheDeviceCopyWhereThereIsOne) {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    // Local keys are made from section and row: these two are 订单物流 (index 2) and @提及 (index 9).
    defaults.setBool(NotificationSettingsViewController::localKey(0, 2), false);
    defaults.setBool(NotificationSettingsViewController::localKey(2, 3), false);
    defaults.setString(NotificationSettingsViewController::localKey(1, 1), "maybe");
    open(MockReply::envelope(nullptr, 1001, "服务器开小差了"));
    // Indexes 2 and 9 are off from the device copy. Index 4 holds "maybe", which is no boolean,
    // and stays on. Rows 3 and 5 stay on although they share a back-end key with row 2, because
    // the device copy is kept per row.
    EXPECT_EQ(states(), "1101111110");
    EXPECT_FALSE(toastShows("服务器开小差了")) << "a failed load says nothing";
}

TEST_F(NotificationSettingsViewControllerTest, AfterAFailedLoadOnlyTheSwitchesChangedAreSent) {
    // The back end's switches were never read: the device's guesses must not overwrite them.
    open(MockReply::envelope(nullptr, 500, "服务器开小差了"));
    backend().on("PUT", settingsPath, MockReply::envelope(nullptr));
    flip(7);
    waitFor([&] { return toastShows("设置已保存"); }, "the save");
    // The comparison is with the whole object, so one extra key would fail it.
    EXPECT_EQ(lastSaved(), (json{{"like_notification", 0}}));
    // 订单物流 shares its key with two other rows: one key goes.
    flip(2);
    waitForRequests("PUT", settingsPath, 2);
    // The like change has been saved by now and is not sent a second time.
    EXPECT_EQ(lastSaved(), (json{{"reward_notification", 0}}));
    // "全部开启" is the user's word for every switch: all of them go.
    Toast::hide();
    ASSERT_TRUE(harness->tap("全部开启"));
    waitForRequests("PUT", settingsPath, 3);
    // Ten rows give eight keys, since rows 2, 3 and 5 use one between them.
    EXPECT_EQ(lastSaved().size(), 8u);
}

TEST_F(NotificationSettingsViewControllerTest, EverySwitchSendsTheWholeStateAndSharedKeysMoveTogether) {
    open(MockReply::envelope({{"like_notification", 1}}));
    backend().on("PUT", settingsPath, MockReply::envelope(nullptr));

    flip(7);
    waitFor([&] { return toastShows("设置已保存"); }, "the save");
    const json keys = {
        "system_notification", "auth_notification", "reward_notification",          "live_notification",
        "follow_notification", "like_notification", "private_message_notification", "mention_notification"};
    json saved = lastSaved();
    EXPECT_EQ(saved.size(), keys.size());
    // The fallback -1 is neither on nor off, so a key missing from the save fails the comparison.
    for (const auto& key : keys)
        EXPECT_EQ(saved.value(key.get<std::string>(), -1), key == "like_notification" ? 0 : 1) << key;

    // 订单物流 shares its key with 活动提醒 and 礼包领取: all three go off, and off is sent.
    flip(2);
    waitForRequests("PUT", settingsPath, 2);
    // Rows 2, 3 and 5 go to 0 with the shared key; row 7 is still 0 from the first flip.
    EXPECT_EQ(states(), "1100101011");
    EXPECT_EQ(lastSaved().value("reward_notification", -1), 0);
    // Any of the three rows can move the key: row 5 turns back on what row 2 turned off.
    flip(5);
    waitForRequests("PUT", settingsPath, 3);
    EXPECT_EQ(states(), "1111111011");
    EXPECT_EQ(lastSaved().value("reward_notification", -1), 1);
    EXPECT_FALSE(core::UserDefaults::standard().boolValue(NotificationSettingsViewController::localKey(0, 2)))
        << "a good save leaves the device copy alone";
}

TEST_F(NotificationSettingsViewControllerTest, AFailedSaveIsShownAndTheSwitchesShowWhatTheBackEndHolds) {
    open(MockReply::envelope({{"follow_notification", 0}}));
    // Builds the same kind of string as states(), but from the device copy; "?" marks a row with
    // nothing stored.
    const auto stored = [] {
        const core::UserDefaults& defaults = core::UserDefaults::standard();
        std::string values;
        for (const ui::IndexPath& path : rowPaths) {
            auto value = defaults.boolValue(NotificationSettingsViewController::localKey(path.section, path.row));
            values += value ? (*value ? "1" : "0") : "?";
        }
        return values;
    };
    // The replies are used in order: the first save is refused, the second taken, the third
    // refused.
    backend().on("PUT", settingsPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 1001, "服务器开小差了"),
                                        MockReply::envelope(nullptr),
                                        MockReply::envelope(nullptr, 1001, "服务器开小差了")});
    struct Step {
        int row;
        const char* toast;
        const char* shown;
    };
    // The start is "1111110111", with only 新粉丝 off. Refusing row 0 restores that string, saving
    // row 1 gives "1011110111", and refusing row 4 restores this newer state, not the one first
    // loaded.
    const Step steps[] = {
        {0, "设置保存失败: 服务器开小差了", "1111110111"},
        {1, "设置已保存", "1011110111"},
        {4, "设置保存失败: 服务器开小差了", "1011110111"},
    };
    for (std::size_t index = 0; index < std::size(steps); ++index) {
        const Step& step = steps[index];
        SCOPED_TRACE(step.toast);
        flip(step.row);
        waitForRequests("PUT", settingsPath, index + 1);
        waitFor([&] { return toastShows(step.toast); }, "the save's outcome");
        EXPECT_EQ(states(), step.shown);
    }
    EXPECT_FALSE(toastShows("设置已保存")) << "a failure is not reported as saved";
    // Row 1's saved 0 is in the copy, while the refused flips of rows 0 and 4 are not.
    EXPECT_EQ(stored(), "1011110111") << "the device copy is what the back end holds";
}

TEST_F(NotificationSettingsViewControllerTest, OneSaveIsOutAtATimeAndTheLastStateGoesAfterIt) {
    open(MockReply::envelope(json::object()));
    // The first save stays unanswered until this gate opens.
    auto firstSave = std::make_shared<testsupport::MockGate>();
    backend().on(
        "PUT", settingsPath,
        std::vector<MockReply>{MockReply::envelope(nullptr).heldUntil(firstSave), MockReply::envelope(nullptr)});
    flip(0);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Row 1 goes off and on again, so of these three taps only row 6 leaves a net change.
    flip(1);
    flip(6);
    flip(1);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("PUT", settingsPath).size(), 1u) << "nothing else goes out while a save is out";
    EXPECT_FALSE(toastShows("设置已保存"));

    firstSave->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    const auto sent = backend().requests("PUT", settingsPath);
    ASSERT_EQ(sent.size(), 2u) << "the three changes went out as one";
    EXPECT_EQ(sent[0].json().value("system_notification", -1), 0);
    EXPECT_EQ(sent[0].json().value("follow_notification", -1), 1);
    // The second save carries the state at the time it is sent: row 0 off, row 1 back on, row 6
    // off.
    EXPECT_EQ(sent[1].json().value("system_notification", -1), 0);
    EXPECT_EQ(sent[1].json().value("auth_notification", -1), 1);
    EXPECT_EQ(sent[1].json().value("follow_notification", -1), 0);
    EXPECT_TRUE(toastShows("设置已保存"));
    EXPECT_EQ(states(), "0111110111");
}

// Shown again, the switches are read again quietly; a read that answers after the user flipped a
// switch (before or after its save answered) does not turn it back.
TEST_F(NotificationSettingsViewControllerTest, AReadOlderThanAChangeDoesNotTurnItBack) {
    struct Case {
        const char* name;
        bool readAnswersFirst;
    };
    for (const Case& c :
         {Case{"the read answers while the save is out", true}, Case{"the read answers after the save", false}}) {
        SCOPED_TRACE(c.name);
        open(MockReply::envelope(json::object()));
        ASSERT_EQ(states(), "1111111111");
        auto read = std::make_shared<testsupport::MockGate>();
        auto saved = std::make_shared<testsupport::MockGate>();
        backend().on("GET", settingsPath, MockReply::envelope(json::object()).heldUntil(read));
        backend().on("PUT", settingsPath, MockReply::envelope(nullptr).heldUntil(saved));
        // Covering the settings with an empty screen and popping it makes them appear again, which
        // starts the second read.
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
        // One held reply is the read; the second, awaited after the flip, is the save. Both are
        // therefore out before either gate opens.
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        EXPECT_FALSE(harness->find<LoadingView>()) << "read again quietly";
        flip(0);
        ASSERT_TRUE(backend().waitForHeldReplies(2));
        // The list order is the order of answers, and each answer is handled in full before the
        // next gate opens.
        for (const auto& gate : c.readAnswersFirst ? std::vector{read, saved} : std::vector{saved, read}) {
            gate->open();
            ASSERT_TRUE(harness->waitUntilQuiet());
        }
        EXPECT_EQ(states(), "0111111111");
        EXPECT_TRUE(toastShows("设置已保存"));
        // Otherwise the requests of the first case would still count when open waits for a GET in
        // the second.
        backend().clearRequests();
    }
}

TEST_F(NotificationSettingsViewControllerTest, TurningEverythingOnSavesItAndSaysSoOnceSaved) {
    // Starts at "0100101110": the reward key alone turns off rows 2, 3 and 5.
    open(MockReply::envelope({{"system_notification", 0}, {"reward_notification", 0}, {"mention_notification", 0}}));
    auto save = std::make_shared<testsupport::MockGate>();
    backend().on("PUT", settingsPath, MockReply::envelope(nullptr).heldUntil(save));
    ASSERT_TRUE(harness->tap("全部开启"));
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // The switches move at once, while the save is still held; only the message waits for the
    // answer.
    EXPECT_EQ(states(), "1111111111");
    EXPECT_TRUE(harness->toastTexts().empty()) << "nothing is said before the back end took it";
    json saved = lastSaved();
    EXPECT_EQ(saved.size(), 8u);
    for (const auto& [key, value] : saved.items()) EXPECT_EQ(value, 1) << key;
    save->open();
    waitFor([&] { return toastShows("已开启全部通知"); }, "the save");

    // Refused, it is not said to be on, and the switches go back.
    open(MockReply::envelope({{"system_notification", 0}}));
    backend().on("PUT", settingsPath, MockReply::envelope(nullptr, 1001, "服务器开小差了"));
    // Clears the success toast of the first half, which would otherwise fail the check that it
    // does not show.
    Toast::hide();
    ASSERT_TRUE(harness->tap("全部开启"));
    waitFor([&] { return toastShows("设置保存失败"); }, "the refusal");
    EXPECT_FALSE(toastShows("已开启全部通知"));
    // Only 系统公告 was off before the tap, so only it goes back.
    EXPECT_EQ(states(), "0111111111");
}
