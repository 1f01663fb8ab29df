/*
 * Supplies the name text for ranking rows.
 */
#include "Utils/RankOrder.h"

#include "Utils/NumberText.h"

namespace RankOrder {

std::string nameText(const std::string& name) {
    // all_of is true for an empty string, so that counts as blank too.
    const bool blank =
        std::ranges::all_of(name, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    return blank ? unknownText : name;
}

} // namespace RankOrder
