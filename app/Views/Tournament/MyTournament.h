#pragma once

#include <cstdint>
#include <string>

#include "Models/Coding/Coding.h"

namespace MyTournaments {

// One tournament the signed-in user takes part in, as "/tournaments/my" lists it. All five
// members are required and typed; the join date is shown as it came.
struct MyTournament {
    int64_t id = 0;
    std::string title;
    std::string status;
    std::string joinDate;
    std::string teamName;
};

Decoded<MyTournament> readMyTournament(JsonObjectReader& r);
void writeMyTournament(JsonObjectWriter& w, const MyTournament& tournament);

} // namespace MyTournaments
