/*
 * Puts a proxy between the screens under test and a sample back end: a request the harness's mock
 * back end has no route for goes to the rule a test has set, or straight upstream. Replies can be
 * rewritten on the way (texts marked, lists emptied, pages filled), which lets a case tell whose
 * answer a screen shows. The fixture shares one sample back end across a suite and builds harness
 * and proxy anew for each test. SetUp signs in and installs the tab bar, openScreen pushes the
 * screen on the first tab's stack, and the text and list helpers then read the settled view tree.
 */
#include "ContractProxy.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <typeinfo>
#include <utility>

#include "Navigation/MainTabBarController.h"
#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "Views/Common/Toast.h"
#include "platform/media/playback/PlayerViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Window.h"
#include "support/SampleScreenTest.h"

namespace contract {

// The handler keeps a pointer to this object, so the proxy must outlive the back end it is
// registered on; TearDown destroys the harness first for that reason.
Proxy::Proxy(MockBackend& proxy, std::string upstream) : upstream_(std::move(upstream)) {
    proxy.onUnrouted([this](const RecordedRequest& request) { return answer(request); });
}

void Proxy::setRule(Rule rule) {
    std::lock_guard lock(mutex_);
    rule_ = std::move(rule);
}

MockReply Proxy::answer(const RecordedRequest& request) {
    // The rule is copied under the lock and run outside it, so a slow rule holds up neither
    // setRule nor other requests. A request that has taken its copy finishes by the old rule even
    // if setRule comes in between.
    Rule rule;
    {
        std::lock_guard lock(mutex_);
        rule = rule_;
    }
    return rule ? rule(request) : forward(request);
}

MockReply Proxy::forward(const RecordedRequest& request) const { return MockBackend::forward(upstream_, request); }

// Rewrites only the page item of the query; a target without one is forwarded unchanged.
MockReply Proxy::forwardPage(const RecordedRequest& request, int page) const {
    RecordedRequest asked = request;
    const std::size_t queryStart = asked.target.find('?');
    if (queryStart != std::string::npos) {
        // The added "&" lets one search find the item in first place too, without matching
        // page_size. For page 1, "page=2&page_size=20" becomes "&page=2&page_size=20"; characters
        // 0 to 6 are replaced and the leading "&" is dropped again.
        std::string query = "&" + asked.target.substr(queryStart + 1);
        const std::size_t item = query.find("&page=");
        if (item != std::string::npos) {
            const std::size_t end = query.find('&', item + 1);
            query.replace(item, (end == std::string::npos ? query.size() : end) - item,
                          "&page=" + std::to_string(page));
        }
        asked.target = asked.target.substr(0, queryStart + 1) + query.substr(1);
    }
    return forward(asked);
}

bool Proxy::isApi(const RecordedRequest& request) {
    return !request.webSocketUpgrade && request.fullPath.starts_with(MockBackend::apiPrefix);
}

bool Proxy::isRead(const RecordedRequest& request) { return isApi(request) && request.method == "GET"; }

// A missing, non-numeric or overflowing page gives 0, which fullPage takes as a request that is
// not paged.
int Proxy::pageOf(const RecordedRequest& request) {
    const std::optional<std::string> page = request.queryValue("page");
    int value = 0;
    if (!page || std::from_chars(page->data(), page->data() + page->size(), value).ec != std::errc()) return 0;
    return value;
}

MockReply Proxy::failure() { return MockReply::envelope(nullptr, 500, "服务器错误"); }

MockReply Proxy::refusal(std::string_view words) { return MockReply::envelope(nullptr, 403, std::string(words), 403); }

namespace {

// Whether `text` holds a character of the CJK ranges (a text a user reads, not a key or a code).
bool holdsCJK(std::string_view text) {
    // Looks for UTF-8 lead bytes E3 to E9, which begin U+3000 to U+9FFF. Continuation bytes stop
    // at BF, so they cannot be mistaken for one. Full-width punctuation such as "，" starts with EF
    // and does not count by itself.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xE3 && lead <= 0xE9) return true;
    }
    return false;
}

// Walks arrays and objects down to their strings. Object keys and strings without CJK text stay as
// they are, so ids and codes in the reply still work.
void markTexts(nlohmann::json& value, std::string_view marker) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (holdsCJK(text)) value = text + std::string(marker);
    } else if (value.is_structured()) {
        for (auto& child : value) markTexts(child, marker);
    }
}

} // namespace

MockReply Proxy::marked(MockReply reply, std::string_view marker) {
    // With exceptions turned off, a body that is not JSON parses to a discarded value, and the
    // reply passes through untouched.
    nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_discarded()) return reply;
    markTexts(body, marker);
    reply.body = body.dump();
    return reply;
}

// Empties the lists of objects found as data itself or directly inside it, no deeper. In
// {"items":[{"id":1}],"tags":["a"]} items becomes [] while tags, a list of plain values, stays.
MockReply Proxy::emptied(MockReply reply) {
    nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("data")) return reply;
    const auto isList = [](const nlohmann::json& value) {
        return value.is_array() && !value.empty() && value.front().is_object();
    };
    nlohmann::json& data = body["data"];
    if (isList(data)) data = nlohmann::json::array();
    else if (data.is_object())
        for (auto& [key, value] : data.items())
            if (isList(value)) value = nlohmann::json::array();
    reply.body = body.dump();
    return reply;
}

// The pointer reaches into data, so it is good only while that JSON lives and keeps its shape.
// Where an object holds several lists, the first by key order is taken, as the library sorts keys.
nlohmann::json* entriesIn(nlohmann::json& data) {
    const auto isList = [](const nlohmann::json& value) {
        return value.is_array() && !value.empty() && value.front().is_object();
    };
    if (isList(data)) return &data;
    if (!data.is_object()) return nullptr;
    for (auto& [key, value] : data.items())
        if (isList(value)) return &value;
    return nullptr;
}

// Builds any page from the entries of upstream page 1, repeated as often as needed, so pages past
// the upstream's last are full too. A request without a page, or a reply without a list of
// objects, is forwarded plainly.
MockReply Proxy::fullPage(const RecordedRequest& request, std::size_t fullPage, PageOverlap overlap) const {
    const int page = pageOf(request);
    if (page < 1) return forward(request);
    MockReply first = forwardPage(request, 1);
    nlohmann::json body = nlohmann::json::parse(first.body, nullptr, false);
    if (body.is_discarded() || !body.contains("data")) return page == 1 ? first : forwardPage(request, page);
    nlohmann::json* entries = entriesIn(body["data"]);
    if (!entries) return page == 1 ? first : forwardPage(request, page);
    // The size the request itself asks for wins over the caller's.
    if (const std::optional<std::string> size = request.queryValue("page_size")) fullPage = std::stoul(*size);
    const nlohmann::json samples = *entries;
    // The entry at `index` of `page` (from 0), with an id of its own.
    const auto entryOf = [&samples](int ofPage, std::size_t index) {
        nlohmann::json entry = samples[index % samples.size()];
        // Ids stay distinct across pages of up to 1000 entries: page 1 starts at 1001, page 2 at
        // 2001.
        if (entry.contains("id")) entry["id"] = static_cast<int64_t>(ofPage) * 1000 + static_cast<int64_t>(index) + 1;
        return entry;
    };
    nlohmann::json filled = nlohmann::json::array();
    // An entry added on top since the page before was read pushed that page's last one onto this
    // (page 1's last is its own; a later page's is the one before its own last, as it began with
    // the page before's).
    if (overlap == PageOverlap::lastEntryAgain && page > 1 && fullPage >= 2)
        filled.push_back(entryOf(page - 1, page - 1 == 1 ? fullPage - 1 : fullPage - 2));
    // The size of the page ends the loop, not the index, so a repeated entry takes up one place.
    // With 20 a page and the overlap, page 2 holds 1020 and then 2001 to 2019, and page 3 opens
    // with 2019.
    for (std::size_t index = 0; filled.size() < fullPage; ++index) filled.push_back(entryOf(page, index));
    *entries = std::move(filled);
    // A list that counts against a total goes on past the pages asked for.
    if (body["data"].is_object())
        for (const char* total : {"total", "total_count", "count"})
            if (body["data"].contains(total) && body["data"][total].is_number()) body["data"][total] = 100000;
    // Set only where the reply already has the field, so its shape stays what the screen expects.
    if (body["data"].is_object() && body["data"].contains("has_more")) body["data"]["has_more"] = true;
    first.body = body.dump();
    return first;
}

// GoogleTest does not accept a hyphen in a parameter's name: "live-rank" becomes "live_rank".
std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::ranges::replace(name, '-', '_');
    return name;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += (all.empty() ? "" : " | ") + text;
    return all;
}

namespace {

// Follows both children and presented controllers, since a player may be embedded or shown over
// the screen. A controller whose view is not loaded adds nothing.
void collectPlayerViews(ui::ViewController& controller, std::vector<const ui::View*>& views) {
    if (dynamic_cast<const media::PlayerViewController*>(&controller) && controller.isViewLoaded())
        views.push_back(controller.view().get());
    for (const auto& child : controller.children()) collectPlayerViews(*child, views);
    if (ui::ViewController* presented = controller.presentedViewController()) collectPlayerViews(*presented, views);
}

} // namespace

// A text is dropped when its view or any view above it belongs to a player, so what a player draws
// never counts as the screen's data.
std::vector<std::string> dataTexts(const testsupport::ScreenHarness& harness) {
    std::vector<const ui::View*> players;
    if (const auto& root = harness.window().rootViewController()) collectPlayerViews(*root, players);
    return harness.visibleTexts([&](const ui::View& view) {
        for (const ui::View* v = &view; v; v = v->superview())
            if (std::ranges::find(players, v) != players.end()) return false;
        return true;
    });
}

// Takes in API requests of every method, not just GET, in the order given.
std::vector<std::string> apiReads(const std::vector<RecordedRequest>& requests) {
    std::vector<std::string> reads;
    for (const RecordedRequest& request : requests)
        if (Proxy::isApi(request)) reads.push_back(request.method + " " + request.path);
    return reads;
}

namespace {

// The header of a screen's class under app/Views, if there is one.
std::optional<std::filesystem::path> headerOf(const ui::ViewController& screen) {
    // Under the Itanium ABI a class outside any namespace is named by its length and then its
    // name, as in "25AddressListViewController"; dropping the digits leaves the class name. The
    // header must be called exactly that to be found.
    std::string name = typeid(screen).name();
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    if (digits) name = name.substr(digits);
    const std::filesystem::path views = testsupport::SampleBackend::sourceDir() / "app" / "Views";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(views))
        if (entry.path().filename() == name + ".h") return entry.path();
    return std::nullopt;
}

} // namespace

std::string familyOf(const ui::ViewController& screen) {
    const std::optional<std::filesystem::path> header = headerOf(screen);
    return header ? header->parent_path().filename().string() : "?";
}

// Gives an empty string when the header or the .cpp beside it cannot be found, so a search in the
// result simply finds nothing.
std::string sourceOf(const ui::ViewController& screen) {
    const std::optional<std::filesystem::path> header = headerOf(screen);
    if (!header) return {};
    std::ifstream file(std::filesystem::path(*header).replace_extension(".cpp"));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

testsupport::SampleBackend* ScreenCaseTest::backend = nullptr;

// The pointer is static and shared by the fixtures derived from this one; each suite fills it
// before its first test and clears it after its last.
void ScreenCaseTest::SetUpTestSuite() { backend = new testsupport::SampleBackend(); }

void ScreenCaseTest::TearDownTestSuite() {
    delete backend;
    backend = nullptr;
}

void ScreenCaseTest::SetUp() {
    ASSERT_TRUE(backend->running()) << backend->failure();
    screen = ScreenNames::find(GetParam());
    ASSERT_TRUE(screen);
    testsupport::ScreenHarness::setBaseURLInjector(
        [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
    harness = std::make_unique<testsupport::ScreenHarness>();
    // In place before signing in, so that requests without a route already reach the sample back
    // end.
    proxy = std::make_unique<Proxy>(harness->backend(), backend->origin());
    ASSERT_TRUE(testsupport::signInAsSampleAccount(*harness));
    harness->window().setRootViewController(std::make_shared<MainTabBarController>());
    harness->window().makeKeyAndVisible();
    settle();
    // Forgets the requests made by signing in and by the tab bar's first load, leaving a test with
    // those of its own screen.
    harness->backend().clearRequests();
}

void ScreenCaseTest::TearDown() {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so harness and proxy may still
    // be null. A fixture that holds replies back must release them before calling this, or the
    // wait for quiet cannot succeed.
    if (harness) {
        Toast::hide();
        if (proxy) proxy->setRule(nullptr);
        harness->advance(1);
        EXPECT_TRUE(harness->waitUntilQuiet(30));
    }
    shown.reset();
    harness.reset();
    proxy.reset();
    // The address override and the cached user outlive the harness, so they are cleared here to
    // keep them out of the next test.
    NetworkService::setBaseURLOverride(std::nullopt);
    CacheService::shared().clearUser();
}

// Needs the tab bar SetUp installs, with a navigation controller as its first tab. Returns once
// the screen's first load has settled.
void ScreenCaseTest::openScreen() {
    auto* tabs = dynamic_cast<ui::TabBarController*>(harness->window().rootViewController().get());
    ASSERT_TRUE(tabs && !tabs->viewControllers().empty());
    auto* navigation = dynamic_cast<ui::NavigationController*>(tabs->viewControllers().front().get());
    ASSERT_TRUE(navigation);
    shown = screen->make();
    shown->setHidesBottomBarWhenPushed(true);
    std::cout << "[contract] " << screen->name << " is in " << familyOf(*shown) << std::endl;
    navigation->pushViewController(shown, false);
    harness->advance(0.1);
    settle();
}

// Moving the clock on can fire a timer or a follow-up read, so waiting and advancing take turns;
// the last wait catches what the final advance started.
void ScreenCaseTest::settle() {
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(harness->waitUntilQuiet(30));
        harness->advance(0.5);
    }
    EXPECT_TRUE(harness->waitUntilQuiet(30));
}

// Pushes an empty screen over the shown one and pops it, settling after each so that both
// transitions are complete before the caller looks.
void ScreenCaseTest::coverAndUncover() {
    auto* navigation = shown ? shown->navigationController() : nullptr;
    ASSERT_TRUE(navigation);
    auto cover = std::make_shared<ui::ViewController>();
    cover->setTitle("遮挡");
    navigation->pushViewController(cover, true);
    settle();
    navigation->popViewController(true);
    settle();
}

// Takes any toast down first, which changes the screen; textsWithoutToasts leaves it up and
// filters its text out instead.
std::vector<std::string> ScreenCaseTest::shownTexts() {
    Toast::hide();
    harness->advance(1);
    return dataTexts(*harness);
}

std::vector<std::string> ScreenCaseTest::textsWithoutToasts() const {
    std::vector<std::string> texts = dataTexts(*harness);
    // Removes one occurrence per toast, so a page that shows the same words itself still has them
    // in the result.
    for (const std::string& toast : harness->toastTexts())
        if (const auto found = std::ranges::find(texts, toast); found != texts.end()) texts.erase(found);
    return texts;
}

ui::ScrollView* ScreenCaseTest::biggestList() const {
    ui::ScrollView* biggest = nullptr;
    std::size_t most = 0;
    for (ui::View* view : harness->findAll([](const ui::View& v) {
             return dynamic_cast<const ui::TableView*>(&v) || dynamic_cast<const ui::CollectionView*>(&v);
         })) {
        auto* list = static_cast<ui::ScrollView*>(view);
        const std::size_t rows = rowsOf(*list);
        // The first list is taken even with no rows, so null means there is no list at all; on a
        // tie the earlier one stays.
        if (!biggest || rows > most) {
            biggest = list;
            most = rows;
        }
    }
    return biggest;
}

std::size_t ScreenCaseTest::rowsOf(ui::ScrollView& list) {
    std::size_t rows = 0;
    if (auto* table = dynamic_cast<ui::TableView*>(&list))
        for (int section = 0; section < table->numberOfSections(); ++section)
            rows += static_cast<std::size_t>(table->numberOfRows(section));
    if (auto* grid = dynamic_cast<ui::CollectionView*>(&list))
        for (int section = 0; section < grid->numberOfSections(); ++section)
            rows += static_cast<std::size_t>(grid->numberOfItems(section));
    return rows;
}

// A list laid out at its full height does not scroll itself; the nearest view above it that does
// is used, or the list again if there is none.
ui::ScrollView& ScreenCaseTest::scrollerOf(ui::ScrollView& list) {
    const auto scrolls = [](const ui::ScrollView& view) {
        return view.contentSize().height > view.bounds().size.height;
    };
    if (scrolls(list)) return list;
    for (ui::View* above = list.superview(); above; above = above->superview())
        if (auto* page = dynamic_cast<ui::ScrollView*>(above); page && scrolls(*page)) return *page;
    return list;
}

void ScreenCaseTest::scrollToEnd(ui::ScrollView& list) {
    ui::ScrollView& scroller = scrollerOf(list);
    // Reaching the end may load another page and move the end further down, so it is measured anew
    // each time; five steps bound a list that never ends.
    for (int step = 0; step < 5; ++step) {
        harness->layout();
        const double bottom = std::max(0.0, scroller.contentSize().height - scroller.bounds().size.height);
        if (step > 0 && scroller.contentOffset().y >= bottom) break;
        // Stopping one point short first makes the next call a real move even when the list
        // already rests at the end: with content 2000 high in bounds of 800, it goes to 1199 and
        // then 1200.
        harness->scrollTo(scroller, {0, std::max(0.0, bottom - 1)});
        harness->scrollTo(scroller, {0, bottom});
        settle();
    }
}

} // namespace contract
