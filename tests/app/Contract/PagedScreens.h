#pragma once

#include <map>
#include <string_view>

namespace contract {

// A screen whose list asks for its next page as the user nears its end.
struct PagedScreen {
    // Which list pages.
    std::string_view list;
    // The member of a listed entry whose text its row shows whole (a title, a name, a time).
    std::string_view rowText;
};

// The screens of the screen table whose list pages, by name: cases (f) and (p) hold each of them.
const std::map<std::string_view, PagedScreen>& pagedScreens();

} // namespace contract
