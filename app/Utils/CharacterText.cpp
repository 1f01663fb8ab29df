#include "Utils/CharacterText.h"

#include "platform/core/Text.h"

std::string firstCharacter(std::string_view text, std::string_view fallback)
{
    if (text.empty())
        return std::string(fallback);
    return core::Text::graphemePrefix(text, 1);
}
