#include "Views/Common/FigureFit.h"

#include <algorithm>

#include "Constants/AppFonts.h"
#include "platform/ui/controls/Label.h"

void fitFigure(ui::Label& label) {
    const double size = label.font().pointSize();
    label.setNumberOfLines(0);
    label.setLineBreakMode(ui::LineBreakMode::ByCharWrapping);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(size > 0 ? std::min(1.0, AppFonts::small().pointSize() / size) : 1.0);
}
