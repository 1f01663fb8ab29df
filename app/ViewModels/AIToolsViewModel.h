#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/AIGenerationModels.h"
#include "Models/AISessionModels.h"
#include "Models/AIToolModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The AI tools for a screen that binds to them: the catalogue, the status of a kind of tool, the
// user's usage records page by page, the four generators and a companion session, each keeping its
// latest result until a later success replaces it (a failure leaves it). The catalogue, each
// generator and the session start answer for the latest request of their kind: the reply of one a
// later request of the kind superseded is dropped when it comes (its callbacks and completion too).
//
// Every request reports through the base callbacks, which arrive on a later main-queue turn; an
// operation's own completion runs at once on the reply, so before them. A reply that comes after
// the view model is gone does nothing at all, not even the completion.
class AIToolsViewModel : public PagingViewModel {
public:
    // true or false: whether the request succeeded (for endCompanionSession, whether the session ended).
    using Completion = std::function<void(bool success)>;

    AIToolsViewModel();
    ~AIToolsViewModel() override;

    std::vector<AIToolItem> tools;
    // Keyed by the tool type the status was asked for.
    std::map<std::string, AIToolStatusItem> toolStatus;
    // The records read since creation or the last refresh, in page order.
    std::vector<AIToolUsageRecordItem> usageRecords;
    std::optional<AIToolItem> currentTool;
    std::optional<AICopywritingResponse> copywritingResult;
    std::optional<AIImageGenResponse> imageGenResult;
    std::optional<AIStrategyResponse> strategyResult;
    std::optional<AIDataAnalysisResponse> dataAnalysisResult;
    std::optional<AICompanionSessionItem> companionSession;
    // The last page that came was full, or none came since creation or the last refresh.
    bool hasMoreData = true;

    // The page of usage records the next load asks for.
    int page() const { return currentPage; }
    // A page of usage records is on its way.
    bool isLoadingUsageRecords() const { return usagePaging.isLoading(); }

    // The catalogue: onLoading, then the tools and onSuccess, or onError.
    void loadTools();
    // The status of `toolType`, stored under it (a later one replaces it): onUpdate, or onError.
    void loadToolStatus(const std::string& toolType);
    // The next page of usage records of every kind, 20 to a page; `refresh` empties the list and
    // asks for page 1 again, dropping the reply of whatever page was out. A next page is not asked
    // for while one is out. A failure keeps page, flag and list as they were.
    void loadUsageRecords(bool refresh = false);

    void generateCopywriting(std::string type, std::vector<std::string> keywords,
                             std::optional<std::string> style = std::nullopt, std::optional<int> length = std::nullopt,
                             Completion completion = nullptr);
    void generateImage(std::string prompt, std::optional<std::string> style = std::nullopt,
                       std::optional<std::string> size = std::nullopt, Completion completion = nullptr);
    void generateStrategy(int64_t gameId, std::string type, Completion completion = nullptr);
    void analyzeData(std::string dataType, std::optional<std::string> timeRange = std::nullopt,
                     Completion completion = nullptr);
    void startCompanionSession(std::string companionType, Completion completion = nullptr);
    // Without the loading flag. The session goes only when the back end says it ended.
    void endCompanionSession(int64_t sessionId, Completion completion = nullptr);

    void selectTool(AIToolItem tool);
    // The tool's own flag, whatever status was read for its kind.
    static bool isToolAvailable(const AIToolItem& tool);
    // "免费", "<n>积分", "VIP专属" or "未知", by the cost type compared exactly.
    static std::string toolCostText(const AIToolItem& tool);

private:
    // The reply of a generation: the loading flag ends, then `result` takes the reply and
    // onSuccess follows, or onError; the completion last.
    template <class Reply>
    void generated(LoadTicket& load, uint64_t ticket, std::optional<Reply> AIToolsViewModel::*result,
                   Result<Reply> reply, const Completion& completion);

    int currentPage = 1;
    PagedList<AIToolUsageRecordItem> usagePaging{usageRecords, currentPage, hasMoreData};
    LoadTicket toolsLoad;
    LoadTicket copywritingLoad;
    LoadTicket imageLoad;
    LoadTicket strategyLoad;
    LoadTicket analysisLoad;
    LoadTicket sessionLoad;
};
