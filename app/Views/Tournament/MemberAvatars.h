#pragma once

#include <cstddef>
#include <vector>

#include "Models/UserModels.h"

namespace ui {
class StackView;
}

namespace TournamentRegister {

// Above this many members the avatars end in a "+N" chip.
inline constexpr std::size_t shownMembers = 5;

// Replaces what `stack` holds with a 40-point circle per member, up to five, in list order, each
// with the nickname's first character ("?" without one) in dark letters on the accent colour, and
// after them, for more members, a grey chip reading "+" and how many more.
void showMemberAvatars(ui::StackView& stack, const std::vector<UserItem>& members);

} // namespace TournamentRegister
