/*
 * Checks the texts and raw names of the AuthType levels, then how AuthBadgeView turns a level and
 * a size into its look. The view tests reach the badge's image view and label through partsOf()
 * and compare them with the layer's border, radius and colours. Level and size act separately:
 * setting a level decides visibility, colour, symbol and letter, while setting a size changes the
 * rounding and the icon's frame. The last test mixes the two to show that neither undoes the
 * other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Views/Common/AuthBadgeView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Window.h"

namespace {

struct BadgeParts {
    ui::ImageView* icon;
    ui::Label* label;
};

// Relies on subview order: index 0 is the icon and index 1 the label. A view of another type gives
// a null pointer from dynamic_cast, and a missing one makes at() throw, so a change in how the
// badge builds its subviews shows up here first.
BadgeParts partsOf(AuthBadgeView& badge) {
    EXPECT_EQ(badge.subviews().size(), 2u);
    return {dynamic_cast<ui::ImageView*>(badge.subviews().at(0).get()),
            dynamic_cast<ui::Label*>(badge.subviews().at(1).get())};
}

} // namespace

TEST(AuthTypeTest, NamesRequirementsAndBenefits) {
    struct Case {
        AuthType level;
        const char* displayName;
        std::vector<std::string> requirements;
        std::vector<std::string> benefits;
    };
    const Case cases[] = {
        {AuthType::none, "未认证", {}, {}},
        {AuthType::yellow, "黄色认证", {"完成实名认证"}, {"认证标识", "专属头像框"}},
        {AuthType::gold, "金色认证", {"完成实名认证", "绑定手机号"}, {"黄色认证权益", "优先客服"}},
        {AuthType::purple, "紫色认证", {"完成金色认证", "开通会员"}, {"紫色认证权益", "专属活动"}},
        {AuthType::red, "红色认证", {"完成紫色认证", "连续活跃30天"}, {"红色认证权益", "平台分红"}},
        {AuthType::blue, "蓝色认证", {"完成红色认证", "平台特邀用户"}, {"蓝色认证权益", "全站特权"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawString(c.level));
        EXPECT_EQ(std::string(displayName(c.level)), c.displayName);
        EXPECT_EQ(requirements(c.level), c.requirements);
        EXPECT_EQ(benefits(c.level), c.benefits);
    }
    EXPECT_EQ(authTypeFromRawValue("YELLOW"), AuthType::yellow);
    // The raw name is matched exactly: the leading space is not trimmed, so the result is empty
    // rather than AuthType::red.
    EXPECT_EQ(authTypeFromRawValue(" red"), std::nullopt);
}

TEST(AuthBadgeViewTest, NewBadgeIsHiddenAndPlain) {
    AuthBadgeView badge;
    const BadgeParts parts = partsOf(badge);
    // Both pointers are checked before use, as the lines below dereference them.
    ASSERT_TRUE(parts.icon && parts.label) << "icon first, the label over it";
    EXPECT_EQ(badge.authType(), AuthType::none);
    EXPECT_DOUBLE_EQ(badge.size(), 24);
    EXPECT_TRUE(badge.isHidden());
    EXPECT_EQ(badge.backgroundColor(), ui::Color::clear());
    EXPECT_FALSE(parts.icon->image());
    EXPECT_EQ(parts.label->text(), "");
    // The radius is still 0 although the size is 24: rounding is applied when a level or a size is
    // set, not on construction.
    EXPECT_DOUBLE_EQ(badge.layer().cornerRadius(), 0);
}

TEST(AuthBadgeViewTest, EachLevelShowsItsColourAndSymbol) {
    struct Case {
        AuthType level;
        const ui::Color& color;
        const char* symbol;
    };
    const Case cases[] = {
        {AuthType::yellow, AppColors::authYellow(), "star.fill"},
        {AuthType::gold, AppColors::authGold(), "crown.fill"},
        {AuthType::purple, AppColors::authPurple(), "mic.fill"},
        {AuthType::red, AppColors::authRed(), "trophy.fill"},
        {AuthType::blue, AppColors::authBlue(), "checkmark.seal.fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawString(c.level));
        auto badge = std::make_shared<AuthBadgeView>(ui::Rect{0, 0, 24, 24});
        const BadgeParts parts = partsOf(*badge);
        badge->setAuthType(c.level);
        badge->setAuthType(c.level); // the same level twice styles alike
        EXPECT_FALSE(badge->isHidden());
        // The fill is the level's colour at 20% opacity, while border, icon tint and letter use
        // the same colour in full.
        EXPECT_EQ(badge->backgroundColor(), c.color.withAlphaComponent(0.2));
        EXPECT_EQ(badge->layer().borderColor(), c.color);
        EXPECT_DOUBLE_EQ(badge->layer().borderWidth(), 1.5);
        // Half the size of 24, which makes the square badge a circle.
        EXPECT_DOUBLE_EQ(badge->layer().cornerRadius(), 12);
        ASSERT_TRUE(parts.icon->image());
        EXPECT_EQ(parts.icon->image()->symbolName(), c.symbol);
        EXPECT_EQ(parts.icon->tintColor(), c.color);
        EXPECT_EQ(parts.label->text(), "V");
        EXPECT_EQ(parts.label->textColor(), c.color);
    }
}

TEST(AuthBadgeViewTest, ResizingKeepsTheLookAndNoneClearsIt) {
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 100, 100});
    auto badge = std::make_shared<AuthBadgeView>(ui::Rect{0, 0, 40, 40});
    window->addSubview(badge);
    const BadgeParts parts = partsOf(*badge);

    badge->setSize(16);
    EXPECT_TRUE(badge->isHidden()) << "resizing a none badge rounds it but keeps it hidden";
    // The radius follows the size, not the frame: 16 / 2 = 8, though the view is 40 points wide.
    EXPECT_DOUBLE_EQ(badge->layer().cornerRadius(), 8);

    badge->setAuthType(AuthType::gold);
    badge->setSize(30);
    // The icon's frame is only up to date after a layout pass, so one is run before it is read.
    window->layoutIfNeeded();
    // The icon takes the new size and is centred in the 40-point badge: (40 - 30) / 2 = 5 on both
    // axes.
    EXPECT_EQ(parts.icon->frame(), (ui::Rect{5, 5, 30, 30})) << "centred, size × size";
    EXPECT_DOUBLE_EQ(badge->layer().cornerRadius(), 15);
    EXPECT_EQ(badge->layer().borderColor(), AppColors::authGold()) << "resizing does not restyle";
    EXPECT_EQ(parts.label->text(), "V");

    // Going back to none has to undo what gold set, so the fill, image and letter are checked as
    // well as the hidden flag.
    badge->setAuthType(AuthType::none);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->backgroundColor(), ui::Color::clear());
    EXPECT_FALSE(parts.icon->image());
    EXPECT_EQ(parts.label->text(), "");
}
