#include "platform/ui/text/SystemFonts.h"

#include "platform/ui/text/TextEngine.h"

namespace ui {

// The thread's measuring context is made on its font map, and making the font map starts the
// set-up.
void startLoadingSystemFonts() { TextEngine::context(); }

} // namespace ui
