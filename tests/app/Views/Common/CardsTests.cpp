/*
 * Checks the look of four small decorative views: a card, a divider, a corner badge and a framed
 * avatar. The card is tested without a window, as its style is readable straight from its layer;
 * the others are put in the fixture's window and laid out, because their frames are part of what
 * is checked. In the loops over several cases the view is removed at the end of a pass, so that
 * passes do not pile up in the shared window.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KitFixture.h"
#include "Constants/AppColors.h"
#include "Views/Common/CornerBadge.h"
#include "Views/Common/CyberAvatarView.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/TechDivider.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/StackView.h"

namespace {

class CardsTest : public kittest::KitFixture {};

TEST_F(CardsTest, CardBorderAndGlowFollowItsStyle) {
    TechCardView card;
    EXPECT_EQ(card.style(), TechCardView::Style::normal);
    EXPECT_EQ(card.backgroundColor(), AppColors::cardBackground());
    EXPECT_EQ(card.layer().cornerRadius(), 12);
    EXPECT_EQ(card.layer().borderWidth(), 1);
    EXPECT_EQ(card.layer().borderColor(), AppColors::border());
    EXPECT_EQ(card.layer().shadowOpacity(), 0);
    // The card must not clip to its bounds, or the glow outside its edge in the highlighted style
    // would be cut off.
    EXPECT_FALSE(card.clipsToBounds());

    card.setStyle(TechCardView::Style::highlighted);
    EXPECT_EQ(card.layer().borderColor(), AppColors::cyberCyan());
    EXPECT_EQ(card.layer().shadowColor(), AppColors::cyberCyan());
    EXPECT_EQ(card.layer().shadowRadius(), 8);
    EXPECT_EQ(card.layer().shadowOpacity(), 0.3);

    // Going back to normal has to take the glow away as well as restore the border. Opacity 0 is
    // enough for that, whatever shadow colour and radius remain.
    card.setStyle(TechCardView::Style::normal);
    EXPECT_EQ(card.layer().borderColor(), AppColors::border());
    EXPECT_EQ(card.layer().shadowOpacity(), 0);
    // Passing the style to the constructor must give the same glow as setting it later.
    EXPECT_EQ(TechCardView(TechCardView::Style::highlighted).layer().shadowOpacity(), 0.3);
}

TEST_F(CardsTest, DividerIsOnePointHighAndAsWideAsItsStack) {
    auto stack = std::make_shared<ui::StackView>();
    stack->setAxis(ui::LayoutAxis::Vertical);
    // Fill alignment in a vertical stack stretches the children sideways, so the divider gets the
    // stack's 300 points of width while its height of 1 has to come from the divider itself.
    stack->setAlignment(ui::StackView::Alignment::Fill);
    auto divider = std::make_shared<TechDivider>();
    auto filler = std::make_shared<ui::View>();
    stack->addArrangedSubview(divider);
    // The filler gives the stack something else to stretch over its 200 points of height, leaving
    // the divider at its own height.
    stack->addArrangedSubview(filler);
    place(stack, {10, 100, 300, 200});
    EXPECT_EQ(divider->frame().size, (ui::Size{300, 1}));
    EXPECT_EQ(divider->backgroundColor(), AppColors::divider());
}

TEST_F(CardsTest, BadgesShowTheirWordOutlinedInTheirColour) {
    struct Case {
        CornerBadge::Style style;
        const char* text;
        const ui::Color& color;
    };
    const Case cases[] = {
        {CornerBadge::Style::hot, "HOT", AppColors::danger()},
        {CornerBadge::Style::new_, "NEW", AppColors::neonGreen()},
        {CornerBadge::Style::official, "官方", AppColors::cyberCyan()},
        {CornerBadge::Style::top, "置顶", AppColors::neonPurple()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto badge = std::make_shared<CornerBadge>(c.style);
        // With the autoresizing mask turned off and no size constraints added here, the badge's
        // size has to come from its own content.
        badge->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(badge);
        window->layoutIfNeeded();
        auto labels = findAll<ui::Label>(*badge);
        ASSERT_EQ(labels.size(), 1u);
        const ui::Label& label = *labels[0];
        EXPECT_EQ(label.text(), c.text);
        EXPECT_EQ(label.textColor(), c.color);
        EXPECT_EQ(label.font(), ui::Font::systemFont(10, ui::FontWeight::Bold));
        EXPECT_EQ(badge->backgroundColor(), c.color.withAlphaComponent(0.15));
        EXPECT_EQ(badge->layer().borderColor(), c.color);
        EXPECT_EQ(badge->layer().borderWidth(), 1);
        EXPECT_EQ(badge->layer().cornerRadius(), 4);
        // The badge wraps its word: 6 pt each side, 2 pt above and below.
        const ui::Size word = label.intrinsicContentSize();
        // Padding counts twice per axis: a word 20 points wide gives a badge of 20 + 6 + 6 = 32.
        // The half-point tolerance allows for rounding in layout.
        EXPECT_NEAR(badge->frame().width(), word.width + 12, 0.5);
        EXPECT_NEAR(badge->frame().height(), word.height + 4, 0.5);
        badge->removeFromSuperview();
    }
}

TEST_F(CardsTest, AvatarRingIsTwoPointsAndItsCornersAnEighthOfTheHeight) {
    struct Case {
        double side;
        double radius;
    };
    // The radius is the side divided by 8: 40 / 8 = 5 and 80 / 8 = 10. Two sizes are needed to
    // tell a ratio from a fixed radius.
    for (const Case& c : {Case{40, 5}, Case{80, 10}}) {
        auto avatar = place(std::make_shared<CyberAvatarView>(), {20, 100, c.side, c.side});
        EXPECT_EQ(avatar->layer().cornerRadius(), c.radius);
        EXPECT_TRUE(avatar->clipsToBounds());
        auto pictures = findAll<ui::ImageView>(*avatar);
        ASSERT_EQ(pictures.size(), 1u);
        // The picture is inset by the 2-point ring on each side, so a 40-point avatar holds a
        // 36-point picture at (2, 2).
        EXPECT_EQ(pictures[0]->frame(), (ui::Rect{2, 2, c.side - 4, c.side - 4}));
        EXPECT_EQ(pictures[0]->contentMode(), ui::ContentMode::ScaleAspectFill);
        // The gradient ring has to be the first sublayer, behind the picture. The static_cast is
        // unchecked, so putting another kind of layer in front of it in the list would make this
        // line invalid.
        const auto& ring = static_cast<const ui::GradientLayer&>(*avatar->layer().sublayers().front());
        EXPECT_EQ(ring.frame(), avatar->bounds());
        EXPECT_EQ(ring.colors(), (std::vector<ui::Color>{AppColors::cyberCyan(), AppColors::neonPurple()}));

        auto picture = ui::Image::fromColor(ui::Color::redColor(), {10, 10});
        avatar->setImage(picture);
        EXPECT_EQ(avatar->image(), picture);
        EXPECT_EQ(pictures[0]->image(), picture);
        // Null is a valid value that empties the avatar.
        avatar->setImage(nullptr);
        EXPECT_EQ(avatar->image(), nullptr);
        avatar->removeFromSuperview();
    }
}

} // namespace
