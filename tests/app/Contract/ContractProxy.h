#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Navigation/ScreenNames.h"
#include "support/MockBackend.h"
#include "support/SampleBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace ui {
class ScrollView;
class SegmentedControl;
class ViewController;
} // namespace ui

// What the contract's later cases share: a proxy in front of the sample back end whose rule a case
// sets (hand on, fail, refuse, hold, change an answer), and a fixture that signs the sample account
// in and opens a screen of the screen table over the Home tab, as ScreenNames::open does.
namespace contract {

using testsupport::MockBackend;
using testsupport::MockGate;
using testsupport::MockReply;
using testsupport::RecordedRequest;

// In front of the sample back end: every request is handed on and its answer back, unless the rule
// the case set answers it otherwise. The rule runs on the loopback server's thread.
class Proxy {
public:
    using Rule = std::function<MockReply(const RecordedRequest& request)>;

    Proxy(MockBackend& proxy, std::string upstream);

    // Replaces the rule; none hands every request on.
    void setRule(Rule rule);
    // The sample back end's own answer to `request`.
    MockReply forward(const RecordedRequest& request) const;
    // Its answer to `request` asked for `page` instead: the same path and query, the page changed.
    MockReply forwardPage(const RecordedRequest& request, int page) const;

    // A request of the API (not a picture, not a socket).
    static bool isApi(const RecordedRequest& request);
    // A read of the API: a GET.
    static bool isRead(const RecordedRequest& request);
    // The page a request asks for (its `page` query item); 0 when it names none.
    static int pageOf(const RecordedRequest& request);

    // The back end's own failure, in the envelope of a 200: a failed read that the road does not ask
    // for again, so it is answered at once, whatever the clock.
    static MockReply failure();
    // The server's refusal in its own words (403).
    static MockReply refusal(std::string_view words);
    // `reply` with `marker` after every text of its JSON body that a user reads (one holding a CJK
    // character): an answer that would show as such where it shows. Other bodies stay as they are.
    static MockReply marked(MockReply reply, std::string_view marker);

    // `reply` with every list its data holds emptied (the data itself, or its members that are lists
    // of objects): a page with nothing in it, where a failure page could take the place of its list.
    static MockReply emptied(MockReply reply);
    // What marks an older read's answer: marked(reply, olderMarker) is what an older read brought, as
    // far as a screen can tell.
    static constexpr std::string_view olderMarker = "旧";

    // How the pages of fullPage meet.
    enum class PageOverlap {
        none,
        // Every page after the first begins with the last entry of the page before, id and all, as
        // when an entry was added on top on the server between the two reads.
        lastEntryAgain,
    };
    // The answer to a paged read (a `page` query item) as a full page: the entries of the list its
    // data holds (the data itself, or its first list of objects) repeated up to `fullPage` (or the
    // read's `page_size`), each with an id of its own, for every page asked for. The answer of a
    // read that pages nothing is the back end's.
    MockReply fullPage(const RecordedRequest& request, std::size_t fullPage = 20,
                       PageOverlap overlap = PageOverlap::none) const;

private:
    MockReply answer(const RecordedRequest& request);

    std::string upstream_;
    mutable std::mutex mutex_;
    Rule rule_;
};

// The list of entries a paged answer's data holds: the data itself, or its first member that is a
// list of objects. None when it holds no such list.
nlohmann::json* entriesIn(nlohmann::json& data);

// The screen names of a case's table, as a parameter list.
template <class Table>
std::vector<std::string> namesOf(const Table& table) {
    std::vector<std::string> names;
    for (const auto& [name, entry] : table) names.emplace_back(name);
    return names;
}

// A parameter name for a screen name ("live-square" gives live_square).
std::string caseName(const ::testing::TestParamInfo<std::string>& info);

std::string joined(const std::vector<std::string>& texts);
// What the window shows of the screens' data: its visible texts but those of a media player's
// controls, whose time and "直播" follow the media as it loads in real time, not what the API
// answered, so two looks a case compares would differ by when the stream opened.
std::vector<std::string> dataTexts(const testsupport::ScreenHarness& harness);
// The requests of the API (pictures and sockets left out), "GET /path".
std::vector<std::string> apiReads(const std::vector<RecordedRequest>& requests);

// The feature folder of a screen's class (app/Views/<Feature>/<Class>.h), for the reports; "?" when
// it is not found.
std::string familyOf(const ui::ViewController& screen);
// The source of a screen's class (app/Views/<Feature>/<Class>.cpp), empty when it is not found.
std::string sourceOf(const ui::ViewController& screen);

// A screen of the screen table, named by the case's parameter, signed in as the sample account
// behind the proxy, the main tabs shown.
class ScreenCaseTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Pushes the screen over the Home tab, the tab bar hidden, and lets it load.
    void openScreen();
    // Lets what the screen asked for arrive and be shown (replies behind a closed gate excepted),
    // the clock moving past the animations.
    void settle();
    // Another screen over this one, then back to it.
    void coverAndUncover();
    // The texts shown once a toast is gone.
    std::vector<std::string> shownTexts();
    // The texts shown now, toasts left out: the clock stands still.
    std::vector<std::string> textsWithoutToasts() const;
    // The screen's list: the table or collection view that holds the most rows.
    ui::ScrollView* biggestList() const;
    // Its rows (or items), every section's.
    static std::size_t rowsOf(ui::ScrollView& list);
    // What scrolls the list: the list itself, or, for a list laid out whole inside a scrolling
    // page, the nearest page around it that scrolls.
    static ui::ScrollView& scrollerOf(ui::ScrollView& list);
    // The list scrolled to its end, as a scroll that ends there by itself (no finger on it). Rows
    // coming into view may make the list longer (measured, or a page that came): the scroll goes on
    // until it stays at the end.
    void scrollToEnd(ui::ScrollView& list);
    std::vector<RecordedRequest> requests() const { return harness->backend().requests(); }
    // The screen as it was pushed.
    ui::ViewController* shownScreen() const { return shown.get(); }

    static testsupport::SampleBackend* backend;
    const ScreenNames::NamedScreen* screen = nullptr;
    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::unique_ptr<Proxy> proxy;
    std::shared_ptr<ui::ViewController> shown;
};

} // namespace contract
