/*
 * Sizes label text for tight rows by relating the label's own font to the app's smallest one.
 */
#include "Views/Common/FigureFit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Constants/AppFonts.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextLayout.h"

void shrinkText(ui::Label& label) {
    const double size = label.font().pointSize();
    label.setAdjustsFontSizeToFitWidth(true);
    // The factor is relative to the label's present font, so set the font first. With a smallest
    // size of 10, say, a 20-point label gets 0.5; one already at or below it gets 1.0 and never
    // shrinks.
    label.setMinimumScaleFactor(size > 0 ? std::min(1.0, AppFonts::small().pointSize() / size) : 1.0);
}

void fitFigure(ui::Label& label) {
    label.setNumberOfLines(0);
    label.setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    shrinkText(label);
}

double smallestTextWidth(const ui::Label& label, const std::string& text) {
    const ui::Font font = label.font().withSize(std::min(label.font().pointSize(), AppFonts::small().pointSize()));
    return std::ceil(ui::TextLayout(text, font).sizeThatFits(std::nullopt).width);
}
