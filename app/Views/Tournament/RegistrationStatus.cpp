/*
 * Turns a registration state into display text and colour, and tells from a tournament's status
 * and participant count why it is closed.
 */
#include "Views/Tournament/RegistrationStatus.h"

#include "Constants/AppColors.h"
#include "Models/TournamentModels.h"
#include "platform/ui/drawing/Color.h"

namespace TournamentRegister {

std::string text(RegistrationStatus status) {
    switch (status) {
    case RegistrationStatus::pending: return "待审核";
    case RegistrationStatus::approved: return "已通过";
    case RegistrationStatus::rejected: return "已驳回";
    // There is no default case, so a compiler can warn when a new state has no text here.
    case RegistrationStatus::none: break;
    }
    return "";
}

const ui::Color& color(RegistrationStatus status) {
    // Static because the function returns a reference, which must outlive the call.
    static const ui::Color clear = ui::Color::clear();
    switch (status) {
    case RegistrationStatus::pending: return AppColors::warning();
    case RegistrationStatus::approved: return AppColors::success();
    case RegistrationStatus::rejected: return AppColors::error();
    case RegistrationStatus::none: break;
    }
    return clear;
}

std::optional<std::string> closedReason(const TournamentItem& tournament) {
    constexpr int64_t participantLimit = 32;
    if (tournament.status() == TournamentStatus::ended) return "赛事已结束";
    // At 31 participants there is still room, at 32 there is none.
    if (tournament.currentParticipants >= participantLimit) return "赛事名额已满";
    return std::nullopt;
}

} // namespace TournamentRegister
