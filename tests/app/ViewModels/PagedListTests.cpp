/*
 * Tests the paging logic by itself, without a backend: PagedList, which keeps rows, and
 * PageCursor, which only keeps the position. A load is a begin that hands out a ticket, an accept
 * that says whether that ticket's reply still counts, and an arrived that takes the rows; a failed
 * load stops after accept. Both write their results into variables of their owner, which the tests
 * read directly. Page length is 3 in the list tests, so a page of three rows means more may
 * follow. The test of readPages covers the other half, joining several page replies into the one
 * answer a load takes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ViewModels/PagedList.h"

namespace {

// A list of ints paged by 3, driven by scripted steps: a load begins (or is refused), or the reply
// of the n-th ticket handed out arrives with some rows or fails.
struct PagingStep {
    // A reply step calls accept and then arrived; a failure step calls accept alone.
    enum Kind { begin, reply, failure } kind;
    // begin: how the load starts; reply/failure: unused.
    PageLoad load = PageLoad::next;
    // begin: the page asked for, none when refused; reply/failure: which ticket (0 = first handed out).
    std::optional<int64_t> pageOrTicket;
    // reply: the rows of the page.
    std::vector<int> page = {};
    // After the step.
    std::vector<int> rows = {};
    int currentPage = 1;
    bool hasMore = true;
    bool loading = false;
    // reply/failure: whether the reply counted.
    bool accepted = true;
};

// The steps of a case act on one list in turn, so each expected state builds on the step before.
struct PagingCase {
    const char* name;
    std::vector<PagingStep> steps;
};

// A granted load. It always leaves the list loading, and the rows given are those still shown
// while it is out: the old ones for a next page or a refresh, none for a restart.
PagingStep ask(PageLoad load, std::optional<int64_t> page, std::vector<int> rows, int currentPage, bool more) {
    return {PagingStep::begin, load, page, {}, std::move(rows), currentPage, more, true};
}

// A load that gets no ticket. Loading stays true by default because the load already out is the
// reason for the refusal.
PagingStep refused(std::vector<int> rows, int currentPage, bool more, bool loading = true) {
    return {PagingStep::begin, PageLoad::next, std::nullopt, {}, std::move(rows), currentPage, more, loading};
}

// A reply to a ticket, counted from 0 over the granted loads; refused ones take no number. A
// dropped reply passes false for accepted, and true for loading if a newer load is still out.
PagingStep answer(int64_t ticket, std::vector<int> page, std::vector<int> rows, int currentPage, bool more,
                  bool accepted = true, bool loading = false) {
    return {PagingStep::reply, PageLoad::next, ticket,  std::move(page), std::move(rows),
            currentPage,       more,           loading, accepted};
}

// A failed reply. The rows, page and flag given are the ones from before the load, since a failure
// changes none of them.
PagingStep fail(int64_t ticket, std::vector<int> rows, int currentPage, bool more, bool accepted = true,
                bool loading = false) {
    return {PagingStep::failure, PageLoad::next, ticket, {}, std::move(rows), currentPage, more, loading, accepted};
}

TEST(PagedListTest, PagingFollowsItsReplies) {
    // In the refresh that crosses a page, ticket 1 is page 2 and ticket 2 the refresh. The reply
    // to ticket 1 is dropped and the list stays loading; the reply to ticket 2 puts 7, 8, 9 in
    // place of 1, 2, 3 and makes page 2 the next one again.
    const PagingCase cases[] = {
        {"page 1 then 2",
         {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2, 3}, {1, 2, 3}, 2, true),
          ask(PageLoad::next, 2, {1, 2, 3}, 2, true), answer(1, {4, 5, 6}, {1, 2, 3, 4, 5, 6}, 3, true)}},
        {"a short page ends paging", {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2}, {1, 2}, 2, false)}},
        {"an empty page ends paging and keeps the rows",
         {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2, 3}, {1, 2, 3}, 2, true),
          ask(PageLoad::next, 2, {1, 2, 3}, 2, true), answer(1, {}, {1, 2, 3}, 3, false)}},
        {"two loads before a reply: the second is refused",
         {ask(PageLoad::next, 1, {}, 1, true), refused({}, 1, true), answer(0, {1, 2, 3}, {1, 2, 3}, 2, true),
          ask(PageLoad::next, 2, {1, 2, 3}, 2, true)}},
        {"a refresh crossing a page drops the page and replaces the rows",
         {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2, 3}, {1, 2, 3}, 2, true),
          ask(PageLoad::next, 2, {1, 2, 3}, 2, true), ask(PageLoad::refresh, 1, {1, 2, 3}, 2, true),
          answer(1, {4, 5, 6}, {1, 2, 3}, 2, true, false, true), answer(2, {7, 8, 9}, {7, 8, 9}, 2, true),
          ask(PageLoad::next, 2, {7, 8, 9}, 2, true)}},
        {"a failed refresh keeps the rows and where paging stands",
         {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2, 3}, {1, 2, 3}, 2, true),
          ask(PageLoad::next, 2, {1, 2, 3}, 2, true), answer(1, {4, 5, 6}, {1, 2, 3, 4, 5, 6}, 3, true),
          ask(PageLoad::refresh, 1, {1, 2, 3, 4, 5, 6}, 3, true), fail(2, {1, 2, 3, 4, 5, 6}, 3, true),
          ask(PageLoad::next, 3, {1, 2, 3, 4, 5, 6}, 3, true), answer(3, {7}, {1, 2, 3, 4, 5, 6, 7}, 4, false)}},
        {"a failed refresh after the last page leaves paging ended",
         {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2}, {1, 2}, 2, false),
          ask(PageLoad::refresh, 1, {1, 2}, 2, false), fail(1, {1, 2}, 2, false)}},
        {"a refresh that answers starts paging over from page 2",
         {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2}, {1, 2}, 2, false),
          ask(PageLoad::refresh, 1, {1, 2}, 2, false), answer(1, {5, 6, 7}, {5, 6, 7}, 2, true),
          ask(PageLoad::next, 2, {5, 6, 7}, 2, true)}},
        {"a failed next page is asked for again",
         {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2, 3}, {1, 2, 3}, 2, true),
          ask(PageLoad::next, 2, {1, 2, 3}, 2, true), fail(1, {1, 2, 3}, 2, true),
          ask(PageLoad::next, 2, {1, 2, 3}, 2, true)}},
        {"a restart empties the rows at once and drops what was out",
         {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2, 3}, {1, 2, 3}, 2, true),
          ask(PageLoad::next, 2, {1, 2, 3}, 2, true), ask(PageLoad::restart, 1, {}, 1, true),
          fail(1, {}, 1, true, false, true), answer(2, {9}, {9}, 2, false)}},
        {"a reply that came once does not count twice",
         {ask(PageLoad::next, 1, {}, 1, true), answer(0, {1, 2, 3}, {1, 2, 3}, 2, true),
          answer(0, {1, 2, 3}, {1, 2, 3}, 2, true, false)}},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> rows;
        int currentPage = 1;
        bool hasMore = true;
        // The list works on the three variables above, which stand for its owner's fields; the
        // checks after each step read them rather than ask the list.
        PagedList<int> paging(rows, currentPage, hasMore, 3);
        std::vector<PageTicket> tickets;
        for (std::size_t index = 0; index < c.steps.size(); ++index) {
            SCOPED_TRACE("step " + std::to_string(index));
            const PagingStep& step = c.steps[index];
            if (step.kind == PagingStep::begin) {
                const std::optional<PageTicket> ticket = paging.begin(step.load);
                // Fatal, since the lines below read both optionals once there is a ticket.
                ASSERT_EQ(ticket.has_value(), step.pageOrTicket.has_value());
                if (ticket) {
                    EXPECT_EQ(ticket->page, *step.pageOrTicket);
                    // Only granted loads are kept, which is what the ticket numbers in the steps
                    // count.
                    tickets.push_back(*ticket);
                }
            } else {
                const PageTicket ticket = tickets.at(static_cast<std::size_t>(*step.pageOrTicket));
                // Accepting ends the load the ticket belongs to, so a second reply to the same
                // ticket is refused even when nothing newer was begun.
                const bool accepted = paging.accept(ticket);
                EXPECT_EQ(accepted, step.accepted);
                // Rows of a dropped reply must not reach the list, and a failure has no rows to
                // give.
                if (accepted && step.kind == PagingStep::reply) paging.arrived(ticket, step.page);
            }
            // The whole state is compared after every step, so a refused load or a dropped reply
            // that changed something shows up at that step.
            EXPECT_EQ(rows, step.rows);
            EXPECT_EQ(currentPage, step.currentPage);
            EXPECT_EQ(hasMore, step.hasMore);
            EXPECT_EQ(paging.isLoading(), step.loading);
        }
    }
}

// A list on screen adds just the new rows when it knows where the last page went; anything that
// replaced or emptied the rows since must say none, or the screen would keep rows that are gone.
TEST(PagedListTest, KnowsWhereTheLastPageWasAppended) {
    std::vector<int> rows;
    int currentPage = 1;
    bool hasMore = true;
    PagedList<int> paging(rows, currentPage, hasMore, 3);
    // One load that succeeds, in the order the list needs: begin, accept, arrived.
    auto load = [&](PageLoad how, std::vector<int> page) {
        const std::optional<PageTicket> ticket = paging.begin(how);
        ASSERT_TRUE(ticket);
        ASSERT_TRUE(paging.accept(*ticket));
        paging.arrived(*ticket, std::move(page));
    };
    EXPECT_EQ(paging.appendedFrom(), std::nullopt);
    load(PageLoad::next, {1, 2, 3});
    EXPECT_EQ(paging.appendedFrom(), std::nullopt) << "page 1 replaces";
    load(PageLoad::next, {4, 5, 6});
    // The index of the first new row, which is the number of rows held before the page came: 3
    // here, and 6 after the next load.
    EXPECT_EQ(paging.appendedFrom(), std::optional<std::size_t>(3));
    load(PageLoad::next, {7});
    EXPECT_EQ(paging.appendedFrom(), std::optional<std::size_t>(6));

    // A failed load: the ticket is accepted, but no rows are handed over.
    const std::optional<PageTicket> failed = paging.begin(PageLoad::next);
    ASSERT_TRUE(failed && paging.accept(*failed));
    EXPECT_EQ(paging.appendedFrom(), std::optional<std::size_t>(6)) << "a failure changes no rows";

    load(PageLoad::refresh, {9, 8, 7});
    EXPECT_EQ(paging.appendedFrom(), std::nullopt) << "a refresh replaces";
    load(PageLoad::next, {6, 5, 4});
    ASSERT_EQ(paging.appendedFrom(), std::optional<std::size_t>(3));
    // No reply has come yet; beginning the restart is enough to empty the rows and forget where
    // the last page went.
    ASSERT_TRUE(paging.begin(PageLoad::restart));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(paging.appendedFrom(), std::nullopt) << "a restart empties the rows at once";
}

// A row with an id, as every record that pages has; its name tells one copy from another.
struct NamedRow {
    int64_t id = 0;
    std::string name;
    // Compares the name as well as the id, so a test can tell which of two copies of a record was
    // kept.
    bool operator==(const NamedRow&) const = default;
};

// A list of named rows paged by 3, and the owner's fields it drives.
struct NamedList {
    std::vector<NamedRow> rows;
    int currentPage = 1;
    bool hasMore = true;
    // Declared after the three fields it is built from, because members are initialised in the
    // order they are declared.
    PagedList<NamedRow> paging{rows, currentPage, hasMore, 3};

    // Each of `pages` read as the next page, one load each.
    ::testing::AssertionResult read(const std::vector<std::vector<NamedRow>>& pages) {
        for (const std::vector<NamedRow>& page : pages) {
            const std::optional<PageTicket> ticket = paging.begin(PageLoad::next);
            // Stops at the first load that is refused or does not count, so the ticket below is
            // present and accepted.
            if (!ticket || !paging.accept(*ticket)) return ::testing::AssertionFailure() << "a next page refused";
            paging.arrived(*ticket, page);
        }
        return ::testing::AssertionSuccess();
    }
};

// A record shows once, however the server's pages overlap; paging goes on by what the server sent,
// repeats included.
TEST(PagedListTest, ARecordShowsOnceWhateverThePagesRepeat) {
    struct Case {
        const char* name;
        std::vector<std::vector<NamedRow>> pages;
        std::vector<NamedRow> rows;
        std::optional<std::size_t> appendedFrom;
        bool hasMore;
    };
    // In the second case page 2 brings 4, a repeat of 2, and 5: two rows are added and "b" keeps
    // its name, yet three rows came, so more may follow. When a page holds only repeats,
    // appendedFrom is 3, equal to the number of rows, which means nothing new; none would mean the
    // rows were replaced.
    const Case cases[] = {
        {"a row added above pushes the last of page 1 onto page 2",
         {{{1, "a"}, {2, "b"}, {3, "c"}}, {{3, "c"}, {4, "d"}, {5, "e"}}},
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}},
         3,
         true},
        {"the copy shown first stays where it is",
         {{{1, "a"}, {2, "b"}, {3, "c"}}, {{4, "d"}, {2, "b again"}, {5, "e"}}},
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}},
         3,
         true},
        {"a page of rows shown already adds none and paging goes on",
         {{{1, "a"}, {2, "b"}, {3, "c"}}, {{1, "a"}, {2, "b"}, {3, "c"}}},
         {{1, "a"}, {2, "b"}, {3, "c"}},
         3,
         true},
        {"a short page of repeats still ends paging",
         {{{1, "a"}, {2, "b"}, {3, "c"}}, {{3, "c"}}},
         {{1, "a"}, {2, "b"}, {3, "c"}},
         3,
         false},
        {"rows of pages long gone, three pages on",
         {{{1, "a"}, {2, "b"}, {3, "c"}}, {{4, "d"}, {5, "e"}, {6, "f"}}, {{1, "a"}, {7, "g"}, {6, "f"}}},
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}, {7, "g"}},
         6,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NamedList list;
        ASSERT_TRUE(list.read(c.pages));
        EXPECT_EQ(list.rows, c.rows);
        EXPECT_EQ(list.paging.appendedFrom(), c.appendedFrom);
        EXPECT_EQ(list.hasMore, c.hasMore);
        // The page number counts pages read and not rows shown, so a page of nothing but repeats
        // still moves it on.
        EXPECT_EQ(list.currentPage, static_cast<int>(c.pages.size()) + 1)
            << "the next page is the one after the last read";
    }

    // Page 1 read again replaces the rows whole: nothing of what it replaces counts as shown.
    std::vector<NamedRow> rows;
    int currentPage = 1;
    bool hasMore = true;
    PagedList<NamedRow> paging(rows, currentPage, hasMore, 3);
    // Page 1 is loaded once as the next page and once as a refresh that brings ids 3 and 1 again
    // under new names.
    for (const auto& [load, page] : {std::pair{PageLoad::next, std::vector<NamedRow>{{1, "a"}, {2, "b"}, {3, "c"}}},
                                     std::pair{PageLoad::refresh, std::vector<NamedRow>{{3, "c2"}, {1, "a2"}}}}) {
        const std::optional<PageTicket> ticket = paging.begin(load);
        ASSERT_TRUE(ticket && paging.accept(*ticket));
        paging.arrived(*ticket, page);
    }
    // If the replaced rows still counted as shown, both new rows would be dropped as repeats. The
    // new order and names are kept as they came.
    EXPECT_EQ(rows, (std::vector<NamedRow>{{3, "c2"}, {1, "a2"}}));
}

// A refresh reads again every page read so far, as one answer that replaces the rows: a list
// scrolled far keeps the rows scrolled past, as the server has them now, and paging goes on after
// the last of them.
TEST(PagedListTest, ARefreshReadsEveryPageReadSoFar) {
    struct Case {
        const char* name;
        // The pages read before the refresh, one load each.
        std::vector<std::vector<NamedRow>> pages;
        // What the refresh asks for, and what its pages bring, one after another.
        int64_t lastPage;
        std::vector<NamedRow> answer;
        std::vector<NamedRow> rows;
        int currentPage;
        bool hasMore;
    };
    // Whether more may follow is judged by all the rows of the refresh against the pages asked
    // for. Nine rows for three pages are full, and page 4 is next. Six rows for two pages are full
    // although one is a repeat and only five are shown. Four rows for two pages fall short of six,
    // so paging ends. In the last case the refresh brings six, so paging that had ended opens
    // again.
    const Case cases[] = {
        {"one page read: page 1 alone", {{{1, "a"}, {2, "b"}}}, 1, {{1, "a2"}}, {{1, "a2"}}, 2, false},
        {"three pages read: pages 1 to 3, a row added above, one gone and one changed",
         {{{1, "a"}, {2, "b"}, {3, "c"}}, {{4, "d"}, {5, "e"}, {6, "f"}}, {{7, "g"}, {8, "h"}, {9, "i"}}},
         3,
         {{0, "new"}, {1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {6, "f"}, {7, "g"}, {8, "h2"}, {9, "i"}},
         {{0, "new"}, {1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {6, "f"}, {7, "g"}, {8, "h2"}, {9, "i"}},
         4,
         true},
        {"a row that moved to a later page shows once, where it came first",
         {{{1, "a"}, {2, "b"}, {3, "c"}}, {{4, "d"}, {5, "e"}, {6, "f"}}},
         2,
         {{0, "new"}, {1, "a"}, {2, "b"}, {2, "b"}, {3, "c"}, {4, "d"}},
         {{0, "new"}, {1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}},
         3,
         true},
        {"pages that came short end paging",
         {{{1, "a"}, {2, "b"}, {3, "c"}}, {{4, "d"}, {5, "e"}, {6, "f"}}},
         2,
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}},
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}},
         3,
         false},
        {"after the last page: the pages read, the short one too",
         {{{1, "a"}, {2, "b"}, {3, "c"}}, {{4, "d"}}},
         2,
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}},
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}},
         3,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NamedList list;
        ASSERT_TRUE(list.read(c.pages));
        const std::optional<PageTicket> refresh = list.paging.begin(PageLoad::refresh);
        ASSERT_TRUE(refresh);
        EXPECT_EQ(refresh->page, 1);
        // The ticket names the first and the last page to read, so the caller knows which requests
        // to send.
        EXPECT_EQ(refresh->lastPage, c.lastPage);
        EXPECT_EQ(refresh->pageCount(), static_cast<std::size_t>(c.lastPage));
        ASSERT_TRUE(list.paging.accept(*refresh));
        // The rows of all the pages are handed over in one call; the list is not told where one
        // page ends and the next begins.
        list.paging.arrived(*refresh, c.answer);
        EXPECT_EQ(list.rows, c.rows);
        EXPECT_EQ(list.currentPage, c.currentPage);
        EXPECT_EQ(list.hasMore, c.hasMore);
        EXPECT_EQ(list.paging.appendedFrom(), std::nullopt) << "the rows were replaced";
    }

    // A list without rows (emptied by a restart) reads page 1 alone; so does a restart.
    NamedList list;
    // Two pages are read first, so a refresh at this point would ask for pages 1 to 2.
    ASSERT_TRUE(list.read({{{1, "x"}, {2, "y"}, {3, "z"}}, {{4, "x"}, {5, "y"}, {6, "z"}}}));
    EXPECT_EQ(list.paging.begin(PageLoad::restart)->lastPage, 1);
    // The restart is still out and has not been answered; a refresh is granted all the same, and
    // with the rows gone it asks for page 1 only.
    EXPECT_EQ(list.paging.begin(PageLoad::refresh)->lastPage, 1);
}

// The pages of one load are sent at once and answer as one: their rows in page order, however they
// come back, or the first failure, told once.
TEST(PagedListTest, ThePagesOfALoadAnswerAsOne) {
    using Reply = std::expected<std::vector<int>, std::string>;
    using Answer = std::expected<std::vector<NamedRow>, std::string>;
    struct Case {
        const char* name;
        // The replies in the order they come back: the page (from 1) and what it brings.
        std::vector<std::pair<int, Reply>> replies;
        // The answer, and after which reply it comes (from 0).
        Answer answer;
        std::size_t answeredAfter;
    };
    const Case cases[] = {
        {"in page order",
         {{1, Reply(std::vector<int>{1, 2})}, {2, Reply(std::vector<int>{3})}, {3, Reply(std::vector<int>{4})}},
         Answer(std::vector<NamedRow>{{1, "1"}, {2, "1"}, {3, "2"}, {4, "3"}}),
         2},
        {"the last page first",
         {{3, Reply(std::vector<int>{4})}, {1, Reply(std::vector<int>{1, 2})}, {2, Reply(std::vector<int>{3})}},
         Answer(std::vector<NamedRow>{{1, "1"}, {2, "1"}, {3, "2"}, {4, "3"}}),
         2},
        {"a failure answers at once; the pages after it count for nothing",
         {{1, Reply(std::vector<int>{1, 2})},
          {2, Reply(std::unexpect, "page 2 failed")},
          {3, Reply(std::vector<int>{4})}},
         Answer(std::unexpect, "page 2 failed"),
         1},
        {"the first failure is the one told",
         {{3, Reply(std::unexpect, "page 3 failed")},
          {2, Reply(std::unexpect, "page 2 failed")},
          {1, Reply(std::vector<int>{1})}},
         Answer(std::unexpect, "page 3 failed"),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A load of pages 1 to 3.
        const PageTicket ticket{1, 3, 7};
        // Keeps the reply function of each page by its number, so a case can answer the pages in
        // whatever order it lists them.
        std::map<int, std::function<void(Reply)>> sent;
        std::vector<Answer> answers;
        std::optional<std::size_t> answeredAfter;
        std::size_t replied = 0;
        // Called on the class, without a list: it takes the ticket, a function that sends one
        // page, and a function that receives the joined answer.
        PagedList<NamedRow>::readPages(
            ticket,
            [&sent](int page, auto completion) {
                // What a request brings: ids of the page, each named after its page.
                sent[page] = [page, completion = std::move(completion)](Reply reply) mutable {
                    if (!reply)
                        return completion(
                            std::expected<std::vector<NamedRow>, std::string>(std::unexpect, reply.error()));
                    std::vector<NamedRow> rows;
                    // The name records which page brought the row, so the comparison shows the
                    // order of the pages as well as the ids.
                    for (const int id : *reply) rows.push_back({id, std::to_string(page)});
                    completion(std::expected<std::vector<NamedRow>, std::string>(std::move(rows)));
                };
            },
            [&](Answer answer) {
                // Every answer is kept, so one given twice shows in the count below.
                answers.push_back(std::move(answer));
                // Read before the loop adds the present reply, so it is the index of the reply
                // that brought the answer. With three good pages that is 2; with a failure on the
                // second reply it is 1.
                answeredAfter = replied;
            });
        // Checked before any reply is played, so no page waited for another. It is fatal because
        // the loop below looks up each page by its number.
        ASSERT_EQ(sent.size(), 3u) << "every page is sent at once";
        for (const auto& [page, reply] : c.replies) {
            // The remaining replies are played even after a failure has answered, to show that
            // they bring no second answer.
            sent.at(page)(reply);
            ++replied;
        }
        ASSERT_EQ(answers.size(), 1u) << "one answer for the load";
        EXPECT_EQ(answers.front(), c.answer);
        EXPECT_EQ(answeredAfter, c.answeredAfter) << "answered as the last page came, or the first failure";
    }

    // A page record whose `list` holds the rows answers as its rows.
    struct PageRecord {
        std::vector<NamedRow> list;
        // Only the rows of the record reach the answer; the total is not part of it.
        int64_t total = 0;
    };
    // Stays empty if no answer comes, and an empty optional does not equal the expected answer.
    std::optional<Answer> answer;
    PagedList<NamedRow>::readPages(
        PageTicket{2, 2, 1},
        [](int page, auto completion) {
            // Replies inside the send call, before readPages has returned; the answer must come in
            // that case too.
            completion(std::expected<PageRecord, std::string>(PageRecord{{{page, "record"}}, 40}));
        },
        [&answer](Answer got) { answer = std::move(got); });
    EXPECT_EQ(answer, Answer(std::vector<NamedRow>{{2, "record"}}));
}

TEST(PagedListTest, TheCursorAloneCountsAgainstATotalAndCanDropWhatIsOut) {
    // A wider type than the int used for the lists above: the cursor takes the type of its owner's
    // field.
    int64_t currentPage = 1;
    bool hasMore = true;
    PageCursor<int64_t> cursor(currentPage, hasMore, 20);
    const PageTicket first = *cursor.begin(PageLoad::next);
    ASSERT_TRUE(cursor.accept(first));
    // 20 rows fill a page of 20, so the length alone would promise more; the false handed in
    // decides against it.
    cursor.arrived(first, 20, false);
    EXPECT_FALSE(hasMore) << "the owner's total says there is no more, whatever the page's length";
    EXPECT_EQ(currentPage, 2);

    hasMore = true;
    const PageTicket second = *cursor.begin(PageLoad::next);
    // Ends the load without a reply. The position does not move, so the next load asks for page 2
    // once more.
    cursor.cancel();
    EXPECT_FALSE(cursor.isLoading());
    EXPECT_FALSE(cursor.accept(second)) << "a cancelled request's reply is dropped";
    EXPECT_EQ(cursor.begin(PageLoad::next)->page, 2) << "and the same page is asked for again";
}

} // namespace
