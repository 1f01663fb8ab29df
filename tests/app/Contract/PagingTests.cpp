// The screen contract's case (f), held on every screen of the table below, whose list asks for its
// next page as the user nears its end. Every read of a page is answered as a full page (the sample
// back end's entries repeated, each with an id of its own), so that every such list pages, and
// every page after the first begins with the last entry of the page before (an entry added on the
// server between the reads pushed it on), which the list shows once:
//   - with page 1 shown, page 2's read fails: the rows stay; the list, left at its end, asks for
//     nothing more by itself; a drag asks for page 2 again, and its rows come, less the one shown;
//   - with two pages shown, the screen covered and shown again, its quiet read of the pages shown
//     (1 and 2) fails on page 1: the rows stay, no failure page stands in for them, and the next page
//     asked for (after a drag) is page 3, the one after the last shown, never page 1 again.
// Every other screen is left out: none of its lists asks for a next page (its list binding has no
// loadMore), which PagingTable checks on the source of each screen's class.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ContractProxy.h"
#include "PagedScreens.h"
#include "Navigation/ScreenNames.h"
#include "platform/core/Geometry.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/View.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace pagingcase {

using contract::joined;
using contract::pagedScreens;
using contract::Proxy;
using contract::RecordedRequest;
using testsupport::ScreenHarness;

// What a screen's class gives its list binding when its list pages.
constexpr std::string_view pagesMarker = ".loadMore =";

class PagingTest : public contract::ScreenCaseTest {
protected:
    // Every paged read answered as a full page, but those that `fails` picks, which fail.
    void answerFullPages(std::function<bool(const RecordedRequest&)> fails = nullptr) {
        proxy->setRule([this, fails = std::move(fails)](const RecordedRequest& request) {
            if (fails && fails(request)) return Proxy::failure();
            return proxy->fullPage(request, pageEntries, Proxy::PageOverlap::lastEntryAgain);
        });
    }
    // The entries of a full page the list asks for (its `page_size`, else the proxy's own).
    static std::size_t entriesOf(const RecordedRequest& request) {
        const std::optional<std::string> size = request.queryValue("page_size");
        return size ? std::stoul(*size) : pageEntries;
    }
    // The pages asked for on the list's path since the screen opened, in order.
    std::vector<int> pagesAsked() const {
        std::vector<int> pages;
        for (const RecordedRequest& request : requests())
            if (Proxy::isRead(request) && request.path == pagedPath && Proxy::pageOf(request) > 0)
                pages.push_back(Proxy::pageOf(request));
        return pages;
    }
    std::string pagesText() const {
        std::string text;
        for (const int page : pagesAsked()) text += (text.empty() ? "" : ", ") + std::to_string(page);
        return text;
    }
    // At its end, a finger drags the list a little and lets go: the user asking for more.
    void dragAtTheEnd(ui::ScrollView& list) {
        scrollToEnd(list);
        const core::Rect frame = ScreenHarness::frameInWindow(scrollerOf(list));
        harness->drag({frame.midX(), frame.midY()}, {frame.midX(), frame.midY() + 40});
        settle();
    }
    // The list still stands in the page's place: shown, no failure page over it.
    void expectTheListShown(ui::ScrollView& list, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(ScreenHarness::isVisible(list)) << "the list gave way; it shows " << joined(shownTexts());
        EXPECT_FALSE(harness->shows("重试")) << "a failure page in the list's place";
    }

    // The list shows page 1's rows and, of every later page answered, its entries but the first,
    // which the page before showed already.
    void expectEachEntryOnce(ui::ScrollView& list, std::size_t firstPage, std::size_t entries, const char* when) {
        SCOPED_TRACE(when);
        const std::vector<int> pages = pagesAsked();
        const auto lastPage = static_cast<std::size_t>(*std::ranges::max_element(pages));
        EXPECT_EQ(rowsOf(list), firstPage + (lastPage - 1) * (entries - 1))
            << lastPage << " pages of " << entries << " entries, each after the first beginning with the last of "
            << "the one before: a row shows once (pages asked: " << pagesText() << ")";
    }

    static constexpr std::size_t pageEntries = 20;
    std::string pagedPath;
};

TEST_P(PagingTest, F_AFailedPageKeepsTheRowsAndWherePagingStands) {
    answerFullPages();
    openScreen();
    ui::ScrollView* list = biggestList();
    ASSERT_TRUE(list) << "no list: " << joined(shownTexts());
    const std::size_t firstPage = rowsOf(*list);
    ASSERT_GT(firstPage, 0u) << "page 1 shows no row: " << joined(shownTexts());

    // Page 2 fails.
    answerFullPages([](const RecordedRequest& request) { return Proxy::pageOf(request) >= 2; });
    scrollToEnd(*list);
    std::size_t entries = 0;
    for (const RecordedRequest& request : requests())
        if (Proxy::isRead(request) && Proxy::pageOf(request) == 2) {
            pagedPath = request.path;
            entries = entriesOf(request);
        }
    ASSERT_FALSE(pagedPath.empty()) << "at the end of its list it asked for no page 2: "
                                    << joined(contract::apiReads(requests()));
    EXPECT_EQ(rowsOf(*list), firstPage) << "the rows of page 1 after page 2 failed";
    expectTheListShown(*list, "page 2 failed");
    const std::size_t askedAfterFailure = pagesAsked().size();
    scrollToEnd(*list);
    EXPECT_EQ(pagesAsked().size(), askedAfterFailure)
        << "left at its end, the list asked again by itself: " << pagesText();

    // A drag: paging goes on with page 2.
    answerFullPages();
    dragAtTheEnd(*list);
    ASSERT_GT(pagesAsked().size(), askedAfterFailure) << "a drag at the end asked for nothing: " << pagesText();
    EXPECT_EQ(pagesAsked()[askedAfterFailure], 2) << "pages asked: " << pagesText();
    const std::size_t twoPages = rowsOf(*list);
    ASSERT_GT(twoPages, firstPage) << "page 2 brought no row";
    expectEachEntryOnce(*list, firstPage, entries, "page 2 came");

    // Shown again, the quiet read of page 1 fails.
    answerFullPages(
        [this](const RecordedRequest& request) { return request.path == pagedPath && Proxy::pageOf(request) == 1; });
    const std::size_t askedBefore = pagesAsked().size();
    coverAndUncover();
    ASSERT_GT(pagesAsked().size(), askedBefore) << "shown again, it did not read its pages again";
    const std::vector<int> all = pagesAsked();
    EXPECT_EQ(std::set<int>(all.begin() + static_cast<std::ptrdiff_t>(askedBefore), all.end()), (std::set<int>{1, 2}))
        << "shown again, it reads the pages it shows; pages asked: " << pagesText();
    EXPECT_EQ(rowsOf(*list), twoPages) << "the rows scrolled past after the quiet read failed";
    expectTheListShown(*list, "the quiet read of page 1 failed");

    // The next page asked for is the one after the last shown.
    answerFullPages();
    const std::size_t askedAfterQuietFailure = pagesAsked().size();
    dragAtTheEnd(*list);
    ASSERT_GT(pagesAsked().size(), askedAfterQuietFailure) << "a drag at the end asked for nothing: " << pagesText();
    EXPECT_EQ(pagesAsked()[askedAfterQuietFailure], 3) << "pages asked: " << pagesText();
    EXPECT_GT(rowsOf(*list), twoPages) << "page 3 brought no row";
    expectEachEntryOnce(*list, firstPage, entries, "page 3 came");
}

// The screens of the table page, and no other screen's class gives its list a next page.
TEST(PagingTable, EveryScreenThatPagesIsInTheTable) {
    for (const auto& [name, paged] : pagedScreens()) EXPECT_TRUE(ScreenNames::find(name)) << name;
    ScreenHarness harness;
    for (const ScreenNames::NamedScreen& named : ScreenNames::all()) {
        const std::shared_ptr<ui::ViewController> made = named.make();
        const std::string source = contract::sourceOf(*made);
        EXPECT_FALSE(source.empty()) << named.name << ": its class's source is not found";
        const bool pages = source.find(pagesMarker) != std::string::npos;
        EXPECT_EQ(pages, pagedScreens().contains(named.name))
            << named.name << (pages ? " pages: put it in the table" : " pages nothing: take it out of the table");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPagedList, PagingTest, ::testing::ValuesIn(contract::namesOf(pagedScreens())),
                         contract::caseName);

} // namespace pagingcase
