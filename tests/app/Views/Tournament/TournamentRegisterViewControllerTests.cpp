/*
 * Walks through the sign-up screen for a tournament by moving the harness's clock, since the
 * screen works from timed steps and sends no request. After opening, the tournament appears at one
 * second and an existing registration at one and a half; withdrawing and submitting take a second
 * each, and the screen closes two seconds after a submission. The amounts passed to advance()
 * follow these steps, so a changed delay in the screen means changed numbers here. The last two
 * tests call the registration rules and the avatar row directly, without the screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "EsportsScreenTest.h"
#include "Models/TournamentModels.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Tournament/MemberAvatars.h"
#include "Views/Tournament/RegistrationStatus.h"
#include "Views/Tournament/TournamentRegisterViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/StackView.h"

namespace {

using testsupport::ScreenHarness;

// Opens the sign-up and finds its parts. There are no replies to prepare, so a test goes straight
// from open() to moving the clock.
class TournamentRegisterTest : public EsportsScreenTest {
protected:
    void open() { push(std::make_shared<TournamentRegisterViewController>(7)); }
    // Found by font size and height because its title changes between "确认报名", "提交中..." and
    // "报名审核中". The height comes from layout, so the screen must have been laid out, and the result
    // is dereferenced, so the button must be there.
    ui::Button& submitButton() const {
        return *harness->find<ui::Button>([](const ui::Button& button) {
            return button.titleLabel().font().pointSize() == 16 && button.frame().height() == 56;
        });
    }
    // The name field while it shows.
    ui::TextField* nameField() const { return harness->find<ui::TextField>(); }
    bool statusCardShows() const { return labelShowing("我的报名信息") != nullptr; }
    bool formShows() const { return nameField() && labelShowing("报名信息"); }
    // The layout comes first because submitButton() recognises the button by its laid-out height.
    void expectSubmit(bool enabled, const ui::Color& fill, const std::string& title) {
        harness->layout();
        EXPECT_EQ(ScreenHarness::isEnabled(submitButton()), enabled);
        EXPECT_EQ(submitButton().backgroundColor(), fill);
        EXPECT_EQ(submitButton().currentTitle(), title);
    }
    // Types a letter to begin editing and then replaces the whole text. That way an empty name,
    // which cannot be typed, still reaches the field as an edit.
    void typeName(const std::string& name) {
        ASSERT_TRUE(nameField());
        ASSERT_TRUE(harness->typeText(nameField(), "x"));
        harness->replaceText(name);
        harness->layout();
    }
    // Withdraws the registration found on opening.
    void withdraw() {
        // Needs a registration on show, so at least one and a half seconds must have passed since
        // opening. The half second lets the alert appear, and the full second is the time the
        // withdrawal takes.
        ASSERT_TRUE(harness->tap("取消报名"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->chooseAlertAction("确定"));
        harness->advance(1.0);
        harness->layout();
    }
};

TEST_F(TournamentRegisterTest, FromOpeningToASubmittedRegistration) {
    open();
    EXPECT_EQ(navigation->topViewController()->title(), "赛事报名");
    EXPECT_TRUE(harness->find<LoadingView>());
    EXPECT_FALSE(statusCardShows());
    EXPECT_TRUE(formShows());
    EXPECT_TRUE(labelShowing("点击添加队友"));
    EXPECT_TRUE(labelShowing("0人"));
    // Until the tournament has loaded the button is disabled but still has the fill of an active
    // one; the muted fill comes with the load, as the check after the first second shows.
    expectSubmit(false, AppColors::primaryDark(), "确认报名");

    harness->advance(1.0);
    EXPECT_FALSE(harness->find<LoadingView>());
    for (const char* line : {"KPL春季赛", "游戏: 王者荣耀", "奖金池: 5000000", "主办方: 官方赛事组"})
        EXPECT_TRUE(labelShowing(line)) << line;
    expectSubmit(false, AppColors::surfaceVariant(), "确认报名");
    // A valid name typed before the button's next refresh leaves it as it was.
    typeName("夜行者");
    expectSubmit(false, AppColors::surfaceVariant(), "确认报名");

    // One and a half seconds after opening, the registration is found: its card takes the place of
    // the form, and the button reports the review in progress.
    harness->advance(0.5);
    EXPECT_TRUE(statusCardShows());
    EXPECT_FALSE(formShows());
    for (const char* line : {"队伍名称: 星辰战队", "队员数量: 3人", "取消报名", "待审核"})
        EXPECT_TRUE(harness->findByText(line)) << line;
    expectSubmit(false, AppColors::surfaceVariant(), "报名审核中");
    EXPECT_TRUE(harness->snapshot("tournament/register-found.png"));

    // Withdrawing asks first and takes a second, during which nothing else starts.
    ASSERT_TRUE(harness->tap("取消报名"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(harness->alert()->title(), "取消报名");
    EXPECT_EQ(harness->alert()->message(), "确定要取消本次赛事报名吗？");
    ASSERT_TRUE(harness->chooseAlertAction("确定"));
    // Half of the withdrawal's second: the button must be disabled while it runs. The next half
    // second completes it.
    harness->advance(0.5);
    EXPECT_FALSE(ScreenHarness::isEnabled(*buttonTitled("取消报名")));
    harness->advance(0.5);
    harness->layout();
    EXPECT_FALSE(statusCardShows());
    EXPECT_TRUE(formShows());
    ASSERT_TRUE(nameField());
    // The form is filled from the withdrawn registration, so it holds that team's name and not the
    // "夜行者" typed earlier. The three avatars and the "3人" come from its members as well.
    EXPECT_EQ(nameField()->text(), "星辰战队");
    EXPECT_EQ(harness->findAllByText("玩").size(), 3u);
    EXPECT_TRUE(labelShowing("3人"));
    expectSubmit(true, AppColors::primaryDark(), "确认报名");
    EXPECT_TRUE(waitForToast("取消报名成功"));
    Toast::hide();
    EXPECT_TRUE(harness->snapshot("tournament/register-open.png"));

    ASSERT_TRUE(harness->tap(&submitButton()));
    expectSubmit(false, AppColors::primaryDark(), "提交中...");
    // The result is ignored on purpose, since the button is disabled by now and the tap may not be
    // taken. The single toast counted below shows that only one submission went through.
    harness->tap(&submitButton());
    harness->advance(1.0);
    harness->layout();
    EXPECT_TRUE(statusCardShows());
    EXPECT_FALSE(formShows());
    expectSubmit(false, AppColors::surfaceVariant(), "报名审核中");
    EXPECT_TRUE(waitForToast("报名成功，等待审核"));
    EXPECT_EQ(harness->toastTexts().size(), 1u) << "the second tap did nothing";
    // The screen is still on the stack right after the success, above the root; the two seconds
    // that follow take it off.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    harness->advance(2.0);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the screen closes two seconds later";
    EXPECT_EQ(backend().requestCount(), 0u) << "nothing is sent";
}

TEST_F(TournamentRegisterTest, NamesAreCheckedByCharactersAsTheyAreTyped) {
    open();
    // A second and a half is how long it takes until the registration is found. Only after it has
    // been withdrawn is there a name field to type into.
    harness->advance(1.5);
    withdraw();
    Toast::hide();
    struct Case {
        std::string name;
        std::optional<std::string> message;
    };
    // Both limits are allowed: two and twenty characters pass, one and twenty-one do not, and an
    // empty name has a message of its own. The two emoji count as two characters, though they are
    // built from several code points and take more than twenty bytes.
    const Case cases[] = {
        {"", "请输入队伍名称"},
        {"a", "队伍名称长度应在2-20个字符之间"},
        {"ab", std::nullopt},
        {"星辰战队", std::nullopt},
        {"👨‍👩‍👧‍👦🏳️‍🌈", std::nullopt},
        {std::string(20, 'x'), std::nullopt},
        {std::string(21, 'x'), "队伍名称长度应在2-20个字符之间"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeName(c.name);
        const ui::Label* error = c.message ? labelShowing(*c.message) : nullptr;
        EXPECT_EQ(error != nullptr, c.message.has_value());
        EXPECT_EQ(nameField()->layer().borderColor(), c.message ? AppColors::error() : AppColors::border());
        if (c.message) {
            harness->expectLegibleLayout("tournament-register-name-error");
            // The button keeps its last state; the tap is refused with the same message.
            ASSERT_TRUE(harness->tap(&submitButton()));
            EXPECT_TRUE(waitForToast(*c.message));
            Toast::hide();
            // The title would read "提交中..." if the refused tap had started a submission.
            EXPECT_EQ(submitButton().currentTitle(), "确认报名");
        }
    }
}

TEST_F(TournamentRegisterTest, ClosingWithinTheFirstSecondLeavesTheDelayedStepsUndone) {
    open();
    // Leaves between opening and the first timed step at one second. The two seconds that follow
    // run past both that step and the one at a second and a half, so either would have shown
    // itself.
    harness->advance(0.5);
    navigation->popToRootViewController(false);
    harness->advance(2.0);
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_FALSE(harness->findByText("KPL春季赛"));
}

TEST(TournamentRegisterRulesTest, EndedOrFullTournamentsTakeNoRegistration) {
    struct Case {
        const char* status;
        int64_t participants;
        int64_t maximum;
        std::optional<std::string> reason;
    };
    // A count of 32 is full even where the maximum is 64, while 31 is open, so the count decides
    // here and not the maximum. An ended tournament says so even when it is also over the count,
    // as with 40. The status is compared exactly: "Ended" gives no reason.
    const Case cases[] = {
        {"ongoing", 16, 32, std::nullopt},     {"ended", 40, 32, "赛事已结束"}, {"ongoing", 32, 64, "赛事名额已满"},
        {"registering", 31, 32, std::nullopt}, {"Ended", 0, 32, std::nullopt},  {"ended", 0, 32, "赛事已结束"},
    };
    for (const Case& c : cases) {
        TournamentItem tournament;
        tournament.statusRaw = c.status;
        tournament.currentParticipants = c.participants;
        tournament.maxParticipants = c.maximum;
        EXPECT_EQ(TournamentRegister::closedReason(tournament), c.reason) << c.status << " " << c.participants;
    }
    // A tournament whose reply says nothing of its teams has none yet: it is open.
    Decoded<TournamentItem> bare = decodeJson<TournamentItem>(R"({"id":3,"status":"registering"})", readTournamentItem);
    ASSERT_TRUE(bare);
    EXPECT_EQ(TournamentRegister::closedReason(*bare), std::nullopt);
}

TEST(TournamentRegisterRulesTest, MembersShowAsUpToFiveAvatarsAndAChip) {
    auto member = [](int64_t id, std::optional<std::string> nickname) {
        return UserItem(id, std::move(nickname), std::nullopt);
    };
    struct Case {
        const char* name;
        std::vector<UserItem> members;
        std::vector<std::string> shown;
    };
    std::vector<UserItem> seven;
    for (int64_t id = 1; id <= 7; ++id) seven.push_back(member(id, "玩家" + std::to_string(id)));
    // Up to five members get an avatar each; seven give five and a chip for the other two, 7 - 5 =
    // "+2". A missing nickname and an empty one both show as "?".
    const Case cases[] = {
        {"none", {}, {}},
        {"three", {member(1, "玩家A"), member(2, "玩家B"), member(3, "玩家C")}, {"玩", "玩", "玩"}},
        {"seven", seven, {"玩", "玩", "玩", "玩", "玩", "+2"}},
        {"without nicknames", {member(1, std::nullopt), member(2, "")}, {"?", "?"}},
    };
    // One stack serves all the cases, so each call must clear what the one before left: the case
    // with two members follows the one that put six views in.
    auto stack = std::make_shared<ui::StackView>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TournamentRegister::showMemberAvatars(*stack, c.members);
        std::vector<std::string> shown;
        // Each avatar, and the chip too, carries its text in its first subview, so that is what is
        // read.
        for (const auto& avatar : stack->arrangedSubviews())
            shown.push_back(ScreenHarness::text(*avatar->subviews().front()).value_or(""));
        EXPECT_EQ(shown, c.shown);
        // Counts all subviews and not only the arranged ones, so an old avatar that was taken out
        // of the arrangement but left in the stack would be noticed.
        EXPECT_EQ(stack->subviews().size(), c.shown.size()) << "the last avatars are gone";
    }
}

} // namespace
