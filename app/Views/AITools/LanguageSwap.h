#pragma once

#include <memory>
#include <string>

namespace ui {
class Button;
class SegmentedControl;
class StackView;
class TextView;
} // namespace ui

// The language row of the translators with a swap button between the two languages.
namespace LanguageSwap {

// Source, swap button and target side by side, equally wide, centred on one line.
std::shared_ptr<ui::StackView> makeRow(const std::shared_ptr<ui::SegmentedControl>& source,
                                       const std::shared_ptr<ui::Button>& swapButton,
                                       const std::shared_ptr<ui::SegmentedControl>& target);
// The same one above the other, for language lists too long to share a line legibly, each under a
// caption that names its side (the rows themselves look alike).
std::shared_ptr<ui::StackView> makeColumn(const std::shared_ptr<ui::SegmentedControl>& source,
                                          const std::shared_ptr<ui::Button>& swapButton,
                                          const std::shared_ptr<ui::SegmentedControl>& target,
                                          const std::string& sourceCaption, const std::string& targetCaption);
// Exchanges the two selections (no selection passes over as well), then the two texts.
void swap(ui::SegmentedControl& source, ui::SegmentedControl& target, ui::TextView& sourceText,
          ui::TextView& targetText);

} // namespace LanguageSwap
