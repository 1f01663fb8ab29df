#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Constants/AppConstants.h"

// How a load of an endless list starts.
enum class PageLoad {
    // The page after the last one that came. Refused while a page is out; whether another page may
    // exist at all is the caller's question (hasMore), since some lists ask again past a short page.
    next,
    // Page 1 again, superseding whatever is out (its reply is dropped when it comes). The rows stay
    // until page 1 replaces them, and so does where paging stands: after a failed refresh the next
    // page is still the one after the last shown, so the rows scrolled past never vanish.
    refresh,
    // Like refresh, but the rows go at once: a new query or filter, whose old rows must not show.
    restart,
};

// One page request: the page to ask for and the load it belongs to.
struct PageTicket {
    int64_t page = 1;
    uint64_t generation = 0;
};

// The paging of an endless list: the page to ask for next, whether another may exist, the one
// request in flight and a generation that lets a superseded load's reply be dropped. It keeps no
// state of its own that its owner shows: it drives the owner's fields, under the names the owner
// gives them (`currentPage`, `hasMoreData`...), so that they stay readable and writable as before.
//
// A load goes like this:
//
//     const std::optional<PageTicket> ticket = paging.begin(refresh ? PageLoad::refresh : PageLoad::next);
//     if (!ticket)
//         return;                                  // a page is already out
//     NetworkService::getThings(ticket->page, ..., [ticket = *ticket](Result<...> result) {
//         if (!paging.accept(ticket))
//             return;                              // superseded by a later refresh
//         if (!result)
//             return report(result.error());       // nothing changed: the same page is asked again
//         paging.arrived(ticket, std::move(*result));
//     });
//
// Use the cursor alone (PageCursor) when one page fills several lists; PagedList<T> adds the rows.
template <class Page = int>
class PageCursor {
public:
    // Pages of at least `fullPage` entries keep paging open.
    PageCursor(Page& currentPage, bool& hasMore, std::size_t fullPage = AppConstants::pageSize)
        : currentPage(currentPage),
          hasMore(hasMore),
          fullPage(fullPage) {}
    PageCursor(const PageCursor&) = delete;
    PageCursor& operator=(const PageCursor&) = delete;

    // Starts a load; none when it is refused (a next page while one is out). A restart sets the page
    // to 1 and "more" to true at once, as its rows go; a refresh asks for page 1 and leaves both to
    // its answer.
    std::optional<PageTicket> begin(PageLoad load) {
        if (load == PageLoad::next) {
            if (inFlight) return std::nullopt;
            inFlight = true;
            firstPageOut = false;
            return PageTicket{static_cast<int64_t>(currentPage), generation};
        }
        firstPageOut = true;
        if (load == PageLoad::restart) {
            currentPage = 1;
            hasMore = true;
        }
        ++generation;
        inFlight = true;
        return PageTicket{1, generation};
    }

    // Whether the reply of `ticket` still counts; when it does, the request in flight has ended.
    // Call it once per reply, before looking at the reply.
    bool accept(const PageTicket& ticket) {
        if (ticket.generation != generation || !inFlight) return false;
        inFlight = false;
        return true;
    }

    // A page of `count` entries arrived for an accepted ticket: the counter moves past it and a
    // short page ends paging, unless `more` says otherwise (a list that counts against a total).
    void arrived(const PageTicket& ticket, std::size_t count, std::optional<bool> more = std::nullopt) {
        currentPage = static_cast<Page>(ticket.page + 1);
        hasMore = more.value_or(count >= fullPage);
    }

    // Drops whatever is out (its reply will not count) without starting a load.
    void cancel() {
        ++generation;
        inFlight = false;
    }

    bool isLoading() const { return inFlight; }
    // Whether the load out is of page 1 again (a refresh or a restart), not a next page.
    bool isReadingFirstPageAgain() const { return inFlight && firstPageOut; }

private:
    Page& currentPage;
    bool& hasMore;
    std::size_t fullPage;
    bool inFlight = false;
    bool firstPageOut = false;
    uint64_t generation = 0;
};

// A row that knows which record it is: two rows of one id are one record.
template <class T>
concept RowWithId = requires(const T& row) {
    row.id;
};

// The cursor with the rows it fills: page 1 replaces them (so a first page asked for again never
// repeats what is shown), a later page appends, and a restart empties them at once. A later page
// leaves out the rows with an id shown already: a row added on the server between two reads pushes
// the last of one page onto the next, and it shows once.
template <class T, class Page = int>
class PagedList : public PageCursor<Page> {
public:
    PagedList(std::vector<T>& rows, Page& currentPage, bool& hasMore, std::size_t fullPage = AppConstants::pageSize)
        : PageCursor<Page>(currentPage, hasMore, fullPage),
          rows(rows) {}

    std::optional<PageTicket> begin(PageLoad load) {
        std::optional<PageTicket> ticket = PageCursor<Page>::begin(load);
        if (ticket && load == PageLoad::restart) {
            rows.clear();
            appendedFrom_.reset();
        }
        return ticket;
    }

    // The page of an accepted ticket arrived (see PageCursor::arrived for `more`). Whether paging
    // goes on is the page's own length, repeated rows included: the server had that many.
    void arrived(const PageTicket& ticket, std::vector<T> page, std::optional<bool> more = std::nullopt) {
        PageCursor<Page>::arrived(ticket, page.size(), more);
        if (ticket.page == 1) {
            rows = std::move(page);
            appendedFrom_.reset();
        } else {
            appendedFrom_ = rows.size();
            dropRowsShown(page);
            rows.insert(rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        }
    }

    // Where the last page that arrived was appended (the index of its first row); none when it
    // replaced the rows or a restart emptied them since. A list on screen that shows exactly the
    // rows before that index needs only the new rows added (ListBindingSource::appendedFrom).
    std::optional<std::size_t> appendedFrom() const { return appendedFrom_; }

private:
    // Leaves out of `page` the rows whose id the list shows already; the rest keep their order. It
    // costs with the page and one look at each row shown.
    void dropRowsShown(std::vector<T>& page) const {
        if constexpr (RowWithId<T>) {
            using Id = std::remove_cvref_t<decltype(std::declval<const T&>().id)>;
            std::unordered_set<Id> pageIds;
            for (const T& row : page) pageIds.insert(row.id);
            std::unordered_set<Id> shown;
            for (const T& row : rows)
                if (pageIds.contains(row.id)) shown.insert(row.id);
            if (!shown.empty()) std::erase_if(page, [&shown](const T& row) { return shown.contains(row.id); });
        }
    }

    std::vector<T>& rows;
    std::optional<std::size_t> appendedFrom_;
};
