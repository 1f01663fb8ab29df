// How long a page of an endless list takes to land, by how many pages the list already shows: the
// user scrolls to the end, the next page is asked for over loopback, arrives, is shown and drawn.
// Pages of 20 rows; each row is `/N` for page N (2, 5, 10, 15), timed alone after the pages
// before it were loaded untimed. Appending should cost with the page, not with the list: compare
// the rows of one screen within one run (page 15 / page 2).
//
//   build/release/bench/PagingBench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Services/NetworkService.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Live/LivePlazaViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/render/LayerRenderer.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::RecordedRequest;

constexpr int pageRows = 20;

// Rows of one to four lines of text, differing row to row, as a feed's are.
std::string bodyText(int64_t id) {
    static const std::string text = "星际联赛决赛今晚开战，点击进入直播间观看精彩对决，赢取限定礼包。周末开黑来不来？"
                                    "新版本的英雄平衡调整出来了，打野位的节奏又变了，大家怎么看？";
    const std::size_t characters = 12 + static_cast<std::size_t>(id * 7 % 40);
    return text.substr(0, std::min(characters * 3, text.size()));
}

int pageOf(const RecordedRequest& request) { return std::stoi(request.queryValue("page").value_or("1")); }

// A screen in a phone-sized window on the manual clock, inside a navigation stack in a tab bar,
// talking to a loopback back end; the benchmark scrolls `pagingScrollView` to its end and waits
// for `rows` to grow.
struct PagedScreen {
    testsupport::TempHome home;
    std::unique_ptr<testsupport::ScreenHarness> harness;
    std::shared_ptr<ui::TabBarController> tabs;
    ui::WindowRenderer renderer{3};
    std::function<ui::ScrollView*()> pagingScrollView;
    std::function<int()> rows;

    PagedScreen() {
        testsupport::ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<testsupport::ScreenHarness>();
        harness->backend();
    }
    ~PagedScreen() {
        tabs.reset();
        harness.reset();
        testsupport::ScreenHarness::setBaseURLInjector(nullptr);
        NetworkService::setBaseURLOverride(std::nullopt);
    }

    void show(std::shared_ptr<ui::ViewController> screen) {
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({std::make_shared<ui::NavigationController>(std::move(screen))});
        harness->setRoot(tabs);
        harness->advance(0.1);
    }

    // Scrolls to the end and waits until `count` rows show, laid out and drawn. False when they
    // did not come.
    bool landPage(int count) {
        ui::ScrollView* scrollView = pagingScrollView();
        harness->layout();
        const double end = std::max(0.0, scrollView->contentSize().height - scrollView->bounds().size.height);
        harness->scrollTo(*scrollView, {0, std::max(0.0, end - 1)});
        harness->scrollTo(*scrollView, {0, end});
        const bool landed = harness->waitUntil([&] { return rows() >= count; }, 10);
        harness->layout();
        benchmark::DoNotOptimize(renderer.renderFrame(harness->window()));
        return landed;
    }
};

std::unique_ptr<PagedScreen> openHome() {
    auto screen = std::make_unique<PagedScreen>();
    testsupport::MockBackend& backend = screen->harness->backend();
    backend.on("GET", "/content/banners", MockReply::envelope(json::array()));
    backend.on("GET", "/game/list", MockReply::envelope(json::array()));
    backend.on("GET", "/live/streams", MockReply::envelope(json::array()));
    backend.on("GET", "/content/posts", [](const RecordedRequest& request) {
        json list = json::array();
        const int64_t first = static_cast<int64_t>(pageOf(request) - 1) * pageRows + 1;
        for (int64_t id = first; id < first + pageRows; ++id)
            list.push_back({{"id", id},
                            {"title", "帖子" + std::to_string(id)},
                            {"content", bodyText(id)},
                            {"like_count", id * 3},
                            {"comment_count", id},
                            {"user", {{"id", 500 + id}, {"nickname", "玩家" + std::to_string(id)}}}});
        return MockReply::envelope({{"list", list}, {"total", 100000}});
    });
    auto home = std::make_shared<HomeViewController>();
    screen->show(home);
    testsupport::ScreenHarness& harness = *screen->harness;
    screen->pagingScrollView = [&harness] { return dynamic_cast<ui::ScrollView*>(harness.findById("home.page")); };
    screen->rows = [&harness] {
        auto* table = dynamic_cast<ui::TableView*>(harness.findById("home.posts"));
        return table ? table->numberOfRows(0) : 0;
    };
    return screen;
}

std::unique_ptr<PagedScreen> openLivePlaza() {
    auto screen = std::make_unique<PagedScreen>();
    screen->harness->backend().on("GET", "/live/plaza", [](const RecordedRequest& request) {
        json list = json::array();
        const int64_t first = static_cast<int64_t>(pageOf(request) - 1) * pageRows + 1;
        for (int64_t id = first; id < first + pageRows; ++id)
            list.push_back({{"id", id},
                            {"title", "房间" + std::to_string(id) + " " + bodyText(id).substr(0, 24)},
                            {"streamer_name", "主播" + std::to_string(id)},
                            {"viewer_count", id * 1234},
                            {"category_name", "MOBA"}});
        return MockReply::envelope(list);
    });
    auto plaza = std::make_shared<LivePlazaViewController>();
    screen->show(plaza);
    testsupport::ScreenHarness& harness = *screen->harness;
    auto grid = [&harness] { return harness.find<ui::CollectionView>(); };
    screen->pagingScrollView = grid;
    screen->rows = [grid] {
        ui::CollectionView* found = grid();
        return found ? found->numberOfItems(0) : 0;
    };
    return screen;
}

// Each iteration opens the screen, loads the pages before page N untimed, then times page N.
void timePage(benchmark::State& state, const std::function<std::unique_ptr<PagedScreen>()>& open) {
    const int page = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<PagedScreen> screen = open();
        if (!screen->harness->waitUntil([&] { return screen->rows() >= pageRows; }, 10)) {
            state.SkipWithError("the first page did not come");
            return;
        }
        // The first frame draws the whole window; a timed page draws only what changed.
        screen->harness->layout();
        screen->renderer.renderFrame(screen->harness->window());
        for (int before = 2; before < page; ++before) {
            if (!screen->landPage(before * pageRows)) {
                state.SkipWithError("a page before the timed one did not come");
                return;
            }
        }
        const auto start = std::chrono::steady_clock::now();
        const bool landed = screen->landPage(page * pageRows);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!landed) {
            state.SkipWithError("the timed page did not come");
            return;
        }
    }
}

void BM_HomeFeedPageLands(benchmark::State& state) { timePage(state, openHome); }
BENCHMARK(BM_HomeFeedPageLands)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_LivePlazaPageLands(benchmark::State& state) { timePage(state, openLivePlaza); }
BENCHMARK(BM_LivePlazaPageLands)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    core::RunLoop::main().bindCurrentThreadAsMain();
    ui::LayerRenderer::install();
    // The build keeps the bundle's resources beside the program, one folder up from the benchmarks.
    std::error_code error;
    ui::Image::setResourcesDirectory(
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "Resources");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
