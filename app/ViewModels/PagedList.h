#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <memory>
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
    // The pages shown read again, from page 1 to the last that came (page 1 alone for a list of
    // one page), superseding whatever is out (its reply is dropped when it comes). The rows stay
    // until those pages replace them, and so does where paging stands: after a failed refresh the
    // next page is still the one after the last shown, so the rows scrolled past never vanish, and
    // after one that answered the list holds what the server holds now, as far as the user read.
    refresh,
    // Like refresh, but the rows go at once: a new query or filter, whose old rows must not show.
    restart,
};

// One load's request: the pages to ask for (`page` through `lastPage`: one page but for the refresh
// of a list read past page 1) and the load it belongs to.
struct PageTicket {
    int64_t page = 1;
    int64_t lastPage = 1;
    uint64_t generation = 0;

    std::size_t pageCount() const { return lastPage >= page ? static_cast<std::size_t>(lastPage - page + 1) : 1; }
};

// The paging of an endless list: the page to ask for next, whether another may exist, the one
// request in flight and a generation that lets a superseded load's reply be dropped. It keeps no
// state of its own that its owner shows: it drives the owner's fields, under the names the owner
// gives them (`currentPage`, `hasMoreData`...), so that they stay readable and writable as before.
//
// A load of a PagedList goes like this:
//
//     const std::optional<PageTicket> ticket = paging.begin(refresh ? PageLoad::refresh : PageLoad::next);
//     if (!ticket)
//         return;                                  // a page is already out
//     paging.readPages(*ticket,
//         [](int page, auto completion) { NetworkService::getThings(page, ..., std::move(completion)); },
//         [ticket = *ticket](Result<std::vector<Thing>> result) {
//             if (!paging.accept(ticket))
//                 return;                          // superseded by a later refresh
//             if (!result)
//                 return report(result.error());   // nothing changed: the same pages are asked again
//             paging.arrived(ticket, std::move(*result));
//         });
//
// Use the cursor alone (PageCursor) when one page fills several lists (its ticket is always of one
// page, sent as `ticket->page`); PagedList<T> adds the rows.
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
            return PageTicket{static_cast<int64_t>(currentPage), static_cast<int64_t>(currentPage), generation};
        }
        firstPageOut = true;
        if (load == PageLoad::restart) {
            currentPage = 1;
            hasMore = true;
        }
        ++generation;
        inFlight = true;
        return PageTicket{1, 1, generation};
    }

    // Whether the reply of `ticket` still counts; when it does, the request in flight has ended.
    // Call it once per reply, before looking at the reply.
    bool accept(const PageTicket& ticket) {
        if (ticket.generation != generation || !inFlight) return false;
        inFlight = false;
        return true;
    }

    // The pages of an accepted ticket arrived with `count` entries in all: the counter moves past the
    // last and a short page ends paging, unless `more` says otherwise (a list that counts against a
    // total).
    void arrived(const PageTicket& ticket, std::size_t count, std::optional<bool> more = std::nullopt) {
        currentPage = static_cast<Page>(ticket.lastPage + 1);
        hasMore = more.value_or(count >= fullPage * ticket.pageCount());
    }

    // Drops whatever is out (its reply will not count) without starting a load.
    void cancel() {
        ++generation;
        inFlight = false;
    }

    bool isLoading() const { return inFlight; }
    // Whether the load out is of page 1 again (a refresh or a restart), not a next page.
    bool isReadingFirstPageAgain() const { return inFlight && firstPageOut; }

protected:
    // How many pages have come since page 1 (none before it has).
    int64_t pagesRead() const { return static_cast<int64_t>(currentPage) - 1; }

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

// The cursor with the rows it fills: the pages of a load from page 1 replace them (so a first page
// asked for again never repeats what is shown; a refresh reads again every page read, so that the
// rows scrolled past stay, as the server has them now), a later page appends, and a restart empties
// them at once. A later page leaves out the rows with an id shown already: a row added on the
// server between two reads pushes the last of one page onto the next, and it shows once.
template <class T, class Page = int>
class PagedList : public PageCursor<Page> {
public:
    PagedList(std::vector<T>& rows, Page& currentPage, bool& hasMore, std::size_t fullPage = AppConstants::pageSize)
        : PageCursor<Page>(currentPage, hasMore, fullPage),
          rows(rows) {}

    // Starts a load (see PageCursor::begin). A refresh of rows read past page 1 reads every page
    // read so far: its ticket runs to the last (readPages sends them all).
    std::optional<PageTicket> begin(PageLoad load) {
        std::optional<PageTicket> ticket = PageCursor<Page>::begin(load);
        if (ticket && load == PageLoad::restart) {
            rows.clear();
            appendedFrom_.reset();
        }
        if (ticket && load == PageLoad::refresh && !rows.empty())
            ticket->lastPage = std::max<int64_t>(1, this->pagesRead());
        return ticket;
    }

    // Sends every page of `ticket` at once, each with `send(page, completion)`, and hands `reply`
    // one answer when they are in: the rows of the pages one after another (a std::expected of
    // std::vector<T>, as a request's Result), or the first failure, after which what the others
    // bring counts for nothing. A request's value is a page's rows, or a record whose `list` holds
    // them. The completions run where the requests complete; `reply` runs in the last of them.
    template <class Send, class Reply>
    static void readPages(const PageTicket& ticket, Send send, Reply reply) {
        struct Pending {
            std::vector<std::vector<T>> pages;
            std::size_t left;
            bool ended;
            Reply reply;
        };
        const std::size_t count = ticket.pageCount();
        auto pending =
            std::make_shared<Pending>(Pending{std::vector<std::vector<T>>(count), count, false, std::move(reply)});
        for (std::size_t index = 0; index < count; ++index)
            send(static_cast<int>(ticket.page) + static_cast<int>(index), [pending, index](auto result) {
                if (pending->ended) return;
                using Answer = std::expected<std::vector<T>, std::remove_cvref_t<decltype(result.error())>>;
                if (!result) {
                    pending->ended = true;
                    pending->reply(Answer(std::unexpect, std::move(result.error())));
                    return;
                }
                pending->pages[index] = rowsOf(std::move(*result));
                if (--pending->left > 0) return;
                pending->ended = true;
                std::vector<T> all = std::move(pending->pages.front());
                for (std::size_t later = 1; later < pending->pages.size(); ++later)
                    all.insert(all.end(), std::make_move_iterator(pending->pages[later].begin()),
                               std::make_move_iterator(pending->pages[later].end()));
                pending->reply(Answer(std::move(all)));
            });
    }

    // The pages of an accepted ticket arrived, their rows one after another (see
    // PageCursor::arrived for `more`). Whether paging goes on is the pages' own length, repeated
    // rows included: the server had that many. Pages from page 1 replace the rows, a record twice
    // among them showing once, where it came first.
    void arrived(const PageTicket& ticket, std::vector<T> page, std::optional<bool> more = std::nullopt) {
        PageCursor<Page>::arrived(ticket, page.size(), more);
        if (ticket.page == 1) {
            dropRepeats(page);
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
    template <class Value>
    static std::vector<T> rowsOf(Value value) {
        if constexpr (requires { value.list; }) return std::move(value.list);
        else return value;
    }

    // Leaves out of `page` the rows whose id came earlier in it.
    static void dropRepeats(std::vector<T>& page) {
        if constexpr (RowWithId<T>) {
            using Id = std::remove_cvref_t<decltype(std::declval<const T&>().id)>;
            std::unordered_set<Id> seen;
            std::vector<T> kept;
            kept.reserve(page.size());
            for (T& row : page)
                if (seen.insert(row.id).second) kept.push_back(std::move(row));
            page = std::move(kept);
        }
    }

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
