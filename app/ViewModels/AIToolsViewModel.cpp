/*
 * Backs the AI tools screen by sending requests and storing their replies in public members the
 * screen reads. A request for the catalogue, a generator or a session start takes a ticket when it
 * is sent, and its reply is used only if that ticket is still accepted. The generators and the
 * session start funnel their replies through one shared template, while usage records go through
 * the paging helper. Each reply handler is wrapped in whileAlive, so it reaches the view model
 * only while that exists.
 */
#include "ViewModels/AIToolsViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/AIToolEndpoints.h"

AIToolsViewModel::AIToolsViewModel() = default;

AIToolsViewModel::~AIToolsViewModel() = default;

void AIToolsViewModel::loadTools() {
    setLoading(true);
    NetworkService::getAITools(whileAlive<AIToolsViewModel>(
        [ticket = toolsLoad.begin()](AIToolsViewModel& self, Result<std::vector<AIToolItem>> result) {
            // A superseded reply leaves before touching the loading flag, which the later request
            // has set again for itself.
            if (!self.toolsLoad.accept(ticket)) return;
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.tools = std::move(*result);
            self.notifySuccess();
        }));
}

void AIToolsViewModel::loadToolStatus(const std::string& toolType) {
    // No ticket guards this request: replies for different tool types land under different keys,
    // so one does not displace another. The type is copied into the handler because the caller's
    // reference may be gone when the reply comes.
    NetworkService::getAIToolStatus(
        toolType, whileAlive<AIToolsViewModel>([toolType](AIToolsViewModel& self, Result<AIToolStatusItem> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            // Unlike insert, this overwrites the status already held for the type.
            self.toolStatus.insert_or_assign(toolType, std::move(*result));
            self.notifyUpdate();
        }));
}

void AIToolsViewModel::loadUsageRecords(bool refresh) {
    // A restart clears the rows straight away. The lambda only says how to fetch a given page; the
    // paging object, bound to the list, page number and more-data flag, does the bookkeeping.
    loadPage(usagePaging, refresh ? PageLoad::restart : PageLoad::next, [](int page, auto reply) {
        NetworkService::getAIUsageRecords(std::nullopt, page, AppConstants::pageSize, std::move(reply));
    });
}

// The member pointer says which result to fill, so one body serves every reply type. The template
// can live here because the calls that instantiate it are all in this file.
template <class Reply>
void AIToolsViewModel::generated(LoadTicket& load, uint64_t ticket, std::optional<Reply> AIToolsViewModel::*result,
                                 Result<Reply> reply, const Completion& completion) {
    if (!load.accept(ticket)) return;
    setLoading(false);
    const bool succeeded = reply.has_value();
    if (succeeded) {
        // Stored before the success notice, so whoever reacts to it or to the completion finds the
        // new result in place. The error branch leaves the previous result untouched.
        this->*result = std::move(*reply);
        notifySuccess();
    } else {
        handleError(reply.error());
    }
    // An empty std::function throws when called, and the completion defaults to null, hence the
    // test.
    if (completion) completion(succeeded);
}

void AIToolsViewModel::generateCopywriting(std::string type, std::vector<std::string> keywords,
                                           std::optional<std::string> style, std::optional<int> length,
                                           Completion completion) {
    setLoading(true);
    NetworkService::generateCopywriting(
        std::move(type), std::move(keywords), std::move(style), length,
        whileAlive<AIToolsViewModel>([completion = std::move(completion), ticket = copywritingLoad.begin()](
                                         AIToolsViewModel& self, Result<AICopywritingResponse> reply) {
            // Ticket and result member must belong to the same kind: checking against another
            // kind's ticket would drop or admit the wrong replies.
            self.generated(self.copywritingLoad, ticket, &AIToolsViewModel::copywritingResult, std::move(reply),
                           completion);
        }));
}

void AIToolsViewModel::generateImage(std::string prompt, std::optional<std::string> style,
                                     std::optional<std::string> size, Completion completion) {
    setLoading(true);
    NetworkService::generateAIImage(
        std::move(prompt), std::move(style), std::move(size),
        whileAlive<AIToolsViewModel>([completion = std::move(completion), ticket = imageLoad.begin()](
                                         AIToolsViewModel& self, Result<AIImageGenResponse> reply) {
            self.generated(self.imageLoad, ticket, &AIToolsViewModel::imageGenResult, std::move(reply), completion);
        }));
}

void AIToolsViewModel::generateStrategy(int64_t gameId, std::string type, Completion completion) {
    setLoading(true);
    NetworkService::generateStrategy(
        gameId, std::move(type),
        whileAlive<AIToolsViewModel>([completion = std::move(completion), ticket = strategyLoad.begin()](
                                         AIToolsViewModel& self, Result<AIStrategyResponse> reply) {
            self.generated(self.strategyLoad, ticket, &AIToolsViewModel::strategyResult, std::move(reply), completion);
        }));
}

void AIToolsViewModel::analyzeData(std::string dataType, std::optional<std::string> timeRange, Completion completion) {
    setLoading(true);
    NetworkService::analyzeData(
        std::move(dataType), std::move(timeRange),
        whileAlive<AIToolsViewModel>([completion = std::move(completion), ticket = analysisLoad.begin()](
                                         AIToolsViewModel& self, Result<AIDataAnalysisResponse> reply) {
            self.generated(self.analysisLoad, ticket, &AIToolsViewModel::dataAnalysisResult, std::move(reply),
                           completion);
        }));
}

void AIToolsViewModel::startCompanionSession(std::string companionType, Completion completion) {
    setLoading(true);
    NetworkService::createCompanionSession(
        std::move(companionType),
        whileAlive<AIToolsViewModel>([completion = std::move(completion), ticket = sessionLoad.begin()](
                                         AIToolsViewModel& self, Result<AICompanionSessionItem> reply) {
            // The new session takes the place of the one held, just as a generator's result does.
            self.generated(self.sessionLoad, ticket, &AIToolsViewModel::companionSession, std::move(reply), completion);
        }));
}

void AIToolsViewModel::endCompanionSession(int64_t sessionId, Completion completion) {
    NetworkService::endCompanionSession(
        sessionId,
        whileAlive<AIToolsViewModel>([completion = std::move(completion)](AIToolsViewModel& self, Result<bool> ended) {
            // Three outcomes are told apart: a failed request reports an error and completes with
            // false, an answer of false completes with false and no callback, and an answer of
            // true clears the session first and then completes with true.
            if (!ended) {
                self.handleError(ended.error());
                if (completion) completion(false);
                return;
            }
            if (*ended) {
                self.companionSession.reset();
                self.notifyUpdate();
            }
            if (completion) completion(*ended);
        }));
}

void AIToolsViewModel::selectTool(AIToolItem tool) {
    currentTool = std::move(tool);
    notifyUpdate();
}

bool AIToolsViewModel::isToolAvailable(const AIToolItem& tool) { return tool.isAvailable; }

// The match is case-sensitive, so a cost type of "Free" gives "未知", as does an empty one.
std::string AIToolsViewModel::toolCostText(const AIToolItem& tool) {
    if (tool.costType == "free") return "免费";
    if (tool.costType == "points") return std::to_string(tool.costValue) + "积分";
    if (tool.costType == "vip") return "VIP专属";
    return "未知";
}
