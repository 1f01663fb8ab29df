// Feeds arbitrary bytes to the picture decoders (PNG, JPEG, GIF, WebP, chosen by the leading bytes
// as for any picture). Nothing may crash, leak, read or write out of bounds, or take more memory
// than the decoding budget allows, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ui/images/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (auto image = ui::Image::fromData(std::span(data, size)))
        (void)image->size();
    return 0;
}
