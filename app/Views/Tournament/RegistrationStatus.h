#pragma once

#include <optional>
#include <string>

struct TournamentItem;

namespace ui {
class Color;
}

namespace TournamentRegister {

// The state of the player's registration for a tournament.
enum class RegistrationStatus { none, pending, approved, rejected };

// "待审核", "已通过", "已驳回", and the empty text for none.
std::string text(RegistrationStatus status);
// The warning, success and error colours, and clear for none.
const ui::Color& color(RegistrationStatus status);

// Why a tournament takes no registration: "赛事已结束" when it ended (even when also full),
// "赛事名额已满" from 32 participants on, whatever its own maximum; none while it is open.
std::optional<std::string> closedReason(const TournamentItem& tournament);

} // namespace TournamentRegister
