#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How every ranking shows its rows, whatever order the server sent them in: by place, the first
// place first; rows of the same place in the order sent; rows without a place after every placed
// one, in the order sent. No row stands without a name.
namespace RankOrder {

// A row's place from 1; none for a place below 1 (the server's way of saying "not placed") or for
// none sent.
inline std::optional<int64_t> place(int64_t rank) { return rank >= 1 ? std::optional<int64_t>(rank) : std::nullopt; }
inline std::optional<int64_t> place(const std::optional<int>& rank) { return rank ? place(*rank) : std::nullopt; }

// Orders `rows` as above; `placeOf(row)` gives a row's place (see `place`).
template <class Row, class PlaceOf>
void sortByPlace(std::vector<Row>& rows, PlaceOf placeOf) {
    std::ranges::stable_sort(rows, [&placeOf](const Row& a, const Row& b) {
        const std::optional<int64_t> placeA = placeOf(a);
        const std::optional<int64_t> placeB = placeOf(b);
        if (!placeB) return placeA.has_value();
        return placeA && *placeA < *placeB;
    });
}

// A ranked row's name as it shows: "--" for a name sent empty or blank, which is not known.
std::string nameText(const std::string& name);

} // namespace RankOrder
