/*
 * Rebuilds a stack view's row of member circles from scratch on each call, so it can simply be
 * called again when the members change. The initials and the closing count come from one helper
 * and therefore share size and shape.
 */
#include "Views/Tournament/MemberAvatars.h"

#include <memory>
#include <string>

#include "Constants/AppColors.h"
#include "Utils/CharacterText.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"

namespace TournamentRegister {

namespace {

std::shared_ptr<ui::View> makeCircle(const ui::Color& fill, const ui::Font& font, const ui::Color& textColor,
                                     const std::string& text) {
    auto circle = std::make_shared<ui::View>();
    circle->setBackgroundColor(fill);
    // Half the fixed 40-point side, so the view is round.
    circle->layer().setCornerRadius(20);
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(textColor);
    label->setText(text);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    circle->addSubview(label);
    ui::LayoutConstraint::activate({
        circle->widthAnchor().constraintEqualToConstant(40),
        circle->heightAnchor().constraintEqualToConstant(40),
        label->centerXAnchor().constraintEqualTo(circle->centerXAnchor()),
        label->centerYAnchor().constraintEqualTo(circle->centerYAnchor()),
    });
    return circle;
}

} // namespace

void showMemberAvatars(ui::StackView& stack, const std::vector<UserItem>& members) {
    // Walks a copy of the list, because removing a view changes the stack's own list during the
    // loop.
    for (const std::shared_ptr<ui::View>& avatar : std::vector(stack.arrangedSubviews())) {
        stack.removeArrangedSubview(*avatar);
        // Taking a view out of the arranged ones leaves it a subview of the stack, so it has to be
        // removed from there too.
        avatar->removeFromSuperview();
    }
    for (std::size_t i = 0; i < members.size() && i < shownMembers; ++i)
        // Dark letters: white ones would be faint on the orange.
        stack.addArrangedSubview(makeCircle(AppColors::accent(), ui::Font::boldSystemFont(14), AppColors::background(),
                                            nameInitial(members[i].nickname.value_or(""))));
    // The strict comparison also keeps the unsigned subtraction from wrapping: 5 members give no
    // chip, 8 give "+3".
    if (members.size() > shownMembers)
        stack.addArrangedSubview(makeCircle(AppColors::surfaceVariant(), ui::Font::systemFont(12),
                                            AppColors::textSecondary(),
                                            "+" + std::to_string(members.size() - shownMembers)));
}

} // namespace TournamentRegister
