/*
 * Sends the typed match id for analysis and shows the answer below the button. The setup builds a
 * scrolling column whose result part starts hidden; a tap then runs analyze, whose reply handler
 * writes all three result views and reveals that part. The button's enabled state is what keeps
 * requests from overlapping, so the reply has to give it back on both outcomes.
 */
#include "Views/AI/AIBattleAnalysisViewController.h"

#include <optional>
#include <string>
#include <utility>

#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/Toast.h"
#include "Views/Common/TextBox.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

constexpr const char* battleAnalysisPath = "/ai-tools/data-analysis/analyze";

struct BattleAnalysisResponse {
    std::string summary;
    std::optional<std::string> keyMoments;
    std::optional<std::string> suggestions;
};

// Only the summary is required: a reply without it fails to decode and takes the error path in
// analyze, while a missing keyMoments or suggestions still counts as a success.
Decoded<BattleAnalysisResponse> readBattleAnalysisResponse(JsonObjectReader& r) {
    BattleAnalysisResponse response;
    r.required("summary", response.summary);
    r.optional("keyMoments", response.keyMoments);
    r.optional("suggestions", response.suggestions);
    return r.finish(std::move(response));
}

} // namespace

// resultStack is not made here but in setupViews, which has to run before analyze may touch it.
AIBattleAnalysisViewController::AIBattleAnalysisViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      matchIdField(AssistantForm::makeTextField("输入对局 ID")),
      analyzeButton(AssistantForm::makeActionButton("分析对局", 10)),
      summaryLabel(std::make_shared<ui::Label>()),
      keyMomentsTextView(makeTextBox(ui::Font::systemFont(14), 8, false)),
      suggestionsTextView(makeTextBox(ui::Font::systemFont(14), 8, false)) {}

AIBattleAnalysisViewController::~AIBattleAnalysisViewController() = default;

void AIBattleAnalysisViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIBattleAnalysisViewController::setupViews() {
    setTitle("AI 对局分析");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    // The number pad only suggests digits: the text is read back as a string and checked for
    // nothing but being empty.
    matchIdField->setKeyboardType(ui::KeyboardType::NumberPad);
    analyzeButton->addTarget(
        weak_from_this(), [this](ui::Control&) { analyze(); }, ui::ControlEvent::TouchUpInside);
    summaryLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    summaryLabel->setNumberOfLines(0);

    resultStack = AssistantForm::makeColumn({summaryLabel, keyMomentsTextView, suggestionsTextView}, 12);
    // No empty boxes before the first analysis; an analysis without a part shows no box for it.
    resultStack->setHidden(true);
    auto column = AssistantForm::makeColumn({matchIdField, analyzeButton, resultStack}, 16);
    AssistantForm::pinScrollingColumn(root, *scrollView, *column);
    ui::LayoutConstraint::activate({
        matchIdField->heightAnchor().constraintEqualToConstant(44),
        analyzeButton->heightAnchor().constraintEqualToConstant(50),
        keyMomentsTextView->heightAnchor().constraintEqualToConstant(120),
        suggestionsTextView->heightAnchor().constraintEqualToConstant(150),
    });
    KeyboardAvoidance::insetContent(*this, scrollView);
}

void AIBattleAnalysisViewController::analyze() {
    const std::string matchId = matchIdField->text();
    if (matchId.empty()) return;
    analyzeButton->setEnabled(false);

    NetworkService::request<BattleAnalysisResponse>(
        battleAnalysisPath, "POST",
        Params{{"game_id", 0}, {"analysis_type", "performance"}, {"time_range", "week"}, {"user_game_data", matchId}},
        readBattleAnalysisResponse,
        AssistantForm::replyBlock<BattleAnalysisResponse>(*this, [this](const Result<BattleAnalysisResponse>& result) {
            // Given back before the outcome is looked at, because the failure branch returns early
            // and would otherwise leave the button disabled.
            analyzeButton->setEnabled(true);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            summaryLabel->setText(result->summary);
            // A missing part becomes an empty text, so that nothing from an earlier match stays
            // beside the new summary.
            keyMomentsTextView->setText(result->keyMoments.value_or(""));
            suggestionsTextView->setText(result->suggestions.value_or(""));
            summaryLabel->setHidden(result->summary.empty());
            // Runs after the texts are set, since it reads them back. With a summary and
            // suggestions but no keyMoments, the middle box is hidden and the other two show; a
            // later reply that has keyMoments brings it back.
            keyMomentsTextView->setHidden(keyMomentsTextView->text().empty());
            suggestionsTextView->setHidden(suggestionsTextView->text().empty());
            resultStack->setHidden(false);
        }));
}
