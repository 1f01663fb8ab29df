#include "Views/AITools/AiToolDetailViewController.h"

#include <algorithm>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Services/Network/FailureWords.h"
#include "Views/AITools/AIToolForm.h"
#include "Views/Common/FailureBanner.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/TextBox.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace AiToolDetail {
namespace {

// The history lists this many runs at most, the first ones as they came.
constexpr std::size_t listedRuns = 20;

struct AiProcessResponse {
    std::string output;
    // Read, never shown.
    int64_t tokensUsed = 0;
};

Decoded<AiProcessResponse> readAiProcessResponse(JsonObjectReader& r) {
    AiProcessResponse reply;
    r.required("output", reply.output);
    r.required("tokensUsed", reply.tokensUsed);
    return r.finish(std::move(reply));
}

} // namespace
} // namespace AiToolDetail

Decoded<AiToolDetailViewController::AiHistoryItem> AiToolDetailViewController::readAiHistoryItem(JsonObjectReader& r) {
    AiHistoryItem item;
    r.required("id", item.id);
    r.required("input", item.input);
    r.required("output", item.output);
    r.required("createdAt", item.createdAt);
    return r.finish(std::move(item));
}

AiToolDetailViewController::AiToolDetailViewController(AiToolsHomeViewController::AiTool tool)
    : tool_(std::move(tool)),
      segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"输入", "历史"})),
      inputTextView(makeTextBox(ui::Font::systemFont(14), 8, true)),
      submitButton(AIToolForm::makeActionButton("提交", AppColors::primaryDark())),
      loadingIndicator(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large)),
      outputTextView(makeTextBox(ui::Font::systemFont(14), 8, false)),
      historyBanner(std::make_shared<FailureBanner>()) {}

AiToolDetailViewController::~AiToolDetailViewController() = default;

void AiToolDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    // The form is the page and works without the runs: a failed read of them is told above the
    // form and in the listing (each reads them again), not in the form's place.
    load.attach(*this, {.reload = [this] { loadHistory(); }, .hasContent = [] { return true; }},
                {.loadingOverlay = false, .failureToast = false, .readAgainWhenShown = true});
    loadHistory();
}

void AiToolDetailViewController::setupViews() {
    setTitle(tool_.name);
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { tabChanged(); }, ui::ControlEvent::ValueChanged);
    root.addSubview(segmentedControl);

    inputTextView->setBackgroundColor(ui::Color::systemBackground());
    inputTextView->layer().setBorderWidth(1);
    inputTextView->layer().setBorderColor(ui::Color::systemGray4());
    inputTextView->setAccessibilityIdentifier("aiToolDetail.input");
    outputTextView->setAccessibilityIdentifier("aiToolDetail.output");
    submitButton->addTarget(
        weak_from_this(), [this](ui::Control&) { submit(); }, ui::ControlEvent::TouchUpInside);
    loadingIndicator->setHidesWhenStopped(true);
    historyBanner->useSystemColours();
    historyBanner->retryAction = whileAlive(*this, [this] {
        if (!load.isReading("history")) loadHistory();
    });
    auto stack =
        AIToolForm::makeStack({historyBanner, inputTextView, submitButton, loadingIndicator, outputTextView}, 12);
    auto scrollView = std::make_shared<ui::ScrollView>();
    scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scrollView);
    fillScrollColumn(*scrollView, *stack, {.top = 16, .left = 16, .bottom = 16, .right = 16});

    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 20),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
        scrollView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 8),
        scrollView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scrollView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        inputTextView->heightAnchor().constraintEqualToConstant(100),
        // 44 high, over the tools' usual 50.
        submitButton->heightAnchor().constraintEqualToConstant(44),
        outputTextView->heightAnchor().constraintEqualToConstant(200),
    });
}

std::string AiToolDetailViewController::toolPath(const char* action) const {
    return "/ai/tools/" + std::to_string(tool_.id) + "/" + action;
}

// Only empty text counts as none: spaces and line breaks are sent as typed. The output then shows
// the run's outcome, under "输入"; a run the back end answered is among the tool's runs, which are
// read again.
void AiToolDetailViewController::submit() {
    const std::string input = inputTextView->text();
    if (input.empty()) return;
    loadingIndicator->startAnimating();
    submitButton->setEnabled(false);
    NetworkService::request<AiToolDetail::AiProcessResponse>(
        toolPath("process"), "POST", Params{{"input", input}}, AiToolDetail::readAiProcessResponse,
        load.write([this](Result<AiToolDetail::AiProcessResponse> result) {
            loadingIndicator->stopAnimating();
            submitButton->setEnabled(true);
            runOutput_ = result ? result->output : messageAfter("错误: ", result.error());
            outputTextView->setText(runOutput_);
            segmentedControl->setSelectedSegmentIndex(0);
            if (result) loadHistory();
        }));
}

// "历史" lists the runs; "输入" shows again what the last run wrote (nothing before the first run),
// so that a look at the history does not lose the run's answer.
void AiToolDetailViewController::tabChanged() {
    if (segmentedControl->selectedSegmentIndex() == 1) showHistoryView();
    else outputTextView->setText(runOutput_);
}

// The listing written while the history was on its way (or after it could not be read) is replaced
// by what comes; any other output stays, and what came shows the next time "历史" is chosen. Only
// the latest read counts.
void AiToolDetailViewController::loadHistory() {
    NetworkService::request<std::vector<AiHistoryItem>>(
        toolPath("history"), "GET", std::nullopt, listOf(readAiHistoryItem),
        load.read(
            "history",
            [this](std::vector<AiHistoryItem> items) {
                historyAnswered([&] {
                    historyItems_ = std::move(items);
                    historyRead_ = true;
                    historyFailure_.reset();
                });
                historyBanner->hide();
            },
            [this](const NetworkError& error, bool quiet) {
                // A quiet read again that failed keeps the runs read before.
                if (quiet && historyRead_ && !historyFailure_) return;
                historyAnswered([&] { historyFailure_ = messageAfter("历史记录加载失败: ", error); });
                historyBanner->show(waitingListing());
            }));
}

void AiToolDetailViewController::historyAnswered(const std::function<void()>& apply) {
    const bool waitingShown = outputTextView->text() == waitingListing();
    apply();
    if (waitingShown) outputTextView->setText(historyListing());
}

// A history that could not be read says why, and is asked for again.
void AiToolDetailViewController::showHistoryView() {
    outputTextView->setText(historyListing());
    if (historyFailure_ && !load.isReading("history")) loadHistory();
}

std::string AiToolDetailViewController::waitingListing() const {
    return historyFailure_ ? *historyFailure_ : "历史记录加载中...";
}

// Neither runs not read yet (a read on its way may bring the latest) nor runs that could not be
// read are listed as the tool's runs.
std::string AiToolDetailViewController::historyListing() const {
    if (historyFailure_ || load.isReading("history")) return waitingListing();
    if (historyItems_.empty()) return "暂无历史记录";
    std::string listing;
    const std::size_t count = std::min(historyItems_.size(), AiToolDetail::listedRuns);
    for (std::size_t i = 0; i < count; ++i) {
        const AiHistoryItem& item = historyItems_[i];
        if (i > 0) listing += "\n\n";
        listing += "[" + item.createdAt + "] " + item.input + "\n→ " + item.output;
    }
    return listing;
}
