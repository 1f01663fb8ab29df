/*
 * Arranges two language pickers and a swap button, either in a row or in a captioned column, and
 * exchanges the pickers' selections along with two texts. The caller creates the controls and
 * passes them in; the layout functions only put them into a new stack view. Neither of them
 * attaches an action to the button, so the caller has to connect it to swap. No state is kept
 * between calls.
 */
#include "Views/AITools/LanguageSwap.h"

#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"

namespace LanguageSwap {

std::shared_ptr<ui::StackView> makeRow(const std::shared_ptr<ui::SegmentedControl>& source,
                                       const std::shared_ptr<ui::Button>& swapButton,
                                       const std::shared_ptr<ui::SegmentedControl>& target) {
    auto row = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{source, swapButton, target});
    row->setAxis(ui::LayoutAxis::Horizontal);
    row->setSpacing(8);
    row->setAlignment(ui::StackView::Alignment::Center);
    // The two gaps of 8 come off first and the rest is split in three: a row 316 wide gives each
    // control 100.
    row->setDistribution(ui::StackView::Distribution::FillEqually);
    // The row is a finger high, so the swap symbol between the two pickers takes its 44 pt.
    swapButton->heightAnchor().constraintEqualToConstant(44)->setActive(true);
    return row;
}

namespace {

std::shared_ptr<ui::Label> makeSideCaption(const std::string& text) {
    auto caption = std::make_shared<ui::Label>();
    caption->setText(text);
    caption->setFont(ui::Font::systemFont(13));
    caption->setTextColor(ui::Color::secondaryLabel());
    return caption;
}

} // namespace

std::shared_ptr<ui::StackView> makeColumn(const std::shared_ptr<ui::SegmentedControl>& source,
                                          const std::shared_ptr<ui::Button>& swapButton,
                                          const std::shared_ptr<ui::SegmentedControl>& target,
                                          const std::string& sourceCaption, const std::string& targetCaption) {
    auto sourceLabel = makeSideCaption(sourceCaption);
    auto targetLabel = makeSideCaption(targetCaption);
    auto column = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{sourceLabel, source, swapButton, targetLabel, target});
    column->setAxis(ui::LayoutAxis::Vertical);
    column->setSpacing(4);
    // Replaces the general gap of 4 after a caption only: a picker sits 6 below its caption, while
    // the other neighbours stay 4 apart.
    column->setCustomSpacing(6, *sourceLabel);
    column->setCustomSpacing(6, *targetLabel);
    return column;
}

void swap(ui::SegmentedControl& source, ui::SegmentedControl& target, ui::TextView& sourceText,
          ui::TextView& targetText) {
    // The source index is saved before it is overwritten: with source 0 and target 2, the source
    // becomes 2 and the target then gets the saved 0.
    const int sourceIndex = source.selectedSegmentIndex();
    source.setSelectedSegmentIndex(target.selectedSegmentIndex());
    target.setSelectedSegmentIndex(sourceIndex);
    // This is a copy of the text, so it still holds the old input after the source view has been
    // given the target's text.
    const std::string input = sourceText.text();
    sourceText.setText(targetText.text());
    targetText.setText(input);
}

} // namespace LanguageSwap
