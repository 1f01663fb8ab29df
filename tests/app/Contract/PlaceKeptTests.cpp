// The screen contract's case (p), held on every screen whose list pages (PagedScreens.h): back on
// the list, the user finds the rows and the place they left, with what changed on the server
// meanwhile. The case answers every paged read from lists of entries of its own, built from the
// sample back end's first page (each entry with an id and a text of its own, "第n条", in the member
// its row shows whole), paged as the client asks. The user scrolls until four pages or more show,
// stops in the middle and opens the row in sight there (a tap on its text; where a row opens
// nothing, another screen covers the list instead); meanwhile an entry comes on top on the server,
// one scrolled past goes and the one opened changes. Back on the list:
//   - the rows in sight are the ones left there, the one opened shown changed, and the list is
//     scrolled no further than its content;
//   - as many rows as before, and scrolled through from the top, they are the server's entries of
//     the pages read, as it has them now: the new one on top, the gone one nowhere.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ContractProxy.h"
#include "PagedScreens.h"
#include "platform/core/Geometry.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/View.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace placecase {

using contract::joined;
using contract::MockReply;
using contract::pagedScreens;
using contract::Proxy;
using contract::RecordedRequest;
using testsupport::ScreenHarness;

// The text of the entry numbered `number` in the member its row shows.
std::string entryText(int number) { return "第" + std::to_string(number) + "条"; }
constexpr const char* addedText = "新条目";
constexpr const char* changedMark = "改";

class PlaceTest : public contract::ScreenCaseTest {
protected:
    // The entries of one paged path, as the server has them: the reply of page 1 the sample back end
    // gave (its shape), and the entries in the server's order.
    struct ServedList {
        nlohmann::json reply;
        std::vector<nlohmann::json> entries;
    };

    // Every paged read answered from the lists of the case; the rest handed on.
    void serveTheLists() {
        proxy->setRule([this](const RecordedRequest& request) {
            const int page = Proxy::pageOf(request);
            if (!Proxy::isRead(request) || page < 1) return proxy->forward(request);
            std::lock_guard lock(mutex);
            auto found = served.find(request.path);
            if (found == served.end()) {
                std::optional<ServedList> made = listFor(request);
                if (!made) return proxy->forward(request);
                found = served.emplace(request.path, std::move(*made)).first;
            }
            const std::optional<std::string> size = request.queryValue("page_size");
            return pageOf(found->second, page, size ? std::stoul(*size) : pageEntries);
        });
    }

    // The list of a path, made from the sample back end's page 1 of it: its entries repeated to
    // `listed`, numbered from 1.
    std::optional<ServedList> listFor(const RecordedRequest& request) const {
        nlohmann::json reply = nlohmann::json::parse(proxy->forwardPage(request, 1).body, nullptr, false);
        if (reply.is_discarded() || !reply.contains("data")) return std::nullopt;
        const nlohmann::json* samples = contract::entriesIn(reply["data"]);
        if (!samples) return std::nullopt;
        ServedList list{reply, {}};
        for (int number = 1; number <= listed; ++number) {
            nlohmann::json entry = (*samples)[static_cast<std::size_t>(number - 1) % samples->size()];
            entry["id"] = firstId + number;
            if (entry.contains(rowText)) entry[rowText] = entryText(number);
            list.entries.push_back(std::move(entry));
        }
        return list;
    }

    static MockReply pageOf(const ServedList& list, int page, std::size_t size) {
        nlohmann::json reply = list.reply;
        nlohmann::json& data = reply["data"];
        const std::size_t from = std::min(list.entries.size(), static_cast<std::size_t>(page - 1) * size);
        const std::size_t to = std::min(list.entries.size(), from + size);
        *contract::entriesIn(data) =
            nlohmann::json(std::vector<nlohmann::json>(list.entries.begin() + static_cast<std::ptrdiff_t>(from),
                                                       list.entries.begin() + static_cast<std::ptrdiff_t>(to)));
        if (data.is_object()) {
            for (const char* total : {"total", "total_count", "count"})
                if (data.contains(total) && data[total].is_number()) data[total] = list.entries.size();
            if (data.contains("has_more")) data["has_more"] = to < list.entries.size();
        }
        return MockReply::json(reply);
    }

    // Meanwhile, on the server: a copy of entry `gone` comes on top as a new entry, `gone` goes, and
    // `opened` changes its text.
    void changeTheServer(int gone, int opened) {
        std::lock_guard lock(mutex);
        ASSERT_TRUE(served.contains(pagedPath));
        std::vector<nlohmann::json>& entries = served[pagedPath].entries;
        const auto numbered = [&entries](int number) {
            return std::ranges::find_if(entries, [number](const nlohmann::json& entry) {
                return entry.value("id", int64_t{0}) == firstId + number;
            });
        };
        ASSERT_NE(numbered(gone), entries.end());
        nlohmann::json added = *numbered(gone);
        added["id"] = firstId + listed + 1;
        added[rowText] = addedText;
        entries.erase(numbered(gone));
        entries.insert(entries.begin(), std::move(added));
        ASSERT_NE(numbered(opened), entries.end());
        (*numbered(opened))[rowText] = entryText(opened) + changedMark;
    }

    // The path whose page 2 or later the list asked for: the list's own.
    std::string pathPaged() const {
        for (const RecordedRequest& request : requests())
            if (Proxy::isRead(request) && Proxy::pageOf(request) >= 2) return request.path;
        return {};
    }

    // The entries whose row is in sight (the middle of its cell inside what the list shows on the
    // screen), by number, with the text shown; and whether the new entry is in sight.
    std::map<int, std::string> entriesInSight(ui::ScrollView& list, bool* addedInSight = nullptr) {
        harness->layout();
        const core::Rect shown = ScreenHarness::frameInWindow(scrollerOf(list));
        static const std::regex numbered("第([0-9]+)条(改)?");
        std::map<int, std::string> inSight;
        for (ui::View* view : harness->findAll([](const ui::View& v) { return ScreenHarness::text(v).has_value(); })) {
            const ui::View* row = view;
            while (row->superview() && row->superview() != &list) row = row->superview();
            if (!row->superview()) continue;
            const double middle = ScreenHarness::frameInWindow(*row).midY();
            if (!ScreenHarness::isVisible(*view) || middle < shown.minY() || middle > shown.maxY()) continue;
            const std::string text = *ScreenHarness::text(*view);
            std::smatch match;
            if (std::regex_search(text, match, numbered)) inSight[std::stoi(match[1])] = match[0];
            else if (addedInSight && text.find(addedText) != std::string::npos) *addedInSight = true;
        }
        return inSight;
    }

    static std::string numbersText(const std::map<int, std::string>& entries) {
        std::string text;
        for (const auto& [number, shown] : entries) text += (text.empty() ? "" : ", ") + shown;
        return text;
    }

    // Taps the row of entry `number` and tells whether a screen opened over the list.
    bool openRow(int number) {
        ui::NavigationController* navigation = shownScreen()->navigationController();
        if (!navigation) return false;
        ui::View* title = harness->findContainingText(entryText(number));
        if (!title || !harness->tap(title)) return false;
        settle();
        return navigation->topViewController() != shownScreen();
    }

    static constexpr std::size_t pageEntries = 20;
    // Entries on the server, more than the case scrolls through; their ids start after this.
    static constexpr int listed = 400;
    static constexpr int64_t firstId = 700000;
    std::string rowText = std::string(pagedScreens().at(GetParam()).rowText);
    std::string pagedPath;
    std::mutex mutex;
    std::map<std::string, ServedList> served;
};

TEST_P(PlaceTest, P_BackOnTheListTheRowsAndThePlaceStayWithWhatChanged) {
    serveTheLists();
    openScreen();
    ui::ScrollView* list = biggestList();
    ASSERT_TRUE(list) << "no list: " << joined(shownTexts());
    for (int step = 0; step < 10 && rowsOf(*list) < 4 * pageEntries; ++step) scrollToEnd(*list);
    pagedPath = pathPaged();
    ASSERT_FALSE(pagedPath.empty()) << "it asked for no page 2: " << joined(contract::apiReads(requests()));
    const std::size_t rowsRead = rowsOf(*list);
    ASSERT_GE(rowsRead, 4 * pageEntries) << "scrolled to its end again and again, it read " << rowsRead << " rows";
    ASSERT_EQ(rowsRead % pageEntries, 0u) << "full pages of the server's";

    // The user stops in the middle of what was read.
    ui::ScrollView& scroller = scrollerOf(*list);
    harness->layout();
    harness->scrollTo(scroller, {0, std::floor(scroller.maximumContentOffset().y / 2)});
    settle();
    const std::map<int, std::string> before = entriesInSight(*list);
    const double offsetBefore = scroller.contentOffset().y;
    ASSERT_GE(before.size(), 2u) << "rows in sight in the middle: " << joined(shownTexts());
    const int opened = std::next(before.begin(), static_cast<std::ptrdiff_t>(before.size() / 2))->first;
    const int gone = before.begin()->first - 3;
    ASSERT_GE(gone, 1) << "no row scrolled past: " << numbersText(before);

    // A row opened; meanwhile the server changes; back on the list.
    const bool openedAScreen = openRow(opened);
    std::cout << "[contract] " << GetParam() << ": entry " << opened
              << (openedAScreen ? " opened its screen" : " opens nothing: another screen covers the list") << std::endl;
    changeTheServer(gone, opened);
    if (openedAScreen) {
        shownScreen()->navigationController()->popViewController(true);
        settle();
    } else {
        coverAndUncover();
    }

    const std::map<int, std::string> after = entriesInSight(*list);
    std::vector<int> beforeNumbers;
    std::vector<int> afterNumbers;
    for (const auto& [number, shown] : before) beforeNumbers.push_back(number);
    for (const auto& [number, shown] : after) afterNumbers.push_back(number);
    EXPECT_EQ(afterNumbers, beforeNumbers)
        << "in sight before: " << numbersText(before) << "; after: " << numbersText(after) << "; the list holds "
        << rowsOf(*list) << " rows, scrolled to " << scroller.contentOffset().y << " of "
        << scroller.maximumContentOffset().y << " (before: " << offsetBefore << ")";
    EXPECT_TRUE(after.contains(opened) && after.at(opened) == entryText(opened) + changedMark)
        << "the row opened does not show its change: " << numbersText(after);
    EXPECT_LE(scroller.contentOffset().y, scroller.maximumContentOffset().y + 0.5) << "scrolled past its content";
    EXPECT_EQ(rowsOf(*list), rowsRead) << "the rows read (one came, one went)";

    // Scrolled through from the top: the server's entries of the pages read, as it has them now.
    harness->scrollTo(scroller, scroller.minimumContentOffset());
    settle();
    const int lastRead = static_cast<int>(rowsRead);
    std::map<int, std::string> seen;
    bool addedSeen = false;
    for (int step = 0; step < 200 && !seen.contains(lastRead); ++step) {
        seen.merge(entriesInSight(*list, &addedSeen));
        const double at = scroller.contentOffset().y;
        if (at >= scroller.maximumContentOffset().y) break;
        harness->scrollTo(scroller,
                          {0, std::min(scroller.maximumContentOffset().y, at + scroller.bounds().height() * 0.8)});
    }
    EXPECT_TRUE(addedSeen) << "the entry new on the server is not on the list";
    EXPECT_FALSE(seen.contains(gone)) << "the entry gone from the server is still on the list";
    std::string missing;
    for (int number = 1; number <= lastRead; ++number)
        if (number != gone && !seen.contains(number)) missing += std::to_string(number) + " ";
    EXPECT_TRUE(missing.empty()) << "entries of the pages read not on the list: " << missing;
}

INSTANTIATE_TEST_SUITE_P(EveryPagedList, PlaceTest, ::testing::ValuesIn(contract::namesOf(pagedScreens())),
                         contract::caseName);

} // namespace placecase
