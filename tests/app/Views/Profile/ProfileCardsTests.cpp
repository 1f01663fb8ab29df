/*
 * Checks the cards of the Me tab one at a time, outside their screen. `place` puts a card in a
 * plain container and lays it out, then a test calls `configure` with sample records and reads
 * back texts, tints and sizes from the view tree. Several tests configure the same card
 * repeatedly, and the order of their cases matters because a card can keep a colour from the step
 * before. Callbacks are tested by tapping visible texts and collecting what is reported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Models/MembershipModels.h"
#include "Models/UserModels.h"
#include "Views/Profile/ProfileAuthCardView.h"
#include "Views/Profile/ProfileFunctionGridView.h"
#include "Views/Profile/ProfileSettingsListView.h"
#include "Views/Profile/ProfileStatsCardView.h"
#include "Views/Profile/ProfileUserCardView.h"
#include "Views/Profile/ProfileVipCardView.h"
#include "platform/core/Date.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/QuietWait.h"
#include "support/ScreenHarness.h"

namespace {

using namespace Profile;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// The case tables hold pointers to colours, with null for no check, so this colour needs an object
// that outlives them.
const ui::Color clearColour = ui::Color::clear();

class ProfileCardsTest : public ::testing::Test {
protected:
    // `card` placed at the top of a plain view, 358 wide as on the Me tab.
    template <class Card>
    std::shared_ptr<Card> place(std::shared_ptr<Card> card) {
        // The side margins of 16 leave 358 points in a window 390 wide. No height is constrained
        // here, so the heights the tests read are the card's own.
        auto container = std::make_shared<ui::View>();
        container->setBackgroundColor(AppColors::background());
        card->setTranslatesAutoresizingMaskIntoConstraints(false);
        container->addSubview(card);
        ui::LayoutConstraint::activate({
            card->topAnchor().constraintEqualTo(container->topAnchor(), 60),
            card->leadingAnchor().constraintEqualTo(container->leadingAnchor(), 16),
            card->trailingAnchor().constraintEqualTo(container->trailingAnchor(), -16),
        });
        harness.show(container);
        harness.layout();
        return card;
    }
    // Null when no image view shows the symbol, which the crown and seal checks use as the sign
    // that it is hidden.
    ui::ImageView* symbolView(const char* symbol) {
        return harness.find<ui::ImageView>(
            [&](const ui::ImageView& v) { return ScreenHarness::symbolName(v) == symbol; });
    }

    ScreenHarness harness;
};

// Unset and empty are kept apart: `std::nullopt` makes a card fall back to another text, while an
// empty string is taken as given.
UserItem user(std::optional<std::string> nickname, std::optional<std::string> username,
              std::optional<std::string> bio) {
    UserItem item;
    item.id = 1;
    item.nickname = std::move(nickname);
    item.username = std::move(username);
    item.bio = std::move(bio);
    return item;
}

TEST_F(ProfileCardsTest, UserCardNamesSignaturesCrownsAndSeals) {
    auto card = place(std::make_shared<ProfileUserCardView>());
    EXPECT_EQ(card->frame().height(), 112);

    struct Case {
        const char* name;
        UserItem user;
        const char* shownName;
        const char* shownBio;
    };
    // The name falls back from nickname to user name to "用户", but only past unset values: an empty
    // nickname is kept although a user name is there. Likewise an unset bio gets the stock
    // sentence and an empty one stays empty.
    const Case names[] = {
        {"both names", user("阿强", "qiang", "简介"), "阿强", "简介"},
        {"user name only", user(std::nullopt, "qiang", std::nullopt), "qiang", "这个人很懒，什么都没写"},
        {"no names", user(std::nullopt, std::nullopt, ""), "用户", ""},
        {"empty nickname kept", user("", "qiang", "x"), "", "x"},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        card->configure(c.user);
        harness.layout();
        EXPECT_TRUE(harness.findByText(c.shownName) || std::string(c.shownName).empty());
        if (*c.shownBio) {
            EXPECT_TRUE(harness.findByText(c.shownBio));
        }
        EXPECT_EQ(card->frame().height(), 112);
    }

    struct Crown {
        std::optional<int64_t> level;
        bool shown;
        const ui::Color* tint;
    };
    // An unset level, 0 and negative levels show no crown. Levels 1 to 4 have a colour each, and 5
    // still has its crown view but with a clear tint.
    const Crown crowns[] = {{std::nullopt, false, nullptr},
                            {0, false, nullptr},
                            {-1, false, nullptr},
                            {1, true, &AppColors::vipSilver()},
                            {2, true, &AppColors::vipGold()},
                            {3, true, &AppColors::vipDiamond()},
                            {4, true, &AppColors::vipSupreme()},
                            {5, true, &clearColour}};
    for (const Crown& c : crowns) {
        SCOPED_TRACE(c.level.value_or(-99));
        UserItem item = user("a", std::nullopt, std::nullopt);
        item.vipLevel = c.level;
        card->configure(item);
        harness.layout();
        ui::ImageView* crown = symbolView("crown.fill");
        EXPECT_EQ(crown != nullptr, c.shown);
        if (crown && c.tint) {
            EXPECT_EQ(crown->tintColor(), *c.tint);
        }
    }

    struct Seal {
        bool verified;
        std::optional<std::string> authType;
        bool shown;
        const ui::Color* tint;
    };
    // Run in this order on one card. The first seal has the starting colour; "PuRPle" shows that
    // case does not matter; the next one has no type and keeps the purple from the step before. A
    // type without a colour, such as "none", gives a clear tint, and a type on an unverified user
    // shows no seal.
    const Seal seals[] = {
        {true, std::nullopt, true, &AppColors::primary()},
        {false, "purple", false, nullptr},
        {true, "PuRPle", true, &AppColors::authPurple()},
        {true, std::nullopt, true, &AppColors::authPurple()},
        {true, "none", true, &clearColour},
    };
    for (const Seal& s : seals) {
        SCOPED_TRACE(s.authType.value_or("(none)"));
        UserItem item = user("a", std::nullopt, std::nullopt);
        // Being verified is expressed by the date being set; there is no separate flag to fill in.
        if (s.verified) item.verifiedAt = core::Date::now();
        item.authType = s.authType;
        card->configure(item);
        harness.layout();
        ui::ImageView* seal = symbolView("checkmark.seal.fill");
        EXPECT_EQ(seal != nullptr, s.shown);
        if (seal && s.tint) {
            EXPECT_EQ(seal->tintColor(), *s.tint);
        }
    }
}

TEST_F(ProfileCardsTest, UserCardShowsOnlyTheLastAvatarAddressWithoutAToken) {
    testsupport::MockBackend pictures;
    // The two pictures differ in width, 8 and 4 pixels, so the width of the shown image tells
    // which download it came from.
    const auto red = ui::Image::fromColor(ui::Color(1, 0, 0, 1), {8, 8})->pngData();
    const auto blue = ui::Image::fromColor(ui::Color(0, 0, 1, 1), {4, 4})->pngData();
    auto oldPicture = std::make_shared<testsupport::MockGate>();
    pictures.onRoot("GET", "/media/old.png",
                    MockReply::text(std::string(red.begin(), red.end()), 200, "image/png").heldUntil(oldPicture));
    pictures.onRoot("GET", "/media/new.png", MockReply::text(std::string(blue.begin(), blue.end()), 200, "image/png"));

    auto card = place(std::make_shared<ProfileUserCardView>());
    UserItem item = user("a", std::nullopt, std::nullopt);
    item.avatar = "no address";
    card->configure(item);
    harness.layout();
    EXPECT_TRUE(symbolView("person.circle.fill")) << "no valid address: the placeholder";

    item.avatar = pictures.origin() + "/media/old.png";
    // Configured twice in a row, so the second address replaces the first while the first download
    // is still to be answered.
    card->configure(item);
    item.avatar = pictures.origin() + "/media/new.png";
    card->configure(item);
    ASSERT_TRUE(pictures.waitForRequests(2));
    // The avatar is recognised by being an image view that takes touches, as it has no text or
    // symbol to search for once a picture is in.
    auto* avatar = harness.find<ui::ImageView>([](const ui::ImageView& v) { return v.isUserInteractionEnabled(); });
    ASSERT_TRUE(avatar);
    ASSERT_TRUE(harness.waitUntil([&] { return avatar->image() && avatar->image()->size().width == 4; }));
    // The older download ends last.
    ASSERT_TRUE(pictures.waitForHeldReplies(1));
    // Released after the new picture is on show, so the outdated download is the last to finish.
    // If it were applied, the width would go from 4 to 8.
    oldPicture->open();
    ASSERT_TRUE(testsupport::waitUntilQuiet(&pictures));
    harness.layout();
    ASSERT_TRUE(avatar->image());
    EXPECT_EQ(avatar->image()->size().width, 4) << "the older download that ended later changed nothing";
    // The avatar addresses come from user data, so no request for them may carry the sign-in
    // header.
    for (const auto& request : pictures.requests()) EXPECT_FALSE(request.header("Authorization")) << request.path;
}

TEST_F(ProfileCardsTest, AvatarIsDecodedForTheSizeItIsShownAt) {
    // A large picture for an 80-point avatar: decoded for the avatar's device pixels, not at the
    // picture's own 1200 pixels square.
    testsupport::MockBackend pictures;
    const auto large = ui::Image::fromColor(ui::Color(0, 1, 0, 1), {1200, 1200})->pngData();
    pictures.onRoot("GET", "/media/large.png",
                    MockReply::text(std::string(large.begin(), large.end()), 200, "image/png"));

    auto card = place(std::make_shared<ProfileUserCardView>());
    UserItem item = user("a", std::nullopt, std::nullopt);
    item.avatar = pictures.origin() + "/media/large.png";
    card->configure(item);
    auto* avatar = harness.find<ui::ImageView>([](const ui::ImageView& v) { return v.isUserInteractionEnabled(); });
    ASSERT_TRUE(avatar);
    // The placeholder is a symbol image, so waiting for any image would end before the download is
    // shown.
    ASSERT_TRUE(harness.waitUntil([&] { return avatar->image() && !avatar->image()->isSymbol(); }, 10));
    const ui::PixelBuffer decoded = avatar->image()->pixels();
    // Points times the screen's scale: at a scale of 3 this is 240, so the decoded width must be
    // at least 240 and below 480. The lower bound keeps the avatar sharp, the upper one keeps
    // memory down.
    const double needed = 80 * ui::Screen::main().scale;
    EXPECT_GE(decoded.width(), needed);
    EXPECT_LT(decoded.width(), 2 * needed) << "decoded for the avatar, not at 1200 pixels";
}

TEST_F(ProfileCardsTest, StatisticsAndMembershipCards) {
    auto stats = place(std::make_shared<ProfileStatsCardView>());
    EXPECT_EQ(stats->frame().height(), 92);
    EXPECT_EQ(harness.findAllByText("--").size(), 4u) << "not known yet, which is not 0";
    std::vector<ProfileStatType> taps;
    // Tapped before a callback is set, to show that an empty callback is not called.
    harness.tap("获赞");
    EXPECT_TRUE(taps.empty()) << "nothing set: nothing happens";
    stats->onStatTapped = [&](ProfileStatType type) { taps.push_back(type); };
    for (const char* caption : {"关注", "粉丝", "获赞", "积分"}) harness.tap(caption);
    EXPECT_EQ(taps, (std::vector<ProfileStatType>{ProfileStatType::following, ProfileStatType::followers,
                                                  ProfileStatType::likes, ProfileStatType::points}));

    // Numbers are written as they are: 123456 without grouping, -3 with its sign, and a known 0 as
    // "0" where the card showed "--" before.
    UserStatsItem record;
    record.followingCount = 123456;
    record.followerCount = 0;
    record.postCount = -3;
    record.totalPoints = 10000;
    stats->configure(record);
    // Overwrites the points alone; the other three figures from the record must stay.
    stats->updatePoints(77);
    harness.layout();
    for (const char* text : {"123456", "0", "-3", "77"}) EXPECT_TRUE(harness.findByText(text)) << text;
    stats->configure(record);
    harness.layout();
    EXPECT_TRUE(harness.findByText("10000")) << "a later configure writes the points again";

    auto vip = std::make_shared<ProfileVipCardView>();
    place(vip);
    int vipTaps = 0;
    vip->onTap = [&] { ++vipTaps; };
    // Levels outside 1 to 5 are titled as ordinary users. `isVip` is false in all cases, so the
    // title has to follow from the level alone.
    const std::pair<int, const char*> levels[] = {{0, "普通用户"}, {-1, "普通用户"}, {6, "普通用户"}, {1, "白银会员"},
                                                  {2, "黄金会员"}, {3, "钻石会员"},  {4, "星耀会员"}, {5, "至尊会员"}};
    for (const auto& [level, title] : levels) {
        VipStatusItem status;
        status.level = level;
        status.isVip = false;
        vip->configure(status);
        harness.layout();
        EXPECT_TRUE(harness.findByText(title)) << level;
    }
    ASSERT_TRUE(harness.tap("0/100 升级"));
    ui::ImageView* chevron = harness.find<ui::ImageView>(
        [](const ui::ImageView& v) { return ScreenHarness::symbolName(v) == "chevron.right"; });
    ASSERT_TRUE(chevron);
    // The text and the chevron each count one tap, which makes 2: the callback covers the card,
    // not a single button in it.
    harness.tap(chevron);
    EXPECT_EQ(vipTaps, 2);
}

TEST_F(ProfileCardsTest, VerificationCardKeepsTheSealColourWhenNotVerified) {
    auto card = place(std::make_shared<ProfileAuthCardView>());
    ui::ImageView* seal = symbolView("checkmark.seal.fill");
    ASSERT_TRUE(seal);
    EXPECT_TRUE(harness.findByText("认证状态"));
    struct Step {
        bool verified;
        std::optional<std::string> authType;
        const char* status;
        const ui::Color* statusColour;
        const ui::Color* seal;
    };
    // The order matters, since one card goes through all steps. Unverified steps leave the seal's
    // colour alone: "gold" in the first does not replace the primary colour, and the fourth keeps
    // the red of the third. A verified user without a type gets a clear seal here, whereas the
    // user card keeps its earlier colour.
    const Step steps[] = {
        {false, "gold", "未认证", &AppColors::textTertiary(), &AppColors::primary()},
        {true, "Gold", "已认证", &AppColors::success(), &AppColors::authGold()},
        {true, "red", "已认证", &AppColors::success(), &AppColors::authRed()},
        {false, std::nullopt, "未认证", &AppColors::textTertiary(), &AppColors::authRed()},
        {true, std::nullopt, "已认证", &AppColors::success(), &clearColour},
        {true, "none", "已认证", &AppColors::success(), &clearColour},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.authType.value_or("(none)"));
        card->configure(s.verified, s.authType);
        harness.layout();
        auto* label = dynamic_cast<ui::Label*>(harness.findByText(s.status));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->textColor(), *s.statusColour);
        // The seal is the same view found before the first `configure`, so the card must recolour
        // it rather than replace it.
        EXPECT_EQ(seal->tintColor(), *s.seal);
    }
    int taps = 0;
    card->onTap = [&] { ++taps; };
    harness.tap("认证状态");
    harness.tap(seal);
    EXPECT_EQ(taps, 2);
}

TEST_F(ProfileCardsTest, GridAndListReportTheirEntries) {
    auto grid = std::make_shared<ProfileFunctionGridView>();
    place(grid);
    std::vector<ProfileFunctionType> taps;
    harness.tap("收藏");
    grid->onItemTapped = [&](ProfileFunctionType type) { taps.push_back(type); };
    // Listed in the order of the enum's values, because the loop below expects the tap at position
    // i to report the type with value i.
    const char* titles[] = {"收藏", "历史",  "钱包",     "订单",       "客服",    "帮助",
                            "认证", "Steam", "积分商城", "创作者中心", "数据中心"};
    for (const char* title : titles) ASSERT_TRUE(harness.tap(title)) << title;
    ASSERT_EQ(taps.size(), 11u);
    for (std::size_t i = 0; i < taps.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(taps[i]), i);
    // The last row's two entries each take half of the grid's width.
    const double gridWidth = grid->frame().width();
    ui::View* wide = harness.findByText("创作者中心");
    ui::View* narrow = harness.findByText("收藏");
    ASSERT_TRUE(wide && wide->superview());
    ASSERT_TRUE(narrow && narrow->superview());
    // Eleven entries make three rows of three and a last row of two, so an entry is a third of the
    // width above and half of it in the last row. The superview of the title label is the entry
    // itself.
    EXPECT_NEAR(wide->superview()->frame().width(), gridWidth / 2, 0.01);
    EXPECT_NEAR(narrow->superview()->frame().width(), gridWidth / 3, 0.01);
    taps.clear();
    // A point 8 below the grid's top edge, halfway across, which lies above the first row of
    // entries.
    harness.tapAt({ScreenHarness::frameInWindow(*grid).midX(), ScreenHarness::frameInWindow(*grid).minY() + 8});
    EXPECT_TRUE(taps.empty()) << "the top margin reports nothing";
    EXPECT_TRUE(harness.snapshot("profile/function-grid.png"));

    auto list = std::make_shared<ProfileSettingsListView>();
    place(list);
    std::vector<ProfileSettingsType> rows;
    list->onItemTapped = [&](ProfileSettingsType type) { rows.push_back(type); };
    for (const char* title : {"账号安全", "通知设置", "隐私设置", "关于我们"}) ASSERT_TRUE(harness.tap(title));
    EXPECT_EQ(rows, (std::vector<ProfileSettingsType>{ProfileSettingsType::account, ProfileSettingsType::notification,
                                                      ProfileSettingsType::privacy, ProfileSettingsType::about}));
    // Separators are recognised by their height of 0.5. Four rows have three gaps, so there is
    // none after the last row.
    const auto separators = harness.findAll([](const ui::View& v) { return v.frame().height() == 0.5; });
    EXPECT_EQ(separators.size(), 3u);
    EXPECT_TRUE(harness.snapshot("profile/settings-list.png"));
}

} // namespace
