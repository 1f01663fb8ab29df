#pragma once

#include <cstdint>
#include <memory>

namespace ui {
class ViewController;
}

// Esports teams and tournaments.
namespace Screens {

// The team page is opened from the tournament rankings and standings; its "管理战队" opens the
// captain's tools of the same team.
std::shared_ptr<ui::ViewController> makeTeamDetail(int64_t teamId);
std::shared_ptr<ui::ViewController> makeTeamManage(int64_t teamId);

// The schedule of one tournament by round, opened from its detail page.
std::shared_ptr<ui::ViewController> makeTournamentSchedule(int64_t tournamentId);

} // namespace Screens
