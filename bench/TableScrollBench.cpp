/*
 * Measures how long a table view of 100,000 self-sizing rows takes to scroll and draw. Screen
 * builds the window, table, data source and renderer and draws one frame in its constructor, so
 * cells are already in place when a benchmark starts. From then on a frame is a new content offset
 * followed by a render, and Feed fills reused cells with text that depends on the row number
 * alone.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/render/WindowRenderer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr int rowCount = 100000;

// A feed row: a one-line title, a body that wraps to as many lines as its text needs and a line of
// figures, stacked by constraints, so every row sizes itself.
class FeedCell : public ui::TableViewCell {
public:
    FeedCell(ui::TableViewCellStyle style, const std::string& identifier) : TableViewCell(style, identifier) {
        title = std::make_shared<ui::Label>();
        title->setFont(ui::Font::boldSystemFont(16));
        body = std::make_shared<ui::Label>();
        body->setFont(ui::Font::systemFont(14));
        body->setNumberOfLines(0);
        meta = std::make_shared<ui::Label>();
        meta->setFont(ui::Font::systemFont(12));
        meta->setTextColor(ui::Color::secondaryLabel());
        // Added first, because the constraints below refer to the superview and to sibling labels.
        for (auto& label : {title, body, meta}) contentView().addSubview(label);
        title->snp().makeConstraints([](ui::ConstraintMaker& make) {
            make.top.equalToSuperview().offset(12);
            make.leading.trailing.equalToSuperview().inset(16);
        });
        body->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.top.equalTo(title->snp().bottom).offset(6);
            make.leading.trailing.equalToSuperview().inset(16);
        });
        meta->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.top.equalTo(body->snp().bottom).offset(6);
            make.leading.trailing.equalToSuperview().inset(16);
            // Closes the chain from the content view's top to its bottom; without it the labels'
            // heights would not fix the row's height. The gaps alone add up to 12 + 6 + 6 + 12 =
            // 36 points.
            make.bottom.equalToSuperview().offset(-12);
        });
    }
    std::shared_ptr<ui::Label> title, body, meta;
};

class Feed : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return rowCount; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, ui::IndexPath path) override {
        // The cast is unchecked, so "Feed" must stay registered for FeedCell, as Screen does.
        auto cell = std::static_pointer_cast<FeedCell>(table.dequeueReusableCell("Feed", path));
        static const std::string text =
            "星际联赛决赛今晚开战，点击进入直播间观看精彩对决，赢取限定礼包。Tonight's final decides the season, "
            "with prizes for everyone watching live and a replay for those who miss it.";
        cell->title->setText("第 " + std::to_string(path.row) + " 条动态");
        // Bodies of one to four lines, differing row to row.
        const std::size_t length = 20 + static_cast<std::size_t>(path.row * 37 % 160);
        // Lengths run from 20 to 179: row 1 gets 20 + 37 = 57, row 5 gets 20 + 185 % 160 = 45. As
        // 37 and 160 share no factor, any 160 consecutive rows all differ.
        cell->body->setText(text.substr(0, std::min(length, text.size())));
        cell->meta->setText(std::to_string(path.row % 997) + " 赞 · " + std::to_string(path.row % 89) + " 评论");
        return cell;
    }
};

// Takes the second field of statm, the resident pages, and scales it by the page size: with
// 4096-byte pages, 300 pages give 1200. An unreadable file gives 0.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Screen {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 390, 844));
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>();
    std::shared_ptr<Feed> feed = std::make_shared<Feed>();
    ui::WindowRenderer renderer{3};

    Screen() {
        table->setFrame(window->bounds());
        table->setEstimatedRowHeight(110);
        table->registerClass<FeedCell>("Feed");
        table->setDataSource(feed);
        table->setDelegate(feed);
        window->addSubview(table);
        renderer.renderFrame(*window);
    }
    // Counts the table's direct subviews that are cells; anything else fails the cast and adds
    // nothing.
    int liveCells() const {
        int count = 0;
        for (const auto& view : table->subviews()) count += dynamic_cast<ui::TableViewCell*>(view.get()) != nullptr;
        return count;
    }
};

// Each frame moves the list on by a whole screen, so every row in view is new: dequeued,
// filled, measured, laid out and drawn. Memory is read after a warm-up and at the end.
void BM_ScrollOneScreenPerFrame(benchmark::State& state) {
    Screen screen;
    double offset = 0;
    auto frame = [&] {
        offset += 844;
        screen.table->setContentOffset({0, offset});
        benchmark::DoNotOptimize(screen.renderer.renderFrame(*screen.window));
    };
    for (int i = 0; i < 20; ++i) frame();
    const long before = residentKilobytes();
    int maxLive = 0;
    for (auto _ : state) {
        frame();
        maxLive = std::max(maxLive, screen.liveCells());
    }
    state.counters["rowsPassed"] = static_cast<double>(screen.table->indexPathsForVisibleRows().front().row);
    state.counters["maxLiveCells"] = maxLive;
    state.counters["rssGrowthKB"] = static_cast<double>(residentKilobytes() - before);
}
// The fixed count bounds the distance: with the warm-up, 2020 frames of 844 points pass 1,704,880
// points, while 100,000 rows have at least 3,600,000 points in their gaps alone, so the list does
// not run out.
BENCHMARK(BM_ScrollOneScreenPerFrame)->Unit(benchmark::kMillisecond)->Iterations(2000);

// A finger's pace: 12 points a frame, mostly cells already shown, one new row now and then.
void BM_ScrollTwelvePointsPerFrame(benchmark::State& state) {
    Screen screen;
    double offset = 0;
    for (auto _ : state) {
        offset += 12;
        screen.table->setContentOffset({0, offset});
        benchmark::DoNotOptimize(screen.renderer.renderFrame(*screen.window));
    }
}
BENCHMARK(BM_ScrollTwelvePointsPerFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
