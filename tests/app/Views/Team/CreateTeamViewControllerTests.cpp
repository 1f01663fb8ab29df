/*
 * Exercises the team composer from the outside: the tests tap, type and paste through the harness,
 * then check the controls, the toasts and the JSON that reaches the mock backend's POST
 * /team/create. The fixture pushes a composer over a plain root screen and answers publishes with
 * success unless a test registers another reply for the route. Table-driven tests start a fresh
 * composer for a row where state would carry over, but the backend's record of requests runs on
 * through the whole test, so expected counts are running totals. Tests about timing hold the reply
 * behind a gate, act while the publish is pending, and then open it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "TeamScreenTest.h"
#include "Views/Common/TextViewPlaceholder.h"
#include "Views/Team/CreateTeamViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/input/EventDispatcher.h"
#include "platform/ui/input/InputSinks.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/views/Window.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// The composer pushed over a plain screen at the root of a tab's navigation stack, as the hall
// pushes it. The test keeps it only weakly, so that popping it ends it.
class CreateTeamTest : public TeamScreenTest {
protected:
    void SetUp() override {
        TeamScreenTest::SetUp();
        showInTab(std::make_shared<ui::ViewController>());
        resetComposer();
        // This is the default answer. Registering the same route again later in a test replaces
        // it, as the failure and gate tests do.
        backend().on("POST", "/team/create", MockReply::envelope(901));
    }

    // A fresh composer on top of the stack.
    void resetComposer() {
        // Popping without animation drops the previous composer before the new one goes on. The
        // local shared pointer ends with this method, which leaves the navigation stack as the
        // owner and makes composer.expired() a real test of whether the screen was released.
        // Requests already recorded by the backend are not cleared.
        navigation->popToRootViewController(false);
        auto screen = std::make_shared<CreateTeamViewController>();
        composer = screen;
        navigation->pushViewController(screen, false);
        harness->advance(0.5);
    }
    // False both when the composer has been destroyed and when it lives on under another screen;
    // tests that care about the difference check composer.expired() as well.
    bool composerShows() const {
        auto screen = composer.lock();
        return screen && navigation->topViewController() == screen.get();
    }

    // The casts in these lookups are unchecked, so an identifier must stay on a control of the
    // matching type; moving it to a wrapper view would be undefined behaviour rather than a failed
    // expectation.
    ui::TextField* titleField() const { return static_cast<ui::TextField*>(byId("createTeam.title")); }
    ui::TextField* customField() const { return static_cast<ui::TextField*>(byId("createTeam.customCount")); }
    ui::TextView* descriptionView() const { return static_cast<ui::TextView*>(byId("createTeam.description")); }
    ui::Button* submitButton() const { return static_cast<ui::Button*>(byId("createTeam.submit")); }
    ui::Button* preset(int count) const { return buttonTitled(std::to_string(count) + "人"); }
    // Reads the selection from the colours, as a user would see it. A button counts as chosen by
    // its background, and its title colour must then match; any other button must carry both
    // unselected colours, so a half-updated button fails here. The result can hold none, one or
    // several counts, in the order of the presets, which lets callers catch two marked at once.
    std::vector<int> chosenPresets() const {
        std::vector<int> chosen;
        for (int count : CreateTeamViewController::memberCountPresets) {
            ui::Button* button = preset(count);
            EXPECT_TRUE(button) << count;
            if (button && button->backgroundColor() == AppColors::primaryDark()) {
                EXPECT_EQ(button->currentTitleColor(), ui::Color::white());
                chosen.push_back(count);
            } else if (button) {
                EXPECT_EQ(button->backgroundColor(), AppColors::surfaceVariant());
                EXPECT_EQ(button->currentTitleColor(), AppColors::textSecondary());
            }
        }
        return chosen;
    }

    // Picks game `index` (0 to 3) in the picker the game card opens.
    void pickGame(std::size_t index) {
        // ASSERT macros return from this helper, not from the test that called it. A failure here
        // is recorded, but the test goes on with no game picked, so later failures in the same
        // test may only be consequences.
        ASSERT_TRUE(harness->scrollTo(byId("createTeam.gameCard")));
        ASSERT_TRUE(harness->tap(byId("createTeam.gameCard")));
        harness->advance(0.5);
        ASSERT_TRUE(harness->alert());
        // The action is found by the game's name, so the index refers to sampleGames() and not to
        // a position in the sheet. An index past the end throws from at().
        ASSERT_TRUE(harness->chooseAlertAction(*CreateTeamViewController::sampleGames().at(index).name));
    }
    void typeInto(ui::View* field, const std::string& text) {
        // The form is taller than the room above the keyboard, so the field is brought into view
        // before it is typed into.
        ASSERT_TRUE(harness->scrollTo(field));
        ASSERT_TRUE(harness->typeText(field, text));
    }
    void tapPublishInBar() {
        // The bar button is found by its title and needs no scrolling. It also answers on an
        // incomplete form, where the submit button is disabled, so the validation messages are
        // reached through it.
        ASSERT_TRUE(harness->tap("发布"));
        harness->layout();
    }
    void tapSubmit() {
        ASSERT_TRUE(harness->scrollTo(submitButton()));
        ASSERT_TRUE(harness->tap(submitButton()));
    }
    // Bodies come in the order the requests arrived, so back() is the latest publish. Calling
    // back() is only valid once a publish has been waited for.
    std::vector<json> createBodies() {
        std::vector<json> sent;
        for (const auto& request : backend().requests("POST", "/team/create")) sent.push_back(request.json());
        return sent;
    }
    // Waits for `count` publish requests and their replies.
    void waitForPublishes(std::size_t count) { waitForRequests("POST", "/team/create", count); }

    std::weak_ptr<CreateTeamViewController> composer;
};

TEST_F(CreateTeamTest, OpensEmptyWithThePresetForFiveChosen) {
    EXPECT_EQ(navigation->topViewController()->title(), "发布组队");
    EXPECT_EQ(textOf(byId("createTeam.gameIcon")), "+");
    // This is the preset that supplies max_members when the user touches nothing, as the
    // "defaults" row of the publishing test confirms.
    EXPECT_EQ(chosenPresets(), std::vector<int>{5});
    EXPECT_FALSE(ScreenHarness::isEnabled(*submitButton()));
    EXPECT_EQ(submitButton()->backgroundColor(), AppColors::primaryDark().withAlphaComponent(0.5));
    EXPECT_EQ(submitButton()->currentTitle(), "发布组队");
    ASSERT_TRUE(TextViewPlaceholder::of(*descriptionView()));
    EXPECT_EQ(placeholder(*descriptionView()), "详细描述你的组队需求...");
    EXPECT_EQ(TextViewPlaceholder::of(*descriptionView())->textColor(), AppColors::textTertiary())
        << "legible on the dark surface";
    EXPECT_TRUE(harness->findByText("例如：求大佬带我上分"));
    EXPECT_TRUE(harness->findByText("例如：钻石及以上，不限段位请留空"));
    EXPECT_TRUE(harness->snapshot("team/create-empty.png"));
    EXPECT_LE(ScreenHarness::frameInWindow(*customField()).maxX(), ScreenHarness::frameInWindow(*titleField()).maxX())
        << "the custom count keeps to the form's right margin";
}

TEST_F(CreateTeamTest, TheGamePickerFillsTheCard) {
    EXPECT_EQ(textOf(byId("createTeam.gameIcon")), "+") << "nothing until chosen";

    struct Case {
        std::size_t index;
        const char* icon;
        const char* name;
        const char* category;
    };
    const Case cases[] = {{0, "王", "王者荣耀", "MOBA"}, {2, "原", "原神", "RPG"}, {3, "英", "英雄联盟", "MOBA"}};
    // The rows share one composer, so from the second on they also show that a new choice replaces
    // the earlier icon, name and category.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pickGame(c.index);
        EXPECT_EQ(textOf(byId("createTeam.gameIcon")), c.icon);
        EXPECT_TRUE(harness->findByText(c.name));
        EXPECT_TRUE(harness->findByText(c.category));
    }
}

TEST_F(CreateTeamTest, ThePickerOffersTheFourGamesAndCancelChangesNothing) {
    ASSERT_TRUE(harness->tap(byId("createTeam.gameCard")));
    harness->advance(0.5);
    ui::AlertController* sheet = harness->alert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "选择游戏");
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
    std::vector<std::string> titles;
    for (const auto& action : sheet->actions()) titles.push_back(action->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"王者荣耀", "和平精英", "原神", "英雄联盟", "取消"}));
    // Cancelling must leave the card as it was before any choice, so the plus sign is still there.
    ASSERT_TRUE(harness->chooseAlertAction("取消"));
    EXPECT_EQ(textOf(byId("createTeam.gameIcon")), "+");
}

TEST_F(CreateTeamTest, MemberCountEditsAndPresets) {
    ui::TextField* field = customField();
    ASSERT_TRUE(field);
    ASSERT_TRUE(harness->scrollTo(field));
    // Each row puts `start` in the field, applies one edit at its end and compares the text. The
    // limit is three characters and an edit that would pass it is refused whole, not cut: "100"
    // plus "5" stays "100", and pasting "abcd" into an empty field leaves it empty instead of
    // "abc". Content is not filtered, so "abc" and "-5" stay until publishing rejects them.
    struct Case {
        const char* name;
        const char* start;
        enum { type, paste, clear } how;
        const char* input;
        const char* result;
    };
    // What is typed stays, whatever it reads as so far: the range is checked on publishing.
    const Case cases[] = {
        {"1, on the way to 15", "", Case::type, "1", "1"},
        {"15", "1", Case::type, "5", "15"},
        {"0", "", Case::type, "0", "0"},
        {"101", "", Case::paste, "101", "101"},
        {"-5", "", Case::paste, "-5", "-5"},
        {"100", "", Case::paste, "100", "100"},
        {"a fourth character", "100", Case::type, "5", "100"},
        {"5", "", Case::type, "5", "5"},
        {"50", "5", Case::type, "0", "50"},
        {"deleting everything", "50", Case::clear, "", ""},
        {"pasted text up to 3 characters", "", Case::paste, "abc", "abc"},
        {"pasted text of 4 characters", "", Case::paste, "abcd", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.start);
        ASSERT_TRUE(harness->tap(field));
        // Moves the caret behind the starting text, so that typing "5" after "1" gives "15"
        // whatever place the tap had put it in.
        harness->dispatcher().keyPressed(ui::Key::End, false);
        switch (c.how) {
        case Case::type: harness->typeText(c.input); break;
        case Case::paste:
            ui::Pasteboard::general().setString(c.input);
            harness->dispatcher().keyPressed(ui::Key::Paste, false);
            break;
        case Case::clear:
            // With the whole text selected, a single backward delete empties the field.
            harness->dispatcher().keyPressed(ui::Key::SelectAll, false);
            harness->dispatcher().deleteBackward();
            break;
        }
        harness->layout();
        EXPECT_EQ(field->text(), c.result);
    }

    // Typing a count of one's own unmarks the presets; emptying the field marks the preset that
    // counts again, and a preset tapped empties the field.
    harness->typeText("8");
    // The last row left the field empty and focused, so the "8" typed without naming a field lands
    // there as the whole text.
    EXPECT_EQ(chosenPresets(), std::vector<int>{});
    harness->dispatcher().deleteBackward();
    harness->layout();
    // No preset has been tapped yet, so the one that returns is the initial 5.
    EXPECT_EQ(chosenPresets(), std::vector<int>{5});
    harness->typeText("8");
    EXPECT_EQ(chosenPresets(), std::vector<int>{});
    ASSERT_TRUE(harness->tap(preset(10)));
    // The typed 8 has to go when a preset is tapped; otherwise the field and the marked button
    // would name two different limits.
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(chosenPresets(), std::vector<int>{10});
    ASSERT_TRUE(harness->tap(preset(2)));
    EXPECT_EQ(chosenPresets(), std::vector<int>{2});
}

TEST_F(CreateTeamTest, TheSubmitButtonWaitsForAGameAndATwoCharacterTitle) {
    struct Case {
        bool game;
        const char* title;
        bool enabled;
    };
    // The title is measured in characters, not in bytes: one game pad emoji takes four bytes in
    // UTF-8 and two UTF-16 units, yet counts as one and keeps the button disabled, while two
    // enable it. Spaces count too, so a title of two blanks passes. A good title without a game is
    // not enough.
    const Case cases[] = {
        {false, "", false},   {false, "王者上分", false}, {true, "", false},  {true, "王", false},
        {true, "王者", true}, {true, "  ", true},         {true, "🎮", false}, {true, "🎮🎮", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.game ? "game, " : "no game, ") + "\"" + c.title + "\"");
        resetComposer();
        if (c.game) pickGame(0);
        // An empty title means the field is never touched, which is the state a user sees on
        // opening the form and picking only a game.
        if (*c.title) typeInto(titleField(), c.title);
        EXPECT_EQ(ScreenHarness::isEnabled(*submitButton()), c.enabled);
        EXPECT_EQ(submitButton()->backgroundColor(),
                  c.enabled ? AppColors::primaryDark() : AppColors::primaryDark().withAlphaComponent(0.5));
    }
}

TEST_F(CreateTeamTest, ValidationSpeaksInOrderAndSendsNothing) {
    struct Case {
        bool game;
        const char* title;
        const char* custom;
        const char* toast; // none: the post is sent
    };
    // Only the first problem is reported, in the order game, missing title, short title, member
    // count. The first row breaks two rules and hears only about the game. The count rows sit on
    // both sides of the range, with 1 and 101 just outside 2 to 100, and use texts that the field
    // itself accepts.
    const Case cases[] = {
        {false, "", "", "请选择游戏"},
        {false, "王者上分", "", "请选择游戏"},
        {true, "", "", "请输入组队标题"},
        {true, "王", "", "标题至少2个字符"},
        {true, "王者上分", "abc", "人数上限需为2到100的整数"},
        {true, "王者上分", "1", "人数上限需为2到100的整数"},
        {true, "王者上分", "0", "人数上限需为2到100的整数"},
        {true, "王者上分", "101", "人数上限需为2到100的整数"},
        {true, "王者上分", "-5", "人数上限需为2到100的整数"},
        {true, "  ", "", nullptr},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.title + "\"");
        resetComposer();
        // Clears the message of the previous row, so that the check for exactly one toast counts
        // this row's alone.
        Toast::hide();
        if (c.game) pickGame(0);
        if (*c.title) typeInto(titleField(), c.title);
        // Set directly, since how the field takes keys and pastes has its own test; here only the
        // value read on publishing matters.
        customField()->setText(c.custom);
        tapPublishInBar();
        if (c.toast) {
            EXPECT_TRUE(toastShows(c.toast));
            EXPECT_EQ(harness->toasts().size(), 1u);
        } else {
            waitForPublishes(++sent);
            EXPECT_TRUE(waitForToast("发布成功"));
        }
        settle();
        // The total is compared in failing rows too, where it must not have moved; that is what
        // shows that a rejected form sends nothing.
        EXPECT_EQ(backend().requests("POST", "/team/create").size(), sent);
    }
}

TEST_F(CreateTeamTest, PublishingSendsTheFormWithTheChosenMemberLimit) {
    struct Case {
        const char* name;
        std::size_t game;
        int preset;         // 0: none tapped
        const char* custom; // typed into the custom field
        const char* description;
        json body;
    };
    // Picker index and game_id differ by one: index 0 is sent as 1 and index 3 as 4. In the rows
    // with both a preset and a typed count, the typed one wins, so preset 3 followed by "8" sends
    // 8.
    const Case cases[] = {
        {"defaults", 0, 0, "", "", {{"title", "今晚上分"}, {"content", ""}, {"max_members", 5}, {"game_id", 1}}},
        {"preset 10",
         2,
         10,
         "",
         "深渊十二层",
         {{"title", "今晚上分"}, {"content", "深渊十二层"}, {"max_members", 10}, {"game_id", 3}}},
        {"custom 8", 3, 3, "8", "", {{"title", "今晚上分"}, {"content", ""}, {"max_members", 8}, {"game_id", 4}}},
        {"custom 15, typed a digit at a time",
         0,
         0,
         "15",
         "",
         {{"title", "今晚上分"}, {"content", ""}, {"max_members", 15}, {"game_id", 1}}},
        {"custom 100", 1, 2, "100", "", {{"title", "今晚上分"}, {"content", ""}, {"max_members", 100}, {"game_id", 2}}},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetComposer();
        pickGame(c.game);
        typeInto(titleField(), "今晚上分");
        if (*c.description) typeInto(descriptionView(), c.description);
        // The preset has to be tapped before the custom count is typed, because tapping one
        // empties the custom field and the row would then send the preset.
        if (c.preset) {
            ASSERT_TRUE(harness->scrollTo(preset(c.preset)));
            ASSERT_TRUE(harness->tap(preset(c.preset)));
        }
        if (*c.custom) typeInto(customField(), c.custom);
        // Rank and voice stay on the form: the request has no field for them.
        typeInto(byId("createTeam.rank"), "钻石");
        ASSERT_TRUE(harness->scrollTo(byId("createTeam.voiceCard")));
        ASSERT_TRUE(harness->tap(byId("createTeam.voiceCard")));
        // The composer is new for each row, so one tap on the card takes the switch from off to
        // on.
        EXPECT_TRUE(harness->require<ui::Switch>().isOn()) << "the card flips the switch";
        tapSubmit();
        waitForPublishes(++sent);
        // The whole object is compared, so a rank or voice key that slipped into the request would
        // fail just as a wrong value would.
        EXPECT_EQ(createBodies().back(), c.body);
    }
}

// Once the post is out, neither button sends it again while the success message shows. The reply
// is held while the button says it is publishing.
TEST_F(CreateTeamTest, ASuccessSendsNothingMoreAndPopsAfterOneAndAHalfSeconds) {
    // The gate keeps the reply back until open() is called. Without it the reply could arrive
    // before the checks on the publishing title and the disabled button had run.
    auto reply = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/team/create", MockReply(MockReply::envelope(901)).heldUntil(reply));
    pickGame(0);
    typeInto(titleField(), "一起上分");
    tapPublishInBar();
    EXPECT_EQ(submitButton()->currentTitle(), "发布中...");
    EXPECT_FALSE(ScreenHarness::isEnabled(*submitButton()));
    // The request is counted although its reply is still held, so this returns before the gate
    // opens.
    waitForPublishes(1);
    reply->open();
    EXPECT_TRUE(waitForToast("发布成功"));
    EXPECT_FALSE(ScreenHarness::isEnabled(*submitButton())) << "the post is out";
    EXPECT_EQ(submitButton()->currentTitle(), "发布组队");
    // The results of these two taps are ignored on purpose: whether a button takes the tap is
    // unimportant, as long as the request count stays at one.
    harness->tap("发布");
    harness->tap(submitButton());
    settle();
    EXPECT_EQ(backend().requests("POST", "/team/create").size(), 1u) << "published once";
    // Brackets the delay: at 1.4 seconds the composer is still on top, the next 0.1 reaches the
    // one and a half seconds, and a further 0.5 gives the pop time to finish.
    harness->advance(1.4);
    EXPECT_TRUE(composerShows());
    harness->advance(0.1);
    harness->advance(0.5);
    EXPECT_FALSE(composerShows());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(composer.expired()) << "nothing holds the composer once it has left";
}

TEST_F(CreateTeamTest, AFailureKeepsTheFormForAnotherTry) {
    backend().on("POST", "/team/create", MockReply::envelope(nullptr, 400, "标题最多50个字", 400));
    pickGame(2);
    typeInto(titleField(), "原神联机");
    typeInto(descriptionView(), "一起打深渊");
    tapSubmit();
    waitForPublishes(1);
    // The toast is a fixed text, and the message carried by the refusal must not appear in its
    // place.
    EXPECT_TRUE(waitForToast("发布失败"));
    EXPECT_FALSE(toastShows("标题最多50个字")) << "the error's own text is not shown";
    EXPECT_EQ(titleField()->text(), "原神联机");
    EXPECT_EQ(descriptionView()->text(), "一起打深渊");
    EXPECT_EQ(textOf(byId("createTeam.gameIcon")), "原");
    EXPECT_TRUE(ScreenHarness::isEnabled(*submitButton()));
    // Two seconds is longer than the delay before a successful composer leaves, so a pop wrongly
    // scheduled after a failure would show here.
    harness->advance(2);
    EXPECT_TRUE(composerShows());

    backend().on("POST", "/team/create", MockReply::envelope(902));
    tapSubmit();
    // The count includes the refused attempt, so the second try is complete at two requests.
    waitForPublishes(2);
    EXPECT_TRUE(waitForToast("发布成功"));
}

TEST_F(CreateTeamTest, TapsDuringAPublishSendNothingMore) {
    auto reply = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/team/create", MockReply(MockReply::envelope(901)).heldUntil(reply));
    pickGame(0);
    typeInto(titleField(), "一起上分");
    tapPublishInBar();
    waitForPublishes(1);
    // The gate is still closed, so this tap surely falls within the first publish. It goes through
    // the same helper as the first, which means the bar button can still be tapped and the repeat
    // has to be stopped behind it.
    tapPublishInBar();
    EXPECT_FALSE(ScreenHarness::isEnabled(*submitButton()));
    harness->tap(submitButton());
    settle();
    EXPECT_EQ(backend().requests("POST", "/team/create").size(), 1u);
    reply->open();
    EXPECT_TRUE(waitForToast("发布成功"));
    // Checked again after the reply, in case a tap made during the publish had been queued and
    // sent once the first one ended.
    settle();
    EXPECT_EQ(backend().requests("POST", "/team/create").size(), 1u);
}

TEST_F(CreateTeamTest, AComposerClosedDuringItsPublishHearsNothing) {
    auto reply = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/team/create", MockReply(MockReply::envelope(901)).heldUntil(reply));
    pickGame(0);
    typeInto(titleField(), "一起上分");
    tapSubmit();
    waitForPublishes(1);
    navigation->popViewController(false);
    harness->advance(0.5);
    // Expiry is checked while the reply is still held: the pending request must not keep the
    // composer alive.
    EXPECT_TRUE(composer.expired());
    reply->open();
    // The reply has to get through before the clock moves, or the missing toast would prove
    // nothing. Two seconds then cover the delay after which a live composer would pop, and the
    // root must still be alone on the stack.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->advance(2);
    EXPECT_FALSE(toastShows("发布成功"));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(CreateTeamTest, TheWholeFormScrollsAboveTheKeyboard) {
    typeInto(byId("createTeam.rank"), "钻石");
    harness->advance(0.5);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    ui::ScrollView& page = harness->require<ui::ScrollView>();
    EXPECT_GT(page.contentInset().bottom, 0);
    // Content height plus bottom inset less the visible height is the furthest the page can
    // scroll: with 900, 300 and 700 it would be 500. The inset makes up for the keyboard, so at
    // that offset the submit button, low on the form, must end above the keyboard's top edge.
    harness->scrollTo(page, {0, page.contentSize().height + page.contentInset().bottom - page.bounds().height()});
    EXPECT_LE(ScreenHarness::frameInWindow(*submitButton()).maxY(), ui::Keyboard::shared().frame().minY());
    // The keyboard is a shared object, so it is put away here and not left up for the next test.
    ui::Keyboard::shared().hide();
    harness->advance(0.5);
}

TEST_F(CreateTeamTest, SnapshotOfAFilledForm) {
    pickGame(0);
    typeInto(titleField(), "今晚王者五排上分");
    typeInto(descriptionView(), "缺辅助和射手，晚上八点后在线，语音沟通，钻石以上优先。");
    ASSERT_TRUE(harness->scrollTo(preset(10)));
    ASSERT_TRUE(harness->tap(preset(10)));
    typeInto(byId("createTeam.rank"), "钻石及以上");
    ASSERT_TRUE(harness->tap(byId("createTeam.voiceCard")));
    // Ends editing so that the keyboard is gone before the picture is taken; the pause lets the
    // layout come to rest.
    harness->window().endEditing(true);
    harness->advance(1);
    EXPECT_TRUE(harness->snapshot("team/create-filled.png"));
    // The lower part of the form needs a picture of its own, taken with the submit button scrolled
    // into view and enabled by the game and title above.
    ASSERT_TRUE(harness->scrollTo(submitButton()));
    harness->advance(1);
    EXPECT_TRUE(harness->snapshot("team/create-filled-bottom.png"));
}

} // namespace
