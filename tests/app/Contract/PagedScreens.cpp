/*
 * Supplies the table both paging cases take their parameters from, so an entry here adds a run of
 * each.
 */
#include "PagedScreens.h"

namespace contract {

const std::map<std::string_view, PagedScreen>& pagedScreens() {
    // Built on the first call and kept, so the returned reference stays valid. A `rowText` the
    // entries lack leaves case (p)'s rows unnumbered.
    static const std::map<std::string_view, PagedScreen> screens = {
        {"home", {.list = "the recommended posts under the banner and the quick entries", .rowText = "title"}},
        {"live-plaza", {.list = "the grid of rooms on air", .rowText = "title"}},
        {"live-square", {.list = "the grid of rooms of the square", .rowText = "title"}},
        {"live-replays", {.list = "the replays", .rowText = "title"}},
        {"products", {.list = "the grid of products (it pages as cards come into view)", .rowText = "name"}},
        {"recharge-records", {.list = "the recharge records", .rowText = "created_at"}},
    };
    return screens;
}

} // namespace contract
