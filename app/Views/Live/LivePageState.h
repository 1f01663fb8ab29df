#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ui {
class ScrollView;
}

// The endless paging of the live screens that ask for their own pages (plaza, square, replays):
// the page the next request asks for, whether another may exist, and one request in flight at a
// time. A reset (a new search or filter) starts again at page 1 at once, even while a page is
// out: the outstanding reply is then stale and is dropped when it comes.
class LivePageState {
public:
    // A page of at least this many entries keeps paging open.
    static constexpr std::size_t fullPage = 20;

    // Marks a request as started and returns its ticket, or none while one is out or after the
    // last page.
    std::optional<uint64_t> begin();
    // True when the reply of `ticket` still counts (it then ends the request in flight).
    bool accept(uint64_t ticket);
    // A page of `count` entries arrived: the counter moves on and a short page ends paging.
    void pageArrived(std::size_t count);
    void reset();

    int currentPage() const { return page; }
    bool hasMore() const { return more; }
    bool isLoading() const { return loading; }

    // Within 100 points of the end of the content, where the next page is asked for.
    static bool isNearEnd(const ui::ScrollView& scrollView);

private:
    int page = 1;
    bool more = true;
    bool loading = false;
    uint64_t generation = 0;
};
