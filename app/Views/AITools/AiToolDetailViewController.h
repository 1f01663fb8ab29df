#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/JsonObjectReader.h"
#include "Views/AITools/AiToolsHomeViewController.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"

class FailureBanner;

namespace ui {
class ActivityIndicatorView;
class Button;
class SegmentedControl;
class TextView;
} // namespace ui

// The runner of the AI tools home's tools, titled with the tool's name: the text typed is sent
// under the tool's number and what comes back shows below it (a failure there too, after "错误: "),
// with "输入" chosen again; choosing "输入" after "历史" shows it again. It reads the tool's earlier runs when it opens, and again after each
// run the back end answered (which it keeps among them); "历史" lists the first 20 in the output
// area, or says that they are on their way or why they could not be read (and reads them again),
// the listing following when they come; runs that could not be read are said above the form too,
// with a retry. Shown again, it reads them again quietly, a failure of that keeping the runs read. A run's answer
// outranks a read of them that started before it. The tool is given at creation, so a runner never
// runs without one.
// (Not the toolbox's item page, AIToolDetailViewController, whose name differs only in case.)
class AiToolDetailViewController : public ui::ViewController {
public:
    // One earlier run of the tool, as the back end lists it.
    struct AiHistoryItem {
        int64_t id = 0;
        std::string input;
        std::string output;
        // Shown exactly as it came.
        std::string createdAt;
    };
    static Decoded<AiHistoryItem> readAiHistoryItem(JsonObjectReader& r);

    explicit AiToolDetailViewController(AiToolsHomeViewController::AiTool tool);
    ~AiToolDetailViewController() override;

    const AiToolsHomeViewController::AiTool& tool() const { return tool_; }
    // The earlier runs as the history request answered them; empty until it did.
    const std::vector<AiHistoryItem>& historyItems() const { return historyItems_; }

    void viewDidLoad() override;

private:
    void setupViews();
    void submit();
    void tabChanged();
    void loadHistory();
    void showHistoryView();
    std::string toolPath(const char* action) const;
    std::string historyListing() const;
    // What the listing said while a read of the runs was on its way.
    std::string waitingListing() const;
    // A read of the runs answered: the listing follows when it said they were on their way.
    void historyAnswered(const std::function<void()>& apply);

    AiToolsHomeViewController::AiTool tool_;
    std::vector<AiHistoryItem> historyItems_;
    // What the last run wrote in the output area (its answer or its failure), shown under "输入".
    std::string runOutput_;
    // What the last read of the history that failed says, as shown; none once a read succeeded.
    std::optional<std::string> historyFailure_;
    // The runs were read once: a quiet read again that fails keeps them.
    bool historyRead_ = false;

    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TextView> inputTextView;
    std::shared_ptr<ui::Button> submitButton;
    std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator;
    std::shared_ptr<ui::TextView> outputTextView;
    // Why the runs could not be read, with a retry, above the form.
    std::shared_ptr<FailureBanner> historyBanner;
    // The runs' reads and the runs: the latest read counts, and a run drops the reads before it.
    LoadBinding load;
};
