/*
 * Exercises the captain's tools of team 7 over a mock back end: editing name and description,
 * changing the logo, adding and removing members, giving roles, handing over the captaincy and
 * disbanding. Reading, saving and disbanding share one path, so requests are counted by method. An
 * accepted addition, removal or role change is followed by a fresh read of the team, while a save
 * reads nothing again unless it overtakes a read still out. Gates hold replies back to put answers
 * in an awkward order, and a held picture queue does the same for the logo's compression.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EsportsScreenTest.h"
#include "Navigation/Screens/Tournament.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/UploadCompression.h"
#include "Views/Tournament/ManageMemberCell.h"
#include "Views/Tournament/TeamManageInfo.h"
#include "Views/Tournament/TeamManageViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/drawing/PixelBuffer.h"
#include "platform/ui/images/Image.h"
#include "platform/core/DispatchQueue.h"
#include "support/HeldPictureQueue.h"
#include "support/MockBackend.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Window.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// The header lines that pick out the picture among the upload's parts. They are looked up as text,
// so the CRLF between them has to stay.
const std::string filePart = "Content-Disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\n"
                             "Content-Type: image/jpeg";

// This screen reads name and joined_at where the team page reads username, so the two pages'
// members cannot be swapped.
json manageMember(int64_t userId, const std::string& name, const std::string& role) {
    return {{"user_id", userId}, {"name", name}, {"role", role}, {"joined_at", "2025-06-01 20:00:00"}};
}

// Tests address members by row: 0 is the captain 10001, 1 the vice captain 10002 and 2 the plain
// member 10003. With the logo null, the badge shows the first letter of the name, 雷.
json manageTeam(const std::string& name = "雷霆战队") {
    return {{"id", 7},
            {"name", name},
            {"description", "周末固定训练"},
            {"logo", nullptr},
            {"members",
             json::array({manageMember(10001, "夜行者", "captain"), manageMember(10002, "星辰大海", "vice_captain"),
                          manageMember(10003, "枪神小白", "member")})},
            {"wins", 24},
            {"losses", 9}};
}

// A `side` by `side` picture of random colours, which compress badly and so push the encoder into
// more than one pass. The fixed seed gives the same pixels in each run, so the uploaded bytes can
// be compared with ones computed in the test.
std::shared_ptr<ui::Image> noisePicture(int side) {
    ui::PixelBuffer pixels(side, side);
    std::mt19937 random(11);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.setPixel(x, y,
                            {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                             static_cast<std::uint8_t>(random()), 255});
    return ui::Image::fromPixels(pixels);
}

TEST(TeamManageRecordTest, ReadsByItsOwnKeysOrNotAtAll) {
    struct Case {
        const char* name;
        json reply;
        bool reads;
    };
    // Changes a fresh team for each case, so that no change leaks into the next, and can reach
    // inside the members too.
    auto changed = [](const std::function<void(json&)>& change) {
        json team = manageTeam();
        change(team);
        return team;
    };
    const Case cases[] = {
        {"the whole team", manageTeam(), true},
        {"no members", changed([](json& t) { t["members"] = json::array(); }), true},
        {"a null description and no logo", changed([](json& t) {
             t["description"] = nullptr;
             t.erase("logo");
         }),
         true},
        {"no wins", changed([](json& t) { t.erase("wins"); }), false},
        {"null members", changed([](json& t) { t["members"] = nullptr; }), false},
        {"a member without its join time", changed([](json& t) { t["members"][2].erase("joined_at"); }), false},
        {"a member under the team page's key", changed([](json& t) {
             // The join time is there, but under another spelling, which has to count as missing.
             t["members"][0]["joinedAt"] = "x";
             t["members"][0].erase("joined_at");
         }),
         false},
        {"a member's id as text", changed([](json& t) { t["members"][1]["user_id"] = "10002"; }), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAsReply(c.reply, TeamManage::readTeamManageInfo).has_value(), c.reads) << c.name;
    // A null description is accepted above; here it is shown to become an empty optional, not an
    // empty text.
    auto team = readAsReply(changed([](json& t) { t["description"] = nullptr; }), TeamManage::readTeamManageInfo);
    ASSERT_TRUE(team);
    EXPECT_FALSE(team->description);
    EXPECT_EQ(team->members.at(2).joinedAt, "2025-06-01 20:00:00");
}

// The captain's tools as the team page opens them, team 7 answered as given.
class TeamManageTest : public EsportsScreenTest {
protected:
    static constexpr const char* teamPath = "/teams/7";

    // For tests with one reply to the read, which then answers reloads as well. Those that need
    // several in turn register them and push the screen themselves.
    void open(MockReply team) {
        backend().on("GET", teamPath, std::move(team));
        push(Screens::makeTeamManage(7));
        waitForRequests("GET", teamPath, 1);
        screen = dynamic_cast<TeamManageViewController*>(navigation->topViewController());
        ASSERT_TRUE(screen);
    }
    // Counts since the requests were last cleared. The first read makes 1, so 1 at the end of a
    // test means no reload.
    std::size_t loads() { return backend().requests("GET", teamPath).size(); }
    // This and the next two take the first control of their kind and use it unchecked, so the team
    // has to be loaded: a failed load shows no form.
    ui::TextField& nameField() const { return *harness->find<ui::TextField>(); }
    ui::TextView& descriptionView() const { return *harness->find<ui::TextView>(); }
    ui::TableView& memberTable() const { return *harness->find<ui::TableView>(); }
    // Taps `symbol` on member row `row`.
    void tapRowButton(int row, const std::string& symbol) {
        auto cell = memberTable().cellForRowAt({0, row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(harness->scrollTo(cell.get()));
        ui::View* button = nullptr;
        // Each row has a button with this symbol, so all are looked through and the one inside
        // this row's cell is taken.
        for (ui::View* found :
             harness->findAll([&](const ui::View& v) { return ScreenHarness::symbolName(v) == symbol; }))
            if (found->isDescendant(cell.get())) button = found;
        ASSERT_TRUE(button);
        ASSERT_TRUE(harness->tap(button));
        // Time for the alert that the button opens to come up.
        harness->advance(0.5);
    }
    // Scrolls to the button first, as the lower ones can lie below the window's edge.
    void tapButton(const std::string& title) {
        ui::Button* button = buttonTitled(title);
        ASSERT_TRUE(button) << title;
        harness->scrollTo(button);
        ASSERT_TRUE(harness->tap(button)) << title;
        harness->advance(0.5);
    }
    // Chooses `title` on the alert or sheet shown now, after checking its title.
    void choose(const std::string& alertTitle, const std::string& title) {
        ASSERT_TRUE(harness->alert()) << alertTitle;
        EXPECT_EQ(harness->alert()->title(), alertTitle);
        ASSERT_TRUE(harness->chooseAlertAction(title)) << title;
    }
    // Picks `picture` for the logo and lets its compression finish.
    void pickLogo(std::shared_ptr<ui::Image> picture) {
        // Set up before the pick, so that the compression waits here until finish() lets it run.
        // Without it the tests would depend on how long a background encoding takes.
        testsupport::HeldPictureQueue compression;
        tapButton("更换");
        choose("更换战队Logo", "从相册选择");
        ASSERT_TRUE(harness->pickImage(std::move(picture)));
        harness->advance(0.5);
        ASSERT_TRUE(compression.finish()) << "the picture is compressed";
    }
    // In the order shown, the cancel action included. An alert has to be up.
    std::vector<std::string> alertActionTitles() const {
        std::vector<std::string> titles;
        for (const auto& action : harness->alert()->actions()) titles.push_back(action->title());
        return titles;
    }

    // A bare pointer that does not keep the screen alive, so it is not to be used once the screen
    // has been popped. Null in tests that push the screen without open().
    TeamManageViewController* screen = nullptr;
};

TEST_F(TeamManageTest, ShowsTheTeamWithBothButtonsOnEveryRow) {
    open(MockReply::envelope(manageTeam()));
    EXPECT_EQ(screen->title(), "战队管理");
    EXPECT_EQ(nameField().text(), "雷霆战队");
    EXPECT_EQ(descriptionView().text(), "周末固定训练");
    EXPECT_TRUE(labelShowing("雷"));
    ASSERT_EQ(memberTable().numberOfRows(0), 3);
    const std::vector<std::string> rows[] = {
        {"夜", "夜行者", "队长"}, {"星", "星辰大海", "副队长"}, {"枪", "枪神小白", "队员"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(rowTexts(memberTable(), row), rows[row]);
        auto cell = memberTable().cellForRowAt({0, row});
        int buttons = 0;
        // The search covers the page, so buttons are counted by the cell they sit in: two to a
        // row, the captain's included.
        for (ui::Button* found : harness->findAll<ui::Button>([](const ui::Button& v) {
                 return ScreenHarness::symbolName(v) == "pencil" || ScreenHarness::symbolName(v) == "xmark.circle.fill";
             }))
            buttons += found->isDescendant(cell.get()) ? 1 : 0;
        EXPECT_EQ(buttons, 2) << "row " << row;
    }
    EXPECT_TRUE(harness->snapshot("team/team-manage.png"));

    navigation->popToRootViewController(false);
    harness->advance(0.5);
    // open() waits for a first request, so the one from the first half has to be forgotten.
    backend().clearRequests();
    open(MockReply::envelope(nullptr, 404, "战队不存在"));
    EXPECT_TRUE(waitForFailurePage());
    EXPECT_TRUE(buttonTitled("重试")) << "a team that did not load says so and offers another try";
    EXPECT_EQ(harness->find<ui::TextField>(), nullptr) << "no blank form stands for a team that did not load";
}

TEST_F(TeamManageTest, EveryMemberIsReachedByScrollingThePage) {
    json team = manageTeam();
    // Three members and five more make 8 rows; numbered from 0, the last is 新成员4 in row 7.
    for (int i = 0; i < 5; ++i)
        team["members"].push_back(manageMember(20000 + i, "新成员" + std::to_string(i), "member"));
    open(MockReply::json(team));
    harness->layout();
    EXPECT_DOUBLE_EQ(memberTable().frame().height(), 8 * TeamManageViewController::memberRowHeight);
    EXPECT_EQ(rowTexts(memberTable(), 7), (std::vector<std::string>{"新", "新成员4", "队员"}));
    ui::Button* disband = buttonTitled("解散战队");
    ASSERT_TRUE(disband);
    EXPECT_GT(ScreenHarness::frameInWindow(*disband).minY(), ScreenHarness::frameInWindow(memberTable()).maxY())
        << "the settings stay below the whole list";
}

TEST_F(TeamManageTest, SavingSendsWhatWasTypedAndReloadsNothing) {
    open(MockReply::json(manageTeam()));
    // The first save to reach the server is refused and the second accepted. The empty name uses
    // up neither, as the screen turns it down itself.
    backend().on("PUT", teamPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 403, "只有队长可以管理战队"),
                                        MockReply::envelope(nullptr)});
    harness->scrollTo(&nameField());
    ASSERT_TRUE(harness->tap(&nameField()));
    harness->replaceText("");
    tapButton("保存修改");
    EXPECT_TRUE(toastShows("请输入战队名称"));
    EXPECT_TRUE(backend().requests("PUT", teamPath).empty());

    ASSERT_TRUE(harness->tap(&nameField()));
    // Two spaces are not empty, so they are sent, and the server's refusal is what shows.
    harness->replaceText("  ");
    tapButton("保存修改");
    EXPECT_TRUE(waitForToast("只有队长可以管理战队"));
    EXPECT_EQ(nameField().text(), "  ") << "a refusal keeps what was typed";
    harness->advance(3);
    tapButton("保存修改");
    EXPECT_TRUE(waitForToast("保存成功"));
    const auto saves = backend().requests("PUT", teamPath);
    ASSERT_EQ(saves.size(), 2u);
    // Both texts go with the save, the untouched description too, and no logo.
    EXPECT_EQ(saves[1].json(), (json{{"name", "  "}, {"description", "周末固定训练"}}));
    // A reload would need a moment to go out; the count waits for that.
    settle();
    EXPECT_EQ(loads(), 1u) << "a save reloads nothing";
}

// A save tapped while one is out is not lost: it goes out once the first has answered, and only
// the answer to the last texts saved is shown.
TEST_F(TeamManageTest, ASecondSaveWhileOneIsOutGoesAfterIt) {
    open(MockReply::json(manageTeam()));
    // With the first answer held, the two later taps fall while a save is out. Both carry 雷霆二队, so
    // they end as one request: two saves for three taps.
    auto firstReply = std::make_shared<testsupport::MockGate>();
    backend().on("PUT", teamPath,
                 std::vector<MockReply>{MockReply(MockReply::envelope(nullptr)).heldUntil(firstReply),
                                        MockReply::envelope(nullptr)});
    ASSERT_TRUE(harness->tap(&nameField()));
    harness->replaceText("雷霆一队");
    tapButton("保存修改");
    waitForRequests("PUT", teamPath, 1);
    ASSERT_TRUE(harness->tap(&nameField()));
    harness->replaceText("雷霆二队");
    tapButton("保存修改");
    tapButton("保存修改");
    settle();
    EXPECT_EQ(backend().requests("PUT", teamPath).size(), 1u) << "one save out at a time";
    EXPECT_FALSE(toastShows("保存成功"));

    firstReply->open();
    waitForRequests("PUT", teamPath, 2);
    EXPECT_TRUE(waitForToast("保存成功"));
    settle();
    const auto saves = backend().requests("PUT", teamPath);
    ASSERT_EQ(saves.size(), 2u) << "the same texts saved twice go out once";
    EXPECT_EQ(saves[0].json(), (json{{"name", "雷霆一队"}, {"description", "周末固定训练"}}));
    EXPECT_EQ(saves[1].json(), (json{{"name", "雷霆二队"}, {"description", "周末固定训练"}}));

    // Saved again with the texts already saved, while nothing is out: it goes, as any save does.
    Toast::hide();
    tapButton("保存修改");
    EXPECT_TRUE(waitForToast("保存成功"));
    EXPECT_EQ(backend().requests("PUT", teamPath).size(), 3u);
}

// The reload after a member change brings the new list and leaves the texts being edited alone;
// a text not touched follows the server.
TEST_F(TeamManageTest, AReloadKeepsTheTextsBeingEdited) {
    // What the second read brings: a new description and a fourth member, the team's name
    // unchanged. The name typed below differs from it, which shows whether the reload overwrites
    // it.
    json renamedOnServer = manageTeam("雷霆战队");
    renamedOnServer["description"] = "每晚八点训练";
    renamedOnServer["members"].push_back(manageMember(10004, "喵喵拳", "member"));
    backend().on("GET", teamPath,
                 std::vector<MockReply>{MockReply::json(manageTeam()), MockReply::json(renamedOnServer)});
    push(Screens::makeTeamManage(7));
    waitForRequests("GET", teamPath, 1);
    backend().on("POST", "/teams/7/members", MockReply::envelope(nullptr));

    ASSERT_TRUE(harness->tap(&nameField()));
    harness->replaceText("雷霆二队");
    // Editing ends before the next tap, yet the typed name is still unsaved.
    harness->window().endEditing(true);
    tapButton("+ 添加成员");
    ASSERT_TRUE(harness->fillAlertTextField(0, "喵喵拳"));
    harness->advance(0.5);
    choose("添加成员", "添加");
    EXPECT_TRUE(waitForToast("添加成功"));
    waitForRequests("GET", teamPath, 2);
    EXPECT_EQ(memberTable().numberOfRows(0), 4) << "the new member shows";
    EXPECT_EQ(nameField().text(), "雷霆二队") << "the unsaved name stays";
    EXPECT_EQ(descriptionView().text(), "每晚八点训练") << "the untouched description follows the server";
}

TEST_F(TeamManageTest, APickedLogoIsCompressedUploadedAndSavedWithTheSavedTexts) {
    open(MockReply::json(manageTeam()));
    // The first upload is refused and the second answered with an address, matching the two
    // outcomes looped over below.
    backend().on("POST", "/upload/image",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 413, "图片太大"),
                                        MockReply::envelope({{"url", "http://127.0.0.1/logo.jpg"}})});
    backend().on("PUT", teamPath, MockReply::envelope(nullptr));
    const auto picture = noisePicture(1000);
    // The same two steps the upload is expected to go through, cutting the centre square and
    // compressing, so the bytes sent can be matched exactly.
    const CompressedUpload expected = compressForUpload(*ui::ImagePickerController::centreSquare(*picture).first);
    EXPECT_GT(expected.passes, 1) << "the noise needs more than one encoding";

    // A save first: the logo's save must not undo it.
    ASSERT_TRUE(harness->tap(&nameField()));
    harness->replaceText("雷霆二队");
    tapButton("保存修改");
    EXPECT_TRUE(waitForToast("保存成功"));
    harness->advance(3);

    for (const char* outcome : {"Logo上传失败:图片太大", "战队Logo更新成功"}) {
        SCOPED_TRACE(outcome);
        pickLogo(picture);
        EXPECT_TRUE(waitForToast(outcome));
        EXPECT_FALSE(harness->find<LoadingView>()) << "the overlay ends either way";
        harness->advance(3);
    }
    const auto uploads = backend().requests("POST", "/upload/image");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].multipartPart(R"(Content-Disposition: form-data; name="type")"), "team_logo");
    const std::optional<std::string> sent = uploads[1].multipartPart(filePart);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, std::string(expected.data.begin(), expected.data.end()));
    // The rename made one PUT and the successful logo the other.
    const auto saves = backend().requests("PUT", teamPath);
    ASSERT_EQ(saves.size(), 2u) << "the failed upload saved nothing";
    EXPECT_EQ(saves[1].json(),
              (json{{"name", "雷霆二队"}, {"description", "周末固定训练"}, {"logo", "http://127.0.0.1/logo.jpg"}}));
    auto pictures = harness->findAll<ui::ImageView>([](const ui::ImageView& v) { return v.frame().width() == 64; });
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(pictures[0]->image());
    EXPECT_FALSE(labelShowing("雷")) << "the letter hides behind the picture";

    // A second logo replaces the picture in place.
    pickLogo(ui::Image::fromColor(ui::Color(0.1, 0.8, 0.3, 1), {50, 50}));
    EXPECT_TRUE(waitForToast("战队Logo更新成功"));
    // The logo is the image view 64 wide; exactly one of them means that a new picture takes the
    // old one's place instead of lying over it.
    pictures = harness->findAll<ui::ImageView>([](const ui::ImageView& v) { return v.frame().width() == 64; });
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(pictures[0]->image()->size().width, 50);
    EXPECT_EQ(loads(), 1u) << "neither the upload nor the logo save reloads";
}

// A saved name gives the badge its letter at once; a logo uploaded while a rename is out waits for
// its answer and goes with the new name, so the server ends with the name saved last.
TEST_F(TeamManageTest, ALogoSavedWhileARenameIsOutGoesWithTheNewName) {
    open(MockReply::json(manageTeam()));
    auto renameReply = std::make_shared<testsupport::MockGate>();
    // In turn: the first rename, the second rename held back, the logo's save.
    backend().on("PUT", teamPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr),
                                        MockReply(MockReply::envelope(nullptr)).heldUntil(renameReply),
                                        MockReply::envelope(nullptr)});
    backend().on("POST", "/upload/image", MockReply::envelope({{"url", "http://127.0.0.1/logo.jpg"}}));
    EXPECT_TRUE(labelShowing("雷"));
    ASSERT_TRUE(harness->tap(&nameField()));
    harness->replaceText("星辰战队");
    tapButton("保存修改");
    EXPECT_TRUE(waitForToast("保存成功"));
    EXPECT_TRUE(labelShowing("星")) << "the badge takes the saved name's letter";
    EXPECT_FALSE(labelShowing("雷"));
    harness->advance(3);

    ASSERT_TRUE(harness->tap(&nameField()));
    harness->replaceText("星辰二队");
    tapButton("保存修改");
    waitForRequests("PUT", teamPath, 2);
    pickLogo(ui::Image::fromColor(ui::Color(0.1, 0.8, 0.3, 1), {50, 50}));
    waitForRequests("POST", "/upload/image", 1);
    // Time for the upload's answer to come in and for a save that did not wait to go out.
    settle();
    EXPECT_EQ(backend().requests("PUT", teamPath).size(), 2u) << "the logo waits for the rename's answer";
    EXPECT_TRUE(harness->find<LoadingView>()) << "the overlay stays up while it waits";

    // The rename is answered first and the logo's save follows with 星辰二队, so the two cannot
    // overtake each other on the way.
    renameReply->open();
    waitForRequests("PUT", teamPath, 3);
    EXPECT_TRUE(waitForToast("战队Logo更新成功"));
    const auto saves = backend().requests("PUT", teamPath);
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(saves[1].json(), (json{{"name", "星辰二队"}, {"description", "周末固定训练"}}));
    EXPECT_EQ(saves[2].json(),
              (json{{"name", "星辰二队"}, {"description", "周末固定训练"}, {"logo", "http://127.0.0.1/logo.jpg"}}))
        << "the newest name goes with the logo";
    EXPECT_FALSE(harness->find<LoadingView>());
}

TEST_F(TeamManageTest, ALogoIsCompressedOffTheMainQueueAndASecondChangeWaits) {
    open(MockReply::json(manageTeam()));
    backend().on("POST", "/upload/image", MockReply::envelope({{"url", "http://127.0.0.1/logo.jpg"}}));
    backend().on("PUT", teamPath, MockReply::envelope(nullptr));
    // Held here and not through pickLogo, which would finish the compression before the test could
    // look at the time in between.
    testsupport::HeldPictureQueue held;
    tapButton("更换");
    choose("更换战队Logo", "从相册选择");
    ASSERT_TRUE(harness->pickImage(noisePicture(1200)));
    harness->advance(0.5);
    bool timerFired = false;
    // A task timed on the main queue fires within the second only if that queue is free, which it
    // would not be with the compression on it.
    core::DispatchQueue::main().asyncAfter(1.0, [&] { timerFired = true; });
    harness->advance(1.0);
    EXPECT_TRUE(timerFired) << "the main queue runs on while the logo is compressed";
    ASSERT_TRUE(harness->find<LoadingView>());
    EXPECT_TRUE(backend().requests("POST", "/upload/image").empty());
    // The tap's result is ignored: it makes no difference whether the overlay catches it or the
    // screen refuses, as long as no alert opens.
    harness->tap(harness->findByText("更换"));
    harness->advance(0.5);
    EXPECT_FALSE(harness->presented<ui::AlertController>()) << "no second change while one runs";

    ASSERT_TRUE(held.finish());
    EXPECT_TRUE(waitForToast("战队Logo更新成功"));
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_EQ(backend().requests("POST", "/upload/image").size(), 1u);
    EXPECT_EQ(backend().requests("PUT", teamPath).size(), 1u);
}

TEST_F(TeamManageTest, TheDefaultLogoIsTheLetterAndSendsNothing) {
    // The name begins with one character of four UTF-8 bytes, so a letter taken by byte would
    // break it apart.
    open(MockReply::json(manageTeam("\xF0\x9F\x94\xA5火焰")));
    EXPECT_TRUE(labelShowing("\xF0\x9F\x94\xA5"));
    // The read is forgotten, so that the 0 requests below stand for the choice alone.
    backend().clearRequests();
    tapButton("更换");
    choose("更换战队Logo", "使用默认");
    EXPECT_TRUE(waitForToast("已使用默认Logo"));
    EXPECT_TRUE(labelShowing("\xF0\x9F\x94\xA5"));
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(TeamManageTest, MemberActionsConfirmSendAndReload) {
    // The single reply answers each reload with the same three members, so row 0 is the captain
    // and row 2 is 10003 again after the addition and the removal.
    open(MockReply::json(manageTeam()));
    backend().on("POST", "/teams/7/members", MockReply::envelope(nullptr));
    backend().on("DELETE", "/teams/7/members/{id}", MockReply::envelope(nullptr));
    backend().on("PUT", "/teams/7/members/{id}/role",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 400, "队长请通过转让队长更换"),
                                        MockReply::envelope(nullptr)});

    tapButton("+ 添加成员");
    // The spaces around the name are sent as typed; nothing trims them on the way.
    ASSERT_TRUE(harness->fillAlertTextField(0, " 喵喵拳 "));
    harness->advance(0.5); // the keyboard settles
    choose("添加成员", "添加");
    EXPECT_TRUE(waitForToast("添加成功"));
    waitForRequests("GET", teamPath, 2);
    ASSERT_EQ(backend().requests("POST", "/teams/7/members").size(), 1u);
    EXPECT_EQ(backend().requests("POST", "/teams/7/members")[0].json(), (json{{"user_identifier", " 喵喵拳 "}}));
    harness->advance(3);

    tapButton("+ 添加成员");
    harness->advance(0.5); // the keyboard settles
    choose("添加成员", "添加");
    settle();
    EXPECT_EQ(backend().requests("POST", "/teams/7/members").size(), 1u) << "an empty identifier sends nothing";

    // Row 0 is the captain 10001, and the screen offers and sends this removal like any other.
    tapRowButton(0, "xmark.circle.fill");
    EXPECT_EQ(harness->alert()->message(), "确定要移除 夜行者 吗？");
    choose("移除成员", "移除");
    EXPECT_TRUE(waitForToast("移除成功"));
    waitForRequests("GET", teamPath, 3);
    ASSERT_EQ(backend().requests("DELETE", "/teams/7/members/10001").size(), 1u) << "the captain's row removes too";
    harness->advance(3);

    // The same choice twice: the server refuses the first and accepts the second.
    for (const char* outcome : {"队长请通过转让队长更换", "修改成功"}) {
        tapRowButton(2, "pencil");
        EXPECT_EQ(harness->alert()->message(), "为 枪神小白 选择角色");
        EXPECT_EQ(alertActionTitles(), (std::vector<std::string>{"队长", "副队长", "队员", "取消"}));
        choose("修改角色", "副队长");
        EXPECT_TRUE(waitForToast(outcome));
        harness->advance(3);
    }
    const auto roles = backend().requests("PUT", "/teams/7/members/10003/role");
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[1].json(), (json{{"role", "vice_captain"}}));
    // One first read, then one each for the addition, the removal and the accepted role: 4. The
    // empty identifier and the refused role add none.
    settle();
    EXPECT_EQ(loads(), 4u) << "only the accepted change reloads";
}

TEST_F(TeamManageTest, TheTransferNamesTheChosenMemberEvenAfterAReload) {
    // After the reload 枪神小白 stands in row 0 instead of row 2, and two rows are left, so a choice
    // kept as an index of 2 would point past the end.
    json reordered = manageTeam();
    reordered["members"] =
        json::array({manageMember(10003, "枪神小白", "member"), manageMember(10001, "夜行者", "captain")});
    backend().on("GET", teamPath, std::vector<MockReply>{MockReply::json(manageTeam()), MockReply::json(reordered)});
    push(Screens::makeTeamManage(7));
    waitForRequests("GET", teamPath, 1);
    auto removal = std::make_shared<testsupport::MockGate>();
    backend().on("DELETE", "/teams/7/members/{id}", MockReply(MockReply::envelope(nullptr)).heldUntil(removal));
    backend().on("POST", "/teams/7/transfer", MockReply::envelope(nullptr));

    // A removal whose reload lands while the transfer sheet is open.
    tapRowButton(1, "xmark.circle.fill");
    choose("移除成员", "移除");
    waitForRequests("DELETE", "/teams/7/members/{id}", 1);
    tapButton("转让队长");
    choose("转让队长", "确定转让");
    // The confirmation has given way to the sheet of members, built from the three still listed,
    // the captain among them.
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(alertActionTitles(), (std::vector<std::string>{"夜行者", "星辰大海", "枪神小白", "取消"}));
    removal->open();
    waitForRequests("GET", teamPath, 2);
    EXPECT_EQ(memberTable().numberOfRows(0), 2) << "the list behind the sheet was replaced";
    harness->advance(3); // the removal's toast goes
    ASSERT_TRUE(harness->chooseAlertAction("枪神小白"));
    EXPECT_TRUE(waitForToast("转让成功"));
    const auto transfers = backend().requests("POST", "/teams/7/transfer");
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].json(), (json{{"new_captain_id", 10003}}));
    harness->advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the tools popped themselves";
}

TEST_F(TeamManageTest, DisbandingPopsToTheRootAndAFailureStays) {
    open(MockReply::json(manageTeam()));
    // A second copy of the tools makes the stack three deep, so popping to the root can be told
    // from popping one screen.
    navigation->pushViewController(Screens::makeTeamManage(7), false);
    harness->advance(0.5);
    backend().on("DELETE", teamPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 403, "只有队长可以解散战队"),
                                        MockReply::envelope(nullptr)});
    tapButton("解散战队");
    choose("解散战队", "确定解散");
    EXPECT_TRUE(waitForToast("只有队长可以解散战队"));
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    harness->advance(3);
    tapButton("解散战队");
    EXPECT_EQ(harness->alert()->message(), "解散后战队将无法恢复，确定要解散吗？");
    choose("解散战队", "确定解散");
    EXPECT_TRUE(waitForToast("战队已解散"));
    harness->advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// A read of the team still out when a save of new texts goes through is dropped: its older name
// never comes back into the field or the badge.
TEST_F(TeamManageTest, AReadOverTakenByASaveDoesNotBringBackTheOldName) {
    auto reload = std::make_shared<testsupport::MockGate>();
    // Both later readings list the fourth member, but the held one has the old name and the one
    // after the save the new name. So the name on show tells which was used.
    json added = manageTeam();
    added["members"].push_back(manageMember(10004, "喵喵拳", "member"));
    json renamed = added;
    renamed["name"] = "雷霆二队";
    backend().on("GET", teamPath,
                 std::vector<MockReply>{MockReply::json(manageTeam()), MockReply::json(added).heldUntil(reload),
                                        MockReply::json(renamed)});
    push(Screens::makeTeamManage(7));
    waitForRequests("GET", teamPath, 1);
    backend().on("POST", "/teams/7/members", MockReply::envelope(nullptr));
    backend().on("PUT", teamPath, MockReply::envelope(nullptr));

    tapButton("+ 添加成员");
    ASSERT_TRUE(harness->fillAlertTextField(0, "喵喵拳"));
    harness->advance(0.5);
    choose("添加成员", "添加");
    EXPECT_TRUE(waitForToast("添加成功"));
    // The save has to go out with this read still pending, or there would be nothing to overtake.
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "the reload after the addition is out";
    ASSERT_TRUE(harness->tap(&nameField()));
    harness->replaceText("雷霆二队");
    harness->window().endEditing(true);
    tapButton("保存修改");
    EXPECT_TRUE(waitForToast("保存成功"));
    // A save alone reads nothing again; this third read makes up for the one it dropped, which was
    // to bring the new member.
    waitForRequests("GET", teamPath, 3);
    settle();
    EXPECT_EQ(memberTable().numberOfRows(0), 4) << "what the dropped read was to bring is read again";
    reload->open();
    // Lets the old reply arrive and be handled before the name is looked at.
    settle();
    harness->layout();
    EXPECT_EQ(nameField().text(), "雷霆二队") << "the read from before the save is dropped";
    EXPECT_TRUE(labelShowing("雷"));
}

// A member removed or given a role shows so at once, before the team is read again; a member
// removed offers no second removal.
TEST_F(TeamManageTest, AChangeOfAMemberShowsAtOnce) {
    // The second read is held, and even its data has all three members in their first roles, so
    // the changes seen below are made by the screen itself.
    auto reload = std::make_shared<testsupport::MockGate>();
    backend().on(
        "GET", teamPath,
        std::vector<MockReply>{MockReply::json(manageTeam()), MockReply::json(manageTeam()).heldUntil(reload)});
    push(Screens::makeTeamManage(7));
    waitForRequests("GET", teamPath, 1);
    backend().on("DELETE", "/teams/7/members/{id}", MockReply::envelope(nullptr));
    backend().on("PUT", "/teams/7/members/{id}/role", MockReply::envelope(nullptr));

    tapRowButton(2, "pencil");
    choose("修改角色", "副队长");
    EXPECT_TRUE(waitForToast("修改成功"));
    EXPECT_EQ(rowTexts(memberTable(), 2), (std::vector<std::string>{"枪", "枪神小白", "副队长"}));
    harness->advance(3);

    tapRowButton(0, "xmark.circle.fill");
    choose("移除成员", "移除");
    EXPECT_TRUE(waitForToast("移除成功"));
    ASSERT_EQ(memberTable().numberOfRows(0), 2);
    // The rows close up: the vice captain moves from row 1 to row 0.
    EXPECT_EQ(rowTexts(memberTable(), 0), (std::vector<std::string>{"星", "星辰大海", "副队长"}));
    reload->open();
    settle();
    EXPECT_EQ(backend().requests("DELETE", "/teams/7/members/{id}").size(), 1u);
}

// An addition that did not go through keeps what was typed for the next try.
TEST_F(TeamManageTest, AFailedAdditionKeepsWhatWasTyped) {
    open(MockReply::json(manageTeam()));
    backend().on("POST", "/teams/7/members",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 404, "用户不存在"), MockReply::envelope(nullptr)});
    tapButton("+ 添加成员");
    ASSERT_TRUE(harness->fillAlertTextField(0, "喵喵拳"));
    harness->advance(0.5);
    choose("添加成员", "添加");
    EXPECT_TRUE(waitForToast("用户不存在"));
    harness->advance(3);
    tapButton("+ 添加成员");
    ASSERT_TRUE(harness->alert());
    // The text has outlived the first alert; after an addition that worked it is dropped, as the
    // last check shows.
    ASSERT_EQ(harness->alert()->textFields().size(), 1u);
    EXPECT_EQ(harness->alert()->textFields()[0]->text(), "喵喵拳") << "what was typed is there again";
    harness->advance(0.5);
    choose("添加成员", "添加");
    EXPECT_TRUE(waitForToast("添加成功"));
    EXPECT_EQ(backend().requests("POST", "/teams/7/members").back().json(), (json{{"user_identifier", "喵喵拳"}}));
    harness->advance(3);
    tapButton("+ 添加成员");
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(harness->alert()->textFields()[0]->text(), "") << "an addition made leaves nothing to offer";
}

} // namespace
