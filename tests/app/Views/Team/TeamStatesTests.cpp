#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "TeamScreenTest.h"
#include "Views/Team/CreateTeamViewController.h"
#include "Views/Team/TeamHallViewController.h"
#include "Views/Team/TeamManagementViewController.h"
#include "platform/core/Text.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/system/Appearance.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/StateSnapshots.h"
#include "support/TeamSamples.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// A name as long as a user may give one (40 characters) and a figure of ten digits.
const std::string longTitle = "周末王者荣耀五排上分车队招募稳定打野辅助各一名要求钻石以上段位会沟通不挂机准时到";
const std::string longPlayer = "星辰大海电子竞技俱乐部王者荣耀分部第一精英战队暨全国联赛卫冕冠军梦之队青训营一队";
constexpr int64_t bigFigure = 1234567890;

// The team-up screens in the states users meet: nothing to list, the network down, names and
// figures longer than the samples', and forms with the keyboard up. Every picture goes under
// states/team/ and passes the layout check.
class TeamStatesTest : public TeamScreenTest {
protected:
    void TearDown() override {
        harness->window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Unspecified);
        TeamScreenTest::TearDown();
    }
    // Draws the screen as it is now; with `light`, a second time in the light appearance.
    void picture(const std::string& name, bool light = false) {
        EXPECT_TRUE(testsupport::snapshotState(*harness, "team/" + name, light)) << name;
    }
    // A read whose route answers MockReply::drop() has failed for good once `failureShown` holds;
    // then the failure's toast has come in.
    void networkDown(const std::function<bool()>& failureShown) {
        ASSERT_TRUE(testsupport::waitThroughRetries(*harness, failureShown)) << "the failure never showed";
        harness->advance(0.3);
    }
    // The long names have come.
    void showsLongTexts() {
        // The clock moves on while nothing is on its way: a read sent just after the network came
        // back may wait on the road's pause first.
        EXPECT_TRUE(testsupport::waitThroughRetries(*harness, [this] {
            return harness->findContainingText(longPlayer);
        })) << "the long names never came";
    }
    // The placeholder of a failed load offers to load again.
    bool retryShows() const { return buttonTitled("重试") != nullptr; }
    // The focused input lies wholly above the keyboard, where the user sees what they type.
    void expectAboveTheKeyboard(const ui::View& input) {
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        EXPECT_LE(ScreenHarness::frameInWindow(input).maxY(), ui::Keyboard::shared().frame().minY() + 0.5)
            << "the field typed into is under the keyboard";
    }
};

TEST_F(TeamStatesTest, TheLongSamplesAreFortyCharactersLong) {
    EXPECT_EQ(core::Text::graphemeCount(longTitle), 40u);
    EXPECT_EQ(core::Text::graphemeCount(longPlayer), 40u);
}

// ---- Team-up hall --------------------------------------------------------------------------------

TEST_F(TeamStatesTest, Hall) {
    auto open = [this](MockReply reply) {
        backend().on("GET", "/team/list", std::move(reply));
        showInTab(std::make_shared<TeamHallViewController>());
    };
    {
        SCOPED_TRACE("empty");
        open(MockReply::json(json::array()));
        waitForRequests("GET", "/team/list", 1);
        picture("hall-empty");
    }
    {
        SCOPED_TRACE("network down");
        open(MockReply::drop());
        networkDown([this] { return retryShows(); });
        picture("hall-offline");
    }
    {
        SCOPED_TRACE("long");
        json post = testsupport::team::post(1);
        post["title"] = longTitle;
        post["content"] = longTitle + "。" + longPlayer + "。" + longTitle;
        post["user_name"] = longPlayer;
        post["game_name"] = "王者荣耀";
        post["current_members"] = bigFigure;
        post["max_members"] = bigFigure;
        post["like_count"] = bigFigure;
        json second = testsupport::team::post(2);
        second["title"] = "今晚八点和平精英四排";
        second["user_name"] = "夜行者";
        second["game_name"] = "和平精英";
        open(MockReply::json(json::array({post, second})));
        showsLongTexts();
        picture("hall-long", true);
    }
}

// ---- Composer ------------------------------------------------------------------------------------

TEST_F(TeamStatesTest, ComposerWithTheKeyboardUp) {
    showInTab(std::make_shared<ui::ViewController>());
    navigation->pushViewController(std::make_shared<CreateTeamViewController>(), false);
    harness->advance(0.5);
    struct Field {
        const char* id;
        std::string text;
        const char* picture;
    };
    const Field fields[] = {
        {"createTeam.title", longTitle, "composer-keyboard-title"},
        {"createTeam.description", longTitle + "。" + longPlayer, "composer-keyboard-description"},
        {"createTeam.customCount", "15", "composer-keyboard-count"},
        {"createTeam.rank", "钻石及以上，" + longPlayer, "composer-keyboard-rank"},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.id);
        // Each field is tapped where it shows with the keyboard down, which its tap brings up.
        harness->window().endEditing(true);
        harness->advance(0.3);
        ui::View* input = byId(field.id);
        ASSERT_TRUE(input);
        ASSERT_TRUE(harness->scrollTo(input));
        ASSERT_TRUE(harness->typeText(input, field.text));
        harness->advance(0.3);
        expectAboveTheKeyboard(*input);
        picture(field.picture);
    }
}

// ---- Members and invitations ---------------------------------------------------------------------

TEST_F(TeamStatesTest, MembersAndInvitations) {
    constexpr const char* membersPath = "/team/9/members";
    auto open = [this, membersPath](MockReply reply) {
        backend().on("GET", membersPath, std::move(reply));
        showInTab(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<TeamManagementViewController>(9), false);
        harness->advance(0.1);
    };
    {
        SCOPED_TRACE("empty");
        open(MockReply::json({{"members", json::array()}, {"invitations", json::array()}}));
        waitForRequests("GET", membersPath, 1);
        picture("members-empty");
    }
    {
        SCOPED_TRACE("network down");
        open(MockReply::drop());
        networkDown([this] { return retryShows(); });
        picture("members-offline");
    }
    {
        SCOPED_TRACE("long");
        const json lists = {
            {"members",
             json::array(
                 {{{"user_id", 1}, {"username", longPlayer}, {"role", "captain"}, {"joined_at", "2025-06-01 20:00:00"}},
                  {{"user_id", 2},
                   {"username", "星辰大海"},
                   {"role", "member"},
                   {"joined_at", "2025-06-02 21:30:00"}}})},
            {"invitations", json::array({{{"id", 3}, {"username", longPlayer}, {"status", "pending"}}})}};
        open(MockReply::json(lists));
        showsLongTexts();
        picture("members-long", true);
    }
    {
        SCOPED_TRACE("keyboard up");
        ASSERT_TRUE(harness->tap("邀请成员"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->fillAlertTextField(0, std::to_string(bigFigure)));
        harness->advance(0.5);
        picture("members-keyboard");
        ASSERT_TRUE(harness->chooseAlertAction("取消"));
    }
}

} // namespace
