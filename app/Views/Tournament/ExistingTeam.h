#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace TeamJoin {

// A team the sign-up lists or finds, as "/teams" answers it. Every member but the logo is
// required, so one bad team fails the whole list. The logo is read but not shown.
struct ExistingTeam {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> logo;
    int members = 0;
    int maxMembers = 0;
    int wins = 0;
    int losses = 0;
};

Decoded<ExistingTeam> readExistingTeam(JsonObjectReader& r);
void writeExistingTeam(JsonObjectWriter& w, const ExistingTeam& team);

} // namespace TeamJoin
