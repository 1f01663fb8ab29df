/*
 * Checks the look and behaviour of the neon button, the neon text field and the two title labels
 * against the app's colours and fonts. Button tests change style, enabled state, loading and
 * touch, then read the colours, border and shadow that result, since these states overlap and one
 * must not wipe out another. Touches go through the dispatcher, so pressing and focus follow the
 * same path as a real finger. Sizes depend on the frames the fixture places the controls in.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KitFixture.h"
#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/CyberNavigationTitle.h"
#include "Views/Common/CyberTitleLabel.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonTextField.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"

namespace {

class NeonControlsTest : public kittest::KitFixture {};

TEST_F(NeonControlsTest, ButtonStylesPaintFillTitleAndBorderInTheirColour) {
    struct Case {
        NeonButton::Style style;
        const ui::Color& color;
    };
    const Case cases[] = {
        {NeonButton::Style::primary, AppColors::cyberCyan()},
        {NeonButton::Style::secondary, AppColors::neonPurple()},
        {NeonButton::Style::success, AppColors::neonGreen()},
        {NeonButton::Style::danger, AppColors::danger()},
    };
    // One button is restyled through all cases beside a newly made one, so anything a previous
    // style left behind would show as a difference between the two.
    auto restyled = std::make_shared<NeonButton>();
    for (const Case& c : cases) {
        NeonButton made(c.style);
        restyled->setStyle(c.style);
        for (NeonButton* button : {&made, restyled.get()}) {
            EXPECT_EQ(button->backgroundColor(), c.color.withAlphaComponent(0.15));
            EXPECT_EQ(button->titleColor(ui::ControlState::Normal), c.color);
            EXPECT_EQ(button->layer().borderColor(), c.color);
            EXPECT_EQ(button->layer().borderWidth(), 1);
            EXPECT_EQ(button->layer().cornerRadius(), 8);
            EXPECT_EQ(button->titleLabel().font(), AppFonts::subtitle());
        }
    }
    // A button made without a style is a primary one.
    EXPECT_EQ(NeonButton().style(), NeonButton::Style::primary);
}

TEST_F(NeonControlsTest, ADisabledButtonTurnsGreyWhateverItsStyleAndGetsItsColourBack) {
    for (const NeonButton::Style style : {NeonButton::Style::primary, NeonButton::Style::secondary,
                                          NeonButton::Style::success, NeonButton::Style::danger}) {
        // Each pass places its button at the same spot and removes it at the end, so the buttons
        // do not pile up in the window.
        auto button = place(std::make_shared<NeonButton>(style), {40, 100, 200, 48});
        button->setTitle("领取");
        const ui::Color& own = NeonButton::color(style);
        // Disabling overrides the title, fill and border colours together; the fill uses an alpha
        // of 0.12, not the 0.15 of an enabled button.
        button->setEnabled(false);
        EXPECT_EQ(button->currentTitleColor(), AppColors::textTertiary());
        EXPECT_EQ(button->titleLabel().textColor(), AppColors::textTertiary());
        EXPECT_EQ(button->backgroundColor(), AppColors::textTertiary().withAlphaComponent(0.12));
        EXPECT_EQ(button->layer().borderColor(), AppColors::border());
        // Setting a style repaints the button, so that path has to look at the enabled state too,
        // or the border would take the style's colour while the button is disabled.
        button->setStyle(style);
        EXPECT_EQ(button->layer().borderColor(), AppColors::border()) << "a new style keeps the disabled look";

        button->setEnabled(true);
        EXPECT_EQ(button->currentTitleColor(), own);
        EXPECT_EQ(button->backgroundColor(), own.withAlphaComponent(0.15));
        EXPECT_EQ(button->layer().borderColor(), own);

        // Loading disables the button as well, so the grey look cannot depend on the enabled state
        // alone: it must tell a loading button from one disabled by its caller.
        button->setLoading(true);
        EXPECT_EQ(button->layer().borderColor(), own) << "loading keeps the style's look";
        button->setLoading(false);
        button->removeFromSuperview();
    }
}

TEST_F(NeonControlsTest, ButtonGlowsAndShrinksWhileTheFingerIsDown) {
    auto button = place(std::make_shared<NeonButton>(NeonButton::Style::secondary), {40, 100, 200, 48});
    int taps = 0;
    button->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    const ui::Color purple = AppColors::neonPurple();

    // The press takes effect at once: the button shrinks to 0.98, its shadow appears in the
    // style's colour and its fill doubles from an alpha of 0.15 to 0.3.
    dispatcher->touchBegan({100, 120});
    EXPECT_EQ(button->transform(), ui::AffineTransform::makeScale(0.98, 0.98));
    EXPECT_EQ(button->layer().shadowRadius(), 10);
    EXPECT_EQ(button->layer().shadowOpacity(), 0.8);
    EXPECT_EQ(button->layer().shadowColor(), purple);
    EXPECT_EQ(button->backgroundColor(), purple.withAlphaComponent(0.3));
    // Dragging away keeps the pressed look until the finger lifts.
    dispatcher->touchMoved({100, 400});
    EXPECT_EQ(button->transform(), ui::AffineTransform::makeScale(0.98, 0.98));
    // The finger lifts at y 400, well below the button's bottom edge at 148, so the look resets
    // but no tap is counted.
    dispatcher->touchEnded({100, 400});
    EXPECT_EQ(button->transform(), ui::AffineTransform::identity());
    EXPECT_EQ(button->layer().shadowOpacity(), 0);
    EXPECT_EQ(button->backgroundColor(), purple.withAlphaComponent(0.15));
    EXPECT_EQ(taps, 0);

    advance(0.15);
    // A plain tap afterwards still counts, so the cancelled press left the button usable.
    dispatcher->tap(*button);
    EXPECT_EQ(taps, 1);
}

TEST_F(NeonControlsTest, LoadingSwapsTheTitleForATaggedSpinnerAndGivesItBack) {
    auto button = place(std::make_shared<NeonButton>(NeonButton::Style::success), {40, 100, 200, 48});
    button->setTitle("登录");
    button->setLoading(true);
    EXPECT_FALSE(button->isEnabled());
    // The title is emptied while the spinner shows, so the button has to remember the text to put
    // it back later.
    EXPECT_EQ(button->title(ui::ControlState::Normal), "");
    // The spinner is looked up by its tag, which is how other code can find it; the tag's value is
    // pinned here as well.
    auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(button->viewWithTag(NeonButton::loadingIndicatorTag));
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->tag(), 999);
    EXPECT_EQ(spinner->superview(), button.get());
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->color(), AppColors::neonGreen());
    window->layoutIfNeeded();
    // The middle of the 200 by 48 button, in the button's own coordinates.
    EXPECT_EQ(spinner->center(), (ui::Point{100, 24}));

    // Asking again neither loses the title nor stacks a second spinner.
    button->setLoading(true);
    EXPECT_EQ(findAll<ui::ActivityIndicatorView>(*button).size(), 1u);

    button->setLoading(false);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->title(ui::ControlState::Normal), "登录");
    EXPECT_EQ(button->viewWithTag(NeonButton::loadingIndicatorTag), nullptr);

    // Ending a load that is not running still enables a button its caller had disabled, and must
    // leave the current title alone instead of restoring a remembered one.
    button->setEnabled(false);
    button->setLoading(false);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->title(ui::ControlState::Normal), "登录");
}

TEST_F(NeonControlsTest, TextFieldPadsItsTextAndGlowsWhileFocused) {
    auto first = place(std::make_shared<NeonTextField>(), {20, 100, 350, 48});
    auto second = place(std::make_shared<NeonTextField>(), {20, 160, 350, 48});
    // The text keeps 16 points free at each side and 12 above and below: 350 - 2 * 16 = 318 wide
    // and 48 - 2 * 12 = 24 high. Editing uses the same area, so the text does not jump when the
    // field gains focus.
    EXPECT_EQ(first->textRect(first->bounds()), (ui::Rect{16, 12, 318, 24}));
    EXPECT_EQ(first->editingRect(first->bounds()), (ui::Rect{16, 12, 318, 24}));
    EXPECT_EQ(first->layer().borderColor(), AppColors::border());
    EXPECT_EQ(first->layer().shadowOpacity(), 0);
    EXPECT_EQ(first->tintColor(), AppColors::cyberCyan());
    EXPECT_EQ(first->font(), AppFonts::body());
    // The styled placeholder exists before any text is set, and setting the plain one must rebuild
    // it, or the new text would miss its grey colour.
    ASSERT_TRUE(first->attributedPlaceholder());
    EXPECT_EQ(first->attributedPlaceholder()->string(), "");

    first->setPlaceholder("请输入手机号");
    EXPECT_EQ(first->placeholder(), "请输入手机号");
    ASSERT_TRUE(first->attributedPlaceholder());
    EXPECT_EQ(first->attributedPlaceholder()->string(), "请输入手机号");
    EXPECT_EQ(first->attributedPlaceholder()->attributesAt(0).foregroundColor, AppColors::textTertiary());

    dispatcher->tap(*first);
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_EQ(first->layer().borderColor(), AppColors::cyberCyan());
    EXPECT_EQ(first->layer().shadowColor(), AppColors::cyberCyan());
    EXPECT_EQ(first->layer().shadowRadius(), 6);
    EXPECT_EQ(first->layer().shadowOpacity(), 0.5);

    // Focus moves straight from one field to the other. The first field must drop its glow because
    // it lost focus, with no call made to it directly.
    dispatcher->tap(*second);
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_EQ(first->layer().borderColor(), AppColors::border());
    EXPECT_EQ(first->layer().shadowOpacity(), 0);
    EXPECT_EQ(second->layer().borderColor(), AppColors::cyberCyan());
}

TEST_F(NeonControlsTest, TitleLabelsTakeTheirFontAndColour) {
    struct Case {
        CyberTitleLabel::Style style;
        double size;
        ui::FontWeight weight;
    };
    const Case cases[] = {
        {CyberTitleLabel::Style::h1, 24, ui::FontWeight::Bold},
        {CyberTitleLabel::Style::h2, 20, ui::FontWeight::Semibold},
        {CyberTitleLabel::Style::h3, 16, ui::FontWeight::Medium},
    };
    for (const Case& c : cases) {
        CyberTitleLabel label(c.style);
        EXPECT_EQ(label.font(), ui::Font::systemFont(c.size, c.weight));
        EXPECT_EQ(label.textColor(), AppColors::textPrimary());
    }
    // A label made without a style takes the h1 look.
    EXPECT_EQ(CyberTitleLabel().font(), ui::Font::systemFont(24, ui::FontWeight::Bold));

    CyberNavigationTitle title;
    EXPECT_EQ(title.font(), ui::Font::systemFont(18, ui::FontWeight::Bold));
    EXPECT_EQ(title.textColor(), AppColors::cyberCyan());
    EXPECT_EQ(title.textAlignment(), ui::TextAlignment::Center);
}

} // namespace
