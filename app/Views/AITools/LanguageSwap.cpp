#include "Views/AITools/LanguageSwap.h"

#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/layout/StackView.h"

namespace LanguageSwap {

std::shared_ptr<ui::StackView> makeRow(const std::shared_ptr<ui::SegmentedControl>& source,
                                       const std::shared_ptr<ui::Button>& swapButton,
                                       const std::shared_ptr<ui::SegmentedControl>& target)
{
    auto row = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{source, swapButton, target});
    row->setAxis(ui::LayoutAxis::Horizontal);
    row->setSpacing(8);
    row->setAlignment(ui::StackView::Alignment::Center);
    row->setDistribution(ui::StackView::Distribution::FillEqually);
    return row;
}

std::shared_ptr<ui::StackView> makeColumn(const std::shared_ptr<ui::SegmentedControl>& source,
                                          const std::shared_ptr<ui::Button>& swapButton,
                                          const std::shared_ptr<ui::SegmentedControl>& target)
{
    auto column = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{source, swapButton, target});
    column->setAxis(ui::LayoutAxis::Vertical);
    column->setSpacing(4);
    return column;
}

void swap(ui::SegmentedControl& source, ui::SegmentedControl& target, ui::TextView& sourceText, ui::TextView& targetText)
{
    const int sourceIndex = source.selectedSegmentIndex();
    source.setSelectedSegmentIndex(target.selectedSegmentIndex());
    target.setSelectedSegmentIndex(sourceIndex);
    const std::string input = sourceText.text();
    sourceText.setText(targetText.text());
    targetText.setText(input);
}

} // namespace LanguageSwap
