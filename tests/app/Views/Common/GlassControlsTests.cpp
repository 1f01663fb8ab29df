/*
 * Checks the glass-styled controls: card, button, navigation bar, tab bar, tab indicator, sheet,
 * search bar and avatar. Controls are placed in the fixture's window, their inner views are found
 * by type, and touches and typing go through the dispatcher so that real hit-testing decides who
 * receives them. A shared theme is the LiquidGlassView inside a control, whose corner radius,
 * style and transform are checked apart from those of the control around it. Layout or time has to
 * be advanced before frames or animation results are read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/CyberNavigationTitle.h"
#include "Views/Common/LiquidGlassAvatarView.h"
#include "Views/Common/LiquidGlassButton.h"
#include "Views/Common/LiquidGlassCardView.h"
#include "Views/Common/LiquidGlassNavigationBar.h"
#include "Views/Common/LiquidGlassSearchBar.h"
#include "Views/Common/LiquidGlassSheetBackground.h"
#include "Views/Common/LiquidGlassTabBar.h"
#include "Views/Common/LiquidGlassTabIndicator.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/VisualEffectView.h"

namespace {

class GlassControlsTest : public kittest::KitFixture {
protected:
    // Takes the first glass view found in the control; at(0) throws if there is none. The
    // reference stays valid only while the control keeps that view.
    static LiquidGlassView& glassOf(ui::View& control) { return *findAll<LiquidGlassView>(control).at(0); }
    // The blur view inside the glass has its own radius, which the tests expect to stay at 16 when
    // the control's radius changes.
    static double blurCorners(ui::View& control) {
        return findAll<ui::VisualEffectView>(control).at(0)->layer().cornerRadius();
    }
};

TEST_F(GlassControlsTest, CardPutsAddedViewsInItsInsetContentArea) {
    auto card = place(std::make_shared<LiquidGlassCardView>(), {20, 100, 300, 200});
    auto label = std::make_shared<ui::Label>();
    card->addSubview(label);
    // addSubview() on the card passes the view on to an inner content view, so the label's parent
    // is not the card.
    ASSERT_NE(label->superview(), card.get());
    // An inset of 16 on each side: 300 - 32 = 268 wide and 200 - 32 = 168 high.
    EXPECT_EQ(label->superview()->frame(), (ui::Rect{16, 16, 268, 168}));

    LiquidGlassView& glass = glassOf(*card);
    EXPECT_EQ(glass.style(), LiquidGlassView::Style::prominent);
    EXPECT_EQ(glass.frame(), (ui::Rect{0, 0, 300, 200}));
    // The card's own glass is the exception to that passing on: added again, it must stay a direct
    // child and not move into the content area.
    card->addSubview(glass.shared_from_this());
    EXPECT_EQ(glass.superview(), card.get());

    EXPECT_EQ(card->cornerRadius(), 16);
    // Before the first setCornerRadius() the card reports 16 and its glass has it, but the card's
    // own layer is still at 0. The setter then updates both layers, though not the blur.
    EXPECT_EQ(card->layer().cornerRadius(), 0);
    EXPECT_EQ(glass.layer().cornerRadius(), 16);
    card->setCornerRadius(24);
    EXPECT_EQ(card->layer().cornerRadius(), 24);
    EXPECT_EQ(glass.layer().cornerRadius(), 24);
    EXPECT_EQ(blurCorners(*card), 16);
}

TEST_F(GlassControlsTest, ButtonSinksOnlyItsGlassWhilePressed) {
    auto button = place(std::make_shared<LiquidGlassButton>(), {40, 100, 200, 50});
    button->setTitle("开始");
    LiquidGlassView& glass = glassOf(*button);
    EXPECT_EQ(glass.style(), LiquidGlassView::Style::subtle);
    // The glass is the first subview, which puts it behind the title.
    EXPECT_EQ(button->subviews().front().get(), &glass);
    EXPECT_EQ(button->layer().cornerRadius(), 12);
    EXPECT_EQ(glass.layer().cornerRadius(), 16);
    EXPECT_EQ(button->titleColor(ui::ControlState::Normal), AppColors::cyberCyan());
    EXPECT_EQ(button->titleLabel().font(), AppFonts::subtitle());
    int taps = 0;
    button->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);

    // The touch lands on the button's centre: 40 + 200 / 2 = 140 and 100 + 50 / 2 = 125.
    dispatcher->touchBegan({140, 125});
    EXPECT_EQ(glass.transform(), ui::AffineTransform::makeScale(0.96, 0.96));
    EXPECT_EQ(glass.layer().shadowOpacity(), 0.9);
    EXPECT_EQ(glass.layer().shadowRadius(), 15);
    // The press scales the glass alone; the button keeps its identity transform, so its touch area
    // does not shrink under the finger.
    EXPECT_EQ(button->transform(), ui::AffineTransform::identity());
    dispatcher->touchEnded({140, 125});
    EXPECT_EQ(taps, 1);
    // Release must restore the scale and the shadow, not just report the tap.
    EXPECT_EQ(glass.transform(), ui::AffineTransform::identity());
    EXPECT_EQ(glass.layer().shadowOpacity(), 0.6);
    EXPECT_EQ(glass.layer().shadowRadius(), 10);

    button->setCornerRadius(20);
    EXPECT_EQ(button->layer().cornerRadius(), 20);
    EXPECT_EQ(glass.layer().cornerRadius(), 20);
    EXPECT_EQ(blurCorners(*button), 16);
}

TEST_F(GlassControlsTest, NavigationBarButtonsFollowTheirSettings) {
    auto bar = place(std::make_shared<LiquidGlassNavigationBar>(), {0, 47, 390, 56});
    auto buttons = findAll<ui::Button>(*bar);
    ASSERT_EQ(buttons.size(), 2u);
    ui::Button& back = *buttons[0];
    ui::Button& right = *buttons[1];
    ASSERT_TRUE(back.image(ui::ControlState::Normal));
    EXPECT_EQ(back.image(ui::ControlState::Normal)->symbolName(), "arrow.left");
    EXPECT_FALSE(back.isHidden());
    EXPECT_TRUE(right.isHidden());
    EXPECT_EQ(back.frame(), (ui::Rect{16, 6, 44, 44}));
    // The right button's place is fixed even while it is hidden: 390 - 16 - 44 = 330 across, and
    // (56 - 44) / 2 = 6 down.
    EXPECT_EQ(right.frame(), (ui::Rect{330, 6, 44, 44}));

    // Taps without actions do nothing; with them, each runs its own.
    dispatcher->tap(back);
    int backs = 0, rights = 0;
    bar->onBack = [&] { ++backs; };
    bar->onRightButtonTap = [&] { ++rights; };
    dispatcher->tap(back);
    // Exactly 1, because the tap made before onBack was set must leave nothing behind to be
    // delivered later.
    EXPECT_EQ(backs, 1);

    bar->setShowBackButton(false);
    EXPECT_TRUE(back.isHidden());
    bar->setShowBackButton(true);
    EXPECT_FALSE(back.isHidden());

    bar->setRightButtonIcon("gearshape.fill");
    // Setting the same icon twice must leave the button visible with that icon.
    bar->setRightButtonIcon("gearshape.fill");
    EXPECT_FALSE(right.isHidden());
    ASSERT_TRUE(right.image(ui::ControlState::Normal));
    EXPECT_EQ(right.image(ui::ControlState::Normal)->symbolName(), "gearshape.fill");
    window->layoutIfNeeded();
    dispatcher->tap(right);
    EXPECT_EQ(rights, 1);
    // An empty optional hides the button, unlike an unknown name, which is tried next.
    bar->setRightButtonIcon(std::nullopt);
    EXPECT_TRUE(right.isHidden());
    // A name the symbol table lacks still shows the (empty) button, which still reports taps.
    bar->setRightButtonIcon("no.such.symbol");
    EXPECT_FALSE(right.isHidden());
    dispatcher->tap(right);
    EXPECT_EQ(rights, 2);

    auto* title = findAll<CyberNavigationTitle>(*bar).at(0);
    bar->setTitle("设置");
    EXPECT_EQ(title->text(), "设置");
    window->layoutIfNeeded();
    // The title is centred on the whole 390-point bar, not on the space left between the buttons.
    EXPECT_NEAR(title->center().x, 195, 0.5);
    bar->setTitle(std::nullopt);
    EXPECT_EQ(title->text(), "");
}

TEST_F(GlassControlsTest, TabBarAndIndicatorAreGlassFillingTheirArea) {
    auto tabBar = place(std::make_shared<LiquidGlassTabBar>(), {0, 760, 390, 84});
    EXPECT_EQ(glassOf(*tabBar).style(), LiquidGlassView::Style::prominent);
    EXPECT_EQ(glassOf(*tabBar).frame(), (ui::Rect{0, 0, 390, 84}));

    auto indicator = place(std::make_shared<LiquidGlassTabIndicator>(), {10, 770, 60, 8});
    EXPECT_EQ(glassOf(*indicator).style(), LiquidGlassView::Style::subtle);
    // The indicator rounds itself and its glass to 4, half its height of 8, while the blur inside
    // stays at 16.
    EXPECT_EQ(indicator->layer().cornerRadius(), 4);
    EXPECT_EQ(glassOf(*indicator).layer().cornerRadius(), 4);
    EXPECT_EQ(blurCorners(*indicator), 16);
    EXPECT_EQ(glassOf(*indicator).frame(), (ui::Rect{0, 0, 60, 8}));
}

TEST_F(GlassControlsTest, SheetSlidesUpReportsDimmedTapsAndLeavesOnDismiss) {
    auto host = place(std::make_shared<ui::View>(), window->bounds());
    auto sheet = std::make_shared<LiquidGlassSheetBackground>();
    sheet->show(*host);
    // Lets the slide-up finish, so the panel's resting frame is what gets measured.
    advance(0.5);
    window->layoutIfNeeded();
    EXPECT_EQ(sheet->frame(), host->bounds());
    LiquidGlassView& panel = glassOf(*sheet);
    // The panel is 300 high and rests on the host's bottom edge at 844, so it starts at 844 - 300
    // = 544.
    EXPECT_EQ(panel.frame(), (ui::Rect{0, 544, 390, 300}));
    // The handle is the panel's last subview, above the glass content, and centred: (390 - 40) / 2
    // = 175.
    ui::View& handle = *panel.subviews().back();
    EXPECT_EQ(handle.frame(), (ui::Rect{175, 12, 40, 4}));

    // A tap on the dimmed part with no onDismiss set must neither fail nor remove the sheet.
    dispatcher->tap(ui::Point{195, 200});
    EXPECT_EQ(sheet->superview(), host.get());
    int taps = 0;
    sheet->onDismiss = [&] { ++taps; };
    dispatcher->tap(ui::Point{195, 200});
    advance(1);
    dispatcher->tap(ui::Point{195, 200});
    // onDismiss merely reports the tap. The sheet stays up until dismiss() is called, so a second
    // tap, even a second later, is reported again.
    EXPECT_EQ(taps, 2);
    // At y = 700 the tap falls inside the panel, which spans 544 to 844, so it does not count as a
    // dimmed tap.
    dispatcher->tap(ui::Point{195, 700});
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(sheet->superview(), host.get());

    sheet->setSheetHeight(400);
    window->layoutIfNeeded();
    EXPECT_EQ(panel.frame(), (ui::Rect{0, 444, 390, 400}));

    bool completed = false;
    sheet->dismiss([&] {
        completed = true;
        // By the time the completion runs, the sheet has already left its host, so callers may
        // show something else from there.
        EXPECT_EQ(sheet->superview(), nullptr);
    });
    // The transform holds its final value as soon as dismiss() returns, moving the panel down by
    // its current height of 400; the clock then runs the animation out.
    EXPECT_EQ(panel.transform(), ui::AffineTransform::makeTranslation(0, 400));
    advance(0.3);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(host->subviews().empty());
    // Dismissing from code does not call onDismiss, so a handler that itself calls dismiss() is
    // not entered again.
    EXPECT_EQ(taps, 2);
}

TEST_F(GlassControlsTest, SearchBarReportsUserEditsClearsAndSearches) {
    auto bar = place(std::make_shared<LiquidGlassSearchBar>(), {20, 100, 350, 44});
    ui::TextField& field = *findAll<ui::TextField>(*bar).at(0);
    // The clear button is taken as the last button in the bar, so adding another after it would
    // break this lookup.
    ui::Button& clear = *findAll<ui::Button>(*bar).back();
    EXPECT_EQ(field.placeholder(), "搜索游戏、帖子...");
    EXPECT_EQ(field.returnKeyType(), ui::ReturnKeyType::Search);
    EXPECT_TRUE(clear.isHidden());
    std::vector<std::string> changes, searches;
    bar->onTextChange = [&](const std::string& text) { changes.push_back(text); };
    bar->onSearch = [&](const std::string& text) { searches.push_back(text); };

    dispatcher->tap(field);
    dispatcher->pressReturn();
    // Return reports a search even when the field is empty; leaving out blank searches is up to
    // the receiver.
    EXPECT_EQ(searches, (std::vector<std::string>{""}));

    dispatcher->tap(field);
    dispatcher->typeText("王者");
    EXPECT_FALSE(clear.isHidden());
    EXPECT_EQ(changes.back(), "王者");
    // One deletion per character: two empty the field, and the clear button hides again with it.
    dispatcher->deleteBackward();
    dispatcher->deleteBackward();
    EXPECT_TRUE(clear.isHidden());
    EXPECT_EQ(changes.back(), "");

    dispatcher->typeText("CS2");
    // Emptied so that what follows counts just the clear tap, which must report one change to an
    // empty text.
    changes.clear();
    dispatcher->tap(clear);
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(clear.isHidden());
    EXPECT_EQ(changes, (std::vector<std::string>{""}));
    // Still the single search from the Return key: clearing reports a change but does not search.
    EXPECT_EQ(searches.size(), 1u);

    changes.clear();
    // Text set from code is not a user edit: it reports no change and leaves the clear button
    // hidden, even though the field is no longer empty.
    bar->setText("原神");
    EXPECT_EQ(bar->text(), "原神");
    EXPECT_TRUE(clear.isHidden());
    EXPECT_TRUE(changes.empty());

    bar->setPlaceholder("搜索用户");
    EXPECT_EQ(field.placeholder(), "搜索用户");
    bar->setPlaceholder(std::nullopt);
    EXPECT_EQ(field.placeholder(), "");
}

TEST_F(GlassControlsTest, AvatarFramesItsPictureInGlass) {
    auto avatar = place(std::make_shared<LiquidGlassAvatarView>(), {20, 100, 60, 60});
    ui::ImageView& picture = *findAll<ui::ImageView>(*avatar).at(0);
    // The glass shows as a 4-point frame around the picture: 60 - 2 * 4 = 52.
    EXPECT_EQ(picture.frame(), (ui::Rect{4, 4, 52, 52}));
    EXPECT_EQ(picture.layer().cornerRadius(), 6);
    EXPECT_EQ(avatar->layer().cornerRadius(), 8);
    EXPECT_TRUE(avatar->clipsToBounds());
    EXPECT_EQ(glassOf(*avatar).layer().cornerRadius(), 8);
    auto image = ui::Image::fromColor(ui::Color::redColor(), {10, 10});
    avatar->setImage(image);
    EXPECT_EQ(avatar->image(), image);
    avatar->setImage(nullptr);
    EXPECT_EQ(picture.image(), nullptr);
}

} // namespace
