#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace {

class TextStandIn : public ui::View {
public:
    explicit TextStandIn(double width) : width_(width) {}
    ui::Size intrinsicContentSize() const override { return {width_, 20}; }

private:
    double width_;
};

// A screen of 50 rows, each a card with an icon, a title and a detail line: 200 views, about 700
// constraints. Returns the root; `rowHeight` receives the first card's height constraint.
std::shared_ptr<ui::View> makeScreen(std::shared_ptr<ui::Constraint>& rowHeight) {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 390, 844});
    std::shared_ptr<ui::View> previous;
    for (int row = 0; row < 50; ++row) {
        auto card = std::make_shared<ui::View>();
        root->addSubview(card);
        auto icon = std::make_shared<ui::View>();
        auto title = std::make_shared<TextStandIn>(80 + row);
        auto detail = std::make_shared<TextStandIn>(200 - row);
        card->addSubview(icon);
        card->addSubview(title);
        card->addSubview(detail);
        card->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            if (previous) make.top.equalTo(previous->snp().bottom).offset(8);
            else make.top.equalToSuperview().offset(8);
            make.leading.trailing.equalToSuperview().inset(16);
            auto height = make.height.equalTo(64).constraint();
            if (row == 0) rowHeight = height;
        });
        icon->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.equalToSuperview().offset(12);
            make.centerY.equalToSuperview();
            make.size.equalTo(ui::Size{40, 40});
        });
        title->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.equalTo(icon->snp().trailing).offset(12);
            make.top.equalToSuperview().offset(10);
            make.trailing.lessThanOrEqualToSuperview().offset(-12);
        });
        detail->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.equalTo(title->snp().leading);
            make.top.equalTo(title->snp().bottom).offset(4);
            make.trailing.lessThanOrEqualToSuperview().offset(-12);
        });
        previous = card;
    }
    return root;
}

void BM_LayoutScreenFromScratch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<ui::Constraint> rowHeight;
        auto root = makeScreen(rowHeight);
        state.ResumeTiming();
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(root->subviews().back()->frame());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutScreenFromScratch)->Unit(benchmark::kMillisecond);

void BM_LayoutScreenAfterOneConstantChange(benchmark::State& state) {
    std::shared_ptr<ui::Constraint> rowHeight;
    auto root = makeScreen(rowHeight);
    root->layoutIfNeeded();
    double height = 64;
    for (auto _ : state) {
        height = height == 64 ? 80 : 64;
        rowHeight->updateOffset(height);
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(root->subviews().back()->frame());
    }
}
BENCHMARK(BM_LayoutScreenAfterOneConstantChange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
