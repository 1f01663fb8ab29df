/*
 * Checks the screen that lists a team's members and invitations: how a reply is read, how
 * invitations and removals are sent, and when the list is read again. The screen for team 9 is
 * pushed over a blank one, and its reads of membersPath are counted from the first load, so the
 * count tells whether an action led to a reload. Invitations go through an alert and removals
 * through a swipe with a confirmation. Where a test needs successive answers on one route, it
 * registers them as a vector, and a MockGate delays the one that must come late. Before checking
 * that something did not happen, tests let the screen settle.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TeamScreenTest.h"
#include "Views/Common/Toast.h"
#include "Views/Team/TeamManagementData.h"
#include "Views/Team/TeamManagementViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TableView.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

// The 9 has to agree with the id given to the controller and with the invite and removal paths
// written out in the tests.
constexpr const char* membersPath = "/team/9/members";

json listed(int64_t userId, const std::string& name, const std::string& role) {
    return {{"user_id", userId}, {"username", name}, {"role", role}, {"joined_at", "2025-06-01 20:00:00"}};
}

// The base list of five rows: members at 0 to 2, invitations at 3 and 4, and the tests address
// rows by these positions. The third member spells its keys userId and joinedAt, so both spellings
// have to be read. The second invitation has a status the screen does not know.
json threeAndTwo() {
    return {{"members",
             json::array({listed(10001, "夜行者", "captain"),
                          listed(10002, "星辰大海", "vice_captain"),
                          {{"userId", 10003}, {"username", "枪神小白"}, {"role", "member"}, {"joinedAt", "昨天"}}})},
            {"invitations", json::array({{{"id", 1}, {"username", "喵喵拳"}, {"status", "pending"}},
                                         {{"id", 2}, {"username", "风之旅人"}, {"status", "whatever"}}})}};
}

// The list pushed on a tab's stack, as whoever constructs it would push it.
class TeamManagementTest : public TeamScreenTest {
protected:
    // Registers the reply before the push, since the screen loads when it appears. It takes a
    // single reply; tests that need a sequence register it and push the screen themselves.
    void open(MockReply reply) {
        backend().on("GET", membersPath, std::move(reply));
        showInTab(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<TeamManagementViewController>(9), false);
        harness->advance(0.1);
        waitForRequests("GET", membersPath, 1);
    }
    ui::TableView& table() const { return harness->require<ui::TableView>(); }
    std::size_t loads() { return backend().requests("GET", membersPath).size(); }
    // Types `text` into the invite alert and sends it.
    void inviteWith(const std::string& text) {
        // A failed ASSERT in here ends only this helper, and the test that called it carries on.
        ASSERT_TRUE(harness->tap("邀请成员"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->alert());
        EXPECT_EQ(harness->alert()->message(), "输入用户 ID");
        // An empty text leaves the field as the alert opened it, with whatever it already offers;
        // it does not clear it.
        if (!text.empty()) {
            ASSERT_TRUE(harness->fillAlertTextField(0, text));
            harness->advance(0.5); // the keyboard settles
        }
        ASSERT_TRUE(harness->chooseAlertAction("邀请"));
        // Leaves time for a request to go out and its answer to come, so that a caller can check
        // right away that nothing was sent.
        settle();
    }
};

TEST_F(TeamManagementTest, MembersComeFirstThenInvitations) {
    open(MockReply::envelope(threeAndTwo()));
    EXPECT_EQ(navigation->topViewController()->title(), "战队管理");
    ASSERT_EQ(table().numberOfRows(0), 5);
    // Both invitations read "邀请中" although their statuses differ, and the joining time is shown as
    // it came, be it a full date or "昨天".
    const std::vector<std::string> rows[] = {{"夜行者", "队长 · 加入于 2025-06-01 20:00:00"},
                                             {"星辰大海", "副队长 · 加入于 2025-06-01 20:00:00"},
                                             {"枪神小白", "队员 · 加入于 昨天"},
                                             {"喵喵拳", "邀请中"},
                                             {"风之旅人", "邀请中"}};
    for (int row = 0; row < 5; ++row) EXPECT_EQ(rowTexts(table(), row), rows[row]) << row;
    auto invitation = table().cellForRowAt({0, 3});
    ASSERT_TRUE(invitation && invitation->detailTextLabel());
    // The system orange on the dark background; a deeper one on the light, where it reads.
    EXPECT_EQ(invitation->detailTextLabel()->textColor().resolved(ui::UserInterfaceStyle::Dark),
              ui::Color::systemOrange().resolved(ui::UserInterfaceStyle::Dark));
    EXPECT_TRUE(harness->snapshot("team/team-members.png"));
}

// The three roles read as words; a role the screen does not know is shown as it came.
TEST_F(TeamManagementTest, RolesReadAsWords) {
    struct Case {
        const char* role;
        const char* text;
    };
    // The comparison is exact: "Captain" with a capital is not the known role and stays as it is,
    // and so does an empty role.
    const Case cases[] = {{"captain", "队长"},    {"vice_captain", "副队长"}, {"member", "队员"},
                          {"Captain", "Captain"}, {"教练", "教练"},           {"", ""}};
    for (const Case& c : cases) {
        TeamManagement::ManageMember member;
        member.role = c.role;
        EXPECT_EQ(member.roleText(), c.text) << "'" << c.role << "'";
    }
}

TEST_F(TeamManagementTest, AnUnreadableReplyChangesNothing) {
    // Only one of the three members loses its role, yet the whole reply counts as unreadable; no
    // shorter list is shown in its place.
    json withoutRole = threeAndTwo();
    withoutRole["members"][1].erase("role");
    open(MockReply::json(threeAndTwo()));
    // Replaces the answer once the first list is in. The accepted invitation then causes the
    // reload that receives the unreadable reply.
    backend().on("GET", membersPath, MockReply::json(withoutRole));
    backend().on("POST", "/team/9/invite", MockReply::envelope(true));
    inviteWith("10005");
    waitForRequests("GET", membersPath, 2);
    EXPECT_EQ(table().numberOfRows(0), 5) << "the list keeps what it held";

    auto read = [](const json& reply) {
        return decodeJson<TeamManagement::TeamManagementData>(reply.dump(), TeamManagement::readTeamManagementData);
    };
    EXPECT_FALSE(read(withoutRole));
    // A missing invitations key is refused, while two lists that are present but empty are a valid
    // reply. An absent list is thus not taken for an empty one.
    EXPECT_FALSE(read(json{{"members", json::array()}}));
    auto empty = read(json{{"members", json::array()}, {"invitations", json::array()}});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->members.empty());
}

TEST_F(TeamManagementTest, OnlyAWholeDecimalIdIsInvitedAndOnlyAYesIsSent) {
    struct Case {
        const char* typed;
        std::optional<int64_t> sent;
    };
    // The whole text must be one number with at most one sign. Leading zeros are fine, so "007"
    // gives 7, but spaces are not trimmed. The largest 64-bit value passes, and one more gives no
    // id instead of wrapping round.
    const Case cases[] = {
        {"007", 7},
        {"-5", -5},
        {"+12", 12},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"+-5", std::nullopt},
        {"-", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TeamManagementViewController::parseUserId(c.typed), c.sent) << "'" << c.typed << "'";

    open(MockReply::json(threeAndTwo()));
    // The first invitation sent is answered with false, the second with a bare true outside an
    // envelope. The HTTP exchange succeeds in both cases, so the difference has to come from the
    // answer's value.
    backend().on("POST", "/team/9/invite", std::vector<MockReply>{MockReply::envelope(false), MockReply::json(true)});
    inviteWith("1.5");
    inviteWith("");
    EXPECT_TRUE(backend().requests("POST", "/team/9/invite").empty());

    inviteWith("007");
    waitForRequests("POST", "/team/9/invite", 1);
    EXPECT_TRUE(waitForToast("邀请失败")) << "a no is a refused invitation";
    EXPECT_FALSE(toastShows("邀请已发送"));
    EXPECT_EQ(loads(), 1u);
    // Removes the refusal's toast before the next invitation, so that what shows afterwards
    // belongs to that one.
    Toast::hide();

    inviteWith("-5");
    EXPECT_TRUE(waitForToast("邀请已发送"));
    waitForRequests("GET", membersPath, 2);
    const auto invites = backend().requests("POST", "/team/9/invite");
    ASSERT_EQ(invites.size(), 2u);
    // The body carries the parsed number: 7 for the typed "007". A negative id is sent too, as
    // parsing checks the form and not whether such a user can exist.
    EXPECT_EQ(invites[0].json(), (json{{"user_id", 7}}));
    EXPECT_EQ(invites[1].json(), (json{{"user_id", -5}}));
}

TEST_F(TeamManagementTest, AFailedInvitationShowsItsError) {
    open(MockReply::json(threeAndTwo()));
    // An error brings its own message, which becomes the toast. An answer of false has none, so it
    // gets the fixed "邀请失败" instead.
    backend().on("POST", "/team/9/invite", MockReply::envelope(nullptr, 404, "用户不存在"));
    inviteWith("10086");
    waitForRequests("POST", "/team/9/invite", 1);
    EXPECT_TRUE(waitForToast("用户不存在"));
    EXPECT_EQ(loads(), 1u) << "nothing to reload";
}

TEST_F(TeamManagementTest, AMemberSwipesToRemovalAfterAConfirmation) {
    open(MockReply::json(threeAndTwo()));
    backend().on("DELETE", "/team/9/members/{id}", MockReply::envelope(true));
    ASSERT_TRUE(harness->swipe(table(), {0, 0}, "移除"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(harness->alert()->title(), "移除成员");
    EXPECT_EQ(harness->alert()->message(), "确定移除该成员？");
    ASSERT_TRUE(harness->chooseAlertAction("取消"));
    settle();
    // The route's pattern accepts any id, so the concrete path matters: row 0 is the member 10001.
    EXPECT_TRUE(backend().requests("DELETE", "/team/9/members/10001").empty());

    ASSERT_TRUE(harness->swipe(table(), {0, 0}, "移除"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("移除"));
    waitForRequests("DELETE", "/team/9/members/10001", 1);
    waitForRequests("GET", membersPath, 2);
    EXPECT_TRUE(harness->toastTexts().empty()) << "a removal shows itself by the reload alone";

    // Row 3 is an invitation whether the reload has come or not: with all three members listed it
    // is the first one, with one member gone the second.
    EXPECT_FALSE(table().revealSwipeActions({0, 3})) << "an invitation offers no action";
}

// A removal the back end refuses, answers no to, or cannot be reached for says so, and the member
// stays listed; nothing reloads.
TEST_F(TeamManagementTest, ARemovalThatDidNotHappenSaysSo) {
    open(MockReply::json(threeAndTwo()));
    struct Case {
        const char* name;
        MockReply reply;
        const char* toast;
    };
    // The error's own message is shown where there is one; a plain false falls back to the fixed
    // text.
    const Case cases[] = {
        {"refused", MockReply::envelope(nullptr, 400, "队长不能移除自己，请先转让队长"),
         "队长不能移除自己，请先转让队长"},
        {"answered no", MockReply::envelope(false), "移除失败"},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Toast::hide();
        backend().on("DELETE", "/team/9/members/{id}", c.reply);
        ASSERT_TRUE(harness->swipe(table(), {0, 0}, "移除"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->chooseAlertAction("移除"));
        waitForRequests("DELETE", "/team/9/members/10001", ++sent);
        EXPECT_TRUE(waitForToast(c.toast));
        // The next case depends on this as well, since it swipes row 0 again and expects the same
        // member id in the path.
        EXPECT_EQ(rowTexts(table(), 0).front(), "夜行者") << "the member is still listed";
    }
    settle();
    EXPECT_EQ(loads(), 1u) << "nothing was removed, nothing reloads";
}

// Two reloads cross (after an invitation and after a removal): the later one's list stays.
TEST_F(TeamManagementTest, TheLatestReloadWins) {
    // One member fewer and one invitation more make 2 + 3 rows, the same five as the old 3 + 2.
    // The count cannot tell the lists apart, so the texts do: row 2 is 喵喵拳 in the new list and
    // 枪神小白 in the old one.
    json afterBoth = threeAndTwo();
    afterBoth["members"].erase(2);
    afterBoth["invitations"].push_back({{"id", 3}, {"username", "新来的"}, {"status", "pending"}});
    auto firstReload = std::make_shared<testsupport::MockGate>();
    // Answers in the order of the requests: the first load, the reload after the invitation, which
    // is held, and the reload after the removal, which comes at once and overtakes it.
    backend().on("GET", membersPath,
                 std::vector<MockReply>{MockReply::json(threeAndTwo()),
                                        MockReply(MockReply::json(threeAndTwo())).heldUntil(firstReload),
                                        MockReply::json(afterBoth)});
    showInTab(std::make_shared<ui::ViewController>());
    navigation->pushViewController(std::make_shared<TeamManagementViewController>(9), false);
    harness->advance(0.1);
    waitForRequests("GET", membersPath, 1);
    backend().on("POST", "/team/9/invite", MockReply::envelope(true));
    backend().on("DELETE", "/team/9/members/{id}", MockReply::envelope(true));
    inviteWith("10086");
    waitForRequests("GET", membersPath, 2);
    ASSERT_TRUE(harness->swipe(table(), {0, 2}, "移除"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("移除"));
    waitForRequests("GET", membersPath, 3);
    EXPECT_EQ(table().numberOfRows(0), 5);
    EXPECT_EQ(rowTexts(table(), 4), (std::vector<std::string>{"新来的", "邀请中"}));
    firstReload->open();
    // The late reply must really have arrived before the list is checked again; otherwise the new
    // rows would still be there simply because nothing had come yet.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_EQ(table().numberOfRows(0), 5) << "the overtaken reload that comes late is dropped";
    EXPECT_EQ(rowTexts(table(), 2), (std::vector<std::string>{"喵喵拳", "邀请中"}));
}

// An id that is none says so, and what was typed, there or for an invitation that did not go
// through, is in the field the next time; an invitation sent leaves it empty.
TEST_F(TeamManagementTest, WhatWasTypedForAnInvitationNotSentIsOfferedAgain) {
    open(MockReply::json(threeAndTwo()));
    backend().on("POST", "/team/9/invite",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 404, "用户不存在"), MockReply::envelope(true)});
    // The third character is the letter O and not a zero, so the text looks like an id but does
    // not parse.
    inviteWith("10O86");
    EXPECT_TRUE(waitForToast("请输入正确的用户 ID"));
    EXPECT_TRUE(backend().requests("POST", "/team/9/invite").empty());
    Toast::hide();

    // The alert shown, and the keyboard it brings up settled.
    const auto typedNextTime = [&] {
        // EXPECT instead of ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The check for a missing alert below is therefore needed. The alert stays open,
        // and the caller goes on with it.
        EXPECT_TRUE(harness->tap("邀请成员"));
        harness->advance(1.0);
        EXPECT_TRUE(harness->alert());
        const std::string typed = harness->alert() ? harness->alert()->textFields().at(0)->text() : "";
        return typed;
    };
    EXPECT_EQ(typedNextTime(), "10O86");
    ASSERT_TRUE(harness->fillAlertTextField(0, "10086"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("邀请"));
    EXPECT_TRUE(waitForToast("用户不存在"));
    Toast::hide();

    EXPECT_EQ(typedNextTime(), "10086") << "a failed invitation keeps what was typed";
    // Sent without typing anything, so the request for 10086 shows that the text offered again is
    // really the field's content.
    ASSERT_TRUE(harness->chooseAlertAction("邀请"));
    EXPECT_TRUE(waitForToast("邀请已发送"));
    EXPECT_EQ(backend().requests("POST", "/team/9/invite").back().json(), (json{{"user_id", 10086}}));
    Toast::hide();
    EXPECT_EQ(typedNextTime(), "");
}

// A removal the server took takes the member's row away at once, before the list is read again;
// shown again, the list is read again quietly, and a failure then keeps it without a word.
TEST_F(TeamManagementTest, ARemovalShowsAtOnceAndShownAgainTheListIsReadAgain) {
    json afterRemoval = threeAndTwo();
    afterRemoval["members"].erase(0);
    // With the reload held, the drop from 5 rows to 4 can only come from the screen removing the
    // row itself.
    auto reload = std::make_shared<testsupport::MockGate>();
    backend().on("GET", membersPath,
                 std::vector<MockReply>{MockReply::json(threeAndTwo()), MockReply::json(afterRemoval).heldUntil(reload),
                                        MockReply::envelope(nullptr, 500, "服务器开小差")});
    showInTab(std::make_shared<ui::ViewController>());
    navigation->pushViewController(std::make_shared<TeamManagementViewController>(9), false);
    harness->advance(0.1);
    waitForRequests("GET", membersPath, 1);
    backend().on("DELETE", "/team/9/members/{id}", MockReply::envelope(true));
    ASSERT_TRUE(harness->swipe(table(), {0, 0}, "移除"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("移除"));
    ASSERT_TRUE(harness->waitUntil([&] { return table().numberOfRows(0) == 4; })) << "the row goes at once";
    EXPECT_EQ(rowTexts(table(), 0).front(), "星辰大海");
    // Makes sure that the reload has been sent and is waiting at the gate before the gate is
    // opened.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    reload->open();
    settle();
    EXPECT_EQ(table().numberOfRows(0), 4);

    // Covering the list with a blank screen and going back makes it appear again, which triggers
    // the third read, the one answered with an error.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", membersPath, 3);
    settle();
    EXPECT_EQ(table().numberOfRows(0), 4) << "a failed read keeps the list";
    EXPECT_TRUE(harness->toastTexts().empty());
    // The retry button goes with a load that failed with nothing to show. Here the four rows stay,
    // so neither the button nor a toast may appear.
    EXPECT_FALSE(harness->shows("重试"));
}

} // namespace
