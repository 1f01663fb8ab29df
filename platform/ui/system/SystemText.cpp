#include "platform/ui/system/SystemText.h"

#include "platform/core/Locale.h"

namespace ui {

std::string systemText(const char* chinese, const char* english) {
    return core::Locale::current().identifier().starts_with("zh") ? chinese : english;
}

} // namespace ui
