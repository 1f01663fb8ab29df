#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Collections {

// What a collected entry is; the raw values are the segment indices of the collections screen.
enum class CollectionType : int {
    post = 0,
    user = 1,
    game = 2,
};

// The kind with that raw value, none for any other number.
std::optional<CollectionType> collectionTypeFromRawValue(int rawValue);

// One collected entry as the collections screen shows it. The screen makes its entries itself:
// they never travel to or from the server.
struct CollectionItem {
    int64_t id = 0;
    CollectionType type = CollectionType::post;
    // The first line of the cell: a post title, a nickname or a game name.
    std::string title;
    // Carried along; the cells draw fixed symbols whatever it holds.
    std::optional<std::string> imageUrl;
    // The second line: a post category, a user description or a game genre.
    std::string subtitle;
    // The collected post, user or game, handed to the screen that opens it.
    int64_t relatedId = 0;
};

// The six entries every load shows, two of each kind, in order.
std::vector<CollectionItem> sampleCollections();

} // namespace Collections
