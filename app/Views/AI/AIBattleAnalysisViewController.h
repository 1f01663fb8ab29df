#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class Label;
class ScrollView;
class StackView;
class TextField;
class TextView;
} // namespace ui

// "AI 对局分析": a match id goes to the back end's data analysis (kind "performance", range "week"),
// and the summary, key moments and suggestions it returns replace the three result views, which
// show from the first answer on; a part the reply leaves out empties its view and hides it. The button ignores taps while the request runs; a
// failure shows the error toast and keeps the results.
class AIBattleAnalysisViewController : public ui::ViewController {
public:
    AIBattleAnalysisViewController();
    ~AIBattleAnalysisViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void analyze();

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextField> matchIdField;
    std::shared_ptr<ui::Button> analyzeButton;
    std::shared_ptr<ui::StackView> resultStack;
    std::shared_ptr<ui::Label> summaryLabel;
    std::shared_ptr<ui::TextView> keyMomentsTextView;
    std::shared_ptr<ui::TextView> suggestionsTextView;
};
